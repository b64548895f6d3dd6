// The older macrocycle layout: the polygon score, the polygon moves, the
// circle depiction's rails, the grid depiction's limits and whole layouts
// with their numbering and repeatability.
#include "layout/molecule_layout_macrocycles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "layout/tests/layout_fixtures.h"
#include "math/random.h"
#include "molecule/molecule.h"

namespace tarvic
{
namespace
{

using Macrocycles = MoleculeLayoutMacrocycles;

// An interior angle of 120 degrees in radians, which is also the corner of a regular hexagon.
const float TWO_THIRDS_PI = 2.0943952f;

// A polygon of one point per ring atom (or per listed atom), with the
// closing point and turn signs from its own corners.
struct Polygon
{
    // Holds one more entry than the other arrays: after construction the first point is repeated
    // at the end, so size() has to count turns, not points.
    std::vector<Vec2f> points;
    // Entry j of `lengths` is the number of ring atoms from corner j up to the next corner, and
    // entry j of `atoms` is the ring atom at corner j, a running sum of the lengths.
    std::vector<int> turns, lengths, atoms;

    // With no lengths given, every corner is one ring atom. Lengths {1, 1, 1, 3, 1, 1} give atoms
    // {0, 1, 2, 3, 6, 7} and a ring size of 7 + 1 = 8. A given list needs one entry per point.
    Polygon(std::vector<Vec2f> pts, std::vector<int> lengths_ = {}) : points(pts), lengths(lengths_)
    {
        const int k = (int)pts.size();
        if (lengths.empty())
            lengths.assign(k, 1);
        int atom = 0;
        for (int j = 0; j < k; j++)
        {
            Vec2f in = pts[j] - pts[(j - 1 + k) % k];
            Vec2f out = pts[(j + 1) % k] - pts[j];
            // A zero cross product counts as a left turn, so corners next to a zero-length bond
            // get sign 1 here, while turnAt() below gives -1 for a straight corner.
            turns.push_back(Vec2f::cross(in, out) >= 0 ? 1 : -1);
            atoms.push_back(atom);
            atom += lengths[j];
        }
        // Appended only after the loop, because the loop wraps with % k over the distinct points.
        points.push_back(pts[0]);
    }
    int size() const
    {
        return (int)turns.size();
    }
    int ringSize() const
    {
        return atoms.back() + lengths.back();
    }
    // Passes the stored turn signs, not fresh ones, so a test can alter `turns` first and score a
    // polygon that contradicts its own signs. `layout` must have ringSize() atoms, not size().
    float score(Macrocycles& layout, int diff = 0) const
    {
        return layout.badness(size(), ringSize(), turns.data(), lengths.data(), atoms.data(), points.data(), diff);
    }
};

// The caller owns the returned object, and the tests here put it straight into a unique_ptr. All
// atoms start as non-straight with the same target angle; bond stereo, weights and attached parts
// are left for the test to set.
Macrocycles* newRing(int n, float target)
{
    Macrocycles* layout = new Macrocycles(n);
    for (int i = 0; i < n; i++)
    {
        layout->setVertexEdgeParallel(i, false);
        layout->set_target_angle(i, target);
    }
    return layout;
}

std::vector<Vec2f> unitSquare()
{
    return {Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 1), Vec2f(0, 1)};
}

// The side of the line a-b that p lies on.
int side(const Vec2f& a, const Vec2f& b, const Vec2f& p)
{
    return Vec2f::cross(b - a, p - a) > 0 ? 1 : -1;
}

// The sign of the turn in the drawn positions: 1 for left, -1 for right or straight. Adding n
// before the modulo keeps the index valid for v = 0.
int turnAt(const Macrocycles& layout, int n, int v)
{
    const Vec2f& prev = layout.getPos((v - 1 + n) % n);
    const Vec2f& here = layout.getPos(v);
    const Vec2f& next = layout.getPos((v + 1) % n);
    return Vec2f::cross(here - prev, next - here) > 0 ? 1 : -1;
}

TEST(MoleculeLayoutMacrocycles, Badness)
{
    // The shape term (perimeter^2 / (4 * pi * area) - 1) / 5, which is 0 for a circle. The unit
    // square has perimeter 4 and area 1, so it gives (1.273 - 1) / 5, about 0.055.
    const float square_shape = (16 / (4 * MATH_PI) - 1) / 5;
    Polygon square(unitSquare());
    Polygon wrong_turn(unitSquare());
    // Only the sign is flipped; the points still turn left there, so the geometry and the
    // requested turn disagree.
    wrong_turn.turns[1] = -1;
    Polygon doubled({Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 0), Vec2f(1, 1), Vec2f(0, 1)});
    // Bonds 0-1 and 2-3 cross.
    Polygon crossing({Vec2f(0, 0), Vec2f(4, 3), Vec2f(4, 0), Vec2f(0, 1)});

    struct Case
    {
        const char* name;
        // A reference to one of the locals above, which must outlive the table.
        const Polygon& polygon;
        // The other corners keep pi / 2, so corner 1 alone causes the angle term. Its real angle
        // is pi / 2: against a target of pi / 4 or of pi the smaller is half the larger, and both
        // cases expect the same extra 0.5.
        float corner_1_target;
        float low, high;
    } cases[] = {
        {"unit square", square, MATH_PI / 2, square_shape - 1e-5f, square_shape + 1e-5f},
        {"angle twice the target", square, MATH_PI / 4, 0.5f + square_shape - 1e-5f, 0.5f + square_shape + 1e-5f},
        {"angle half the target", square, MATH_PI, 0.5f + square_shape - 1e-5f, 0.5f + square_shape + 1e-5f},
        // The corner counts as a full deviation of its sign as well.
        {"a corner turning the wrong way", wrong_turn, MATH_PI / 2, 1000001, 1000001.2f},
        // One zero bond, one touching pair in both orders.
        {"a zero-length bond", doubled, MATH_PI / 2, 3000, 3001},
        {"two crossing bonds", crossing, MATH_PI / 2, 2000, 2100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Macrocycles> layout(newRing(c.polygon.ringSize(), MATH_PI / 2));
        layout->set_target_angle(1, c.corner_1_target);
        float score = c.polygon.score(*layout);
        EXPECT_GE(score, c.low);
        EXPECT_LE(score, c.high);
    }

    // The side penalty enters divided by the ring size.
    std::unique_ptr<Macrocycles> layout(newRing(4, MATH_PI / 2));
    // The penalty of 8 over 4 ring atoms adds 2 to the shape term.
    EXPECT_NEAR(square_shape + 2, square.score(*layout, 8), 1e-5);
}

TEST(MoleculeLayoutMacrocycles, BadnessAreaOfAnAttachedPart)
{
    // Ring atoms 4 and 5 lie inside the straight edge from atom 3 to atom 6;
    // atom 3 is a reflex corner.
    Polygon polygon({Vec2f(0, 0), Vec2f(2, -1), Vec2f(4, 0), Vec2f(3, 1.5f), Vec2f(4, 3), Vec2f(0, 3)},
                    {1, 1, 1, 3, 1, 1});
    // Guards the setup: the bonds (-1, 1.5) and (1, 1.5) at this corner have cross product -3.
    // Without a reflex corner the last part of the test would measure nothing.
    ASSERT_EQ(-1, polygon.turns[3]);
    ASSERT_EQ(8, polygon.ringSize());
    std::unique_ptr<Macrocycles> layout(newRing(8, TWO_THIRDS_PI));
    float plain = polygon.score(*layout);

    // No part anywhere, or a part at a convex atom: no change.
    layout->set_vertex_added_square(3, 2.5f);
    EXPECT_EQ(plain, polygon.score(*layout));
    // Corner 2 turns left, so a part starting there must leave the score exactly equal, hence
    // EXPECT_EQ on floats.
    layout->set_component_finish(2, 6);
    layout->set_vertex_added_square(2, 2.5f);
    EXPECT_EQ(plain, polygon.score(*layout));

    // Now atom 3 has both an added square and a finish atom. Atom 6 is corner 4, so the part spans
    // the polygon edge from p[3] to p[4].
    layout->set_component_finish(3, 6);
    float with_part = polygon.score(*layout);
    float area = 0;
    const std::vector<Vec2f>& p = polygon.points;
    // A fan of signed triangles from p[0]; the signs make it correct for a polygon with a reflex
    // corner too. Here the area is 12.5.
    for (int i = 1; i < 5; i++)
        area += Vec2f::cross(p[i] - p[0], p[i + 1] - p[0]) / 2;
    area = fabsf(area);
    float perimeter = 0;
    for (int j = 0; j < 6; j++)
        perimeter += Vec2f::dist(p[(j + 1) % 6], p[j]);
    // The added square is scaled by the squared edge length: 2.5 * 3.25 = 8.125, so the area grows
    // from 12.5 to 20.625 while the perimeter stays the same.
    float larger = area + 2.5f * Vec2f::distSqr(p[3], p[4]);
    // Only the shape term may change, so the expected difference is the new term minus the old
    // one, about -0.114. A larger area for the same perimeter lowers the score.
    float expected = ((perimeter * perimeter / 4 / MATH_PI) / larger - 1) / 5 -
                     ((perimeter * perimeter / 4 / MATH_PI) / area - 1) / 5;
    EXPECT_NEAR(expected, with_part - plain, 1e-4);
    EXPECT_LT(expected, -0.01f);
}

TEST(MoleculeLayoutMacrocycles, PolygonMoves)
{
    std::unique_ptr<Macrocycles> layout(newRing(4, MATH_PI / 2));
    // A stretch on a closed polygon moves the far end of the bond toward
    // its length and spreads the move: the point before it takes a k-th.
    std::vector<Vec2f> p = {Vec2f(0, 0), Vec2f(2, 0), Vec2f(2, 2), Vec2f(0, 2), Vec2f(0, 0)};
    const int turns[] = {1, 1, 1, 1};
    const int lengths[] = {1, 1, 1, 1};
    const int atoms[] = {0, 1, 2, 3};
    std::vector<Vec2f> before = p;
    layout->improvement2(0, 4, 4, turns, lengths, atoms, p.data(), 1, false, true, 0.3f);
    // Bond 1-2 has length 2 and should have 1, so the step is (1 - 2) / 2 * 0.3 = -0.15 of the
    // bond vector (0, 2), or d = (0, -0.3). Point 2 goes to (2, 1.7), point 1 to (2, -0.075) and
    // point 3 to (0, 1.775).
    Vec2f d = (before[2] - before[1]) * ((1 - 2.f) / 2 * 0.3f);
    EXPECT_NEAR(0, Vec2f::dist(p[2], before[2] + d), 1e-6);
    EXPECT_NEAR(0, Vec2f::dist(p[1], before[1] + d / 4), 1e-6);
    EXPECT_NEAR(0, Vec2f::dist(p[3], before[3] + d * 0.75f), 1e-6);
    // Compared bit by bit: the first and last entries are one and the same corner and may not
    // drift apart, even by rounding.
    EXPECT_EQ(0, memcmp(&p[0], &p[4], sizeof(Vec2f)));

    // A rotation at a point on top of its neighbour does nothing.
    p = {Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 0), Vec2f(0, 1), Vec2f(0, 0)};
    before = p;
    // The eighth argument is the point to move and the flag after it picks rotation over stretch.
    // Points 1 and 2 coincide, so the bond between them has no direction; the bitwise comparison
    // would also catch a NaN.
    layout->improvement2(0, 4, 4, turns, lengths, atoms, p.data(), 1, true, true, 0.3f);
    EXPECT_EQ(0, memcmp(before.data(), p.data(), sizeof(Vec2f) * 5));

    // An open polygon whose gap is below 0.5 is closed and stays closed.
    p = {Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 1), Vec2f(0, 1), Vec2f(0.3f, 0.1f)};
    layout->smoothing2(4, 4, turns, lengths, atoms, p.data());
    EXPECT_EQ(0, memcmp(&p[0], &p[4], sizeof(Vec2f)));
    for (int j = 0; j < 4; j++)
        EXPECT_NEAR(1, Vec2f::dist(p[j], p[j + 1]), 0.05);
}

TEST(MoleculeLayoutMacrocycles, BothSmoothingsKeepARegularHexagon)
{
    std::vector<Vec2f> hexagon;
    for (const layout_test::Point& q : layout_test::regularPolygon(6, 1))
        hexagon.push_back(Vec2f(q.x, q.y));
    const int turns[] = {1, 1, 1, 1, 1, 1};
    const int lengths[] = {1, 1, 1, 1, 1, 1};
    const int atoms[] = {0, 1, 2, 3, 4, 5};
    // The target equals the hexagon's own corner angle, so the starting shape already meets it and
    // neither smoothing has a reason to move a point.
    std::unique_ptr<Macrocycles> layout(newRing(6, TWO_THIRDS_PI));
    for (bool force_directed : {false, true})
    {
        SCOPED_TRACE(force_directed);
        std::vector<Vec2f> p = hexagon;
        // Both smoothings take the closed form, with the first point repeated at the end.
        p.push_back(hexagon[0]);
        if (force_directed)
            layout->smoothing(6, 6, turns, lengths, atoms, p.data(), false);
        else
            layout->smoothing2(6, 6, turns, lengths, atoms, p.data());
        for (int j = 0; j < 6; j++)
            EXPECT_NEAR(0, Vec2f::dist(p[j], hexagon[j]), 1e-3);
    }
}

TEST(MoleculeLayoutMacrocycles, CanApplyToOneSimpleRing)
{
    struct Case
    {
        const char* smiles;
        bool expected;
    } cases[] = {
        {"C1CCCCCCCCCCC1", true}, {"C1CC1", true},       {"O1CCOCCOCCOCCOCCOCC1", true},
        {"CC1CCCCCCCCCC1", false}, {"C1CC1.C1CC1", false}, {"C1CCC2CCCCC2C1", false},
        {"CCCCCC", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        layout_test::loadSmiles(mol, c.smiles);
        EXPECT_EQ(c.expected, Macrocycles::canApply(mol));
    }
}

TEST(MoleculeLayoutMacrocycles, CircleRails)
{
    // No cis bond and an even ring: a strict zig-zag.
    const int n = 20;
    std::unique_ptr<Macrocycles> zigzag(newRing(n, TWO_THIRDS_PI));
    // A failed depiction returns 1000000, as the last part of this test checks, so a score below
    // 1000 means that a drawing was made.
    EXPECT_LT(zigzag->depictionCircle(), 1000);
    for (int v = 0; v < n; v++)
    {
        SCOPED_TRACE(v);
        // The modulo also compares the last atom with atom 0. Alternation can close around the
        // ring only because n is even.
        EXPECT_NE(turnAt(*zigzag, n, v), turnAt(*zigzag, n, (v + 1) % n));
    }

    // Two cis bonds in a row put their three atoms on the outer rail.
    std::unique_ptr<Macrocycles> forced(newRing(n, TWO_THIRDS_PI));
    // Bond i joins atoms i and i + 1, so bonds 4 and 5 cover atoms 4, 5 and 6. Code 1 is cis and 2
    // is trans; 0 leaves the bond free.
    forced->setEdgeStereo(4, 1);
    forced->setEdgeStereo(5, 1);
    EXPECT_LT(forced->depictionCircle(), 1000);
    for (int v : {4, 5, 6})
        EXPECT_EQ(1, turnAt(*forced, n, v)) << v;

    // Every bond coded: no circle depiction, positions untouched.
    std::unique_ptr<Macrocycles> coded(newRing(n, TWO_THIRDS_PI));
    // Gives codes 1, 2, 1, 2 and so on, so no bond is left at 0.
    for (int i = 0; i < n; i++)
        coded->setEdgeStereo(i, i % 2 + 1);
    EXPECT_EQ(1000000, coded->depictionCircle());
    for (int v = 0; v < n; v++)
    {
        EXPECT_EQ(0, coded->getPos(v).x);
        EXPECT_EQ(0, coded->getPos(v).y);
    }
}

TEST(MoleculeLayoutMacrocycles, GridDepictionLimits)
{
    // All bonds trans, or 105 atoms: the grid depiction declines.
    std::unique_ptr<Macrocycles> trans(newRing(12, TWO_THIRDS_PI));
    for (int i = 0; i < 12; i++)
        trans->setEdgeStereo(i, 2);
    // 1e9 is the value returned when the grid depiction makes no drawing.
    EXPECT_EQ(1e9f, trans->depictionMacrocycleGreed(false));

    std::unique_ptr<Macrocycles> too_large(newRing(105, TWO_THIRDS_PI));
    EXPECT_EQ(1e9f, too_large->depictionMacrocycleGreed(false));
    // The full layout must still give a drawing when the grid declines, so its positions are
    // compared bit by bit with a lone circle depiction of an identical ring.
    too_large->doLayout();
    std::unique_ptr<Macrocycles> circle(newRing(105, TWO_THIRDS_PI));
    circle->depictionCircle();
    EXPECT_EQ(0, too_large->positions.memcmp(circle->positions)) << "the circle depiction stays";

    // One atom below the refused size. The check is on the finished layout, including the closing
    // bond from atom 103 to atom 0.
    std::unique_ptr<Macrocycles> largest(newRing(104, TWO_THIRDS_PI));
    largest->doLayout();
    for (int v = 0; v < 104; v++)
    {
        float bond = Vec2f::dist(largest->getPos(v), largest->getPos((v + 1) % 104));
        EXPECT_GT(bond, 0.8f);
        EXPECT_LT(bond, 1.2f);
    }
}

TEST(MoleculeLayoutMacrocycles, GridDepictionOfRecordedRings)
{
    // The score and the turns of the drawing, as the whole grid of
    // max_size^4 cells gave them: rings within the grid, with their
    // directions clipped (from 47 atoms) and with their positions clipped
    // too (from 51 atoms); cis bonds every third bond, trans bonds,
    // outside weights and a straight atom.
    struct Case
    {
        // A zero in `cis_every` or `weight_every` and -1 in `trans_at` or `straight_at` switch
        // that feature off. `trans_at` codes two bonds, the given one and the one 25 further on,
        // so n must be larger than trans_at + 25.
        int n, cis_every, trans_at, weight_every, straight_at;
        // Written as hexadecimal floats so that EXPECT_EQ can demand the exact bits; a change in
        // the order of float operations may be enough to break it.
        float score;
        const char* turns;
    } cases[] = {
        {30, 0, -1, 0, -1, 0x1.715aap-4f, "LRLRLLRLRLLRLRLLRLRLLRLRLLRLRL"},
        {50, 3, -1, 7, -1, 0x1.5eb19cp-1f, "LLRLLRRRLLLRLLRRRLLLRRRLLLRLLRRRRLLRLLRRRLLLRLLRRR"},
        {70, 0, 20, 5, 33, 0x1.11657cp-1f,
         "LLRRLRLLRLRLRLLLRLRLRLRLRLRLRLRLRRLLRLRLRLRLRLRLLRLLRLRLRLRLRLRLRLRLRL"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        std::unique_ptr<Macrocycles> ring(newRing(c.n, TWO_THIRDS_PI));
        for (int i = 0; i < c.n; i++)
        {
            ring->setVertexEdgeParallel(i, i == c.straight_at);
            // The zero test has to come first, since it keeps the modulo from dividing by zero;
            // the same holds for the weights below.
            if (c.cis_every != 0 && i % c.cis_every == 0)
                ring->setEdgeStereo(i, 1);
            // With 7 this picks atoms 2, 9, 16, 23 and so on, whose weights alternate -2, 2, -2, 2
            // because their parity alternates.
            if (c.weight_every != 0 && i % c.weight_every == 2)
                ring->addVertexOutsideWeight(i, i % 2 != 0 ? 2 : -2);
        }
        if (c.trans_at >= 0)
        {
            ring->setEdgeStereo(c.trans_at, 2);
            ring->setEdgeStereo(c.trans_at + 25, 2);
        }
        EXPECT_EQ(c.score, ring->depictionMacrocycleGreed(false));
        // One letter per atom in ring order, so a mismatch shows which atoms changed direction.
        std::string turns;
        for (int v = 0; v < c.n; v++)
            turns += turnAt(*ring, c.n, v) > 0 ? 'L' : 'R';
        EXPECT_EQ(c.turns, turns);
    }
}

TEST(MoleculeLayoutMacrocycles, SeededRandomRingsGiveFiniteDrawings)
{
    // The fixed seed repeats the same rings on each run. Adding, removing or reordering a draw
    // below changes all the rings after it.
    Random random(54321);
    for (int round = 0; round < 8; round++)
    {
        // Sizes start at 1, so rings too small to be polygons may come up as well. The test
        // therefore asks only for finite coordinates, not for bond lengths or angles.
        const int n = 1 + random.next(20);
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << n << " atoms");
        Macrocycles layout(n);
        for (int i = 0; i < n; i++)
        {
            layout.setVertexEdgeParallel(i, random.next(4) == 0);
            layout.setEdgeStereo(i, random.next(3) == 0 ? random.next(3) : 0);
            layout.addVertexOutsideWeight(i, random.next(5) - 2);
            layout.set_target_angle(i, random.next(5) == 0 ? MATH_PI : TWO_THIRDS_PI);
            if (random.next(5) == 0)
            {
                // The finish atom may be any atom, including i itself, so degenerate parts are
                // covered too.
                layout.set_component_finish(i, random.next(n));
                layout.set_vertex_added_square(i, (float)random.next(7));
            }
        }
        layout.doLayout();
        for (int i = 0; i < n; i++)
        {
            EXPECT_TRUE(std::isfinite(layout.getPos(i).x));
            EXPECT_TRUE(std::isfinite(layout.getPos(i).y));
        }
    }
}

// A ring whose best start bond is not bond 0, with cis and trans bonds.
void fillMixedRing(Macrocycles& layout)
{
    const int n = layout.length;
    for (int i = 0; i < n; i++)
    {
        // Atom 15 is the one straight atom, so its flag and its target angle of pi have to agree.
        layout.setVertexEdgeParallel(i, i == 15);
        layout.set_target_angle(i, i == 15 ? MATH_PI : TWO_THIRDS_PI);
        layout.set_angle_importance(i, i % 2 == 0 ? 1.0f : 0.5f);
        layout.setVertexDrawn(i, i < 3);
    }
    layout.addVertexOutsideWeight(10, 3);
    layout.addVertexOutsideWeight(11, 3);
    layout.addVertexOutsideWeight(22, -2);
    layout.setEdgeStereo(5, 1);
    layout.setEdgeStereo(19, 1);
    layout.setEdgeStereo(25, 2);
    layout.set_component_finish(0, 2);
    layout.set_vertex_added_square(0, 1.5f);
}

TEST(MoleculeLayoutMacrocycles, LayoutKeepsTheCallersNumbering)
{
    const int n = 30;
    Macrocycles layout(n);
    fillMixedRing(layout);
    // An untouched twin with the same input serves as the reference, because `layout` itself goes
    // through doLayout().
    Macrocycles before(n);
    fillMixedRing(before);
    layout.doLayout();

    EXPECT_EQ(0, layout.vertex_weight.memcmp(before.vertex_weight));
    EXPECT_EQ(0, layout.vertex_stereo.memcmp(before.vertex_stereo));
    EXPECT_EQ(0, layout.edge_stereo.memcmp(before.edge_stereo));
    EXPECT_EQ(0, layout.target_angle.memcmp(before.target_angle));
    EXPECT_EQ(0, layout.angle_importance.memcmp(before.angle_importance));
    EXPECT_EQ(0, layout.component_finish.memcmp(before.component_finish));
    EXPECT_EQ(0, layout.vertex_added_square.memcmp(before.vertex_added_square));
    EXPECT_EQ(0, layout.vertex_drawn.memcmp(before.vertex_drawn));

    // Wraps any index, negative or past the end, so the checks below can use i - 1 and i + 2
    // freely.
    auto pos = [&](int v) { return layout.getPos(((v % n) + n) % n); };
    // For a cis bond the outer neighbours i - 1 and i + 2 lie on the same side of the bond's line;
    // for the trans bond 25 they lie on opposite sides.
    for (int i : {5, 19})
        EXPECT_EQ(side(pos(i), pos(i + 1), pos(i - 1)), side(pos(i), pos(i + 1), pos(i + 2))) << i;
    EXPECT_NE(side(pos(25), pos(26), pos(24)), side(pos(25), pos(26), pos(27)));
    // The positive outside weights should make these atoms convex corners, which are left turns in
    // the drawing.
    for (int v : {10, 11})
        EXPECT_EQ(1, turnAt(layout, n, v)) << v;
    // calc_angle may carry a sign, so the size is compared; 0.3 radians allows about 17 degrees of
    // bend at the straight atom.
    EXPECT_NEAR(MATH_PI, fabsf(pos(15).calc_angle(pos(14), pos(16))), 0.3f);
    for (int v = 0; v < n; v++)
    {
        float bond = Vec2f::dist(pos(v), pos(v + 1));
        EXPECT_GT(bond, 0.8f);
        EXPECT_LT(bond, 1.2f);
    }

    // A fresh object rather than a second call on the same one, so the result can depend only on
    // the input. Even the last bit of the positions has to match.
    Macrocycles again(n);
    fillMixedRing(again);
    again.doLayout();
    EXPECT_EQ(0, layout.positions.memcmp(again.positions));
}

} // namespace
} // namespace tarvic
