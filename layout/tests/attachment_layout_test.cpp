// The fan of components around a drawn vertex: the slots, the orders the
// chooser tries, ties, the energy and the bound on the number of orders.
#include "layout/attachment_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graph/biconnected_decomposer.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

// A molecule whose ring is drawn and copied into the whole graph, and whose
// other components are drawn in their own frames, ready to be fanned out
// around one atom.
struct FanFixture
{
    Molecule mol;
    MoleculeLayoutGraphSimple whole;
    BiconnectedDecomposer* decomposer;
    PtrArray<MoleculeLayoutGraph> components;
    Array<int> bc_tree;

    explicit FanFixture(const char* smiles) : decomposer(nullptr)
    {
        loadSmiles(mol, smiles);
        whole.makeOnGraph(mol);
        whole._calcMorganCodes();
        decomposer = new BiconnectedDecomposer(whole);
        int n = decomposer->decompose();
        for (int i = 0; i < n; i++)
        {
            Filter filter;
            decomposer->getComponent(i, filter);
            MoleculeLayoutGraph* component = whole.getInstance();
            components.add(component);
            component->makeLayoutSubgraph(whole, filter);
            int fixed = 0;
            component->_assignRelativeCoordinates(fixed, whole);
            // The component of atom 0 is the drawn one.
            if (component->findVertexByExtIdx(0) >= 0 && !component->isSingleEdge())
                whole._copyLayout(*component);
        }
        bc_tree.clear_resize(whole.vertexEnd());
        whole._makeComponentsTree(*decomposer, components, bc_tree);
    }

    ~FanFixture()
    {
        delete decomposer;
    }
};

// Records the order of every arrangement it places.
class RecordingChooser : public LayoutChooser
{
public:
    explicit RecordingChooser(AttachmentLayout& layout) : LayoutChooser(layout)
    {
    }

    std::vector<std::vector<int>> orders;

    void place(const std::vector<int>& order)
    {
        for (size_t i = 0; i < order.size(); i++)
            _chosen_order[(int)i] = order[i];
        LayoutChooser::_makeLayout();
    }

protected:
    void _makeLayout() override
    {
        orders.push_back(std::vector<int>(_chosen_order.ptr(), _chosen_order.ptr() + _chosen_order.size()));
        LayoutChooser::_makeLayout();
    }
};

// The ring atom of a cyclopentane with the given number of methyls.
const char* methylated(int count)
{
    static std::string smiles;
    smiles = "C1CCCC1";
    for (int i = 0; i < count; i++)
        smiles += i + 1 < count ? "(C)" : "C";
    return smiles.c_str();
}

TEST(LayoutChooser, OrdersOfTwoAndThreeComponents)
{
    struct Case
    {
        int methyls;
        std::vector<std::vector<int>> orders;
    } cases[] = {
        {2, {{1, 0}, {0, 1}}},
        {3, {{1, 2, 0}, {2, 1, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {0, 1, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.methyls);
        FanFixture fixture(methylated(c.methyls));
        AttachmentLayoutSimple layout(*fixture.decomposer, fixture.components, fixture.bc_tree, fixture.whole, 4);
        ASSERT_EQ(c.methyls, layout.newComponentCount());
        RecordingChooser chooser(layout);
        chooser.perform();
        EXPECT_EQ(c.orders, chooser.orders);
    }
}

TEST(LayoutChooser, AtMostSevenHundredTwentyOrders)
{
    FanFixture fixture(methylated(8));
    AttachmentLayoutSimple layout(*fixture.decomposer, fixture.components, fixture.bc_tree, fixture.whole, 4);
    ASSERT_EQ(8, layout.newComponentCount());
    RecordingChooser chooser(layout);
    chooser.perform();
    EXPECT_EQ(720u, chooser.orders.size());
    // The first orders are those of the full enumeration.
    std::vector<int> first = {1, 2, 3, 4, 5, 6, 7, 0};
    EXPECT_EQ(first, chooser.orders[0]);
}

TEST(LayoutChooser, ATieKeepsTheFirstOrder)
{
    // Two equal methyls: both orders have the same energy.
    FanFixture fixture(methylated(2));
    AttachmentLayoutSimple layout(*fixture.decomposer, fixture.components, fixture.bc_tree, fixture.whole, 4);
    RecordingChooser chooser(layout);
    chooser.perform();
    Vec2f after5 = fixture.whole.getPos(5), after6 = fixture.whole.getPos(6);

    FanFixture again(methylated(2));
    AttachmentLayoutSimple first(*again.decomposer, again.components, again.bc_tree, again.whole, 4);
    RecordingChooser placer(first);
    placer.place({1, 0});
    float energy_first = first.calculateEnergy();
    first.applyLayout();
    EXPECT_EQ(after5.x, again.whole.getPos(5).x);
    EXPECT_EQ(after5.y, again.whole.getPos(5).y);
    EXPECT_EQ(after6.x, again.whole.getPos(6).x);
    placer.place({0, 1});
    EXPECT_NEAR(energy_first, first.calculateEnergy(), 1e-6 * fabsf(energy_first));
}

TEST(AttachmentLayout, SlotAnglesAndFreeAngleFillTheTurn)
{
    // A drawn cyclopentane and one new cyclopropane at a spiro atom.
    FanFixture fixture("C1CCCC12CC2");
    AttachmentLayoutSimple layout(*fixture.decomposer, fixture.components, fixture.bc_tree, fixture.whole, 4);
    ASSERT_EQ(1, layout.newComponentCount());
    LayoutChooser chooser(layout);
    chooser.perform();
    layout.markDrawnVertices();
    for (int v : {5, 6})
    {
        EXPECT_NE(LAYOUT_NOT_DRAWN, fixture.whole.getVertexType(v));
        EXPECT_NEAR(1.f, distance(fixture.whole.getPos(4), fixture.whole.getPos(v)), 1e-4);
    }
    // The new ring lies in the free angle: away from the drawn one.
    Vec2f ring_centre(0, 0), new_centre(0, 0);
    for (int v = 0; v < 4; v++)
        ring_centre += fixture.whole.getPos(v) * 0.25f;
    new_centre = (fixture.whole.getPos(5) + fixture.whole.getPos(6)) * 0.5f;
    Vec2f to_ring = ring_centre - fixture.whole.getPos(4), to_new = new_centre - fixture.whole.getPos(4);
    EXPECT_LT(Vec2f::dot(to_ring, to_new), 0.f);
}

TEST(AttachmentLayout, EnergyCountsEveryOrderedPair)
{
    FanFixture fixture(methylated(2));
    AttachmentLayoutSimple layout(*fixture.decomposer, fixture.components, fixture.bc_tree, fixture.whole, 4);
    // Before any arrangement both new vertices stand at the origin, on one
    // point: that pair adds a(x) a(y) / 1e-6 twice.
    float energy = layout.calculateEnergy();

    std::vector<Vec2f> points;
    std::vector<float> codes;
    for (int v = 0; v < 5; v++)
    {
        points.push_back(fixture.whole.getPos(v));
        codes.push_back((float)fixture.whole.getLayoutVertex(v).morgan_code);
    }
    for (int v : {5, 6})
    {
        points.push_back(Vec2f(0, 0));
        codes.push_back((float)fixture.whole.getLayoutVertex(v).morgan_code);
    }
    float squares = 0;
    for (float c : codes)
        squares += c * c;
    double expected = 0;
    for (size_t i = 0; i < points.size(); i++)
        for (size_t j = 0; j < points.size(); j++)
            if (i != j)
            {
                double ai = codes[i] / sqrtf(squares) + 0.5, aj = codes[j] / sqrtf(squares) + 0.5;
                expected += ai * aj / std::max(Vec2f::distSqr(points[i], points[j]), 1e-6f);
            }
    EXPECT_NEAR(expected, energy, 1e-4 * expected);
    double coincident = 2 * (codes[5] / sqrtf(squares) + 0.5) * (codes[6] / sqrtf(squares) + 0.5) / 1e-6;
    EXPECT_GT(energy, coincident * 0.999);
}

TEST(AttachmentLayout, CisTransBondDecidesTheSideOfTheNewRing)
{
    // A ring at the end of an exocyclic stereo double bond is fanned out
    // around its atom: its substituent must end on the side the parity
    // demands.
    for (const char* smiles : {"C/C=C1/CCC1", "C/C=C1\\CCC1", "CC/C=C1/CCCC1", "CC/C=C1\\CCCC1"})
    {
        SCOPED_TRACE(smiles);
        MoleculeDrawing drawing(smiles);
        int bond = -1;
        for (int b = drawing.mol.edgeBegin(); b != drawing.mol.edgeEnd(); b = drawing.mol.edgeNext(b))
            if (drawing.mol.cis_trans.getParity(b) != 0)
                bond = b;
        ASSERT_GE(bond, 0);
        drawing.draw(1.0f);
        const Edge& edge = drawing.mol.getEdge(bond);
        const int* substituents = drawing.mol.cis_trans.getSubstituents(bond);
        Vec2f beg = drawing.at(edge.beg), end = drawing.at(edge.end);
        float s0 = Vec2f::cross(end - beg, drawing.at(substituents[0]) - beg);
        float s2 = Vec2f::cross(end - beg, drawing.at(substituents[2]) - beg);
        bool cis = drawing.mol.cis_trans.getParity(bond) == MoleculeCisTrans::CIS;
        EXPECT_EQ(cis, s0 * s2 > 0) << s0 << " " << s2;
    }
}

} // namespace
} // namespace tarvic
