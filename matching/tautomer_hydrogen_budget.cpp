// Tautomer hydrogen budget: the capacities of a target's atoms, its hydrogens
// and multiple bonds, the needs of a query's bonds, and the tests that
// compare them.
#include "matching/tautomer_hydrogen_budget.h"

#include <algorithm>

#include "base/reusable_variables_pool.h"
#include "matching/molecule_substructure_matcher.h"
#include "matching/molecule_tautomer_utils.h"
#include "molecule/molecule.h"

namespace tarvic
{

namespace
{
    const int HYDROGEN = 1;
    const int BOND_AROMATIC = 4;
    const int KEEP = 0, IGNORE = 1;

    // A bond a ring-chain step may close: no order, and order 1 possible.
    bool isOpenBond(BaseMolecule& molecule, int bond)
    {
        // Both tests are needed: TautomerSuperStructure answers -1 and allows order 1 for the
        // bonds it adds, and such a bond must count neither toward the orders nor toward the
        // valence.
        return molecule.getBondOrder(bond) == -1 && molecule.possibleBondOrder(bond, 1);
    }
} // namespace

// Starts unknown, so queryFits, atomFits and embeddingFits refuse nothing until setTarget has run
// to its end.
TautomerHydrogenBudget::TautomerHydrogenBudget()
    : _known(false), _hydrogens(0), _multipleBonds(0), _aromaticBonds(0), _queryLeast(0), _queryTwos(0), _queryOnes(0),
      _querySingle(true)
{
}

bool TautomerHydrogenBudget::known() const
{
    return _known;
}

// Non-aromatic bonds give their order beyond single at once. Of aromatic
// bonds, the atom's valence tells whether it takes a double one in the
// Kekule forms: it is the valence less the hydrogens and the bonds counted
// single, 0 or 1 for an atom the forms can place.
int TautomerHydrogenBudget::_multipleOrder(Molecule& target, int atom, int& aromatic)
{
    const Vertex& vertex = target.getVertex(atom);
    int multiple = 0, drawn_hydrogens = 0, bonds_as_single = 0;
    aromatic = 0;
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int bond = vertex.neiEdge(i);
        if (isOpenBond(target, bond))
            continue;
        // getAtomTotalH includes hydrogens drawn as atoms, whose bonds also enter bonds_as_single.
        // The count made here lets the valence sum take each of them off once.
        if (target.getAtomNumber(vertex.neiVertex(i)) == HYDROGEN)
            drawn_hydrogens++;
        int order = target.getBondOrder(bond);
        if (order == BOND_AROMATIC)
        {
            aromatic++;
            bonds_as_single++;
        }
        else if (order >= 1 && order <= 3)
        {
            // A plain bond takes its full order off the valence, an aromatic one only 1. A triple
            // bond thus adds 2 to multiple and 3 to bonds_as_single.
            multiple += order - 1;
            bonds_as_single += order;
        }
        else
            return -1;
    }
    // Without aromatic bonds the written orders settle the sum, so an unusual valence cannot make
    // the atom unknown.
    if (aromatic == 0)
        return multiple;
    int valence = target.getAtomValence_NoThrow(atom, -1);
    if (valence < 0)
        return -1;
    int implicit_hydrogens = target.getAtomTotalH(atom) - drawn_hydrogens;
    // A benzene carbon has 4 - 1 - 2 = 1, so it holds a double bond. A pyrrole nitrogen with its
    // hydrogen has 3 - 1 - 2 = 0, so its bonds stay single.
    int aromatic_double = valence - implicit_hydrogens - bonds_as_single;
    if (aromatic_double < 0 || aromatic_double > 1)
        return -1;
    return multiple + aromatic_double;
}

void TautomerHydrogenBudget::setTarget(Molecule& target, bool force_hydrogens)
{
    // Stays false until the last line. An early return below leaves the arrays and sums half
    // filled, so the tests must look at _known before they read them.
    _known = false;
    _hydrogens = 0;
    _multipleBonds = 0;
    _aromaticBonds = 0;
    POOLED_LOCAL(Array<int>, ignored);
    POOLED_LOCAL(Array<int>, replacements);
    ignored.clear_resize(target.vertexEnd());
    MoleculeSubstructureMatcher::markIgnoredHydrogens(target, ignored.ptr(), KEEP, IGNORE);
    if (!force_hydrogens)
        MoleculeTautomerUtils::countHReplacements(target, replacements);
    _capacity.clear_resize(target.vertexEnd());
    _capacity.fill(-1);
    _targetHydrogens.clear_resize(target.vertexEnd());
    _targetHydrogens.fill(-1);
    _targetAromatic.clear_resize(target.vertexEnd());
    _targetAromatic.zerofill();
    int multiple_sum = 0, aromatic_sum = 0;
    for (int v = target.vertexBegin(); v != target.vertexEnd(); v = target.vertexNext(v))
    {
        if (ignored[v] == IGNORE)
            continue;
        if (target.isPseudoAtom(v) || target.isTemplateAtom(v) || target.isRSite(v) ||
            target.getAtomNumber(v) == HYDROGEN)
            return;
        int multiple = _multipleOrder(target, v, _targetAromatic[v]);
        if (multiple < 0)
            return;
        int hydrogens = target.getAtomTotalH(v) + (force_hydrogens ? 0 : replacements[v]);
        // A chain leaves this sum unchanged. In an amide, a nitrogen with two hydrogens has 2 + 0
        // and the oxygen 0 + 1; after one hydrogen moves to the oxygen they have 1 + 1 and 1 + 0,
        // again 2 and 1.
        _capacity[v] = hydrogens + multiple;
        _targetHydrogens[v] = hydrogens;
        _hydrogens += hydrogens;
        multiple_sum += multiple;
        aromatic_sum += _targetAromatic[v];
    }
    // Each bond counts at both its atoms.
    if (multiple_sum % 2 != 0)
        return;
    // Benzene: six atoms with 1 each give 3, and two aromatic bonds at each atom give 12 / 2 = 6.
    // An odd sum would leave a double bond without its second atom, so that target stays unknown.
    _multipleBonds = multiple_sum / 2;
    _aromaticBonds = aromatic_sum / 2;
    _known = true;
}

void TautomerHydrogenBudget::setQuery(BaseMolecule& query)
{
    POOLED_LOCAL(Array<int>, ignored);
    ignored.clear_resize(query.vertexEnd());
    MoleculeSubstructureMatcher::markIgnoredHydrogens(query, ignored.ptr(), KEEP, IGNORE);
    for (Array<int>* counts : {&_atomLeast, &_atomTwos, &_atomOnes})
        counts->clear_resize(query.vertexEnd());
    // Zero or more marks an atom that counts, -1 an ignored hydrogen. Needs are only ever added,
    // so the bond loop can test the mark while the sums grow.
    _atomLeast.fill(-1);
    _atomTwos.zerofill();
    _atomOnes.zerofill();
    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
        if (ignored[v] != IGNORE)
            _atomLeast[v] = 0;
    _bondLeast.clear_resize(query.edgeEnd());
    _bondMost.clear_resize(query.edgeEnd());
    _bondAromatic.clear_resize(query.edgeEnd());
    _bondLeast.fill(-1);
    _bondMost.fill(0);
    _bondAromatic.zerofill();
    _queryLeast = _queryTwos = _queryOnes = 0;
    _querySingle = true;
    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        const Edge& edge = query.getEdge(e);
        if (_atomLeast[edge.beg] < 0 || _atomLeast[edge.end] < 0)
            continue;
        int least = -1, most = -1;
        // Orders run upward, so the first allowed one sets least and the last sets most: single or
        // double gives 0 and 1, double alone gives 1 and 1.
        for (int order = 1; order <= 3; order++)
            if (query.possibleBondOrder(e, order))
            {
                if (least < 0)
                    least = order - 1;
                most = order - 1;
            }
        bool aromatic = query.possibleBondOrder(e, BOND_AROMATIC);
        // A bond that allows no plain order is aromatic or matches no bond:
        // it needs nothing.
        _bondAromatic[e] = most < 0 && aromatic;
        _bondLeast[e] = std::max(least, 0);
        _bondMost[e] = std::max(most, 0);
        // A bond that allows aromatic clears the flag even if single is its only plain order;
        // embeddingFits then grants it one extra order on an aromatic target bond.
        if (aromatic || most > 0)
            _querySingle = false;
        int need = _bondLeast[e];
        for (int v : {edge.beg, edge.end})
        {
            // A need enters at both atoms but once in the query totals, because atomFits compares
            // it with one atom's capacity and queryFits with a sum over bonds.
            _atomLeast[v] += need;
            _atomTwos[v] += need == 2;
            _atomOnes[v] += need == 1;
        }
        _queryLeast += need;
        _queryTwos += need == 2;
        _queryOnes += need == 1;
    }
}

int TautomerHydrogenBudget::_aromaticRelief(int twos, int ones, int count)
{
    // Bonds that need 2 are relieved first, as that takes off the most and keeps the rest a lower
    // bound. With twos 1, ones 3 and count 2 the result is 2 + min(3, 1) = 3.
    int relieved_twos = std::min(twos, count);
    return 2 * relieved_twos + std::min(ones, count - relieved_twos);
}

// Each aromatic bond of the target can hold one query bond, which then
// needs nothing.
bool TautomerHydrogenBudget::queryFits() const
{
    if (!_known)
        return true;
    // Three double bonds in the query need 3. On benzene the relief is 3 and 0 <= 3 fits; on a
    // target with one double bond and no aromatic ones, 3 <= 1 fails.
    return _queryLeast - _aromaticRelief(_queryTwos, _queryOnes, _aromaticBonds) <= _multipleBonds;
}

bool TautomerHydrogenBudget::atomFits(int query_atom, int target_atom) const
{
    if (!_known || _atomLeast[query_atom] <= 0 || _capacity[target_atom] < 0)
        return true;
    int need = _atomLeast[query_atom] -
               _aromaticRelief(_atomTwos[query_atom], _atomOnes[query_atom], _targetAromatic[target_atom]);
    return need <= _capacity[target_atom];
}

bool TautomerHydrogenBudget::embeddingFits(BaseMolecule& query, BaseMolecule& target, const int* core_sub,
                                           const int* core_super, Array<int>& least, Array<int>& most) const
{
    least.clear_resize(query.vertexEnd());
    most.clear_resize(query.vertexEnd());
    // Filled before the first return, so the caller reads -1 for every atom when the budget is
    // unknown.
    least.fill(-1);
    most.fill(-1);
    if (!_known)
        return true;
    long kept = 0;
    for (int q = query.vertexBegin(); q != query.vertexEnd(); q = query.vertexNext(q))
    {
        int t = q < _atomLeast.size() ? core_sub[q] : -1;
        if (t < 0 || _atomLeast[q] < 0 || _capacity[t] < 0)
            continue;
        // The order beyond single the atom's bonds need and can take: the
        // query's on bonds the target has plain, none or one on aromatic
        // ones (one at most for all bonds of aromatic order only).
        int bonds_least = 0, bonds_most = 0;
        bool aromatic_only = false;
        const Vertex& query_vertex = query.getVertex(q);
        for (int i = query_vertex.neiBegin(); i != query_vertex.neiEnd(); i = query_vertex.neiNext(i))
        {
            int e = query_vertex.neiEdge(i);
            int image = core_sub[query_vertex.neiVertex(i)];
            if (_bondLeast[e] < 0 || image < 0)
                continue;
            int bond = target.findEdgeIndex(t, image);
            if (bond < 0 || target.getBondOrder(bond) != BOND_AROMATIC)
            {
                bonds_least += _bondLeast[e];
                bonds_most += _bondMost[e];
            }
            else if (_bondAromatic[e])
                aromatic_only = true;
            else if (!_querySingle)
                bonds_most++;
        }
        bonds_most += aromatic_only ? 1 : 0;
        const Vertex& vertex = target.getVertex(t);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int u = vertex.neiVertex(i);
            if (_capacity[u] < 0 || isOpenBond(target, vertex.neiEdge(i)))
                continue;
            // Bonds the query has too were counted above; counting them again would widen the
            // range and weaken the test.
            int image = core_super[u];
            if (image >= 0 && query.findEdgeIndex(q, image) >= 0)
                continue;
            // A bond is at most triple, 2 beyond single, and takes no more than the far atom's
            // capacity: an ether oxygen with capacity 0 adds nothing.
            bonds_most += std::min(2, _capacity[u]);
        }
        // A methyl carbon has capacity 3. If the query wants its only bond double, both sums are 1
        // and low and high are 2; its 3 hydrogens are one off and pass. With the same sums and 0
        // hydrogens, 2 > 0 + 1 would refuse.
        int low = std::max(0, _capacity[t] - bonds_most);
        int high = _capacity[t] - bonds_least;
        int hydrogens = _targetHydrogens[t];
        if (low > high || low > hydrogens + 1 || high < hydrogens - 1)
            return false;
        least[q] = low;
        most[q] = high;
        // Sums the least each atom must keep, so the final test refuses only when even that
        // exceeds the target's hydrogens.
        kept += low;
    }
    return kept <= _hydrogens;
}

} // namespace tarvic
