// The Kekule forms of tautomer queries: the toolkit's forms, the hydrogen
// counts a tautomer query does not keep, and one form of each set that the
// query's symmetry makes alike.
#include "search_core/tautomer_query_forms.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/auto_ptr.h"
#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "formats/canonical_smiles_saver.h"
#include "io/output.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"
#include "search_core/match_aromatization.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
const int HYDROGEN = 1;
const int CARBON = 6;
const int BOND_AROMATIC = 4;

// The elements a SMILES writes without brackets where the bonds give the
// hydrogen count: B, C, N, O, P, S, F, Cl, Br and I.
bool isOrganicSubsetElement(int number)
{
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

// The atoms of a query written aromatic whose hydrogen count the spelling
// must state: a ring nitrogen or phosphorus with a hydrogen is [nH] in the
// aromatic spelling, where the Kekule spelling writes a plain N. Carbon needs
// no count in either spelling, so a count on it is the writer's own.
void aromaticHeteroAtoms(QueryMolecule& query, Array<char>& marked)
{
    marked.clear_resize(query.vertexEnd());
    marked.zerofill();
    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        if (query.getBondOrder(e) != BOND_AROMATIC)
            continue;
        const Edge& edge = query.getEdge(e);
        for (int v : {edge.beg, edge.end})
        {
            int number = 0;
            if (query.getAtom(v).sureValue(QueryMolecule::ATOM_NUMBER, number) && number != CARBON)
                marked[v] = 1;
        }
    }
}

// In a tautomer query the hydrogens move, and the aromatic spelling of a
// structure states a count ([nH]) where its Kekule spelling does not (N):
// such a count, where it only repeats what the atom's bonds in the form
// give, is taken out so that both spellings ask alike. A count written on
// an atom the spelling does not force, or one that says more ([NH2] between
// two single bonds, [nH+]), stays.
void dropDefaultHydrogenCounts(QueryMolecule& query, const Array<char>& marked)
{
    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
    {
        if (v >= marked.size() || !marked[v] || !statesDefaultHydrogens(query, v))
            continue;
        AutoPtr<QueryMolecule::Atom> tree(query.releaseAtom(v));
        tree->removeConstraints(QueryMolecule::ATOM_TOTAL_H);
        query.resetAtom(v, tree.release());
    }
}

// The canonical SMILES of a molecule written Kekule; empty where the
// writer refuses it.
std::string canonicalText(Molecule& molecule)
{
    POOLED_LOCAL(Array<char>, text);
    text.clear();
    try
    {
        ArrayOutput output(text);
        CanonicalSmilesSaver saver(output);
        saver.saveMolecule(molecule);
    }
    catch (CancellationError&)
    {
        throw;
    }
    catch (Exception&)
    {
        return "";
    }
    return std::string(text.ptr(), text.size());
}

// A query form whose atoms state an element and at most a charge, whose
// bonds state an order and which has no stereo configuration, as the
// molecule it stands for; false for any other.
bool plainMoleculeOf(QueryMolecule& query, Molecule& out)
{
    if (query.stereocenters.size() > 0 || query.cis_trans.count() > 0 || query.rgroups.getRGroupCount() > 0)
        return false;
    out.clear();
    POOLED_LOCAL(Array<int>, atom_of);
    atom_of.clear_resize(query.vertexEnd());
    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
    {
        QueryMolecule::Atom& tree = query.getAtom(v);
        int number = 0, charge = 0;
        if (!tree.sureValue(QueryMolecule::ATOM_NUMBER, number))
            return false;
        // An atom that states charge 0 is not an atom that states none.
        bool charged = tree.sureValue(QueryMolecule::ATOM_CHARGE, charge) && charge != 0;
        if (!(charged ? tree.hasNoConstraintExcept(QueryMolecule::ATOM_NUMBER, QueryMolecule::ATOM_CHARGE)
                      : tree.hasNoConstraintExcept(QueryMolecule::ATOM_NUMBER)))
            return false;
        atom_of[v] = out.addAtom(number);
        if (charged)
            out.setAtomCharge(atom_of[v], charge);
    }
    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        int order = query.getBondOrder(e);
        if (order < 1 || order > 3 || !query.getBond(e).hasNoConstraintExcept(QueryMolecule::BOND_ORDER))
            return false;
        const Edge& edge = query.getEdge(e);
        out.addBond(atom_of[edge.beg], atom_of[edge.end], order);
    }
    return true;
}

// What two forms share when the query's symmetry maps one onto the other
// (so that the search would find the same in both); empty where that
// cannot be told.
std::string formKey(BaseMolecule& form)
{
    if (!form.isQueryMolecule())
        return canonicalText(form.asMolecule());
    POOLED_LOCAL(Molecule, plain);
    if (!plainMoleculeOf(form.asQueryMolecule(), plain))
        return "";
    return canonicalText(plain);
}

// Each form from the toolkit's list, in order, into the caller's list, but
// one of each set of forms alike.
template <typename T>
void takeForms(PtrArray<T>& forms, PtrArray<BaseMolecule>& out)
{
    out.clear();
    std::vector<std::string> kept;
    for (int i = 0; i < forms.size(); i++)
    {
        std::string key = formKey(*forms[i]);
        if (!key.empty() && std::find(kept.begin(), kept.end(), key) != kept.end())
            continue;
        kept.push_back(key);
        out.add(forms.release(i));
    }
}
} // namespace

void tautomerQueryForms(Molecule& query, PtrArray<BaseMolecule>& forms)
{
    PtrArray<Molecule> found;
    MoleculeAromatizer::kekuleForms(query, AromaticityOptions(AromaticityOptions::PLAIN), TAUTOMER_QUERY_FORMS, found);
    takeForms(found, forms);
}

bool anyMarked(const Array<char>& marked)
{
    for (int i = 0; i < marked.size(); i++)
        if (marked[i])
            return true;
    return false;
}

// Whether the model takes a ring of the query holding a heteroatom as
// aromatic.
bool hasAromaticHeteroRing(QueryMolecule& query)
{
    POOLED_LOCAL(QueryMolecule, aromatized);
    POOLED_LOCAL(Array<char>, marked);
    aromatized.clone_KeepIndices(query, 0);
    aromatizeForMatching(aromatized);
    aromaticHeteroAtoms(aromatized, marked);
    return anyMarked(marked);
}

void tautomerQueryForms(QueryMolecule& query, PtrArray<BaseMolecule>& forms)
{
    forms.clear();
    POOLED_LOCAL(Array<char>, marked);
    aromaticHeteroAtoms(query, marked);
    // Written with an aromatic heteroatom, the query has forms even where
    // the model takes its ring as no aromatic one, for the hydrogen counts
    // the spelling states.
    if (!anyMarked(marked) && !hasAromaticHeteroRing(query))
        return;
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
        dropDefaultHydrogenCounts(*found[i], marked);
    takeForms(found, forms);
}

} // namespace vorzo_core
