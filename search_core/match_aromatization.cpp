// The aromatization of matched structures: Kekule first, then the model.
#include "search_core/match_aromatization.h"

#include "base/auto_ptr.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"
#include "reaction/base_reaction.h"

using namespace tarvic;

namespace vorzo_core
{

void aromatizeForMatching(Molecule& molecule)
{
    AromaticityOptions options(AromaticityOptions::PLAIN);
    try
    {
        MoleculeAromatizer::aromatizeBondsFromKekule(molecule, options);
    }
    catch (NonUniqueDearomatizationException&)
    {
        // Raised while the hydrogens are restored, before any bond changes.
        MoleculeAromatizer::aromatizeBonds(molecule, options);
    }
}

void aromatizeForMatching(QueryMolecule& query)
{
    QueryMoleculeAromatizer::aromatizeBondsFromKekule(query, AromaticityOptions(AromaticityOptions::PLAIN));
}

void aromatizeForMatching(BaseReaction& reaction)
{
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
    {
        BaseMolecule& molecule = reaction.getBaseMolecule(i);
        if (molecule.isQueryMolecule())
            aromatizeForMatching(molecule.asQueryMolecule());
        else
            aromatizeForMatching(molecule.asMolecule());
    }
}

namespace
{
const int HYDROGEN = 1;

// Each form from the toolkit's list, in order, into the caller's list.
template <typename T>
void takeForms(PtrArray<T>& forms, PtrArray<BaseMolecule>& out)
{
    out.clear();
    for (int i = 0; i < forms.size(); i++)
        out.add(forms.release(i));
}

// The elements a SMILES writes without brackets where the bonds give the
// hydrogen count.
bool isOrganicSubsetElement(int number)
{
    // B, C, N, O, P, S, F, Cl, Br and I.
    static const int organic[] = {5, 6, 7, 8, 15, 16, 9, 17, 35, 53};
    for (int element : organic)
        if (element == number)
            return true;
    return false;
}

// Whether the atom states nothing but its element and a hydrogen count,
// and the count is the one its bonds (all of plain orders) give the plain
// atom, as in [NH] between two single bonds.
bool statesDefaultHydrogens(QueryMolecule& query, int atom)
{
    QueryMolecule::Atom& tree = query.getAtom(atom);
    int number = 0, total = 0;
    if (!tree.hasConstraint(QueryMolecule::ATOM_TOTAL_H) ||
        !tree.hasNoConstraintExcept(QueryMolecule::ATOM_NUMBER, QueryMolecule::ATOM_TOTAL_H) ||
        !tree.sureValue(QueryMolecule::ATOM_NUMBER, number) || !isOrganicSubsetElement(number) ||
        !tree.sureValue(QueryMolecule::ATOM_TOTAL_H, total))
        return false;
    int connectivity = 0, drawn = 0;
    const Vertex& vertex = query.getVertex(atom);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int order = query.getBondOrder(vertex.neiEdge(i));
        if (order < 1 || order > 3)
            return false;
        connectivity += order;
        if (query.getAtomNumber(vertex.neiVertex(i)) == HYDROGEN)
            drawn++;
    }
    int valence = 0, implicit = 0;
    return Element::calcValence(number, 0, 0, connectivity, valence, implicit, false) && implicit + drawn == total;
}

// In a tautomer query the hydrogens move: a count that only repeats what
// the atom's bonds give says nothing the plain atom does not, and the
// aromatic spelling of a structure must state it ([nH]) where the Kekule
// spelling does not (N). Such an atom is taken as the plain one, so that
// both spellings ask alike; a count that says more ([NH2] between two
// single bonds, [NH+]) stays.
void dropDefaultHydrogenCounts(QueryMolecule& query)
{
    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
    {
        if (!statesDefaultHydrogens(query, v))
            continue;
        AutoPtr<QueryMolecule::Atom> tree(query.releaseAtom(v));
        tree->removeConstraints(QueryMolecule::ATOM_TOTAL_H);
        query.resetAtom(v, tree.release());
    }
}
} // namespace

void tautomerQueryForms(Molecule& query, PtrArray<BaseMolecule>& forms)
{
    PtrArray<Molecule> found;
    MoleculeAromatizer::kekuleForms(query, AromaticityOptions(AromaticityOptions::PLAIN), TAUTOMER_QUERY_FORMS, found);
    takeForms(found, forms);
}

void tautomerQueryForms(QueryMolecule& query, PtrArray<BaseMolecule>& forms)
{
    PtrArray<QueryMolecule> found;
    QueryMoleculeAromatizer::kekuleForms(query, AromaticityOptions(AromaticityOptions::PLAIN), TAUTOMER_QUERY_FORMS,
                                         found);
    if (found.size() == 0)
    {
        AutoPtr<QueryMolecule> copy(new QueryMolecule());
        copy->clone_KeepIndices(query, 0);
        found.add(copy.release());
    }
    for (int i = 0; i < found.size(); i++)
        dropDefaultHydrogenCounts(*found[i]);
    takeForms(found, forms);
}

} // namespace vorzo_core
