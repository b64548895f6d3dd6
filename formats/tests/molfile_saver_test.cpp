// Tests of MolfileSaver: exact text of both dialects, the version choice,
// property and S-group lines, errors, round trips through MolfileLoader and
// the implicit-hydrogen groups that exist only for one save.
#include "formats/molfile_saver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "formats/cip_mancude_duplicates.h"
#include "formats/molfile_loader.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/molecule_tgroups.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

typedef std::function<void(MolfileSaver&)> SaverSetup;

void omitDate(MolfileSaver& saver)
{
    saver.omit_date = true;
}

SaverSetup withMode(int mode)
{
    return [mode](MolfileSaver& saver) {
        saver.omit_date = true;
        saver.mode = mode;
    };
}

template <typename M> std::string save(M& mol, const SaverSetup& setup = omitDate)
{
    Array<char> buf;
    ArrayOutput out(buf);
    MolfileSaver saver(out);
    if (setup)
        setup(saver);
    if constexpr (std::is_same<M, QueryMolecule>::value)
        saver.saveQueryMolecule(mol);
    else
        saver.saveMolecule(mol);
    return std::string(buf.ptr(), buf.size());
}

template <typename M> std::string saveError(M& mol, const SaverSetup& setup = omitDate)
{
    try
    {
        save(mol, setup);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "";
}

void smiles(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

void smarts(const char* text, QueryMolecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadSMARTS(mol);
}

template <typename M> void molfile(const std::string& text, M& mol)
{
    BufferScanner scanner(text.c_str());
    MolfileLoader loader(scanner);
    if constexpr (std::is_same<M, QueryMolecule>::value)
        loader.loadQueryMolecule(mol);
    else
        loader.loadMolecule(mol);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        result.push_back(line);
    return result;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += part + "\n";
    return text;
}

// The lines from the first one equal to first through the next one equal
// to last.
std::vector<std::string> block(const std::string& text, const std::string& first, const std::string& last)
{
    std::vector<std::string> result;
    bool inside = false;
    for (const std::string& line : lines(text))
    {
        if (line == first)
            inside = true;
        if (inside)
            result.push_back(line);
        if (inside && line == last)
            break;
    }
    return result;
}

bool hasLine(const std::string& text, const std::string& wanted)
{
    for (const std::string& line : lines(text))
        if (line == wanted)
            return true;
    return false;
}

// The lines that begin with prefix, in order.
std::vector<std::string> linesWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> result;
    for (const std::string& line : lines(text))
        if (line.compare(0, prefix.size(), prefix) == 0)
            result.push_back(line);
    return result;
}

// A chain of n carbons with coordinates.
void carbonChain(Molecule& mol, int n, bool bonds)
{
    for (int i = 0; i < n; i++)
    {
        int idx = mol.addAtom(6);
        mol.setAtomXyz(idx, i * 1.5f, (i % 2) * 0.8f, 0);
        if (bonds && i > 0)
            mol.addBond(i - 1, i, 1);
    }
}

} // namespace

// ---- exact text ----

TEST(MolfileSaverTest, EmptyMoleculeAndHeader)
{
    Molecule mol;
    EXPECT_EQ(joined({"", "  -TARVIC-01000000002D", "", "  0  0  0  0  0  0  0  0  0  0999 V2000", "M  END"}),
              save(mol));
    mol.name.readString("named", true);
    EXPECT_EQ("named", lines(save(mol))[0]);
}

TEST(MolfileSaverTest, AtomAndBondLines)
{
    Molecule methane;
    smiles("C", methane);
    EXPECT_EQ("    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0", lines(save(methane))[4]);

    Molecule ethoxide;
    smiles("CC[O-]", ethoxide);
    std::vector<std::string> text = lines(save(ethoxide));
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{"  2  3  1  0  0  0  0", "M  CHG  1   3  -1", "M  END"}),
              std::vector<std::string>(text.end() - 3, text.end()));
}

TEST(MolfileSaverTest, V3000Ctab)
{
    Molecule ethane;
    smiles("CC", ethane);
    EXPECT_EQ(joined({"", "  -TARVIC-01000000002D", "", "  0  0  0  0  0  0  0  0  0  0  0 V3000",
                      "M  V30 BEGIN CTAB", "M  V30 COUNTS 2 1 0 0 0", "M  V30 BEGIN ATOM", "M  V30 1 C 0.0 0.0 0.0 0",
                      "M  V30 2 C 0.0 0.0 0.0 0", "M  V30 END ATOM", "M  V30 BEGIN BOND", "M  V30 1 1 1 2",
                      "M  V30 END BOND", "M  V30 END CTAB", "M  END"}),
              save(ethane, withMode(2)));

    // The bare CTAB of a reaction file: no header, counts line or M  END.
    Array<char> buf;
    ArrayOutput out(buf);
    MolfileSaver saver(out);
    saver.saveCtab3000(ethane);
    std::vector<std::string> bare = lines(std::string(buf.ptr(), buf.size()));
    EXPECT_EQ("M  V30 BEGIN CTAB", bare.front());
    EXPECT_EQ("M  V30 END CTAB", bare.back());
}

TEST(MolfileSaverTest, V3000Coordinates)
{
    Molecule mol;
    for (float x : {2.0f, -3.0f, 1.25f, 0.33333f, -0.00002f})
        mol.setAtomXyz(mol.addAtom(6), x, 0, 0);
    std::vector<std::string> atoms = linesWith(save(mol, withMode(2)), "M  V30 ");
    EXPECT_EQ("M  V30 1 C 2.0 0.0 0.0 0", atoms[3]);
    EXPECT_EQ("M  V30 2 C -3.0 0.0 0.0 0", atoms[4]);
    EXPECT_EQ("M  V30 3 C 1.25 0.0 0.0 0", atoms[5]);
    EXPECT_EQ("M  V30 4 C 0.33333 0.0 0.0 0", atoms[6]);
    EXPECT_EQ("M  V30 5 C 0.0 0.0 0.0 0", atoms[7]);
}

TEST(MolfileSaverTest, AtomFields)
{
    Molecule mol;
    smiles("[2H]C([3H])([13CH3])[N+](=O)[O-]", mol);
    mol.setExplicitValence(4, 0);
    std::string text = save(mol);
    std::vector<std::string> atoms = lines(text);
    EXPECT_EQ('D', atoms[4][31]);
    EXPECT_EQ('T', atoms[6][31]);
    // Valence 0 is 15 in the valence field.
    EXPECT_EQ(" 15", atoms[8].substr(48, 3));
    EXPECT_TRUE(hasLine(text, "M  ISO  1   4  13"));
    EXPECT_TRUE(hasLine(text, "M  CHG  2   5   1   7  -1"));

    // A valence the element table cannot explain does not stop the save.
    Molecule odd;
    for (int element : {6, 8, 7})
        odd.addAtom(element);
    odd.addBond(0, 1, 2);
    odd.addBond(1, 2, 1);
    EXPECT_EQ("", saveError(odd));
    EXPECT_EQ("", saveError(odd, withMode(2)));

    // Charges wrap after eight entries.
    Molecule ions;
    smiles("[Na+].[Na+].[Na+].[Na+].[Na+].[Na+].[Na+].[Na+].[Cl-]", ions);
    EXPECT_EQ((std::vector<std::string>{"M  CHG  8   1   1   2   1   3   1   4   1   5   1   6   1   7   1   8   1",
                                        "M  CHG  1   9  -1"}),
              linesWith(save(ions), "M  CHG"));
}

// The valence is written where the element's default valence would give a
// reader another hydrogen count (or none): both our reader and others then
// take the atom as it is.
TEST(MolfileSaverTest, ValenceWhereTheDefaultMisleads)
{
    struct Case
    {
        const char* smiles;
        int atom;
        const char* v2000_field; // columns 49 to 51 of the atom line
        const char* v3000_keyword;
    };
    const Case cases[] = {
        {"F[P](F)(F)(F)(F)F", 1, "  6", " VAL=6"},
        {"F[Si](F)(F)(F)(F)F", 1, "  6", " VAL=6"},
        {"[PH5]", 0, "  5", " VAL=5"},
        // What the default gives needs no mark.
        {"C[N+](C)(C)C", 1, "  0", nullptr},
        {"[NH4+]", 0, "  0", nullptr},
        // A nitro nitrogen with two double bonds is taken as drawn.
        {"CN(=O)=O", 1, "  0", nullptr},
        // Aromatic atoms state their hydrogens in a data group instead.
        {"c1cc[nH]c1", 3, "  0", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        smiles(c.smiles, mol);
        std::string v2000 = save(mol, withMode(1));
        EXPECT_EQ(c.v2000_field, lines(v2000)[4 + c.atom].substr(48, 3));
        std::string v3000 = save(mol, withMode(2));
        std::string record = linesWith(v3000, "M  V30 " + std::to_string(c.atom + 1) + " ")[0];
        EXPECT_EQ(c.v3000_keyword != nullptr, record.find(" VAL=") != std::string::npos) << record;
        if (c.v3000_keyword != nullptr)
        {
            EXPECT_NE(std::string::npos, record.find(c.v3000_keyword)) << record;
        }
        for (const std::string& text : {v2000, v3000})
        {
            Molecule back;
            molfile(text, back);
            EXPECT_EQ(mol.getAtomTotalH(c.atom), back.getAtomTotalH(c.atom));
        }
    }
}

TEST(MolfileSaverTest, PseudoAtomsAndAliases)
{
    Molecule mol;
    int a = mol.addAtom(6);
    int b = mol.addAtom(6);
    int c = mol.addAtom(6);
    mol.setPseudoAtom(a, "Me");
    mol.setPseudoAtom(b, "Polymer");
    mol.addBond(a, b, 1);
    mol.addBond(b, c, 1);
    int alias = mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT);
    DataSGroup& dsg = static_cast<DataSGroup&>(mol.sgroups.getSGroup(alias));
    dsg.atoms.push(c);
    dsg.data_name.readString("TARVIC_ALIAS", true);
    dsg.data.readString("CH3", true);

    std::string text = save(mol);
    std::vector<std::string> all = lines(text);
    EXPECT_EQ("Me ", all[4].substr(31, 3));
    EXPECT_EQ("A  ", all[5].substr(31, 3));
    EXPECT_EQ((std::vector<std::string>{"A    2", "A    3"}), linesWith(text, "A  "));
    EXPECT_TRUE(hasLine(text, "Polymer"));
    EXPECT_TRUE(hasLine(text, "CH3"));
    // The alias group appears nowhere else in V2000.
    EXPECT_TRUE(linesWith(text, "M  STY").empty());

    Molecule back;
    molfile(text, back);
    EXPECT_STREQ("Polymer", back.getPseudoAtom(1));
    EXPECT_EQ(6, back.getAtomNumber(2));
}

TEST(MolfileSaverTest, BondStereoFields)
{
    // F-C=C-F with the double bond marked as unknown cis or trans; the first
    // bond begins at the carbon.
    Molecule mol;
    for (int element : {9, 6, 6, 9})
        mol.addAtom(element);
    mol.addBond(1, 0, 1);
    mol.addBond(1, 2, 2);
    mol.addBond(2, 3, 1);
    mol.cis_trans.ignore(1);
    EXPECT_EQ("  2  3  2  3  0  0  0", lines(save(mol))[9]);
    EXPECT_TRUE(hasLine(save(mol, withMode(2)), "M  V30 2 2 2 3 CFG=2"));

    // An either wedge at an end of the double bond turns its 3 into 0.
    mol.setBondDirection(0, BOND_EITHER);
    std::string text = save(mol);
    EXPECT_EQ("  2  1  1  4  0  0  0", lines(text)[8]);
    EXPECT_EQ("  2  3  2  0  0  0  0", lines(text)[9]);
    text = save(mol, withMode(2));
    EXPECT_TRUE(hasLine(text, "M  V30 1 1 2 1 CFG=2"));
    EXPECT_TRUE(hasLine(text, "M  V30 2 2 2 3"));

    // Wedges and reacting centres.
    mol.setBondDirection(0, BOND_UP);
    mol.setBondDirection(2, BOND_DOWN);
    mol.reacting_center.expandFill(3, 0);
    mol.reacting_center[2] = 4;
    text = save(mol, [](MolfileSaver& saver) {
        saver.omit_date = true;
        saver.mode = 1;
    });
    EXPECT_EQ("  2  1  1  1  0  0  0", lines(text)[8]);
    EXPECT_EQ("  3  4  1  6  0  0  4", lines(text)[10]);
}

// An either mark on a double bond itself (what clearing a cis/trans
// configuration leaves) was written as the single bond's wavy 4, which the
// reader refuses on a drawing without coordinates; it is the double bond's
// 3 in V2000 and CFG=2 in V3000, and both read back as unknown cis/trans.
TEST(MolfileSaverTest, EitherMarkOnADoubleBondReadsBack)
{
    Molecule mol;
    smiles("F/C=C/F", mol);
    int double_bond = mol.findEdgeIndex(1, 2);
    ASSERT_GT(mol.cis_trans.getParity(double_bond), 0);
    mol.setBondDirection(double_bond, BOND_EITHER);
    mol.cis_trans.setParity(double_bond, 0);

    const struct
    {
        int mode;
        const char* bond_line;
    } cases[] = {
        {1, "  2  3  2  3  0  0  0"},
        {2, "M  V30 2 2 2 3 CFG=2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        std::string text = save(mol, withMode(c.mode));
        EXPECT_TRUE(hasLine(text, c.bond_line)) << text;
        Molecule back;
        ASSERT_NO_THROW(molfile(text, back)) << text;
        EXPECT_EQ(0, back.cis_trans.getParity(double_bond));
        EXPECT_TRUE(back.cis_trans.isIgnored(double_bond));
    }
}

TEST(MolfileSaverTest, StereocentreParity)
{
    // C with F, Cl, Br and an implicit hydrogen.
    Molecule mol;
    smiles("FC(Cl)Br", mol);
    const int pyramids[2][4] = {{0, 2, 3, -1}, {0, 3, 2, -1}};
    for (int k = 0; k < 2; k++)
    {
        SCOPED_TRACE(k);
        mol.stereocenters.clear();
        mol.stereocenters.add(1, MoleculeStereocenters::STEREO_ABS, 0, pyramids[k]);
        EXPECT_EQ(k == 0 ? "  1" : "  2", lines(save(mol))[5].substr(39, 3));
    }
    mol.stereocenters.setType(1, MoleculeStereocenters::STEREO_ANY, 0);
    EXPECT_EQ("  3", lines(save(mol))[5].substr(39, 3));
}

// ---- version choice ----

TEST(MolfileSaverTest, VersionChoice)
{
    Molecule small;
    carbonChain(small, 999, false);
    EXPECT_TRUE(lines(save(small))[3].find("V2000") != std::string::npos);

    Molecule large;
    carbonChain(large, 1000, false);
    std::string text = save(large);
    EXPECT_TRUE(lines(text)[3].find("V3000") != std::string::npos);
    EXPECT_TRUE(hasLine(text, "M  V30 COUNTS 1000 0 0 0 0"));
    EXPECT_EQ("molfile saver: 1000 atoms are not supported in V2000 format (999 is the limit)",
              saveError(large, withMode(1)));

    Molecule bonds;
    carbonChain(bonds, 999, true);
    bonds.addBond(0, 998, 1);
    bonds.addBond(0, 997, 1);
    EXPECT_TRUE(lines(save(bonds))[3].find("V3000") != std::string::npos);
    EXPECT_EQ("molfile saver: 1000 bonds are not supported in V2000 format (999 is the limit)",
              saveError(bonds, withMode(1)));

    // A mapping number wider than the atom line's three columns chooses
    // V3000; V2000 refuses it.
    Molecule mapped;
    smiles("CO", mapped);
    mapped.aam_numbers.expandFill(2, 0);
    mapped.aam_numbers[0] = 999;
    EXPECT_TRUE(lines(save(mapped))[3].find("V2000") != std::string::npos);
    mapped.aam_numbers[1] = 1000;
    text = save(mapped);
    EXPECT_TRUE(lines(text)[3].find("V3000") != std::string::npos);
    EXPECT_TRUE(hasLine(text, "M  V30 2 O 0.0 0.0 0.0 1000"));
    EXPECT_EQ("molfile saver: mapping number 1000 is not supported in V2000 format (999 is the limit)",
              saveError(mapped, withMode(1)));

    // A highlighted atom chooses V3000; V2000 drops it.
    Molecule highlighted;
    smiles("CCO", highlighted);
    highlighted.highlightAtom(2);
    text = save(highlighted);
    EXPECT_TRUE(hasLine(text, "M  V30 MDLV30/HILITE ATOMS=(1 3)"));
    text = save(highlighted, withMode(1));
    EXPECT_TRUE(linesWith(text, "M  V30").empty());

    // Template atoms take no part in the choice.
    Molecule monomer;
    monomer.setTemplateAtom(monomer.addAtom(6), "Ala");
    EXPECT_EQ("molfile saver: internal: template atom is not supported in V2000 format", saveError(monomer));
    EXPECT_TRUE(hasLine(save(monomer, withMode(2)), "M  V30 1 Ala 0.0 0.0 0.0 0"));
    // A mode other than 1 or 2 chooses.
    EXPECT_TRUE(lines(save(large, withMode(7)))[3].find("V3000") != std::string::npos);
}

TEST(MolfileSaverTest, StereoGroups)
{
    // Four centres: "and" at atoms 0 and 3 (group 1), "or" at atom 1
    // (group 2); a second "and" group at atom 2.
    Molecule mol;
    for (int i = 0; i < 4; i++)
    {
        int centre = mol.addAtom(6);
        mol.setAtomXyz(centre, i * 4.0f, 0, 0);
    }
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++)
        {
            static const char* const SUBSTITUENTS[] = {"F", "Cl", "Br"};
            int s = mol.addAtom(Element::fromString(SUBSTITUENTS[k]));
            mol.setAtomXyz(s, i * 4.0f + k - 1, 1, 0);
            int bond = mol.addBond(i, s, 1);
            // A wedge from each centre, so that a reader finds it again.
            if (k == 0)
                mol.setBondDirection(bond, BOND_UP);
        }
    const int groups[4][2] = {{MoleculeStereocenters::STEREO_AND, 1},
                              {MoleculeStereocenters::STEREO_OR, 2},
                              {MoleculeStereocenters::STEREO_AND, 3},
                              {MoleculeStereocenters::STEREO_AND, 1}};
    for (int i = 0; i < 4; i++)
        mol.stereocenters.add(i, groups[i][0], groups[i][1], false);

    std::string text = save(mol);
    EXPECT_EQ((std::vector<std::string>{"M  V30 BEGIN COLLECTION", "M  V30 MDLV30/STERAC1 ATOMS=(2 1 4)",
                                        "M  V30 MDLV30/STEREL2 ATOMS=(1 2)", "M  V30 MDLV30/STERAC3 ATOMS=(1 3)",
                                        "M  V30 END COLLECTION"}),
              block(text, "M  V30 BEGIN COLLECTION", "M  V30 END COLLECTION"));
    // Forced V2000 has no group information and chiral flag 0.
    text = save(mol, withMode(1));
    EXPECT_EQ(" 16 12  0  0  0  0  0  0  0  0999 V2000", lines(text)[3]);
    EXPECT_TRUE(linesWith(text, "M  V30").empty());

    // All centres absolute: V2000 with the chiral flag, unless omitted.
    for (int i = 0; i < 4; i++)
        mol.stereocenters.setType(i, MoleculeStereocenters::STEREO_ABS, 0);
    text = save(mol);
    EXPECT_EQ("  1", lines(text)[3].substr(12, 3));
    text = save(mol, [](MolfileSaver& saver) {
        saver.omit_date = true;
        saver.omit_chiral_flag = true;
    });
    EXPECT_EQ("  0", lines(text)[3].substr(12, 3));
    EXPECT_TRUE(hasLine(save(mol, withMode(2)), "M  V30 MDLV30/STEABS ATOMS=(4 1 2 3 4)"));

    // A centre that nothing drawn makes a stereocentre (no wedge from it,
    // no 3D coordinates) would have a reader refuse the file: it stays out
    // of the groups.
    mol.setBondDirection(mol.findEdgeIndex(1, 4 + 3), 0);
    EXPECT_TRUE(hasLine(save(mol, withMode(2)), "M  V30 MDLV30/STEABS ATOMS=(3 1 3 4)"));
    mol.setAtomXyz(0, 0, 0, 1.0f);
    EXPECT_TRUE(hasLine(save(mol, withMode(2)), "M  V30 MDLV30/STEABS ATOMS=(4 1 2 3 4)"));

    // Centres of type any alone give an empty collection block.
    for (int i = 0; i < 4; i++)
        mol.stereocenters.setType(i, MoleculeStereocenters::STEREO_ANY, 0);
    EXPECT_EQ((std::vector<std::string>{"M  V30 BEGIN COLLECTION", "M  V30 END COLLECTION"}),
              block(save(mol, withMode(2)), "M  V30 BEGIN COLLECTION", "M  V30 END COLLECTION"));

    // The S-group block comes before the collection block, the order other
    // readers require, and the file reads back with both.
    DataSGroup& data = static_cast<DataSGroup&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT)));
    data.data_name.readString("note", true);
    data.data.readString("value", true);
    text = save(mol, withMode(2));
    std::vector<std::string> all = lines(text);
    auto at = [&](const std::string& line) { return std::find(all.begin(), all.end(), line) - all.begin(); };
    EXPECT_LT(at("M  V30 END BOND"), at("M  V30 BEGIN SGROUP"));
    EXPECT_LT(at("M  V30 END SGROUP"), at("M  V30 BEGIN COLLECTION"));
    EXPECT_LT(at("M  V30 END COLLECTION"), at("M  V30 END CTAB"));
    Molecule back;
    molfile(text, back);
    EXPECT_EQ(1, back.sgroups.getSGroupCount());
    EXPECT_EQ(3, back.stereocenters.size()); // the three wedged centres
}

// ---- R-groups, templates and attachment points ----

namespace
{

// A core C-R# with R-group 1 holding one fragment per label, each with its
// attachment point on its first atom.
void rgroupMolecule(Molecule& mol, const std::vector<int>& ranges, const std::vector<const char*>& fragments,
                    int rgroup_number = 1)
{
    int c = mol.addAtom(6);
    int r = mol.addAtom(Molecule::ELEM_RSITE);
    mol.allowRGroupOnRSite(r, rgroup_number);
    mol.addBond(c, r, 1);
    RGroup& rgroup = mol.rgroups.getRGroup(rgroup_number);
    for (int packed : ranges)
        rgroup.occurrence_ranges.push(packed);
    for (const char* label : fragments)
    {
        Molecule* fragment = new Molecule();
        int atom = fragment->addAtom(Element::fromString(label));
        fragment->addAttachmentPoint(1, atom);
        rgroup.fragments.add(fragment);
    }
}

} // namespace

TEST(MolfileSaverTest, RGroupLogicLines)
{
    struct Case
    {
        int low, high;
        const char* line;
    };
    const Case cases[] = {{1, 65535, "M  LOG  1   1   0   0   >0"},
                          {0, 4, "M  LOG  1   1   0   0   <5"},
                          {2, 2, "M  LOG  1   1   0   0    2"},
                          {2, 5, "M  LOG  1   1   0   0  2-5"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        Molecule mol;
        rgroupMolecule(mol, {RGroup::packOccurrenceRange(c.low, c.high)}, {"O"});
        EXPECT_EQ(std::vector<std::string>{c.line}, linesWith(save(mol), "M  LOG"));
    }

    Molecule mol;
    rgroupMolecule(mol, {RGroup::packOccurrenceRange(1, 1), RGroup::packOccurrenceRange(3, 5)}, {"O", "N"});
    mol.rgroups.getRGroup(1).then_r = 2;
    mol.rgroups.getRGroup(1).rest_h = 1;
    EXPECT_EQ(std::vector<std::string>{"M  LOG  1   1   2   1  1,3-5"}, linesWith(save(mol), "M  LOG"));
}

TEST(MolfileSaverTest, RGroupFile)
{
    Molecule mol;
    rgroupMolecule(mol, {RGroup::packOccurrenceRange(1, 65535)}, {"O", "N"}, 2);
    // Slot 1 stays empty: no LOG line, no block, numbering kept.
    std::string text = save(mol);
    std::vector<std::string> all = lines(text);
    EXPECT_EQ("$MDL  REV  1 0100000000", all[0]);
    EXPECT_EQ("$MOL", all[1]);
    EXPECT_EQ("$HDR", all[2]);
    EXPECT_EQ("$END HDR", all[6]);
    EXPECT_EQ("$CTAB", all[7]);
    EXPECT_EQ(std::vector<std::string>{"M  RGP  1   2   2"}, linesWith(text, "M  RGP"));
    EXPECT_EQ(std::vector<std::string>{"M  LOG  1   2   0   0   >0"}, linesWith(text, "M  LOG"));
    EXPECT_EQ(2u, linesWith(text, "M  APO  1   1   1").size());
    EXPECT_EQ((std::vector<std::string>{"$RGP", "   2", "$CTAB"}),
              std::vector<std::string>(std::find(all.begin(), all.end(), "$RGP"),
                                       std::find(all.begin(), all.end(), "$RGP") + 3));
    EXPECT_EQ("$END MOL", all.back());
    EXPECT_EQ(1u, linesWith(text, "$RGP").size());

    // Read back, the R-group has both fragments.
    Molecule back;
    molfile(text, back);
    ASSERT_EQ(2, back.rgroups.getRGroupCount());
    EXPECT_EQ(2, back.rgroups.getRGroup(2).fragments.size());
    EXPECT_EQ(text, save(back));

    // V3000 keeps the R-groups inside the molfile.
    text = save(mol, withMode(2));
    EXPECT_TRUE(hasLine(text, "M  V30 BEGIN RGROUP 2"));
    EXPECT_TRUE(hasLine(text, "M  V30 RLOGIC 0 0 >0"));
    EXPECT_TRUE(hasLine(text, "M  V30 1 O 0.0 0.0 0.0 0 ATTCHPT=1"));
    Molecule back3000;
    molfile(text, back3000);
    EXPECT_EQ(2, back3000.rgroups.getRGroup(2).fragments.size());
    EXPECT_EQ(text, save(back3000, withMode(2)));

    // All slots empty: still an RG-file.
    Molecule empty_slots;
    rgroupMolecule(empty_slots, {}, {});
    all = lines(save(empty_slots));
    EXPECT_EQ("$MDL  REV  1 0100000000", all[0]);
    EXPECT_EQ("$END MOL", all.back());
}

TEST(MolfileSaverTest, RSiteAttachmentOrders)
{
    // R# bonded to atoms 2 and 3; order 1 at the higher atom gives AAL.
    Molecule mol;
    int r = mol.addAtom(Molecule::ELEM_RSITE);
    mol.allowRGroupOnRSite(r, 1);
    mol.allowRGroupOnRSite(r, 3);
    int a = mol.addAtom(6);
    int b = mol.addAtom(6);
    mol.addBond(r, a, 1);
    mol.addBond(r, b, 1);
    mol.setRSiteAttachmentOrder(r, a, 0);
    mol.setRSiteAttachmentOrder(r, b, 1);
    std::string text = save(mol);
    EXPECT_EQ(std::vector<std::string>{"M  RGP  2   1   1   1   3"}, linesWith(text, "M  RGP"));
    EXPECT_TRUE(linesWith(text, "M  AAL").empty());

    mol.setRSiteAttachmentOrder(r, b, 0);
    mol.setRSiteAttachmentOrder(r, a, 1);
    text = save(mol);
    EXPECT_EQ(std::vector<std::string>{"M  AAL   1  2   3   1   2   2"}, linesWith(text, "M  AAL"));
    EXPECT_TRUE(hasLine(save(mol, withMode(2)), "M  V30 1 R# 0.0 0.0 0.0 0 RGROUPS=(2 1 3) ATTCHORD=(4 3 1 2 2)"));

    // A fragment atom with attachment orders 1 and 2.
    Molecule fragment;
    carbonChain(fragment, 3, true);
    fragment.addAttachmentPoint(1, 2);
    fragment.addAttachmentPoint(2, 2);
    fragment.addAttachmentPoint(2, 0);
    EXPECT_EQ(std::vector<std::string>{"M  APO  2   1   2   3   3"}, linesWith(save(fragment), "M  APO"));
    std::vector<std::string> atoms = linesWith(save(fragment, withMode(2)), "M  V30 ");
    EXPECT_EQ("M  V30 1 C 0.0 0.0 0.0 0 ATTCHPT=2", atoms[3]);
    EXPECT_EQ("M  V30 3 C 3.0 0.0 0.0 0 ATTCHPT=-1", atoms[5]);
}

TEST(MolfileSaverTest, TemplateBlock)
{
    Molecule mol;
    int ala = mol.addAtom(6);
    int c = mol.addAtom(6);
    mol.addBond(ala, c, 1);
    mol.setTemplateAtom(ala, "Ala");
    mol.setTemplateAtomClass(ala, "AA");
    mol.setTemplateAtomSeqid(ala, 1);
    mol.setTemplateAtomAttachmentOrder(ala, c, "Al");
    int idx = mol.tgroups.addTGroup();
    TGroup& tgroup = mol.tgroups.getTGroup(idx);
    tgroup.template_id = 1;
    tgroup.template_class.readString("AA", true);
    tgroup.template_name.readString("Ala", true);
    tgroup.template_alias.readString("A", true);
    tgroup.template_natreplace.readString("AA/A", true);
    tgroup.template_comment.readString("x-", true);
    tgroup.fragment.reset(new Molecule());
    carbonChain(tgroup.fragment->asMolecule(), 2, true);

    std::string text = save(mol, withMode(2));
    EXPECT_TRUE(hasLine(text, "M  V30 1 Ala 0.0 0.0 0.0 0 CLASS=AA SEQID=1 ATTCHORD=(2 2 Al)"));
    // A record ending in "-" gets a blank, so it does not read as continued.
    EXPECT_TRUE(hasLine(text, "M  V30 TEMPLATE 1 AA/Ala/A NATREPLACE=AA/A COMMENT=x- "));
    EXPECT_EQ((std::vector<std::string>{"M  V30 END CTAB", "M  V30 BEGIN TEMPLATE"}),
              block(text, "M  V30 END CTAB", "M  V30 BEGIN TEMPLATE"));

    Molecule back;
    molfile(text, back);
    ASSERT_EQ(1, back.tgroups.getTGroupCount());
    TGroup& read = back.tgroups.getTGroup(back.tgroups.begin());
    EXPECT_STREQ("x-", read.template_comment.ptr());
    EXPECT_STREQ("A", read.template_alias.ptr());
    EXPECT_EQ(2, read.fragment->vertexCount());
    EXPECT_EQ(text, save(back, withMode(2)));
}

// A template made in memory has id 0, which the reader refuses ("can not
// read template index"): ids that are not positive are written as the
// smallest numbers no template keeps.
TEST(MolfileSaverTest, TemplateIdsTheReaderRefusesAreRenumbered)
{
    struct Case
    {
        std::vector<int> ids;
        std::vector<int> written;
    };
    const Case cases[] = {
        {{0}, {1}},
        {{0, 0}, {1, 2}},
        {{3, 3}, {3, 3}},
        {{-2, 1}, {2, 1}},
        {{5, 0, 1}, {5, 2, 1}},
    };
    for (const Case& c : cases)
    {
        std::string ids;
        for (int id : c.ids)
            ids += std::to_string(id) + " ";
        SCOPED_TRACE(ids);
        Molecule mol;
        mol.addAtom(6);
        for (size_t i = 0; i < c.ids.size(); i++)
        {
            TGroup& tgroup = mol.tgroups.getTGroup(mol.tgroups.addTGroup());
            tgroup.template_id = c.ids[i];
            tgroup.template_name.readString(("T" + std::to_string(i)).c_str(), true);
            tgroup.fragment.reset(new Molecule());
            carbonChain(tgroup.fragment->asMolecule(), 1, false);
        }

        std::string text = save(mol, withMode(2));
        for (size_t i = 0; i < c.ids.size(); i++)
            EXPECT_TRUE(hasLine(text, "M  V30 TEMPLATE " + std::to_string(c.written[i]) + " T" + std::to_string(i)))
                << text;
        Molecule back;
        molfile(text, back);
        ASSERT_EQ((int)c.ids.size(), back.tgroups.getTGroupCount());
        int k = 0;
        for (int i = back.tgroups.begin(); i != back.tgroups.end(); i = back.tgroups.next(i), k++)
            EXPECT_EQ(c.written[k], back.tgroups.getTGroup(i).template_id);
    }
}

// ---- S-groups ----

TEST(MolfileSaverTest, SGroupRenumbering)
{
    Molecule mol;
    carbonChain(mol, 3, true);
    const int ids[3] = {7, 8, 9};
    for (int k = 0; k < 3; k++)
    {
        int idx = mol.sgroups.addSGroup(SGroup::SG_TYPE_GEN);
        SGroup& sgroup = mol.sgroups.getSGroup(idx);
        sgroup.id = ids[k];
        sgroup.atoms.push(k);
    }
    mol.sgroups.getSGroup(0).parent_id = 9; // A, child of C

    std::string text = save(mol);
    EXPECT_EQ(std::vector<std::string>{"M  STY  3   3 GEN   1 GEN   2 GEN"}, linesWith(text, "M  STY"));
    EXPECT_EQ(std::vector<std::string>{"M  SPL  1   3   2"}, linesWith(text, "M  SPL"));
    EXPECT_EQ(std::vector<std::string>{"M  SLB  3   3   3   1   1   2   2"}, linesWith(text, "M  SLB"));
    EXPECT_EQ(3, mol.sgroups.getSGroup(0).id);
    EXPECT_EQ(2, mol.sgroups.getSGroup(0).parent_id);
    EXPECT_EQ(1, mol.sgroups.getSGroup(1).id);
    EXPECT_EQ(2, mol.sgroups.getSGroup(2).id);

    text = save(mol, withMode(2));
    EXPECT_EQ((std::vector<std::string>{"M  V30 BEGIN SGROUP", "M  V30 1 GEN 1 ATOMS=(1 2)", "M  V30 2 GEN 2 ATOMS=(1 3)",
                                        "M  V30 3 GEN 3 ATOMS=(1 1) PARENT=2", "M  V30 END SGROUP"}),
              block(text, "M  V30 BEGIN SGROUP", "M  V30 END SGROUP"));

    // Links to the group itself, to no group, and a cycle are dropped.
    struct Case
    {
        std::vector<int> parents;
        std::vector<int> written; // parent ids after the save, in pool order
    };
    const Case cases[] = {
        {{0, 5, 0}, {0, 0, 0}},   // 5 names no group
        {{7, 0, 0}, {0, 0, 0}},   // A names itself
        {{8, 7, 0}, {0, 0, 0}},   // A and B name each other
        {{0, 7, 8}, {0, 1, 2}},   // a chain
    };
    for (const Case& c : cases)
    {
        Molecule chain;
        carbonChain(chain, 3, true);
        for (int k = 0; k < 3; k++)
        {
            SGroup& sgroup = chain.sgroups.getSGroup(chain.sgroups.addSGroup(SGroup::SG_TYPE_GEN));
            sgroup.id = ids[k];
            sgroup.parent_id = c.parents[k];
        }
        save(chain);
        std::vector<int> written;
        for (int k = 0; k < 3; k++)
            written.push_back(chain.sgroups.getSGroup(k).parent_id);
        EXPECT_EQ(c.written, written);
    }
}

TEST(MolfileSaverTest, SGroupLines)
{
    Molecule mol;
    carbonChain(mol, 10, true);
    // Nine repeating units: two SCN lines.
    for (int k = 0; k < 9; k++)
    {
        RepeatingUnit& unit = static_cast<RepeatingUnit&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_SRU)));
        unit.atoms.push(k);
        unit.connectivity = k % 3 + 1;
    }
    std::string text = save(mol);
    EXPECT_EQ((std::vector<std::string>{"M  SCN  8   1 HH    2 HT    3 EU    4 HH    5 HT    6 EU    7 HH    8 HT ",
                                        "M  SCN  1   9 EU "}),
              linesWith(text, "M  SCN"));
    EXPECT_EQ(2u, linesWith(text, "M  STY").size());

    // Seven attachment points: six on the first SAP line.
    Molecule sup_mol;
    carbonChain(sup_mol, 8, true);
    Superatom& sup = static_cast<Superatom&>(sup_mol.sgroups.getSGroup(sup_mol.sgroups.addSGroup(SGroup::SG_TYPE_SUP)));
    for (int k = 0; k < 7; k++)
    {
        sup.atoms.push(k);
        Superatom::_AttachmentPoint& point = sup.attachment_points.at(sup.attachment_points.add());
        point.atom = k;
        point.leaving_atom = k == 0 ? 7 : -1;
        point.point_id.readString(k == 0 ? "A" : "Br", true);
    }
    sup.label.readString("Ph", true);
    sup.display_option = 0;
    std::vector<std::string> sap = linesWith(save(sup_mol), "M  SAP");
    ASSERT_EQ(2u, sap.size());
    EXPECT_EQ("M  SAP   1  6   1   8 A    2   0 Br   3   0 Br   4   0 Br   5   0 Br   6   0 Br", sap[0]);
    EXPECT_EQ("M  SAP   1  1   7   0 Br", sap[1]);
    EXPECT_EQ(std::vector<std::string>{"M  SAL   1  7   1   2   3   4   5   6   7"}, linesWith(save(sup_mol), "M  SAL"));
    EXPECT_EQ(std::vector<std::string>{"M  SMT   1 Ph"}, linesWith(save(sup_mol), "M  SMT"));
    EXPECT_TRUE(hasLine(save(sup_mol), "M  SDS EXP  1   1"));
}

TEST(MolfileSaverTest, DataSGroupText)
{
    Molecule mol;
    carbonChain(mol, 2, true);
    DataSGroup& data = static_cast<DataSGroup&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT)));
    data.data_name.readString("long name", true);
    std::string value(150, 'x');
    for (int i = 0; i < 150; i++)
        value[i] = (char)('a' + i % 26);
    data.data.readString(value.c_str(), true);

    std::string text = save(mol);
    std::vector<std::string> pieces = linesWith(text, "M  S");
    std::vector<std::string> scd = linesWith(text, "M  SCD");
    std::vector<std::string> sed = linesWith(text, "M  SED");
    ASSERT_EQ(2u, scd.size());
    ASSERT_EQ(1u, sed.size());
    EXPECT_EQ("M  SCD   1 " + value.substr(0, 69), scd[0]);
    EXPECT_EQ("M  SCD   1 " + value.substr(69, 69), scd[1]);
    EXPECT_EQ("M  SED   1 " + value.substr(138), sed[0]);
    EXPECT_EQ(std::vector<std::string>{"M  SDT   1 long name" + std::string(21 + 2 + 20 + 2 + 15, ' ')},
              linesWith(text, "M  SDT"));
    EXPECT_EQ(std::vector<std::string>{"M  SDD   1     0.0000    0.0000    AA    ALL  1       1  "},
              linesWith(text, "M  SDD"));

    Molecule back;
    molfile(text, back);
    EXPECT_EQ(value, std::string(static_cast<DataSGroup&>(back.sgroups.getSGroup(0)).data.ptr()));

    // V3000: one FIELDDATA, quoted names with blanks, spread over lines.
    text = save(mol, withMode(2));
    std::vector<std::string> records = block(text, "M  V30 BEGIN SGROUP", "M  V30 END SGROUP");
    EXPECT_EQ(0u, records[1].find("M  V30 1 DAT 1 FIELDNAME=\"long name\" FIELDDISP=\""));
    Molecule back3000;
    molfile(text, back3000);
    DataSGroup& read = static_cast<DataSGroup&>(back3000.sgroups.getSGroup(0));
    EXPECT_EQ(value, std::string(read.data.ptr()));
    EXPECT_STREQ("long name", read.data_name.ptr());

    // Line feeds cut the text into pieces in both dialects.
    data.data.readString("one\ntwo", true);
    text = save(mol);
    EXPECT_EQ((std::vector<std::string>{"M  SED   1 one", "M  SED   1 two"}), linesWith(text, "M  SED"));
    text = save(mol, withMode(2));
    molfile(text, back3000);
    EXPECT_STREQ("one\ntwo", static_cast<DataSGroup&>(back3000.sgroups.getSGroup(0)).data.ptr());
}

TEST(MolfileSaverTest, LongRecordsAreCut)
{
    Molecule mol;
    mol.setPseudoAtom(mol.addAtom(6), std::string(55, 'Q').c_str());
    std::vector<std::string> atoms = block(save(mol, withMode(2)), "M  V30 BEGIN ATOM", "M  V30 END ATOM");
    ASSERT_EQ(4u, atoms.size());
    EXPECT_EQ("M  V30 1 " + std::string(55, 'Q') + " 0.0 0.0 0.0 -", atoms[1]);
    EXPECT_EQ(7u + 70u + 1u, atoms[1].size());
    EXPECT_EQ("M  V30 0", atoms[2]);

    // A superatom whose label ends in "-" and ends the record.
    Molecule sulfonate;
    smiles("CS(=O)(=O)[O-]", sulfonate);
    Superatom& sup =
        static_cast<Superatom&>(sulfonate.sgroups.getSGroup(sulfonate.sgroups.addSGroup(SGroup::SG_TYPE_SUP)));
    for (int k = 1; k < 5; k++)
        sup.atoms.push(k);
    sup.label.readString("SO3-", true);
    sup.display_option = 1;
    std::string text = save(sulfonate, withMode(2));
    EXPECT_TRUE(hasLine(text, "M  V30 1 SUP 1 ATOMS=(4 2 3 4 5) LABEL=SO3- "));
    Molecule back;
    molfile(text, back);
    ASSERT_EQ(1, back.sgroups.getSGroupCount());
    EXPECT_STREQ("SO3-", static_cast<Superatom&>(back.sgroups.getSGroup(0)).label.ptr());
    EXPECT_EQ(5, back.vertexCount());
}

// ---- queries and errors ----

TEST(MolfileSaverTest, QueryAtomsAndBonds)
{
    typedef QueryMolecule::Atom QAtom;
    typedef QueryMolecule::Bond QBond;
    auto element = [](int number) { return new QAtom(QueryMolecule::ATOM_NUMBER, number); };
    QueryMolecule query;
    query.addAtom(QAtom::oder(element(7), element(8)));
    query.addAtom(QAtom::und(QAtom::nicht(element(6)), QAtom::nicht(element(7))));
    query.addAtom(element(6));
    query.addBond(0, 1, new QBond(QueryMolecule::BOND_ORDER, 1));
    query.addBond(1, 2, new QBond());
    std::string text = save(query);
    EXPECT_TRUE(hasLine(text, "M  ALS   1  2 F N   O   "));
    EXPECT_TRUE(hasLine(text, "M  ALS   2  2 T C   N   "));
    EXPECT_EQ('L', lines(text)[4][31]);
    EXPECT_EQ("  2  3  8  0  0  0  0", lines(text)[8]);

    text = save(query, withMode(2));
    EXPECT_TRUE(hasLine(text, "M  V30 1 [N,O] 0.0 0.0 0.0 0"));
    EXPECT_TRUE(hasLine(text, "M  V30 2 NOT[C,N] 0.0 0.0 0.0 0"));
    EXPECT_TRUE(hasLine(text, "M  V30 2 8 2 3"));

    QueryMolecule charged;
    smarts("[#6+0;H0]", charged);
    text = save(charged, withMode(2));
    EXPECT_TRUE(hasLine(text, "M  V30 1 C 0.0 0.0 0.0 0 CHG=0 HCOUNT=-1"));
    EXPECT_EQ("  1", lines(save(charged))[4].substr(42, 3));

    QueryMolecule zero_order;
    smarts("[Na]-[#6].[#1]-[#8]", zero_order);
    for (int b = 0; b < 2; b++)
        zero_order.resetBond(b, new QueryMolecule::Bond(QueryMolecule::BOND_ORDER, 0));
    text = save(zero_order, withMode(2));
    EXPECT_TRUE(hasLine(text, "M  V30 1 9 1 2"));
    EXPECT_TRUE(hasLine(text, "M  V30 2 10 3 4"));
    // V2000 has no type a reader takes for them: the choice is V3000, and
    // forced V2000 fails instead of writing a file no reader reads.
    EXPECT_TRUE(hasLine(save(zero_order), "M  V30 1 9 1 2"));
    EXPECT_EQ("molfile saver: zero-order bond 0 is not supported in V2000 format", saveError(zero_order, withMode(1)));
    Molecule coordination;
    molfile(save(zero_order), coordination);
    EXPECT_TRUE(hasLine(save(coordination), "M  V30 2 10 3 4"));

    // Element lists under single-valued attributes stay lists: V2000 states
    // the attributes in the atom line and property lines, V3000 as keywords.
    QueryMolecule listed;
    smarts("[#7,#8;H1;D2]-[!#6;!#16;+0]-[#7,#8;+0]", listed);
    text = save(listed);
    EXPECT_EQ("L   0  0  0  2  0  0", lines(text)[4].substr(31, 20));
    EXPECT_TRUE(hasLine(text, "M  ALS   1  2 F N   O   "));
    EXPECT_TRUE(hasLine(text, "M  ALS   2  3 T C   S   H   "));
    EXPECT_TRUE(hasLine(text, "M  SUB  1   1   2"));
    EXPECT_TRUE(hasLine(text, "M  CHG  2   2   0   3   0"));
    text = save(listed, withMode(2));
    EXPECT_TRUE(hasLine(text, "M  V30 1 [N,O] 0.0 0.0 0.0 0 HCOUNT=1 SUBST=2"));
    EXPECT_TRUE(hasLine(text, "M  V30 2 NOT[C,S,H] 0.0 0.0 0.0 0 CHG=0"));
    EXPECT_TRUE(hasLine(text, "M  V30 3 [N,O] 0.0 0.0 0.0 0 CHG=0"));
    // An isotope of a list goes to the isotope lines.
    QueryMolecule heavy;
    heavy.addAtom(QAtom::und(QAtom::oder(element(7), element(8)), new QAtom(QueryMolecule::ATOM_ISOTOPE, 15)));
    EXPECT_TRUE(hasLine(save(heavy), "M  ISO  1   1  15"));
}

TEST(MolfileSaverTest, Errors)
{
    QueryMolecule either;
    smarts("C-,#C", either);
    EXPECT_EQ("molfile saver: unrepresentable query bond: (order = 1 | order = 3)", saveError(either));
    EXPECT_EQ("molfile saver: unrepresentable query bond", saveError(either, withMode(2)));

    Molecule zero;
    zero.addAtom(0);
    EXPECT_EQ("molfile saver: molfile 3000: can not save atom 0 because of unsupported query feature",
              saveError(zero, withMode(2)));

    QueryMolecule any_atom;
    smarts("*", any_atom);
    Molecule plain;
    plain.addAtom(6);
    EXPECT_EQ("", saveError(any_atom));
}

TEST(MolfileSaverTest, OldCipGroupsAreDropped)
{
    Molecule mol;
    carbonChain(mol, 2, true);
    const char* const names[] = {"TARVIC_CIP_DESC", "TARVIC_CIP_DESCX", "other"};
    for (const char* name : names)
    {
        DataSGroup& dsg = static_cast<DataSGroup&>(mol.sgroups.getSGroup(mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT)));
        dsg.atoms.push(0);
        dsg.data_name.readString(name, true);
        dsg.data.readString("(R)", true);
    }
    save(mol);
    ASSERT_EQ(2, mol.sgroups.getSGroupCount());
    EXPECT_STREQ("TARVIC_CIP_DESCX", static_cast<DataSGroup&>(mol.sgroups.getSGroup(1)).data_name.ptr());
}

// ---- implicit hydrogens ----

TEST(MolfileSaverTest, ImplicitHydrogenGroupsExistOnlyForTheSave)
{
    Molecule pyrrole;
    smiles("c1cc[nH]c1", pyrrole);
    std::string first = save(pyrrole);
    EXPECT_EQ(first, save(pyrrole));
    EXPECT_EQ(0, pyrrole.sgroups.getSGroupCount());
    EXPECT_TRUE(hasLine(first, "M  STY  1   1 DAT"));
    EXPECT_TRUE(hasLine(first, "M  SAL   1  1   4"));
    EXPECT_TRUE(hasLine(first, "M  SED   1 IMPL_H1"));

    std::string v3000 = save(pyrrole, withMode(2));
    // The COUNTS line counts the group, which other readers need to find
    // the S-group block.
    EXPECT_TRUE(hasLine(v3000, "M  V30 COUNTS 5 5 1 0 0"));
    EXPECT_TRUE(hasLine(v3000, "M  V30 BEGIN SGROUP"));
    EXPECT_EQ(v3000, save(pyrrole, withMode(2)));
    EXPECT_EQ(0, pyrrole.sgroups.getSGroupCount());

    // Read back, the group gives the hydrogen and is used up.
    for (const std::string& text : {first, v3000})
    {
        Molecule back;
        molfile(text, back);
        EXPECT_EQ(1, back.getImplicitH(3));
        EXPECT_EQ(0, back.sgroups.getSGroupCount());
    }

    // Also a save that fails later leaves none behind.
    pyrrole.setTemplateAtom(pyrrole.addAtom(6), "Ala");
    EXPECT_EQ("molfile saver: internal: template atom is not supported in V2000 format", saveError(pyrrole));
    EXPECT_EQ(0, pyrrole.sgroups.getSGroupCount());

    // Without the option there is none at all.
    Molecule other;
    smiles("c1cc[nH]c1", other);
    std::string text = save(other, [](MolfileSaver& saver) {
        saver.omit_date = true;
        saver.write_implicit_h_groups = false;
    });
    EXPECT_TRUE(linesWith(text, "M  STY").empty());
}

// Every aromatic atom reads back with the hydrogens and the radical it has,
// in both versions: those a reader would derive otherwise (pyrrole's
// nitrogen written without its hydrogen, a ring anion) are stated by a
// group, also a count of 0; the others, as in benzene, pyridine and
// thiophene, get none, and nor does a ring radical (a carbon or a nitrogen
// cation short of a hydrogen), whose radical tells a reader its count.
TEST(MolfileSaverTest, AromaticHydrogensReadBack)
{
    struct Case
    {
        const char* smiles;
        int groups;
    };
    const Case cases[] = {
        {"c1cc[c]cc1", 0},       {"[c]1ccc2ccccc2c1", 0}, {"c1cc[n]c1", 1},   {"c1ccc2[n]ccc2c1", 1},
        {"c1cc[c-]c1", 1},       {"c1cc[n+]cc1", 0},      {"[c]1cc[n]c1", 1}, {"c1cc[nH]c1", 1},
        {"c1ccccc1", 0},         {"c1ccncc1", 0},         {"c1ccsc1", 0},     {"c1cc[cH-]c1", 1},
        {"O=c1cccc[nH]1", 1},
    };
    for (const Case& c : cases)
    {
        Molecule mol;
        smiles(c.smiles, mol);
        mol.restoreAromaticHydrogens(true);
        for (int mode : {1, 2})
        {
            SCOPED_TRACE(std::string(c.smiles) + (mode == 1 ? " V2000" : " V3000"));
            std::string text = save(mol, withMode(mode));
            int groups = 0;
            for (size_t at = text.find("IMPL_H"); at != std::string::npos; at = text.find("IMPL_H", at + 1))
                groups++;
            EXPECT_EQ(c.groups, groups);
            Molecule back;
            molfile(text, back);
            back.restoreAromaticHydrogens(true);
            ASSERT_EQ(mol.vertexCount(), back.vertexCount());
            for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
            {
                EXPECT_EQ(mol.getImplicitH(i), back.getImplicitH(i)) << "atom " << i;
                EXPECT_EQ(mol.getAtomRadical(i), back.getAtomRadical(i)) << "atom " << i;
            }
        }
    }

    // Past 16 nitrogens whose counts only Kekule forms tell, each count is
    // stated instead of looked at: pyridine 17 times over.
    std::string many = "c1ccncc1";
    for (int k = 1; k < 17; k++)
        many += ".c1ccncc1";
    Molecule pyridines;
    smiles(many.c_str(), pyridines);
    pyridines.restoreAromaticHydrogens(true);
    std::string text = save(pyridines);
    EXPECT_EQ(17u, linesWith(text, "M  SED").size());
    Molecule back;
    molfile(text, back);
    EXPECT_EQ(0, back.getImplicitH(3));

    // A molecule read leniently is written as a strict reader reads it:
    // its aromatic carbons, whose drawing tells, get no groups.
    Molecule lenient;
    smiles("c1ccccc1.c1ccccc1.c1ccccc1", lenient);
    lenient.setIgnoreBadValenceFlag(true);
    EXPECT_TRUE(linesWith(save(lenient), "M  STY").empty());
}

// ---- time stamps ----

TEST(MolfileSaverTest, ConcurrentSavesStampTheirOwnDates)
{
    // Each thread saves without omit_date and checks the stamp against the
    // clock read around its save.
    auto stamp = [](time_t when) {
        struct tm broken_down;
        localtime_r(&when, &broken_down);
        char text[64];
        snprintf(text, sizeof(text), "%02d%02d%02d%02d%02d", broken_down.tm_mon + 1, broken_down.tm_mday,
                 broken_down.tm_year % 100, broken_down.tm_hour, broken_down.tm_min);
        return std::string(text);
    };
    std::vector<std::string> failures(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
        threads.emplace_back([t, &failures, &stamp]() {
            try
            {
                for (int round = 0; round < 50; round++)
                {
                    Molecule mol;
                    carbonChain(mol, 3 + t, true);
                    time_t before = time(nullptr);
                    std::string text = save(mol, SaverSetup());
                    time_t after = time(nullptr);
                    std::string written = lines(text)[1].substr(10, 10);
                    if (written != stamp(before) && written != stamp(after))
                        failures[t] = written;
                }
            }
            catch (Exception& e)
            {
                failures[t] = e.message();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; t++)
        EXPECT_EQ("", failures[t]) << t;
}

// ---- round trips ----

namespace
{

std::string v3000File(const std::vector<std::string>& atoms, const std::vector<std::string>& bonds,
                      const std::vector<std::string>& blocks = {}, const std::vector<std::string>& after = {})
{
    std::string text = "fixture\n  program\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n";
    text += "M  V30 COUNTS " + std::to_string(atoms.size()) + " " + std::to_string(bonds.size()) + " 0 0 0\n";
    text += "M  V30 BEGIN ATOM\n";
    for (const std::string& a : atoms)
        text += "M  V30 " + a + "\n";
    text += "M  V30 END ATOM\n";
    if (!bonds.empty())
    {
        text += "M  V30 BEGIN BOND\n";
        for (const std::string& b : bonds)
            text += "M  V30 " + b + "\n";
        text += "M  V30 END BOND\n";
    }
    for (const std::string& line : blocks)
        text += line + "\n";
    text += "M  V30 END CTAB\n";
    for (const std::string& line : after)
        text += line + "\n";
    return text + "M  END\n";
}

// An atom description with the parts of a top-level AND in sorted order,
// since the readers build the parts in different orders.
std::string sortedDescription(const char* description)
{
    std::string text = description;
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return text;
    std::vector<std::string> parts;
    std::string part;
    int depth = 0;
    for (size_t i = 1; i + 1 < text.size(); i++)
    {
        char c = text[i];
        if (c == '(' || c == '[')
            depth++;
        else if (c == ')' || c == ']')
            depth--;
        if (c == ';' && depth == 0)
        {
            parts.push_back(part);
            part.clear();
        }
        else
            part += c;
    }
    parts.push_back(part);
    std::sort(parts.begin(), parts.end());
    std::string result = "[";
    for (size_t i = 0; i < parts.size(); i++)
        result += (i > 0 ? ";" : "") + parts[i];
    return result + "]";
}

// What both dialects must keep of a molecule; stereo groups and
// highlighting only V3000 can carry. S-groups are compared as a sorted list,
// since V3000 writes parents first.
template <typename M> std::string summary(M& mol, bool v2000)
{
    std::string text;
    char line[256];
    Array<char> description;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        bool special = mol.isPseudoAtom(i) || mol.isRSite(i);
        if (mol.isRSite(i))
            snprintf(line, sizeof(line), "atom %d R-site %u", i, mol.getRSiteBits(i));
        else if constexpr (std::is_same<M, QueryMolecule>::value)
        {
            mol.getAtomDescription(i, description);
            snprintf(line, sizeof(line), "atom %d %s", i, sortedDescription(description.ptr()).c_str());
        }
        else
            snprintf(line, sizeof(line), "atom %d %d %d %d %d %d %s", i, mol.getAtomNumber(i), mol.getAtomCharge(i),
                     mol.getAtomIsotope(i), special ? 0 : mol.getAtomRadical(i), special ? -1 : mol.getExplicitValence(i),
                     mol.isPseudoAtom(i) ? mol.getPseudoAtom(i) : "");
        text += line;
        int type = mol.stereocenters.getType(i);
        if (type != 0)
        {
            snprintf(line, sizeof(line), " stereo %d %d", v2000 ? 0 : type, v2000 ? 0 : mol.stereocenters.getGroup(i));
            text += line;
        }
        if (!v2000 && mol.isAtomHighlighted(i))
            text += " highlighted";
        text += "\n";
    }
    for (int b = mol.edgeBegin(); b != mol.edgeEnd(); b = mol.edgeNext(b))
    {
        mol.getBondDescription(b, description);
        snprintf(line, sizeof(line), "bond %d %d %d %s %d\n", b, mol.getEdge(b).beg, mol.getEdge(b).end,
                 description.ptr(), mol.getBondDirection(b));
        text += line;
    }
    std::vector<std::string> sgroups;
    for (int s = mol.sgroups.begin(); s != mol.sgroups.end(); s = mol.sgroups.next(s))
    {
        SGroup& sgroup = mol.sgroups.getSGroup(s);
        int parent_type = -1;
        for (int p = mol.sgroups.begin(); p != mol.sgroups.end(); p = mol.sgroups.next(p))
            if (sgroup.parent_id != 0 && mol.sgroups.getSGroup(p).id == sgroup.parent_id)
                parent_type = mol.sgroups.getSGroup(p).type;
        snprintf(line, sizeof(line), "sgroup %d atoms %d bonds %d parent %d\n", sgroup.type, sgroup.atoms.size(),
                 sgroup.bonds.size(), parent_type);
        sgroups.push_back(line);
    }
    std::sort(sgroups.begin(), sgroups.end());
    for (const std::string& sgroup : sgroups)
        text += sgroup;
    for (int r = 1; r <= mol.rgroups.getRGroupCount(); r++)
    {
        RGroup& rgroup = mol.rgroups.getRGroup(r);
        snprintf(line, sizeof(line), "rgroup %d fragments %d ranges %d\n", r, rgroup.fragments.size(),
                 rgroup.occurrence_ranges.size());
        text += line;
    }
    return text;
}

} // namespace

TEST(MolfileSaverTest, RoundTrips)
{
    struct Case
    {
        const char* name;
        bool query;
        std::string text;
    };
    const std::vector<std::string> no_bonds;
    const Case cases[] = {
        {"atom values", false,
         v3000File({"1 N 0 0 0 0 CHG=1", "2 O 1 0 0 0 CHG=-1", "3 D 2 0 0 0", "4 C 3 0 0 0 MASS=13", "5 C 4 0 0 0 RAD=2",
                    "6 Na 5 0 0 0 VAL=-1", "7 Pol 6 0 0 0", "8 LongLabel 7 0 0 0", "9 T 8 0 0 0", "10 C 9 0 0 0 VAL=3"},
                   {"1 1 1 2", "2 1 3 4", "3 1 4 5", "4 1 9 10"})},
        {"query atoms", true,
         v3000File({"1 [C,N,O] 0 0 0 0", "2 NOT[S,P] 1 0 0 0", "3 A 2 0 0 0", "4 Q 3 0 0 0", "5 X 4 0 0 0",
                    "6 M 5 0 0 0", "7 AH 6 0 0 0", "8 QH 7 0 0 0", "9 XH 8 0 0 0", "10 MH 9 0 0 0", "11 R# 10 0 0 0"},
                   {"1 5 1 2", "2 6 2 3", "3 7 3 4", "4 8 4 5", "5 4 5 6", "6 1 6 7 TOPO=1", "7 2 7 8 TOPO=2",
                    "8 3 8 9"})},
        {"query flags", true,
         v3000File({"1 C 0 0 0 0 SUBST=6 HCOUNT=-1", "2 C 1 0 0 0 SUBST=3 RBCNT=2", "3 N 2 0 0 0 SUBST=-1 RBCNT=4",
                    "4 O 3 0 0 0 RBCNT=-1 UNSAT=1 CHG=-1", "5 S 4 0 0 0 HCOUNT=2 MASS=34", "6 C 5 0 0 0 RAD=1"},
                   {"1 1 1 2", "2 1 2 3", "3 1 3 4", "4 1 4 5", "5 1 5 6"})},
        {"r-groups", false,
         v3000File({"1 C 0 0 0 0", "2 R# 1 0 0 0 RGROUPS=(2 1 2)", "3 R# 2 0 0 0 RGROUPS=(1 2)"},
                   {"1 1 1 2", "2 1 1 3"}, {},
                   {"M  V30 BEGIN RGROUP 1", "M  V30 RLOGIC 2 1 1-3,>5", "M  V30 BEGIN CTAB", "M  V30 COUNTS 1 0 0 0 0",
                    "M  V30 BEGIN ATOM", "M  V30 1 O 0 0 0 0 ATTCHPT=1", "M  V30 END ATOM", "M  V30 END CTAB",
                    "M  V30 END RGROUP", "M  V30 BEGIN RGROUP 2", "M  V30 RLOGIC 0 0 <3", "M  V30 BEGIN CTAB",
                    "M  V30 COUNTS 2 1 0 0 0", "M  V30 BEGIN ATOM", "M  V30 1 N 0 0 0 0 ATTCHPT=-1",
                    "M  V30 2 C 1 0 0 0", "M  V30 END ATOM", "M  V30 BEGIN BOND", "M  V30 1 2 1 2", "M  V30 END BOND",
                    "M  V30 END CTAB", "M  V30 END RGROUP"})},
        {"s-groups", false,
         v3000File({"1 C 0 0 0 0", "2 C 1 0 0 0", "3 C 2 0 0 0", "4 N 3 0 0 0", "5 C 4 0 0 0", "6 C 5 0 0 0"},
                   {"1 1 1 2", "2 2 2 3", "3 1 3 4", "4 1 4 5", "5 1 5 6"},
                   {"M  V30 BEGIN SGROUP",
                    "M  V30 1 DAT 0 ATOMS=(2 1 2) FIELDNAME=\"a name\" FIELDINFO=units QUERYTYPE=QC QUERYOP=\"=\" -",
                    "M  V30 FIELDDISP=\"    1.0000    2.0000    DRU   ALL  1       5  \" FIELDDATA=first PARENT=4",
                    "M  V30 2 SUP 0 ATOMS=(1 4) XBONDS=(1 3) LABEL=NH2 CLASS=functional ESTATE=E -",
                    "M  V30 CSTATE=(4 3 1.5 -0.5 0) SAP=(3 4 3 Al) SEQID=2 NATREPLACE=AA/A",
                    "M  V30 3 SRU 0 ATOMS=(2 2 3) XBONDS=(2 1 3) CONNECT=HT LABEL=n SUBTYPE=ALT -",
                    "M  V30 BRKTYP=PAREN BRKXYZ=(9 1 2 0 3 4 0 0 0 0)", "M  V30 4 MUL 0 ATOMS=(2 5 6) PATOMS=(1 5) MULT=2",
                    "M  V30 5 GEN 0 ATOMS=(1 1)", "M  V30 6 COP 0 ATOMS=(1 6) SUBTYPE=RAN", "M  V30 END SGROUP"})},
        {"stereo groups", false,
         v3000File({"1 C 0 0 0 0", "2 F 0 1 0 0", "3 Cl -0.87 -0.5 0 0", "4 C 0.87 -0.5 0 0", "5 F 0.87 -1.5 0 0",
                    "6 Cl 1.74 0 0 0", "7 Br 1.74 -1 0 0"},
                   {"1 1 1 2 CFG=1", "2 1 1 3", "3 1 1 4", "4 1 4 5 CFG=3", "5 1 4 6", "6 1 4 7"},
                   {"M  V30 BEGIN COLLECTION", "M  V30 MDLV30/STERAC1 ATOMS=(1 1)", "M  V30 MDLV30/STEREL2 ATOMS=(1 4)",
                    "M  V30 END COLLECTION"})},
        {"highlighting", false,
         v3000File({"1 C 0 0 0 0", "2 C 1 0 0 0", "3 O 2 0 0 0"}, {"1 1 1 2", "2 1 2 3"},
                   {"M  V30 BEGIN COLLECTION", "M  V30 MDLV30/HILITE ATOMS=(2 1 3)", "M  V30 MDLV30/HILITE BONDS=(1 2)",
                    "M  V30 MDLV30/OTHER ATOMS=(1 1)", "M  V30 END COLLECTION"})},
        {"lists with attributes", true,
         v3000File({"1 [N,O] 0 0 0 0 HCOUNT=1 SUBST=2", "2 NOT[C,S] 1 0 0 0 CHG=0 RBCNT=2", "3 [N,P] 2 0 0 0 MASS=15",
                    "4 C 3 0 0 0 CHG=0", "5 [O,S] 4 0 0 0 RAD=2 UNSAT=1"},
                   {"1 1 1 2", "2 1 2 3", "3 1 3 4", "4 1 4 5"})},
        {"aromatic nitrogen", false,
         v3000File({"1 C 0 0 0 0", "2 C 1 0 0 0", "3 C 1.5 1 0 0", "4 N 0.5 1.5 0 0", "5 C -0.5 1 0 0"},
                   {"1 4 1 2", "2 4 2 3", "3 4 3 4", "4 4 4 5", "5 4 5 1"})},
    };
    for (const Case& c : cases)
    {
        for (int mode : {1, 2})
        {
            SCOPED_TRACE(std::string(c.name) + (mode == 1 ? " V2000" : " V3000"));
            auto check = [&](auto& original) {
                molfile(c.text, original);
                std::string expected_summary = summary(original, mode == 1);
                std::string text = save(original, withMode(mode));
                std::decay_t<decltype(original)> back;
                molfile(text, back);
                EXPECT_EQ(expected_summary, summary(back, mode == 1));
                EXPECT_EQ(text, save(back, withMode(mode)));
            };
            try
            {
                if (c.query)
                {
                    QueryMolecule query;
                    check(query);
                }
                else
                {
                    Molecule mol;
                    check(mol);
                }
            }
            catch (Exception& e)
            {
                ADD_FAILURE() << e.message();
            }
        }
    }
}

// ---- CIP descriptors ----

namespace
{

// The CIP groups of a molecule as "(R)@1 (E)@1,2", in pool order.
std::string cipGroups(BaseMolecule& mol)
{
    std::string text;
    for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
    {
        SGroup& sgroup = mol.sgroups.getSGroup(i);
        if (sgroup.type != SGroup::SG_TYPE_DAT)
            continue;
        DataSGroup& dsg = static_cast<DataSGroup&>(sgroup);
        if (std::string(dsg.data_name.ptr()) != "TARVIC_CIP_DESC")
            continue;
        if (!text.empty())
            text += " ";
        text += std::string(dsg.data.ptr()) + "@";
        for (int k = 0; k < dsg.atoms.size(); k++)
            text += (k > 0 ? "," : "") + std::to_string(dsg.atoms[k]);
    }
    return text;
}

void withCip(MolfileSaver& saver)
{
    saver.omit_date = true;
    saver.write_cip_descriptors = true;
}

} // namespace

TEST(MolfileSaverCipTest, LigandRanking)
{
    struct Case
    {
        const char* smiles; // atom 0 is the root
        int a, b;
        int expected;
    };
    const Case cases[] = {
        {"C(Cl)C(C)(C)C", 1, 2, -1},          // chlorine outranks any carbon branch
        {"C(C=O)C(O)C", 1, 3, -1},            // (O, O, H) against (O, C, H)
        {"C(C=C)C(C)C", 1, 3, -1},            // vinyl against isopropyl, one sphere out
        {"C(C#C)C(C)(C)C", 1, 3, -1},         // ethynyl against tert-butyl
        // An aromatic ring atom carries the duplicate of its Kekule forms:
        // phenyl ties tert-butyl at (C, C, C), then its ring carbons beat
        // the methyls.
        {"C(c1ccccc1)C(C)(C)C", 1, 7, -1},
        {"C(C1=CC=CC=C1)C(C)(C)C", 1, 7, -1},
        // The root's own double bond adds no duplicate of the root: =O has
        // nothing behind it, the methoxy oxygen a carbon.
        {"S(=O)(OC)C", 1, 2, 1},
        {"C([2H])[H]", 1, 2, -1},             // deuterium by the mass retry at the root
        {"C([H])[H]", 1, 2, 0},               // two plain hydrogens tie
        {"C(CC)CC", 1, 3, 0},                 // two ethyls tie
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        smiles(c.smiles, mol);
        mol.unfoldHydrogens(nullptr, -1, true);
        Array<int> descriptors;
        descriptors.clear_resize(mol.vertexEnd());
        descriptors.zerofill();
        Array<int> path;
        path.push(0);
        CipMancudeDuplicates duplicates;
        duplicates.prepare(mol);
        MolfileSaver::CIPContext context;
        context.clear();
        context.molecule = &mol;
        context.mancude_duplicates = &duplicates;
        context.descriptors = &descriptors;
        context.used1 = &path;
        context.used2 = &path;
        context.explore_deeper = true;
        context.compare_mass = false;
        context.use_descriptors = false;
        context.like_rule = false;
        context.r_before_s = false;
        int a = c.a, b = c.b;
        EXPECT_EQ(c.expected, MolfileSaver::_cip_rules_cmp(a, b, &context));
        EXPECT_EQ(-c.expected, MolfileSaver::_cip_rules_cmp(b, a, &context));

        // Implicit hydrogens tie with each other and rank below everything.
        int none = -1, other = -1;
        EXPECT_EQ(0, MolfileSaver::_cip_rules_cmp(none, other, &context));
        EXPECT_EQ(1, MolfileSaver::_cip_rules_cmp(none, a, &context));

        // Away from the root a complete tie is not retried.
        if (c.expected == 0)
        {
            Array<int> deeper;
            deeper.push(0);
            deeper.push(0);
            context.used1 = context.used2 = &deeper;
            EXPECT_EQ(0, MolfileSaver::_cip_rules_cmp(a, b, &context));
        }
    }
}

TEST(MolfileSaverCipTest, Descriptors)
{
    struct Case
    {
        const char* smiles;
        const char* groups;
    };
    const Case cases[] = {
        {"F[C@H](Cl)Br", "(R)@1"},
        {"F[C@@H](Cl)Br", "(S)@1"},
        {"N[C@@H](C)C(=O)O", "(S)@1"}, // L-alanine
        {"F/C=C/F", "(E)@1,2"},
        {"F/C=C\\F", "(Z)@1,2"},
        // Two equal branches: the centre stays undecided.
        {"C[C@H](C)Cl", ""},
        // Pseudo-asymmetric centre between an R and an S branch.
        {"C[C@@H](Cl)[C@@H](O)[C@H](C)Cl", "(R)@1 (s)@3 (S)@5"},
        {"C[C@@H](Cl)[C@H](O)[C@H](C)Cl", "(R)@1 (r)@3 (S)@5"},
        // A ring double bond: decided from eight ring atoms on.
        {"C1CC/C=C\\CC1", ""},
        {"C1CCC/C=C\\CC1", "(Z)@4,5"},
        // Cholesterol: 3S, 8S, 9S, 10R, 13R, 14S, 17R, 20R.
        {"C[C@H](CCCC(C)C)[C@H]1CC[C@@H]2[C@@]1(CC[C@H]3[C@H]2CC=C4[C@@]3(CC[C@@H](C4)O)C)C",
         "(R)@1 (R)@8 (S)@11 (R)@12 (S)@15 (S)@16 (R)@20 (S)@23"},
        // Atom groups come before bond groups.
        {"F/C=C/[C@H](Cl)Br", "(R)@3 (E)@1,2"},
        // Two ethyls told apart by a carbon-13 two bonds out.
        {"[13CH3]C[C@H](O)CC", "(R)@2"},
        {"[13CH3]C[C@@H](O)CC", "(S)@2"},
        // A long tie decided far out, with no call depth to match.
        {"F[C@H](CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC)"
         "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCO",
         "(R)@1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        smiles(c.smiles, mol);
        save(mol, withCip);
        EXPECT_EQ(c.groups, cipGroups(mol));
        // Saving again replaces the groups instead of adding to them; the new
        // groups take the freed slots, the last freed first.
        save(mol, withCip);
        std::vector<std::string> first, second;
        std::stringstream expected(c.groups), again(cipGroups(mol));
        for (std::string item; expected >> item;)
            first.push_back(item);
        for (std::string item; again >> item;)
            second.push_back(item);
        std::sort(first.begin(), first.end());
        std::sort(second.begin(), second.end());
        EXPECT_EQ(first, second);
    }
}

namespace
{

// The descriptor texts of the file's "M  SED" lines (those in parentheses;
// hydrogen-count groups have others), in file order, separated by spaces.
std::string sedTexts(const std::string& text)
{
    std::string out;
    for (const std::string& line : lines(text))
        if (line.compare(0, 6, "M  SED") == 0 && line.size() > 11 && line[11] == '(')
            out += (out.empty() ? "" : " ") + line.substr(11);
    return out;
}

// The descriptor texts of "(R)@1 (E)@2,3", in order.
std::string labelTexts(const std::string& groups)
{
    std::stringstream in(groups);
    std::string out;
    for (std::string item; in >> item;)
        out += (out.empty() ? "" : " ") + item.substr(0, item.find('@'));
    return out;
}

struct SpellingCase
{
    const char* aromatic;
    const char* kekule;
    const char* groups;
};

struct GroupsCase
{
    const char* smiles;
    const char* groups;
};

// The CIP groups a save gives the structure.
std::string cipGroupsOf(const char* text)
{
    Molecule mol;
    smiles(text, mol);
    save(mol, withCip);
    return cipGroups(mol);
}

// Both spellings get the expected groups, and the file carries their texts.
void checkSpellings(const SpellingCase& c)
{
    for (const char* text : {c.aromatic, c.kekule})
    {
        SCOPED_TRACE(text);
        Molecule mol;
        smiles(text, mol);
        std::string file = save(mol, withCip);
        EXPECT_EQ(c.groups, cipGroups(mol));
        EXPECT_EQ(labelTexts(c.groups), sedTexts(file));
    }
}

} // namespace

// Aromatic bonds added no duplicates, so an aromatic ring atom ranked as if
// it had single bonds only: phenyl below vinyl, ethynyl and tert-butyl, and
// the label depended on how the ring was written.
TEST(MolfileSaverCipTest, AromaticRingsRankByTheirKekuleForms)
{
    const SpellingCase cases[] = {
        {"C=C[C@H](O)c1ccccc1", "C=C[C@H](O)C1=CC=CC=C1", "(S)@2"},       // phenyl above vinyl
        {"C#C[C@H](O)c1ccccc1", "C#C[C@H](O)C1=CC=CC=C1", "(S)@2"},       // and above ethynyl
        {"C[C@H](c1ccccc1)C(C)(C)C", "C[C@H](C1=CC=CC=C1)C(C)(C)C", "(S)@1"}, // and tert-butyl
        {"C/C=C(/C=C)c1ccccc1", "C/C=C(/C=C)C1=CC=CC=C1", "(Z)@1,2"},     // on a double bond
        {"O[C@H](c1cccnc1)C(C)=C", "O[C@H](C1=CC=CN=C1)C(C)=C", "(S)@1"},  // 3-pyridyl above isopropenyl
        // 2-pyridyl: its ring carbon's duplicate is N in one Kekule form and
        // C in the other, 6.5 on average: above a carbon with (N, C, C),
        // below an imine carbon with (N, N, C).
        {"O[C@@H](c1ccccn1)C(C)(C)N", "O[C@@H](C1=CC=CC=N1)C(C)(C)N", "(R)@1"},
        {"O[C@@H](c1ccccn1)C(C)=NC", "O[C@@H](C1=CC=CC=N1)C(C)=NC", "(S)@1"},
        {"O[C@H](c1cccc[nH+]1)C(C)=N", "O[C@H](C1=CC=CC=[NH+]1)C(C)=N", "(R)@1"}, // pyridinium
        {"O[C@H](c1ccco1)C(C)(C)O", "O[C@H](C1=CC=CO1)C(C)(C)O", "(S)@1"},        // 2-furyl
        {"O[C@H](c1ccc[nH]1)C(=C)N", "O[C@H](C1=CC=CN1)C(=C)N", "(S)@1"},         // 2-pyrrolyl
        // 2-naphthyl (three Kekule forms) against a cyclohexadienyl.
        {"C[C@@H](c1ccc2ccccc2c1)C1=CC=CCC1", "C[C@@H](C1=CC=C2C=CC=CC2=C1)C1=CC=CCC1", "(R)@1"},
    };
    for (const SpellingCase& c : cases)
        checkSpellings(c);
}

// A stereocentre's own double bond gave the ligand a duplicate of the
// centre, so S=O outranked a methoxy oxygen, against the charge-separated
// spelling S+-O- of the same centre.
TEST(MolfileSaverCipTest, DoubleBondOfTheCentreAddsNoDuplicate)
{
    const SpellingCase cases[] = {
        {"C[S@](=O)OC", "C[S@+]([O-])OC", "(R)@1"},
        {"O=[S@@](O)CO", "[O-][S@@+](O)CO", "(S)@1"},
        {"CCO[P@](N)(=O)c1ccccc1", "CCO[P@+](N)([O-])C1=CC=CC=C1", "(R)@3"},
    };
    for (const SpellingCase& c : cases)
        checkSpellings(c);
}

// Spheres were compared pair by pair to the end of each branch, so a
// difference far out behind the first pair decided before a nearer one
// behind the second; and a duplicate atom was left out of the pairs, so a
// real atom facing it never counted.
TEST(MolfileSaverCipTest, NearerSphereDecidesFirst)
{
    const GroupsCase cases[] = {
        {"OC[C@@H]1OCO[C@@H]2COCO[C@@H]12", "(S)@2 (R)@6 (S)@11"},
        {"OC[C@H]1OCO[C@@H]2COCO[C@H]12", "(R)@2 (R)@6 (R)@11"},
        // The nitro ring outranks the other one three bonds from the
        // sulfur, not seven through the ring nitrogen.
        {"CCN1c2ccccc2[S@](=O)c2cc([N+](=O)[O-])ccc21", "(S)@9"},
        // A duplicate of a ring double bond carbon against a real carbon.
        {"O=C1[C@]2(Cl)C(Cl)=C(Cl)[C@]1(Cl)[C@@]1(Cl)C(Cl)=C(Cl)C(=O)[C@@]21Cl", "(S)@2 (S)@8 (S)@10 (R)@18"},
    };
    for (const GroupsCase& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        EXPECT_EQ(c.groups, cipGroupsOf(c.smiles));
    }
}

// A comparison walks every simple path of the two branches; through two
// alike fused ring systems their number grows exponentially. Such a tie is
// given up after a bounded walk: two perhydro-icosacenyl branches.
TEST(MolfileSaverCipTest, TiesThroughLargeRingSystemsEnd)
{
    EXPECT_EQ("", cipGroupsOf("F[C@H](C1CCC2CC3CC4CC5CC6CC7CC8CC9CC%10CC%11CC%12CC%13CC%14CC%15CC%16CC%17CC%18CC%19"
                              "CC%20CCCCC%20CC%19CC%18CC%17CC%16CC%15CC%14CC%13CC%12CC%11CC%10CC9CC8CC7CC6CC5CC4"
                              "CC3CC2C1)C1CCC2CC3CC4CC5CC6CC7CC8CC9CC%10CC%11CC%12CC%13CC%14CC%15CC%16CC%17CC%18"
                              "CC%19CC%20CCCCC%20CC%19CC%18CC%17CC%16CC%15CC%14CC%13CC%12CC%11CC%10CC9CC8CC7CC6"
                              "CC5CC4CC3CC2C1"));
}

TEST(MolfileSaverCipTest, RingCentresThroughTheDigraph)
{
    // 1,4-dimethylcyclohexane drawn with wedges: cis is (1s,4s), trans (1r,4r).
    auto drawn = [](bool trans) {
        Molecule mol;
        for (int k = 0; k < 6; k++)
        {
            int atom = mol.addAtom(6);
            mol.setAtomXyz(atom, (float)cos(k * M_PI / 3), (float)sin(k * M_PI / 3), 0);
        }
        for (int k = 0; k < 6; k++)
            mol.addBond(k, (k + 1) % 6, 1);
        int methyl1 = mol.addAtom(6);
        int methyl4 = mol.addAtom(6);
        mol.setAtomXyz(methyl1, 2, 0, 0);
        mol.setAtomXyz(methyl4, -2, 0, 0);
        mol.setBondDirection(mol.addBond(0, methyl1, 1), BOND_UP);
        mol.setBondDirection(mol.addBond(3, methyl4, 1), trans ? BOND_DOWN : BOND_UP);
        Array<int> used;
        used.clear_resize(mol.edgeEnd());
        used.zerofill();
        mol.stereocenters.buildFromBonds(StereocentersOptions(), used.ptr());
        save(mol, withCip);
        return cipGroups(mol);
    };
    EXPECT_EQ("(s)@0 (s)@3", drawn(false));
    EXPECT_EQ("(r)@0 (r)@3", drawn(true));
}

// The copies of a ring's centres in the digraph take the configurations of
// the centres however they were given, not only from wedges: centres read
// from SMILES were left without their r and s.
TEST(MolfileSaverCipTest, RingCentresFromSmilesGetTheirDescriptors)
{
    const GroupsCase cases[] = {
        {"C[C@H]1CC[C@@H](C)CC1", "(s)@1 (s)@4"},
        {"C[C@H]1CC[C@H](C)CC1", "(r)@1 (r)@4"},
        // myo-inositol: four chirality centres and two pseudo-asymmetric
        // ones, in two numberings.
        {"O[C@H]1[C@H](O)[C@@H](O)[C@H](O)[C@@H](O)[C@H]1O", "(S)@1 (R)@2 (r)@4 (S)@6 (R)@8 (s)@10"},
        {"O[C@@H]1[C@H](O)[C@H](O)[C@@H](O)[C@H](O)[C@@H]1O", "(s)@1 (R)@2 (R)@4 (r)@6 (S)@8 (S)@10"},
        // scyllo-inositol: every centre pseudo-asymmetric.
        {"O[C@H]1[C@H](O)[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O", "(r)@1 (r)@2 (r)@4 (r)@6 (r)@8 (r)@10"},
        // all-cis 1,3,5-trimethylcyclohexane: the three centres are alike.
        {"C[C@H]1C[C@H](C)C[C@H](C)C1", "(r)@1 (r)@3 (r)@6"},
    };
    for (const GroupsCase& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        EXPECT_EQ(c.groups, cipGroupsOf(c.smiles));
    }
}

// Brucine's bridgehead nitrogen (atom 13): its three carbons tie over two
// spheres and part at the third by rule 1a, the allylic branch (a ring
// double bond and its duplicate) before the methine branch before the
// methylene one, with the lone pair last. The lone pair of [N@@] stands
// where an implicit hydrogen would, so the nitrogen is S like the carbon
// put in its place, and it is the one configuration the cage allows.
TEST(MolfileSaverCipTest, BridgeheadNitrogen)
{
    const SpellingCase spellings[] = {
        {"COc1cc2c(cc1OC)[C@]13CC[N@@]4CC5=CCO[C@H]6CC(=O)N2[C@@H]1[C@H]6[C@@H]5[C@H]3C4",
         "COC1=CC2=C(C=C1OC)[C@]13CC[N@@]4CC5=CCO[C@H]6CC(=O)N2[C@@H]1[C@H]6[C@@H]5[C@H]3C4",
         "(R)@10 (S)@13 (S)@19 (R)@24 (R)@25 (S)@26 (R)@27"},
        // The mirror image.
        {"COc1cc2c(cc1OC)[C@@]13CC[N@]4CC5=CCO[C@@H]6CC(=O)N2[C@H]1[C@@H]6[C@H]5[C@@H]3C4",
         "COC1=CC2=C(C=C1OC)[C@@]13CC[N@]4CC5=CCO[C@@H]6CC(=O)N2[C@H]1[C@@H]6[C@H]5[C@@H]3C4",
         "(S)@10 (R)@13 (R)@19 (S)@24 (S)@25 (R)@26 (S)@27"},
    };
    for (const SpellingCase& c : spellings)
        checkSpellings(c);
    EXPECT_EQ("(R)@10 (S)@13 (S)@19 (R)@24 (R)@25 (S)@26 (R)@27",
              cipGroupsOf("COc1cc2c(cc1OC)[C@]13CC[C@@H]4CC5=CCO[C@H]6CC(=O)N2[C@@H]1[C@H]6[C@@H]5[C@H]3C4"));
}

TEST(MolfileSaverCipTest, GroupsAndOptions)
{
    Molecule mol;
    smiles("F/C=C/[C@H](Cl)Br", mol);
    std::string text = save(mol, withCip);
    ASSERT_EQ(2, mol.sgroups.getSGroupCount());
    DataSGroup& atom_group = static_cast<DataSGroup&>(mol.sgroups.getSGroup(0));
    EXPECT_TRUE(atom_group.detached);
    EXPECT_TRUE(atom_group.relative);
    EXPECT_FLOAT_EQ(0.0f, atom_group.display_pos.x);
    EXPECT_TRUE(hasLine(text, "M  SDT   1 TARVIC_CIP_DESC" + std::string(15 + 2 + 20 + 2 + 15, ' ')));
    EXPECT_TRUE(hasLine(text, "M  SED   1 (R)"));
    EXPECT_TRUE(hasLine(text, "M  SAL   2  2   2   3"));
    EXPECT_TRUE(hasLine(text, "M  SED   2 (E)"));

    // With the option off, a save drops the old groups and adds none.
    save(mol);
    EXPECT_EQ(0, mol.sgroups.getSGroupCount());

    // The working copy is a plain molecule: a query cannot get descriptors.
    QueryMolecule query;
    smarts("[#6]", query);
    EXPECT_EQ("molecule: casting to molecule is invalid", saveError(query, withCip));
}
