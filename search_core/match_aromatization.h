// The aromatization of the structures the searches match, as targets (text
// targets and index records) and as molecule-like queries: written aromatic
// bonds kekulized first, then the plain model decides which rings are
// aromatic, so that an aromatic and a Kekule spelling of one structure
// match alike.
#pragma once

#include "base/ptr_array.h"

namespace tarvic
{
class BaseMolecule;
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

// The Kekule forms a tautomer query is matched in: the matcher takes a
// query as written, and its chains move hydrogens along single and double
// bonds only, so each form is tried and the answer hangs neither on the
// spelling nor on the form it gives. The model decides which rings are
// aromatic, as for the targets: a molecule as aromatizeForMatching leaves
// it, a query molecule as written (through its molecule skeleton). At most
// TAUTOMER_QUERY_FORMS of them. A molecule without aromatic bonds or forms
// has none (it is matched as it is); a query molecule has at least itself,
// each form with the hydrogen counts of its atoms that only repeat what
// their bonds give taken out ([nH] and [NH] ask as N does).
const int TAUTOMER_QUERY_FORMS = 16;
void tautomerQueryForms(tarvic::Molecule& query, tarvic::PtrArray<tarvic::BaseMolecule>& forms);
void tautomerQueryForms(tarvic::QueryMolecule& query, tarvic::PtrArray<tarvic::BaseMolecule>& forms);

} // namespace vorzo_core
