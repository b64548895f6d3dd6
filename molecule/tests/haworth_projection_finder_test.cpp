// Tests of HaworthProjectionFinder: which ring drawings count as Haworth
// projections, the masks, the stereocentres added and their use by the
// wedge perception.
#include "molecule/haworth_projection_finder.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "molecule/tests/stereo_test_molecule.h"

namespace tarvic
{
namespace
{

struct Substituent
{
    int ring_pos;
    float dx, dy;
};

// A flattened hexagon of carbons 0-5 with corners 0 (left) and 3 (right) and
// the front bonds 0-1, 1-2, 2-3 below; substituents get atoms 6, 7, ...
// (oxygens). Ring bonds are 0-5 in ring order.
const float flat_hexagon[6][2] = {{-2, 0}, {-1, -0.6f}, {1, -0.6f}, {2, 0}, {1, 0.4f}, {-1, 0.4f}};

void buildRing(StereoTestMolecule& mol, const float (*ring)[2], int n, const std::vector<Substituent>& substituents,
               bool bold_front = false)
{
    mol.clear();
    for (int i = 0; i < n; i++)
    {
        mol.addAtom(6);
        mol.setAtomXyz(i, ring[i][0], ring[i][1], 0);
    }
    for (int i = 0; i < n; i++)
        mol.addBond(i, (i + 1) % n, 1);
    for (const Substituent& s : substituents)
    {
        int idx = mol.addAtom(8);
        mol.setAtomXyz(idx, ring[s.ring_pos][0] + s.dx, ring[s.ring_pos][1] + s.dy, 0);
        mol.addBond(s.ring_pos, idx, 1);
    }
    if (bold_front)
    {
        // The front bonds drawn as wedges from the corner atoms inwards.
        mol.setBondDirection(0, BOND_UP);
        int edge = mol.findEdgeIndex(2, 3);
        mol.swapEdgeEnds(edge);
        mol.setBondDirection(edge, BOND_UP);
    }
    mol.has_xyz = true;
}

bool anyTrue(const Array<bool>& mask)
{
    for (int i = 0; i < mask.size(); i++)
        if (mask[i])
            return true;
    return false;
}

const std::vector<Substituent> sugar_substituents = {
    {1, 0, -0.8f}, {1, 0, 0.8f}, {2, 0, -0.8f}, {4, 0, 0.8f}, {3, 0.8f, 0}};

TEST(HaworthProjectionFinderTest, FlatHexagonWithVerticalSubstituentsIsRecognised)
{
    StereoTestMolecule mol;
    buildRing(mol, flat_hexagon, 6, sugar_substituents);
    HaworthProjectionFinder finder(mol);
    finder.findAndAddStereocenters();

    for (int v = 0; v < 6; v++)
        EXPECT_TRUE(finder.getAtomsMask()[v]) << v;
    for (int e = 0; e < mol.edgeEnd(); e++)
        EXPECT_TRUE(finder.getBondsMask()[e]) << e;

    // Carbons with substituents get centres, except the corner whose
    // substituent is horizontal.
    EXPECT_EQ(mol.stereocenters.size(), 3);
    EXPECT_TRUE(mol.stereocenters.exists(1) && mol.stereocenters.exists(2) && mol.stereocenters.exists(4));
    EXPECT_EQ(mol.stereocenters.getType(1), MoleculeStereocenters::STEREO_ABS);
    EXPECT_EQ(mol.stereocenters.getGroup(1), 1);
    // Seen from above, ring neighbour 0, upper 7, lower 6 and ring neighbour
    // 2, in either walking direction of the ring.
    const int expected[4] = {0, 7, 6, 2};
    const int* p1 = mol.stereocenters.getPyramid(1);
    int positions[4];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (p1[i] == expected[j])
                positions[i] = j;
    EXPECT_TRUE(MoleculeStereocenters::isPyramidMappingRigid(positions));
    // A lone substituent leaves the implicit hydrogen last.
    EXPECT_EQ(mol.stereocenters.getPyramid(2)[3], -1);
    EXPECT_EQ(mol.stereocenters.getPyramid(4)[3], -1);
}

TEST(HaworthProjectionFinderTest, RingsThatAreNoProjection)
{
    const float tilt_dx = 0.8f * sinf(15 * 3.14159265f / 180);
    const float tilt_dy = 0.8f * cosf(15 * 3.14159265f / 180);
    const float regular_top[6][2] = {{0, 1}, {0.87f, 0.5f}, {0.87f, -0.5f}, {0, -1}, {-0.87f, -0.5f}, {-0.87f, 0.5f}};
    const float heptagon[7][2] = {{-2, 0}, {-1, -0.6f}, {0, -0.7f}, {1, -0.6f}, {2, 0}, {1, 0.4f}, {-1, 0.4f}};
    struct Case
    {
        const char* name;
        const float (*ring)[2];
        int n;
        std::vector<Substituent> substituents;
    };
    const Case cases[] = {
        {"tilted substituent", flat_hexagon, 6, {{1, 0, -0.8f}, {2, tilt_dx, -tilt_dy}, {4, 0, 0.8f}}},
        {"two substituents up", flat_hexagon, 6, {{1, 0, 0.8f}, {1, 0.01f, 0.8f}, {2, 0, -0.8f}, {4, 0, 0.8f}}},
        {"seven atoms", heptagon, 7, {{1, 0, -0.8f}, {2, 0, -0.8f}, {3, 0, -0.8f}, {5, 0, 0.8f}}},
        {"regular hexagon with a top vertex", regular_top, 6, {{1, 0, 0.8f}, {2, 0, -0.8f}, {4, 0, -0.8f}, {5, 0, 0.8f}}},
        {"two verticals without bold front", flat_hexagon, 6, {{1, 0, -0.8f}, {4, 0, 0.8f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StereoTestMolecule mol;
        buildRing(mol, c.ring, c.n, c.substituents);
        HaworthProjectionFinder finder(mol);
        finder.findAndAddStereocenters();
        EXPECT_FALSE(anyTrue(finder.getAtomsMask()));
        EXPECT_FALSE(anyTrue(finder.getBondsMask()));
        EXPECT_EQ(mol.stereocenters.size(), 0);
    }
}

TEST(HaworthProjectionFinderTest, BoldFrontNeedsOnlyTwoVerticals)
{
    StereoTestMolecule mol;
    buildRing(mol, flat_hexagon, 6, {{1, 0, -0.8f}, {4, 0, 0.8f}}, true);
    HaworthProjectionFinder finder(mol);
    finder.find();
    EXPECT_TRUE(finder.getAtomsMask()[0]);
    EXPECT_TRUE(finder.isBoldBond(mol.findEdgeIndex(1, 2)));
    EXPECT_FALSE(finder.isBoldBond(mol.findEdgeIndex(4, 5)));
    EXPECT_EQ(mol.stereocenters.size(), 0);
}

TEST(HaworthProjectionFinderTest, NoCoordinatesNoMasks)
{
    StereoTestMolecule mol;
    buildRing(mol, flat_hexagon, 6, sugar_substituents);
    mol.clearXyz();
    mol.has_xyz = false;
    HaworthProjectionFinder finder(mol);
    finder.findAndAddStereocenters();
    EXPECT_FALSE(anyTrue(finder.getAtomsMask()));
    EXPECT_EQ(mol.stereocenters.size(), 0);
}

TEST(HaworthProjectionFinderTest, WedgePerceptionLeavesProjectionRingsToTheFinder)
{
    StereoTestMolecule mol;
    buildRing(mol, flat_hexagon, 6, sugar_substituents, true);
    // A wedge at a ring atom that the wedge rules would read.
    mol.setBondDirection(mol.findEdgeIndex(2, 8), BOND_UP);

    StereocentersOptions options;
    options.detect_haworth_projection = true;
    std::vector<int> sensible(mol.edgeEnd(), 0);
    mol.stereocenters.buildFromBonds(options, sensible.data());
    EXPECT_EQ(mol.stereocenters.size(), 3);
    EXPECT_EQ(mol.stereocenters.getPyramid(2)[3], -1); // from the projection
    for (int e = 0; e < mol.edgeEnd(); e++)
        EXPECT_EQ(sensible[e], mol.getBondDirection(e) != 0 ? 1 : 0) << e;

    // Without detection the ring atoms are read from the wedges that begin
    // at them.
    mol.stereocenters.clear();
    options.detect_haworth_projection = false;
    mol.stereocenters.buildFromBonds(options, sensible.data());
    EXPECT_EQ(mol.stereocenters.size(), 2);
    EXPECT_TRUE(mol.stereocenters.exists(2) && mol.stereocenters.exists(3));
}

} // namespace
} // namespace tarvic
