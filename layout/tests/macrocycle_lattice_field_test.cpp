// The triangular lattice, its rectangles and cells, and the answer field:
// its bounds, its dynamic programme against an exhaustive walk over small
// rings, the candidate quality and the walk restored from an end state.
#include "layout/macrocycle_lattice_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/tests/expect_error.h"

namespace tarvic
{
namespace
{

// Pins down a pitfall for callers of rectangle: the empty flag and the bounds are separate state.
// contains obeys the flag, while intersec works from the bounds and sets the flag of its result
// from the overlap it finds.
TEST(MacrocycleLatticeRectangle, FlagAndBounds)
{
    // Centre (1, -1) with half-width 2 gives x from -1 to 3 and y from -3 to 1. Bounds are
    // inclusive, so the corner (3, -3) belongs to the square and x = 4 is the first column
    // outside.
    rectangle r = rectangle::square(1, -1, 2);
    EXPECT_FALSE(r.empty);
    EXPECT_TRUE(r.contains(3, -3));
    EXPECT_FALSE(r.contains(4, 0));

    // An emptied rectangle keeps its bounds, and the overlap is computed
    // from them without looking at the flag.
    r.set_empty();
    // The centre still lies within the stored bounds, so this can fail to contain it only because
    // the flag is consulted.
    EXPECT_FALSE(r.contains(1, -1));
    rectangle overlap = r.intersec(rectangle(0, 10, 0, 10));
    EXPECT_FALSE(overlap.empty);
    EXPECT_EQ(0, overlap.min_x);
    EXPECT_EQ(3, overlap.max_x);
    EXPECT_EQ(0, overlap.min_y);
    EXPECT_EQ(1, overlap.max_y);
    EXPECT_EQ(overlap.max_x, r.max_x);

    // The x ranges 0..1 and 2..3 share no column, so the overlap is flagged empty although the y
    // ranges coincide.
    EXPECT_TRUE(rectangle(0, 1, 0, 1).intersec(rectangle(2, 3, 0, 1)).empty);
    EXPECT_TRUE(rectangle().empty);
}

// A positive weight is charged when the side is not 1, a negative one when the side is 1, and the
// charge is the magnitude of the weight.
TEST(MacrocycleLatticeField, SidePenalty)
{
    struct Case
    {
        // The threshold sits between 12 and 13: a magnitude of 12 is free, while 13 costs the full
        // 13 and not the excess over 12. Side -1 has to act like side 0, as the three rows of
        // magnitude 36 show.
        int weight, side, expected;
    } cases[] = {{24, 0, 24}, {24, 1, 0}, {-24, 1, 24}, {-24, 0, 0}, {12, 0, 0}, {-12, 1, 0},
                 {36, -1, 36}, {36, 1, 0}, {-36, -1, 0}, {13, 0, 13}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.weight << " " << c.side);
        EXPECT_EQ(c.expected, get_weight(c.weight, c.side));
    }
}

TEST(MacrocycleLatticeField, DirectionsAndPlanePoints)
{
    // Rotations are plain signed counts of sixth turns, so the direction lookup has to wrap in
    // both directions: -1 is the same step as 5, and 6 the same as 0. A bare C++ remainder would
    // give a negative index for -1.
    EXPECT_EQ(1, getDx(-1));
    EXPECT_EQ(-1, getDy(-1));
    EXPECT_EQ(1, getDx(6));
    EXPECT_EQ(0, getDy(6));
    for (int k = -7; k <= 7; k++)
    {
        SCOPED_TRACE(k);
        // Lattice coordinates are skewed: x runs along 0 degrees and y along 60 degrees. The step
        // (1, -1) for k = -1 therefore lands at (0.5, -0.866) in the plane, which has length 1 and
        // angle -60 degrees.
        Vec2f step = latticePoint(getDx(k), getDy(k));
        EXPECT_NEAR(1, step.length(), 1e-6);
        EXPECT_NEAR(cosf(k * MATH_PI / 3), step.x, 1e-6);
        EXPECT_NEAR(sinf(k * MATH_PI / 3), step.y, 1e-6);
    }
}

TEST(MacrocycleLatticeField, LatticeCellsCoverOneResidueClass)
{
    // The samples cover negative bounds, a single point, one column and one row. With the single
    // point (0, 0), residues 1 and 2 have no valid cell at all, so the walk must end without
    // yielding anything.
    const rectangle rects[] = {rectangle(-3, 4, -5, 2), rectangle(0, 0, 0, 0), rectangle(2, 2, -1, 7),
                               rectangle(-1, 5, 3, 3)};
    for (const rectangle& rect : rects)
        for (int residue = 0; residue < 3; residue++)
        {
            SCOPED_TRACE(testing::Message() << rect.min_x << ".." << rect.max_x << " x " << rect.min_y << ".."
                                            << rect.max_y << " residue " << residue);
            int64_t size = TriangleLattice::getAllocationSize(rect);
            // The 16 extra bytes act as a guard band. They are filled with 0x55 and checked after
            // the writes, so a cell placed beyond the reported allocation size shows up.
            std::vector<char> memory(size + 16, 0x55);
            TriangleLattice lattice(rect, residue, memory.data());

            std::set<std::pair<int, int>> walked;
            for (int x = lattice.getFirstValidX(); lattice.isIncreaseForValidX(x); x++)
                for (int y = lattice.getFirstValidY(x); lattice.isIncreaseForValidY(y); y = lattice.switchNextY(y))
                {
                    EXPECT_TRUE(lattice.isValid(x, y));
                    walked.insert({x, y});
                }
            std::set<std::pair<int, int>> expected;
            for (int x = rect.min_x; x <= rect.max_x; x++)
                for (int y = rect.min_y; y <= rect.max_y; y++)
                    if ((((y + residue - x) % 3) + 3) % 3 == 0)
                        expected.insert({x, y});
            EXPECT_EQ(expected, walked);

            // Every valid position owns its own cell inside the allocation.
            unsigned short value = 1;
            for (const auto& pos : walked)
            {
                unsigned short& cell = lattice.getCell(pos.first, pos.second);
                EXPECT_GE((char*)&cell, memory.data());
                EXPECT_LE((char*)(&cell + 1), memory.data() + size);
                cell = value++;
            }
            // Reading back in a second pass is what proves the cells distinct. If two positions
            // shared a cell, the later write would have replaced the earlier number. The set
            // iterates in the same order both times, so the numbers line up.
            value = 1;
            for (const auto& pos : walked)
                EXPECT_EQ(value++, lattice.getCell(pos.first, pos.second));
            for (char byte : std::vector<char>(memory.begin() + size, memory.end()))
                EXPECT_EQ(0x55, byte);

            // Reads outside the rectangle must yield 60000, the value that marks an unreached
            // state. The second probe moves down by 3, which keeps the residue, so for a corner of
            // the right class it is the bounds that must reject it.
            EXPECT_EQ(60000, lattice.getCell(rect.max_x + 1, rect.min_y));
            EXPECT_EQ(60000, lattice.getCell(rect.min_x, rect.min_y - 3));
        }

    // A default-constructed lattice has no memory behind it, so walking it must stop before the
    // first column and reading it must give the unreached value.
    TriangleLattice empty;
    EXPECT_EQ(0, TriangleLattice::getAllocationSize(rectangle()));
    EXPECT_FALSE(empty.isIncreaseForValidX(empty.getFirstValidX()));
    EXPECT_EQ(60000, empty.getCell(0, 0));
}

// A ring for the answer field: per atom turning flag and outside weight,
// per bond the cis/trans code.
struct Ring
{
    const char* name;
    // Nonzero marks an atom that turns left or right; zero marks one that goes straight on. The
    // length of this vector is the ring size, and an empty weight or edges vector stands for all
    // zeros.
    std::vector<int> stereo;
    std::vector<int> weight;
    std::vector<int> edges;
};

struct Inputs
{
    Array<int> weight, stereo, edges;
    explicit Inputs(const Ring& ring)
    {
        for (size_t i = 0; i < ring.stereo.size(); i++)
        {
            stereo.push(ring.stereo[i]);
            weight.push(ring.weight.empty() ? 0 : ring.weight[i]);
            edges.push(ring.edges.empty() ? 0 : ring.edges[i]);
        }
    }
};

const Ring SMALL_RINGS[] = {
    {"six turning", {1, 1, 1, 1, 1, 1}, {}, {}},
    {"seven with a straight atom", {1, 1, 0, 1, 1, 1, 1}, {}, {}},
    {"eight weighted", {1, 1, 1, 1, 1, 1, 1, 1}, {24, -36, 0, 48, -24, 12, 60, -60}, {}},
    {"eight cis and trans", {1, 1, 1, 1, 1, 1, 1, 1}, {0, 24, 0, -24, 0, 36, 0, 0}, {1, 0, 2, 0, 0, 1, 2, 0}},
    {"nine mixed", {1, 0, 1, 1, 1, 0, 1, 1, 1}, {36, 0, -24, 24, 0, 0, -48, 24, 0}, {0, 2, 0, 1, 0, 0, 2, 1, 0}},
    {"no turning atom", {0, 0, 0, 0, 0, 0}, {}, {}},
};

// All walks of a ring by brute force: the least penalty of every end state
// (rotation, side, x, y), checking that every step stays in its rectangle.
std::map<std::tuple<int, int, int, int>, int> exhaustiveWalks(const Ring& ring, AnswerField& field)
{
    const int n = (int)ring.stereo.size();
    Inputs in(ring);
    int free_turns = 0;
    for (int l = 0; l < n; l++)
        if (in.stereo[l] != 0)
            free_turns++;

    std::map<std::tuple<int, int, int, int>, int> best;
    for (int mask = 0; mask < (1 << free_turns); mask++)
    {
        // One bit per turning atom; a forced turn takes only bit 0.
        bool duplicate = false;
        for (int l = 0, b = 0; l < n; l++)
            if (in.stereo[l] != 0)
            {
                // The turn at atom l is governed by the bond before it, so atom 0 looks at the
                // last bond of the ring. A nonzero code leaves no choice, and masks that differ
                // only in that unused bit would repeat the same walk.
                if (in.edges[(l - 1 + n) % n] != 0 && ((mask >> b) & 1))
                    duplicate = true;
                b++;
            }
        if (duplicate)
            continue;

        // Walks start at the origin with rotation 0 and side 1. The starting side matters when the
        // first turn is forced, since it is taken relative to that side. With six left turns the
        // directions run 1, 2, 3, 4, 5, 0 and the walk closes at (0, 0) with rotation 6.
        int r = 0, t = 1, x = 0, y = 0, cost = 0, bit = 0;
        bool inside = true;
        for (int l = 0; l < n; l++)
        {
            int s = 0;
            if (in.stereo[l] != 0)
            {
                int code = in.edges[(l - 1 + n) % n];
                int choice = (mask >> bit++) & 1;
                if (code == 0)
                    s = choice ? 1 : -1;
                else
                    s = ((code == 2) != (t == 0)) ? -1 : 1;
                t = s == 1 ? 1 : 0;
            }
            // Order matters: the rotation changes before the step is taken, and the weight is
            // charged with the side after the turn. A straight atom leaves t alone, so it is
            // charged by the last turn made.
            r += s;
            x += getDx(r);
            y += getDy(r);
            cost += get_weight(in.weight[l], t);
            // Step l + 1 is the state after atom l. A position outside its rectangle would have no
            // cell in the field, so the programme could lose a cheapest walk there.
            if (!field.getRectangle(l + 1, r).contains(x, y))
                inside = false;
        }
        EXPECT_TRUE(inside) << "a walk leaves the reach rectangles";
        auto key = std::make_tuple(r, t, x, y);
        auto found = best.find(key);
        if (found == best.end() || cost < found->second)
            best[key] = cost;
    }
    return best;
}

TEST(MacrocycleLatticeField, FillFindsTheCheapestWalkToEveryEndState)
{
    for (const Ring& ring : SMALL_RINGS)
    {
        SCOPED_TRACE(ring.name);
        const int n = (int)ring.stereo.size();
        Inputs in(ring);
        AnswerField field(n, 0, 0, 0, in.weight, in.stereo, in.edges);
        field.fill();
        std::map<std::tuple<int, int, int, int>, int> expected = exhaustiveWalks(ring, field);
        EXPECT_FALSE(expected.empty());

        // Only cells below 60000 count as reached. Comparing whole maps therefore catches a wrong
        // penalty, an end state that was missed and one that no walk can produce.
        std::map<std::tuple<int, int, int, int>, int> reached;
        for (int r = -n; r <= n; r++)
            for (int t = 0; t < 2; t++)
            {
                TriangleLattice& lattice = field.getLattice(n, r, t);
                for (int x = lattice.getFirstValidX(); lattice.isIncreaseForValidX(x); x++)
                    for (int y = lattice.getFirstValidY(x); lattice.isIncreaseForValidY(y);
                         y = lattice.switchNextY(y))
                        if (lattice.getCell(x, y) < 60000)
                            reached[std::make_tuple(r, t, x, y)] = lattice.getCell(x, y);
            }
        EXPECT_EQ(expected, reached);
    }
}

TEST(MacrocycleLatticeField, OnlyTheLastStepKeepsItsPenalties)
{
    // The rotation after the last step has the parity of the turning atoms:
    // six in the first ring, seven in the second.
    struct Case
    {
        const Ring& ring;
        bool odd;
    } cases[] = {{SMALL_RINGS[1], false}, {SMALL_RINGS[4], true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ring.name);
        const int n = (int)c.ring.stereo.size();
        Inputs in(c.ring);
        AnswerField field(n, 0, 0, 0, in.weight, in.stereo, in.edges);
        field.fill();
        for (int r = -n; r <= n; r++)
            for (int t = 0; t < 2; t++)
            {
                SCOPED_TRACE(testing::Message() << r << " " << t);
                // Each turn changes the rotation by one, so seven turning atoms leave it odd and
                // six leave it even. The absolute value is needed because -3 % 2 is -1 in C++. A
                // rotation of the wrong parity must have an empty lattice.
                bool real = (std::abs(r) % 2 == 1) == c.odd && !field.getRectangle(n, r).empty;
                TriangleLattice& lattice = field.getLattice(n, r, t);
                EXPECT_EQ(real, !lattice.bounds.empty);
                if (!real)
                {
                    EXPECT_EQ(60000, lattice.getCell(0, 0));
                }
            }

        // Earlier steps are gone; out-of-range queries read the void lattice.
        EXPECT_TARVIC_ERROR(field.getLattice(n - 1, 0, 0), AnswerField::Error,
                            ("answer_field: the penalties of step " + std::to_string(n - 1) + " are not kept").c_str());
        EXPECT_TARVIC_ERROR(field.getLattice(0, 0, 1), AnswerField::Error,
                            "answer_field: the penalties of step 0 are not kept");
        EXPECT_EQ(&field.void_lattice, &field.getLattice(-1, 0, 0));
        EXPECT_EQ(&field.void_lattice, &field.getLattice(n + 1, 0, 0));
        // Rotation 4 cannot occur after 3 steps, so this gives the void lattice and not the error,
        // even though step 3 is not kept either: the range check takes precedence. Comparing
        // addresses shows it is the shared object and not a copy.
        EXPECT_EQ(&field.void_lattice, &field.getLattice(3, 4, 0));
        EXPECT_EQ(&field.void_lattice, &field.getLattice(n, 1, 2));
    }
}

TEST(MacrocycleLatticeField, LateStepsMustStillReachTheTarget)
{
    const int n = 30;
    Array<int> weight, stereo, edges;
    for (int i = 0; i < n; i++)
    {
        weight.push(0);
        stereo.push(1);
        edges.push(0);
    }
    // The rectangles are ready once the field is constructed; this test reads them without calling
    // fill.
    AnswerField field(n, 0, 0, 0, weight, stereo, edges);
    // From step 10 on, a rotation that cannot be undone in the steps left
    // (with 10 to spare) has no cells, though the reach from the origin
    // would allow it.
    for (int k = 10; k <= n; k++)
        for (int r = -k; r <= k; r++)
        {
            SCOPED_TRACE(testing::Message() << k << " " << r);
            // The limit is 40 - k, so it first excludes something at step 21, where rotations 20
            // and 21 exceed 19. At step 25 it is 15, which gives the pair of checks after the
            // loop.
            if (std::abs(r) > n + 10 - k)
            {
                EXPECT_TRUE(field.getRectangle(k, r).empty);
            }
        }
    EXPECT_FALSE(field.getRectangle(25, 15).empty);
    EXPECT_TRUE(field.getRectangle(25, 16).empty);
    // Before step 10 only the reach bounds the rectangles.
    EXPECT_EQ(-9, field.getRectangle(9, 0).min_x);
    EXPECT_EQ(9, field.getRectangle(9, 0).max_x);
}

TEST(MacrocycleLatticeField, CandidateQuality)
{
    Inputs in(SMALL_RINGS[0]);
    AnswerField tiny(3, 0, 0, 0, in.weight, in.stereo, in.edges);
    tiny.fill();
    // Rotation 6 is out of range for three steps: the cell reads 60000 and
    // the rest is the hexagonal distance.
    struct Case
    {
        // Coordinates of equal sign add up, as in (-2, -2) at distance 4. With opposite signs one
        // diagonal step covers both, so the larger magnitude counts: (-3, 1) is 3 away.
        int x, y, distance;
    } cases[] = {{1, 1, 2}, {2, -1, 2}, {0, 0, 0}, {-3, 1, 3}, {-2, -2, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(c.distance + 60000, answer_point(6, 1, c.x, c.y).quality(tiny));
    }

    Array<int> weight, stereo, edges;
    for (int i = 0; i < 12; i++)
    {
        weight.push(i % 3 == 0 ? 24 : 0);
        stereo.push(1);
        edges.push(0);
    }
    AnswerField field(12, 0, 0, 0, weight, stereo, edges);
    field.fill();
    answer_point closed(6, 1, 0, 0);
    // Without this the next comparison could pass or fail on an unreached state. The same guard
    // precedes the second candidate.
    ASSERT_LT(field.get_field(closed), 60000);
    EXPECT_EQ(field.get_field(closed), closed.quality(field));
    answer_point short_turn(4, 1, 0, 0);
    ASSERT_LT(field.get_field(short_turn), 60000);
    // Both candidates end at the origin, so the distance adds nothing. Stopping at rotation 4, two
    // short of the full turn of 6, adds 4 to the penalty.
    EXPECT_EQ(field.get_field(short_turn) + 4, short_turn.quality(field));
    // A negative result ranks the closed candidate ahead of the short one.
    EXPECT_LT(AnswerField::_cmp_answer_points(closed, short_turn, &field), 0);
}

TEST(MacrocycleLatticeField, RestoredWalksUndoTheirSteps)
{
    const Ring rings[] = {
        SMALL_RINGS[2], SMALL_RINGS[3], SMALL_RINGS[4],
        {"fourteen", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 24, 0, 0, -24, 0, 36, 0, 0, 0, 24, 0, 0, 0},
         {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0}},
    };
    for (const Ring& ring : rings)
    {
        SCOPED_TRACE(ring.name);
        const int n = (int)ring.stereo.size();
        Inputs in(ring);
        AnswerField field(n, 0, 0, 0, in.weight, in.stereo, in.edges);
        field.fill();
        // One array is reused for all ends, so the restoration must leave exactly n + 1 points
        // whatever the array held before. The assertion on the size also protects the indexing
        // below.
        Array<answer_point> path;
        int ends = 0;
        for (int r = -n; r <= n; r++)
        {
            TriangleLattice& lattice = field.getLattice(n, r, 1);
            for (int x = lattice.getFirstValidX(); lattice.isIncreaseForValidX(x); x++)
                for (int y = lattice.getFirstValidY(x); lattice.isIncreaseForValidY(y); y = lattice.switchNextY(y))
                {
                    if (lattice.getCell(x, y) >= 60000)
                        continue;
                    ends++;
                    answer_point end(r, 1, x, y);
                    field._restore_path(path, end);
                    ASSERT_EQ(n + 1, path.size());
                    int penalty = 0;
                    EXPECT_EQ(0, path[0].x);
                    EXPECT_EQ(0, path[0].y);
                    EXPECT_EQ(0, path[0].rotation);
                    EXPECT_EQ(x, path[n].x);
                    for (int i = 0; i < n; i++)
                    {
                        SCOPED_TRACE(i);
                        const answer_point& a = path[i];
                        // Point i + 1 is the state after atom i, so b carries the rotation, side
                        // and position that atom i produced. The step taken must match the
                        // direction of b, not of a.
                        const answer_point& b = path[i + 1];
                        EXPECT_EQ(getDx(b.rotation), b.x - a.x);
                        EXPECT_EQ(getDy(b.rotation), b.y - a.y);
                        int turn = b.rotation - a.rotation;
                        if (in.stereo[i] == 0)
                            EXPECT_EQ(0, turn);
                        else
                            EXPECT_EQ(b.last_turn ? 1 : -1, turn);
                        penalty += get_weight(in.weight[i], b.last_turn);
                    }
                    // The walk is a cheapest one to its end.
                    EXPECT_EQ(field.get_field(end), penalty);
                }
        }
        // Guards against a vacuous pass when no end state is reached and the loops check nothing.
        EXPECT_GT(ends, 0);
    }
}

// These strings fix the tie-breaking, not just the cost, so a change that picks another equally
// cheap walk fails here even though its penalty is right.
TEST(MacrocycleLatticeField, RestoredWalksOfRingsWithManyCheapestWalks)
{
    // Where both sides before a free turn reach a state at its least
    // penalty the restoration's guess decides: the walks as the programme
    // keeping every step's penalties restored them, one letter per atom
    // (L, R or S for straight on).
    Ring free_turns{"thirty free turns", std::vector<int>(30, 1), {}, {}};
    Ring mixed{"twenty-four mixed",
               {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1},
               {0, 24, 0, -36, 0, 0, 48, 0, -24, 0, 36, 0, 0, -24, 0, 24, 0, 0, -48, 0, 24, 0, 0, 12},
               {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}};
    Ring trans{"forty, every fifth bond trans", std::vector<int>(40, 1), {}, {}};
    for (int i = 0; i < 40; i++)
    {
        trans.weight.push_back(i % 7 == 3 ? 24 : 0);
        // Code 2 on bond 2 forces atom 3 to turn opposite to atom 2, and so on every five atoms.
        // In the first expected string, atoms 2 and 3 read R then L.
        trans.edges.push_back(i % 5 == 2 ? 2 : 0);
    }
    struct Case
    {
        const Ring& ring;
        int x, y, penalty;
        const char* turns;
    } cases[] = {
        {free_turns, -1, -1, 0, "LLRLRLRLLRLRLLRLRLLRLRLLRLRLRL"},
        {free_turns, 0, 0, 0, "LLRLRLRLRLLRLLRLRLLRLRLLRLRLRL"},
        {free_turns, 1, 1, 0, "RLLRLRLRLRLLRLLRLRLLRLRLLRLRLL"},
        {mixed, -1, -1, 24, "LLLRRSLRLLLRLRLLLSRRLRLL"},
        {mixed, 0, 0, 24, "LLLRRSLLRLLRLRLLLSRLRLRL"},
        {mixed, 1, 1, 0, "LLRRRSLLRLLLRRLLLSRLLRLL"},
        {trans, -1, -1, 0, "LLRLRLRLRLLRRLRLLLRLRLRLLRLRLRLLRLRLRRLL"},
        {trans, 0, 0, 0, "RLRLRLLRLRLLRLRLRLRLLRLRLLRLRLRLLRLRLRLL"},
        {trans, 1, 1, 0, "RLRLLRLLRRLRLRLLRLRLLRLRLLRLRLRLLRLRLRLL"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ring.name << " to " << c.x << "," << c.y);
        const int n = (int)c.ring.stereo.size();
        Inputs in(c.ring);
        AnswerField field(n, 0, 0, 0, in.weight, in.stereo, in.edges);
        field.fill();
        // Rotation 6 fixes the balance of letters: left turns exceed right turns by six, so thirty
        // free turns split into 18 and 12. Side 1 means the last turn was to the left, hence the
        // final L in the strings.
        answer_point end(6, 1, c.x, c.y);
        EXPECT_EQ(c.penalty, field.get_field(end));
        Array<answer_point> path;
        field._restore_path(path, end);
        std::string turns;
        for (int i = 0; i < n; i++)
        {
            int turn = path[i + 1].rotation - path[i].rotation;
            turns += turn > 0 ? 'L' : (turn < 0 ? 'R' : 'S');
        }
        EXPECT_EQ(c.turns, turns);
    }
}

} // namespace
} // namespace tarvic
