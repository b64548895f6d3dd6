// Arrangement of drawn molecules in lines: the average bond length, item,
// line and content sizes, the placement, and moving a molecule with its
// absolute data labels.
#include "layout/metalayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/tests/expect_error.h"
#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

// Ties a layout to the molecules it arranges. An item carries only an id, which cb_getMol uses as
// an index into molecules, while cb_process records where each item was put, in the order of the
// calls. Tests fill lines through add, run the layout's steps and read placed.
struct Arrangement
{
    Metalayout layout;
    std::vector<Molecule*> molecules;
    std::vector<std::pair<int, Vec2f>> placed;

    Arrangement()
    {
        // The layout keeps this address and both callbacks cast it back, so an Arrangement has to
        // stay where it was built: in a copy, the layout would still point at the first object.
        layout.context = this;
        layout.cb_getMol = [](int id, void* context) -> BaseMolecule& { return *static_cast<Arrangement*>(context)->molecules[id]; };
        layout.cb_process = [](Metalayout::LayoutItem& item, const Vec2f& pos, void* context) {
            static_cast<Arrangement*>(context)->placed.push_back({item.id, pos});
        };
    }

    ~Arrangement()
    {
        // The molecules are held by raw pointers and owned here. A reference taken from molecules
        // ends with the Arrangement.
        for (Molecule* mol : molecules)
            delete mol;
    }

    // A molecule with atoms at the given points and bonds between
    // consecutive atoms when bonded.
    Metalayout::LayoutItem& add(Metalayout::LayoutLine& line, const std::vector<Point>& points, bool bonded)
    {
        Molecule* mol = new Molecule();
        // A new molecule numbers its atoms from 0, so i serves both as point index and as atom
        // index, and the bond to i - 1 finds its atom already added.
        for (size_t i = 0; i < points.size(); i++)
        {
            mol->addAtom(6);
            mol->setAtomXyz((int)i, points[i].x, points[i].y, 0);
            if (bonded && i > 0)
                mol->addBond((int)i - 1, (int)i, 1);
        }
        molecules.push_back(mol);
        Metalayout::LayoutItem& item = line.items.push();
        item.type = 0;
        item.fragment = true;
        // The id is the molecule's place in molecules, so the molecule has to be pushed before
        // this line: the first one gets id 0.
        item.id = (int)molecules.size() - 1;
        // The bounds are in drawing units, before scaling, and are taken last because they depend
        // on the coordinates set above.
        Metalayout::getBoundRect(item.min, item.max, *mol);
        return item;
    }
};

TEST(Metalayout, LineWidthAndContentHeight)
{
    Metalayout layout;
    Metalayout::LayoutLine& line = layout.newLine();
    for (float width : {2.f, 1.f, 3.f})
    {
        Metalayout::LayoutItem& item = line.items.push();
        // These items have no molecule behind them. Their scaled size is given by hand, so
        // calcContentSize can run without prepare and scaleSz. The widths add up to 6, and the
        // spacing between three items brings the line to 7.
        item.type = 1;
        item.scaled_size.set(width, 1);
    }
    layout.calcContentSize();
    EXPECT_FLOAT_EQ(7.f, line.width);
    EXPECT_FLOAT_EQ(7.f, layout.getContentSize().x);

    Arrangement two;
    Metalayout::LayoutLine& first = two.layout.newLine();
    // The reference first is used after this second call, so newLine must leave earlier lines at
    // their address.
    Metalayout::LayoutLine& second = two.layout.newLine();
    // Unit bonds, so that the scale is 1: heights 4, then 2 and 0.
    two.add(first, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, true);
    two.add(second, {{0, 0}, {0, 1}, {0, 2}}, true);
    two.add(second, {{0, 0}, {1, 0}}, true);
    // The order matters: prepare finds the scale, scaleSz turns bounds into scaled sizes,
    // calcContentSize sums those, and process places the items by them.
    two.layout.prepare();
    two.layout.scaleSz();
    two.layout.calcContentSize();
    two.layout.process();
    // A line is as high as its highest item: 4 and 2, plus 0.8 between the lines. Positions are
    // item centres with y running downwards as negative: -4 / 2 = -2, then -(4 + 0.8 + 2 / 2) =
    // -5.8.
    EXPECT_NEAR(6.8f, two.layout.getContentSize().y, 1e-5);
    ASSERT_EQ(3u, two.placed.size());
    EXPECT_NEAR(-2.f, two.placed[0].second.y, 1e-5);
    EXPECT_NEAR(-5.8f, two.placed[1].second.y, 1e-5);
    EXPECT_NEAR(-5.8f, two.placed[2].second.y, 1e-5);
    EXPECT_EQ(0.f, two.placed[1].second.x);
    EXPECT_NEAR(1.5f, two.placed[2].second.x, 1e-5);
}

TEST(Metalayout, AverageBondLength)
{
    // Bonds: their mean length.
    Arrangement bonded;
    Metalayout::LayoutLine& line = bonded.layout.newLine();
    // The mean is taken over bonds, not over molecules: lengths 2, 2 and 4 give 8 / 3, whereas
    // averaging the two molecules' means would give 3.
    bonded.add(line, {{0, 0}, {2, 0}, {2, 2}}, true);
    bonded.add(line, {{0, 0}, {0, 4}}, true);
    bonded.layout.bond_length = 1.5f;
    bonded.layout.prepare();
    EXPECT_FLOAT_EQ(8.f / 3, bonded.layout.getAverageBondLength());
    EXPECT_FLOAT_EQ(1.5f / (8.f / 3), bonded.layout.getScaleFactor());

    // No bonds: the mean nearest-neighbour distance over molecules with
    // two or more atoms.
    Arrangement unbonded;
    Metalayout::LayoutLine& free_line = unbonded.layout.newLine();
    // Nearest distances are 3 for the first atom and 1 for each of the other two, hence 5 / 3. The
    // lone atom at (7, 7) must not enter the divisor.
    unbonded.add(free_line, {{0, 0}, {3, 0}, {3, 1}}, false);
    unbonded.add(free_line, {{7, 7}}, false);
    unbonded.layout.prepare();
    EXPECT_FLOAT_EQ((3.f + 1 + 1) / 3, unbonded.layout.getAverageBondLength());

    // Only single atoms: 1, so the scale is the bond length.
    Arrangement singles;
    Metalayout::LayoutLine& single_line = singles.layout.newLine();
    singles.add(single_line, {{4, 4}}, false);
    singles.add(single_line, {{9, 9}}, false);
    singles.layout.bond_length = 2.f;
    singles.layout.prepare();
    EXPECT_FLOAT_EQ(1.f, singles.layout.getAverageBondLength());
    EXPECT_FLOAT_EQ(2.f, singles.layout.getScaleFactor());
    singles.layout.scaleSz();
    // One atom has no extent of its own, yet its item is given one bond length in both directions.
    EXPECT_FLOAT_EQ(2.f, single_line.items[0].scaled_size.x);
    EXPECT_FLOAT_EQ(2.f, single_line.items[0].scaled_size.y);

    Arrangement collapsed;
    Metalayout::LayoutLine& point_line = collapsed.layout.newLine();
    // The bond exists but has length 0. The fallback to 1 does not apply here, and a scale would
    // need a division by this average, so prepare throws.
    collapsed.add(point_line, {{1, 1}, {1, 1}}, true);
    EXPECT_TARVIC_ERROR(collapsed.layout.prepare(), Metalayout::Error, "metalayout: average bond length is too small");
}

TEST(Metalayout, AdjustMoleculeMovesAbsoluteLabelsOnly)
{
    Arrangement a;
    Metalayout::LayoutLine& line = a.layout.newLine();
    a.add(line, {{1, 1}, {3, 1}}, true);
    Molecule& mol = *a.molecules[0];
    int absolute = mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT);
    int relative = mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT);
    // Both labels get the same atoms and the same position, so the relative flag alone can explain
    // a different outcome.
    for (int idx : {absolute, relative})
    {
        DataSGroup& data = static_cast<DataSGroup&>(mol.sgroups.getSGroup(idx));
        data.atoms.push(0);
        data.atoms.push(1);
        data.display_pos.set(2, 2);
        data.relative = idx == relative;
    }
    a.layout.prepare(); // scale 1 / 2
    // The corner (1, 1) goes to (10, 20) and distances from it are halved: the second atom lands
    // at 10 + (3 - 1) / 2 = 11.
    a.layout.adjustMol(mol, Vec2f(1, 1), Vec2f(10, 20));
    EXPECT_FLOAT_EQ(10.f, mol.getAtomXyz(0).x);
    EXPECT_FLOAT_EQ(20.f, mol.getAtomXyz(0).y);
    EXPECT_FLOAT_EQ(11.f, mol.getAtomXyz(1).x);
    DataSGroup& moved = static_cast<DataSGroup&>(mol.sgroups.getSGroup(absolute));
    // The label shifts with the centre of its atoms, from (2, 1) to (10.5, 20), and ends at (10.5,
    // 21). Its distance from that centre is not scaled: it is 1 above before and after.
    EXPECT_FLOAT_EQ(2.f + 10.5f - 2.f, moved.display_pos.x);
    EXPECT_FLOAT_EQ(2.f + 20.f - 1.f, moved.display_pos.y);
    DataSGroup& kept = static_cast<DataSGroup&>(mol.sgroups.getSGroup(relative));
    EXPECT_FLOAT_EQ(2.f, kept.display_pos.x);
    EXPECT_FLOAT_EQ(2.f, kept.display_pos.y);
}

TEST(Metalayout, BoundsOfAnEmptyMolecule)
{
    Molecule empty;
    // The starting values are not zero, so the zeros below can only come from getBoundRect writing
    // to its outputs.
    Vec2f min(5, 5), max(6, 6);
    Metalayout::getBoundRect(min, max, empty);
    EXPECT_EQ(0.f, min.x);
    EXPECT_EQ(0.f, max.y);
}

} // namespace
} // namespace tarvic
