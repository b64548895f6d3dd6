// The macrocycle lattice layout: regular polygons, the start rotation and
// the re-ordering of the inputs, whole ring drawings and their repeatability,
// the polygon's moves and closing, the smoothing step and the rating.
#include "layout/molecule_layout_macrocycles_lattice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/cancellation_handler.h"
#include "math/random.h"

namespace tarvic
{
namespace
{

using Lattice = MoleculeLayoutMacrocyclesLattice;
using CycleLayout = MoleculeLayoutMacrocyclesLattice::CycleLayout;

// 120 degrees in radians, the target angle given to ordinary ring atoms; atoms marked collinear
// get MATH_PI where a test sets a target for them.
const float TWO_THIRDS_PI = 2.0943952f;

// A polygon by hand: vertex i at pts[i], the walk's end on its start.
void setPolygon(CycleLayout& layout, const std::vector<Vec2f>& pts, const std::vector<int>& rotate,
                std::vector<int> lengths = {})
{
    // Omitted lengths mean one ring bond for each polygon edge. The arrays are cleared before they
    // are filled, so the same layout can be set up again after a test has moved its points.
    const int c = (int)pts.size();
    if (lengths.empty())
        lengths.assign(c, 1);
    layout.vertex_count = c;
    layout.point.clear();
    layout.rotate.clear();
    layout.external_vertex_number.clear();
    layout.edge_length.clear();
    // The running sum of the edge lengths is the ring atom at each corner. Lengths 1, 2, 1, 2, 1,
    // 2 put the corners at atoms 0, 1, 3, 4, 6, 7, and the closing entry is 9, the number of atoms
    // in the ring.
    int ext = 0;
    for (int i = 0; i < c; i++)
    {
        layout.point.push(pts[i]);
        layout.rotate.push(rotate[i]);
        layout.external_vertex_number.push(ext);
        layout.edge_length.push(lengths[i]);
        ext += lengths[i];
    }
    // Points, turns and atom numbers get c + 1 entries, the last one closing the walk, while
    // edge_length keeps c. The closing point is a separate copy, so a move of vertex 0 has to be
    // written to it too if the polygon is to stay closed.
    layout.point.push(pts[0]);
    layout.rotate.push(rotate[0]);
    layout.external_vertex_number.push(ext);
}

// Counter-clockwise, vertex 0 at angle 0.
std::vector<Vec2f> regularPolygon(int c, float side)
{
    // A chord of the circle spans the angle 2 pi / c, which gives radius = side / (2 sin(pi / c)).
    // A unit hexagon has radius 1 / (2 * 0.5) = 1 and a unit square 0.7071.
    float radius = side / (2 * sinf(MATH_PI / c));
    std::vector<Vec2f> pts;
    for (int i = 0; i < c; i++)
        pts.push_back(Vec2f(radius * cosf(MATH_2PI * i / c), radius * sinf(MATH_2PI * i / c)));
    return pts;
}

// The sign is that of the cross product of the incoming and outgoing edges: 1 for a left turn, -1
// for a right one. A straight corner or an edge of zero length has cross product 0 and counts as
// 1.
std::vector<int> turnSigns(const std::vector<Vec2f>& pts)
{
    const int c = (int)pts.size();
    std::vector<int> signs;
    for (int i = 0; i < c; i++)
    {
        Vec2f in = pts[i] - pts[(i - 1 + c) % c];
        Vec2f out = pts[(i + 1) % c] - pts[i];
        signs.push_back(Vec2f::cross(in, out) >= 0 ? 1 : -1);
    }
    return signs;
}

void setAllTargets(Lattice& lattice, float angle)
{
    for (int i = 0; i < lattice.length; i++)
        lattice.setTargetAngle(i, angle);
}

// The rating of the placed drawing of a ring whose atoms all turn.
float rateDrawing(Lattice& lattice)
{
    // The lattice path keeps one position more than there are atoms, so the loop runs to length
    // and setPolygon adds the closing point itself.
    std::vector<Vec2f> pts;
    for (int i = 0; i < lattice.length; i++)
        pts.push_back(lattice.getPos(i));
    CycleLayout layout;
    setPolygon(layout, pts, turnSigns(pts));
    return lattice.rating(layout);
}

// Takes point.size() entries, the closing point included, so a comparison of two snapshots also
// notices a change at the end of the walk.
std::vector<Vec2f> snapshot(const CycleLayout& layout)
{
    std::vector<Vec2f> pts;
    for (int i = 0; i < layout.point.size(); i++)
        pts.push_back(layout.point[i]);
    return pts;
}

// Compares bits instead of values: a difference in the last digit, or 0 against -0, counts as a
// change. The size test comes first and keeps memcmp inside both buffers.
bool samePoints(const std::vector<Vec2f>& a, const std::vector<Vec2f>& b)
{
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(Vec2f)) == 0;
}

TEST(MoleculeLayoutMacrocyclesLattice, SmallRingsWithoutTransBondAreRegularPolygons)
{
    for (int n = 3; n <= 9; n++)
    {
        SCOPED_TRACE(n);
        Lattice lattice(n);
        // Whatever the other inputs say.
        for (int i = 0; i < n; i++)
        {
            // The values are 0 and 1 but not 2, the mark of a trans bond, which would send even a
            // small ring down the lattice path.
            lattice.setEdgeStereo(i, i % 2);
            lattice.addVertexOutsideWeight(i, i - 2);
            lattice.setVertexEdgeParallel(i, i % 3 == 0);
        }
        lattice.doLayout();
        // The regular polygon stores exactly n positions, one fewer than the lattice path, so the
        // size also tells which path ran.
        ASSERT_EQ(n, lattice.positions.size());
        // From the law of cosines, a unit chord over the angle 2 pi / n needs radius 1 / sqrt(2 (1
        // - cos(2 pi / n))). For n = 6 the cosine is 0.5 and the radius 1; for n = 4 it is 0 and
        // the radius 0.7071.
        float radius = 1 / sqrtf(2 * (1 - cosf(MATH_2PI / n)));
        EXPECT_NEAR(0, lattice.getPos(0).x, 1e-6);
        EXPECT_NEAR(radius, lattice.getPos(0).y, 1e-6);
        for (int i = 0; i < n; i++)
        {
            EXPECT_NEAR(1, Vec2f::dist(lattice.getPos(i), lattice.getPos((i + 1) % n)), 1e-5);
            // A positive cross product of successive positions means that the atoms run
            // counter-clockwise about the origin.
            EXPECT_GT(Vec2f::cross(lattice.getPos(i), lattice.getPos((i + 1) % n)), 0);
        }
        if (n == 6)
        {
            EXPECT_NEAR(1, lattice.getPos(0).y, 1e-5);
            // Atom 0 sits at the top, (0, 1), and atom 1 is 60 degrees further counter-clockwise:
            // (-sin 60, cos 60) = (-0.8660, 0.5).
            EXPECT_NEAR(-0.8660, lattice.getPos(1).x, 1e-4);
            EXPECT_NEAR(0.5, lattice.getPos(1).y, 1e-4);
        }
        if (n == 4)
        {
            EXPECT_NEAR(0.70711, radius, 1e-5);
        }
    }
}

// Either condition is enough by itself: rings of 6 and 9 atoms get there by a trans bond, the ring
// of 10 by its size with no trans bond at all.
TEST(MoleculeLayoutMacrocyclesLattice, TransBondOrTenAtomsTakeTheLatticePath)
{
    struct Case
    {
        int n;
        int trans_bond;
    } cases[] = {{6, 2}, {10, -1}, {9, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        Lattice lattice(c.n);
        for (int i = 0; i < c.n; i++)
            lattice.setVertexEdgeParallel(i, false);
        setAllTargets(lattice, TWO_THIRDS_PI);
        if (c.trans_bond >= 0)
            lattice.setEdgeStereo(c.trans_bond, 2);
        lattice.doLayout();
        // The lattice path keeps one extra position.
        EXPECT_EQ(c.n + 1, lattice.positions.size());
        for (int i = 0; i < c.n; i++)
        {
            float bond = Vec2f::dist(lattice.getPos(i), lattice.getPos((i + 1) % c.n));
            // The bounds are wide because a ring of six or nine atoms with a trans bond cannot
            // keep its bonds near 1; the larger, even rings further down are held to 0.85 to 1.15.
            EXPECT_GT(bond, 0.6f);
            EXPECT_LT(bond, 1.4f);
        }
    }
}

TEST(MoleculeLayoutMacrocyclesLattice, StartRotation)
{
    struct Case
    {
        const char* name;
        int n;
        std::vector<int> trans, cis, collinear, weighted;
        // Bond i joins atoms i and i + 1, and the result is i + 1 for the chosen bond i. The cis
        // bond 7 gives 8. Weighted atom 4 has bonds 3 and 4, and bond 3 wins with 4; if bond 3 is
        // trans or its end atom 4 is collinear, bond 4 wins with 5. Bond 11 of 12 gives 12, not 0,
        // so the value is not reduced modulo n. Rings in which no bond stands out give 1.
        int expected;
    } cases[] = {
        {"plain ring", 10, {}, {}, {}, {}, 1},
        {"all bonds trans", 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}, {}, 1},
        {"every atom collinear", 10, {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, 1},
        {"one cis bond", 12, {}, {7}, {}, {}, 8},
        {"weighted atom, the first bond of two wins", 12, {}, {}, {}, {4}, 4},
        {"trans bonds are passed over", 12, {3}, {}, {}, {4}, 5},
        {"collinear end atoms are passed over", 12, {}, {}, {4}, {4}, 5},
        {"the last bond gives atom 0", 12, {}, {11}, {}, {}, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Lattice lattice(c.n);
        // The collinear mark is taken off all atoms first, so that the case's own list below
        // decides which of them carry it; swapping the two loops would erase the list.
        for (int i = 0; i < c.n; i++)
            lattice.setVertexEdgeParallel(i, false);
        for (int i : c.trans)
            lattice.setEdgeStereo(i, 2);
        for (int i : c.cis)
            lattice.setEdgeStereo(i, 1);
        for (int i : c.collinear)
            lattice.setVertexEdgeParallel(i, true);
        for (int i : c.weighted)
            lattice.addVertexOutsideWeight(i, 2);
        lattice.calculate_rotate_length();
        EXPECT_EQ(c.expected, lattice.rotate_length);
    }
}

TEST(MoleculeLayoutMacrocyclesLattice, RotationMovesEveryInputAlong)
{
    Lattice lattice(10);
    lattice.setComponentFinish(2, 5);
    lattice.setVertexAddedSquare(2, 3.5f);
    lattice.addVertexOutsideWeight(3, 1);
    lattice.setTargetAngle(4, 1.5f);

    // A shift by 2 moves the entry at atom i + 2 to atom i. component_finish holds atom numbers,
    // so its values shift as well as their places: the entry 5 at atom 2 becomes 3 at atom 0.
    lattice.rotate_cycle(2);
    EXPECT_EQ(3, lattice.component_finish[0]);
    EXPECT_EQ(3.5f, lattice.vertex_added_square[0]);
    // One unit of outside weight is stored as 12, here moved from atom 3 to atom 1.
    EXPECT_EQ(12, lattice.vertex_weight[1]);
    EXPECT_EQ(1.5f, lattice.target_angle[2]);
    for (int i = 1; i < 10; i++)
    {
        // An atom without an attached part names itself as the finish, and this identity has to
        // survive the shift of both places and values.
        EXPECT_EQ(i, lattice.component_finish[i]);
        EXPECT_EQ(0, lattice.vertex_added_square[i]);
    }

    // Negative and over-long shifts are the equivalent shift in 0..n-1.
    lattice.rotate_cycle(-12);
    EXPECT_EQ(5, lattice.component_finish[2]);
    EXPECT_EQ(3.5f, lattice.vertex_added_square[2]);
    EXPECT_EQ(12, lattice.vertex_weight[3]);
    lattice.rotate_cycle(13);
    lattice.rotate_cycle(-3);
    for (int i = 0; i < 10; i++)
    {
        EXPECT_EQ(i == 2 ? 5 : i, lattice.component_finish[i]);
        EXPECT_EQ(i == 4 ? 1.5f : 0.f, lattice.target_angle[i]);
    }
}

// A ring with every kind of input, the same each time it is built.
void fillMixedRing(Lattice& lattice)
{
    // With 20 atoms the collinear ones are 3, 10 and 17, the outside weights run from -3 to 3, and
    // atoms 0 to 3 are marked as drawn, the same atoms that the attached part from 0 to 3 spans.
    // Bond 15 gets a stereo mark, so the ring needs at least 16 atoms.
    const int n = lattice.length;
    for (int i = 0; i < n; i++)
    {
        lattice.setVertexEdgeParallel(i, i % 7 == 3);
        lattice.setTargetAngle(i, i % 7 == 3 ? MATH_PI : TWO_THIRDS_PI);
        lattice.setAngleImportance(i, i % 2 == 0 ? 1.0f : 0.2f);
        lattice.addVertexOutsideWeight(i, (i * 5) % 7 - 3);
        lattice.setVertexDrawn(i, i < 4);
    }
    lattice.setEdgeStereo(5, 1);
    lattice.setEdgeStereo(9, 2);
    lattice.setEdgeStereo(15, 2);
    lattice.setComponentFinish(0, 3);
    lattice.setVertexAddedSquare(0, 2.5f);
}

std::vector<Vec2f> layOutMixedRing(int n)
{
    // A new lattice for each call, so that nothing kept in an earlier object can make two results
    // agree or differ.
    Lattice lattice(n);
    fillMixedRing(lattice);
    lattice.doLayout();
    std::vector<Vec2f> pts;
    for (int i = 0; i < n; i++)
        pts.push_back(lattice.getPos(i));
    return pts;
}

TEST(MoleculeLayoutMacrocyclesLattice, RepeatsToTheBitAndLeavesTheInputs)
{
    const int n = 20;
    Lattice lattice(n);
    fillMixedRing(lattice);
    // The second lattice gets the same inputs but is never laid out; it is the reference for the
    // eight input arrays compared bit by bit below. A layout that left them rotated would match
    // positions to the wrong atoms on the next use.
    Lattice before(n);
    fillMixedRing(before);
    lattice.doLayout();

    EXPECT_EQ(0, lattice.vertex_weight.memcmp(before.vertex_weight));
    EXPECT_EQ(0, lattice.vertex_stereo.memcmp(before.vertex_stereo));
    EXPECT_EQ(0, lattice.edge_stereo.memcmp(before.edge_stereo));
    EXPECT_EQ(0, lattice.target_angle.memcmp(before.target_angle));
    EXPECT_EQ(0, lattice.angle_importance.memcmp(before.angle_importance));
    EXPECT_EQ(0, lattice.component_finish.memcmp(before.component_finish));
    EXPECT_EQ(0, lattice.vertex_added_square.memcmp(before.vertex_added_square));
    EXPECT_EQ(0, lattice.vertex_drawn.memcmp(before.vertex_drawn));

    std::vector<Vec2f> first = layOutMixedRing(n);
    std::vector<Vec2f> second = layOutMixedRing(n);
    std::vector<Vec2f> on_thread;
    // The worker writes on_thread through a reference, so join() has to come before the first
    // read. A run on another thread would show up a result that depends on state kept per thread.
    std::thread worker([&]() { on_thread = layOutMixedRing(n); });
    worker.join();
    EXPECT_TRUE(samePoints(first, second));
    EXPECT_TRUE(samePoints(first, on_thread));
    for (int i = 0; i < n; i++)
        EXPECT_EQ(0, memcmp(&first[i], &lattice.getPos(i), sizeof(Vec2f)));
}

TEST(MoleculeLayoutMacrocyclesLattice, StopsAtTheSessionTimeLimit)
{
    Lattice lattice(60);
    for (int i = 0; i < 60; i++)
        lattice.setVertexEdgeParallel(i, false);
    setAllTargets(lattice, TWO_THIRDS_PI);
    AutoCancellationHandler guard(new TimeoutCancellationHandler(1));
    // The wait outlasts the limit of 1, so the time is already up when doLayout() starts and the
    // outcome does not depend on how fast the machine lays out 60 atoms.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    try
    {
        lattice.doLayout();
        // Reached only when doLayout() returns normally; without this line a layout that ignored
        // the limit would pass.
        ADD_FAILURE() << "not cancelled";
    }
    catch (Exception& error)
    {
        // The text is searched for within the message, so a prefix added by the exception does not
        // matter.
        EXPECT_NE(nullptr, strstr(error.message(), "Molecule layout has been cancelled: The operation timed out"))
            << error.message();
    }
}

TEST(MoleculeLayoutMacrocyclesLattice, SeededRandomRingsGiveFiniteDrawings)
{
    // Any mix of inputs, tiny rings included, draws without an error or a
    // coordinate that is not a number.
    Random random(12345);
    // The fixed seed makes each round repeatable, but the rounds share one generator: one more or
    // one fewer call to random.next() changes the inputs of everything after it.
    for (int round = 0; round < 40; round++)
    {
        const int n = 1 + random.next(24);
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << n << " atoms");
        Lattice lattice(n);
        for (int i = 0; i < n; i++)
        {
            lattice.setVertexEdgeParallel(i, random.next(4) == 0);
            // A mark is drawn for about one bond in three and may itself be 0, so roughly two
            // bonds in nine end up cis or trans.
            lattice.setEdgeStereo(i, random.next(3) == 0 ? random.next(3) : 0);
            lattice.addVertexOutsideWeight(i, random.next(5) - 2);
            lattice.setTargetAngle(i, random.next(5) == 0 ? MATH_PI : TWO_THIRDS_PI);
            lattice.setAngleImportance(i, random.next(10) / 10.f);
            if (random.next(5) == 0)
            {
                // The finish may be any atom of the ring, the atom itself included, so parts can
                // overlap or be empty.
                lattice.setComponentFinish(i, random.next(n));
                lattice.setVertexAddedSquare(i, (float)random.next(7));
            }
        }
        lattice.doLayout();
        for (int i = 0; i < n; i++)
        {
            EXPECT_TRUE(std::isfinite(lattice.getPos(i).x));
            EXPECT_TRUE(std::isfinite(lattice.getPos(i).y));
        }
    }
}

// Which side of the line a-b the point p lies on.
int side(const Vec2f& a, const Vec2f& b, const Vec2f& p)
{
    // Gives 1 for a point to the left of the direction from a to b. A point exactly on the line
    // counts as -1, so the result is always one of two sides.
    return Vec2f::cross(b - a, p - a) > 0 ? 1 : -1;
}

TEST(MoleculeLayoutMacrocyclesLattice, DrawsClosedEvenRingsWithBondsOnTheirSides)
{
    struct Case
    {
        const char* name;
        int n;
        std::vector<int> cis, trans, collinear;
        // Marks the cases that are also passed to rateDrawing(); none of them has a trans bond or
        // a collinear atom.
        bool rated;
    } cases[] = {
        {"12, all turning", 12, {}, {}, {}, true},
        {"14, one cis bond", 14, {4}, {}, {}, true},
        {"16, cis and trans", 16, {2}, {7, 12}, {}, false},
        {"18, two collinear atoms", 18, {}, {}, {5, 13}, false},
        {"24, three trans", 24, {}, {3, 11, 19}, {}, false},
        {"30, plain", 30, {}, {}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int n = c.n;
        Lattice lattice(n);
        for (int i = 0; i < n; i++)
            lattice.setVertexEdgeParallel(i, false);
        setAllTargets(lattice, TWO_THIRDS_PI);
        for (int i : c.cis)
            lattice.setEdgeStereo(i, 1);
        for (int i : c.trans)
            lattice.setEdgeStereo(i, 2);
        for (int i : c.collinear)
        {
            lattice.setVertexEdgeParallel(i, true);
            lattice.setTargetAngle(i, MATH_PI);
        }
        lattice.doLayout();

        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: pos(-1) gives atom n - 1.
        auto pos = [&](int i) { return lattice.getPos(((i % n) + n) % n); };
        for (int i = 0; i < n; i++)
        {
            SCOPED_TRACE(i);
            float bond = Vec2f::dist(pos(i), pos(i + 1));
            EXPECT_GT(bond, 0.85f);
            EXPECT_LT(bond, 1.15f);
            // No bond comes near another that shares no atom with it.
            for (int j = i + 2; j < n; j++)
            {
                // Bond n - 1 ends at atom 0 and so touches bond 0 by right. The start at i + 2
                // already leaves out the next bond, and this test catches the one pair that meets
                // across the end of the numbering.
                if ((j + 1) % n == i)
                    continue;
                EXPECT_GT(Vec2f::distSegmentSegment(pos(i), pos(i + 1), pos(j), pos(j + 1)), 0.5f);
            }
        }
        // For bond i the neighbours to compare are atoms i - 1 and i + 2: on the same side of the
        // bond's line they are cis, on opposite sides trans.
        for (int i : c.cis)
            EXPECT_EQ(side(pos(i), pos(i + 1), pos(i - 1)), side(pos(i), pos(i + 1), pos(i + 2)));
        for (int i : c.trans)
            EXPECT_NE(side(pos(i), pos(i + 1), pos(i - 1)), side(pos(i), pos(i + 1), pos(i + 2)));
        // The sign of the angle depends on which side a slight bend falls, hence the absolute
        // value. The tolerance of 0.2 radians is about 11 degrees.
        for (int i : c.collinear)
            EXPECT_NEAR(MATH_PI, fabsf(pos(i).calc_angle(pos(i - 1), pos(i + 1))), 0.2f);
        // No wrong-side turn and no touching bonds.
        if (c.rated)
        {
            // A turn on the wrong side costs 1000000 and a contact costs thousands, as the Rating
            // cases show, so a value below 1000 leaves room for just the small angle and outline
            // terms.
            EXPECT_LT(rateDrawing(lattice), 1000);
        }
    }
}

TEST(MoleculeLayoutMacrocyclesLattice, OutsideWeightsTurnSubstituentsOut)
{
    // Weighted atoms want their substituents outside, so they become
    // convex (left) corners of the counter-clockwise ring.
    const int n = 18;
    Lattice lattice(n);
    for (int i = 0; i < n; i++)
        lattice.setVertexEdgeParallel(i, false);
    setAllTargets(lattice, TWO_THIRDS_PI);
    const int weighted[] = {1, 4, 7, 10, 13, 16};
    for (int i : weighted)
        lattice.addVertexOutsideWeight(i, 3);
    lattice.doLayout();
    float turning = 0;
    // The angle at each atom is taken from the next atom to the previous one, so left corners add
    // to the sum and right corners subtract. This fixes the direction of the ring first; without
    // it a left turn below would not mean a convex corner.
    for (int i = 0; i < n; i++)
        turning += lattice.getPos(i).calc_angle(lattice.getPos((i + 1) % n), lattice.getPos((i - 1 + n) % n));
    EXPECT_GT(turning, 0) << "the ring winds counter-clockwise";
    for (int i : weighted)
    {
        SCOPED_TRACE(i);
        Vec2f in = lattice.getPos(i) - lattice.getPos((i - 1 + n) % n);
        Vec2f out = lattice.getPos((i + 1) % n) - lattice.getPos(i);
        EXPECT_GT(Vec2f::cross(in, out), 0);
    }
}

TEST(MoleculeLayoutMacrocyclesLattice, ZigZagStartOnTwoCircles)
{
    for (int n : {11, 12})
    {
        SCOPED_TRACE(n);
        Lattice lattice(n);
        for (int i = 0; i < n; i++)
            lattice.setVertexEdgeParallel(i, false);
        setAllTargets(lattice, TWO_THIRDS_PI);
        CycleLayout layout;
        lattice.initCycleLayout(layout);
        ASSERT_EQ(n, layout.vertex_count);
        Array<int> up;
        // One entry more than there are atoms, because the closing vertex needs its own level too.
        for (int i = 0; i <= n; i++)
            up.push(i % 2);
        layout.init(up);
        // The inner circle's circumference is the largest even number not above n: 10 / (2 pi) =
        // 1.59 for 11 atoms and 12 / (2 pi) = 1.91 for 12. Vertices with up = 1 lie one unit
        // further out.
        float radius = (n - n % 2) / (2 * MATH_PI);
        for (int i = 0; i < n; i++)
            EXPECT_NEAR(radius + i % 2, layout.point[i].length(), 1e-5);

        // The start closes at the first iteration without any move.
        up.zerofill();
        layout.init(up);
        std::vector<Vec2f> start = snapshot(layout);
        lattice.closing(layout);
        EXPECT_EQ(0, Vec2f::distSqr(layout.point[0], layout.point[n]));
        // closing() puts the end of the walk exactly on its start. The same is done to the
        // snapshot, so the comparison covers moves of the other points and not this final join.
        start.back() = start.front();
        EXPECT_TRUE(samePoints(start, snapshot(layout)));
    }
}

TEST(MoleculeLayoutMacrocyclesLattice, ClosingStopsOnlyOnACounterClockwiseRing)
{
    Lattice lattice(6);
    setAllTargets(lattice, TWO_THIRDS_PI);
    struct Case
    {
        const char* name;
        bool clockwise;
        float gap;
        // Whether closing() should leave the points alone apart from joining the end to the start.
        // The clockwise ring has the same gap of 0.3 as the one before it, so its direction is
        // what keeps the iteration going.
        bool closes_at_once;
    } cases[] = {
        {"closed, counter-clockwise", false, 0, true},
        {"end within 0.5, counter-clockwise", false, 0.3f, true},
        {"end within 0.5, clockwise", true, 0.3f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Vec2f> pts = regularPolygon(6, 1);
        if (c.clockwise)
            for (Vec2f& p : pts)
                p.y = -p.y;
        // Mirroring in the x axis keeps the side lengths and reverses the direction; the turn
        // signs passed below are reversed to match.
        CycleLayout layout;
        setPolygon(layout, pts, std::vector<int>(6, c.clockwise ? -1 : 1));
        layout.point[6].x += c.gap;
        std::vector<Vec2f> start = snapshot(layout);
        lattice.closing(layout);
        start.back() = start.front();
        EXPECT_EQ(c.closes_at_once, samePoints(start, snapshot(layout)));
    }
}

TEST(MoleculeLayoutMacrocyclesLattice, ClosingSteps)
{
    Lattice lattice(6);
    setAllTargets(lattice, TWO_THIRDS_PI);
    std::vector<Vec2f> hexagon = regularPolygon(6, 1);

    // A stretch of an edge at its wanted length moves nothing on a closed
    // polygon; on an open one it moves the chain by 0.3 of the edge when
    // that brings the end nearer the start.
    CycleLayout closed;
    setPolygon(closed, hexagon, std::vector<int>(6, 1));
    std::vector<Vec2f> start = snapshot(closed);
    // In these calls the first flag chooses a rotation (true) or a stretch (false), and the second
    // the edge to the next vertex (true) or the one from the previous vertex (false). The two
    // calls thus stretch the edge 2-3 and the edge 5-0.
    lattice.closingStep(closed, 0, 2, false, true, 0.3f);
    lattice.closingStep(closed, 0, 0, false, false, 0.3f);
    EXPECT_TRUE(samePoints(start, snapshot(closed)));

    CycleLayout open;
    setPolygon(open, hexagon, std::vector<int>(6, 1));
    Vec2f edge = hexagon[3] - hexagon[2];
    // The end is placed 0.3 of the edge 2-3 short of the start, so one stretch by the factor 0.3
    // along that edge closes the gap exactly. Points 3 to 6 take the shift and 0 to 2 stay.
    open.point[6] = hexagon[0] - edge * 0.3f;
    lattice.closingStep(open, 0, 2, false, true, 0.3f);
    EXPECT_NEAR(0, Vec2f::dist(open.point[6], hexagon[0]), 1e-6);
    EXPECT_NEAR(0, Vec2f::dist(open.point[3], hexagon[3] + edge * 0.3f), 1e-6);
    EXPECT_TRUE(samePoints({hexagon[0], hexagon[1], hexagon[2]}, {open.point[0], open.point[1], open.point[2]}));

    // A rotation at a vertex on top of its neighbour does nothing.
    CycleLayout stuck;
    std::vector<Vec2f> doubled = hexagon;
    // Vertices 2 and 3 coincide, so the edge between them has no direction to rotate. Both ways of
    // reaching it are tried: forwards from vertex 2 and backwards from vertex 3.
    doubled[3] = doubled[2];
    setPolygon(stuck, doubled, std::vector<int>(6, 1));
    start = snapshot(stuck);
    lattice.closingStep(stuck, 0, 2, true, true, 0.3f);
    lattice.closingStep(stuck, 0, 3, true, false, 0.3f);
    EXPECT_TRUE(samePoints(start, snapshot(stuck)));

    // Once closed, vertex 0 has neighbours c - 1 and 1: stretching the last
    // edge moves vertex 0 and spreads the move around the ring.
    CycleLayout wrapped;
    std::vector<Vec2f> long_edge = hexagon;
    // The points are still the unit hexagon; what differs is the wanted length 2 of the last edge.
    // With the factor 0.3 its length should go from 1 to about 1 + 0.3 * (2 - 1) = 1.3.
    setPolygon(wrapped, long_edge, std::vector<int>(6, 1), {1, 1, 1, 1, 1, 2});
    lattice.closingStep(wrapped, 0, 0, false, false, 0.3f);
    EXPECT_NE(hexagon[0].x, wrapped.point[0].x);
    // Vertex 0 and the closing point are one corner stored twice, so both copies must hold the
    // same bits after the move.
    EXPECT_EQ(0, memcmp(&wrapped.point[0], &wrapped.point[6], sizeof(Vec2f)));
    EXPECT_NEAR(1.3f, Vec2f::dist(wrapped.point[5], wrapped.point[0]), 0.1f);
}

TEST(MoleculeLayoutMacrocyclesLattice, PolygonMoves)
{
    std::vector<Vec2f> square = {Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 1), Vec2f(0, 1)};
    CycleLayout layout;
    setPolygon(layout, square, {1, 1, 1, 1});
    EXPECT_NEAR(1, layout.area(), 1e-6);
    EXPECT_NEAR(4, layout.perimeter(), 1e-6);

    // The moved vertex takes the whole shift, the next ones less and less,
    // the one before it a c-th.
    layout.soft_move_vertex(2, Vec2f(4, 0));
    EXPECT_NEAR(1 + 4, layout.point[2].x, 1e-6);
    EXPECT_NEAR(0 + 3, layout.point[3].x, 1e-6);
    EXPECT_NEAR(0 + 2, layout.point[0].x, 1e-6);
    EXPECT_NEAR(1 + 1, layout.point[1].x, 1e-6);
    EXPECT_EQ(0, memcmp(&layout.point[0], &layout.point[4], sizeof(Vec2f)));

    // Rotating the chain after a vertex keeps it at the origin.
    setPolygon(layout, square, {1, 1, 1, 1});
    // The polygon is first shifted so that vertex 1 lies at the origin, and then what follows it
    // is turned. Vertex 0 just shifts, to (-1, 0); vertex 2 shifts to (0, 1) and a quarter turn
    // takes it to (-1, 0).
    layout.stright_rotate_chein(1, MATH_PI / 2);
    EXPECT_NEAR(-1, layout.point[0].x, 1e-6);
    EXPECT_EQ(0, layout.point[1].x);
    EXPECT_NEAR(-1, layout.point[2].x, 1e-6);
    EXPECT_NEAR(0, layout.point[2].y, 1e-6);

    setPolygon(layout, square, {1, 1, 1, 1});
    layout.stright_move_chein(3, Vec2f(0, 2));
    EXPECT_EQ(3, layout.point[3].y);
    // Entry 4 is the end of the walk and moves with the chain after vertex 3, from y = 0 to 2.
    // Moves of this kind can open or close the polygon.
    EXPECT_EQ(2, layout.point[4].y);
    EXPECT_EQ(1, layout.point[2].y);
}

TEST(MoleculeLayoutMacrocyclesLattice, Rating)
{
    // The outline term is (perimeter^2 / (4 pi area) - 1) / 5, which is 0 for a circle. A unit
    // hexagon has perimeter 6 and area 2.598, so the term is (36 / 32.65 - 1) / 5, about 0.0205.
    const float hexagon_outline = (36 / (4 * MATH_PI * 3 * sqrtf(3) / 2) - 1) / 5;
    std::vector<Vec2f> wrong_side = regularPolygon(6, 1);
    std::vector<Vec2f> doubled_corner = {Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 0), Vec2f(1, 1), Vec2f(0, 1)};
    // Atom 4 lies on the bond from atom 0 to atom 1.
    std::vector<Vec2f> touching = {Vec2f(0, 0), Vec2f(6, 0), Vec2f(6, 4), Vec2f(3, 4),
                                   Vec2f(3, 0), Vec2f(2, 4), Vec2f(0, 4)};
    std::vector<Vec2f> circle = regularPolygon(60, 1);
    struct Case
    {
        const char* name;
        std::vector<Vec2f> pts;
        std::vector<int> rotate;
        float target;
        // Bounds on the rating. A contact counts 1000 in each order of its pair: the doubled
        // corner gives 1000 for the zero bond and 2000 for one pair. In the touching ring both
        // bonds at atom 4 meet the bond 0-1, which makes two pairs and 4000. The remaining width
        // is for the angle and outline terms.
        float low, high;
    } cases[] = {
        // 90 degree corners against 120: |(4/3 - 1) / 2| = 1/6, period 4.
        {"square", regularPolygon(4, 1), {1, 1, 1, 1}, TWO_THIRDS_PI, (1.f / 6 + (4 / MATH_PI - 1) / 5) / 4 - 1e-5f,
         (1.f / 6 + (4 / MATH_PI - 1) / 5) / 4 + 1e-5f},
        // Only the outline counts, divided by the period 6.
        {"hexagon", regularPolygon(6, 1), {1, 1, 1, 1, 1, 1}, TWO_THIRDS_PI, hexagon_outline / 6 - 1e-5f,
         hexagon_outline / 6 + 1e-5f},
        {"circle", circle, std::vector<int>(60, 1), MATH_PI - MATH_2PI / 60, 0, 1e-4f},
        {"a turn on the wrong side", wrong_side, {1, 1, -1, 1, 1, 1}, TWO_THIRDS_PI, 1000000, 1001000},
        // One zero bond, and one touching pair met in both orders.
        {"doubled corner", doubled_corner, {1, 1, 1, 1, 1}, MATH_PI / 2, 3000, 3100},
        {"touching bonds", touching, turnSigns(touching), MATH_PI / 2, 4000, 4100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The edges here all have length 1, so the lattice needs as many atoms as the polygon has
        // corners.
        Lattice lattice((int)c.pts.size());
        setAllTargets(lattice, c.target);
        if (std::string(c.name) == "touching bonds")
        {
            // Targets as drawn, so that only the contacts count.
            const int m = (int)c.pts.size();
            for (int i = 0; i < m; i++)
            {
                float a = fabsf(c.pts[i].calc_angle(c.pts[(i + 1) % m], c.pts[(i - 1 + m) % m]));
                lattice.setTargetAngle(i, a);
            }
        }
        CycleLayout layout;
        setPolygon(layout, c.pts, c.rotate);
        float r = lattice.rating(layout);
        EXPECT_GE(r, c.low);
        EXPECT_LE(r, c.high);
    }
}

TEST(MoleculeLayoutMacrocyclesLattice, RatingReadsAttachedPartsAndSidePenalties)
{
    // A 12-ring whose atom 3 is pushed in: a right (reflex) turn there.
    std::vector<Vec2f> pts = regularPolygon(12, 1);
    Lattice lattice(12);
    // 150 degrees, the corner of a regular polygon of 12, so the angle term is zero for the first
    // rating.
    setAllTargets(lattice, MATH_PI - MATH_2PI / 12);
    CycleLayout layout;
    setPolygon(layout, pts, std::vector<int>(12, 1));
    float regular = lattice.rating(layout);
    // An attached part is described by two values at its first atom: the atom where it ends, here
    // 5, and its area factor, here 10.
    lattice.setComponentFinish(3, 5);
    lattice.setVertexAddedSquare(3, 10);
    EXPECT_EQ(regular, lattice.rating(layout)) << "a part at a left turn does not count";

    // Pulling atom 3 to 0.7 of its distance from the centre puts it inside the line between atoms
    // 2 and 4, which makes the turn there a right one; the check below confirms it.
    pts[3] = pts[3] * 0.7f;
    std::vector<int> signs = turnSigns(pts);
    ASSERT_EQ(-1, signs[3]);
    setPolygon(layout, pts, signs);
    // With the targets taken from the drawing itself the angles cost nothing, and the outline term
    // alone separates the two ratings that follow.
    for (int i = 0; i < 12; i++)
        lattice.setTargetAngle(i, fabsf(pts[i].calc_angle(pts[(i + 1) % 12], pts[(i + 11) % 12])));

    // The part's area times the squared distance of its two atoms joins
    // the area of the outline term.
    float with_part = lattice.rating(layout);
    lattice.setVertexAddedSquare(3, 0);
    float without_part = lattice.rating(layout);
    float perimeter = layout.perimeter();
    float area = layout.area();
    // In numbers: the ring's area is about 10.6, and the part adds 10 * 2.95, the squared distance
    // of atoms 3 and 5 being about 2.95. The outline term falls from about 0.017 to -0.143. There
    // is no division by a period, since the single right turn leaves the ring without a repeat.
    float larger = area + 10 * Vec2f::distSqr(pts[3], pts[5]);
    float expected_change = (perimeter * perimeter / 4 / MATH_PI / larger - 1) / 5 -
                            (perimeter * perimeter / 4 / MATH_PI / area - 1) / 5;
    EXPECT_NEAR(expected_change, with_part - without_part, 1e-4);
    EXPECT_LT(expected_change, -0.01f);

    // Side penalties enter through the layout's turn signs.
    lattice.addVertexOutsideWeight(3, 2);
    // A weight of 2 is stored as 24 and charged while atom 3 turns right. Flipping the stored sign
    // alone, with the points unchanged, brings the value to 0, so it is read from rotate and not
    // from the coordinates.
    EXPECT_EQ(24, lattice.internalValue(layout));
    layout.rotate[3] = 1;
    EXPECT_EQ(0, lattice.internalValue(layout));
}

TEST(MoleculeLayoutMacrocyclesLattice, Periods)
{
    struct Case
    {
        std::vector<int> rotate, lengths;
        // The expected value is how many times the pattern of turns and edge lengths repeats
        // around the ring, not the length of one repeat: 1, 1, -1 twice gives 2. Edge lengths
        // count as well, so 1, 2 three times gives 3 although the turns are all alike. Five equal
        // corners give 1.
        int expected;
    } cases[] = {
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}, 12},
        {{1, 1, 1, 1, 1, 1}, {}, 6},
        {{1, -1, 1, -1, 1, -1}, {}, 3},
        {{1, 1, -1, 1, 1, -1}, {}, 2},
        {{1, 1, 1, 1, 1, 1}, {1, 2, 1, 2, 1, 2}, 3},
        {{1, 1, 1, 1, 1}, {}, 1},
        {{1, 1, 1, 1}, {1, 1, 1, 2}, 1},
    };
    for (const Case& c : cases)
    {
        CycleLayout layout;
        setPolygon(layout, std::vector<Vec2f>(c.rotate.size()), c.rotate, c.lengths);
        // The lattice is sized by ring atoms, not corners: six corners with lengths 1, 2, 1, 2, 1,
        // 2 make a ring of 9.
        Lattice lattice(layout.external_vertex_number[layout.vertex_count]);
        EXPECT_EQ(c.expected, lattice.period(layout));
    }
}

TEST(MoleculeLayoutMacrocyclesLattice, SmoothingStepAndContacts)
{
    Lattice lattice(12);
    std::vector<Vec2f> pts = regularPolygon(12, 1);
    Array<MoleculeLayoutMacrocyclesLattice::local_pair_id> touching;

    // A vertex on top of a neighbour goes midway between its neighbours.
    std::vector<Vec2f> doubled = pts;
    doubled[4] = doubled[3];
    CycleLayout layout;
    setPolygon(layout, doubled, std::vector<int>(12, 1));
    lattice.smoothingStep(layout, 4, 0.2f, touching);
    Vec2f middle = (pts[3] + pts[5]) / 2;
    EXPECT_NEAR(0, Vec2f::dist(middle, layout.point[4]), 1e-6);

    // A 120 degree corner with unit bonds is where the springs want it.
    CycleLayout corner;
    // The corner at vertex 1 has its neighbours at (-0.866, 0.5) and (0.866, 0.5) from it, both at
    // distance 1 and 120 degrees apart. The fourth point just completes the polygon.
    std::vector<Vec2f> bent = {Vec2f(0, 0), Vec2f(sqrtf(3) / 2, -0.5f), Vec2f(sqrtf(3), 0), Vec2f(1, 3)};
    setPolygon(corner, bent, {1, 1, 1, 1});
    EXPECT_NEAR(0, corner.getWantedVector(1).length(), 1e-5);
    corner.point[1].y -= 0.3f;
    EXPECT_GT(corner.getWantedVector(1).y, 0) << "pulled back up";

    // A pinched ring: the touching pairs never name the vertex's own two
    // edges or the edge after its next neighbour.
    std::vector<Vec2f> pinched = pts;
    // Opposite vertices 3 and 9 are pulled in to 0.6 from each other, which brings parts of the
    // ring that are far apart in the numbering into contact.
    pinched[3] = Vec2f(0.3f, 0);
    pinched[9] = Vec2f(-0.3f, 0);
    setPolygon(layout, pinched, turnSigns(pinched));
    lattice.updateTouchingPoints(touching, layout);
    EXPECT_GT(touching.size(), 0);
    for (int i = 0; i < touching.size(); i++)
    {
        int v = touching[i].vertex;
        // A position holds the edge in its whole part and the place along that edge in its
        // fraction: 3.25 is a quarter of the way from vertex 3 to vertex 4.
        int edge = (int)touching[i].position;
        EXPECT_NE(v, edge);
        EXPECT_NE((v + 11) % 12, edge);
        EXPECT_NE((v + 1) % 12, edge);
        // Rebuilds the contact point from the fraction, (1 - f) * start + f * end, to check that
        // the recorded place lies less than one bond length from the vertex. The modulo covers the
        // last edge, which ends at vertex 0.
        Vec2f on_edge = layout.point[edge] * (1 - (touching[i].position - edge)) +
                        layout.point[(edge + 1) % 12] * (touching[i].position - edge);
        EXPECT_LT(Vec2f::dist(layout.point[v], on_edge), 1);
    }
}

} // namespace
} // namespace tarvic
