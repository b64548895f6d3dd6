// CmlSaver: the exact text of a small document, atom and bond attributes,
// query features, S-groups and R-groups, the nesting mend, and round trips
// through the CML reader.
#include "interchange/cml_saver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formats/smiles_loader.h"
#include "interchange/cml_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

// Dispatches on the molecule's kind so that one helper serves plain and query molecules alike. A
// save that throws passes straight through to the test; errorOf is the helper for expected
// refusals.
std::string save(BaseMolecule& mol, bool omit_wrapper = false)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CmlSaver saver(out);
    saver.omit_cml_wrapper = omit_wrapper;
    if (mol.isQueryMolecule())
        saver.saveQueryMolecule(mol.asQueryMolecule());
    else
        saver.saveMolecule(mol.asMolecule());
    // The length is passed explicitly, so the text needs no terminating zero. The null test covers
    // a buffer with no storage, where an empty string is returned instead of building one from a
    // null pointer.
    return std::string(buf.ptr() != nullptr ? buf.ptr() : "", buf.size());
}

// Turns a refusal into its message. A save that succeeds gives "(no error)", so a comparison with
// an expected message fails readably. output receives whatever was written before the throw, and
// only in that case: after a successful save the caller's string is unchanged.
std::string errorOf(BaseMolecule& mol, std::string* output = nullptr)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CmlSaver saver(out);
    try
    {
        if (mol.isQueryMolecule())
            saver.saveQueryMolecule(mol.asQueryMolecule());
        else
            saver.saveMolecule(mol.asMolecule());
    }
    catch (Exception& e)
    {
        if (output != nullptr)
            *output = std::string(buf.ptr() != nullptr ? buf.ptr() : "", buf.size());
        return e.message();
    }
    return "(no error)";
}

void loadSmiles(const char* smiles, Molecule& mol)
{
    BufferScanner scanner(smiles);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

// Uses the loadSMARTS entry of the same loader, so the atoms of the result carry constraints
// (lists, ring counts, degrees) and not just fixed values.
void loadSmarts(const char* smarts, QueryMolecule& mol)
{
    BufferScanner scanner(smarts);
    SmilesLoader loader(scanner);
    loader.loadSMARTS(mol);
}

// Counterpart of save: the kind of the target picks the reader's entry point. Nothing is caught
// here, so text the reader refuses fails the calling test.
void loadCml(const std::string& text, BaseMolecule& mol)
{
    BufferScanner scanner(text.c_str());
    CmlLoader loader(scanner);
    if (mol.isQueryMolecule())
        loader.loadQueryMolecule(mol.asQueryMolecule());
    else
        loader.loadMolecule(mol.asMolecule());
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

// Compares whole texts, which pins the indentation of four spaces per level, the attribute order
// and the blank before "/>". Without the wrapper the XML declaration and the cml element go, and
// the molecule moves one level to the left.
TEST(CmlSaverTest, WritesTheExactDocument)
{
    Molecule mol;
    mol.setPseudoAtom(mol.addAtom(Molecule::ELEM_PSEUDO), "X1");
    EXPECT_EQ("<?xml version=\"1.0\" ?>\n"
              "<cml>\n"
              "    <molecule>\n"
              "        <atomArray>\n"
              "            <atom id=\"a0\" elementType=\"X1\" />\n"
              "        </atomArray>\n"
              "    </molecule>\n"
              "</cml>\n",
              save(mol));
    EXPECT_EQ("<molecule>\n"
              "    <atomArray>\n"
              "        <atom id=\"a0\" elementType=\"X1\" />\n"
              "    </atomArray>\n"
              "</molecule>\n",
              save(mol, true));

    // A name with storage is written even when cleared; a quote is refused
    // and nothing is written.
    mol.name.readString("old", true);
    mol.name.clear();
    EXPECT_TRUE(contains(save(mol), "<molecule title=\"\">"));
    mol.name.readString("a \"b\"", true);
    // A start value other than "" is needed: if errorOf never assigned the string, the later
    // comparison with "" would pass without showing that nothing was written.
    std::string output = "unset";
    EXPECT_EQ("CML saver: can not save molecule with '\"' in title", errorOf(mol, &output));
    EXPECT_EQ("", output);

    // No atoms: neither array.
    Molecule empty;
    EXPECT_EQ("<molecule />\n", save(empty, true));

    // Gaps in the atom indexes stay.
    Molecule gaps;
    loadSmiles("CNO", gaps);
    // Removes N, index 1 of C, N, O. The O keeps index 2, so the ids are a0 and a2; a saver that
    // numbered atoms consecutively would write a1.
    gaps.removeAtom(1);
    std::string text = save(gaps);
    EXPECT_TRUE(contains(text, "id=\"a0\""));
    EXPECT_TRUE(contains(text, "id=\"a2\""));
    EXPECT_FALSE(contains(text, "id=\"a1\""));
}

// The form of the coordinates is chosen for the molecule as a whole: none, x2/y2 for flat
// coordinates, or x3/y3/z3 as soon as one atom has a z. The three steps move one molecule through
// these forms in turn.
TEST(CmlSaverTest, Coordinates)
{
    Molecule mol;
    loadSmiles("CO", mol);
    // The value is not zero, yet no coordinates are written: the saver compares with a tolerance,
    // so noise of this size doesn't count as a position.
    mol.setAtomXyz(0, 0.0005f, 0, 0);
    std::string text = save(mol);
    EXPECT_FALSE(contains(text, "x2="));
    EXPECT_FALSE(contains(text, "x3="));

    // Numbers come out with six significant digits and no padding: 1.23456789 becomes 1.23457 and
    // -2 stays "-2". Atom 1 is still at the origin but gets x2="0" y2="0", because atom 0 has a
    // position.
    mol.setAtomXyz(0, 1.23456789f, -2, 0);
    text = save(mol);
    EXPECT_TRUE(contains(text, "x2=\"1.23457\" y2=\"-2\""));
    EXPECT_TRUE(contains(text, "<atom id=\"a1\" elementType=\"O\" x2=\"0\" y2=\"0\" />"));

    // Only atom 1 gets a z, but atom 0 changes to the 3D form too, with z3="0". The two forms are
    // not mixed in one molecule, hence the check that x2 is gone.
    mol.setAtomXyz(1, 0, 0, 0.5f);
    text = save(mol);
    EXPECT_TRUE(contains(text, "x3=\"1.23457\" y3=\"-2\" z3=\"0\""));
    EXPECT_TRUE(contains(text, "x3=\"0\" y3=\"0\" z3=\"0.5\""));
    EXPECT_FALSE(contains(text, "x2="));
}

TEST(CmlSaverTest, AtomAttributes)
{
    Molecule mol;
    // Atom indexes follow the SMILES: 0 is the labelled carbon, 1 is N+, 2 is the double-bonded O
    // and 3 is O-. The settings below use these numbers.
    loadSmiles("[13CH3][N+](=O)[O-]", mol);
    mol.setAtomRadical(0, 2);
    mol.aam_numbers[0] = 5;
    // Inversion 1 is written as "Inv" and 2 as "Ret"; atoms left at the default get no
    // reactionStereo attribute.
    mol.inversion[1] = 1;
    mol.inversion[2] = 2;
    mol.exact_change[3] = 1;
    std::string text = save(mol);
    EXPECT_TRUE(contains(text, "<atom id=\"a0\" elementType=\"C\" isotope=\"13\" isotopeNumber=\"13\" spinMultiplicity=\"2\""
                               " radical=\"monovalent\" "))
        << text;
    // A radical makes the hydrogen count stated.
    EXPECT_TRUE(contains(text, " hydrogenCount=\"3\" mrvMap=\"5\" />"));
    EXPECT_TRUE(contains(text, "<atom id=\"a1\" elementType=\"N\" formalCharge=\"1\" reactionStereo=\"Inv\" />"));
    // An uncharged plain atom has no formalCharge.
    EXPECT_TRUE(contains(text, "<atom id=\"a2\" elementType=\"O\" reactionStereo=\"Ret\" />"));
    EXPECT_TRUE(contains(text, "<atom id=\"a3\" elementType=\"O\" formalCharge=\"-1\" exactChange=\"1\" />"));

    // Attachment orders 1 and 2: "both" and one "*" atom after the last slot.
    Molecule frag;
    loadSmiles("CC", frag);
    // The first argument is the order and the second the atom, so orders 1 and 2 both land on atom
    // 1. The fragment has atoms a0 and a1, which makes a2 the first free id for the extra "*"
    // atom.
    frag.addAttachmentPoint(1, 1);
    frag.addAttachmentPoint(2, 1);
    text = save(frag);
    EXPECT_TRUE(contains(text, "<atom id=\"a1\" elementType=\"C\" attachmentPoint=\"both\" />"));
    EXPECT_TRUE(contains(text, "<atom id=\"a2\" elementType=\"*\" />"));

    // An R-site with one allowed R-group names it; with two it does not.
    Molecule rsites;
    int r1 = rsites.addAtom(Molecule::ELEM_RSITE);
    int r2 = rsites.addAtom(Molecule::ELEM_RSITE);
    rsites.allowRGroupOnRSite(r1, 1);
    rsites.allowRGroupOnRSite(r2, 1);
    // Calls for one site add up: r2 now allows groups 1 and 2, and a single rgroupRef could not
    // name both.
    rsites.allowRGroupOnRSite(r2, 2);
    text = save(rsites);
    EXPECT_TRUE(contains(text, "<atom id=\"a0\" elementType=\"R\" rgroupRef=\"1\" />"));
    EXPECT_TRUE(contains(text, "<atom id=\"a1\" elementType=\"R\" />"));

    // The alias of an atom, from the last alias group naming it.
    Molecule alias;
    loadSmiles("CC", alias);
    // Both groups name atom 1, "Me" first and "Et" second, so the later one wins. The missing
    // "role=" shows that alias groups become an attribute of the atom and are not written as
    // S-groups as well.
    for (const char* text_value : {"Me", "Et"})
    {
        DataSGroup& dsg = static_cast<DataSGroup&>(alias.sgroups.getSGroup(alias.sgroups.addSGroup(SGroup::SG_TYPE_DAT)));
        dsg.data_name.readString("TARVIC_ALIAS", true);
        dsg.data.readString(text_value, true);
        dsg.atoms.push(1);
    }
    text = save(alias);
    EXPECT_TRUE(contains(text, "mrvAlias=\"Et\""));
    EXPECT_FALSE(contains(text, "role="));
}

TEST(CmlSaverTest, StereoAndBonds)
{
    Molecule mol;
    loadSmiles("N[C@@H](C)O", mol);
    std::string text = save(mol);
    // The implicit hydrogen is the centre's own id.
    EXPECT_TRUE(contains(text, " a1\">1</atomParity>")) << text;

    Molecule ethene;
    loadSmiles("Cl/C=C/Cl", ethene);
    // The direction becomes a bondStereo child with W, so this bond element has content, while
    // bond 2, which has only a reacting centre, closes itself. The parity of the double bond,
    // index 1, is written with four atom references and T for trans.
    ethene.setBondDirection(0, BOND_UP);
    ethene.reacting_center[2] = 4;
    text = save(ethene);
    EXPECT_TRUE(contains(text, "<bond atomRefs2=\"a0 a1\" order=\"1\">\n                <bondStereo>W</bondStereo>"));
    EXPECT_TRUE(contains(text, "<bondStereo atomRefs4=\"a0 a1 a2 a3\">T</bondStereo>"));
    EXPECT_TRUE(contains(text, "<bond atomRefs2=\"a2 a3\" order=\"1\" mrvReactingCenter=\"4\" />"));

    Molecule either;
    loadSmiles("CC=CC", either);
    // Bond 1 is the double bond of CC=CC; ignoring it means its geometry is left open, which is
    // written as the MDL value 3. BOND_EITHER on single bond 0 leaves no mark, so that element
    // stays plain.
    either.cis_trans.ignore(1);
    either.setBondDirection(0, BOND_EITHER);
    text = save(either);
    EXPECT_TRUE(contains(text, "<bondStereo convention=\"MDL\" conventionValue=\"3\" />"));
    EXPECT_TRUE(contains(text, "<bond atomRefs2=\"a0 a1\" order=\"1\" />"));

    Molecule aromatic;
    loadSmiles("c1ccccc1", aromatic);
    EXPECT_TRUE(contains(save(aromatic), "order=\"A\""));
}

// Each atom case goes from SMARTS to CML and back through the reader. After the reading only the
// atom count is compared, so a case shows that the text is readable, not that each constraint
// survived.
TEST(CmlSaverTest, QueryFeatures)
{
    struct Case
    {
        const char* smarts;
        const char* atom;
    };
    // For the lists elementType is only a placeholder; the meaning is in mrvPseudo or
    // mrvQueryProps. [#7,#8] gives N as the element and "L,N,O: " as the list, and a negated list
    // puts "!" before each entry, in SMARTS order. The zero of [C+0] is a constraint and is
    // written, unlike the zero charge of a plain atom. x2 turns into rb2 and D3 into s3.
    const Case cases[] = {
        {"[F,Cl,Br,I,At]", "elementType=\"C\" mrvPseudo=\"X\""},
        {"[#7,#8]", "elementType=\"N\" mrvQueryProps=\"L,N,O: \""},
        {"[!#7;!#8;!#1]", "elementType=\"N\" mrvQueryProps=\"L!N!O!H: \""},
        {"[C+0]", "elementType=\"C\" formalCharge=\"0\""},
        {"[#6;x2]", "mrvQueryProps=\"rb2;\""},
        {"[#6;D3]", "mrvQueryProps=\"s3;\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smarts);
        QueryMolecule mol;
        loadSmarts(c.smarts, mol);
        std::string text = save(mol);
        EXPECT_TRUE(contains(text, c.atom)) << text;
        // The reader reads the text back.
        QueryMolecule back;
        loadCml(text, back);
        EXPECT_EQ(1, back.vertexCount());
    }

    QueryMolecule bonds;
    loadSmarts("C-,=C~C@C", bonds);
    std::string text = save(bonds);
    EXPECT_TRUE(contains(text, "queryType=\"SD\""));
    EXPECT_TRUE(contains(text, "order=\"1\" queryType=\"Any\""));
    EXPECT_TRUE(contains(text, "topology=\"ring\""));

    QueryMolecule charged;
    // [R] asks for ring membership and names no element, so there is nothing to put in elementType
    // and the save throws.
    loadSmarts("[R]", charged);
    EXPECT_EQ("CML saver: internal error: atom element was not set", errorOf(charged));
}

TEST(CmlSaverTest, SGroupsAndRGroups)
{
    Molecule mol;
    loadSmiles("CC*", mol);
    mol.setAtomXyz(0, 1, 0, 0);
    DataSGroup& data = static_cast<DataSGroup&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT)));
    data.id = 1;
    data.atoms.push(0);
    data.data.readString("12", true);
    // A blank tag counts as no tag: the expected text goes from y directly to dataDetached. The
    // false flag, in contrast, is written out.
    data.tag = ' ';
    data.detached = false;
    Superatom& sup = static_cast<Superatom&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_SUP)));
    sup.id = 2;
    // The parent is named by the id of the data group, 1, and not by its container index, which is
    // 0.
    sup.parent_id = 1;
    sup.label.readString("Ph", true);
    sup.atoms.push(1);
    std::array<Vec2f, 2>& bracket = sup.brackets.push();
    bracket[0] = Vec2f(1, 2);
    bracket[1] = Vec2f(3, 4);

    std::string text = save(mol);
    EXPECT_TRUE(contains(text, "<molecule id=\"sg1\" atomRefs=\"a0\" role=\"DataSgroup\" x=\"0\" y=\"0\" dataDetached=\"false\""
                               " fieldData=\"12\">"))
        << text;
    EXPECT_TRUE(contains(text, "<molecule id=\"sg2\" atomRefs=\"a1\" role=\"SuperatomSgroup\" title=\"Ph\">"));
    EXPECT_TRUE(contains(text, "<MBracket type=\"SQUARE\">"));
    EXPECT_TRUE(contains(text, "<MPoint x=\"3\" y=\"4\" />"));
    // The superatom is nested in the data group.
    EXPECT_LT(text.find("sg1"), text.find("sg2"));
    // The first closing tag comes after sg2 has been opened, so sg1 was still open at that point;
    // together with the order check this proves the nesting.
    EXPECT_LT(text.find("sg2"), text.find("</molecule>"));

    // R-groups: the first without fragments is left out, the second keeps
    // its number.
    mol.rgroups.getRGroup(1);
    RGroup& rgroup = mol.rgroups.getRGroup(2);
    Molecule* fragment = new Molecule();
    loadSmiles("O", *fragment);
    rgroup.fragments.add(fragment);
    rgroup.then_r = 1;
    rgroup.rest_h = 1;
    // Three shapes of one packed range: equal bounds give "1", an upper bound of 0xFFFF means open
    // and gives ">2" for 3 and up, and a lower bound of 0 gives "<5" for at most 4. They are
    // joined with commas, and the signs are escaped for XML.
    rgroup.occurrence_ranges.push(RGroup::packOccurrenceRange(1, 1));
    rgroup.occurrence_ranges.push(RGroup::packOccurrenceRange(3, 0xFFFF));
    rgroup.occurrence_ranges.push(RGroup::packOccurrenceRange(0, 4));
    text = save(mol);
    // The indentation places Rgroup beside the main molecule, directly in the cml element, with
    // its fragments as molecules inside.
    EXPECT_TRUE(contains(text, "    <Rgroup rgroupID=\"2\" thenR=\"1\" restH=\"1\" rlogicRange=\"1,&gt;2,&lt;5\">\n"
                               "        <molecule>\n"))
        << text;
    EXPECT_FALSE(contains(text, "rgroupID=\"1\""));
    // Without the clear the three earlier ranges would still lead the list, and the attribute
    // could not be exactly "2-5".
    rgroup.occurrence_ranges.clear();
    rgroup.occurrence_ranges.push(RGroup::packOccurrenceRange(2, 5));
    EXPECT_TRUE(contains(save(mol), "rlogicRange=\"2-5\""));
}

TEST(CmlSaverTest, SGroupNestingIsBounded)
{
    // Two groups of one number, one naming that number as its parent: each
    // is written once.
    Molecule mol;
    loadSmiles("CC", mol);
    for (int i = 0; i < 2; i++)
    {
        SGroup& sgroup = mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_GEN));
        sgroup.id = 7;
        // The second group has number 7 and parent 7, so by number it matches both the first group
        // and itself. Following numbers alone would write it again inside itself without end.
        sgroup.parent_id = i == 0 ? 0 : 7;
    }
    std::string text = save(mol);
    size_t first = text.find("id=\"sg7\"");
    ASSERT_NE(std::string::npos, first);
    size_t second = text.find("id=\"sg7\"", first + 1);
    ASSERT_NE(std::string::npos, second);
    // Searching from one past the second hit shows there is no third: exactly two elements for two
    // groups.
    EXPECT_EQ(std::string::npos, text.find("id=\"sg7\"", second + 1));

    // A group that names itself as its parent is not top-level: nothing.
    Molecule self;
    loadSmiles("C", self);
    SGroup& loop = self.sgroups.getSGroup(self.sgroups.addSGroup(SGroup::SG_TYPE_GEN));
    loop.id = 1;
    loop.parent_id = 1;
    EXPECT_FALSE(contains(save(self), "sg1"));

    // A chain of 300 nested groups is refused.
    Molecule chain;
    loadSmiles("C", chain);
    for (int i = 0; i < 300; i++)
    {
        SGroup& sgroup = chain.sgroups.getSGroup(chain.sgroups.addSGroup(SGroup::SG_TYPE_GEN));
        sgroup.id = i + 1;
        // Group i has id i + 1 and parent i, so the first is top-level (parent 0) and each later
        // one sits inside the one before, 300 levels deep.
        sgroup.parent_id = i;
    }
    EXPECT_EQ("CML saver: S-groups nested too deeply", errorOf(chain));
}

TEST(CmlSaverTest, RoundTripThroughTheReader)
{
    Molecule mol;
    loadSmiles("N[C@@H]([13CH3])/C=C/C(=O)[O-].[Na+]", mol);
    mol.setAtomRadical(2, 2);
    // Runs before the R-site is added below, so the atoms of the SMILES get map numbers 1 to 9 and
    // the R-site keeps its default.
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        mol.aam_numbers[v] = v + 1;
    mol.inversion[1] = 1;
    mol.exact_change[0] = 1;
    mol.reacting_center[0] = 2;
    DataSGroup& data = static_cast<DataSGroup&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT)));
    data.id = 1;
    data.atoms.push(0);
    data.data_name.readString("name", true);
    data.data.readString("value", true);
    Superatom& sup = static_cast<Superatom&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_SUP)));
    sup.id = 2;
    sup.parent_id = 1;
    sup.atoms.push(6);
    sup.label.readString("CO2", true);
    int rsite = mol.addAtom(Molecule::ELEM_RSITE);
    // Atom 4 is the second carbon of the double bond. The bond to the R-site is added after the
    // parity was set by the loader, and the parity is still compared below.
    mol.addBond(4, rsite, 1);
    mol.allowRGroupOnRSite(rsite, 1);
    Molecule* fragment = new Molecule();
    loadSmiles("OC", *fragment);
    mol.rgroups.getRGroup(1).fragments.add(fragment);
    mol.rgroups.getRGroup(1).occurrence_ranges.push(RGroup::packOccurrenceRange(1, 3));

    std::string text = save(mol);
    Molecule back;
    loadCml(text, back);
    // The loops below use the indexes of mol on back, so a difference in the counts has to end the
    // test here.
    ASSERT_EQ(mol.vertexCount(), back.vertexCount()) << text;
    ASSERT_EQ(mol.edgeCount(), back.edgeCount());
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        SCOPED_TRACE(v);
        EXPECT_EQ(mol.getAtomNumber(v), back.getAtomNumber(v));
        EXPECT_EQ(mol.getAtomCharge(v), back.getAtomCharge(v));
        EXPECT_EQ(mol.getAtomIsotope(v), back.getAtomIsotope(v));
        // Radical and hydrogen count are compared only for atoms that are not R-sites; the other
        // properties are compared for R-sites too.
        if (!mol.isRSite(v))
        {
            EXPECT_EQ(mol.getAtomRadical(v), back.getAtomRadical(v));
            EXPECT_EQ(mol.getImplicitH(v), back.getImplicitH(v));
        }
        EXPECT_EQ(mol.aam_numbers[v], back.aam_numbers[v]);
        EXPECT_EQ(mol.inversion[v], back.inversion[v]);
        EXPECT_EQ(mol.exact_change[v], back.exact_change[v]);
    }
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        SCOPED_TRACE(e);
        EXPECT_EQ(mol.getBondOrder(e), back.getBondOrder(e));
        EXPECT_EQ(mol.reacting_center[e], back.reacting_center[e]);
        EXPECT_EQ(mol.cis_trans.getParity(e), back.cis_trans.getParity(e));
    }
    // Stereocentres are looked up by atom index: 1 is the carbon after N, not the number of the
    // centre. The four pyramid entries must match in order, which is stricter than equal
    // chirality.
    ASSERT_EQ(1, back.stereocenters.size());
    EXPECT_EQ(MoleculeStereocenters::STEREO_ABS, back.stereocenters.getType(1));
    int type, group, pyramid[4], back_pyramid[4];
    mol.stereocenters.get(1, type, group, pyramid);
    back.stereocenters.get(1, type, group, back_pyramid);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(pyramid[i], back_pyramid[i]);

    ASSERT_EQ(2, back.countSGroups());
    EXPECT_EQ(SGroup::SG_TYPE_DAT, back.sgroups.getSGroup(0).type);
    EXPECT_STREQ("value", static_cast<DataSGroup&>(back.sgroups.getSGroup(0)).data.ptr());
    EXPECT_EQ(SGroup::SG_TYPE_SUP, back.sgroups.getSGroup(1).type);
    EXPECT_EQ(1, back.sgroups.getSGroup(1).parent_id);
    EXPECT_STREQ("CO2", static_cast<Superatom&>(back.sgroups.getSGroup(1)).label.ptr());

    ASSERT_EQ(1, back.rgroups.getRGroupCount());
    RGroup& rgroup = back.rgroups.getRGroup(1);
    EXPECT_EQ(1, rgroup.fragments.size());
    ASSERT_EQ(1, rgroup.occurrence_ranges.size());
    EXPECT_EQ(RGroup::packOccurrenceRange(1, 3), rgroup.occurrence_ranges[0]);
    // The bit for R-group n is n - 1, so a site that allows only group 1 has the value 1.
    EXPECT_EQ(1u, back.getRSiteBits(rsite));

    // Written again, the text is the same.
    EXPECT_EQ(text, save(back));
}
