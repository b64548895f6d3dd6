// The molecule layout: coordinates written back with the has-coordinates
// flag, multiple groups collapsed and spread back, fixed atoms, R-group
// lines at one scale, data labels and brackets after the layout, a second
// run, cancellation and the smart kind.
#include "layout/molecule_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/tests/expect_error.h"
#include "formats/molfile_loader.h"
#include "graph/filter.h"
#include "layout/molecule_layout_graph_smart.h"
#include "layout/tests/layout_fixtures.h"
#include "molecule/query_molecule.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

// These tests build small molecules by hand, from SMILES or from a molfile, run MoleculeLayout on
// them and judge the coordinates that make() leaves in the molecule. Options such as bond_length,
// filter and max_iterations are set on the layout object between its construction and make(). The
// bridged ring tests share one table of cases and run it twice: once for bond lengths, crossings
// and spacing, once for equal output across threads. The session's cancellation handler is the one
// piece of state that outlives a test, so the test that replaces it has to put the old one back.
Vec2f xy(BaseMolecule& mol, int atom)
{
    const Vec3f& p = mol.getAtomXyz(atom);
    return Vec2f(p.x, p.y);
}

// C0 - (C1 C2) x 3 - O7 with the middle as a multiple group of multiplier 3.
void buildRepeatedChain(Molecule& mol)
{
    mol.addAtom(6);
    for (int i = 0; i < 6; i++)
        mol.addAtom(6);
    mol.addAtom(8);
    for (int i = 0; i < 7; i++)
        mol.addBond(i, i + 1, 1);
    // The group is created as SG_TYPE_MUL, which is what makes the cast to MultipleGroup valid.
    MultipleGroup& group = static_cast<MultipleGroup&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_MUL)));
    for (int a = 1; a <= 6; a++)
        group.atoms.push(a);
    // Atoms 1 and 2 stand for the whole group: 6 atoms are 2 parents times 3. As the atoms are
    // listed copy by copy, 3 and 5 repeat atom 1, and 4 and 6 repeat atom 2.
    group.parent_atoms.push(1);
    group.parent_atoms.push(2);
    group.multiplier = 3;
}

TEST(MoleculeLayout, EmptyAndSingleAtomMolecules)
{
    Molecule empty;
    MoleculeLayout empty_layout(empty, false);
    empty_layout.make();
    EXPECT_TRUE(empty.has_xyz);

    Molecule single;
    loadSmiles(single, "N");
    // Starting away from the origin, in z too, makes the zeros below the work of the layout and
    // not values left from loading.
    single.setAtomXyz(0, 5, 5, 5);
    MoleculeLayout single_layout(single, false);
    single_layout.make();
    EXPECT_EQ(0.f, single.getAtomXyz(0).x);
    EXPECT_EQ(0.f, single.getAtomXyz(0).y);
    EXPECT_EQ(0.f, single.getAtomXyz(0).z);
    EXPECT_TRUE(single.has_xyz);
}

TEST(MoleculeLayout, QueryMoleculesAreLaidOutToo)
{
    QueryMolecule query;
    BufferScanner scanner("[#6]1:[#6]:[#6]:[#6]:[#6]:[#6]:1-[#8]");
    SmilesLoader loader(scanner);
    loader.smarts_mode = true;
    loader.loadQueryMolecule(query);
    MoleculeLayout layout(query, false);
    layout.bond_length = 1.5f;
    layout.make();
    // One hexagon with one substituent can be drawn with all 7 bonds at the wanted length, so the
    // tolerance can be tight.
    for (int b = query.edgeBegin(); b != query.edgeEnd(); b = query.edgeNext(b))
        EXPECT_NEAR(1.5f, distance(xy(query, query.getEdge(b).beg), xy(query, query.getEdge(b).end)), 1e-4);
}

TEST(MoleculeLayout, RepeatedCopiesLandOnTheirParentAtoms)
{
    Molecule mol;
    buildRepeatedChain(mol);
    MoleculeLayout layout(mol, false);
    layout.make();

    // The comparison is exact, without a tolerance, because a copy takes over the coordinates of
    // its parent and is not drawn on its own.
    for (int copy : {3, 5})
    {
        EXPECT_EQ(mol.getAtomXyz(1).x, mol.getAtomXyz(copy).x);
        EXPECT_EQ(mol.getAtomXyz(1).y, mol.getAtomXyz(copy).y);
    }
    // With 6 lying on 2, the real bond 6-7 is drawn exactly where 2-7 would be, which is why the
    // distance from 2 to 7 is measured below although no bond joins them.
    for (int copy : {4, 6})
    {
        EXPECT_EQ(mol.getAtomXyz(2).x, mol.getAtomXyz(copy).x);
        EXPECT_EQ(mol.getAtomXyz(2).y, mol.getAtomXyz(copy).y);
    }
    // The collapsed chain 0-1-2-7 is drawn with unit bonds.
    EXPECT_NEAR(1.f, distance(xy(mol, 2), xy(mol, 7)), 1e-4);
    // The multiple group's brackets enclose its atoms horizontally.
    SGroup& group = mol.sgroups.getSGroup(mol.sgroups.begin());
    ASSERT_EQ(2, group.brackets.size());
    // Equal x at both ends means an upright bracket line.
    EXPECT_EQ(group.brackets[0][0].x, group.brackets[0][1].x);
    EXPECT_EQ(group.brackets[1][0].x, group.brackets[1][1].x);
}

TEST(MoleculeLayout, ASecondRunGivesTheFirstResult)
{
    // With the group, the second run starts from copies lying on top of their parents, and it can
    // only match if the first run restored the atoms and the group after collapsing them.
    for (bool repeated : {false, true})
    {
        SCOPED_TRACE(repeated ? "with a multiple group" : "plain");
        Molecule mol;
        if (repeated)
            buildRepeatedChain(mol);
        else
            loadSmiles(mol, "CC(C)c1ccc2ccccc2c1CCO");
        MoleculeLayout layout(mol, false);
        layout.make();
        std::string first;
        // std::to_string keeps six decimals, so this comparison is coarser than the %a texts used
        // further down.
        for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
            first += std::to_string(mol.getAtomXyz(a).x) + "," + std::to_string(mol.getAtomXyz(a).y) + ";";
        layout.make();
        std::string second;
        for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
            second += std::to_string(mol.getAtomXyz(a).x) + "," + std::to_string(mol.getAtomXyz(a).y) + ";";
        EXPECT_EQ(first, second);
    }
}

TEST(MoleculeLayout, FilterKeepsTheRefusedAtoms)
{
    Molecule mol;
    loadSmiles(mol, "c1ccccc1CCN");
    // A regular hexagon with sides of 1, the default bond length, so the fixed ring and the newly
    // drawn chain have the same scale.
    const float hexagon[][2] = {{0, 0}, {1, 0}, {1.5f, 0.866f}, {1, 1.732f}, {0, 1.732f}, {-0.5f, 0.866f}};
    for (int a = 0; a < 6; a++)
        mol.setAtomXyz(a, hexagon[a][0], hexagon[a][1], 0);
    Array<int> free_atoms;
    for (int a = 0; a < 9; a++)
        free_atoms.push(a >= 6 ? 1 : 0);
    // The filter accepts the atoms marked 1, which are 6 to 8, the chain CCN; the layout may move
    // these. It refuses the ring atoms 0 to 5. The layout gets only the address, so the filter has
    // to live until make() is done.
    Filter filter(free_atoms.ptr(), Filter::EQ, 1);
    MoleculeLayout layout(mol, false);
    layout.filter = &filter;
    layout.make();
    for (int a = 0; a < 6; a++)
    {
        EXPECT_NEAR(hexagon[a][0], mol.getAtomXyz(a).x, 1e-5) << a;
        EXPECT_NEAR(hexagon[a][1], mol.getAtomXyz(a).y, 1e-5) << a;
    }
    // Bond 5-6 joins a fixed atom to a free one, so its length shows that the chain was attached
    // to the ring where it stands and not drawn elsewhere.
    EXPECT_NEAR(1.f, distance(xy(mol, 5), xy(mol, 6)), 1e-3);
}

// A scaffold with R-sites 1 and 2 and two fragments for each.
void buildRGroups(Molecule& mol)
{
    loadSmiles(mol, "[R1]c1ccccc1C[R2]");
    const char* fragments[2][2] = {{"CCO", "CN"}, {"c1ccccc1", "OC(=O)C"}};
    for (int r = 0; r < 2; r++)
        for (const char* smiles : fragments[r])
        {
            Molecule* fragment = new Molecule();
            loadSmiles(*fragment, smiles);
            // R-groups are numbered from 1, in step with the sites R1 and R2 of the scaffold,
            // hence r + 1.
            mol.rgroups.getRGroup(r + 1).fragments.add(fragment);
        }
}

// Bounding box of the atom positions. The limits start inside out, so the first atom sets all
// four; a molecule without atoms keeps min above max.
struct Box
{
    float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
    explicit Box(BaseMolecule& mol)
    {
        for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
        {
            min_x = std::min(min_x, mol.getAtomXyz(a).x);
            max_x = std::max(max_x, mol.getAtomXyz(a).x);
            min_y = std::min(min_y, mol.getAtomXyz(a).y);
            max_y = std::max(max_y, mol.getAtomXyz(a).y);
        }
    }
};

TEST(MoleculeLayout, RGroupFragmentsAreArrangedInLinesAtOneScale)
{
    Molecule mol;
    buildRGroups(mol);
    MoleculeLayout layout(mol, false);
    layout.bond_length = 1.5f;
    layout.make();

    BaseMolecule* f11 = mol.rgroups.getRGroup(1).fragments[0];
    BaseMolecule* f12 = mol.rgroups.getRGroup(1).fragments[1];
    BaseMolecule* f21 = mol.rgroups.getRGroup(2).fragments[0];
    BaseMolecule* f22 = mol.rgroups.getRGroup(2).fragments[1];
    Box scaffold(mol), a1(*f11), a2(*f12), b1(*f21), b2(*f22);

    // Three lines downwards, each starting at x = 0, fragments left to right.
    EXPECT_GT(scaffold.min_y, a1.max_y);
    EXPECT_GT(scaffold.min_y, a2.max_y);
    // The lower edge of the whole first line is compared with the upper edge of the whole second,
    // so neither fragment of one line may reach into the other.
    EXPECT_GT(std::min(a1.min_y, a2.min_y), std::max(b1.max_y, b2.max_y));
    EXPECT_NEAR(0.f, scaffold.min_x, 1e-4);
    EXPECT_NEAR(0.f, a1.min_x, 1e-4);
    EXPECT_NEAR(0.f, b1.min_x, 1e-4);
    EXPECT_GT(a2.min_x, a1.max_x);
    EXPECT_GT(b2.min_x, b1.max_x);

    // The scale is checked as one average over the scaffold and all fragments. The bonds number 9
    // + 2 + 1 + 6 + 3 = 21, so their lengths must add up to 31.5 for a mean of 1.5.
    float length = 0;
    int bonds = 0;
    for (BaseMolecule* m : {static_cast<BaseMolecule*>(&mol), f11, f12, f21, f22})
    {
        length += Metalayout::getTotalMoleculeBondLength(*m);
        bonds += m->edgeCount();
    }
    EXPECT_NEAR(1.5f, length / (float)bonds, 1e-4);
}

TEST(MoleculeLayout, WithAFilterFragmentsAreOnlyArranged)
{
    Molecule mol;
    buildRGroups(mol);
    BaseMolecule& fragment = *mol.rgroups.getRGroup(1).fragments[0];
    // A right angle with both arms 2 long, a shape that a fresh drawing of CCO with a 120 degree
    // angle would not have.
    fragment.setAtomXyz(0, 0, 0, 0);
    fragment.setAtomXyz(1, 2, 0, 0);
    fragment.setAtomXyz(2, 2, 2, 0);

    Array<int> marks;
    // Filter values are looked up by atom number, so the array runs to vertexEnd().
    for (int a = 0; a < mol.vertexEnd(); a++)
        marks.push(1);
    // Every scaffold atom is accepted, so the scaffold is free to move. What keeps the fragments
    // from being redrawn is that a filter is set at all.
    Filter every_atom(marks.ptr(), Filter::EQ, 1);
    MoleculeLayout layout(mol, false);
    layout.filter = &every_atom;
    layout.make();

    // The fragment's shape is kept: a right angle with equal arms.
    Vec2f p0 = xy(fragment, 0), p1 = xy(fragment, 1), p2 = xy(fragment, 2);
    // The arms are compared with each other and not with 2, because arranging the fragments may
    // scale them to the common bond length.
    EXPECT_NEAR(distance(p0, p1), distance(p1, p2), 1e-4);
    EXPECT_NEAR(0.f, Vec2f::dot(p0 - p1, p2 - p1), 1e-4);
}

TEST(MoleculeLayout, DataLabelsFollowTheirAtoms)
{
    Molecule mol;
    loadSmiles(mol, "CCCCO");
    for (int a = 0; a < 5; a++)
        mol.setAtomXyz(a, 10.f + (float)a, 10, 0);
    int absolute = mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT);
    int relative = mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT);
    for (int idx : {absolute, relative})
    {
        DataSGroup& data = static_cast<DataSGroup&>(mol.sgroups.getSGroup(idx));
        data.atoms.push(3);
        data.atoms.push(4);
        data.display_pos.set(14, 11);
        data.relative = idx == relative;
    }
    MoleculeLayout layout(mol, false);
    layout.make();

    DataSGroup& moved = static_cast<DataSGroup&>(mol.sgroups.getSGroup(absolute));
    Vec2f centre = (xy(mol, 3) + xy(mol, 4)) * 0.5f;
    // An absolute label keeps its offset from the centre of its atoms, here (0.5, 1), wherever the
    // layout puts them.
    EXPECT_NEAR(centre.x + (14 - 13.5f), moved.display_pos.x, 1e-4);
    EXPECT_NEAR(centre.y + 1, moved.display_pos.y, 1e-4);
    DataSGroup& kept = static_cast<DataSGroup&>(mol.sgroups.getSGroup(relative));
    // A relative label's stored position does not change when its atoms move, so it must come
    // through untouched.
    EXPECT_EQ(14.f, kept.display_pos.x);
    EXPECT_EQ(11.f, kept.display_pos.y);
}

// A molfile: C1 - (C2 C3) x 3 - O8, the middle a multiple group, and an
// absolute data group on the atoms 5 and 6 of the second copy.
const char* const REPEATED_WITH_LABEL =
    "label\n"
    "  program\n"
    "\n"
    "  8  7  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    3.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    4.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    5.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    6.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    7.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0  0  0  0\n"
    "  2  3  1  0  0  0  0\n"
    "  3  4  1  0  0  0  0\n"
    "  4  5  1  0  0  0  0\n"
    "  5  6  1  0  0  0  0\n"
    "  6  7  1  0  0  0  0\n"
    "  7  8  1  0  0  0  0\n"
    "M  STY  2   1 MUL   2 DAT\n"
    "M  SAL   1  6   2   3   4   5   6   7\n"
    "M  SPA   1  2   2   3\n"
    "M  SMT   1 3\n"
    "M  SAL   2  2   5   6\n"
    "M  SDT   2 NAME\n"
    "M  SDD   2     4.5000    1.0000    DAU   ALL  1       5\n"
    "M  END\n";

TEST(MoleculeLayout, ALabelOnARepeatedCopyMovesWithItsAtoms)
{
    Molecule mol;
    BufferScanner scanner(REPEATED_WITH_LABEL);
    MolfileLoader loader(scanner);
    loader.loadMolecule(mol);
    int label = -1;
    // The group is looked up by type, which leaves the test independent of the order in which the
    // loader adds the groups.
    for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
        if (mol.sgroups.getSGroup(i).type == SGroup::SG_TYPE_DAT)
            label = i;
    ASSERT_GE(label, 0);
    // This reference is read again after make(), so the test also relies on the layout keeping the
    // group object in place.
    DataSGroup& data = static_cast<DataSGroup&>(mol.sgroups.getSGroup(label));
    ASSERT_FALSE(data.relative);
    // The molfile counts atoms from 1 and the molecule from 0, so the label's atoms 5 and 6 are 4
    // and 5 here. Their centre is (4.5, 0), and with the label at (4.5, 1) the offset is (0, 1).
    Vec2f old_centre = (xy(mol, 4) + xy(mol, 5)) * 0.5f;
    Vec2f offset = data.display_pos - old_centre;

    MoleculeLayout layout(mol, false);
    layout.make();

    // Atoms 4 and 5 (the group's second copy) now lie on 2 and 1.
    Vec2f centre = (xy(mol, 4) + xy(mol, 5)) * 0.5f;
    // Neither atom belongs to the collapsed chain 0-1-2-7, so the label has to follow the places
    // they get when the copies are spread back: the middle of the bond 1-2, plus the old offset.
    EXPECT_NEAR(centre.x + offset.x, data.display_pos.x, 1e-4);
    EXPECT_NEAR(centre.y + offset.y, data.display_pos.y, 1e-4);
}

TEST(MoleculeLayout, SmartFlagDrawsWithTheSmartGraph)
{
    Molecule mol;
    loadSmiles(mol, "CCO");
    MoleculeLayout layout(mol, true);
    layout.bond_length = 1.5f;
    layout.make();
    EXPECT_TRUE(mol.has_xyz);
    EXPECT_NEAR(1.5f, Vec3f::dist(mol.getAtomXyz(0), mol.getAtomXyz(1)), 1e-4);
    EXPECT_NEAR(1.5f, Vec3f::dist(mol.getAtomXyz(1), mol.getAtomXyz(2)), 1e-4);

    // bond_length is read anew by each make(), so the same object can now be made to fail. The
    // error type and its prefix belong to the smart graph, which proves which graph was drawing.
    layout.bond_length = 0;
    EXPECT_TARVIC_ERROR(layout.make(), MoleculeLayoutGraphSmart::Error, "layout_graph_smart: zero bond length");
}

// Reports cancellation at the first question, so the test needs no clock. Its message becomes the
// tail of the layout's error text.
class Cancelled : public CancellationHandler
{
public:
    bool isCancelled() override
    {
        return true;
    }
    const char* cancelledRequestMessage() override
    {
        return "query timed out";
    }
};

TEST(MoleculeLayout, RefinementPassesEndWithTheSessionsTimeLimit)
{
    Molecule mol;
    loadSmiles(mol, "CCCCCC(C)CC");
    // Installing a handler hands back the one it replaces, and the unique_ptr keeps that alive
    // until the end of the test. No handler is set on the layout itself, so the cancellation can
    // only come from the session.
    std::unique_ptr<CancellationHandler> previous = resetCancellationHandler(new Cancelled());
    MoleculeLayout layout(mol, false);
    layout.max_iterations = 0;
    try
    {
        layout.make();
        // ADD_FAILURE notes the failure and carries on; FAIL would return from the test before the
        // old handler is put back.
        ADD_FAILURE() << "no error";
    }
    catch (Exception& error)
    {
        EXPECT_STREQ("layout_graph: Molecule layout has been cancelled: query timed out", error.message());
    }
    // Reached whether or not make() threw. Without it, later layouts in this session would be
    // cancelled too. release() gives the ownership back to the session, so the unique_ptr does not
    // delete a handler that is in use again.
    resetCancellationHandler(previous.release());
}

// Bridged ring systems, each with the fault it once had or the choice it
// tests; all are drawn with bond length 1.
const struct BridgedCase
{
    const char* smiles;
    // Only shown in the trace of a failing case; each row goes through the same checks.
    const char* what;
} BRIDGED_CASES[] = {
    {"C1CC2CCC1C2", "norbornane (its bridge was drawn 1.9 long, across the ring)"},
    {"CC1(C)[CH]2CC[CH](C2)C1=C", "camphene: the free one-atom bridge may go inside"},
    {"CC1(C)C2CCC1(C)C(=O)C2", "camphor: the gem-dimethyl bridge stays outside"},
    {"CC1=CCC2CC1C2(C)C", "alpha-pinene, a bicyclo[3.1.1] system"},
    {"CC1CCC2CC1C2(C)C", "pinane: the ring with the gem-dimethyl bridge is drawn first"},
    {"CC1(C)[CH]2CC[C]1(C)C(=O)OC2=O", "bicyclo[3.2.1]: the substituted one-atom bridge stays outside"},
    {"CN1C2CCC1CC(C2)O", "tropine: the N-methyl bridge stays outside"},
    {"COC(=O)C1C2CC(Br)C(C2)C1C(=O)OC", "a norbornane whose two-atom bridges both carry substituents"},
    {"C1CC2CCC1CC2", "bicyclo[2.2.2]octane"},
    {"C1CC2CCCC(C1)C2", "bicyclo[3.3.1]nonane"},
    {"C1C2CC3CC1CC(C2)C3", "adamantane"},
    {"NC12CC3CC(CC(C3)C1)C2", "amantadine: the substituted bridgehead on the outline"},
    {"C[N+]12CN3CN(CN(C3)C1)C2", "a hexamine salt"},
};

// Bonds without a common atom that cross strictly inside both.
bool bondsCross(BaseMolecule& mol, int b1, int b2)
{
    const Edge& e1 = mol.getEdge(b1);
    const Edge& e2 = mol.getEdge(b2);
    if (e1.beg == e2.beg || e1.beg == e2.end || e1.end == e2.beg || e1.end == e2.end)
        return false;
    // Each bond is a start point plus a direction, and t and u are the fractions along the two
    // bonds where their lines meet. For (0,0)-(2,0) and (1,-1)-(1,1), r is (2,0), q is (0,2) and
    // den is 4; both numerators are 2, so t = u = 0.5 and the bonds cross in the middle.
    Vec2f a = xy(mol, e1.beg), r = xy(mol, e1.end) - a;
    Vec2f c = xy(mol, e2.beg), q = xy(mol, e2.end) - c;
    float den = Vec2f::cross(r, q);
    // Parallel bonds have no single meeting point, and dividing by a den near zero would give
    // meaningless fractions.
    if (fabsf(den) < 1e-6f)
        return false;
    float t = Vec2f::cross(c - a, q) / den;
    float u = Vec2f::cross(c - a, r) / den;
    // The margin of 0.001 at both ends keeps a bond that merely touches the other with its end
    // from counting as a crossing.
    return t > 0.001f && t < 0.999f && u > 0.001f && u < 0.999f;
}

// Each call uses a new molecule and a new layout, so two calls share nothing but the session. %a
// writes the floats without rounding, so two texts agree only when the coordinates do, bit for
// bit.
std::string drawBridged(const char* smiles)
{
    Molecule mol;
    loadSmiles(mol, smiles);
    MoleculeLayout layout(mol, false);
    layout.make();
    std::string text;
    char number[64];
    for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
    {
        snprintf(number, sizeof(number), "%a,%a;", (double)mol.getAtomXyz(a).x, (double)mol.getAtomXyz(a).y);
        text += number;
    }
    return text;
}

TEST(MoleculeLayout, BridgedRingSystemsWithoutCrossings)
{
    for (const BridgedCase& c : BRIDGED_CASES)
    {
        SCOPED_TRACE(std::string(c.smiles) + ", " + c.what);
        Molecule mol;
        loadSmiles(mol, c.smiles);
        MoleculeLayout layout(mol, false);
        layout.make();

        for (int b = mol.edgeBegin(); b != mol.edgeEnd(); b = mol.edgeNext(b))
        {
            const Edge& edge = mol.getEdge(b);
            float length = Vec2f::dist(xy(mol, edge.beg), xy(mol, edge.end));
            // A flat drawing of a bridged system cannot keep all bonds at 1, so half a bond either
            // way is allowed.
            EXPECT_GE(length, 0.5f) << "bond " << edge.beg << "-" << edge.end;
            EXPECT_LE(length, 1.5f) << "bond " << edge.beg << "-" << edge.end;
            for (int other = mol.edgeNext(b); other != mol.edgeEnd(); other = mol.edgeNext(other))
                EXPECT_FALSE(bondsCross(mol, b, other)) << "bonds " << b << " and " << other;
        }
        // Distances between unbonded atoms are what this adds, as bonded ones are already held to
        // at least 0.5 above.
        for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
            for (int other = mol.vertexNext(a); other != mol.vertexEnd(); other = mol.vertexNext(other))
                EXPECT_GE(Vec2f::dist(xy(mol, a), xy(mol, other)), 0.3f) << "atoms " << a << " and " << other;
    }
}

TEST(MoleculeLayout, BridgedLayoutsRepeatOnEveryThread)
{
    // Each thread has a session of its own, so it builds its own pattern
    // table; every drawing must still be the same to the last bit.
    std::vector<std::string> expected;
    // Drawn on the main thread before the others start, as the reference for all of them.
    for (const BridgedCase& c : BRIDGED_CASES)
        expected.push_back(drawBridged(c.smiles));

    const int thread_count = 4;
    // Both vectors get their full size before a thread starts, so no outer element moves while
    // threads run, and each thread writes only to the slots of its own t.
    std::vector<std::vector<std::string>> drawn(thread_count);
    std::vector<std::string> failures(thread_count);
    std::vector<std::thread> threads;
    // t is copied because the loop goes on changing it; drawn and failures are captured by
    // reference and outlive the threads, which are joined below.
    for (int t = 0; t < thread_count; t++)
        threads.emplace_back([t, &drawn, &failures]() {
            // An exception that leaves a thread's function ends the whole process, so the message
            // is stored and checked after the join.
            try
            {
                for (const BridgedCase& c : BRIDGED_CASES)
                    drawn[t].push_back(drawBridged(c.smiles));
            }
            catch (Exception& error)
            {
                failures[t] = error.message();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < thread_count; t++)
    {
        SCOPED_TRACE(t);
        // Checked before the drawings, so that a thread that stopped early shows its reason beside
        // the mismatch.
        EXPECT_EQ("", failures[t]);
        EXPECT_EQ(expected, drawn[t]);
    }
}

TEST(MoleculeLayout, LayoutsRepeat)
{
    std::string runs[2];
    // The reference matters, since the text has to end up in runs. Both passes use one session, so
    // the second can find tables that the first one built, and the drawing must not depend on
    // that.
    for (std::string& run : runs)
    {
        Molecule mol;
        loadSmiles(mol, "CN1CC[C@]23c4c5ccc(O)c4O[C@H]2[C@@H](O)C=C[C@H]3[C@H]1C5");
        MoleculeLayout layout(mol, false);
        layout.make();
        char text[64];
        for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
        {
            snprintf(text, sizeof(text), "%a,%a;", (double)mol.getAtomXyz(a).x, (double)mol.getAtomXyz(a).y);
            run += text;
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
}

} // namespace
} // namespace tarvic
