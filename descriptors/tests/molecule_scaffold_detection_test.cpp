// Scaffold detection over molecules: candidate forms, the comparisons, the
// basket's slots and order, and whole searches with their settings.
#include "descriptors/molecule_scaffold_detection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/expect_error.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

using Detection = MoleculeScaffoldDetection;
using Basket = MoleculeScaffoldDetection::MoleculeBasket;

void load(const std::string& smiles, Molecule& mol)
{
    BufferScanner scanner(smiles.c_str(), (int)smiles.size());
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

void loadSet(std::initializer_list<const char*> smiles, PtrArray<Molecule>& set)
{
    for (const char* s : smiles)
    {
        Molecule* mol = new Molecule();
        set.add(mol);
        load(s, *mol);
    }
}

// Whether the candidate lies in the molecule as a substructure query.
bool liesIn(QueryMolecule& candidate, const char* smiles)
{
    Molecule target;
    load(smiles, target);
    MoleculeSubstructureMatcher matcher(target);
    matcher.setQuery(candidate);
    return matcher.find();
}

struct Counts
{
    int atoms;
    int bonds;

    bool operator==(const Counts& other) const
    {
        return atoms == other.atoms && bonds == other.bonds;
    }
};

std::ostream& operator<<(std::ostream& os, const Counts& c)
{
    return os << c.atoms << "/" << c.bonds;
}

std::vector<Counts> countsOf(PtrArray<QueryMolecule>& array)
{
    std::vector<Counts> result;
    for (int i = 0; i < array.size(); i++)
        result.push_back({array[i]->vertexCount(), array[i]->edgeCount()});
    return result;
}

// The basket with its protected comparator in reach.
struct OpenBasket : Basket
{
    using Basket::_compareRingsCount;
};

} // namespace

TEST(MoleculeScaffoldDetectionTest, CandidateFormKeepsElementsAndBondOrdersOnly)
{
    Molecule mol;
    load("C[N+](C)(C)c1ccccc1[13CH3]", mol);
    QueryMolecule query;
    Detection::clone(query, mol);
    ASSERT_EQ(mol.vertexCount(), query.vertexCount());
    ASSERT_EQ(mol.edgeCount(), query.edgeCount());

    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
    {
        QueryMolecule::Atom& atom = query.getAtom(v);
        EXPECT_EQ(QueryMolecule::ATOM_NUMBER, atom.type);
        EXPECT_EQ(mol.getAtomNumber(v), atom.value_low);
        EXPECT_EQ(atom.value_low, atom.value_high);
    }
    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        QueryMolecule::Bond& bond = query.getBond(e);
        EXPECT_EQ(QueryMolecule::BOND_ORDER, bond.type);
        EXPECT_EQ(mol.getBondOrder(e), bond.value);
    }
    // Charge and isotope are not asked for.
    EXPECT_TRUE(liesIn(query, "CN(C)(C)c1ccccc1C"));
}

TEST(MoleculeScaffoldDetectionTest, EdgeSubmoleculeOfListedAtomsAndBonds)
{
    Molecule mol;
    load("OCCN", mol);
    QueryMolecule query;
    Array<int> atoms, bonds;
    for (int v : {3, 2, 1})
        atoms.push(v);
    for (int e : {2, 1})
        bonds.push(e);
    Detection::makeEdgeSubmolecule(query, mol, atoms, bonds);
    ASSERT_EQ(3, query.vertexCount());
    // Query atoms follow the list order.
    EXPECT_EQ(7, query.getAtomNumber(0));
    EXPECT_EQ(6, query.getAtomNumber(2));
    EXPECT_EQ(2, query.edgeCount());
    EXPECT_NE(-1, query.findEdgeIndex(0, 1));
    EXPECT_NE(-1, query.findEdgeIndex(1, 2));

    atoms.push(3);
    EXPECT_TARVIC_ERROR(Detection::makeEdgeSubmolecule(query, mol, atoms, bonds), Detection::Error,
                        "Molecule Scaffold detection: makeEdgeSubmolecule(): repeated vertex #3");
}

TEST(MoleculeScaffoldDetectionTest, Comparisons)
{
    Molecule a, b;
    load("C[CH2-]C=O", a);
    load("CCC=O", b);
    QueryMolecule qa;
    Detection::clone(qa, a);

    // Plain atoms: element only, charges aside; plain bonds: equal orders.
    EXPECT_TRUE(Detection::matchAtoms(a, b, nullptr, 1, 1, nullptr));
    EXPECT_FALSE(Detection::matchAtoms(a, b, nullptr, 3, 1, nullptr));
    EXPECT_TRUE(Detection::matchBonds(a, b, 2, 2, nullptr));
    EXPECT_FALSE(Detection::matchBonds(a, b, 2, 1, nullptr));

    // A query on either side is evaluated against the other graph.
    for (bool query_first : {true, false})
    {
        SCOPED_TRACE(query_first);
        auto atoms = [&](int q, int t) {
            return query_first ? Detection::matchAtoms(qa, b, nullptr, q, t, nullptr)
                               : Detection::matchAtoms(b, qa, nullptr, t, q, nullptr);
        };
        auto bonds = [&](int q, int t) {
            return query_first ? Detection::matchBonds(qa, b, q, t, nullptr) : Detection::matchBonds(b, qa, t, q, nullptr);
        };
        EXPECT_TRUE(atoms(1, 0));
        EXPECT_FALSE(atoms(3, 0));
        EXPECT_TRUE(bonds(2, 2));
        EXPECT_FALSE(bonds(2, 0));
    }
}

TEST(MoleculeScaffoldDetectionTest, BasketSetUpErrors)
{
    PtrArray<Molecule> empty;
    PtrArray<QueryMolecule> array;
    Basket basket;
    EXPECT_TARVIC_ERROR(basket.initBasket(nullptr, &array, 100), Basket::Error, "Mol basket: Graph set null pointer");
    EXPECT_TARVIC_ERROR(basket.initBasket(&empty, nullptr, 100), Basket::Error, "Mol basket: Basket set null pointer");
    EXPECT_TARVIC_ERROR(basket.initBasket(&empty, &array, 100), Basket::Error, "Mol basket: Graph set size == 0");

    // Only empty molecules (and empty slots) leave the order empty.
    PtrArray<Molecule> hollow;
    hollow.add(new Molecule());
    hollow.add(nullptr);
    EXPECT_TARVIC_ERROR(basket.initBasket(&hollow, &array, 100), ArrayError, "array: invalid index 0 (size=0)");
}

TEST(MoleculeScaffoldDetectionTest, BasketSlotsAreTakenLowestFirstAndGrowByAHundred)
{
    PtrArray<Molecule> set;
    loadSet({"CCCO", "", "CO", "CCO"}, set);
    PtrArray<QueryMolecule> array;
    Basket basket;
    basket.initBasket(&set, &array, 100);

    // The set in ascending bond count, without the empty molecule.
    EXPECT_EQ(3, basket.getGraphSetSize());
    EXPECT_EQ(set[2], &basket.getGraphFromSet(0));
    EXPECT_EQ(set[3], &basket.getGraphFromSet(1));
    EXPECT_EQ(set[0], &basket.getGraphFromSet(2));

    // Slot 0 holds the candidate form of the smallest molecule.
    ASSERT_EQ(100, array.size());
    EXPECT_EQ(2, array[0]->vertexCount());
    EXPECT_EQ(0, basket.graphBegin());
    EXPECT_EQ(-1, basket.graphNext(0));

    std::vector<const QueryMolecule*> before;
    for (int i = 0; i < 100; i++)
        before.push_back(array[i]);
    for (int i = 1; i < 100; i++)
        EXPECT_EQ(array[i], &basket.pickOutNextMolecule());

    // No slot left: 100 more, the first of them taken; the earlier
    // candidates stay where they were.
    BaseMolecule* grown = &basket.pickOutNextMolecule();
    ASSERT_EQ(200, array.size());
    EXPECT_EQ(array[100], grown);
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(before[i], array[i]);

    // A freed slot is reused before the new ones.
    basket.removeGraph(0);
    EXPECT_EQ(array[0], &basket.pickOutNextMolecule());
    EXPECT_EQ(array[101], &basket.pickOutNextMolecule());

    EXPECT_TARVIC_ERROR(basket.getGraph(200), Basket::Error, "Mol basket: basket size < index");
}

TEST(MoleculeScaffoldDetectionTest, RingsThenBondsDecideTheOrder)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign; // of the comparison: negative sorts a first
    };
    const Case cases[] = {
        {"C1CCCCC1", "CCCCCCCCC", -1}, // one ring beats more bonds
        {"CCCCCCCCC", "C1CCCCC1", 1},
        {"C1CC1C", "C1CC1", -1}, // equal rings: more bonds first
        {"C12CC1C2", "C1CCCCCCC1", -1},
        {"CCC", "CCC", 0},
        {"C.C", "CC", 1}, // no bonds: by bond count alone
        {"C.C.C", "C", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        Molecule a, b;
        load(c.a, a);
        load(c.b, b);
        int result = OpenBasket::_compareRingsCount(a, b, nullptr);
        EXPECT_EQ(c.sign, (result > 0) - (result < 0));
    }
}

TEST(MoleculeScaffoldDetectionTest, BestCandidateSortsFirstAndEmptyOnesGo)
{
    PtrArray<Molecule> set;
    loadSet({"CC"}, set);
    Molecule source;
    load("C1CCC1CCCCCC.C1CC1C", source);

    struct Case
    {
        const char* name;
        int (*compare)(BaseMolecule&, BaseMolecule&, void*);
        std::vector<Counts> expected;
    };
    // A caller's comparison that puts empty candidates first.
    auto fewest_atoms = [](BaseMolecule& a, BaseMolecule& b, void*) { return a.vertexCount() - b.vertexCount(); };
    const Case cases[] = {
        {"rings, then bonds", nullptr, {{4, 4}, {4, 4}, {7, 6}, {2, 1}}},
        {"caller's order", fewest_atoms, {{2, 1}, {4, 4}, {4, 4}, {7, 6}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PtrArray<QueryMolecule> array;
        Basket basket;
        basket.initBasket(&set, &array, 100);
        basket.cb_compare_molecules = c.compare;

        // Added candidates: a chain with more bonds and two rings; a freed
        // slot that still holds a candidate is emptied.
        // Slot 0 holds CC; then the listed atoms with their bonds.
        auto add = [&](std::vector<int> atoms) {
            Array<int> a, b;
            for (int v : atoms)
                a.push(v);
            for (int e = source.edgeBegin(); e != source.edgeEnd(); e = source.edgeNext(e))
                if (a.find(source.getEdge(e).beg) >= 0 && a.find(source.getEdge(e).end) >= 0)
                    b.push(e);
            basket.addToNextEmptySpot(source, a, b);
        };
        add({3, 4, 5, 6, 7, 8, 9});
        add({0, 1, 2, 3});
        add({10, 11, 12, 13});
        add({4, 5});
        basket.removeGraph(4);

        EXPECT_EQ(0, basket.getMaxGraphIndex());
        EXPECT_EQ(c.expected, countsOf(array));
    }
}

TEST(MoleculeScaffoldDetectionTest, SearchResults)
{
    struct Case
    {
        std::vector<const char*> set;
        Counts scaffold;
        std::vector<Counts> survivors;
    };
    const Case cases[] = {
        // One molecule: its own candidate form.
        {{"c1ccccc1C(=O)O"}, {9, 9}, {{9, 9}}},
        // The smallest molecule lies in every other one.
        {{"c1ccc2ccccc2c1", "c1ccccc1", "c1ccccc1CCO"}, {6, 6}, {{6, 6}}},
        // Benzene with its two-carbon chain is what the three share.
        {{"c1ccccc1CC(=O)O", "c1ccccc1CCN", "Oc1ccccc1CC"}, {8, 8}, {{8, 8}}},
        // Empty molecules take no part.
        {{"", "CCO", ""}, {3, 2}, {{3, 2}}},
        // Two common parts, neither inside the other: more bonds first.
        {{"OCC(N)CO", "NCC(O)CN"}, {4, 3}, {{4, 3}, {3, 2}}},
    };
    for (bool approximate : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(approximate ? "approximate " : "exact ") + c.set[0]);
            PtrArray<Molecule> set;
            for (const char* s : c.set)
                loadSet({s}, set);
            PtrArray<QueryMolecule> survivors;
            Detection detection(&set);
            detection.scaffoldArray = &survivors;
            QueryMolecule scaffold;
            if (approximate)
                detection.searchApproximateScaffold(scaffold);
            else
                detection.searchExactScaffold(scaffold);

            EXPECT_EQ(c.scaffold, (Counts{scaffold.vertexCount(), scaffold.edgeCount()}));
            for (const char* s : c.set)
            {
                if (*s != 0)
                {
                    EXPECT_TRUE(liesIn(scaffold, s)) << s;
                }
            }
            if (!approximate)
            {
                EXPECT_EQ(c.survivors, countsOf(survivors));
            }

            // Without a caller's array only the scaffold comes back.
            Detection scratch(&set);
            QueryMolecule again;
            scratch.searchExactScaffold(again);
            EXPECT_EQ(c.scaffold, (Counts{again.vertexCount(), again.edgeCount()}));
        }
}

TEST(MoleculeScaffoldDetectionTest, SearchFailuresLeaveTheScaffoldAlone)
{
    struct Case
    {
        std::vector<const char*> set;
        int max_iteration;
        const char* message;
    };
    const Case cases[] = {
        {{}, 0, "Mol basket: Graph set size == 0"},
        // No bond in common.
        {{"CO", "CN"}, 0, "Molecule Scaffold detection: There are no scaffolds found"},
        // The underlying search's own error passes through.
        {{"c1ccccc1CC", "CCCCC1CCCCC1C"}, 1, "Scaffold detection: scaffold detection exact searching max iteration limit reached"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        PtrArray<Molecule> set;
        for (const char* s : c.set)
            loadSet({s}, set);
        Detection detection(&set);
        detection.max_iteration = c.max_iteration;
        QueryMolecule scaffold;
        Molecule before;
        load("NN", before);
        Detection::clone(scaffold, before);
        EXPECT_TARVIC_ERROR(detection.searchExactScaffold(scaffold), Exception, c.message);
        EXPECT_EQ(2, scaffold.vertexCount());
    }

    Detection without_set(nullptr);
    QueryMolecule scaffold;
    EXPECT_TARVIC_ERROR(without_set.searchApproximateScaffold(scaffold), Exception, "Mol basket: Graph set null pointer");
}

TEST(MoleculeScaffoldDetectionTest, ProgressCallbackSeesEveryFurtherMoleculeAndMayStop)
{
    // In set order: ethylbenzene, butylbenzene, then an aliphatic ring that
    // shares only the ring atom and the ethyl chain with the others.
    PtrArray<Molecule> set;
    loadSet({"CCCCC1CCCCC1C", "c1ccccc1CCCC", "c1ccccc1CC"}, set);

    struct Progress
    {
        std::vector<int> positions;
        int stop_at;
    };
    auto callback = [](int* current, int* total, const void*, void* context) {
        Progress& p = *static_cast<Progress*>(context);
        EXPECT_EQ(3, *total);
        p.positions.push_back(*current);
        return *current == p.stop_at ? 0 : 1;
    };

    struct Case
    {
        int stop_at;
        std::vector<int> positions;
        Counts scaffold;
    };
    const Case cases[] = {
        {0, {1, 2}, {3, 2}},
        {1, {1}, {8, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stop_at);
        Detection detection(&set);
        Progress progress = {{}, c.stop_at};
        detection.cb_progress = callback;
        detection.progress_userdata = &progress;
        QueryMolecule scaffold;
        detection.searchExactScaffold(scaffold);
        EXPECT_EQ(c.positions, progress.positions);
        EXPECT_EQ(c.scaffold, (Counts{scaffold.vertexCount(), scaffold.edgeCount()}));
    }
}
