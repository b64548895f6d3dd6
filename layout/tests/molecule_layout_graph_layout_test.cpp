// Laying out molecule graphs: bond angles and straight chains, stereo sides,
// the grid of components with fixed ones, the final placement along a
// source layout, errors and cancellation, and the golden drawings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/tests/expect_error.h"
#include "graph/filter.h"
#include "layout/molecule_layout_graph.h"
#include "layout/tests/layout_fixtures.h"
#include "layout/tests/molecule_layout_golden.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

// Returns the unsigned angle in degrees, 0 to 180, so swapping a and b changes nothing. Neither
// point may coincide with the centre, as the division by the two lengths would then give no usable
// number.
float angleAt(const Vec2f& centre, const Vec2f& a, const Vec2f& b)
{
    Vec2f u = a - centre, v = b - centre;
    // Rounding can push the cosine of a straight angle just past -1 or 1, where acosf returns NaN;
    // the clamp keeps it in range.
    return acosf(std::max(-1.f, std::min(1.f, Vec2f::dot(u, v) / (u.length() * v.length())))) * 180.f / 3.14159265f;
}

// Which side of the line a-b the point lies on.
float side(const Vec2f& a, const Vec2f& b, const Vec2f& p)
{
    // The sign gives the side. The size is the distance of p from the line times the length of
    // a-b, so a caller who wants the plain distance divides by that length.
    return Vec2f::cross(b - a, p - a);
}

TEST(MoleculeGraphLayout, BranchedCentres)
{
    MoleculeDrawing isobutane("CC(C)C");
    isobutane.draw(1.5f);
    // Atoms are numbered in SMILES order, so atom 1 is the branching carbon, and the drawing is
    // expected to have it at the origin.
    EXPECT_NEAR(0.f, isobutane.at(1).x, 1e-5);
    EXPECT_NEAR(0.f, isobutane.at(1).y, 1e-5);
    for (int a : {0, 2, 3})
        EXPECT_NEAR(1.5f, distance(isobutane.at(1), isobutane.at(a)), 1e-4) << a;
    EXPECT_NEAR(120.f, angleAt(isobutane.at(1), isobutane.at(0), isobutane.at(2)), 0.01);
    EXPECT_NEAR(120.f, angleAt(isobutane.at(1), isobutane.at(2), isobutane.at(3)), 0.01);
    EXPECT_NEAR(120.f, angleAt(isobutane.at(1), isobutane.at(3), isobutane.at(0)), 0.01);

    MoleculeDrawing neopentane("CC(C)(C)C");
    neopentane.draw(1.5f);
    std::vector<float> angles;
    for (int a : {0, 2, 3, 4})
        for (int b : {0, 2, 3, 4})
            if (a < b)
                angles.push_back(angleAt(neopentane.at(1), neopentane.at(a), neopentane.at(b)));
    // Four neighbours make six pairs. In a right-angled cross four pairs are adjacent (90 degrees)
    // and two are opposite (180), so counting checks the shape without fixing which atoms face
    // each other.
    int right = 0, straight = 0;
    for (float angle : angles)
    {
        if (fabsf(angle - 90) < 0.01f)
            right++;
        if (fabsf(angle - 180) < 0.01f)
            straight++;
    }
    EXPECT_EQ(4, right);
    EXPECT_EQ(2, straight);
}

TEST(MoleculeGraphLayout, TripleBondsAndAllenesAreStraight)
{
    for (const char* smiles : {"CC#CC", "C=C=C", "CC#CC#CC"})
    {
        SCOPED_TRACE(smiles);
        MoleculeDrawing drawing(smiles);
        drawing.draw(1.5f);
        int n = drawing.mol.vertexCount();
        Vec2f first = drawing.at(0), last = drawing.at(n - 1);
        // The inner atoms must lie on the line through the two chain ends. Dividing by the
        // end-to-end distance turns the cross product into a distance from that line, so one
        // tolerance suits chains of three and of six atoms.
        for (int a = 1; a < n - 1; a++)
            EXPECT_NEAR(0.f, side(first, last, drawing.at(a)) / distance(first, last), 1e-4) << a;
    }
}

TEST(MoleculeGraphLayout, BenzeneIsARegularHexagon)
{
    MoleculeDrawing benzene("c1ccccc1");
    benzene.draw(1.5f);
    for (int i = 0; i < 6; i++)
    {
        EXPECT_NEAR(1.5f, distance(benzene.at(i), benzene.at((i + 1) % 6)), 1e-4);
        // The angle is taken at atom i + 1, between its two ring neighbours. The modulo closes the
        // ring: for i = 5 the side is 5-0 and the angle sits at atom 0, between 5 and 1.
        EXPECT_NEAR(120.f, angleAt(benzene.at((i + 1) % 6), benzene.at(i), benzene.at((i + 2) % 6)), 0.01);
    }
}

TEST(MoleculeGraphLayout, CisTransSides)
{
    struct Case
    {
        const char* smiles;
        bool same_side;
    } cases[] = {
        {"F/C=C/F", false}, {"F/C=C\\F", true}, {"C/C=C/CC", false}, {"C/C=C\\CC", true}, {"CC/C=C/C(C)C", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        MoleculeDrawing drawing(c.smiles);
        ASSERT_EQ(1, drawing.mol.cis_trans.count());
        // Finds the one bond with a parity. The search runs before drawing, and the same bond
        // index is used afterwards to read the drawn positions.
        int bond = -1;
        for (int b = drawing.mol.edgeBegin(); b != drawing.mol.edgeEnd(); b = drawing.mol.edgeNext(b))
            if (drawing.mol.cis_trans.getParity(b) != 0)
                bond = b;
        drawing.draw(1.5f);
        const Edge& edge = drawing.mol.getEdge(bond);
        const int* substituents = drawing.mol.cis_trans.getSubstituents(bond);
        // Both substituents are measured against the same directed line beg-end. Reversing the
        // bond would flip both signs and leave their product unchanged.
        float s1 = side(drawing.at(edge.beg), drawing.at(edge.end), drawing.at(substituents[0]));
        float s2 = side(drawing.at(edge.beg), drawing.at(edge.end), drawing.at(substituents[2]));
        bool cis = drawing.mol.cis_trans.getParity(bond) == MoleculeCisTrans::CIS;
        // First the parity read from the SMILES is compared with the table, then the drawing with
        // the parity, which tells a loading error from a layout error. Sides of 0.9 and -1.1, for
        // instance, give a negative product, which means trans.
        EXPECT_EQ(c.same_side, cis);
        EXPECT_EQ(cis, s1 * s2 > 0) << s1 << " " << s2;
    }
}

TEST(MoleculeGraphLayout, EarsOfACentreLieCloseTogether)
{
    // Atom 2: drawn towards 1, one chain neighbour 5 and two methyls 3, 4.
    MoleculeDrawing drawing("CCC(C)(C)CC");
    drawing.draw(1.0f);
    // The two methyls are 45 degrees apart here, not the 90 of neopentane, where all four
    // neighbours are chain ends.
    EXPECT_NEAR(45.f, angleAt(drawing.at(2), drawing.at(3), drawing.at(4)), 0.01);
    EXPECT_NEAR(1.f, distance(drawing.at(2), drawing.at(3)), 1e-4);
}

TEST(MoleculeGraphLayout, ComponentsFillAGrid)
{
    MoleculeDrawing four("C.C.C.C");
    four.draw(1.5f);
    // Single atoms have no extent, so the step is the bare gap of two bond lengths, 2 * 1.5 = 3.
    // Four components take two columns and five take three; rows fill from left to right and stack
    // upwards.
    const float expected4[][2] = {{0, 0}, {3, 0}, {0, 3}, {3, 3}};
    for (int a = 0; a < 4; a++)
    {
        EXPECT_NEAR(expected4[a][0], four.at(a).x, 1e-5) << a;
        EXPECT_NEAR(expected4[a][1], four.at(a).y, 1e-5) << a;
    }

    MoleculeDrawing five("C.C.C.C.C");
    five.draw(1.5f);
    const float expected5[][2] = {{0, 0}, {3, 0}, {6, 0}, {0, 3}, {3, 3}};
    for (int a = 0; a < 5; a++)
    {
        EXPECT_NEAR(expected5[a][0], five.at(a).x, 1e-5) << a;
        EXPECT_NEAR(expected5[a][1], five.at(a).y, 1e-5) << a;
    }

    // Rows rest on the tallest component of the row below, 2 bonds above it.
    MoleculeDrawing rows("CCCC.C.C.C");
    rows.draw(1.0f);
    float tallest = 0, lowest_first = 1e9f;
    for (int a = 0; a < 4; a++)
    {
        tallest = std::max(tallest, rows.at(a).y);
        lowest_first = std::min(lowest_first, rows.at(a).y);
    }
    // Four components make two columns: butane and atom 4 in the lower row, atoms 5 and 6 in the
    // upper. Atom 6 stands above atom 4, yet its height comes from butane, the tallest of the
    // lower row.
    EXPECT_NEAR(0.f, lowest_first, 1e-5);
    EXPECT_NEAR(tallest + 2.f, rows.at(6).y, 1e-4);
}

TEST(MoleculeGraphLayout, FixedComponentGoesFirstAndFreeOnesAboveIt)
{
    MoleculeDrawing drawing("CC.CCC");
    drawing.mol.setAtomXyz(0, 5, 7, 0);
    drawing.mol.setAtomXyz(1, 6, 7.5f, 0);
    Array<int> marks;
    for (int a = 0; a < 5; a++)
        marks.push(a < 2 ? 1 : 0);
    // The filter passes atoms whose mark is not 1, so marking the fixed atoms with 1 leaves 2, 3
    // and 4 free.
    Filter free_atoms(marks.ptr(), Filter::NEQ, 1);
    drawing.draw(1.5f, &free_atoms);

    // Fixed drawings are only scaled, then moved to x, y >= 0.
    EXPECT_NEAR(0.f, drawing.at(0).x, 1e-5);
    EXPECT_NEAR(0.f, drawing.at(0).y, 1e-5);
    // The given bond runs (1, 0.5), about 1.118 long. It is multiplied by 1.5 to (1.5, 0.75) and
    // not brought to the bond length, so a fixed drawing keeps its own proportions.
    EXPECT_NEAR(1.5f, drawing.at(1).x, 1e-5);
    EXPECT_NEAR(0.75f, drawing.at(1).y, 1e-5);

    float largest_fixed_y = 7.5f * 1.5f, smallest_fixed_y = 7 * 1.5f;
    float lowest = 1e9f, leftmost = 1e9f;
    for (int a = 2; a < 5; a++)
    {
        lowest = std::min(lowest, drawing.at(a).y);
        leftmost = std::min(leftmost, drawing.at(a).x);
    }
    // With these numbers 11.25 - 10.5 + 3 = 3.75: the fixed bond reaches up to 0.75 after its
    // move, and the free component starts two bond lengths above that.
    EXPECT_NEAR(std::max(0.f, largest_fixed_y) - smallest_fixed_y + 3.f, lowest, 1e-4);
    EXPECT_NEAR(0.f, leftmost, 1e-5);
}

TEST(MoleculeGraphLayout, FixedAtomsOfOneComponentKeepTheirDrawing)
{
    // A ring held in place, its substituent laid out around it.
    MoleculeDrawing drawing("C1CCCCC1C");
    const float hexagon[][2] = {{0, 0}, {1, 0}, {1.5f, 0.866f}, {1, 1.732f}, {0, 1.732f}, {-0.5f, 0.866f}};
    for (int a = 0; a < 6; a++)
        drawing.mol.setAtomXyz(a, hexagon[a][0], hexagon[a][1], 0);
    Array<int> marks;
    for (int a = 0; a < 7; a++)
        marks.push(a < 6 ? 1 : 0);
    Filter free_atoms(marks.ptr(), Filter::NEQ, 1);
    drawing.draw(2.0f, &free_atoms);
    for (int a = 0; a < 6; a++)
    {
        // The hexagon has unit sides, so a bond length of 2 just doubles it. Atom 5 is expected at
        // x = -1: with a single component the fixed drawing is not shifted to x, y >= 0.
        EXPECT_NEAR(2 * hexagon[a][0], drawing.at(a).x, 1e-4) << a;
        EXPECT_NEAR(2 * hexagon[a][1], drawing.at(a).y, 1e-4) << a;
    }
    EXPECT_NEAR(2.f, distance(drawing.at(5), drawing.at(6)), 1e-3);
}

TEST(MoleculeGraphLayout, FixedAtomsThatHoldNoWholeComponentFixNothing)
{
    MoleculeDrawing free_drawing("CCCC1CCCCC1");
    free_drawing.draw(1.0f);

    MoleculeDrawing fixed("CCCC1CCCCC1");
    // Atom 5 is one atom of the six-ring 3 to 8. With the other five free, its given position must
    // have no effect, and the two drawings must dump to the same text.
    fixed.mol.setAtomXyz(5, 7, 7, 0);
    Array<int> marks;
    for (int a = 0; a < 9; a++)
        marks.push(a == 5 ? 1 : 0);
    Filter free_atoms(marks.ptr(), Filter::NEQ, 1);
    fixed.draw(1.0f, &free_atoms);
    EXPECT_EQ(dumpDrawing(free_drawing.graph), dumpDrawing(fixed.graph));
}

TEST(MoleculeGraphLayout, OfTwoFixedRingsTheLargerStaysFixed)
{
    // A five-ring and a six-ring, both given, joined by a free chain.
    MoleculeDrawing drawing("C1CCCC1CCC1CCCCC1");
    Array<int> marks;
    for (int a = 0; a < 13; a++)
    {
        bool ring = a < 5 || a >= 7;
        marks.push(ring ? 1 : 0);
        // The positions form a zigzag, not a ring: atoms 7, 8 and 9 get (17, 1), (18, 2) and (19,
        // 0). A ring laid out afresh would not land on them, so a match shows that the atom was
        // held.
        drawing.mol.setAtomXyz(a, 10.f + (float)a, (float)(a % 3), 0);
    }
    Filter free_atoms(marks.ptr(), Filter::NEQ, 1);
    drawing.draw(1.0f, &free_atoms);
    int kept = 0;
    // The bond length of 1 leaves held positions unscaled, so they can be compared directly with
    // the input. Both coordinates have to match for an atom to count.
    for (int a = 7; a < 13; a++)
        if (fabsf(drawing.at(a).x - (10.f + (float)a)) < 1e-5f && fabsf(drawing.at(a).y - (float)(a % 3)) < 1e-5f)
            kept++;
    EXPECT_EQ(6, kept);
    for (int a = 0; a < 5; a++)
        EXPECT_FALSE(fabsf(drawing.at(a).x - (10.f + (float)a)) < 1e-5f && fabsf(drawing.at(a).y - (float)(a % 3)) < 1e-5f) << a;
}

TEST(MoleculeGraphLayout, FinalPlacementFollowsTheSourceLayout)
{
    MoleculeDrawing single("C");
    single.mol.setAtomXyz(0, 5, 5, 0);
    single.draw(1.0f, nullptr, true);
    // A lone atom gives no edge to align along, and it is expected at the origin, not at its
    // source position (5, 5).
    EXPECT_EQ(0.f, single.at(0).x);
    EXPECT_EQ(0.f, single.at(0).y);

    struct Case
    {
        // A source edge of 1.2 bond lengths keeps its length, while 2.5 and 0.4 are too far off
        // and give way to the requested 1.0.
        float source_length, expected_length;
    } cases[] = {{1.2f, 1.2f}, {2.5f, 1.0f}, {0.4f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source_length);
        MoleculeDrawing ethane("CC");
        // A source edge pointing up and to the left.
        ethane.mol.setAtomXyz(0, 1, 1, 0);
        // (-0.6, 0.8) is a unit vector, so the edge is exactly source_length long; for 1.2 atom 1
        // sits at (0.28, 1.96). The position of atom 0 and the direction must survive even when
        // the length is replaced.
        ethane.mol.setAtomXyz(1, 1 - c.source_length * 0.6f, 1 + c.source_length * 0.8f, 0);
        ethane.draw(1.0f, nullptr, true);
        EXPECT_NEAR(1.f, ethane.at(0).x, 1e-5);
        EXPECT_NEAR(1.f, ethane.at(0).y, 1e-5);
        Vec2f d = ethane.at(1) - ethane.at(0);
        EXPECT_NEAR(c.expected_length, d.length(), 1e-5);
        EXPECT_NEAR(-0.6f, d.x / d.length(), 1e-5);
        EXPECT_NEAR(0.8f, d.y / d.length(), 1e-5);
    }
}

TEST(MoleculeGraphLayout, SourceLayoutDecidesTheMirrorImage)
{
    // Propane given with its middle atom above the others: the drawing keeps
    // that side.
    for (float middle_y : {1.f, -1.f})
    {
        SCOPED_TRACE(middle_y);
        MoleculeDrawing propane("CCCC");
        // The two rounds use mirror images about the x axis, with atom 1 at y = 0.5 and then -0.5.
        // No rotation turns one into the other, so matching both requires a choice of mirror
        // image.
        const float source[][2] = {{0, 0}, {0.866f, middle_y * 0.5f}, {1.732f, 0}, {2.6f, middle_y * 0.5f}};
        for (int a = 0; a < 4; a++)
            propane.mol.setAtomXyz(a, source[a][0], source[a][1], 0);
        propane.draw(1.0f, nullptr, true);
        for (int a = 0; a < 4; a++)
        {
            EXPECT_NEAR(source[a][0], propane.at(a).x, 0.05f) << a;
            EXPECT_NEAR(source[a][1], propane.at(a).y, 0.05f) << a;
        }
    }
}

TEST(MoleculeGraphLayout, RSiteOneEndsTopLeft)
{
    for (const char* smiles : {"[R1]CCCCC[R2]", "[R2]CCCCC[R1]", "[R1]C1CCCCC1C[R2]", "[R2]C1CCCCC1CCC[R1]"})
    {
        SCOPED_TRACE(smiles);
        MoleculeDrawing drawing(smiles);
        int r1 = -1, r2 = -1;
        Array<int> allowed;
        for (int a = drawing.mol.vertexBegin(); a != drawing.mol.vertexEnd(); a = drawing.mol.vertexNext(a))
            if (drawing.mol.isRSite(a))
            {
                // The site that allows exactly group 1 becomes r1 and any other becomes r2, so the
                // test does not depend on which end of the SMILES carries which site.
                drawing.mol.getAllowedRGroups(a, allowed);
                (allowed.size() == 1 && allowed[0] == 1 ? r1 : r2) = a;
            }
        ASSERT_GE(r1, 0);
        ASSERT_GE(r2, 0);
        drawing.draw(1.0f);
        float mean_x = 0;
        for (int a = drawing.mol.vertexBegin(); a != drawing.mol.vertexEnd(); a = drawing.mol.vertexNext(a))
            mean_x += drawing.at(a).x;
        mean_x /= (float)drawing.mol.vertexCount();
        // y grows upwards, so this means R1 is no lower than R2. Left is judged against the mean x
        // of all atoms, since R2 may lie on the same side.
        EXPECT_GE(drawing.at(r1).y, drawing.at(r2).y);
        EXPECT_LE(drawing.at(r1).x, mean_x);
    }
}

TEST(MoleculeGraphLayout, FirstAtomIsNotAboveTheLastWithoutRSites)
{
    for (const char* smiles : {"CCCCCC", "OCC(O)CN", "c1ccccc1CCO"})
    {
        SCOPED_TRACE(smiles);
        MoleculeDrawing drawing(smiles);
        drawing.draw(1.0f);
        int last = drawing.mol.vertexCount() - 1;
        // The opposite of the R-site rule: here the first atom belongs at the bottom. The small
        // margin lets both ends lie level despite rounding.
        EXPECT_LE(drawing.at(0).y, drawing.at(last).y + 1e-4f);
    }
}

TEST(MoleculeGraphLayout, Errors)
{
    MoleculeDrawing empty("");
    // An empty molecule is accepted even with a bond length that is rejected as soon as there is
    // one atom.
    EXPECT_NO_THROW(empty.draw(0.f));

    MoleculeDrawing methane("C");
    EXPECT_TARVIC_ERROR(methane.draw(0.f), MoleculeLayoutGraphSimple::Error, "layout_graph: zero bond length");
    MoleculeDrawing ethane("CC");
    // The check is a threshold, not a comparison with exactly zero: 1e-7 is refused as well.
    EXPECT_TARVIC_ERROR(ethane.draw(1e-7f), MoleculeLayoutGraphSimple::Error, "layout_graph: zero bond length");

    // An anchor edge that has collapsed.
    MoleculeLayoutGraphSimple graph;
    // Atoms 0 and 1 share the point (1, 1), so edge 0-1 has no length and no direction to align
    // with the source.
    drawGraph(graph, {{1, 1}, {1, 1}, {2, 2}}, {{0, 1}, {1, 2}});
    // The final placement is called directly, without layout(), so the test prepares the Morgan
    // codes and one source point per vertex itself.
    graph._calcMorganCodes();
    Array<Vec2f> source;
    source.expandFill(3, Vec2f(0, 0));
    EXPECT_TARVIC_ERROR(graph._assignFinalCoordinates(1.f, source), MoleculeLayoutGraph::Error, "layout_graph: too small edge");
}

// Reports cancellation from the first time it is asked, so the layout must stop at its first
// check; the message should end up at the tail of the error text.
class AlreadyCancelled : public CancellationHandler
{
public:
    bool isCancelled() override
    {
        return true;
    }
    const char* cancelledRequestMessage() override
    {
        return "time is up";
    }
};

TEST(MoleculeGraphLayout, CancelledHandlerStopsBeforeTheFirstGrowthPass)
{
    // Declared outside the loop because each graph holds a plain pointer to it and must not
    // outlive it.
    AlreadyCancelled handler;
    for (const char* smiles : {"CCCC", "CCO.c1ccccc1C"})
    {
        SCOPED_TRACE(smiles);
        MoleculeDrawing drawing(smiles);
        drawing.graph.cancellation = &handler;
        try
        {
            drawing.graph.makeOnGraph(drawing.mol);
            // Set again after makeOnGraph, so the handler is in place for layout() whatever
            // building the graph does to this field. That is why the steps are written out here in
            // place of draw().
            drawing.graph.cancellation = &handler;
            drawing.graph.max_iterations = 20;
            drawing.graph.orientation = 0;
            drawing.graph.layout(drawing.mol, 1.f, nullptr, false);
            // Reached only when layout() returns normally, so a handler that is ignored fails the
            // test instead of passing silently.
            ADD_FAILURE() << "no error";
        }
        catch (MoleculeLayoutGraph::Error& error)
        {
            EXPECT_STREQ("layout_graph: Molecule layout has been cancelled: time is up", error.message());
        }
    }
}

TEST(MoleculeGraphLayout, ManyComponentsAtOneRingAtomEnd)
{
    // Twelve methyls on one ring atom: the order search stops after its
    // first 720 orders.
    MoleculeDrawing drawing("C1CCC[U]1(C)(C)(C)(C)(C)(C)(C)(C)(C)(C)(C)C");
    drawing.draw(1.0f);
    for (int a = 5; a < 17; a++)
    {
        EXPECT_NEAR(1.f, distance(drawing.at(4), drawing.at(a)), 1e-3) << a;
        // The bound only rules out atoms on top of each other. If the ring takes 108 degrees,
        // twelve methyls spread evenly over the other 252 stand about 19 degrees apart, roughly
        // 0.34 of a bond, well above 0.1.
        for (int b = a + 1; b < 17; b++)
            EXPECT_GT(distance(drawing.at(a), drawing.at(b)), 0.1f) << a << " " << b;
    }
}

TEST(MoleculeGraphLayout, GoldenDrawings)
{
    for (const GoldenDrawing& golden : MOLECULE_LAYOUT_GOLDEN)
    {
        SCOPED_TRACE(golden.smiles);
        // Runs 0 and 1 draw one after the other in the same session and run 2 goes through
        // inFreshSession, so a result that depends on state left by earlier drawings shows up as a
        // difference.
        std::string runs[3];
        for (int run = 0; run < 3; run++)
        {
            // Captures run and runs by reference, which is sound because it is called within the
            // same pass of the loop. Each call loads the molecule anew, so no graph is reused.
            auto draw = [&]() {
                MoleculeDrawing drawing(golden.smiles);
                drawing.draw(1.0f);
                runs[run] = dumpDrawing(drawing.graph);
            };
            if (run == 2)
                inFreshSession(draw);
            else
                draw();
        }
        printGolden(golden.smiles, runs[0]);
        // These two check repeatability and the last one the stored text. As EXPECT does not stop
        // the test, a stable but changed drawing fails only the last.
        EXPECT_EQ(runs[0], runs[1]);
        EXPECT_EQ(runs[0], runs[2]);
        EXPECT_EQ(std::string(golden.drawing), runs[0]);
    }
}

} // namespace
} // namespace tarvic
