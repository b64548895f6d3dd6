/*
 * Exercises the molfile reader by building small molfile texts in memory, loading them and
 * comparing either the resulting molecule or the exact error message. The Molfile struct with the
 * atom and bond helpers produces fixed-column V2000 text, and chosen parts of it are then damaged
 * or replaced by a test. The load helper runs that text through a scanner and a loader into a
 * plain or a query molecule, and loadError turns a thrown Exception into its message so that
 * tables of cases can hold plain strings. Atom, bond and group numbers in the texts count from 1,
 * while the indexes in the checks count from 0. RG-files are put together further down from the
 * same connection table text.
 */
#include "formats/molfile_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

// One V2000 molfile, written line by line.
struct Molfile
{
    // Becomes the first header line, which the loader stores as the molecule's name.
    std::string name = "test";
    std::vector<std::string> atoms;
    std::vector<std::string> bonds;
    std::vector<std::string> props;
    // Replacing this changes the chiral flag and the version without touching the two counts. An
    // empty tail ends the counts line right after the bond count.
    std::string counts_tail = "  0  0  0  0  0  0  0  0999 V2000"; // from column 7 on
    // When false, the text stops after the last property line.
    bool end = true;

    // Gives the text from the counts line on, without the three header lines, because an RG-file
    // carries its header elsewhere and needs only this part. The counts come from the vector
    // sizes, so they agree with the lines that follow; a wrong count has to be written by hand.
    std::string ctab() const
    {
        // Two three-column numbers and the terminator take 7 bytes, so three atoms and two bonds
        // give "  3  2".
        char counts[16];
        snprintf(counts, sizeof(counts), "%3d%3d", (int)atoms.size(), (int)bonds.size());
        std::string text = std::string(counts) + counts_tail + "\n";
        for (const std::string& line : atoms)
            text += line + "\n";
        for (const std::string& line : bonds)
            text += line + "\n";
        for (const std::string& line : props)
            text += line + "\n";
        if (end)
            text += "M  END\n";
        return text;
    }

    std::string text() const
    {
        // The header is exactly three lines: name, program line and an empty comment line. The
        // loader expects the counts line as the fourth.
        return name + "\n  program\n\n" + ctab();
    }
};

// Zero fields of three columns each that follow the charge code. A test that needs a value in one
// of them passes its own tail, which may also stop early.
const char* const FULL_ATOM_TAIL = "  0  0  0  0  0  0  0  0  0  0  0  0";

// Writes one atom line in fixed columns: three coordinates of 10, a blank, a label of 3, a mass
// field of 2, a charge field of 3, then the tail. A label longer than three characters would shift
// what follows it. The mass is a difference from the usual isotope, so 1 on carbon means 13. The
// charge is a code, not a charge: 3 stands for +1, and 4 for a radical.
std::string atom(const char* label, double x = 0, double y = 0, int mass = 0, int charge = 0,
                 const char* tail = FULL_ATOM_TAIL)
{
    char line[128];
    snprintf(line, sizeof(line), "%10.4f%10.4f%10.4f %-3s%2d%3d%s", x, y, 0.0, label, mass, charge, tail);
    return line;
}

// Atom numbers count from 1. A stereo value of 1 is a wedge that starts at the first atom, and 4
// is a wavy bond. The second field of the tail is the ring or chain topology.
std::string bond(int first, int second, int type, int stereo = 0, const char* tail = "  0  0  0")
{
    char line[64];
    snprintf(line, sizeof(line), "%3d%3d%3d%3d%s", first, second, type, stereo, tail);
    return line;
}

// Sets options on a loader before it reads. A default-constructed one is empty, and calling an
// empty std::function throws, so load tests it first.
typedef std::function<void(MolfileLoader&)> Setup;

// Builds a fresh scanner and loader per call, so options and reader state do not pass from one
// load to the next. Only a pointer goes to the scanner, without a length, so a text that holds
// zero bytes needs its own scanner with an explicit size.
template <typename M> void load(const std::string& text, M& mol, const Setup& setup = Setup())
{
    BufferScanner scanner(text.c_str());
    MolfileLoader loader(scanner);
    if (setup)
        setup(loader);
    // The branch that does not fit M is discarded at compile time. With an ordinary if, both calls
    // would have to compile for either molecule type.
    if constexpr (std::is_same<M, QueryMolecule>::value)
        loader.loadQueryMolecule(mol);
    else
        loader.loadMolecule(mol);
}

// An empty result means that the load succeeded, so "" in the error column of a case table stands
// for an accepted file. Only Exception is caught here; another type would leave the helper and
// fail the test.
template <typename M> std::string loadError(const std::string& text, const Setup& setup = Setup())
{
    M mol;
    try
    {
        load(text, mol, setup);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "";
}

// The first leaf of the given type in an atom's constraint tree.
const QueryMolecule::Atom* findLeaf(QueryMolecule::Atom& root, int type)
{
    // Walks the tree depth first with its own stack. Children are pushed from left to right and
    // popped from the end, so for children a, b, c the search goes through c and its subtree
    // before b and a. That decides which node is returned when several have the type.
    std::vector<QueryMolecule::Node*> stack{&root};
    while (!stack.empty())
    {
        QueryMolecule::Node* node = stack.back();
        stack.pop_back();
        if (node->type == type)
            return static_cast<QueryMolecule::Atom*>(node);
        for (int i = 0; i < node->children.size(); i++)
            stack.push_back(node->children[i]);
    }
    return nullptr;
}

// Fills a value up to its column width for property lines with fixed fields. A value longer than
// the width would be cut by resize.
std::string padded(const char* text, size_t width)
{
    std::string result = text;
    result.resize(width, ' ');
    return result;
}

// Drops one closing zero if there is one, so a check does not depend on whether the array is kept
// as a terminated string.
std::string text(const Array<char>& chars)
{
    int n = chars.size();
    if (n > 0 && chars[n - 1] == 0)
        n--;
    return std::string(chars.ptr(), n);
}

// C-C-O with atom indexes 0, 1 and 2: a file that loads without error, so a test that changes one
// part of it sees the effect of that part alone.
Molfile ethanol()
{
    Molfile mol;
    mol.atoms = {atom("C"), atom("C", 1.5), atom("O", 2.25, 1.3)};
    mol.bonds = {bond(1, 2, 1), bond(2, 3, 1)};
    return mol;
}

// CHFClBr with a wedge from the centre to F: one stereocentre.
Molfile chiralCentre()
{
    Molfile mol;
    // Three drawn neighbours and one implied hydrogen give the carbon four different substituents.
    // The other atoms have one bond each and cannot be centres.
    mol.atoms = {atom("C"), atom("F", 0, 1), atom("Cl", -0.87, -0.5), atom("Br", 0.87, -0.5)};
    mol.bonds = {bond(1, 2, 1, 1), bond(1, 3, 1), bond(1, 4, 1)};
    return mol;
}

} // namespace

// ---- frame, header and counts line ----

TEST(MolfileLoaderTest, EthanolWithChargeAndIsotopeLines)
{
    Molfile file = ethanol();
    // The leading 1 on each line is the number of pairs. The first line gives atom 3, index 2, the
    // charge -1. The second gives atom 1 the isotope 13, which here is the mass itself and not a
    // difference as in the atom line.
    file.props = {"M  CHG  1   3  -1", "M  ISO  1   1  13"};
    Molecule mol;
    load(file.text(), mol);
    ASSERT_EQ(3, mol.vertexCount());
    ASSERT_EQ(2, mol.edgeCount());
    EXPECT_EQ(8, mol.getAtomNumber(2));
    EXPECT_EQ(-1, mol.getAtomCharge(2));
    EXPECT_EQ(13, mol.getAtomIsotope(0));
    EXPECT_EQ(0, mol.getAtomIsotope(1));
    EXPECT_STREQ("test", mol.name.ptr());
    EXPECT_FLOAT_EQ(2.25f, mol.getAtomXyz(2).x);
}

TEST(MolfileLoaderTest, CountsLineVersions)
{
    struct Case
    {
        const char* tail;
        const char* error;
    };
    // A missing tail, a lower-case version, a blank version and an unreadable field before the
    // version all load as V2000. V4000 is refused by name. V3000 is passed on to the reading of
    // that format, which fails because this text holds no CTAB block header.
    const Case cases[] = {
        {"", ""},
        {"  0  0  0  0  0  0  0  0999 v2000", ""},
        {"  0  0  0  0  0  0  0  0999      ", ""},
        {"  0  0  0  0  0  0  0  0999 V4000", "molfile loader: bad molfile version : V4000"},
        {"  0  0  0  0  0  0  0  0999 V3000", "molfile loader: error reading CTAB block header"},
        {"  0  0  x", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tail);
        Molfile file = ethanol();
        file.counts_tail = c.tail;
        EXPECT_EQ(c.error, loadError<Molecule>(file.text()));
    }
}

TEST(MolfileLoaderTest, ChiralFlagDecidesBetweenAbsAndAndGroup)
{
    struct Case
    {
        const char* tail;
        bool force;
        int type;
        int group;
    };
    // The third field of the tail is the chiral flag. Without it the centre gets type 2 in group
    // 1; with it, or with force_chiral_flag set, type 4. The group is compared only for type 2.
    const Case cases[] = {
        {"  0  0  0  0  0  0  0  0999 V2000", false, 2, 1},
        {"  0  0  1  0  0  0  0  0999 V2000", false, 4, 0},
        {"  0  0  0  0  0  0  0  0999 V2000", true, 4, 0},
        // The counts line ends after the bond count: no chiral flag.
        {"", false, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tail);
        Molfile file = chiralCentre();
        file.counts_tail = c.tail;
        Molecule mol;
        load(file.text(), mol, [&](MolfileLoader& loader) { loader.force_chiral_flag = c.force; });
        ASSERT_TRUE(mol.stereocenters.exists(0));
        EXPECT_EQ(c.type, mol.stereocenters.getType(0));
        if (c.type == 2)
        {
            EXPECT_EQ(c.group, mol.stereocenters.getGroup(0));
        }
    }
}

TEST(MolfileLoaderTest, ByteOrderMarkIsDroppedFromTheName)
{
    Molfile file = ethanol();
    // The literal is split in two because a hex escape takes as many hex digits as follow it.
    // Joined, the "e" of "ethanol" would become part of the last escape.
    file.name = "\xEF\xBB\xBF" "ethanol";
    Molecule mol;
    load(file.text(), mol);
    EXPECT_STREQ("ethanol", mol.name.ptr());
}

TEST(MolfileLoaderTest, CutOffFileNamesTheBlockItEndsIn)
{
    Molfile file;
    file.atoms = {atom("C"), atom("C"), atom("O")};
    file.bonds = {"  1  2  1  0  0  0  0", "  2  3  1  0  0  0  0"};
    const std::string whole = file.text();
    // The uncut file must load, or the errors below would say nothing about where the text was
    // cut.
    ASSERT_EQ("", loadError<Molecule>(whole));

    // The first lines of the file, or the file short of its last bytes.
    auto lines = [&whole](int n) {
        // Moves past n line ends and keeps them in the result. The file has 10 lines: three of
        // header, the counts line, three atoms, two bonds and "M  END". A larger n would make find
        // return npos, and npos + 1 is 0, so the search would start again at the top.
        size_t at = 0;
        for (int i = 0; i < n; i++)
            at = whole.find('\n', at) + 1;
        return whole.substr(0, at);
    };
    // A block that is complete hands the error to the next one: lines(3) has the whole header and
    // so ends in the counts line, and lines(7) has all three atoms and so ends in the bond block.
    // The two substr cases cut within a line: the first leaves five characters of the counts line,
    // the second takes the last 20 characters off the second atom line.
    const struct
    {
        std::string text;
        const char* part;
    } cases[] = {
        {"", "header"},
        {lines(1), "header"},
        {lines(2), "header"},
        {lines(3), "counts line"},
        {lines(4).substr(0, lines(3).size() + 5), "counts line"},
        {lines(4), "atom block"},
        {lines(5), "atom block"},
        {lines(6).substr(0, lines(6).size() - 20), "atom block"},
        {lines(7), "bond block"},
        {lines(8), "bond block"},
    };
    for (const auto& c : cases)
    {
        // Both kinds of target have to name the same block.
        SCOPED_TRACE(c.text);
        std::string expected = std::string("molfile loader: the text ends inside the ") + c.part;
        EXPECT_EQ(expected, loadError<Molecule>(c.text));
        EXPECT_EQ(expected, loadError<QueryMolecule>(c.text));
    }
    // Without "M  END" the property lines end with the text; a bad field
    // with lines after it is the scanner's error.
    EXPECT_EQ("", loadError<Molecule>(lines(9)));
    Molfile bad = file;
    bad.atoms[1] = "    0.0000    x.0000    0.0000 C   0  0";
    EXPECT_EQ("scanner: readFloatFix(): error parsing", loadError<Molecule>(bad.text()));
}

TEST(MolfileLoaderTest, NegativeCountsAreRefused)
{
    // These texts are written by hand because Molfile takes its counts from vector sizes and
    // cannot produce a negative one. Three line ends make up the header.
    const std::string head = "name\n\n\n";
    EXPECT_EQ("molfile loader: invalid atom count: -5",
              loadError<Molecule>(head + " -5  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n"));
    EXPECT_EQ("molfile loader: invalid bond count: -1",
              loadError<Molecule>(head + "  0 -1  0  0  0  0  0  0  0  0999 V2000\nM  END\n"));
}

// ---- atom and bond blocks ----

TEST(MolfileLoaderTest, PlainTargetRefusesQueryFeatures)
{
    struct Case
    {
        std::string atom_label;
        int mass;
        std::string bond_line;
        std::string error;
    };
    // Each row has one fault, apart from the "A" rows explained below. Stereo 2 and 5 are unknown
    // numbers, types 5 and 8 are known but meant for queries, and 9 is no type at all. In the
    // topology row the 1 stands in the second field of the bond tail. An empty label is written as
    // three blanks, which the loader must not take for an element.
    const Case cases[] = {
        {"X", 0, bond(1, 2, 1), "molfile loader: 'X' label is allowed only for queries"},
        {"MH", 0, bond(1, 2, 1), "molfile loader: 'MH' label is allowed only for queries"},
        {"L", 0, bond(1, 2, 1), "molfile loader: atom lists are allowed only for queries"},
        {"C", 0, bond(1, 2, 1, 2), "molfile loader: unknown number for bond stereo: 2"},
        {"C", 0, bond(1, 2, 1, 5), "molfile loader: unknown number for bond stereo: 5"},
        {"C", 0, bond(1, 2, 5), "molfile loader: 'single or double' bonds are allowed only for queries"},
        {"C", 0, bond(1, 2, 8), "molfile loader: 'any' bonds are allowed only for queries"},
        {"C", 0, bond(1, 2, 9), "molfile loader: unknown bond type: 9"},
        {"C", 0, bond(1, 2, 1, 0, "  0  1  0"), "molfile loader: bond topology is allowed only for queries"},
        {"Pol", 1, bond(1, 2, 1), "molfile loader: isotope number not allowed on pseudo-atoms"},
        {"", 0, bond(1, 2, 1), "molfile loader: Empty atom label"},
        // "A" passes the atom block: the bond fault comes first ...
        {"A", 0, bond(1, 2, 1, 2), "molfile loader: unknown number for bond stereo: 2"},
        // ... and "A" itself fails after the property lines.
        {"A", 0, bond(1, 2, 1), "molfile loader: 'any' atoms are allowed only for queries"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        Molfile file;
        // The second atom is a plain carbon in every case, so the error comes from the first atom
        // or from the bond.
        file.atoms = {atom(c.atom_label.c_str(), 0, 0, c.mass), atom("C", 1)};
        file.bonds = {c.bond_line};
        EXPECT_EQ(c.error, loadError<Molecule>(file.text()));
    }
}

TEST(MolfileLoaderTest, AtomLabels)
{
    Molfile file;
    // The mass difference is applied to carbon, where 1 gives 13, but not to "D", which stays at
    // isotope 2 although its line says 3. Without the option set below, "X" would be refused on a
    // plain molecule. "Pol" is no element and becomes a pseudo-atom under its own name.
    file.atoms = {atom("X"), atom("D", 1, 0, 3), atom("T", 2), atom("C", 3, 0, 1), atom("R#", 4), atom("Pol", 5)};
    Molecule mol;
    load(file.text(), mol, [](MolfileLoader& loader) { loader.treat_x_as_pseudoatom = true; });
    EXPECT_TRUE(mol.isPseudoAtom(0));
    EXPECT_STREQ("X", mol.getPseudoAtom(0));
    EXPECT_EQ(1, mol.getAtomNumber(1));
    EXPECT_EQ(2, mol.getAtomIsotope(1));
    EXPECT_EQ(3, mol.getAtomIsotope(2));
    EXPECT_EQ(13, mol.getAtomIsotope(3));
    EXPECT_TRUE(mol.isRSite(4));
    EXPECT_STREQ("Pol", mol.getPseudoAtom(5));
}

TEST(MolfileLoaderTest, AtomLineTail)
{
    // In the tail, field 4 is the valence, field 8 the atom mapping, and fields 9 and 10 the
    // inversion and exact change flags. A line may end before any of them: the second atom stops
    // after the valence, the third has no tail, and the last has an unreadable mapping that counts
    // as 0.
    Molfile file;
    // Valence 15 is valence 0; 16 is ignored; mapping and flags from the tail.
    file.atoms = {atom("C", 0, 0, 0, 0, "  0  0  0 15  0  0  0  7  1  2"), atom("N", 1, 0, 0, 0, "  0  0  0 16"),
                  atom("O", 2, 0, 0, 3, ""), atom("S", 3, 0, 0, 4, "  0  0  0  2  0  0  0  x")};
    Molecule mol;
    load(file.text(), mol);
    EXPECT_EQ(0, mol.getExplicitValence(0));
    // -1 means that no explicit valence is set, which differs from the 0 that code 15 gives the
    // first atom.
    EXPECT_EQ(-1, mol.getExplicitValence(1));
    EXPECT_EQ(1, mol.getAtomCharge(2));
    EXPECT_EQ(2, mol.getAtomRadical(3));
    EXPECT_EQ(2, mol.getExplicitValence(3));
    EXPECT_EQ(7, mol.aam_numbers[0]);
    EXPECT_EQ(1, mol.inversion[0]);
    EXPECT_EQ(2, mol.exact_change[0]);
    EXPECT_EQ(0, mol.aam_numbers[2]);
    EXPECT_EQ(0, mol.aam_numbers[3]);
}

TEST(MolfileLoaderTest, HydrogenCountAndStereoCareOnPlainTargets)
{
    Molfile file;
    // The second tail field is the hydrogen count and the third the stereo care box. Both are
    // query features, so a plain molecule refuses them unless the option is set.
    file.atoms = {atom("C", 0, 0, 0, 0, "  0  3  0  0")};
    EXPECT_EQ("molfile loader: only a query can have H count value", loadError<Molecule>(file.text()));
    file.atoms = {atom("C", 0, 0, 0, 0, "  0  0  1  0")};
    EXPECT_EQ("molfile loader: only a query can have stereo care box", loadError<Molecule>(file.text()));

    // With the option the code gives the implicit hydrogen count.
    file.atoms = {atom("C", 0, 0, 0, 0, "  0  3  0  0")};
    Molecule mol;
    load(file.text(), mol, [](MolfileLoader& loader) { loader.ignore_noncritical_query_features = true; });
    // The field holds the count plus one, so that 0 can mean "not given": code 3 is two hydrogens.
    EXPECT_EQ(2, mol.getImplicitH(0));
}

TEST(MolfileLoaderTest, QueryAtomsAndBonds)
{
    Molfile file;
    // "A" excludes hydrogen, "Q" excludes hydrogen and carbon, and "X" stands for the halogens.
    // The carbon has valence code 16, and charge code 3 puts +1 on the nitrogen.
    file.atoms = {atom("A"), atom("Q", 1), atom("X", 2), atom("C", 3, 0, 0, 0, "  0  0  0 16"), atom("N", 4, 0, 0, 3)};
    file.bonds = {bond(1, 2, 5), bond(2, 3, 6, 0, "  0  1  0"), bond(3, 4, 8, 0, "  0  2  0"),
                  bond(4, 5, 1, 0, "  0  9  0")};
    QueryMolecule query;
    load(file.text(), query);

    EXPECT_FALSE(query.possibleAtomNumber(0, 1));
    EXPECT_TRUE(query.possibleAtomNumber(0, 6));
    EXPECT_FALSE(query.possibleAtomNumber(1, 6));
    EXPECT_TRUE(query.possibleAtomNumber(1, 7));
    EXPECT_TRUE(query.possibleAtomNumber(2, 35));
    EXPECT_FALSE(query.possibleAtomNumber(2, 6));
    const QueryMolecule::Atom* valence = findLeaf(query.getAtom(3), QueryMolecule::ATOM_VALENCE);
    ASSERT_NE(nullptr, valence);
    // A query keeps the value 16 that a plain molecule ignores.
    EXPECT_EQ(16, valence->value_low);
    EXPECT_TRUE(query.possibleAtomCharge(4, 1));
    EXPECT_FALSE(query.possibleAtomCharge(4, 0));

    // Type 5 is single or double and type 6 single or aromatic, where bond order 4 is aromatic.
    EXPECT_TRUE(query.possibleBondOrder(0, 1));
    EXPECT_TRUE(query.possibleBondOrder(0, 2));
    EXPECT_FALSE(query.possibleBondOrder(0, 4));
    EXPECT_TRUE(query.possibleBondOrder(1, 4));
    EXPECT_FALSE(query.possibleBondOrder(1, 2));
    EXPECT_TRUE(query.getBond(1).hasConstraint(QueryMolecule::BOND_TOPOLOGY));
    int topology = 0;
    EXPECT_TRUE(query.getBond(1).sureValue(QueryMolecule::BOND_TOPOLOGY, topology));
    EXPECT_EQ(1, topology);
    // Topology 2 and 9 both mean chain.
    for (int b : {2, 3})
    {
        // The variable still holds 1 from the check above, so a 2 afterwards proves that sureValue
        // has written it.
        EXPECT_TRUE(query.getBond(b).sureValue(QueryMolecule::BOND_TOPOLOGY, topology));
        EXPECT_EQ(2, topology);
    }
}

TEST(MolfileLoaderTest, AtomNumbersMustNameAtoms)
{
    struct Case
    {
        std::vector<std::string> bonds;
        std::vector<std::string> props;
        const char* error;
    };
    // With three atoms the valid numbers are 1 to 3, and the first two rows lie just outside at
    // either end. In the SBL row the group is declared but the file has no bonds, so even bond 1
    // does not exist. In the SAP row the group's own atom is valid and the leaving atom, 5, is
    // not.
    const Case cases[] = {
        {{bond(0, 1, 1)}, {}, "molfile loader: atom number 0 is out of range"},
        {{bond(1, 4, 1)}, {}, "molfile loader: atom number 4 is out of range"},
        {{}, {"M  CHG  1   9   1"}, "molfile loader: atom number 9 is out of range"},
        {{}, {"M  STY  1   1 GEN", "M  SAL   1  1   4"}, "molfile loader: atom number 4 is out of range"},
        {{}, {"M  STY  1   1 GEN", "M  SBL   1  1   1"}, "molfile loader: bond number 1 is out of range"},
        {{}, {"M  STY  1   1 SUP", "M  SAP   1  1   1   5  1"}, "molfile loader: atom number 5 is out of range"},
        {{}, {"M  AAL   1  1   5   1"}, "molfile loader: atom number 5 is out of range"},
        {{}, {"A    7", "alias"}, "molfile loader: atom number 7 is out of range"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        Molfile file;
        file.atoms = {atom("C"), atom("C", 1), atom("C", 2)};
        file.bonds = c.bonds;
        file.props = c.props;
        EXPECT_EQ(c.error, loadError<Molecule>(file.text()));
    }
}

// ---- post-load step ----

TEST(MolfileLoaderTest, WedgeThatDefinesNothing)
{
    Molfile file;
    file.atoms = {atom("C"), atom("C", 1)};
    // A wedge between two carbons with no other neighbours has no stereocentre to describe. The
    // message counts bonds from 0, unlike the file. With ignore_errors the same file loads and the
    // wedge leaves no centre behind.
    file.bonds = {bond(1, 2, 1, 1)};
    EXPECT_EQ("molfile loader: direction of bond #0 makes no sense", loadError<Molecule>(file.text()));
    Molecule mol;
    load(file.text(), mol, [](MolfileLoader& loader) { loader.stereochemistry_options.ignore_errors = true; });
    EXPECT_EQ(0, mol.stereocenters.size());
}

TEST(MolfileLoaderTest, RSiteAttachmentOrdersWithoutAal)
{
    // R# is atom 0; its neighbours are the atoms 7, 3 and 5.
    Molfile file;
    file.atoms = {atom("R#")};
    for (int i = 1; i <= 7; i++)
        file.atoms.push_back(atom("C", i, 1));
    // The bonds name atoms by file number, one above the index: 8, 4 and 6 are the atoms 7, 3 and
    // 5.
    file.bonds = {bond(1, 8, 1), bond(1, 4, 1), bond(1, 6, 1)};
    Molecule mol;
    load(file.text(), mol);
    // With three neighbours the result is 7, 5, 3, and with two it is 3, 7. Neither the order of
    // the bonds nor one sort direction gives both, so the two cases together pin down how the
    // missing orders are filled in.
    EXPECT_EQ(7, mol.getRSiteAttachmentPointByOrder(0, 0));
    EXPECT_EQ(5, mol.getRSiteAttachmentPointByOrder(0, 1));
    EXPECT_EQ(3, mol.getRSiteAttachmentPointByOrder(0, 2));

    file.bonds = {bond(1, 8, 1), bond(1, 4, 1)};
    // The same molecule is loaded again, so the checks also rely on a load replacing what the one
    // before it left.
    load(file.text(), mol);
    EXPECT_EQ(3, mol.getRSiteAttachmentPointByOrder(0, 0));
    EXPECT_EQ(7, mol.getRSiteAttachmentPointByOrder(0, 1));

    // Complete AAL orders stay.
    file.props = {"M  AAL   1  2   8   1   4   2"};
    load(file.text(), mol);
    EXPECT_EQ(7, mol.getRSiteAttachmentPointByOrder(0, 0));
    EXPECT_EQ(3, mol.getRSiteAttachmentPointByOrder(0, 1));
}

TEST(MolfileLoaderTest, ImplicitHydrogenDataGroupIsUsedUp)
{
    Molfile file;
    file.atoms = {atom("C"), atom("O", 1)};
    file.bonds = {bond(1, 2, 1)};
    // A data group with this name carries a hydrogen count in its text, and "IMPL_H2" on atom 1
    // means two. Once the count is stored on the atom, the group is removed, so none is left to
    // count.
    file.props = {"M  STY  1   1 DAT", "M  SAL   1  1   1", "M  SDT   1 MRV_IMPLICIT_H", "M  SED   1 IMPL_H2"};
    Molecule mol;
    load(file.text(), mol);
    EXPECT_EQ(2, mol.getImplicitH(0));
    EXPECT_EQ(0, mol.sgroups.getSGroupCount());

    // Only the text line changes. The sign is read as part of the number, so the message shows -1.
    file.props.back() = "M  SED   1 IMPL_H-1";
    EXPECT_EQ("molfile loader: invalid implicit hydrogen count: -1", loadError<Molecule>(file.text()));
}

// Property lines that name S-groups the file does not declare, or numbers
// the molecule cannot hold, are the reader's errors, not those of its arrays.
TEST(MolfileLoaderTest, PropertyNumbersTheFileDoesNotHold)
{
    Molfile file;
    file.atoms = {atom("C"), atom("O")};
    file.bonds = {bond(1, 2, 1)};
    // STY declares a group; SPL, SBT and SST may only name groups that are already declared. In
    // the SPL row, group 2 would be the child of the existing group 1. In the SST row the first
    // pair is valid and the second names group 0. An atom list for an undeclared group is treated
    // differently: that line is skipped.
    const struct
    {
        std::vector<std::string> props;
        const char* error;
    } cases[] = {
        {{"M  STY  1   0 DAT"}, "molfile loader: invalid S-group number: 0"},
        {{"M  STY  1  -1 DAT"}, "molfile loader: invalid S-group number: -1"},
        {{"M  STY  1   1 SRU", "M  SPL  1   2   1"}, "molfile loader: S-group 2 is not declared"},
        {{"M  SBT  1   3   1"}, "molfile loader: S-group 3 is not declared"},
        {{"M  STY  1   1 SRU", "M  SST  2   1 ALT   0 ALT"}, "molfile loader: S-group 0 is not declared"},
        {{"M  STY  1   1 DAT", "M  SDT   1 MRV_IMPLICIT_H", "M  SED   1 IMPL_H2"},
         "molfile loader: implicit hydrogen group without an atom"},
        {{"M  AAL   1  1   2   0"}, "molfile loader: invalid attachment order: 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        file.props = c.props;
        EXPECT_EQ(c.error, loadError<Molecule>(file.text()));
        EXPECT_EQ(c.error, loadError<QueryMolecule>(file.text()));
    }
}

TEST(MolfileLoaderTest, ZeroCoordinatesStillCountAsCoordinates)
{
    Molfile file;
    // Both atoms lie at the origin, so a loader that took coordinates as present only when one of
    // them differs from zero would fail here.
    file.atoms = {atom("C"), atom("C")};
    file.bonds = {bond(1, 2, 1)};
    Molecule mol;
    load(file.text(), mol);
    EXPECT_TRUE(mol.has_xyz);
}

TEST(MolfileLoaderTest, QueryHydrogenCounts)
{
    Molfile file;
    // Hydrogen code 1 means none beyond those drawn. The first carbon has a drawn hydrogen, so its
    // total becomes exactly 1. Code 2 means at least one, which the third atom, without bonds,
    // holds as the range 1 to 100.
    file.atoms = {atom("C", 0, 0, 0, 0, "  0  1"), atom("H", 1), atom("C", 2, 0, 0, 0, "  0  2")};
    file.bonds = {bond(1, 2, 1)};
    QueryMolecule query;
    load(file.text(), query);
    const QueryMolecule::Atom* exact = findLeaf(query.getAtom(0), QueryMolecule::ATOM_TOTAL_H);
    ASSERT_NE(nullptr, exact);
    EXPECT_EQ(1, exact->value_low);
    EXPECT_EQ(1, exact->value_high);
    const QueryMolecule::Atom* at_least = findLeaf(query.getAtom(2), QueryMolecule::ATOM_TOTAL_H);
    ASSERT_NE(nullptr, at_least);
    EXPECT_EQ(1, at_least->value_low);
    EXPECT_EQ(100, at_least->value_high);
}

TEST(MolfileLoaderTest, WavyBondLeavesTheDoubleBondWithoutConfiguration)
{
    // F-C=C-F drawn trans, with a wavy bond from the first carbon.
    Molfile file;
    file.atoms = {atom("C"), atom("C", 1), atom("F", -0.5, 0.87), atom("F", 1.5, -0.87)};
    file.bonds = {bond(1, 2, 2), bond(1, 3, 1, 4), bond(2, 4, 1)};
    Molecule mol;
    load(file.text(), mol);
    // The double bond is bond 0, and parity 0 means that it has no configuration.
    EXPECT_EQ(0, mol.cis_trans.getParity(0));

    // The same drawing without the wavy bond does have a configuration, so the 0 above comes from
    // the stereo value 4 and not from the coordinates.
    file.bonds[1] = bond(1, 3, 1);
    load(file.text(), mol);
    EXPECT_NE(0, mol.cis_trans.getParity(0));
}

// ---- property lines ----

TEST(MolfileLoaderTest, AtomListLine)
{
    Molfile file;
    file.atoms = {atom("L")};
    // The flag "F" accepts the listed elements and "T" excludes them. Sulfur, number 16, is not
    // listed and must therefore behave the other way round from C, N and O.
    for (char flag : {'F', 'T'})
    {
        SCOPED_TRACE(flag);
        file.props = {std::string("M  ALS   1  3 ") + flag + " C   N   O   "};
        QueryMolecule query;
        load(file.text(), query);
        bool in_list = (flag == 'F');
        EXPECT_EQ(in_list, query.possibleAtomNumber(0, 6));
        EXPECT_EQ(in_list, query.possibleAtomNumber(0, 7));
        EXPECT_EQ(in_list, query.possibleAtomNumber(0, 8));
        EXPECT_EQ(!in_list, query.possibleAtomNumber(0, 16));
    }

    struct Case
    {
        const char* line;
        const char* error;
    };
    // Each symbol takes four columns. "A" and "Q" are allowed in a list only on their own,
    // whichever place they have in it. In the third row the count says two but the line ends after
    // one symbol.
    const Case errors[] = {
        {"M  ALS   1  2 F A   C   ", "molfile loader: 'A' inside atom list, if present, must be single"},
        {"M  ALS   1  2 F C   Q   ", "molfile loader: 'Q' inside atom list, if present, must be single"},
        {"M  ALS   1  2 F C   ", "molfile loader: atom list: can not read element #1"},
        {"M  ALS   1  1 F Abcd", "molfile loader: atom list: invalid element 'Abcd'"},
    };
    for (const Case& c : errors)
    {
        SCOPED_TRACE(c.line);
        file.props = {c.line};
        EXPECT_EQ(c.error, loadError<QueryMolecule>(file.text()));
    }
}

TEST(MolfileLoaderTest, QueryPropertyLines)
{
    struct Case
    {
        const char* line;
        int type;
        int low;
        int high;
    };
    // For SUB and RBC the top value is open, so 6 and 4 become ranges up to 100, while smaller
    // counts are exact. -1 means none. -2 means as drawn: in the ring of three below, the first
    // atom has two neighbours, both through ring bonds, which gives 2 in each case.
    const Case cases[] = {
        {"M  SUB  1   1   6", QueryMolecule::ATOM_SUBSTITUENTS, 6, 100},
        {"M  SUB  1   1   3", QueryMolecule::ATOM_SUBSTITUENTS, 3, 3},
        {"M  SUB  1   1  -1", QueryMolecule::ATOM_SUBSTITUENTS, 0, 0},
        {"M  SUB  1   1  -2", QueryMolecule::ATOM_SUBSTITUENTS_AS_DRAWN, 2, 2},
        {"M  RBC  1   1   4", QueryMolecule::ATOM_RING_BONDS, 4, 100},
        {"M  RBC  1   1   2", QueryMolecule::ATOM_RING_BONDS, 2, 2},
        {"M  RBC  1   1  -2", QueryMolecule::ATOM_RING_BONDS_AS_DRAWN, 2, 2},
        {"M  UNS  1   1   1", QueryMolecule::ATOM_UNSATURATION, 0, 0},
        // The charge of the atom line is replaced, not joined.
        {"M  CHG  1   1   2", QueryMolecule::ATOM_CHARGE, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // A ring of three; the first atom has charge +1 from its charge code.
        Molfile file;
        file.atoms = {atom("C", 0, 0, 0, 3), atom("C", 1), atom("C", 0.5, 1)};
        file.bonds = {bond(1, 2, 1), bond(2, 3, 1), bond(3, 1, 1)};
        file.props = {c.line};
        QueryMolecule query;
        load(file.text(), query);
        const QueryMolecule::Atom* leaf = findLeaf(query.getAtom(0), c.type);
        ASSERT_NE(nullptr, leaf);
        EXPECT_EQ(c.low, leaf->value_low);
        EXPECT_EQ(c.high, leaf->value_high);
        if (c.type == QueryMolecule::ATOM_CHARGE)
        {
            // Charge code 3 had set +1. If the M  CHG line added a second condition instead of
            // replacing the first, finding the leaf for +2 would not show it.
            EXPECT_FALSE(query.possibleAtomCharge(0, 1));
        }
    }

    struct Error
    {
        const char* line;
        const char* error;
    };
    // SUB 0 and RBC 1 are refused as values. The number after $3D announces how many feature lines
    // follow; announcing one and ending the file is accepted.
    const Error errors[] = {
        {"M  SUB  1   1   0", "molfile loader: invalid SUB value: 0"},
        {"M  RBC  1   1   1", "molfile loader: ring bond count = 1 makes no sense"},
        {"M  $3D  1", ""},
        {"M  $3D  0", ""},
    };
    for (const Error& c : errors)
    {
        SCOPED_TRACE(c.line);
        Molfile file;
        file.atoms = {atom("C")};
        file.props = {c.line};
        EXPECT_EQ(c.error, loadError<QueryMolecule>(file.text()));
    }
    Molfile file;
    file.atoms = {atom("C")};
    // The announced feature has an unknown type in the first case. In the second, the count is 0
    // and a feature line follows all the same.
    file.props = {"M  $3D  1", "M  $3D-18"};
    EXPECT_EQ("molfile loader: unknown 3D feature in createFromMolfile: -18", loadError<QueryMolecule>(file.text()));
    file.props = {"M  $3D  0", "M  $3D-1  1"};
    EXPECT_EQ("molfile loader: 3D feature unexpected", loadError<QueryMolecule>(file.text()));
}

TEST(MolfileLoaderTest, QueryLinesOnPlainTargets)
{
    struct Case
    {
        const char* line;
        const char* error;         // without the option
        const char* error_ignored; // with ignore_noncritical_query_features
    };
    // Atom lists and substitution counts stay errors even with the option, while the other query
    // lines are then dropped. An M  MRV line of an unknown kind passes either way.
    const Case cases[] = {
        {"M  ALS   1  1 F N   ", "molfile loader: atom lists are allowed only for queries",
         "molfile loader: atom lists are allowed only for queries"},
        {"M  SUB  1   1   2", "molfile loader: substitution counts are allowed only for queries",
         "molfile loader: substitution counts are allowed only for queries"},
        {"M  RBC  1   1   2", "molfile loader: ring bond count is allowed only for queries", ""},
        {"M  UNS  1   1   1", "molfile loader: unaturated atoms are allowed only for queries", ""},
        {"M  $3D  1", "molfile loader: 3D features are allowed only for queries", ""},
        {"M  MRV SMA   1 [#6;R]", "molfile loader: SMARTS notation allowed only for query molecules", ""},
        {"M  MRV XYZ", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        Molfile file;
        file.atoms = {atom("C")};
        file.props = {c.line};
        EXPECT_EQ(c.error, loadError<Molecule>(file.text()));
        EXPECT_EQ(c.error_ignored, loadError<Molecule>(file.text(), [](MolfileLoader& loader) {
                      loader.ignore_noncritical_query_features = true;
                  }));
    }
}

TEST(MolfileLoaderTest, RGroupLines)
{
    Molfile file;
    file.atoms = {atom("R#"), atom("C", 1), atom("O", 2)};
    file.bonds = {bond(1, 2, 1), bond(2, 3, 1)};
    // The first line makes atom 1 the site of R2. The LOG entry for R2 holds the group 3 it leads
    // to, the rest-H flag 1 and the occurrence ">2". APO value -1 puts both attachment points on
    // atom 3.
    file.props = {"M  RGP  1   1   2", "M  LOG  1   2   3   1 >2", "M  APO  1   3  -1"};
    Molecule mol;
    load(file.text(), mol);
    // Sites are kept as a bit mask in which group n is bit n - 1, so R2 is 1 << 1 = 2.
    EXPECT_EQ(2u, mol.getRSiteBits(0));
    RGroup& rgroup = mol.rgroups.getRGroup(2);
    EXPECT_EQ(3, rgroup.then_r);
    EXPECT_EQ(1, rgroup.rest_h);
    ASSERT_EQ(1, rgroup.occurrence_ranges.size());
    // A range packs its start into the high 16 bits and its end into the low 16. ">2" starts at 3,
    // and 65535 stands for an open end.
    EXPECT_EQ((3 << 16) | 65535, rgroup.occurrence_ranges[0]);
    EXPECT_EQ(2, mol.attachmentPointCount());
    EXPECT_EQ(2, mol.getAttachmentPoint(1, 0));
    EXPECT_EQ(2, mol.getAttachmentPoint(2, 0));

    file.props = {"M  LOG  1  40   0   0"};
    EXPECT_EQ("molfile loader: invalid R-group number: 40", loadError<Molecule>(file.text()));
    file.props = {"M  LOG  1   0   0   0"};
    EXPECT_EQ("molfile loader: invalid R-group number: 0", loadError<Molecule>(file.text()));
}

TEST(MolfileLoaderTest, OccurrenceRanges)
{
    struct Case
    {
        const char* text;
        std::vector<std::pair<int, int>> ranges;
    };
    // The limits in the text are exclusive with "<" and ">": "<4" is 0 to 3 and "<1" is exactly 0.
    // A comma separates ranges, and an empty text gives none.
    const Case cases[] = {
        {"3", {{3, 3}}},       {"1-3", {{1, 3}}},  {">2", {{3, 65535}}},         {"<4", {{0, 3}}},
        {"1,3-5", {{1, 1}, {3, 5}}}, {">0", {{1, 65535}}}, {"<1", {{0, 0}}}, {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Array<int> ranges;
        MolfileLoader::_readRGroupOccurrenceRanges(c.text, ranges);
        ASSERT_EQ((int)c.ranges.size(), ranges.size());
        for (int i = 0; i < ranges.size(); i++)
        {
            EXPECT_EQ(c.ranges[i].first, ranges[i] >> 16);
            EXPECT_EQ(c.ranges[i].second, ranges[i] & 0xFFFF);
        }
    }
    // A count beyond what a range holds is refused, not wrapped.
    Array<int> ranges;
    EXPECT_THROW(MolfileLoader::_readRGroupOccurrenceRanges("99999999999999", ranges), Exception);
}

TEST(MolfileLoaderTest, AliasLines)
{
    Molfile file;
    file.atoms = {atom("C", 1.5, 2.5), atom("R#", 3)};
    file.bonds = {bond(1, 2, 1)};
    // On an ordinary atom the alias becomes a data group placed at the atom's coordinates, and the
    // carbon stays a carbon. On an R-site the alias replaces the atom with a pseudo-atom and makes
    // no group, so one group remains in total. Enclosing single quotes are removed.
    file.props = {"A    1", "'Me'", "A    2", "Et"};
    Molecule mol;
    load(file.text(), mol);
    EXPECT_EQ(6, mol.getAtomNumber(0));
    ASSERT_EQ(1, mol.sgroups.getSGroupCount());
    DataSGroup& dsg = static_cast<DataSGroup&>(mol.sgroups.getSGroup(mol.sgroups.begin()));
    EXPECT_EQ("TARVIC_ALIAS", text(dsg.data_name));
    EXPECT_EQ("Me", text(dsg.data));
    EXPECT_FLOAT_EQ(1.5f, dsg.display_pos.x);
    EXPECT_FLOAT_EQ(2.5f, dsg.display_pos.y);
    EXPECT_TRUE(mol.isPseudoAtom(1));
    EXPECT_STREQ("Et", mol.getPseudoAtom(1));

    // Two quotes leave nothing once they are removed, and an empty label is refused.
    file.props = {"A    1", "''"};
    EXPECT_EQ("molfile loader: empty pseudo-atom", loadError<Molecule>(file.text()));
}

TEST(MolfileLoaderTest, SGroupLines)
{
    Molfile file;
    file.atoms = {atom("C"), atom("C", 1), atom("O", 2), atom("N", 3)};
    file.bonds = {bond(1, 2, 1), bond(2, 3, 1), bond(3, 4, 1)};
    // The four groups are declared first because later lines refer to them by number. SDT has
    // fixed fields of 30, 2, 20 and 2 columns, with the query operator after them. Of the two SDI
    // lines only the one with four coordinates makes a bracket. SMT depends on the group type: it
    // is the label of a SUP, the subscript of an SRU and the multiplier of a MUL.
    file.props = {
        "M  STY  4   1 DAT   2 SUP   3 SRU   4 MUL",
        "M  SPL  1   2   4",
        "M  SST  1   3 ALT",
        "M  SBT  1   3   1",
        "M  SAL   1  2   1   2",
        "M  SAL   9  1   1", // an undeclared group: the line is skipped
        "M  SBL   2  1   2",
        "M  SDI   3  4    0.5000   -1.0000    0.5000    1.0000",
        "M  SDI   3  3    0.5000   -1.0000    0.5000",
        "M  SDT   1 " + padded("NAME", 30) + "FT" + padded("description", 20) + "QCQO",
        "M  SDD   1     1.0000    2.0000    DRU   ALL  1       5",
        "M  SCD   1 AB",
        "M  SED   1 C   ",
        "M  SMT   2 CO2H",
        "M  SCL   2 functional",
        "M  SBV   2   2    1.0000    0.5000",
        "M  SDS EXP  1   2",
        "M  SAP   2  1   3   0 Al",
        "M  SCN  1   3 HT ",
        "M  SMT   3 n",
        "M  SPA   4  1   4",
        "M  SMT   4 3",
    };
    Molecule mol;
    load(file.text(), mol);
    ASSERT_EQ(4, mol.sgroups.getSGroupCount());

    // Groups are indexed in the order of their declaration, so number 1 is index 0. The casts
    // below rely on the types given in the STY line.
    DataSGroup& data = static_cast<DataSGroup&>(mol.sgroups.getSGroup(0));
    EXPECT_EQ(SGroup::SG_TYPE_DAT, data.type);
    EXPECT_EQ(1, data.id);
    ASSERT_EQ(2, data.atoms.size());
    EXPECT_EQ(1, data.atoms[1]);
    EXPECT_EQ("NAME", text(data.data_name));
    EXPECT_EQ("FT", text(data.data_type));
    EXPECT_EQ("description", text(data.description));
    EXPECT_EQ("QC", text(data.query_code));
    EXPECT_EQ("QO", text(data.query_oper));
    // SCD adds "AB" and SED closes the text with "C", whose trailing blanks are dropped.
    EXPECT_EQ("ABC", text(data.data));
    EXPECT_FLOAT_EQ(1.0f, data.display_pos.x);
    EXPECT_FLOAT_EQ(2.0f, data.display_pos.y);
    // The letters "DRU" in the SDD line set the next three flags, one each. "ALL" is stored as 0
    // characters, and the blank tag column stays a blank.
    EXPECT_TRUE(data.detached);
    EXPECT_TRUE(data.relative);
    EXPECT_TRUE(data.display_units);
    EXPECT_EQ(0, data.num_chars);
    EXPECT_EQ(' ', data.tag);
    EXPECT_EQ(5, data.display_code);

    Superatom& sup = static_cast<Superatom&>(mol.sgroups.getSGroup(1));
    // The parent is kept both as the number in the file, 4, and as the index of that group, 3.
    EXPECT_EQ(4, sup.parent_id);
    EXPECT_EQ(3, sup.parent_index);
    EXPECT_EQ("CO2H", text(sup.label));
    EXPECT_EQ("functional", text(sup.class_name));
    EXPECT_EQ(0, sup.display_option);
    ASSERT_EQ(1, sup.bonds.size());
    EXPECT_EQ(1, sup.bonds[0]);
    ASSERT_EQ(1, sup.bond_connections.size());
    EXPECT_EQ(1, sup.bond_connections[0].bond);
    EXPECT_FLOAT_EQ(0.5f, sup.bond_connections[0].bond_dir.y);
    ASSERT_EQ(1, sup.attachment_points.size());
    Superatom::_AttachmentPoint& point = sup.attachment_points.at(sup.attachment_points.begin());
    EXPECT_EQ(2, point.atom);
    // Leaving atom 0 in the file means none and becomes -1, as any atom number is lowered by one.
    EXPECT_EQ(-1, point.leaving_atom);
    EXPECT_EQ("Al", text(point.point_id));

    RepeatingUnit& unit = static_cast<RepeatingUnit&>(mol.sgroups.getSGroup(2));
    EXPECT_EQ(1, unit.subtype);
    EXPECT_EQ(1, unit.bracket_style);
    EXPECT_EQ(2, unit.connectivity);
    EXPECT_EQ("n", text(unit.subscript));
    EXPECT_EQ(1, unit.brackets.size());
    EXPECT_EQ(-1, unit.parent_index);

    MultipleGroup& multiple = static_cast<MultipleGroup&>(mol.sgroups.getSGroup(3));
    EXPECT_EQ(3, multiple.multiplier);
    ASSERT_EQ(1, multiple.parent_atoms.size());
    EXPECT_EQ(3, multiple.parent_atoms[0]);
}

TEST(MolfileLoaderTest, RepeatingUnitConnectivityAtTheEndOfTheLine)
{
    Molfile file;
    file.atoms = {atom("C"), atom("C", 1)};
    file.bonds = {bond(1, 2, 1)};
    // The code ends the line: the next line must still be read.
    file.props = {"M  STY  1   1 SRU", "M  SCN  1   1 HH", "M  CHG  1   1   1"};
    Molecule mol;
    load(file.text(), mol);
    EXPECT_EQ(1, static_cast<RepeatingUnit&>(mol.sgroups.getSGroup(0)).connectivity);
    EXPECT_EQ(1, mol.getAtomCharge(0));

    // The line announces two entries and holds one.
    file.props = {"M  STY  2   1 SRU   2 SRU", "M  SCN  2   1 HH"};
    EXPECT_EQ("molfile loader: Unexpected end of M SCN", loadError<Molecule>(file.text()));
    file.props = {"M  STY  1   1 SRU", "M  SCN  1   1 XY "};
    EXPECT_EQ("molfile loader: Undefined Sgroup connectivity: 'XY '", loadError<Molecule>(file.text()));
}

TEST(MolfileLoaderTest, SmartsAtomLine)
{
    Molfile file;
    file.atoms = {atom("N"), atom("O", 1)};
    file.bonds = {bond(1, 2, 1)};
    // The SMARTS expression takes the place of the nitrogen from the atom block, so 6 becomes
    // possible and 7 does not. The "R" adds a ring condition, which is why the atom number is not
    // the only constraint left. Atom 2 is untouched.
    file.props = {"M  MRV SMA   1 [#6;R]"};
    QueryMolecule query;
    load(file.text(), query);
    ASSERT_EQ(2, query.vertexCount());
    EXPECT_TRUE(query.possibleAtomNumber(0, 6));
    EXPECT_FALSE(query.possibleAtomNumber(0, 7));
    EXPECT_FALSE(query.getAtom(0).hasNoConstraintExcept(QueryMolecule::ATOM_NUMBER));
    EXPECT_TRUE(query.possibleAtomNumber(1, 8));

    struct Case
    {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"M  MRV SMA   1 CC", "molfile loader: expected 1 atom in SMARTS expression, got 2"},
        {"M  MRV SMA   3 [#6]", "molfile loader: atom number 3 is out of range"},
        // A short line ends quietly.
        {"M  MRV SMA", ""},
        {"M  MRV SMA   1", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        file.props = {c.line};
        EXPECT_EQ(c.error, loadError<QueryMolecule>(file.text()));
    }
}

// ---- RG-files ----

namespace
{

// Wraps a connection table in RG-file markers. The header stands in its own $HDR block, so the
// core contributes ctab() and not text(). Atom 2 of the core is the site of R1, which the blocks
// passed in can fill. With closed false, the closing "$END MOL" is left out and the text simply
// ends.
std::string rgfile(const std::vector<std::string>& rgp_blocks, bool closed = true)
{
    Molfile core;
    core.atoms = {atom("C"), atom("R#", 1)};
    core.bonds = {bond(1, 2, 1)};
    core.props = {"M  RGP  1   2   1"};
    std::string text = "$MDL  REV  1\n$MOL\n$HDR\ncore\n  program\n\n$END HDR\n$CTAB\n" + core.ctab() + "$END CTAB\n";
    for (const std::string& block : rgp_blocks)
        text += block;
    if (closed)
        text += "$END MOL\n";
    return text;
}

// Writes one single-atom fragment per label. The number goes in unchecked, so a test can pass one
// that the loader has to refuse.
std::string rgpBlock(int number, const std::vector<const char*>& fragments)
{
    std::string text = "$RGP\n" + std::to_string(number) + "\n";
    for (const char* label : fragments)
    {
        Molfile fragment;
        fragment.atoms = {atom(label)};
        text += "$CTAB\n" + fragment.ctab() + "$END CTAB\n";
    }
    return text + "$END RGP\n";
}

} // namespace

TEST(MolfileLoaderTest, RGroupFileFragmentsJoinTheirRGroup)
{
    for (bool closed : {true, false})
    {
        SCOPED_TRACE(closed);
        QueryMolecule query;
        // The fragments take the kind of their target: loading into a query makes them query
        // molecules, as checked below.
        load(rgfile({rgpBlock(1, {"O", "N"})}, closed), query);
        EXPECT_STREQ("core", query.name.ptr());
        ASSERT_EQ(2, query.vertexCount());
        RGroup& rgroup = query.rgroups.getRGroup(1);
        ASSERT_EQ(2, rgroup.fragments.size());
        BaseMolecule* first = rgroup.fragments[rgroup.fragments.begin()];
        EXPECT_TRUE(first->isQueryMolecule());
        EXPECT_EQ(1, first->vertexCount());
        ASSERT_EQ(1, rgroup.occurrence_ranges.size());
        // This is (1 << 16) | 65535, one or more occurrences. The file has no M  LOG line, so it
        // is the default.
        EXPECT_EQ(0x1ffff, rgroup.occurrence_ranges[0]);
    }
}

TEST(MolfileLoaderTest, RGroupFileNumbersAreBounded)
{
    // The number fits into a 32-bit int, so the refusal comes from the range check and not from
    // reading the digits.
    EXPECT_EQ("molfile loader: invalid R-group number: 2000000000",
              loadError<Molecule>(rgfile({rgpBlock(2000000000, {"O"})})));
    EXPECT_EQ("molfile loader: invalid R-group number: 0", loadError<Molecule>(rgfile({rgpBlock(0, {"O"})})));
}

TEST(MolfileLoaderTest, ReusedReaderReadsAPlainMolfileAfterAnRGroupFile)
{
    Molfile plain = ethanol();
    plain.name = "second";
    // Both files stand in one text and are read by one loader, so the first load has to stop after
    // its "$END MOL" line for the second to find the header.
    std::string text = rgfile({rgpBlock(1, {"O"})}) + plain.text();

    BufferScanner scanner(text.c_str());
    MolfileLoader loader(scanner);
    Molecule first;
    loader.loadMolecule(first);
    EXPECT_EQ(1, first.rgroups.getRGroupCount());

    Molecule second;
    loader.loadMolecule(second);
    EXPECT_STREQ("second", second.name.ptr());
    EXPECT_EQ(3, second.vertexCount());
    // An R-group or a file kind remembered from the first load would show up here or in the name.
    EXPECT_EQ(0, second.rgroups.getRGroupCount());
}

// A bond the graph refuses must not leak its constraint tree (the sanitizer
// run checks that).
TEST(MolfileLoaderTest, RefusedQueryBondsFailCleanly)
{
    Molfile file;
    file.atoms = {atom("C"), atom("C", 1)};
    // The first list bonds an atom to itself, the second joins the same two atoms twice in
    // opposite directions. The vector type is spelled out because the loop cannot deduce an
    // element type from nested braces. Only a failure is required; its wording is left open.
    for (const std::vector<std::string>& bonds :
         {std::vector<std::string>{bond(1, 1, 1)}, std::vector<std::string>{bond(1, 2, 1), bond(2, 1, 2)}})
    {
        file.bonds = bonds;
        EXPECT_NE("", loadError<QueryMolecule>(file.text()));
        EXPECT_NE("", loadError<Molecule>(file.text()));
    }
}

// CR LF line ends, blank lines and the lines that are skipped (group
// abbreviations with their text line, atom values) change nothing.
TEST(MolfileLoaderTest, LineEndsAndSkippedLines)
{
    Molfile file = ethanol();
    // "G" takes the following line as its text whatever that line holds, so the first charge never
    // reaches atom 1. The "V" line and the blank line are passed over, and the next charge must
    // still be read. The alias on the second carbon makes the single data group.
    file.props = {"G    1", "M  CHG  1   1   1", "V    2 value", "", "M  CHG  1   3  -1", "A    2", "Et"};
    std::string lf = file.text();
    std::string crlf;
    for (char c : lf)
        crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);

    // Both forms are held to the same checks. A carriage return kept at the end of a line would
    // show up in the name and in the alias text.
    for (const std::string& input : {lf, crlf})
    {
        Molecule mol;
        load(input, mol);
        EXPECT_STREQ("test", mol.name.ptr());
        EXPECT_EQ(0, mol.getAtomCharge(0)); // its line was taken for the group's text
        EXPECT_EQ(-1, mol.getAtomCharge(2));
        ASSERT_EQ(1, mol.sgroups.getSGroupCount());
        EXPECT_EQ("Et", text(static_cast<DataSGroup&>(mol.sgroups.getSGroup(0)).data));
    }
}

// Labels and symbols are kept as C strings: one holding a zero byte
// (written here as '~') is refused, not cut short into another label or
// element.
TEST(MolfileLoaderTest, LabelsWithZeroByte)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> atoms;
        std::vector<std::string> props;
        const char* error;
    };
    // Cut at the zero byte, "C~l" would turn into carbon and "Q~e" into the query atom "Q". The
    // last row has no marker and shows that the same kind of alias loads when no zero byte is in
    // it.
    const Case cases[] = {
        {"atom symbol", {atom("Q~e")}, {}, "molfile loader: atom symbol holds a zero byte"},
        {"element symbol", {atom("C~l")}, {}, "molfile loader: atom symbol holds a zero byte"},
        {"alias", {atom("R#")}, {"A    1", "Q~e"}, "molfile loader: pseudo-atom label holds a zero byte"},
        {"quoted alias", {atom("C")}, {"A    1", "'M~e'"}, "molfile loader: pseudo-atom label holds a zero byte"},
        {"property line", {atom("C")}, {"M  CHG  1   1  ~1"}, "molfile loader: property line holds a zero byte"},
        {"clean alias", {atom("R#")}, {"A    1", "Qe"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molfile file;
        file.atoms = c.atoms;
        file.props = c.props;
        std::string text = file.text();
        // The zero bytes go in only after the text is complete, because the %s in atom() and the
        // strings built from literals would end at them.
        for (char& ch : text)
            if (ch == '~')
                ch = 0;
        std::string error;
        try
        {
            QueryMolecule mol;
            // Passes the length explicitly, which load() does not, so that the text after the zero
            // byte reaches the loader.
            BufferScanner scanner(text.data(), (int)text.size());
            MolfileLoader(scanner).loadQueryMolecule(mol);
        }
        catch (Exception& e)
        {
            error = e.message();
        }
        EXPECT_EQ(c.error, error);
    }
}
