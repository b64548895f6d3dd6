// The Kekule forms a tautomer query is matched in. The tautomer matcher
// takes a query as written, and its chains move hydrogens along single and
// double bonds only: a query whose rings keep aromatic bonds lets no chain
// through them, and one written in a single Kekule form lets only the
// chains that form allows. So the search tries each form, and its answer
// hangs neither on the spelling of the query nor on the form the spelling
// gives.
#pragma once

#include "base/ptr_array.h"

namespace tarvic
{
class BaseMolecule;
class Molecule;
class QueryMolecule;
} // namespace tarvic

namespace vorzo_core
{

// At most this many forms are tried (a query with more keeps the first).
const int TAUTOMER_QUERY_FORMS = 16;

// The forms of an exact query as aromatizeForMatching leaves it, with the
// hydrogen counts of its aromatic atoms; none where it has no aromatic
// bond with a form (it is matched as it is).
void tautomerQueryForms(tarvic::Molecule& query, tarvic::PtrArray<tarvic::BaseMolecule>& forms);
// The forms of a substructure query as written: the molecule model decides
// which of its rings are aromatic, as for the targets, whatever the
// spelling. At least the query itself. In each, a hydrogen count that only
// repeats what the atom's bonds give is taken out: the hydrogens move, and
// the aromatic spelling must state the count ([nH]) where the Kekule one
// does not (N).
void tautomerQueryForms(tarvic::QueryMolecule& query, tarvic::PtrArray<tarvic::BaseMolecule>& forms);

} // namespace vorzo_core
