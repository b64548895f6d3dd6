// The compiled ring-system patterns: the table's contents and order, the
// drawings' sanity, the halving search, bond conditions and the session
// tables.
#include "layout/layout_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/tests/expect_error.h"
#include "graph/biconnected_decomposer.h"
#include "layout/layout_pattern_table.h"
#include "layout/molecule_layout_graph.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

// Checks the compiled patterns at three levels: the raw source rows, the PatternLayout objects
// built and sorted from them, and the search that lays a pattern on a layout graph. The table
// checks and the expected outlines use one static table shared by the tests, while the search
// reads the table of the current session, which comes from the same sources. Graphs to be searched
// are made either straight from a pattern, without a molecule, or from a molecule through
// ComponentDrawing, where bond orders and stereo count too. Which pattern was taken is told by
// comparing outlines exactly.
struct Requirement
{
    const char* name;
    int atoms, bonds, outline;
    std::map<int, int> conditions; // condition -> bond count
    std::map<int, int> degrees;    // degree -> atom count
};

// A row can be checked by itself: the condition counts add up to the bonds, the degree counts to
// the atoms, and degree times count to twice the bonds. For highvalence.mol that is 1*2 + 5*3 +
// 1*5 = 22 = 2 * 11. The outline number counts points of the surrounding polygon, not atoms, so
// sphere.mol has 60 atoms but an outline of 20.
const Requirement REQUIREMENTS[] = {
    {"1293.mol", 7, 8, 6, {{1, 7}, {2, 1}}, {{2, 5}, {3, 2}}},
    {"aw00196.mol", 7, 8, 5, {{1, 8}}, {{2, 5}, {3, 2}}},
    {"big_semicube.mol", 10, 12, 8, {{1, 12}}, {{2, 6}, {3, 4}}},
    {"btb12419.mol", 12, 17, 10, {{1, 17}}, {{2, 2}, {3, 10}}},
    {"cd00846.mol", 10, 12, 6, {{1, 12}}, {{2, 6}, {3, 4}}},
    {"complexring1.mol", 49, 56, 35, {{1, 56}}, {{2, 35}, {3, 14}}},
    {"complexring2.mol", 56, 64, 40, {{1, 64}}, {{2, 40}, {3, 16}}},
    {"complexring3.mol", 42, 48, 30, {{1, 48}}, {{2, 30}, {3, 12}}},
    {"complexring4.mol", 80, 104, 32, {{1, 104}}, {{2, 32}, {3, 48}}},
    {"complexring5.mol", 70, 91, 28, {{1, 91}}, {{2, 28}, {3, 42}}},
    {"complexring6.mol", 100, 130, 40, {{1, 130}}, {{2, 40}, {3, 60}}},
    {"complexring7.mol", 50, 65, 20, {{1, 65}}, {{2, 20}, {3, 30}}},
    {"cube.mol", 8, 12, 6, {{8, 12}}, {{3, 8}}},
    {"highvalence.mol", 7, 11, 6, {{1, 11}}, {{2, 1}, {3, 5}, {5, 1}}},
    {"krabe.mol", 9, 10, 8, {{1, 10}}, {{2, 7}, {3, 2}}},
    {"krabe2.mol", 8, 9, 7, {{1, 9}}, {{2, 6}, {3, 2}}},
    {"s13133.mol", 14, 17, 12, {{1, 16}, {2, 1}}, {{2, 8}, {3, 6}}},
    {"sphere.mol", 60, 90, 20, {{8, 90}}, {{3, 60}}},
    {"sphere2.mol", 80, 210, 22, {{1, 210}}, {{5, 60}, {6, 20}}},
    {"sphere_mod1.mol", 68, 100, 28, {{8, 100}}, {{2, 6}, {3, 60}, {4, 2}}},
    {"superstar.mol", 70, 105, 5, {{8, 105}}, {{3, 70}}},
};

// The order after building and sorting, not that of the sources: 1293.mol is the first source but
// stands next to last here. big_semicube.mol and cd00846.mol compare equal, so their order does
// not follow from the comparison; a change of the sort or of the source order can swap them.
const char* const SORTED_NAMES[] = {
    "sphere2.mol",      "superstar.mol",    "sphere_mod1.mol",  "sphere.mol",       "complexring6.mol", "complexring4.mol",
    "complexring5.mol", "complexring7.mol", "complexring2.mol", "complexring1.mol", "complexring3.mol", "highvalence.mol",
    "btb12419.mol",     "cube.mol",         "s13133.mol",       "big_semicube.mol", "cd00846.mol",      "krabe.mol",
    "krabe2.mol",       "1293.mol",         "aw00196.mol",
};

// A table built through the same steps as a session's, kept for the tests.
ObjArray<PatternLayout>& testTable()
{
    // Built at the first call and then shared by the tests of this program, so a test must not
    // change it. It is separate from the session tables, which leaves the session tests free to
    // expect an empty one.
    static ObjArray<PatternLayout> table;
    if (table.size() == 0)
        MoleculeLayoutGraphSimple::_initPatterns(table, LAYOUT_PATTERN_SOURCES, LAYOUT_PATTERN_SOURCE_COUNT);
    return table;
}

const PatternLayout& byName(const char* name)
{
    ObjArray<PatternLayout>& table = testTable();
    for (int i = 0; i < table.size(); i++)
        if (std::string(table[i].getName()) == name)
            return table[i];
    // The failure is recorded without ending the test, and a reference has to be returned all the
    // same; the first entry stands in, so the checks that follow an unknown name compare the wrong
    // pattern.
    ADD_FAILURE() << "no pattern " << name;
    return table[0];
}

struct Key
{
    // The sum follows from the two counts but is kept as a member of its own, so the literals in
    // the tests list four numbers in this order: code, sum, atoms, bonds. Bond conditions are not
    // part of the key, so patterns that differ in them alone would share it.
    int64_t code;
    int sum, atoms, bonds;
    bool operator==(const Key& other) const
    {
        return code == other.code && sum == other.sum && atoms == other.atoms && bonds == other.bonds;
    }
};

Key keyOf(const PatternLayout& p)
{
    return {p.morganCode(), p.vertexCount() + p.edgeCount(), p.vertexCount(), p.edgeCount()};
}

TEST(LayoutPatternTable, CountsDegreesAndConditions)
{
    // With 21 entries here and 21 different names in REQUIREMENTS, finding each name also proves
    // that the table holds nothing else.
    ASSERT_EQ(21, testTable().size());
    for (const Requirement& r : REQUIREMENTS)
    {
        SCOPED_TRACE(r.name);
        const PatternLayout& p = byName(r.name);
        EXPECT_EQ(r.atoms, p.vertexCount());
        EXPECT_EQ(r.bonds, p.edgeCount());
        EXPECT_EQ(r.outline, p.getOutline().size());

        std::map<int, int> conditions, degrees;
        for (int e = p.edgeBegin(); e != p.edgeEnd(); e = p.edgeNext(e))
        {
            // A condition met for the first time starts at 0, so one that the requirement does not
            // list shows up as an extra entry and fails the comparison of the maps.
            conditions[p.getBond(e).type]++;
            EXPECT_EQ(0, p.getBond(e).parity);
        }
        for (int v = p.vertexBegin(); v != p.vertexEnd(); v = p.vertexNext(v))
            degrees[p.getVertex(v).degree()]++;
        EXPECT_EQ(r.conditions, conditions);
        EXPECT_EQ(r.degrees, degrees);
        EXPECT_FALSE(p.isFixed());
    }
}

TEST(LayoutPatternTable, FirstPatternRows)
{
    // The bicyclo[3.1.1] system drawn flat: a regular hexagon with the
    // second one-atom bridge (atom 2) at its centre; the outline is the
    // hexagon.
    const float atoms[][2] = {{0.000000f, -1.000000f}, {-0.866025f, -0.500000f}, {0.000000f, 0.000000f}, {0.866025f, -0.500000f},
                              {-0.866025f, 0.500000f}, {0.866025f, 0.500000f},   {0.000000f, 1.000000f}};
    // Begin, end and condition, with the ends in the order of the source row: the fourth bond is
    // 4-1, not 1-4. Bond 3-5 is the one with condition 2.
    const int bonds[][3] = {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {4, 1, 1}, {3, 5, 2}, {4, 6, 1}, {4, 2, 1}, {5, 6, 1}};
    const float outline[][2] = {{0.000000f, -1.000000f}, {-0.866025f, -0.500000f}, {-0.866025f, 0.500000f},
                                {0.000000f, 1.000000f},  {0.866025f, 0.500000f},   {0.866025f, -0.500000f}};
    const LayoutPatternSource& source = LAYOUT_PATTERN_SOURCES[0];
    ASSERT_STREQ("1293.mol", source.name);
    // 7 atoms, 8 bonds and 6 outline points, in that order; hence the bonds start at row 7 and the
    // outline at row 15.
    ASSERT_EQ(21, source.count);
    for (int i = 0; i < 7; i++)
    {
        const LayoutPatternRow& row = source.rows[i];
        EXPECT_EQ(0, row.kind);
        // index_or_type depends on the kind of row: the atom's number for kind 0, the bond's
        // condition for kind 1 and the place in the outline for kind 2.
        EXPECT_EQ(i, row.index_or_type);
        EXPECT_EQ(atoms[i][0], row.x);
        EXPECT_EQ(atoms[i][1], row.y);
    }
    for (int i = 0; i < 8; i++)
    {
        const LayoutPatternRow& row = source.rows[7 + i];
        EXPECT_EQ(1, row.kind);
        EXPECT_EQ(bonds[i][0], row.begin);
        EXPECT_EQ(bonds[i][1], row.end);
        EXPECT_EQ(bonds[i][2], row.index_or_type);
    }
    for (int i = 0; i < 6; i++)
    {
        const LayoutPatternRow& row = source.rows[15 + i];
        EXPECT_EQ(2, row.kind);
        EXPECT_EQ(i, row.index_or_type);
        EXPECT_EQ(outline[i][0], row.x);
        EXPECT_EQ(outline[i][1], row.y);
    }
}

TEST(LayoutPatternTable, SortedOrderAndKeys)
{
    ObjArray<PatternLayout>& table = testTable();
    for (int i = 0; i < table.size(); i++)
        EXPECT_STREQ(SORTED_NAMES[i], table[i].getName()) << "position " << i;

    EXPECT_TRUE(keyOf(byName("big_semicube.mol")) == keyOf(byName("cd00846.mol")));
    // A graph whose atoms all have degree 3 allows a check by hand: the degrees sum to 8 * 3 = 24,
    // and seven rounds each multiply by 3 + 3, so 24 * 279936 = 6718464. sphere.mol and
    // superstar.mol follow in the same way from 180 and 210.
    EXPECT_TRUE((keyOf(byName("cube.mol")) == Key{6718464, 20, 8, 12}));
    EXPECT_TRUE((keyOf(byName("1293.mol")) == Key{2018288, 15, 7, 8}));
    EXPECT_TRUE((keyOf(byName("sphere.mol")) == Key{50388480, 150, 60, 90}));
    EXPECT_TRUE((keyOf(byName("superstar.mol")) == Key{58786560, 175, 70, 105}));
    // aw00196.mol has the 7 atoms and 8 bonds of 1293.mol, and the same degrees, so the code alone
    // separates the two: 2002602 against 2018288.
    EXPECT_EQ(2002602, byName("aw00196.mol").morganCode());
    // Strictly descending apart from the one tie.
    for (int i = 1; i < table.size(); i++)
    {
        // The tie is seen at the later of the two equal entries, when cd00846.mol is compared with
        // big_semicube.mol before it.
        bool tie = std::string(table[i].getName()) == "cd00846.mol";
        EXPECT_EQ(tie, MoleculeLayoutGraphSimple::_pattern_cmp(table[i - 1], table[i], nullptr) == 0) << i;
        if (!tie)
        {
            EXPECT_LT(MoleculeLayoutGraphSimple::_pattern_cmp(table[i - 1], table[i], nullptr), 0) << i;
        }
    }
}

// Whether the segments ab and cd cross away from their ends.
bool segmentsCross(const Vec2f& a, const Vec2f& b, const Vec2f& c, const Vec2f& d)
{
    Vec2f p;
    return Vec2f::intersection(a, b, c, d, p);
}

bool onOrInside(const Array<Vec2f>& polygon, const Vec2f& p)
{
    // Works in two passes. The first accepts a point within 1e-4 of a side, which the second could
    // put on either side by rounding; outlines often run through atoms, so this case is common.
    // The second counts the sides that a ray towards greater x crosses, an odd number meaning
    // inside. A polygon without points contains nothing.
    int n = polygon.size();
    for (int i = 0; i < n; i++)
    {
        const Vec2f& a = polygon[i];
        const Vec2f& b = polygon[(i + 1) % n];
        Vec2f ab = b - a, ap = p - a;
        float length = ab.length();
        // The cross product over the length is the distance from the side's line; the dot product
        // between 0 and length^2 says that the foot of the perpendicular falls between the ends. A
        // side of no length is skipped, as it would divide by zero.
        if (length > 0 && fabsf(Vec2f::cross(ab, ap)) / length < 1e-4f && Vec2f::dot(ab, ap) >= -1e-4f &&
            Vec2f::dot(ab, ap) <= length * length + 1e-4f)
            return true;
    }
    bool inside = false;
    for (int i = 0; i < n; i++)
    {
        const Vec2f& a = polygon[i];
        const Vec2f& b = polygon[(i + 1) % n];
        // One end must be above p and the other not, which counts a corner shared by two sides
        // consistently and leaves out horizontal sides, so b.y - a.y is not zero in the division.
        // For the unit square and p = (0.5, 0.5) the right side at x = 1 counts and the left one
        // at x = 0 does not: one crossing, inside.
        if ((a.y > p.y) != (b.y > p.y) && a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y) > p.x)
            inside = !inside;
    }
    return inside;
}

TEST(LayoutPatternTable, DrawingsAreSound)
{
    ObjArray<PatternLayout>& table = testTable();
    for (int t = 0; t < table.size(); t++)
    {
        const PatternLayout& p = table[t];
        SCOPED_TRACE(p.getName());

        BiconnectedDecomposer decomposer(p);
        // The fixtures cut a molecule's graph into biconnected components and search them one at a
        // time, so a pattern of two components could not match there.
        EXPECT_EQ(1, decomposer.decompose());

        float closest = 1e9f;
        for (int i = p.vertexBegin(); i != p.vertexEnd(); i = p.vertexNext(i))
            for (int j = p.vertexNext(i); j != p.vertexEnd(); j = p.vertexNext(j))
                closest = std::min(closest, Vec2f::dist(p.getAtom(i).pos, p.getAtom(j).pos));
        EXPECT_GE(closest, 0.5f);

        const Array<Vec2f>& outline = p.getOutline();
        int n = outline.size();
        // Neighbouring sides meet in a corner and are left out, by starting at i + 2 and by
        // skipping the pair of the first and last side. For a hexagon 9 of the 15 pairs remain.
        for (int i = 0; i < n; i++)
            for (int j = i + 2; j < n; j++)
            {
                if (i == 0 && j == n - 1)
                    continue;
                EXPECT_FALSE(segmentsCross(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n]))
                    << "outline sides " << i << " and " << j;
            }
        for (int v = p.vertexBegin(); v != p.vertexEnd(); v = p.vertexNext(v))
            EXPECT_TRUE(onOrInside(outline, p.getAtom(v).pos)) << "atom " << v;
    }
}

TEST(LayoutPatternTable, GeneratorRowsAreConsistent)
{
    // Every source row set is what the builder accepts, with atom, bond and
    // outline rows in that order.
    for (int i = 0; i < LAYOUT_PATTERN_SOURCE_COUNT; i++)
    {
        const LayoutPatternSource& source = LAYOUT_PATTERN_SOURCES[i];
        SCOPED_TRACE(source.name);
        int last_kind = 0;
        for (int r = 0; r < source.count; r++)
        {
            // Kinds that never fall from one row to the next are enough to prove the order of the
            // three blocks. Numbering inside a block is not looked at here; the builder refuses
            // wrong numbers for atoms and outline points.
            EXPECT_GE(source.rows[r].kind, last_kind);
            last_kind = source.rows[r].kind;
        }
    }
}

// Builds a layout graph isomorphic to a pattern (no molecule link, so every
// bond condition passes).
void graphOfPattern(const PatternLayout& pattern, MoleculeLayoutGraphSimple& graph)
{
    // makeOnGraph takes a graph that is not const, while the pattern belongs to a shared table
    // whose entries later checks still compare with; it must come through this call unchanged.
    graph.makeOnGraph(const_cast<PatternLayout&>(pattern));
}

bool sameOutline(const Array<Vec2f>* got, const Array<Vec2f>& expected)
{
    // No outline means that no pattern was taken. The coordinates are compared exactly, and point
    // by point from the first, so the same polygon started at another corner or run the other way
    // round does not count as equal.
    if (got == nullptr || got->size() != expected.size())
        return false;
    for (int i = 0; i < expected.size(); i++)
        if (got->at(i).x != expected[i].x || got->at(i).y != expected[i].y)
            return false;
    return true;
}

TEST(LayoutPatternSearch, EveryPatternIsFoundByItsKey)
{
    ObjArray<PatternLayout>& table = MoleculeLayoutGraphSimple::_sessionPatterns();
    // Another test may have filled this session's table already. Without the call, a run of this
    // test alone would find an empty table, and the loop below would pass without checking
    // anything.
    if (table.size() == 0)
        MoleculeLayoutGraphSimple::_initPatterns();
    for (int t = 0; t < table.size(); t++)
    {
        const PatternLayout& p = table[t];
        SCOPED_TRACE(p.getName());
        MoleculeLayoutGraphSimple graph;
        graphOfPattern(p, graph);
        int fixed = 0;
        // The graph has the key of its own pattern, so a miss here means that the search or the
        // matching fails and not that the key is unknown. For the two patterns of one key, the
        // outline check below shows that the right one was taken.
        ASSERT_TRUE(graph._tryToFindPattern(fixed));
        EXPECT_EQ(0, fixed);
        EXPECT_TRUE(sameOutline(graph.getOutline(), p.getOutline()));
        EXPECT_EQ(graph.vertexBegin(), graph.getFirstVertexIdx());
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
            EXPECT_EQ(LAYOUT_BORDER, graph.getVertexType(v));
    }
}

TEST(LayoutPatternSearch, KeysBetweenTableKeysFindNothing)
{
    // The cases cover a gap inside the table and the end below it. As a pattern, the
    // three-membered ring has the code 3 * 2 * 78125 = 468750, under the table's smallest, 2002602
    // of aw00196.mol.
    struct Case
    {
        const char* smiles;
        const char* why;
    } cases[] = {
        {"C12CCC(CC1)CC2", "between krabe2.mol and 1293.mol"},
        {"C1CC1", "below every key"},
        {"C1CCC2CC1CC2", "between krabe2.mol and 1293.mol"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ComponentDrawing drawing(c.smiles, true);
        ASSERT_EQ(1, drawing.components.size());
        int fixed = 0;
        EXPECT_FALSE(drawing.component(0)._tryToFindPattern(fixed));
        // A failed search has to leave the outline unset, since a null outline is how sameOutline
        // tells that no pattern was taken.
        EXPECT_EQ(nullptr, drawing.component(0).getOutline());
    }
}

// Eight atoms with the listed bonds.
void buildEightRingSystem(Molecule& mol, const std::vector<std::pair<int, int>>& bonds)
{
    for (int i = 0; i < 8; i++)
        mol.addAtom(6);
    for (auto b : bonds)
        mol.addBond(b.first, b.second, 1);
}

TEST(LayoutPatternSearch, EightAtomsTwelveBondsOtherThanTheCube)
{
    // The eight-ring with its four long diagonals: three-regular like the
    // cube, so of the cube's key, but not the cube.
    std::vector<std::pair<int, int>> wagner;
    for (int i = 0; i < 8; i++)
        wagner.push_back({i, (i + 1) % 8});
    for (int i = 0; i < 4; i++)
        wagner.push_back({i, i + 4});
    // The cube with its bond 0-1 moved to the face diagonal 0-2: not
    // three-regular.
    std::vector<std::pair<int, int>> moved = {{0, 2}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

    // The two graphs fail in different ways. The first has the cube's key, so the comparison of
    // the structures has to refuse it. The second keeps 8 atoms and 12 bonds, but atom 1 has
    // degree 2 and atom 2 degree 4.
    for (const auto* bonds : {&wagner, &moved})
    {
        Molecule mol;
        buildEightRingSystem(mol, *bonds);
        ComponentDrawing drawing(mol);
        ASSERT_EQ(1, drawing.components.size());
        int fixed = 0;
        EXPECT_FALSE(drawing.component(0)._tryToFindPattern(fixed));
    }
}

TEST(LayoutPatternSearch, CubaneTakesTheCubeAlsoWhenAromatic)
{
    for (bool aromatic : {false, true})
    {
        SCOPED_TRACE(aromatic ? "aromatic" : "single");
        Molecule mol;
        loadSmiles(mol, "C12C3C4C1C5C2C3C45");
        // The orders must be changed before ComponentDrawing is made, because its constructor
        // clones the molecule. The cube's bonds have condition 8, and the test expects it to
        // accept single and aromatic bonds alike.
        if (aromatic)
            for (int b = mol.edgeBegin(); b != mol.edgeEnd(); b = mol.edgeNext(b))
                mol.setBondOrder(b, 4);
        ComponentDrawing drawing(mol);
        ASSERT_EQ(1, drawing.components.size());
        // Takes the way of a real drawing instead of calling the search directly; this constructor
        // of ComponentDrawing switches the pattern lookup on by default.
        drawing.drawAll();
        MoleculeLayoutGraphSimple& graph = drawing.component(0);
        // All eight atoms become border vertices although the cube's outline has just six points,
        // so the vertex type does not tell whether an atom lies on the outline.
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
            EXPECT_EQ(LAYOUT_BORDER, graph.getVertexType(v));
        for (int e = graph.edgeBegin(); e != graph.edgeEnd(); e = graph.edgeNext(e))
            EXPECT_EQ(LAYOUT_BORDER, graph.getEdgeType(e));
        EXPECT_TRUE(sameOutline(graph.getOutline(), byName("cube.mol").getOutline()));
    }
}

// The graph of the first pattern, its bond 3-5 double; with parity, that
// bond carries cis-trans stereo.
void buildFirstPatternMolecule(Molecule& mol, bool parity)
{
    for (int i = 0; i < 7; i++)
        mol.addAtom(6);
    const int bonds[][3] = {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {4, 1, 1}, {3, 5, 2}, {4, 6, 1}, {4, 2, 1}, {5, 6, 1}};
    int double_bond = -1;
    for (const auto& b : bonds)
    {
        int idx = mol.addBond(b[0], b[1], b[2]);
        if (b[2] == 2)
            double_bond = idx;
    }
    if (parity)
    {
        // Entries 0 and 1 belong to the bond's first atom, 3, and entries 2 and 3 to its second,
        // 5; -1 marks the place of a substituent that is not there. Atoms 0 and 6 lie on the same
        // side of bond 3-5 in the pattern's drawing too, so CIS agrees with it.
        const int substituents[4] = {0, -1, 6, -1};
        mol.cis_trans.add(double_bond, substituents, MoleculeCisTrans::CIS);
    }
}

TEST(LayoutPatternSearch, BondConditionsAndParity)
{
    Molecule plain;
    buildFirstPatternMolecule(plain, false);
    ComponentDrawing drawing(plain);
    int fixed = 0;
    ASSERT_TRUE(drawing.component(0)._tryToFindPattern(fixed));
    EXPECT_TRUE(sameOutline(drawing.component(0).getOutline(), byName("1293.mol").getOutline()));

    Molecule stereo;
    buildFirstPatternMolecule(stereo, true);
    ComponentDrawing with_parity(stereo);
    // Refused although the drawing would show the right geometry: the pattern's bonds have parity
    // 0, and a bond with stereo does not match such a bond.
    EXPECT_FALSE(with_parity.component(0)._tryToFindPattern(fixed));

    // Every bond single: the condition of the double bond fails.
    Molecule singles;
    buildFirstPatternMolecule(singles, false);
    // Bond orders are not in the key, so this molecule still leads to 1293.mol and fails at the
    // condition of bond 3-5 alone.
    for (int b = singles.edgeBegin(); b != singles.edgeEnd(); b = singles.edgeNext(b))
        singles.setBondOrder(b, 1);
    ComponentDrawing all_single(singles);
    EXPECT_FALSE(all_single.component(0)._tryToFindPattern(fixed));
}

TEST(LayoutPatternSearch, TheSecondPatternOfAKeyIsReachedToo)
{
    // Both patterns of the shared key are drawn from their own table entry.
    for (const char* name : {"big_semicube.mol", "cd00846.mol"})
    {
        SCOPED_TRACE(name);
        MoleculeLayoutGraphSimple graph;
        graphOfPattern(byName(name), graph);
        int fixed = 0;
        // The graph has no molecule, so bond conditions cannot tell the two patterns apart; the
        // search has to compare the structure with both entries of the key. Stopping after the
        // first would lose one of the names.
        ASSERT_TRUE(graph._tryToFindPattern(fixed));
        EXPECT_TRUE(sameOutline(graph.getOutline(), byName(name).getOutline()));
    }
}

TEST(LayoutPatternSession, EachSessionBuildsItsOwnTable)
{
    // Two sessions open at once: neither has a table before its first
    // layout, and each then has its own.
    _SIDManager& manager = _SIDManager::getInst();
    unsigned long long old_id = manager.getSessionId();
    // Both ids are taken before either is used, so they differ. They are not released here, which
    // keeps both tables in place for the comparison of their addresses at the end.
    unsigned long long ids[2] = {manager.allocSessionId(), manager.allocSessionId()};
    ObjArray<PatternLayout>* tables[2];
    for (int i = 0; i < 2; i++)
    {
        manager.setSessionId(ids[i]);
        // The table is looked up by the thread's current session id, so its address must be taken
        // after the id is set. Looking it up does not fill it; the drawing below does.
        tables[i] = &MoleculeLayoutGraphSimple::_sessionPatterns();
        EXPECT_EQ(0, tables[i]->size()) << "session " << i;
        ComponentDrawing drawing("C12C3C4C1C5C2C3C45", true);
        drawing.drawAll();
        EXPECT_EQ(21, tables[i]->size());
    }
    // The later tests on this thread need their old session back. The checks in the loop are
    // EXPECT and not ASSERT, so a failed one does not leave the test before this line.
    manager.setSessionId(old_id);
    EXPECT_NE(tables[0], tables[1]);
}

TEST(LayoutPatternSession, MisnumberedRowsAreRefused)
{
    // The fields are kind, index or type, begin, end, x and y. The second atom calls itself 2
    // where 1 is due; in the other set the outline jumps from 0 to 5 after a correct atom.
    const LayoutPatternRow bad_atom[] = {{0, 0, -1, -1, 0.f, 0.f}, {0, 2, -1, -1, 1.f, 0.f}};
    const LayoutPatternRow bad_outline[] = {{0, 0, -1, -1, 0.f, 0.f}, {2, 0, -1, -1, 0.f, 0.f}, {2, 5, -1, -1, 1.f, 1.f}};
    const LayoutPatternSource atoms[] = {{"1293.mol", bad_atom, 2}};
    const LayoutPatternSource outline[] = {{"1293.mol", bad_outline, 3}};

    ObjArray<PatternLayout> table;
    EXPECT_TARVIC_ERROR(MoleculeLayoutGraphSimple::_initPatterns(table, atoms, 1), MoleculeLayoutGraphSimple::Error,
                        "layout_graph: incorrect atom order in the pattern '1293.mol'");
    // The second build starts from an empty table, whatever the refused one left in it.
    table.clear();
    EXPECT_TARVIC_ERROR(MoleculeLayoutGraphSimple::_initPatterns(table, outline, 1), MoleculeLayoutGraphSimple::Error,
                        "layout_graph: incorrect outline order in the pattern '1293.mol'");
}

TEST(PatternLayoutClass, RecordsAndMorganCode)
{
    PatternLayout p;
    EXPECT_EQ(0, p.addAtom(0, 0));
    EXPECT_EQ(1, p.addAtom(1, 0));
    EXPECT_EQ(2, p.addAtom(0.5f, 1));
    p.addBond(0, 1, 2);
    // The three bonds have different conditions on purpose: the code expected below comes from the
    // degrees alone, so conditions must not enter it.
    p.addBond(1, 2, 8);
    p.addBond(2, 0, 1);
    EXPECT_EQ(0, p.addOutlinePoint(0, 0));
    EXPECT_EQ(1, p.addOutlinePoint(1, 0));
    p.setName("triangle");
    p.calcMorganCode();

    EXPECT_STREQ("triangle", p.getName());
    EXPECT_EQ(2, p.getBond(0).type);
    EXPECT_EQ(0, p.getBond(0).parity);
    EXPECT_EQ(0.5f, p.getAtom(2).pos.x);
    // Degree 2 everywhere: each round multiplies by 3 + 2.
    EXPECT_EQ(3 * 2 * 78125, p.morganCode());
    // Index 3 is the first one past the end, and the message must give both the index and the
    // size.
    EXPECT_TARVIC_ERROR(p.getAtom(3), ArrayError, "array: invalid index 3 (size=3)");
}

} // namespace
} // namespace tarvic
