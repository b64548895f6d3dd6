// Tests of the structural edits of BaseMolecule: numbering of copies and
// merges, the carry-over of wedges, coordinates and S-groups, removal with
// its pruning of groups and attachment records, bond flips and collapse.
#include "molecule/base_molecule.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "molecule/molecule.h"
#include "molecule/tests/molecule_builder.h"
#include "molecule/tests/test_base_molecule.h"

namespace tarvic
{
namespace
{

using test::atom;
using test::buildMolecule;

using test::errorOf;
// Copies into a std::vector so that EXPECT_EQ can compare the array with a braced list and print
// both sides when they differ.
std::vector<int> toVector(const Array<int>& arr)
{
    return std::vector<int>(arr.ptr(), arr.ptr() + arr.size());
}

// Six carbons in a chain 0-1-...-5, then atoms 1, 3 and 4 removed: atoms 0,
// 2 and 5 remain, with no bond.
void buildHoledMolecule(TestMolecule& mol)
{
    // The element marks the original index: after the removals oxygen (8) still sits at 2 and
    // sulfur (16) at 5, so a test can tell from the atomic number where an atom went.
    buildMolecule(mol, {atom("C"), atom("N"), atom("O"), atom("C"), atom("C"), atom("S")}, {});
    // Removal does not shift the other atoms, so 1, 3 and 4 all name positions of the list above.
    for (int idx : {1, 3, 4})
        mol.removeAtom(idx);
}

TEST(BaseMoleculeCopy, CloneRenumbersWithoutHoles)
{
    TestMolecule source;
    buildHoledMolecule(source);
    source.name.readString("holed", true);

    TestMolecule copy;
    Array<int> vertices, mapping;
    copy.clone(source, &vertices, &mapping, 0);
    // The first output array lists the source index of each new atom, the second goes the other
    // way and has an entry for every source index, with -1 for a hole. Source atom 5 thus becomes
    // atom 2.
    EXPECT_EQ((std::vector<int>{0, 2, 5}), toVector(vertices));
    EXPECT_EQ((std::vector<int>{0, -1, 1, -1, -1, 2}), toVector(mapping));
    EXPECT_EQ(3, copy.vertexCount());
    // An end equal to the count means that the copy has no holes, while the source still ends at
    // 6.
    EXPECT_EQ(3, copy.vertexEnd());
    EXPECT_EQ(16, copy.getAtomNumber(2));
    EXPECT_STREQ("holed", copy.name.ptr());

    TestMolecule kept;
    kept.clone_KeepIndices(source, 0);
    // Here the holes are copied too: atom 5 stays 5, index 1 stays empty and the oxygen is still
    // found at 2.
    EXPECT_EQ(3, kept.vertexCount());
    EXPECT_TRUE(kept.hasVertex(5));
    EXPECT_FALSE(kept.hasVertex(1));
    EXPECT_EQ(8, kept.getAtomNumber(2));

    // Cloning with kept indices needs an empty target, because the indices could collide with
    // atoms already there; the second call on the same molecule must throw.
    EXPECT_NE(std::string::npos, errorOf([&] { kept.clone_KeepIndices(source, 0); }).find("non-empty"));
}

TEST(BaseMoleculeCopy, MergeAppendsAndMapsReactionValues)
{
    TestMolecule target, source;
    buildMolecule(target, {atom("C")}, {});
    buildMolecule(source, {atom("N"), atom("O")}, {{0, 1, 2}});
    // The values are set on source indices. The target already holds one atom, so source atoms 0
    // and 1 arrive as 1 and 2, and every check below has to look one position higher.
    source.aam_numbers[1] = 7;
    source.reacting_center[0] = 4;
    source.highlightAtom(0);

    Array<int> mapping;
    target.mergeWithMolecule(source, &mapping, 0);
    EXPECT_EQ((std::vector<int>{1, 2}), toVector(mapping));
    EXPECT_EQ(7, target.aam_numbers[2]);
    // The bond is looked up by its new atoms, so the check does not depend on the index the merge
    // gave it.
    EXPECT_EQ(4, target.reacting_center[target.findEdgeIndex(1, 2)]);
    EXPECT_TRUE(target.isAtomHighlighted(1));
    EXPECT_EQ(2, target.getBondOrder(target.findEdgeIndex(1, 2)));
}

TEST(BaseMoleculeCopy, NoXyzZeroesTheTargetsCoordinatesToo)
{
    TestMolecule target, source;
    buildMolecule(target, {atom("C").at(1, 2)}, {});
    buildMolecule(source, {atom("N").at(3, 4)}, {});

    target.mergeWithMolecule(source, nullptr, MERGE_NO_XYZ);
    // This atom belonged to the target and had x = 1 before the merge: the flag clears the
    // coordinates of the whole result, not only those of the atoms that arrive.
    EXPECT_EQ(0.f, target.getAtomXyz(0).x);
    EXPECT_EQ(0.f, target.getAtomXyz(1).x);

    TestMolecule plain;
    buildMolecule(plain, {atom("C").at(1, 2)}, {});
    plain.mergeWithMolecule(source, nullptr, 0);
    EXPECT_EQ(1.f, plain.getAtomXyz(0).x);
    EXPECT_EQ(3.f, plain.getAtomXyz(1).x);
    EXPECT_TRUE(plain.has_xyz);
}

TEST(BaseMoleculeCopy, WholeCloneKeepsWedgesAPartCopiesNone)
{
    TestMolecule source;
    buildMolecule(source, {atom("C"), atom("C"), atom("O"), atom("N")},
                  {{0, 1, 1, BOND_UP}, {1, 2, 1, BOND_DOWN}, {1, 3, 1, BOND_EITHER}});

    TestMolecule whole;
    whole.clone(source, nullptr, nullptr, 0);
    // The source has no removed bonds, so a whole clone gives each bond the same index and the
    // directions can be compared index by index.
    for (int i = source.edgeBegin(); i != source.edgeEnd(); i = source.edgeNext(i))
        EXPECT_EQ(source.getBondDirection(i), whole.getBondDirection(i));

    TestMolecule part;
    Array<int> vertices;
    vertices.push(0);
    vertices.push(1);
    vertices.push(2);
    // Both wedged bonds, 0-1 and 1-2, lie wholly inside the part, and still neither keeps its
    // direction: leaving out atom 3 is enough to drop all wedges.
    part.makeSubmolecule(source, vertices, nullptr, 0);
    for (int i = part.edgeBegin(); i != part.edgeEnd(); i = part.edgeNext(i))
        EXPECT_EQ(0, part.getBondDirection(i));
}

TEST(BaseMoleculeCopy, AttachmentsAndTemplatesFollowTheMapping)
{
    TestMolecule source;
    buildMolecule(source, {test::rsite(1), atom("C"), test::templateAtom("Ala"), atom("N")}, {{0, 1, 1}, {2, 3, 1}, {1, 2, 1}});
    source.setRSiteAttachmentOrder(0, 1, 0);
    source.addAttachmentPoint(1, 3);
    source.addAttachmentPoint(1, 1);
    source.setTemplateAtomAttachmentOrder(2, 3, "Al");
    source.setTemplateAtomAttachmentOrder(2, 1, "Br");
    source.rgroups.getRGroup(1).fragments.add(new TestMolecule());

    // A scrambled order makes sure that no index survives by accident: old atoms 3, 2, 0, 1 become
    // 0, 1, 2, 3, so the mapping read by old index is 2, 3, 1, 0.
    Array<int> vertices;
    for (int v : {3, 2, 0, 1})
        vertices.push(v);
    TestMolecule target;
    Array<int> mapping;
    target.makeSubmolecule(source, vertices, &mapping, 0);
    EXPECT_EQ((std::vector<int>{2, 3, 1, 0}), toVector(mapping));
    // Both sides of the record are translated: the R-site was atom 0 and is now 2, its attachment
    // atom was 1 and is now 3.
    EXPECT_EQ(3, target.getRSiteAttachmentPointByOrder(2, 0));
    // The two points of order 1 keep the sequence in which they were added, old atoms 3 and 1, now
    // 0 and 3.
    EXPECT_EQ(0, target.getAttachmentPoint(1, 0));
    EXPECT_EQ(3, target.getAttachmentPoint(1, 1));
    EXPECT_EQ(2, target.getTemplateAtomAttachmentPointsCount(1));
    Array<char> name;
    name.readString("Br", true);
    EXPECT_EQ(3, target.getTemplateAtomAttachmentPointById(1, name));
    EXPECT_EQ(1, target.rgroups.getRGroupCount());

    TestMolecule skipped;
    skipped.makeSubmolecule(source, vertices, nullptr,
                            MERGE_NO_RGROUPS | MERGE_NO_ATTACHMENT_POINTS | MERGE_NO_TEMPLATE_ATT_POINTS);
    // With the records skipped, a lookup by order answers -1 and the counts are 0, although the
    // atoms themselves are copied as before.
    EXPECT_EQ(-1, skipped.getRSiteAttachmentPointByOrder(2, 0));
    EXPECT_EQ(0, skipped.attachmentPointCount());
    EXPECT_EQ(0, skipped.getTemplateAtomAttachmentPointsCount(1));
    EXPECT_EQ(0, skipped.rgroups.getRGroupCount());
}

// C0-C1-C2-C3 with groups: slot 0 a child (atoms 2, 3) of slot 2 (atom 3),
// slot 1 on atom 0 only, slot 3 a superatom on atoms 1, 2 with an attachment
// point 2 leaving 0 and a bond connection on 0-1.
class SGroupFixture : public ::testing::Test
{
protected:
    // Builds the groups by slot, and the tests address them by these slot numbers. The child
    // refers to its parent twice, by slot (parent_index 2) and by identifier (parent_id 5), so the
    // tests can see which of the two links an edit updates.
    void SetUp() override
    {
        buildMolecule(mol, {atom("C"), atom("C"), atom("C"), atom("C")}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
        MoleculeSGroups& sg = mol.sgroups;
        SGroup& child = sg.getSGroup(sg.addSGroup(SGroup::SG_TYPE_GEN));
        child.atoms.push(2);
        child.atoms.push(3);
        child.bonds.push(2);
        // Slot 2 does not exist yet at this point; the link becomes valid when the third group is
        // added below.
        child.parent_index = 2;
        child.parent_id = 5;
        SGroup& lone = sg.getSGroup(sg.addSGroup(SGroup::SG_TYPE_DAT));
        lone.atoms.push(0);
        SGroup& parent = sg.getSGroup(sg.addSGroup(SGroup::SG_TYPE_GEN));
        parent.atoms.push(3);
        parent.id = 5;
        // No group of the molecule has the identifier 9. It serves as a recognizable value that
        // the child must take over when this parent is removed.
        parent.parent_id = 9;
        // The downcast relies on the type passed to addSGroup: a group added as SG_TYPE_SUP is a
        // Superatom.
        Superatom& sup = static_cast<Superatom&>(sg.getSGroup(sg.addSGroup(SGroup::SG_TYPE_SUP)));
        sup.atoms.push(1);
        sup.atoms.push(2);
        sup.label.readString("Me", true);
        sup.seq_id = 4;
        Superatom::_AttachmentPoint& point = sup.attachment_points.at(sup.attachment_points.add());
        point.atom = 1;
        point.leaving_atom = 0;
        // The connection names its bond by index: bond 0 joins atoms 0 and 1, so it crosses from
        // the group's atom 1 to the outside.
        sup.bond_connections.push(Superatom::_BondConnection{0, Vec2f(1, 0)});
    }

    // Returns a reference to one array owned by the fixture, so each call overwrites the list of
    // the call before. Use the result at once and do not hold two of them.
    Array<int>& vertices(std::initializer_list<int> list)
    {
        _vertices.clear();
        for (int v : list)
            _vertices.push(v);
        return _vertices;
    }

    Array<int> _vertices;

    TestMolecule mol;
};

TEST_F(SGroupFixture, PartialCopyMapsParentIndices)
{
    TestMolecule part;
    // Atoms 1, 2, 3 become 0, 1, 2. Atom 0 is left out, and with it bond 0-1 and everything that
    // refers to either.
    part.makeSubmolecule(mol, vertices({1, 2, 3}), nullptr, 0);

    // Slot 1 held atom 0 only and is dropped, so the parent moves to slot 1.
    ASSERT_EQ(3, part.sgroups.getSGroupCount());
    SGroup& child = part.sgroups.getSGroup(0);
    EXPECT_EQ(1, child.parent_index);
    // The stored identifier of the parent is copied unchanged, while the parent's own id comes out
    // as 0 below. In a partial copy only parent_index still leads to the parent.
    EXPECT_EQ(5, child.parent_id);
    EXPECT_EQ((std::vector<int>{1, 2}), toVector(child.atoms));
    EXPECT_EQ(1, child.bonds.size());
    EXPECT_EQ(0, part.sgroups.getSGroup(1).id);

    Superatom& sup = static_cast<Superatom&>(part.sgroups.getSGroup(2));
    EXPECT_STREQ("Me", sup.label.ptr());
    // The source had 4 here; a partial copy resets the sequence number to -1.
    EXPECT_EQ(-1, sup.seq_id);
    EXPECT_EQ(0, sup.bond_connections.size());
    const Superatom::_AttachmentPoint& point = sup.attachment_points[sup.attachment_points.begin()];
    // An attachment point survives as long as its own atom does (old 1, now 0). Losing only the
    // leaving atom, old 0, turns that field into -1 and keeps the point.
    EXPECT_EQ(0, point.atom);
    EXPECT_EQ(-1, point.leaving_atom);
}

TEST_F(SGroupFixture, MergeIntoANonEmptyMoleculeShiftsParentIndices)
{
    TestMolecule target;
    buildMolecule(target, {atom("O")}, {});
    target.sgroups.getSGroup(target.sgroups.addSGroup(SGroup::SG_TYPE_GEN)).atoms.push(0);

    target.mergeWithMolecule(mol, nullptr, 0);
    ASSERT_EQ(5, target.sgroups.getSGroupCount());
    // The target's own group holds slot 0, so the merged groups move up by one: the child is now
    // in slot 1 and its parent link goes from 2 to 3.
    EXPECT_EQ(3, target.sgroups.getSGroup(1).parent_index);
    // This is the old slot 2, which has no parent by index. The -1 must stay as it is; adding the
    // shift to it would give 0 and hang the group under the target's own group.
    EXPECT_EQ(-1, target.sgroups.getSGroup(3).parent_index);
}

TEST_F(SGroupFixture, AnAncestorsAtomKeepsAGroup)
{
    TestMolecule part;
    part.makeSubmolecule(mol, vertices({3}), nullptr, 0);
    // The child keeps atom 3; a group is also kept by its parent's atoms.
    EXPECT_EQ(2, part.sgroups.getSGroupCount());

    // With its own atoms and bonds gone, the child can be kept only through its parent, which
    // still holds atom 3.
    mol.sgroups.getSGroup(0).atoms.clear();
    mol.sgroups.getSGroup(0).bonds.clear();
    // The result of the first call is still in the part. The count of 2 below, not 4, shows that
    // makeSubmolecule replaces the old content instead of appending to it.
    part.makeSubmolecule(mol, vertices({3}), nullptr, 0);
    ASSERT_EQ(2, part.sgroups.getSGroupCount());
    EXPECT_EQ(0, part.sgroups.getSGroup(0).atoms.size());
}

TEST_F(SGroupFixture, RemovingAGroupsAtomsRemovesItAndReparentsChildren)
{
    // Gives the parent a parent of its own, so that the child has a grandparent to move to: slot 1
    // by index and 9 by identifier.
    mol.sgroups.getSGroup(2).parent_index = 1;
    // Atom 3 was the only atom of slot 2, so that group goes. The child also loses atom 3 and bond
    // 2-3 but lives on with atom 2.
    mol.removeAtom(3);

    EXPECT_FALSE(mol.sgroups.hasSGroup(2));
    SGroup& child = mol.sgroups.getSGroup(0);
    EXPECT_EQ(9, child.parent_id);
    EXPECT_EQ(1, child.parent_index);
    EXPECT_EQ((std::vector<int>{2}), toVector(child.atoms));
    EXPECT_EQ(0, child.bonds.size());

    // Empties slot 1, which goes as well. The superatom still has atoms 1 and 2 and loses only
    // what touched atom 0: the connection over bond 0-1 and the leaving atom of its point.
    mol.removeAtom(0);
    EXPECT_FALSE(mol.sgroups.hasSGroup(1));
    Superatom& sup = static_cast<Superatom&>(mol.sgroups.getSGroup(3));
    EXPECT_EQ(0, sup.bond_connections.size());
    EXPECT_EQ(-1, sup.attachment_points[sup.attachment_points.begin()].leaving_atom);

    // Now the point's own atom goes, so the whole point is removed. The group stays because of
    // atom 2, which is also why the reference taken above can still be read.
    mol.removeAtom(1);
    EXPECT_EQ(0, sup.attachment_points.size());
}

TEST_F(SGroupFixture, RemovalWithoutIdReparentsByIndexOnly)
{
    // A root without id must not adopt the groups whose parent_id is 0.
    mol.sgroups.getSGroup(2).id = 0;
    // The child now has the same parent_id as a group without an identifier, yet its real parent
    // is slot 2, by index.
    mol.sgroups.getSGroup(0).parent_id = 0;
    mol.removeSGroup(1);
    EXPECT_EQ(0, mol.sgroups.getSGroup(0).parent_id);
    // Had the removed group been matched by its 0, the child would have been taken for its child
    // and lost this link.
    EXPECT_EQ(2, mol.sgroups.getSGroup(0).parent_index);

    // Unlike removeSGroup, this also deletes the atoms of the group, here atom 3. The group had no
    // parent by index, so the child becomes a root.
    mol.removeSGroupWithBasis(2);
    EXPECT_FALSE(mol.hasVertex(3));
    EXPECT_EQ(-1, mol.sgroups.getSGroup(0).parent_index);
}

TEST_F(SGroupFixture, RemovingABondKeepsEveryGroup)
{
    // Groups are held by their atoms, not by their bonds: the child loses its only bond, 2-3, and
    // all four groups remain.
    mol.removeBond(2);
    EXPECT_EQ(4, mol.sgroups.getSGroupCount());
    EXPECT_EQ(0, mol.sgroups.getSGroup(0).bonds.size());
    mol.removeBond(0);
    EXPECT_EQ(0, static_cast<Superatom&>(mol.sgroups.getSGroup(3)).bond_connections.size());
}

TEST_F(SGroupFixture, FlipBondMovesWedgeGroupsAndConnections)
{
    // 0-1 becomes 0-3.
    mol.setBondDirection(0, BOND_UP);
    // Puts the bond into a group's list as well, so that the flip has two kinds of reference to
    // update: this list and the superatom's connection.
    mol.sgroups.getSGroup(1).bonds.push(0);
    mol.flipBond(0, 1, 3);

    // The bond is searched by its atoms because the flip may give it another index; the group list
    // and the connection must both name whatever index it has now.
    int new_bond = mol.findEdgeIndex(0, 3);
    ASSERT_NE(-1, new_bond);
    EXPECT_EQ(-1, mol.findEdgeIndex(0, 1));
    // The old bond was set to BOND_UP above; the new one has no direction.
    EXPECT_EQ(0, mol.getBondDirection(new_bond));
    EXPECT_EQ((std::vector<int>{new_bond}), toVector(mol.sgroups.getSGroup(1).bonds));
    Superatom& sup = static_cast<Superatom&>(mol.sgroups.getSGroup(3));
    EXPECT_EQ(new_bond, sup.bond_connections[0].bond);
}

TEST(BaseMoleculeRemoval, FreedAtomIsListedNowhere)
{
    TestMolecule mol;
    buildMolecule(mol, {test::rsite(1), atom("C"), test::templateAtom("Ala"), atom("N")}, {{0, 1, 1}, {2, 3, 1}});
    // The same atom is listed twice under order 1 and again, below, at the R-site and the template
    // atom. Removing it must clear every one of these entries, not just the first match.
    mol.addAttachmentPoint(1, 3);
    mol.addAttachmentPoint(1, 3);
    mol.addAttachmentPoint(2, 1);
    mol.setRSiteAttachmentOrder(0, 3, 0);
    mol.setRSiteAttachmentOrder(0, 1, 1);
    mol.setTemplateAtomAttachmentOrder(2, 3, "Al");
    mol.setTemplateAtomAttachmentOrder(2, 1, "Br");

    mol.removeAtom(3);
    // The new atom takes the freed index 3. That is what makes a forgotten record harmful: it
    // would silently refer to this unrelated carbon. The assertion comes first because the checks
    // below mean nothing with another index.
    int reused = mol.addAtom(6);
    ASSERT_EQ(3, reused);
    Array<int> orders;
    mol.getAttachmentIndicesForAtom(reused, orders);
    EXPECT_EQ(0, orders.size());
    EXPECT_EQ(1, mol.getAttachmentPoint(2, 0));
    // The orders of an R-site are fixed positions: order 0 becomes empty and order 1 keeps its
    // atom instead of moving down.
    EXPECT_EQ(-1, mol.getRSiteAttachmentPointByOrder(0, 0));
    EXPECT_EQ(1, mol.getRSiteAttachmentPointByOrder(0, 1));
    // The list of a template atom closes up instead: one entry is left and it is found at position
    // 0.
    EXPECT_EQ(1, mol.getTemplateAtomAttachmentPointsCount(2));
    EXPECT_EQ(1, mol.getTemplateAtomAttachmentPoint(2, 0));

    // This time the owner of the records goes, not an atom they refer to; the plain carbon that
    // reuses index 0 must not inherit the attachment at order 1.
    mol.removeAtom(0);
    EXPECT_EQ(0, mol.addAtom(6));
    EXPECT_EQ(-1, mol.getRSiteAttachmentPointByOrder(0, 1));
}

TEST(BaseMoleculeRemoval, ReusedIndexOfAnAttachmentAtomGetsItsOwnHydrogens)
{
    Molecule mol;
    buildMolecule(mol, {atom("C"), atom("O")}, {});
    mol.addAttachmentPoint(1, 1);
    mol.removeAtom(1);

    int reused = mol.addAtom(6);
    ASSERT_EQ(1, reused);
    Array<int> orders;
    mol.getAttachmentIndicesForAtom(reused, orders);
    EXPECT_EQ(0, orders.size());
    // A carbon without bonds fills its valence of 4 with four hydrogens; nothing of the removed
    // oxygen or its attachment point may count against it.
    EXPECT_EQ(4, mol.getImplicitH(reused));
}

TEST(BaseMoleculeCopy, MoleculeCloneKeepsOrders)
{
    Molecule source;
    buildMolecule(source, {atom("C"), atom("C"), atom("O")}, {{0, 1, 2}, {1, 2, 1}});
    Molecule copy;
    copy.clone(source, nullptr, nullptr, 0);
    EXPECT_EQ(2, copy.getBondOrder(copy.findEdgeIndex(0, 1)));
    EXPECT_EQ(8, copy.getAtomNumber(2));
    // The oxygen has one single bond, which leaves one of its two valences for a hydrogen.
    EXPECT_EQ(1, copy.getImplicitH(2));
}

// F0-C1(Cl2)=C3-Br4 drawn flat: F and Br above the double bond, Cl below.
TEST(BaseMoleculeRemoval, RemovedSubstituentBondResortsTheParity)
{
    Molecule mol;
    buildMolecule(mol, {atom("F").at(-0.5f, 0.8f), atom("C").at(0, 0), atom("Cl").at(-0.5f, -0.8f), atom("C").at(1, 0),
                        atom("Br").at(1.5f, 0.8f)},
                  {{0, 1, 1}, {1, 2, 1}, {1, 3, 2}, {3, 4, 1}});
    mol.cis_trans.build(nullptr);
    int double_bond = mol.findEdgeIndex(1, 3);
    // Parity compares the lowest-numbered substituent of each end: F0 and Br4 both lie above the
    // double bond, hence CIS.
    ASSERT_EQ(MoleculeCisTrans::CIS, mol.cis_trans.getParity(double_bond));

    // Without F0 the lowest substituent on that end is Cl2, which lies below the bond while Br4 is
    // above. The same drawing is now TRANS, so the stored parity has to change although no atom
    // moved.
    mol.removeBond(mol.findEdgeIndex(0, 1));
    int kept = mol.cis_trans.getParity(double_bond);

    Molecule rebuilt;
    // Kept indices let double_bond name the same bond in both molecules; the parity rebuilt from
    // coordinates is the reference for the one updated by the removal.
    rebuilt.clone_KeepIndices(mol, 0);
    rebuilt.cis_trans.build(nullptr);
    EXPECT_EQ(rebuilt.cis_trans.getParity(double_bond), kept);
    EXPECT_EQ(MoleculeCisTrans::TRANS, kept);

    // Without any substituent left on one end the parity goes.
    mol.removeBond(mol.findEdgeIndex(1, 2));
    EXPECT_EQ(0, mol.cis_trans.getParity(double_bond));
    // Even the index of a bond that no longer exists must read as no parity, so that a bond
    // reusing it starts without one.
    mol.removeBond(double_bond);
    EXPECT_EQ(0, mol.cis_trans.getParity(double_bond));
}

// Everything a copy carries, by index: atoms with coordinates, reaction
// values and highlights, bonds in index order, stereocentres and cis-trans.
std::string describeCopy(Molecule& mol)
{
    // Writing everything into one text lets a single EXPECT_EQ compare two copies, and a failure
    // shows the differing line. Indices are part of the text, so copies with the same structure
    // but another numbering count as different.
    std::string d;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        d += "a" + std::to_string(v) + ":" + std::to_string(mol.getAtomNumber(v)) + "@" +
             std::to_string(mol.getAtomXyz(v).x) + " aam" + std::to_string(mol.aam_numbers[v]) +
             (mol.isAtomHighlighted(v) ? " hl" : "") + "\n";
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        d += "b" + std::to_string(e) + ":" + std::to_string(edge.beg) + "-" + std::to_string(edge.end) + " o" +
             std::to_string(mol.getBondOrder(e)) + " rc" + std::to_string(mol.reacting_center[e]) +
             (mol.isBondHighlighted(e) ? " hl" : "") + " ct" + std::to_string(mol.cis_trans.getParity(e));
        // The four substituents are written only for a bond with parity; without one they carry no
        // configuration to compare.
        if (mol.cis_trans.getParity(e) != 0)
            for (int k = 0; k < 4; k++)
                d += " " + std::to_string(mol.cis_trans.getSubstituents(e)[k]);
        d += "\n";
    }
    for (int i = mol.stereocenters.begin(); i != mol.stereocenters.end(); i = mol.stereocenters.next(i))
    {
        int atom_idx, type, group, pyramid[4];
        mol.stereocenters.get(i, atom_idx, type, group, pyramid);
        d += "s" + std::to_string(atom_idx) + ":" + std::to_string(type);
        for (int k = 0; k < 4; k++)
            d += " " + std::to_string(pyramid[k]);
        d += "\n";
    }
    return d;
}

// F0-C1(Cl2)=C3(Br4)-C5(N6)(O7): a cis-trans bond and a stereocentre, bonds
// added out of atom order; `tail` more carbons chained on after them.
void buildStereoMolecule(Molecule& mol, int tail)
{
    // Bond 0 is 5-6 and bond 2 is 0-1, so walking the bonds by index and walking them by atom meet
    // them in different orders. A copy that numbered its bonds in the order met would be noticed.
    buildMolecule(mol,
                  {atom("F").at(-0.5f, 0.8f), atom("C").at(0, 0), atom("Cl").at(-0.5f, -0.8f), atom("C").at(1, 0),
                   atom("Br").at(1.5f, 0.8f), atom("C").at(1.5f, -0.8f), atom("N").at(2.5f, -0.8f),
                   atom("O").at(1.5f, -1.8f)},
                  {{5, 6, 1}, {1, 3, 2}, {0, 1, 1}, {3, 4, 1}, {1, 2, 1}, {3, 5, 1}, {5, 7, 1}});
    for (int i = 0; i < tail; i++)
    {
        int v = mol.addAtom(6);
        mol.setAtomXyz(v, 3.f + i, 0, 0);
        // The first tail carbon hangs on the nitrogen, atom 6, and each later one on the carbon
        // before it; with a tail of 3 the new atoms are 8, 9 and 10.
        mol.addBond(i == 0 ? 6 : v - 1, v, 1);
    }
    mol.cis_trans.build(nullptr);
    // Atom 5 has the three neighbours 3, 6 and 7; -1 fills the fourth position, for which there is
    // no atom.
    int pyramid[4] = {3, 6, 7, -1};
    mol.stereocenters.add(5, MoleculeStereocenters::STEREO_ABS, 0, pyramid);
    // The array is first brought to one entry per atom index, since the loop below writes by
    // index. The values 10 + v differ for each atom, so a swapped mapping shows up.
    mol.aam_numbers.expandFill(mol.vertexEnd(), 0);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        mol.aam_numbers[v] = 10 + v;
    mol.reacting_center.expandFill(mol.edgeEnd(), 0);
    mol.reacting_center[mol.findEdgeIndex(3, 5)] = 4;
    mol.highlightAtom(3);
    mol.highlightBond(mol.findEdgeIndex(1, 3));
}

// A part of a large molecule is copied by walking the part, of a small one
// by walking the whole: both give the same copy.
TEST(BaseMoleculeCopy, PartOfALargeMoleculeCopiesAsOfASmallOne)
{
    // Eight atoms against 108: the same parts are a large share of the first molecule and a small
    // one of the second, so the two ways of copying are both used.
    Molecule small, large;
    buildStereoMolecule(small, 0);
    buildStereoMolecule(large, 100);
    // Guards the test itself: without a parity in the source, the comparison of cis-trans data
    // would pass with nothing to compare.
    ASSERT_NE(0, small.cis_trans.getParity(small.findEdgeIndex(1, 3)));

    const std::vector<int> parts[] = {{5, 3, 1, 0, 7, 2, 4, 6}, {7, 3, 1, 5, 6, 0}, {6, 5, 3, 5}, {2, 1, 3, 4}};
    for (const std::vector<int>& part : parts)
    {
        Array<int> vertices;
        // The third part names atom 5 twice; only its first occurrence is passed on, so the list
        // becomes 6, 5, 3.
        for (int v : part)
            if (vertices.find(v) == -1)
                vertices.push(v);
        Molecule from_small, from_large;
        from_small.makeSubmolecule(small, vertices, nullptr, 0);
        from_large.makeSubmolecule(large, vertices, nullptr, 0);
        SCOPED_TRACE(describeCopy(from_small));
        EXPECT_EQ(describeCopy(from_small), describeCopy(from_large));
    }

    // The stereo data comes along where the part keeps it.
    Array<int> all;
    for (int v : {5, 3, 1, 0, 7, 2, 4, 6})
        all.push(v);
    Molecule copy;
    copy.makeSubmolecule(large, all, nullptr, 0);
    // Equal texts could also mean that both copies lost the data, so the counts are checked:
    // centre 5, double bond 1-3, highlighted atom 3 and highlighted bond 1-3, one of each.
    EXPECT_EQ(1, copy.stereocenters.size());
    EXPECT_EQ(1, copy.cis_trans.count());
    EXPECT_EQ(1, copy.countHighlightedAtoms());
    EXPECT_EQ(1, copy.countHighlightedBonds());
}

// Removal rebuilds cis-trans from the molecule itself: a bond whose stored
// substituents are out of order anywhere in the molecule comes back sorted
// with the parity that keeps its configuration.
TEST(BaseMoleculeRemoval, AnyRemovalSortsEveryCisTransBond)
{
    Molecule mol;
    buildStereoMolecule(mol, 3);
    int double_bond = mol.findEdgeIndex(1, 3);
    int parity = mol.cis_trans.getParity(double_bond);
    ASSERT_NE(0, parity);
    int subst[4];
    // The values are copied out before add replaces the stored ones; they are also the expected
    // result at the end.
    for (int k = 0; k < 4; k++)
        subst[k] = mol.cis_trans.getSubstituents(double_bond)[k];
    // Exchanging the two substituents of one end reverses the parity, and 3 - parity exchanges the
    // two nonzero values. Together they describe the same configuration in unsorted form, which
    // the removal has to sort back.
    int swapped[4] = {subst[1], subst[0], subst[2], subst[3]};
    mol.cis_trans.add(double_bond, swapped, 3 - parity);

    mol.removeAtom(10); // the end of the tail, far from the double bond
    EXPECT_EQ(parity, mol.cis_trans.getParity(double_bond));
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(subst[k], mol.cis_trans.getSubstituents(double_bond)[k]) << k;

    // A bond without parity keeps its unknown mark.
    mol.cis_trans.ignore(double_bond);
    // Atom 9 is the end of the tail now that 10 is gone, again far from the double bond.
    mol.removeAtom(9);
    EXPECT_EQ(0, mol.cis_trans.getParity(double_bond));
    EXPECT_TRUE(mol.cis_trans.isIgnored(double_bond));
}

TEST(BaseMoleculeFusion, PlainAtomsJoinTheirNeighbours)
{
    // N0-C1 and C2(-O3)-S4: fusing 1 and 2 gives N-C(-O)-S.
    Molecule mol;
    buildMolecule(mol, {atom("N"), atom("C"), atom("C"), atom("O"), atom("S")}, {{0, 1, 1}, {2, 3, 2}, {2, 4, 1}});
    // The first atom survives and its index is returned; the second one hands over its bonds and
    // is deleted.
    EXPECT_EQ(1, mol.mergeAtoms(1, 2));
    EXPECT_FALSE(mol.hasVertex(2));
    // One neighbour of its own, N0, plus O3 and S4 from the removed atom. The double bond to the
    // oxygen keeps its order.
    EXPECT_EQ(3, mol.getVertex(1).degree());
    EXPECT_EQ(2, mol.getBondOrder(mol.findEdgeIndex(1, 3)));

    // A lone atom just goes.
    int lone = mol.addAtom(7);
    EXPECT_EQ(1, mol.mergeAtoms(1, lone));
    EXPECT_FALSE(mol.hasVertex(lone));
}

TEST(BaseMoleculeFusion, StereocentreNeedsAFreePyramidPosition)
{
    // C0 with F1, Cl2, Br3 (and I4 when full); O5-N6 brings one bond.
    for (bool full : {false, true})
    {
        SCOPED_TRACE(full ? "full pyramid" : "free position");
        Molecule mol;
        buildMolecule(mol, {atom("C"), atom("F"), atom("Cl"), atom("Br"), atom("I"), atom("O"), atom("N")},
                      {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {5, 6, 1}});
        if (full)
            mol.addBond(0, 4, 1);
        // The -1 is the free position that can take N6, the neighbour the fused atom brings along;
        // with I4 there as a fourth neighbour no place is left.
        const int pyramid[4] = {1, 2, 3, full ? 4 : -1};
        mol.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, pyramid);
        int revision = mol.getEditRevision();

        int result = mol.mergeAtoms(0, 5);
        if (full)
        {
            // A refused fusion returns -1 and leaves both atoms and the stereocentre in place.
            EXPECT_EQ(-1, result);
            EXPECT_TRUE(mol.hasVertex(5));
            EXPECT_TRUE(mol.stereocenters.exists(0));
            // The revision advances by one even though the fusion was refused, so a new revision
            // does not prove that the structure changed.
            EXPECT_EQ(revision + 1, mol.getEditRevision());
        }
        else
        {
            EXPECT_EQ(0, result);
            EXPECT_FALSE(mol.hasVertex(5));
            EXPECT_NE(-1, mol.findEdgeIndex(0, 6));
        }
    }
}

// a-c1-c2-c3-b with a multiple group of three CH2 copies (c1, c2, c3).
class CollapseFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildMolecule(mol, {atom("N"), atom("C"), atom("C"), atom("C"), atom("O")}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 2}});
        group = mol.sgroups.addSGroup(SGroup::SG_TYPE_MUL);
        MultipleGroup& mul = static_cast<MultipleGroup&>(mol.sgroups.getSGroup(group));
        for (int a : {1, 2, 3})
            mul.atoms.push(a);
        // The parent atoms are the copy that remains after the collapse; with a multiplier of 3,
        // one parent atom stands for the three atoms listed.
        mul.parent_atoms.push(1);
        mul.multiplier = 3;
    }

    TestMolecule mol;
    int group = -1;
};

TEST_F(CollapseFixture, ContractsOntoTheFirstCopy)
{
    RedBlackMap<int, int> atom_map, bond_map_inv;
    BaseMolecule::collapse(mol, group, atom_map, bond_map_inv);

    EXPECT_EQ(3, mol.vertexCount());
    EXPECT_FALSE(mol.hasVertex(2));
    EXPECT_FALSE(mol.hasVertex(3));
    // Bond 3-4 led out of the last copy. As atom 3 is folded onto atom 1, it becomes 1-4 and keeps
    // its double order.
    int new_bond = mol.findEdgeIndex(1, 4);
    ASSERT_NE(-1, new_bond);
    EXPECT_EQ(2, mol.getBondOrder(new_bond));
    // What remains is 0-1 and 1-4; the bonds between the copies, 1-2 and 2-3, disappear.
    EXPECT_EQ(2, mol.edgeCount());
    EXPECT_EQ(1, bond_map_inv.size());
    // The map leads from the new bond to the index of the old one. Bond 0-1 was not replaced, so
    // it has no entry and the size is 1.
    EXPECT_EQ(3, bond_map_inv.at(new_bond));
    EXPECT_EQ(1, atom_map.at(3));

    MultipleGroup& mul = static_cast<MultipleGroup&>(mol.sgroups.getSGroup(group));
    EXPECT_EQ((std::vector<int>{1}), toVector(mul.atoms));
    // The group now holds nothing but its parent atoms, so there is nothing left to fold and a
    // second call is an error, not a silent no-op.
    EXPECT_EQ("molecule: The group is already collapsed or invalid", errorOf([&] { BaseMolecule::collapse(mol, group); }));
}

TEST(BaseMoleculeCollapse, ConcreteMoleculeGetsTheOldBondsOrderAndTopology)
{
    Molecule mol;
    buildMolecule(mol, {atom("N"), atom("C"), atom("C"), atom("C"), atom("O")}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 2}});
    MultipleGroup& mul = static_cast<MultipleGroup&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_MUL)));
    for (int a : {1, 2, 3})
        mul.atoms.push(a);
    mul.parent_atoms.push(1);
    mul.multiplier = 3;

    BaseMolecule::collapse(mol);
    int new_bond = mol.findEdgeIndex(1, 4);
    ASSERT_NE(-1, new_bond);
    // The surviving atom takes the end that atom 3 had in the old bond, so the direction from beg
    // to end is preserved.
    EXPECT_EQ(1, mol.getEdge(new_bond).beg);
    EXPECT_EQ(2, mol.getBondOrder(new_bond));
    EXPECT_EQ(2, mol.getEdgeTopology(new_bond));
    // The double bond uses both valences of the oxygen. Had the order been lost and become single,
    // one hydrogen would appear here.
    EXPECT_EQ(0, mol.getImplicitH(4));
}

TEST_F(CollapseFixture, Errors)
{
    int other = mol.sgroups.addSGroup(SGroup::SG_TYPE_GEN);
    mol.sgroups.getSGroup(other).atoms.push(0);
    EXPECT_EQ("molecule: The group is wrong type", errorOf([&] { BaseMolecule::collapse(mol, other); }));

    RedBlackMap<int, int> atom_map, bond_map_inv;
    // The caller's map already sends atom 2 to atom 4, while the group folds it onto atom 1; the
    // contradiction must be reported.
    atom_map.insert(2, 4);
    EXPECT_EQ("molecule: Invalid mapping in MultipleGroup::collapse",
              errorOf([&] { BaseMolecule::collapse(mol, group, atom_map, bond_map_inv); }));

    // Without a group argument the call collapses the multiple group and passes over the generic
    // one that raised the error above. Atoms 2 and 3 go, which leaves 3 of 5, so the failed calls
    // before did not spoil the molecule.
    BaseMolecule::collapse(mol);
    EXPECT_EQ(3, mol.vertexCount());
}

} // namespace
} // namespace tarvic
