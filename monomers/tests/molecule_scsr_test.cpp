// Template atoms to the full structure, superatoms to template groups, and
// HELM monomers to template fragments.
#include <gtest/gtest.h>

#include <set>

#include "base/string_pool.h"
#include "formats/molfile_saver.h"
#include "monomers/molecule_scsr.h"
#include "monomers/tests/scsr_fixtures.h"

using namespace tarvic;
using namespace scsr_test;

namespace
{

// Returns pool indices in pool order, not references. AminoAcidGetsBaseSuperatomCapsAndPoints
// relies on that order when it takes the first leaving group for the hydrogen and the second for
// the oxygen.
std::vector<int> superatomsOfClass(BaseMolecule& mol, const char* cls)
{
    std::vector<int> found;
    for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
    {
        SGroup& sg = mol.sgroups.getSGroup(i);
        // The type must be tested before the cast: static_cast is unchecked, and class_name
        // belongs to Superatom, not to SGroup.
        if (sg.type == SGroup::SG_TYPE_SUP && text(static_cast<Superatom&>(sg).class_name) == cls)
            found.push_back(i);
    }
    return found;
}

// The downcast is unchecked, so idx must belong to a SUP group. The result refers to the
// molecule's own object, so edits made through it change the molecule.
Superatom& superatom(BaseMolecule& mol, int idx)
{
    return static_cast<Superatom&>(mol.sgroups.getSGroup(idx));
}

// Returns the first match, so labels must be unique within the molecule for a reliable lookup. A
// miss throws instead of returning a null, which lets callers bind the result to a reference
// straight away.
Superatom& superatomLabelled(BaseMolecule& mol, const char* label)
{
    for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
    {
        SGroup& sg = mol.sgroups.getSGroup(i);
        if (sg.type == SGroup::SG_TYPE_SUP && text(static_cast<Superatom&>(sg).label) == label)
            return static_cast<Superatom&>(sg);
    }
    throw Exception("no superatom %s", label);
}

// Maps a point id to the index of the atom that carries it, or -1 when the id is absent. Test for
// -1 before using the result as an atom index.
int pointAtom(Superatom& sa, const char* id)
{
    for (int j = sa.attachment_points.begin(); j != sa.attachment_points.end(); j = sa.attachment_points.next(j))
        if (text(sa.attachment_points[j].point_id) == id)
            return sa.attachment_points[j].atom;
    return -1;
}

// Comparing as sets leaves out the order of the indices. It also folds duplicates, so an atom or
// bond listed twice goes unnoticed unless the size is checked as well.
std::set<int> asSet(const Array<int>& a)
{
    return std::set<int>(a.ptr(), a.ptr() + a.size());
}

// Gly (template atom 1, "Br" towards Ala) bonded to Ala (template atom 2,
// "Al" towards Gly), inside a repeating unit around Ala.
Ctab glyAla()
{
    Ctab c;
    // ATTCHORD=(2 2 Br) reads as two values following, neighbour atom 2, point "Br". Molfile atom
    // numbers start at 1 but molecule indices start at 0, so Ala is atom 2 here and index 1 in the
    // tests.
    c.atoms = {"1 Gly 1.5 2.5 0 0 CLASS=AA SEQID=1 ATTCHORD=(2 2 Br)",
               "2 Ala 4 2.5 0 0 CLASS=AA SEQID=2 ATTCHORD=(2 1 Al)"};
    c.bonds = {"1 1 1 2"};
    // ATOMS=(1 2) is a count of one followed by atom 2, so the unit holds just the Ala template
    // atom.
    c.sgroups = {"1 SRU 1 ATOMS=(1 2)"};
    return c;
}

} // namespace

// ---- template atoms to the full structure ----

TEST(TransformSCSRtoFullCTAB, ExpandsMonomersJoinedThroughTheirNamedPoints)
{
    Molecule mol;
    loadMolfile(molfile(glyAla(), {glycine(), alanine()}), mol);

    EXPECT_EQ(0, transformSCSRtoFullCTAB(mol));

    EXPECT_EQ(0, mol.tgroups.getTGroupCount());
    EXPECT_EQ(0, mol.template_att_points.size());
    EXPECT_EQ(11, mol.vertexCount()); // 4 + 5 monomer atoms, Gly's H and Ala's OH
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        EXPECT_FALSE(mol.isTemplateAtom(v));

    Superatom& gly = superatomLabelled(mol, "G");
    Superatom& ala = superatomLabelled(mol, "A");
    EXPECT_EQ("AA", text(gly.class_name));
    EXPECT_EQ(1, gly.seq_id);
    EXPECT_EQ(2, ala.seq_id);

    // Exactly one bond joins the monomers: Gly's "Br" atom to Ala's "Al" atom.
    int gly_br = pointAtom(gly, "Br");
    int ala_al = pointAtom(ala, "Al");
    // These stop the test on a miss, because the lines below use both values as atom indices.
    ASSERT_NE(-1, gly_br);
    ASSERT_NE(-1, ala_al);
    // Carbon (6) on the Gly side and nitrogen (7) on the Ala side make the joining bond the amide
    // bond.
    EXPECT_EQ(6, mol.getAtomNumber(gly_br));
    EXPECT_EQ(7, mol.getAtomNumber(ala_al));
    int joining = mol.findEdgeIndex(gly_br, ala_al);
    ASSERT_NE(-1, joining);
    // findEdgeIndex shows that a joining bond exists; this count shows that there is no second
    // one. An edge may store its ends either way round, so both directions are tested.
    int crossing = 0;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        bool beg_gly = gly.atoms.find(edge.beg) != -1, end_gly = gly.atoms.find(edge.end) != -1;
        bool beg_ala = ala.atoms.find(edge.beg) != -1, end_ala = ala.atoms.find(edge.end) != -1;
        if ((beg_gly && end_ala) || (beg_ala && end_gly))
            crossing++;
    }
    EXPECT_EQ(1, crossing);
    // Only the bond between the monomers is listed. The bonds to the H and OH kept at the free
    // ends are left out, unlike after transformHELMtoSGroups, where the base superatom lists its
    // bonds to the caps.
    EXPECT_EQ(std::set<int>({joining}), asSet(gly.bonds));
    EXPECT_EQ(std::set<int>({joining}), asSet(ala.bonds));

    // The used points lost their leaving groups, the free ends kept theirs.
    std::vector<int> leaving = superatomsOfClass(mol, "LGRP");
    ASSERT_EQ(2u, leaving.size());
    std::set<std::string> labels;
    for (int idx : leaving)
    {
        Superatom& lg = superatom(mol, idx);
        ASSERT_EQ(1, lg.atoms.size());
        labels.insert(text(lg.label));
        // The free ends are Gly's "Al" and Ala's "Br", the two points that no ATTCHORD entry uses.
        // A leaving group has to be bonded to one of them.
        bool near_gly = mol.findEdgeIndex(lg.atoms[0], pointAtom(gly, "Al")) != -1;
        bool near_ala = mol.findEdgeIndex(lg.atoms[0], pointAtom(ala, "Br")) != -1;
        EXPECT_TRUE(near_gly || near_ala) << text(lg.label);
    }
    EXPECT_EQ(std::set<std::string>({"H", "OH"}), labels);

    // Each monomer takes its template's drawing, its centre where its
    // template atom was (Gly's base atoms have their centre at (0.3, 0.3) of
    // the template's drawing, Ala's at (0.24, 0)).
    struct Placement
    {
        // A reference member does not pass on the constness of the Placement, so pointAtom, which
        // takes a non-const Superatom, can be called through the const loop variable.
        Superatom& monomer;
        Vec2f centre, al, br;
    };
    // The drawing is only shifted, neither turned nor scaled. For Gly the shift is (1.5 - 0.3, 2.5
    // - 0.3) = (1.2, 2.2), which takes "Al" from (-1.2, 0) to (0, 2.2). For Ala it is (3.76, 2.5),
    // which takes "Br" from (1.2, 0) to (4.96, 2.5).
    for (const Placement& p : {Placement{gly, Vec2f(1.5f, 2.5f), Vec2f(0, 2.2f), Vec2f(2.4f, 2.2f)},
                               Placement{ala, Vec2f(4, 2.5f), Vec2f(2.56f, 2.5f), Vec2f(4.96f, 2.5f)}})
    {
        SCOPED_TRACE(text(p.monomer.label));
        Vec2f centre;
        mol.getAtomsCenterPoint(p.monomer.atoms, centre);
        EXPECT_NEAR(p.centre.x, centre.x, 1e-5);
        EXPECT_NEAR(p.centre.y, centre.y, 1e-5);
        const Vec3f& al = mol.getAtomXyz(pointAtom(p.monomer, "Al"));
        const Vec3f& br = mol.getAtomXyz(pointAtom(p.monomer, "Br"));
        EXPECT_NEAR(p.al.x, al.x, 1e-5);
        EXPECT_NEAR(p.al.y, al.y, 1e-5);
        EXPECT_NEAR(p.br.x, br.x, 1e-5);
        EXPECT_NEAR(p.br.y, br.y, 1e-5);
    }

    // The repeating unit around Ala covers its monomer now.
    std::vector<int> units;
    for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
        if (mol.sgroups.getSGroup(i).type == SGroup::SG_TYPE_SRU)
            units.push_back(i);
    ASSERT_EQ(1u, units.size());
    // The single template atom in the unit's list has been replaced by the monomer's atoms. Set
    // equality also fails if the unit picked up an atom outside Ala's superatom.
    EXPECT_EQ(asSet(ala.atoms), asSet(mol.sgroups.getSGroup(units[0]).atoms));

    // Gly's hydrogen is written as an explicit [H] because the expanded molecule holds it as a
    // real vertex, while the acid's hydrogen stays implicit on its oxygen.
    Molecule full;
    loadSmiles("[H]NCC(=O)NC(C)C(=O)O", full);
    EXPECT_EQ(canonicalSmiles(full), canonicalSmiles(mol));
}

TEST(TransformSCSRtoFullCTAB, ExpandedMoleculeReadsBackFromItsMolfile)
{
    Molecule mol;
    loadMolfile(molfile(glyAla(), {glycine(), alanine()}), mol);
    transformSCSRtoFullCTAB(mol);

    Molecule again;
    loadMolfile(molfileText(mol, MolfileSaver::MODE_3000), again);
    // Canonical SMILES compares the atoms and bonds but says nothing about S-groups, which is why
    // the groups, their sequence ids and their points are checked separately below.
    EXPECT_EQ(canonicalSmiles(mol), canonicalSmiles(again));
    EXPECT_EQ(mol.sgroups.getSGroupCount(), again.sgroups.getSGroupCount());
    Superatom& gly = superatomLabelled(again, "G");
    Superatom& ala = superatomLabelled(again, "A");
    EXPECT_EQ(1, gly.seq_id);
    EXPECT_EQ(2, ala.seq_id);
    // The atoms are found through the point ids of the reloaded molecule, so the check does not
    // depend on both molecules numbering their atoms alike.
    EXPECT_NE(-1, again.findEdgeIndex(pointAtom(gly, "Br"), pointAtom(ala, "Al")));
    EXPECT_EQ(1, ala.bonds.size());
}

TEST(TransformSCSRtoFullCTAB, MalformedTemplateLeavesItsAtomInPlace)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> ala_sgroups; // replaces the Ala template's S-groups
        const char* ala_attchord;             // Ala's ATTCHORD list
        const char* error;
    };
    // The second class is in lower case on purpose. If class matching were case-sensitive, that
    // group would count as a base, and the "no base" and "point not in the template" cases would
    // report other errors.
    const std::string lgrps[] = {"2 SUP 2 ATOMS=(1 5) CLASS=LGRP LABEL=OH", "3 SUP 3 ATOMS=(1 6) CLASS=lgrp LABEL=H"};
    // SAP=(3 1 6 Al) reads as three values following: attachment atom 1, its leaving atom 6 and
    // the id "Al". The leaving atoms 5 and 6 are therefore not in the ATOMS list of the base.
    const std::string base = "1 SUP 1 ATOMS=(5 1 2 3 4 7) SAP=(3 1 6 Al) SAP=(3 3 5 Br) CLASS=AA LABEL=A";
    // Each case breaks one rule for Ala and leaves Gly valid. A template needs exactly one group
    // that is not a leaving group, that group must be a superatom, and it must have each point
    // named in the atom's ATTCHORD. The data group does count as the base, so it fails on its type
    // and not as a missing base.
    const Case cases[] = {
        {"two bases", {base, lgrps[0], lgrps[1], "4 SUP 4 ATOMS=(1 7) CLASS=AA LABEL=X"}, "(2 1 Al)",
         "molecule: transformTGroupToSGroup(): wrong template structure found (more then one base SGroup detected)"},
        {"no base", {lgrps[0], lgrps[1]}, "(2 1 Al)",
         "molecule: transformTGroupToSGroup(): wrong template structure found (no base SGroup detected)"},
        {"data base", {"1 DAT 1 ATOMS=(5 1 2 3 4 7) FIELDNAME=x", lgrps[0], lgrps[1]}, "(2 1 Al)",
         "molecule: transformTGroupToSGroup(): wrong template structure found (base SGroup is not Superatom type)"},
        {"point not in the template", {base, lgrps[0], lgrps[1]}, "(2 1 Cx)",
         "molecule: transformTGroupToSGroup(): wrong template structure found (attachment point Cx not found)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ctab main = glyAla();
        main.atoms[0] = std::string("1 Gly 1.5 2.5 0 0 CLASS=AA SEQID=1 ATTCHORD=(2 2 Br)");
        main.atoms[1] = std::string("2 Ala 4 2.5 0 0 CLASS=AA SEQID=2 ATTCHORD=") + c.ala_attchord;
        Template ala = alanine();
        ala.ctab.sgroups = c.ala_sgroups;
        Molecule mol;
        loadMolfile(molfile(main, {glycine(), ala}), mol);

        EXPECT_EQ(c.error, errorOf([&] { transformSCSRtoFullCTAB(mol); }));
        // Gly went before; Ala is untouched and still bonded to it.
        ASSERT_TRUE(mol.isTemplateAtom(1));
        EXPECT_STREQ("Ala", mol.getTemplateAtom(1));
        EXPECT_EQ(1, mol.getVertex(1).degree());
        EXPECT_FLOAT_EQ(4, mol.getAtomXyz(1).x);
        EXPECT_EQ(6, mol.vertexCount()); // Gly's 4 atoms and its H, and Ala
        // A failure leaves both templates in the molecule, also Gly's, which has been expanded
        // already. A successful run over the same molecule ends with none.
        EXPECT_EQ(2, mol.tgroups.getTGroupCount());
    }
}

TEST(TransformSCSRtoFullCTAB, UnknownTemplateNameIsThePoolIndexError)
{
    Ctab main;
    main.atoms = {"1 Xyz 0 0 0 0 CLASS=AA"};
    Molecule mol;
    loadMolfile(molfile(main, {glycine()}), mol);
    // The name lookup yields -1, which is then used as an index into the template pool; size=1 is
    // the one glycine template. The error comes before the template atom is touched.
    EXPECT_EQ("array: invalid index -1 (size=1)", errorOf([&] { transformSCSRtoFullCTAB(mol); }));
    EXPECT_TRUE(mol.isTemplateAtom(0));
}

TEST(TransformSCSRtoFullCTAB, MoleculeWithoutTemplateAtomsIsUnchanged)
{
    Ctab main;
    main.atoms = {"1 C 0 0 0 0", "2 O 1 0 0 0"};
    main.bonds = {"1 1 1 2"};
    Molecule mol;
    loadMolfile(molfile(main, {glycine()}), mol);
    std::string before = canonicalSmiles(mol);

    EXPECT_EQ(0, transformSCSRtoFullCTAB(mol));
    EXPECT_EQ(before, canonicalSmiles(mol));
    // With nothing to expand the templates stay, whereas a run that does expand template atoms
    // removes them.
    EXPECT_EQ(1, mol.tgroups.getTGroupCount());
}

// ---- superatom to template group ----

namespace
{

// Adds a superatom over `atoms` with every bond leaving them as crossing bond.
int addSuperatom(Molecule& mol, const std::vector<int>& atoms, const char* cls, const char* label)
{
    int idx = mol.sgroups.addSGroup("SUP");
    Superatom& sa = superatom(mol, idx);
    for (int a : atoms)
        sa.atoms.push(a);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        // Comparing the two membership tests with != is an exclusive or: exactly one end lies
        // inside. For "CNCC(=O)O" with atoms 1 to 5 only the bond 0-1 qualifies; the others have
        // both ends inside.
        if ((sa.atoms.find(edge.beg) != -1) != (sa.atoms.find(edge.end) != -1))
            sa.bonds.push(e);
    }
    sa.class_name.readString(cls, true);
    sa.label.readString(label, true);
    return idx;
}

// Names come back in record order, and callers compare them as a vector, so a change in the order
// of the records fails a test.
std::vector<std::string> recordNames(BaseMolecule& mol, int atom)
{
    std::vector<std::string> names;
    Array<char> id;
    for (int k = 0; k < mol.getTemplateAtomAttachmentPointsCount(atom); k++)
    {
        mol.getTemplateAtomAttachmentPointId(atom, k, id);
        names.push_back(text(id));
    }
    return names;
}

} // namespace

TEST(TransformSGroupToTGroup, DerivedPointIsNamedByTheBackbone)
{
    struct Case
    {
        const char* smiles;
        std::vector<int> atoms; // the superatom; the rest is outside
        int outside;
        const char* name;
    };
    // Each SMILES is cut at one bond, and the inner atom of that bond decides the name. In
    // "NC(CC)C=O" atom 3 is outside and bonded to atom 2, a side-chain carbon, hence "Cx". In
    // "NC(C)C=O" the outside atom 2 hangs on the middle carbon 1, hence "Br". The last two cases
    // show that a nitrogen or sulfur in the side chain does not count as backbone.
    const Case cases[] = {
        {"CNCC(=O)O", {1, 2, 3, 4, 5}, 0, "Al"},    // through the amine nitrogen
        {"NCC(=O)C", {0, 1, 2, 3}, 4, "Br"},        // through the carbonyl carbon
        {"NC(C)C=O", {0, 1, 3, 4}, 2, "Br"},        // through the middle carbon
        {"NC(CC)C=O", {0, 1, 2, 4, 5}, 3, "Cx"},    // through a side-chain carbon
        {"NC(CNC)C=O", {0, 1, 2, 3, 5, 6}, 4, "Cx"}, // through a side-chain nitrogen
        {"NC(CSC)C=O", {0, 1, 2, 3, 5, 6}, 4, "Cx"}, // through a side-chain sulfur
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        loadSmiles(c.smiles, mol);
        int sg = addSuperatom(mol, c.atoms, "AA", "X");
        int tg = -1;
        int ta = _transformSGroupToTGroup(mol, sg, tg);
        ASSERT_GE(ta, 0);
        ASSERT_GE(tg, 0);
        EXPECT_TRUE(mol.isTemplateAtom(ta));
        EXPECT_STREQ("X", mol.getTemplateAtom(ta));
        EXPECT_STREQ("AA", mol.getTemplateAtomClass(ta));
        EXPECT_EQ(std::vector<std::string>({c.name}), recordNames(mol, ta));
        // The outside atom is looked up by its old index, so removing the superatom's atoms must
        // not renumber the remaining ones.
        EXPECT_EQ(c.outside, mol.getTemplateAtomAttachmentPoint(ta, 0));
        EXPECT_NE(-1, mol.findEdgeIndex(ta, c.outside));
        // Only the outside atom and the new template atom are left, and the superatom itself is
        // gone from the molecule.
        EXPECT_EQ(2, mol.vertexCount());
        EXPECT_EQ(0, mol.sgroups.getSGroupCount());

        TGroup& tgroup = mol.tgroups.getTGroup(tg);
        EXPECT_EQ(tg, tgroup.template_id);
        EXPECT_EQ("AA", text(tgroup.template_class));
        EXPECT_EQ("X", text(tgroup.template_name));
        ASSERT_NE(nullptr, tgroup.fragment.get());
        EXPECT_EQ((int)c.atoms.size(), tgroup.fragment->vertexCount());
        // The fragment keeps the superatom's copy, with its derived point.
        ASSERT_EQ(1, tgroup.fragment->sgroups.getSGroupCount());
        Superatom& copy = superatom(tgroup.fragment.ref(), tgroup.fragment->sgroups.begin());
        EXPECT_EQ(1, copy.attachment_points.size());
    }
}

TEST(TransformSGroupToTGroup, MiddleMonomerKeepsBothConnectionsInBondOrder)
{
    // Ac-Gly-NHMe: atoms 3..6 are the glycine.
    Molecule mol;
    loadSmiles("CC(=O)NCC(=O)NC", mol);
    // Distinct coordinates make the mean checkable: atoms 3 to 6 give x = (3 + 4 + 5 + 6) / 4 =
    // 4.5 and y = 9. The z of 5 must not survive, as the template atom is expected at z = 0.
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        mol.setAtomXyz(v, (float)v, (float)(2 * v), 5);
    int sru = mol.sgroups.addSGroup("SRU");
    for (int v = 0; v < 9; v++)
        mol.sgroups.getSGroup(sru).atoms.push(v);
    // The class is "AAX" rather than "AA", and the group must still be converted.
    int sg = addSuperatom(mol, {3, 4, 5, 6}, "AAX", "G");
    // addSuperatom lists crossing bonds in edge order. They are replaced here with the carbonyl
    // side (5-7) first and the amine side (1-3) second, so the expected "Br", "Al" follows the
    // superatom's own bond list and not the atom order.
    mol.sgroups.getSGroup(sg).bonds.clear();
    mol.sgroups.getSGroup(sg).bonds.push(mol.findEdgeIndex(5, 7));
    mol.sgroups.getSGroup(sg).bonds.push(mol.findEdgeIndex(1, 3));

    int tg = -1;
    int ta = _transformSGroupToTGroup(mol, sg, tg);
    ASSERT_GE(ta, 0);
    EXPECT_EQ(std::vector<std::string>({"Br", "Al"}), recordNames(mol, ta));
    EXPECT_EQ(7, mol.getTemplateAtomAttachmentPoint(ta, 0));
    EXPECT_EQ(1, mol.getTemplateAtomAttachmentPoint(ta, 1));
    EXPECT_NE(-1, mol.findEdgeIndex(ta, 7));
    EXPECT_NE(-1, mol.findEdgeIndex(ta, 1));
    EXPECT_EQ(2, mol.getVertex(ta).degree());

    // At the mean of the old atoms, in the plane.
    EXPECT_FLOAT_EQ(4.5f, mol.getAtomXyz(ta).x);
    EXPECT_FLOAT_EQ(9.0f, mol.getAtomXyz(ta).y);
    EXPECT_FLOAT_EQ(0.0f, mol.getAtomXyz(ta).z);

    // The repeating unit holds the template atom instead of the monomer.
    Array<int>& unit = mol.sgroups.getSGroup(sru).atoms;
    EXPECT_NE(-1, unit.find(ta));
    EXPECT_EQ(-1, unit.find(4));
}

TEST(TransformSGroupToTGroup, GivenPointsAndNeighbourRecordsAreKept)
{
    // A template atom (0) records glycine's nitrogen (1) as its "Br"
    // neighbour; the superatom names its point itself.
    Molecule mol;
    loadSmiles("CNCC(=O)O", mol);
    mol.resetAtom(0, -1);
    mol.setTemplateAtom(0, "Ala");
    // This record points at atom 1, which the transformation removes. It must be redirected to the
    // new template atom and keep its name, or atom 0 would refer to an atom that no longer exists.
    mol.setTemplateAtomAttachmentOrder(0, 1, "Br");
    int sg = addSuperatom(mol, {1, 2, 3, 4, 5}, "AA", "G");
    Superatom& sa = superatom(mol, sg);
    Superatom::_AttachmentPoint& point = sa.attachment_points.at(sa.attachment_points.add());
    point.atom = 1;
    point.leaving_atom = 0;
    // A derived point at this nitrogen would be called "Al", so finding "Zz" later proves that the
    // given point was used and not replaced.
    point.point_id.readString("Zz", true);
    sa.bonds.clear(); // given points need no crossing bonds

    int tg = -1;
    int ta = _transformSGroupToTGroup(mol, sg, tg);
    ASSERT_GE(ta, 0);
    EXPECT_EQ(std::vector<std::string>({"Zz"}), recordNames(mol, ta));
    EXPECT_EQ(ta, mol.getTemplateAtomAttachmentPoint(0, 0));
    EXPECT_EQ(std::vector<std::string>({"Br"}), recordNames(mol, 0));
}

TEST(TransformSGroupToTGroup, OtherGroupsAreRefused)
{
    struct Case
    {
        const char* what;
        const char* type;
        const char* cls;
        bool bonds;
        // Points are derived before the class is judged, so a superatom refused for its class
        // still ends up with one new point. -1 marks the data group, which has no attachment
        // points to count and must not be cast to Superatom.
        int points_after; // attachment points left on the superatom
    };
    const Case cases[] = {
        {"a chemical class", "SUP", "CHEM", true, 1},
        {"no class", "SUP", "", true, 1},
        {"neither points nor crossing bonds", "SUP", "AA", false, 0},
        {"a data group", "DAT", "AA", true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Molecule mol;
        loadSmiles("CNCC(=O)O", mol);
        int sg = mol.sgroups.addSGroup(c.type);
        SGroup& group = mol.sgroups.getSGroup(sg);
        for (int a = 1; a <= 5; a++)
            group.atoms.push(a);
        if (c.bonds)
            group.bonds.push(mol.findEdgeIndex(0, 1));
        if (group.type == SGroup::SG_TYPE_SUP)
            static_cast<Superatom&>(group).class_name.readString(c.cls, true);

        // An arbitrary start value, different from the -1 that signals refusal, shows that the
        // output argument is not written when the group is refused.
        int tg = -7;
        EXPECT_EQ(-1, _transformSGroupToTGroup(mol, sg, tg));
        EXPECT_EQ(-7, tg);
        EXPECT_EQ(0, mol.tgroups.getTGroupCount());
        EXPECT_EQ(6, mol.vertexCount());
        if (c.points_after >= 0)
        {
            EXPECT_EQ(c.points_after, superatom(mol, sg).attachment_points.size());
        }
    }
    Molecule mol;
    loadSmiles("CC", mol);
    int tg = -1;
    // The pool is empty here, so neither index is valid. Both are answered with -1 and no
    // exception, unlike the unknown template name above.
    EXPECT_EQ(-1, _transformSGroupToTGroup(mol, 0, tg));
    EXPECT_EQ(-1, _transformSGroupToTGroup(mol, -3, tg));
}

// ---- HELM monomers ----

namespace
{

// Glycine with R-sites: atoms 0 N, 1 CA, 2 C, 3 =O, then one R-site per
// entry of `sites` (the R-groups it allows, bonded to atom `at`).
struct Site
{
    std::vector<int> rgroups;
    // A negative value leaves the R-site without a bond, which the case "site without a base
    // neighbour" uses.
    int at;
};

void helmGlycine(Molecule& mol, const std::vector<Site>& sites)
{
    loadSmiles("NCC=O", mol);
    for (const Site& s : sites)
    {
        // New atoms follow the four of glycine, so the first site becomes atom 4 and the second
        // atom 5; the tests rely on these indices.
        int r = mol.addAtom(Molecule::ELEM_RSITE);
        for (int g : s.rgroups)
            mol.allowRGroupOnRSite(r, g);
        if (s.at >= 0)
            mol.addBond(s.at, r, 1);
    }
}

void setText(Array<char>& a, const char* t)
{
    a.readString(t, true);
}

// Returns the error text, or an empty string when nothing was thrown. The caps are listed by
// R-group number from 1, so {"H", "O"} caps R1 with hydrogen and R2 with oxygen.
std::string helm(Molecule& mol, const char* cls, const std::vector<const char*>& caps)
{
    Array<char> helm_class, name, code, natreplace;
    setText(helm_class, cls);
    setText(name, "G");
    setText(code, "ignored");
    setText(natreplace, "G");
    StringPool r_names;
    for (const char* cap : caps)
        r_names.add(cap);
    return errorOf([&] { EXPECT_EQ(1, transformHELMtoSGroups(mol, helm_class, name, code, natreplace, r_names)); });
}

} // namespace

TEST(TransformHELMtoSGroups, AminoAcidGetsBaseSuperatomCapsAndPoints)
{
    Molecule mol;
    helmGlycine(mol, {{{1}, 0}, {{2}, 2}});
    EXPECT_EQ("", helm(mol, "PEPTIDE", {"H", "O"}));

    // The R-sites turn into their cap atoms in place: the count stays at 4 + 2, and atoms 4 and 5
    // keep their indices as hydrogen and oxygen.
    EXPECT_EQ(6, mol.vertexCount());
    EXPECT_EQ(1, mol.getAtomNumber(4));
    EXPECT_EQ(8, mol.getAtomNumber(5));
    EXPECT_FALSE(mol.isRSite(4));

    std::vector<int> bases = superatomsOfClass(mol, "AA");
    ASSERT_EQ(1u, bases.size());
    Superatom& base = superatom(mol, bases[0]);
    EXPECT_EQ("G", text(base.label));
    EXPECT_EQ("G", text(base.nat_replace));
    EXPECT_EQ(std::set<int>({0, 1, 2, 3}), asSet(base.atoms));
    EXPECT_EQ(0, pointAtom(base, "Al"));
    EXPECT_EQ(2, pointAtom(base, "Br"));
    int n_h = mol.findEdgeIndex(0, 4), c_o = mol.findEdgeIndex(2, 5);
    // The base and the leaving groups share these bonds: each one is listed in the base and again
    // in the leaving group at its other end.
    EXPECT_EQ(std::set<int>({n_h, c_o}), asSet(base.bonds));

    std::vector<int> leaving = superatomsOfClass(mol, "LGRP");
    ASSERT_EQ(2u, leaving.size());
    Superatom& h = superatom(mol, leaving[0]);
    Superatom& oh = superatom(mol, leaving[1]);
    EXPECT_EQ("H", text(h.label));
    // The cap is given as "O" but labelled "OH". The group still has one atom, since the hydrogen
    // is not added as a vertex.
    EXPECT_EQ("OH", text(oh.label));
    EXPECT_EQ(std::set<int>({4}), asSet(h.atoms));
    EXPECT_EQ(std::set<int>({5}), asSet(oh.atoms));
    EXPECT_EQ(std::set<int>({n_h}), asSet(h.bonds));
    EXPECT_EQ(std::set<int>({c_o}), asSet(oh.bonds));
    // The point on nitrogen 0 must lose atom 4, and the other one, on carbon 2, must lose atom 5.
    for (int j = base.attachment_points.begin(); j != base.attachment_points.end(); j = base.attachment_points.next(j))
        EXPECT_EQ(base.attachment_points[j].atom == 0 ? 4 : 5, base.attachment_points[j].leaving_atom);
}

TEST(TransformHELMtoSGroups, ClassesPointIdsAndFailures)
{
    struct Case
    {
        const char* what;
        std::vector<Site> sites;
        const char* cls;
        std::vector<const char*> caps;
        // An empty text means success. When an error is expected, the two fields below are not
        // read.
        const char* error;
        const char* base_class; // on success
        const char* point;      // the id of the only point, on success
    };
    // A class that begins with "PEPTIDE" becomes "AA", and the shorter "PEPTID" and "RNA" pass
    // through unchanged. A site that allows R2 and R3 is treated as R2, giving "Br". R5 still gets
    // an attachment point, but with an empty id. Caps have to be element symbols, so "OH" fails
    // while "O" works.
    const Case cases[] = {
        {"RNA is kept", {{{1}, 0}}, "RNA", {"H"}, "", "RNA", "Al"},
        {"PEPTIDE and more", {{{1}, 0}}, "PEPTIDE_X", {"H"}, "", "AA", "Al"},
        {"PEPTID is short", {{{1}, 0}}, "PEPTID", {"H"}, "", "PEPTID", "Al"},
        {"lowest of 2 and 3", {{{2, 3}, 2}}, "PEPTIDE", {"H", "O", "H"}, "", "AA", "Br"},
        {"R-group 4", {{{4}, 1}}, "PEPTIDE", {"H", "H", "H", "H"}, "", "AA", "Dx"},
        {"R-group 5 has no id", {{{5}, 1}}, "PEPTIDE", {"H", "H", "H", "H", "H"}, "", "AA", ""},
        {"cap OH", {{{2}, 2}}, "PEPTIDE", {"H", "OH"}, "element: fromString(): element OH not supported", "", ""},
        {"three sites, two caps", {{{1}, 0}, {{2}, 2}, {{3}, 1}}, "PEPTIDE", {"H", "O"},
         "molecule: transformHELMtoSGroups: inconsistent number of R-sites and R-groups", "", ""},
        {"site without a base neighbour", {{{1}, -1}}, "PEPTIDE", {"H"},
         "molecule: internal error: attachment point was not found", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Molecule mol;
        helmGlycine(mol, c.sites);
        EXPECT_EQ(c.error, helm(mol, c.cls, c.caps));
        if (*c.error != 0)
            continue;
        std::vector<int> bases = superatomsOfClass(mol, c.base_class);
        ASSERT_EQ(1u, bases.size());
        Superatom& base = superatom(mol, bases[0]);
        // The point count is asserted first because the next line dereferences begin(), which
        // needs at least one point.
        ASSERT_EQ(1, base.attachment_points.size());
        EXPECT_EQ(c.point, text(base.attachment_points[base.attachment_points.begin()].point_id));
    }
}

TEST(TransformHELMtoSGroups, EdgeShapes)
{
    Molecule plain;
    // Without R-sites there is nothing to cap, so the result is a single superatom over all four
    // atoms, with no leaving groups and no points.
    helmGlycine(plain, {});
    EXPECT_EQ("", helm(plain, "CHEM", {}));
    ASSERT_EQ(1, plain.sgroups.getSGroupCount());
    Superatom& base = superatom(plain, plain.sgroups.begin());
    EXPECT_EQ(4, base.atoms.size());
    EXPECT_EQ(0, base.attachment_points.size());

    // R-sites are not base atoms, so a molecule made only of them has nothing to build the base
    // from. The error must leave no half-built group behind.
    Molecule only_sites;
    only_sites.addAtom(Molecule::ELEM_RSITE);
    only_sites.allowRGroupOnRSite(0, 1);
    EXPECT_EQ("molecule: transformHELMtoSGroups: atoms for base S-group are not found",
              helm(only_sites, "PEPTIDE", {"H"}));
    EXPECT_EQ(0, only_sites.sgroups.getSGroupCount());
}
