// The aromatization of the structures the searches match, as targets (text
// targets and index records) and as molecule-like queries: written aromatic
// bonds kekulized first, then the plain model decides which rings are
// aromatic, so that an aromatic and a Kekule spelling of one structure
// match alike.
#pragma once

namespace tarvic
{
class BaseReaction;
class Molecule;
class QueryMolecule;
} // namespace tarvic

namespace vorzo_core
{

// A structure whose aromatic hydrogens can be placed in more than one way
// keeps the aromatic bonds it was written with (a consistency check, where
// the search runs one, refuses it as before).
void aromatizeForMatching(tarvic::Molecule& molecule);
// A query whose atoms around its written aromatic bonds are not as definite
// as a molecule's keeps those bonds.
void aromatizeForMatching(tarvic::QueryMolecule& query);
// Every molecule of a reaction or query reaction, as above.
void aromatizeForMatching(tarvic::BaseReaction& reaction);

} // namespace vorzo_core
