// Tests of the V3000 side of MolfileLoader: records and continuation lines,
// the CTAB frame, atom and bond keywords, collections, S-groups, R-group and
// template blocks, and of the V2000 "$3D" query block.
#include "formats/molfile_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "formats/sdf_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_3d_constraints.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/molecule_tgroups.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

// One V3000 molfile; records are written without their "M  V30 " prefix.
struct V3000
{
    // Each entry starts with the record number, the symbol, x, y, z and the atom mapping number,
    // followed by optional keywords. "8 Cl 1 2 3 4" is chlorine at (1, 2, 3) with mapping number
    // 4. An entry that spans two lines holds the line break and the second prefix itself.
    std::vector<std::string> atoms;
    std::vector<std::string> bonds;
    std::vector<std::string> blocks; // whole lines between the bond block and END CTAB
    std::vector<std::string> after;  // whole lines between END CTAB and M  END
    // Set this to make the announced numbers disagree with the records written below it. Left
    // empty, three atoms and two bonds give "3 2 0 0 0". The last of the five numbers is the
    // chiral flag.
    std::string counts;              // the COUNTS numbers; derived when empty
    // When false, the BEGIN ATOM and END ATOM lines are left out whatever atoms and counts hold.
    // The bond block has no such switch and goes by the bonds list alone.
    bool atom_block = true;

    // The result ends with a line break, so two of these strings can be put one after the other as
    // consecutive CTABs. A caller that hands it to the after list of another V3000 must cut that
    // break off, because text() adds one to each entry.
    std::string ctab() const
    {
        std::string text = "M  V30 BEGIN CTAB\n";
        text += "M  V30 COUNTS " +
                (counts.empty() ? std::to_string(atoms.size()) + " " + std::to_string(bonds.size()) + " 0 0 0" : counts) +
                "\n";
        if (atom_block)
        {
            text += "M  V30 BEGIN ATOM\n";
            for (const std::string& a : atoms)
                text += "M  V30 " + a + "\n";
            text += "M  V30 END ATOM\n";
        }
        // An empty list writes no bond block at all, not an empty one. The "0 1 0 0 0" case relies
        // on this: a bond is announced and the loader finds END CTAB where the block header should
        // be.
        if (!bonds.empty())
        {
            text += "M  V30 BEGIN BOND\n";
            for (const std::string& b : bonds)
                text += "M  V30 " + b + "\n";
            text += "M  V30 END BOND\n";
        }
        for (const std::string& line : blocks)
            text += line + "\n";
        return text + "M  V30 END CTAB\n";
    }

    std::string text() const
    {
        // The first line is the molecule name, which the loader stores as "test". The fourth is
        // the old fixed-column counts line: its zeros play no part here, V3000 selects the format,
        // and the real numbers come from the COUNTS record in ctab().
        std::string text = "test\n  program\n\n  0  0  0     0  0            999 V3000\n" + ctab();
        for (const std::string& line : after)
            text += line + "\n";
        return text + "M  END\n";
    }
};

// Called with the loader after it is built and before it reads, which is the moment when options
// such as treat_x_as_pseudoatom have to be set.
typedef std::function<void(MolfileLoader&)> Setup;

// Loading into a molecule that already holds a structure replaces it; several tests reuse one mol
// and then read atom or bond 0 of the new file. Errors leave here as exceptions, which loadError()
// turns into text.
template <typename M> void load(const std::string& text, M& mol, const Setup& setup = Setup())
{
    BufferScanner scanner(text.c_str());
    MolfileLoader loader(scanner);
    // The default argument is an empty std::function, and calling one throws
    // std::bad_function_call, so it has to be tested first.
    if (setup)
        setup(loader);
    // The branch not taken is never instantiated. With a plain if, both calls would have to
    // compile for both molecule types.
    if constexpr (std::is_same<M, QueryMolecule>::value)
        loader.loadQueryMolecule(mol);
    else
        loader.loadMolecule(mol);
}

// Gives the message of the exception, or an empty string when the load succeeds, which is why ""
// in the case tables below means that the input is accepted. M appears in no parameter, so the
// caller has to name it. Exceptions of other types pass through and fail the test.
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

// Some arrays of the molecule classes end in a zero byte and others may not. Dropping one trailing
// zero lets both kinds compare equal to a literal: the bytes P, h, 0 and the bytes P, h both give
// "Ph". An empty array gives "".
std::string text(const Array<char>& chars)
{
    int n = chars.size();
    if (n > 0 && chars[n - 1] == 0)
        n--;
    return std::string(chars.ptr(), n);
}

// The base for many cases below: three atoms and two bonds, so atom number 4 and bond number 3 are
// the first ones out of range. File numbers start at 1 and the molecule's indices at 0; the
// charged oxygen is record 3 and index 2.
V3000 ethanol()
{
    V3000 mol;
    mol.atoms = {"1 C 0 0 0 0", "2 C 1.5 0 0 0", "3 O 2.25 1.3 0 0 CHG=-1"};
    mol.bonds = {"1 1 1 2", "2 1 2 3"};
    return mol;
}

// CHFClBr with a wedge from the centre to F: one stereocentre.
V3000 chiralCentre()
{
    V3000 mol;
    mol.atoms = {"1 C 0 0 0 0", "2 F 0 1 0 0", "3 Cl -0.87 -0.5 0 0", "4 Br 0.87 -0.5 0 0"};
    mol.bonds = {"1 1 1 2 CFG=1", "2 1 1 3", "3 1 1 4"};
    return mol;
}

// The leaves of one type in an atom's constraint tree, with the number of
// NOT nodes above each.
struct Leaf
{
    // The two ends of the value range the leaf accepts. An exact value has both ends equal, and
    // 100 as the upper end is how the loader writes "or more" for counts.
    int low;
    int high;
    int nots;
};

// Walks the tree depth first with its own stack instead of recursion and returns the leaves in
// tree order. For NOT(OR(6, 7, 8)) and ATOM_NUMBER it gives three leaves, each with nots equal to
// 1. No match gives an empty vector.
std::vector<Leaf> leaves(QueryMolecule::Node& root, int type)
{
    std::vector<Leaf> result;
    std::vector<std::pair<QueryMolecule::Node*, int>> stack{{&root, 0}};
    while (!stack.empty())
    {
        // The pair is copied, not bound by reference, because the next line removes it from the
        // stack.
        auto [node, nots] = stack.back();
        stack.pop_back();
        if (node->type == type)
        {
            // The cast holds because the trees passed in come from getAtom(), whose constraint
            // nodes are atoms. value_low and value_high are declared there and not on the general
            // node.
            QueryMolecule::Atom* atom = static_cast<QueryMolecule::Atom*>(node);
            result.push_back({atom->value_low, atom->value_high, nots});
        }
        // Children go on the stack last to first, so the first child is popped first. A NOT node
        // raises the count for what lies below it, not for itself.
        for (int i = node->children.size() - 1; i >= 0; i--)
            stack.push_back({node->children[i], nots + (node->type == QueryMolecule::OP_NOT ? 1 : 0)});
    }
    return result;
}

std::string withCrLf(const std::string& lf)
{
    std::string crlf;
    for (char c : lf)
        crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

} // namespace

// ---- frame and records ----

TEST(MolfileLoaderV3000Test, EmptyCtabAndTheAtomBlockHeader)
{
    V3000 file;
    file.atom_block = false;
    Molecule mol;
    load(file.text(), mol);
    EXPECT_EQ(0, mol.vertexCount());

    // With one atom announced and no atom block written, the loader stops at the missing atom
    // header. With "0 1" it needs no atoms, passes that step and stops at the bond header instead.
    file.counts = "1 0 0 0 0";
    EXPECT_EQ("molfile loader: Error reading ATOM block header", loadError<Molecule>(file.text()));
    file.counts = "0 1 0 0 0";
    EXPECT_EQ("molfile loader: Error reading BOND block header", loadError<Molecule>(file.text()));
}

TEST(MolfileLoaderV3000Test, RecordIndicesAreIgnored)
{
    V3000 file;
    // The record numbers 5, 7 and 9 have gaps on purpose. The bond "1 1 1 2" has to join the first
    // and second records, indices 0 and 1, which works only if atoms are counted by position. Had
    // the written numbers been used, atom 1 would not exist.
    file.atoms = {"5 C 0 0 0 0", "7 N 1 0 0 0", "9 O 2 0 0 0"};
    file.bonds = {"1 1 1 2"};
    Molecule mol;
    load(file.text(), mol);
    ASSERT_EQ(3, mol.vertexCount());
    EXPECT_EQ(7, mol.getAtomNumber(1));
    EXPECT_EQ(8, mol.getAtomNumber(2));
    ASSERT_EQ(1, mol.edgeCount());
    EXPECT_EQ(0, mol.getEdge(0).beg);
    EXPECT_EQ(1, mol.getEdge(0).end);
}

TEST(MolfileLoaderV3000Test, ContinuationLines)
{
    V3000 file;
    // The hyphen at the end of the line joins the next record to this one once its prefix is taken
    // off, so the loader reads "CHG=1 MASS=13". The blank before the hyphen is what keeps the two
    // keywords apart.
    file.atoms = {"1 C 0 0 0 0 CHG=1 -\nM  V30 MASS=13"};
    Molecule mol;
    load(file.text(), mol);
    EXPECT_EQ(1, mol.getAtomCharge(0));
    EXPECT_EQ(13, mol.getAtomIsotope(0));

    // Without the blank the two keywords run together.
    file.atoms = {"1 C 0 0 0 0 CHG=1-\nM  V30 MASS=13"};
    // The joined text is "CHG=1MASS=13". After the number 1 the reader uses up one character as
    // the separator, here the M, so the unknown keyword it reports is ASS.
    EXPECT_EQ("molfile loader: unsupported property of CTAB3000: ASS", loadError<Molecule>(file.text()));

    // A continued line must carry the prefix too.
    file.atoms = {"1 C 0 0 0 0 -\nCHG=1"};
    EXPECT_EQ("molfile loader: error reading multi-string in CTAB v3000", loadError<Molecule>(file.text()));
}

TEST(MolfileLoaderV3000Test, EthanolReadsLikeItsV2000Copy)
{
    // The same structure in the older format, with the charge in an "M  CHG" property line. It is
    // the reference for three readings of the V3000 text: with LF line ends, with CR LF line ends,
    // and as a record of an SD file.
    const std::string v2000 = "test\n  program\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
                              "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                              "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                              "    2.2500    1.3000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
                              "  1  2  1  0  0  0  0\n  2  3  1  0  0  0  0\nM  CHG  1   3  -1\nM  END\n";
    Molecule reference;
    load(v2000, reference);

    // The lambda returns nothing because the ASSERT macros leave the enclosing function with a
    // plain return. A failed ASSERT ends just this comparison, and the test goes on with the next
    // input.
    auto same = [&](Molecule& mol) {
        ASSERT_EQ(reference.vertexCount(), mol.vertexCount());
        ASSERT_EQ(reference.edgeCount(), mol.edgeCount());
        for (int i = 0; i < mol.vertexCount(); i++)
        {
            EXPECT_EQ(reference.getAtomNumber(i), mol.getAtomNumber(i));
            EXPECT_EQ(reference.getAtomCharge(i), mol.getAtomCharge(i));
            EXPECT_EQ(reference.getImplicitH(i), mol.getImplicitH(i));
            EXPECT_FLOAT_EQ(reference.getAtomXyz(i).x, mol.getAtomXyz(i).x);
            EXPECT_FLOAT_EQ(reference.getAtomXyz(i).y, mol.getAtomXyz(i).y);
        }
        for (int b = 0; b < mol.edgeCount(); b++)
        {
            EXPECT_EQ(reference.getEdge(b).beg, mol.getEdge(b).beg);
            EXPECT_EQ(reference.getEdge(b).end, mol.getEdge(b).end);
            EXPECT_EQ(reference.getBondOrder(b), mol.getBondOrder(b));
        }
        EXPECT_STREQ("test", mol.name.ptr());
    };

    const std::string v3000 = ethanol().text();
    for (const std::string& input : {v3000, withCrLf(v3000)})
    {
        // The length tells the two inputs apart in a failure message, as the CR LF text is one
        // byte longer for every line.
        SCOPED_TRACE(input.size());
        Molecule mol;
        load(input, mol);
        same(mol);
    }

    // A data item and the record separator follow M  END here. SdfLoader reads one record into its
    // data member, and a second scanner over that member feeds the molfile loader, so the two
    // loaders don't share a read position.
    const std::string sdf = v3000 + "> <NAME>\nethanol\n\n$$$$\n";
    BufferScanner scanner(sdf.c_str());
    SdfLoader records(scanner);
    records.readNext();
    BufferScanner record(records.data);
    MolfileLoader loader(record);
    Molecule mol;
    loader.loadMolecule(mol);
    same(mol);
}

TEST(MolfileLoaderV3000Test, CtabFrameErrors)
{
    struct Case
    {
        std::vector<std::string> blocks;
        const char* error;
    };
    // Each row adds its lines after a valid bond block of ethanol, so the atom and bond part can't
    // be the source of the error. Empty SGROUP and COLLECTION blocks are accepted once each, and
    // the second of a kind is refused even though the first held nothing.
    const Case cases[] = {
        {{"M  V30 LINKNODE 1 2 2 1 2 1 3"}, "molfile loader: link nodes are not supported yet (M  V30 LINKNODE 1 2 2 1 2 1 3)"},
        {{"M  V30 SOMETHING"}, "molfile loader: error reading CTAB block footer: M  V30 SOMETHING"},
        {{"M  V30 BEGIN SGROUP", "M  V30 END SGROUP", "M  V30 BEGIN SGROUP", "M  V30 END SGROUP"},
         "molfile loader: SGROUP block has already been parsed"},
        {{"M  V30 BEGIN COLLECTION", "M  V30 END COLLECTION", "M  V30 BEGIN COLLECTION", "M  V30 END COLLECTION"},
         "molfile loader: COLLECTION block has already been parsed"},
        // The two blocks may come in either order.
        {{"M  V30 BEGIN SGROUP", "M  V30 END SGROUP", "M  V30 BEGIN COLLECTION", "M  V30 END COLLECTION"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        V3000 file = ethanol();
        file.blocks = c.blocks;
        // One side is a const char* and the other a std::string, so the comparison goes by content
        // and not by address. The other case tables depend on this as well.
        EXPECT_EQ(c.error, loadError<Molecule>(file.text()));
    }

    // These frames are broken in places that ctab() writes correctly by itself, so the text is put
    // together by hand from the same four header lines. The last case has four COUNTS numbers
    // where five are needed.
    const std::string head = "test\n  program\n\n  0  0  0     0  0            999 V3000\n";
    EXPECT_EQ("molfile loader: error reading CTAB block header",
              loadError<Molecule>(head + "M  V30 BEGIN CTA\nM  END\n"));
    EXPECT_EQ("molfile loader: error reading COUNTS line",
              loadError<Molecule>(head + "M  V30 BEGIN CTAB\nM  V30 COUNT 0 0 0 0 0\nM  END\n"));
    EXPECT_EQ("molfile loader: error parsing COUNTS line",
              loadError<Molecule>(head + "M  V30 BEGIN CTAB\nM  V30 COUNTS 0 0 0 0\nM  V30 END CTAB\nM  END\n"));
}

TEST(MolfileLoaderV3000Test, CutOffFileNamesTheBlockItEndsIn)
{
    V3000 file = ethanol();
    file.blocks = {"M  V30 BEGIN SGROUP", "M  V30 1 DAT 0 ATOMS=(1 3) FIELDNAME=x FIELDDATA=y", "M  V30 END SGROUP",
                   "M  V30 BEGIN COLLECTION", "M  V30 MDLV30/HILITE ATOMS=(1 1)", "M  V30 END COLLECTION"};
    const std::string whole = file.text();
    // The whole text must load first. Otherwise an error in it could be taken for the effect of a
    // cut.
    ASSERT_EQ("", loadError<Molecule>(whole));

    // The text up to and with marker; with cut, short of its last cut bytes.
    auto upTo = [&whole](const std::string& marker, size_t cut = 0) {
        // Finds the first occurrence, so a marker must not appear earlier in the text by chance.
        // If it is missing, the check fails and the whole text comes back, which avoids cutting at
        // npos. With "CHG=-1" and cut 6 the text stops right before the keyword, in the middle of
        // a line.
        size_t at = whole.find(marker);
        EXPECT_NE(std::string::npos, at) << marker;
        return at == std::string::npos ? whole : whole.substr(0, at + marker.size() - cut);
    };
    // The expected part is the innermost one still open at the cut. After the last atom record,
    // with END ATOM missing, that is the atom block; once END ATOM is read it is the CTAB block
    // again. Right after BEGIN CTAB the loader is waiting for COUNTS, hence "counts line".
    const struct
    {
        std::string text;
        const char* part;
    } cases[] = {
        {"test\n  program\n", "header"},
        {upTo("program\n\n") + "  0 ", "counts line"},
        {upTo("V3000\n"), "CTAB block"},
        {upTo("BEGIN CTAB\n"), "counts line"},
        {upTo("COUNTS 3 2 0 0 0\n"), "CTAB block"},
        {upTo("BEGIN ATOM\n"), "atom block"},
        {upTo("2 C 1.5 0 0 0\n"), "atom block"},
        {upTo("CHG=-1\n"), "atom block"},
        {upTo("CHG=-1", 6), "atom block"},
        {upTo("END ATOM\n"), "CTAB block"},
        {upTo("1 1 1 2\n"), "bond block"},
        {upTo("2 1 2 3\n"), "bond block"},
        {upTo("END BOND\n"), "CTAB block"},
        {upTo("FIELDDATA=y\n"), "S-group block"},
        {upTo("END SGROUP\n"), "CTAB block"},
        {upTo("HILITE ATOMS=(1 1)\n"), "collection block"},
        {upTo("END COLLECTION\n"), "CTAB block"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string expected = std::string("molfile loader: the text ends inside the ") + c.part;
        EXPECT_EQ(expected, loadError<Molecule>(c.text));
        EXPECT_EQ(expected, loadError<QueryMolecule>(c.text));
    }
    // A malformed number with text still after it is the scanner's error.
    V3000 bad = ethanol();
    // "1.5.1" is complete text that is simply no number, so it must not be reported as a cut-off
    // file. Just the "scanner: " prefix is looked for, which leaves the rest of the scanner's
    // wording free.
    bad.atoms[1] = "2 C 1.5.1 0 0 0";
    EXPECT_NE(std::string::npos, loadError<Molecule>(bad.text()).find("scanner: ")) << loadError<Molecule>(bad.text());
}

TEST(MolfileLoaderV3000Test, ChiralFlagOfTheCountsLine)
{
    struct Case
    {
        const char* counts;
        bool force;
        int type;
    };
    // The last COUNTS number decides the type of a stereocentre that no collection mentions: 0
    // gives AND, 1 gives ABS. The third row keeps the 0 and sets force_chiral_flag, which then has
    // the effect of a 1.
    const Case cases[] = {{"4 3 0 0 0", false, MoleculeStereocenters::STEREO_AND},
                          {"4 3 0 0 1", false, MoleculeStereocenters::STEREO_ABS},
                          {"4 3 0 0 0", true, MoleculeStereocenters::STEREO_ABS}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.counts);
        V3000 file = chiralCentre();
        file.counts = c.counts;
        Molecule mol;
        load(file.text(), mol, [&](MolfileLoader& loader) { loader.force_chiral_flag = c.force; });
        EXPECT_EQ(c.type, mol.stereocenters.getType(0));
    }
}

// ---- atom records ----

TEST(MolfileLoaderV3000Test, AtomSymbols)
{
    V3000 file;
    // The lists in parentheses start with their own length: RGROUPS=(2 1 3) holds two numbers,
    // groups 1 and 3. An R-site keeps them as bits counted from zero, bit 0 and bit 2, so the
    // expected value is 1 + 4 = 5.
    file.atoms = {"1 D 0 0 0 0", "2 T 0 0 0 0", "3 R# 0 0 0 0 RGROUPS=(2 1 3)", "4 Pol 0 0 0 0", "5 'Ph' 0 0 0 0",
                  "6 Ala 0 0 0 0 CLASS=AA SEQID=3", "7 X 0 0 0 0", "8 Cl 1 2 3 4"};
    Molecule mol;
    // Without the option X means any halogen, which a plain molecule can't hold; the first row of
    // the error table below shows that outcome.
    load(file.text(), mol, [](MolfileLoader& loader) { loader.treat_x_as_pseudoatom = true; });
    EXPECT_EQ(1, mol.getAtomNumber(0));
    EXPECT_EQ(2, mol.getAtomIsotope(0));
    EXPECT_EQ(3, mol.getAtomIsotope(1));
    EXPECT_TRUE(mol.isRSite(2));
    EXPECT_EQ(5u, mol.getRSiteBits(2));
    EXPECT_STREQ("Pol", mol.getPseudoAtom(3));
    EXPECT_STREQ("Ph", mol.getPseudoAtom(4));
    ASSERT_TRUE(mol.isTemplateAtom(5));
    EXPECT_STREQ("Ala", mol.getTemplateAtom(5));
    EXPECT_STREQ("AA", mol.getTemplateAtomClass(5));
    EXPECT_EQ(3, mol.getTemplateAtomSeqid(5));
    EXPECT_STREQ("X", mol.getPseudoAtom(6));
    EXPECT_EQ(17, mol.getAtomNumber(7));
    EXPECT_FLOAT_EQ(3, mol.getAtomXyz(7).z);
    EXPECT_EQ(4, mol.aam_numbers[7]);

    struct Case
    {
        const char* atom;
        const char* error;
    };
    // The fifth row has two blanks after the record number, so the symbol between them is empty
    // and gives the same error as the quoted empty one. The CLASS row fails in the molecule and
    // not in the loader, as its prefix shows: C is an element and so no template atom.
    const Case errors[] = {
        {"1 X 0 0 0 0", "molfile loader: 'X' atom is allowed only for queries"},
        {"1 QH 0 0 0 0", "molfile loader: 'QH' atom is allowed only for queries"},
        {"1 [C,N] 0 0 0 0", "molfile loader: atom list is allowed only for queries"},
        {"1 '' 0 0 0 0", "molfile loader: empty pseudo-atom"},
        {"1  0 0 0 0", "molfile loader: empty pseudo-atom"},
        {"1 C 0 0 0 0 CLASS=AA", "molecule: setTemplateAtomClass(): atom #0 is not a template atom"},
        {"1 C 0 0 0 0 FOO=1", "molfile loader: unsupported property of CTAB3000: FOO"},
    };
    for (const Case& c : errors)
    {
        SCOPED_TRACE(c.atom);
        V3000 bad;
        bad.atoms = {c.atom};
        EXPECT_EQ(c.error, loadError<Molecule>(bad.text()));
    }
}

TEST(MolfileLoaderV3000Test, AtomLists)
{
    struct Case
    {
        const char* symbol;
        std::vector<int> in;
        std::vector<int> out;
        const char* error;
    };
    // in lists atomic numbers the query atom must accept, and out lists numbers it must reject.
    // "[C,X]" accepts fluorine (9) and iodine (53) but rejects carbon (6), so the X takes the
    // place of the member before it instead of being added to it.
    const Case cases[] = {
        {"[C,N,O]", {6, 7, 8}, {1, 16}, ""},
        {"NOT[C,N,O]", {1, 16}, {6, 7, 8}, ""},
        // A special symbol as the last member gives that atom class.
        {"[C,A]", {6, 16}, {1}, ""},
        {"[C,X]", {9, 53}, {6}, ""},
        {"[A,C]", {}, {}, "molfile loader: 'A' inside atom list, if present, must be single"},
        {"[QH,C]", {}, {}, "molfile loader: 'A' inside atom list, if present, must be single"},
        {"[X,C]", {}, {}, "molfile loader: 'X' inside atom list, if present, must be single"},
        {"[M,C]", {}, {}, "molfile loader: 'M' inside atom list, if present, must be single"},
        {"[Q,C]", {}, {}, "molfile loader: 'Q' inside atom list, if present, must be single"},
        {"AND[C,N]", {}, {}, "molfile loader: bad word: AND"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.symbol);
        V3000 file;
        file.atoms = {std::string("1 ") + c.symbol + " 0 0 0 0"};
        // A first character other than the terminator means that an error is expected. No query is
        // loaded then, and in and out stay unused.
        if (*c.error != 0)
        {
            EXPECT_EQ(c.error, loadError<QueryMolecule>(file.text()));
            continue;
        }
        QueryMolecule query;
        load(file.text(), query);
        for (int element : c.in)
            EXPECT_TRUE(query.possibleAtomNumber(0, element)) << element;
        for (int element : c.out)
            EXPECT_FALSE(query.possibleAtomNumber(0, element)) << element;
    }

    // The negated list is one NOT above the OR of its members.
    V3000 file;
    file.atoms = {"1 NOT[C,N,O] 0 0 0 0"};
    QueryMolecule query;
    load(file.text(), query);
    EXPECT_EQ(QueryMolecule::OP_NOT, query.getAtom(0).type);
    std::vector<Leaf> elements = leaves(query.getAtom(0), QueryMolecule::ATOM_NUMBER);
    ASSERT_EQ(3u, elements.size());
    for (const Leaf& leaf : elements)
        EXPECT_EQ(1, leaf.nots);
}

TEST(MolfileLoaderV3000Test, AtomKeywords)
{
    struct Case
    {
        const char* keywords;
        // The sign is part of the encoding. A positive node type asks for exactly one such leaf,
        // and a negated one, such as -ATOM_CHARGE, asks for none. This needs node type codes above
        // zero. Rows that expect an error put 0 here and never reach the check.
        int type;    // the leaf expected on the query atom; -1 none of the kind
        int low;
        int high;
        const char* error;
    };
    // -1 stands for an exact zero in HCOUNT, SUBST, RBCNT and VAL, giving the range 0 to 0. Some
    // values are open upwards: HCOUNT=2 gives 2 to 100, SUBST=6 gives 6 to 100 and RBCNT=4 gives 4
    // to 100, while SUBST=5 and RBCNT=3 are exact. SUBST=0 and UNSAT=0 add no constraint.
    const Case cases[] = {
        {"HCOUNT=-1", QueryMolecule::ATOM_TOTAL_H, 0, 0, ""},
        {"HCOUNT=2", QueryMolecule::ATOM_TOTAL_H, 2, 100, ""},
        {"HCOUNT=0", 0, 0, 0, "molfile loader: invalid HCOUNT value: 0"},
        {"HCOUNT=-2", 0, 0, 0, "molfile loader: invalid HCOUNT value: -2"},
        {"HCOUNT=2147483647", 0, 0, 0, "molfile loader: invalid HCOUNT value: 2147483647"},
        {"SUBST=6", QueryMolecule::ATOM_SUBSTITUENTS, 6, 100, ""},
        {"SUBST=5", QueryMolecule::ATOM_SUBSTITUENTS, 5, 5, ""},
        {"SUBST=-1", QueryMolecule::ATOM_SUBSTITUENTS, 0, 0, ""},
        {"SUBST=0", -QueryMolecule::ATOM_SUBSTITUENTS, 0, 0, ""},
        {"SUBST=-2", 0, 0, 0, "molfile loader: Query substitution count as drawn is not supported yet (SUBST=-2)"},
        {"SUBST=-3", 0, 0, 0, "molfile loader: invalid SUBST value: -3"},
        {"RBCNT=-1", QueryMolecule::ATOM_RING_BONDS, 0, 0, ""},
        {"RBCNT=3", QueryMolecule::ATOM_RING_BONDS, 3, 3, ""},
        {"RBCNT=4", QueryMolecule::ATOM_RING_BONDS, 4, 100, ""},
        {"RBCNT=1", 0, 0, 0, "molfile loader: invalid RBCNT value: 1"},
        {"RBCNT=-2", 0, 0, 0, "molfile loader: invalid RBCNT value: -2"},
        {"UNSAT=1", QueryMolecule::ATOM_UNSATURATION, 0, 0, ""},
        {"UNSAT=0", -QueryMolecule::ATOM_UNSATURATION, 0, 0, ""},
        {"CHG=-2", QueryMolecule::ATOM_CHARGE, -2, -2, ""},
        {"RAD=2", QueryMolecule::ATOM_RADICAL, 2, 2, ""},
        {"MASS=13", QueryMolecule::ATOM_ISOTOPE, 13, 13, ""},
        {"VAL=-1", QueryMolecule::ATOM_VALENCE, 0, 0, ""},
        {"VAL=3", QueryMolecule::ATOM_VALENCE, 3, 3, ""},
        {"SEQID=4", QueryMolecule::ATOM_TEMPLATE_SEQID, 4, 4, ""},
        {"CFG=2 STBOX=1 INVRET=1 EXACHG=1", -QueryMolecule::ATOM_CHARGE, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keywords);
        V3000 file;
        file.atoms = {std::string("1 C 0 0 0 0 ") + c.keywords};
        if (*c.error != 0)
        {
            EXPECT_EQ(c.error, loadError<QueryMolecule>(file.text()));
            continue;
        }
        QueryMolecule query;
        load(file.text(), query);
        // std::abs recovers the node type from a negated entry, so one search serves both the "one
        // leaf" and the "no leaf" rows.
        std::vector<Leaf> found = leaves(query.getAtom(0), std::abs(c.type));
        if (c.type < 0)
        {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(1u, found.size());
        // For unsaturation the presence of the leaf is the whole condition, so its low and high
        // columns are placeholders and are not compared.
        if (c.type != QueryMolecule::ATOM_UNSATURATION)
        {
            EXPECT_EQ(c.low, found[0].low);
            EXPECT_EQ(c.high, found[0].high);
        }
    }
}

TEST(MolfileLoaderV3000Test, QueryKeywordsOnPlainTargets)
{
    struct Case
    {
        const char* keywords;
        const char* error;         // without the option
        const char* error_ignored; // with ignore_noncritical_query_features
    };
    // ignore_noncritical_query_features lets HCOUNT, UNSAT and RBCNT pass in a plain molecule.
    // SUBST stays an error with it, so both of its columns hold the same message.
    const Case cases[] = {
        {"HCOUNT=2", "molfile loader: H count is allowed only for queries", ""},
        {"UNSAT=1", "molfile loader: unsaturation flag is allowed only for queries", ""},
        {"RBCNT=2", "molfile loader: ring bond count is allowed only for queries", ""},
        {"SUBST=2", "molfile loader: substitution count is allowed only for queries",
         "molfile loader: substitution count is allowed only for queries"},
        // The keywords after a dropped one are still read.
        {"UNSAT=1 CHG=5", "molfile loader: unsaturation flag is allowed only for queries", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keywords);
        V3000 file;
        file.atoms = {std::string("1 C 0 0 0 0 ") + c.keywords};
        EXPECT_EQ(c.error, loadError<Molecule>(file.text()));
        EXPECT_EQ(c.error_ignored, loadError<Molecule>(file.text(), [](MolfileLoader& loader) {
                      loader.ignore_noncritical_query_features = true;
                  }));
    }

    V3000 file;
    // With the option on, HCOUNT is not simply lost: HCOUNT=2 ends up as two implicit hydrogens.
    // VAL=-1 means an explicit valence of 0. CHG, VAL and RAD come after the dropped UNSAT and
    // must still take effect.
    file.atoms = {"1 C 0 0 0 0 HCOUNT=2 UNSAT=1 CHG=1 VAL=-1 RAD=2"};
    Molecule mol;
    load(file.text(), mol, [](MolfileLoader& loader) { loader.ignore_noncritical_query_features = true; });
    EXPECT_EQ(2, mol.getImplicitH(0));
    EXPECT_EQ(1, mol.getAtomCharge(0));
    EXPECT_EQ(0, mol.getExplicitValence(0));
    EXPECT_EQ(2, mol.getAtomRadical(0));
}

TEST(MolfileLoaderV3000Test, AttachmentPointsAndOrders)
{
    V3000 file;
    // ATTCHORD=(4 3 1 2 2) has four values that form two pairs of neighbour and order: atom 3 is
    // first, atom 2 is second. As indices, order 0 gives atom 2 and order 1 gives atom 1. That is
    // the reverse of the bond order in the file, so the pairs can't have been taken from the
    // bonds.
    file.atoms = {"1 R# 0 0 0 0 RGROUPS=(1 1) ATTCHORD=(4 3 1 2 2)", "2 C 1 0 0 0", "3 C 0 1 0 0",
                  "4 C 2 0 0 0 ATTCHPT=-1", "5 C 3 0 0 0 ATTCHPT=2"};
    file.bonds = {"1 1 1 2", "2 1 1 3", "3 1 2 4", "4 1 4 5"};
    Molecule mol;
    load(file.text(), mol);
    // The orders of the file stay: atom 3 first, then atom 2.
    EXPECT_EQ(2, mol.getRSiteAttachmentPointByOrder(0, 0));
    EXPECT_EQ(1, mol.getRSiteAttachmentPointByOrder(0, 1));
    EXPECT_EQ(2, mol.attachmentPointCount());
    // ATTCHPT=-1 on the fourth atom (index 3) puts it on both attachment points, and ATTCHPT=2
    // puts the fifth (index 4) on the second. Point 1 therefore holds atom 3, and point 2 holds
    // atoms 3 and 4 in file order.
    EXPECT_EQ(3, mol.getAttachmentPoint(1, 0));
    EXPECT_EQ(3, mol.getAttachmentPoint(2, 0));
    EXPECT_EQ(4, mol.getAttachmentPoint(2, 1));

    // A template atom names its connections.
    V3000 monomer;
    // For a template atom the second half of each pair is a name, not a number: atom 2 is joined
    // through "Al" and atom 3 through "Br". The connection at position 1 is therefore "Br" and
    // leads to atom index 2.
    monomer.atoms = {"1 Ala 0 0 0 0 CLASS=AA ATTCHORD=(4 2 Al 3 Br)", "2 C 1 0 0 0", "3 C 0 1 0 0"};
    monomer.bonds = {"1 1 1 2", "2 1 1 3"};
    load(monomer.text(), mol);
    ASSERT_EQ(2, mol.getTemplateAtomAttachmentPointsCount(0));
    Array<char> id;
    mol.getTemplateAtomAttachmentPointId(0, 1, id);
    EXPECT_EQ("Br", text(id));
    EXPECT_EQ(2, mol.getTemplateAtomAttachmentPoint(0, 1));
}

// ---- bond records ----

TEST(MolfileLoaderV3000Test, BondTypesAndKeywords)
{
    struct Case
    {
        const char* bond;
        // Chooses the target: true loads a QueryMolecule, false a plain Molecule.
        bool query;
        const char* error;
    };
    // A bond record holds its number, the bond type, the two atom numbers and then keywords. CFG=2
    // is refused here for type 4, although EitherBonds shows it accepted for types 1 and 2.
    // ENDPTS, ATTACH, DISP and RXCTR are accepted in a plain molecule too.
    const Case cases[] = {
        {"1 9 1 2", false, ""},
        {"1 10 1 2", true, ""},
        {"1 11 1 2", true, "molfile loader: unknown bond type: 11"},
        {"1 6 1 2", false, "molfile loader: 'single or aromatic' bonds are allowed only for queries"},
        {"1 4 1 2 CFG=2", false, "molfile loader: unknown bond CFG=2 for the bond order 4"},
        {"1 1 1 2 CFG=0", false, "molfile loader: unknown bond CFG=0"},
        {"1 1 1 2 STBOX=1", false, "molfile loader: stereo care box is allowed only for queries"},
        {"1 1 1 2 TOPO=1", false, "molfile loader: bond topology setting is allowed only for queries"},
        {"1 1 1 2 ENDPTS=(2 1 2) ATTACH=ALL DISP=COMP RXCTR=4", false, ""},
        {"1 1 1 2 XYZ=1", false, "molfile loader: unsupported property of CTAB3000 (in BOND block): XYZ"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bond);
        V3000 file;
        file.atoms = {"1 C 0 0 0 0", "2 C 1 0 0 0"};
        file.bonds = {c.bond};
        EXPECT_EQ(c.error, c.query ? loadError<QueryMolecule>(file.text()) : loadError<Molecule>(file.text()));
    }

    V3000 file;
    file.atoms = {"1 C 0 0 0 0", "2 C 1 0 0 0", "3 C 2 0 0 0", "4 C 3 0 0 0"};
    file.bonds = {"1 1 1 2 TOPO=1", "2 8 2 3 TOPO=0 RXCTR=4", "3 9 3 4"};
    QueryMolecule query;
    load(file.text(), query);
    int topology;
    EXPECT_TRUE(query.getBond(0).sureValue(QueryMolecule::BOND_TOPOLOGY, topology));
    EXPECT_EQ(1, topology);
    EXPECT_TRUE(query.getBond(1).sureValue(QueryMolecule::BOND_TOPOLOGY, topology));
    EXPECT_EQ(2, topology);
    EXPECT_EQ(4, query.reacting_center[1]);
    // Type 9 is accepted but is none of the ordinary bond orders, and the query reports 0 for it.
    EXPECT_EQ(0, query.getBondOrder(2));
}

TEST(MolfileLoaderV3000Test, EitherBonds)
{
    // F-C=C-F drawn trans: CFG=2 on the double bond leaves it without
    // configuration and sets no direction.
    V3000 file;
    file.atoms = {"1 C 0 0 0 0", "2 C 1 0 0 0", "3 F -0.5 0.87 0 0", "4 F 1.5 -0.87 0 0"};
    file.bonds = {"1 2 1 2", "2 1 1 3", "3 1 2 4"};
    Molecule mol;
    load(file.text(), mol);
    // Just the presence of a configuration matters here, not which one. This check gives the two
    // zero parities below their meaning, since it shows that the drawing alone does produce one.
    EXPECT_NE(0, mol.cis_trans.getParity(0));

    file.bonds[0] = "1 2 1 2 CFG=2";
    load(file.text(), mol);
    EXPECT_EQ(0, mol.cis_trans.getParity(0));
    EXPECT_EQ(0, mol.getBondDirection(0));

    // CFG=2 on a single bond is the wavy direction.
    file.bonds[0] = "1 2 1 2";
    // The double bond was set back to its plain form just above, so the loss of its configuration
    // below can come from nothing but the wavy bond next to it.
    file.bonds[1] = "2 1 1 3 CFG=2";
    load(file.text(), mol);
    EXPECT_EQ(BOND_EITHER, mol.getBondDirection(1));
    EXPECT_EQ(0, mol.cis_trans.getParity(0));
}

// ---- collections ----

TEST(MolfileLoaderV3000Test, StereoCollections)
{
    // The derived counts line has a chiral flag of 0, which by itself already gives AND. For the
    // STERAC3 record the group number 3 is therefore the proof that the collection was read;
    // STEREL2 and STEABS also change the type.
    V3000 file = chiralCentre();
    file.blocks = {"M  V30 BEGIN COLLECTION", "M  V30 MDLV30/STERAC3 ATOMS=(1 1)", "M  V30 END COLLECTION"};
    Molecule mol;
    load(file.text(), mol);
    EXPECT_EQ(MoleculeStereocenters::STEREO_AND, mol.stereocenters.getType(0));
    EXPECT_EQ(3, mol.stereocenters.getGroup(0));

    file.blocks[1] = "M  V30 MDLV30/STEREL2 ATOMS=(1 1)";
    load(file.text(), mol);
    EXPECT_EQ(MoleculeStereocenters::STEREO_OR, mol.stereocenters.getType(0));
    EXPECT_EQ(2, mol.stereocenters.getGroup(0));

    file.blocks[1] = "M  V30 MDLV30/STEABS ATOMS=(1 1)";
    load(file.text(), mol);
    EXPECT_EQ(MoleculeStereocenters::STEREO_ABS, mol.stereocenters.getType(0));

    // Atom 2 is the fluorine at the wide end of the wedge and is no stereocentre. The message
    // names it #1 because it prints the index, which starts at 0, whereas the file number starts
    // at 1.
    file.blocks[1] = "M  V30 MDLV30/STEABS ATOMS=(1 2)";
    EXPECT_EQ("molfile loader: stereo type specified for atom #1, but the bond directions does not say that it is a "
              "stereocenter",
              loadError<Molecule>(file.text()));
}

TEST(MolfileLoaderV3000Test, HighlightingAndOtherCollections)
{
    V3000 file = ethanol();
    // Lists start with their length: ATOMS=(2 1 3) means two atoms, numbers 1 and 3, which are
    // indices 0 and 2, and BONDS=(1 2) means one bond, number 2, index 1. Separate HILITE records
    // add up. The bond list has one entry, so reading the length as a bond would highlight index
    // 0.
    file.blocks = {"M  V30 BEGIN COLLECTION", "M  V30 MDLV30/HILITE ATOMS=(2 1 3)", "M  V30 MDLV30/HILITE BONDS=(1 2)",
                   "M  V30 MDLV30/REGSOMETHING ATOMS=(1 2)", "M  V30 END COLLECTION"};
    Molecule mol;
    load(file.text(), mol);
    EXPECT_TRUE(mol.isAtomHighlighted(0));
    EXPECT_FALSE(mol.isAtomHighlighted(1));
    EXPECT_TRUE(mol.isAtomHighlighted(2));
    EXPECT_FALSE(mol.isBondHighlighted(0));
    EXPECT_TRUE(mol.isBondHighlighted(1));
    ASSERT_EQ(1, mol.collection_lines.size());
    // A collection of unknown name is not an error. Its record is kept as text, without the "M
    // V30 " prefix.
    EXPECT_STREQ("MDLV30/REGSOMETHING ATOMS=(1 2)", mol.collection_lines.at(mol.collection_lines.begin()));

    struct Case
    {
        const char* record;
        const char* error;
    };
    // The last two records end too early, but the file goes on after them. That is why the error
    // comes from the scanner at the end of the record and is not the "text ends inside" message of
    // a cut-off file.
    const Case cases[] = {
        {"MDLV30/HILITE CHAINS=(1 1)", "molfile loader: unknown highlighted object: CHAINS"},
        {"MDLV30/HILITE", "scanner: readWord(): end of stream"},
        {"MDLV", "scanner: BufferScanner::read() error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record);
        file.blocks = {"M  V30 BEGIN COLLECTION", std::string("M  V30 ") + c.record, "M  V30 END COLLECTION"};
        EXPECT_EQ(c.error, loadError<Molecule>(file.text()));
    }
}

// ---- S-groups ----

TEST(MolfileLoaderV3000Test, SGroupRecords)
{
    V3000 file = ethanol();
    // The lines ending in a hyphen join with the one that follows, so five groups come out of this
    // block. The DEFAULT record makes no group, and unknown keywords, with a list, with a word or
    // without a value, are passed over.
    file.blocks = {
        "M  V30 BEGIN SGROUP",
        "M  V30 DEFAULT CLASS=xyz",
        "M  V30 1 SUP 0 ATOMS=(3 1 2 3) LABEL=Ph SAP=(3 1 0 Al) CLASS=functional ESTATE=E SEQID=2 -",
        "M  V30 NATREPLACE=AA/A CSTATE=(4 2 1.5 -0.5 0) PARENT=12",
        "M  V30 12 DAT 0 ATOMS=(1 1) FIELDNAME=\"my name\" FIELDINFO=units QUERYTYPE=QC QUERYOP=\"=\" -",
        "M  V30 FIELDDISP=\"    1.0000    2.0000    DRU   ALL  1       5  \" FIELDDATA=first FIELDDATA=\"second line\"",
        "M  V30 3 SRU 0 ATOMS=(2 1 2) XBONDS=(1 2) CONNECT=HT LABEL=n SUBTYPE=ALT BRKTYP=PAREN -",
        "M  V30 BRKXYZ=(9 1 2 0 3 4 0 0 0 0) FIELDDATA=ignored",
        "M  V30 4 MUL 0 ATOMS=(2 1 2) PATOMS=(1 1) MULT=2 CONNECT=HH UNKNOWN=(2 1 2) OTHER=word",
        "M  V30 5 GEN 0 KEYWORDWITHOUTVALUE",
        "M  V30 END SGROUP",
    };
    Molecule mol;
    load(file.text(), mol);
    ASSERT_EQ(5, mol.sgroups.getSGroupCount());

    // The groups keep the order of the file, and the casts in this test depend on it: position 0
    // is the SUP record, 1 is DAT, 2 is SRU and 3 is MUL. Reordering the records means changing
    // the casts too.
    Superatom& sup = static_cast<Superatom&>(mol.sgroups.getSGroup(0));
    EXPECT_EQ(1, sup.id);
    ASSERT_EQ(3, sup.atoms.size());
    EXPECT_EQ(2, sup.atoms[2]);
    EXPECT_EQ("Ph", text(sup.label));
    EXPECT_EQ("functional", text(sup.class_name));
    EXPECT_EQ("AA/A", text(sup.nat_replace));
    EXPECT_EQ(0, sup.display_option);
    EXPECT_EQ(2, sup.seq_id);
    // SAP=(3 1 0 Al) holds the atom, the leaving atom and the point's name. Atom 1 becomes index
    // 0, and 0 for the leaving atom means there is none, stored as -1.
    ASSERT_EQ(1, sup.attachment_points.size());
    Superatom::_AttachmentPoint& point = sup.attachment_points.at(sup.attachment_points.begin());
    EXPECT_EQ(0, point.atom);
    EXPECT_EQ(-1, point.leaving_atom);
    EXPECT_EQ("Al", text(point.point_id));
    // CSTATE=(4 2 1.5 -0.5 0) holds a bond number and a three-part vector. Bond 2 becomes index 1,
    // and -0.5 is the y part.
    ASSERT_EQ(1, sup.bond_connections.size());
    EXPECT_EQ(1, sup.bond_connections[0].bond);
    EXPECT_FLOAT_EQ(-0.5f, sup.bond_connections[0].bond_dir.y);
    // The parent number is the data group's own number, not its position.
    EXPECT_EQ(12, sup.parent_id);
    // Group 12 comes after the group that names it as its parent, so the position can't be known
    // while the SUP record is read. It has to be looked up once all groups are there.
    EXPECT_EQ(1, sup.parent_index);

    DataSGroup& data = static_cast<DataSGroup&>(mol.sgroups.getSGroup(1));
    EXPECT_EQ("my name", text(data.data_name));
    EXPECT_EQ("units", text(data.description));
    EXPECT_EQ("QC", text(data.query_code));
    EXPECT_EQ("=", text(data.query_oper));
    // Repeated FIELDDATA keywords are joined with a line break in the order of the file. The SRU
    // record below also has a FIELDDATA, which its group type does not use and which must do no
    // harm.
    EXPECT_EQ("first\nsecond line", text(data.data));
    // FIELDDISP is a string with fixed columns, so the blanks inside its quotes count. The two
    // numbers are the position, the letters D, R and U set the detached, relative and
    // display_units flags, and the 5 near the end is the display code.
    EXPECT_FLOAT_EQ(2.0f, data.display_pos.y);
    EXPECT_TRUE(data.detached);
    EXPECT_TRUE(data.relative);
    EXPECT_TRUE(data.display_units);
    EXPECT_EQ(5, data.display_code);

    RepeatingUnit& unit = static_cast<RepeatingUnit&>(mol.sgroups.getSGroup(2));
    EXPECT_EQ(2, unit.connectivity);
    EXPECT_EQ("n", text(unit.subscript));
    EXPECT_EQ(1, unit.subtype);
    EXPECT_EQ(1, unit.bracket_style);
    ASSERT_EQ(1, unit.bonds.size());
    EXPECT_EQ(1, unit.bonds[0]);
    // The nine BRKXYZ numbers are three points of x, y and z. The first two are the ends of the
    // bracket, (1, 2) and (3, 4), so one bracket results and its second end is (3, 4).
    ASSERT_EQ(1, unit.brackets.size());
    EXPECT_FLOAT_EQ(3.0f, unit.brackets[0][1].x);
    EXPECT_FLOAT_EQ(4.0f, unit.brackets[0][1].y);

    MultipleGroup& multiple = static_cast<MultipleGroup&>(mol.sgroups.getSGroup(3));
    EXPECT_EQ(2, multiple.multiplier);
    ASSERT_EQ(1, multiple.parent_atoms.size());
    EXPECT_EQ(0, multiple.parent_atoms[0]);
    EXPECT_EQ(SGroup::SG_TYPE_GEN, mol.sgroups.getSGroup(4).type);
}

TEST(MolfileLoaderV3000Test, SGroupErrors)
{
    struct Case
    {
        const char* record;
        const char* error;
    };
    // Ethanol has three atoms and two bonds, so atom 4 and bond 3 lie one past the end, and bond 0
    // lies just below the first valid number. The length of a list is checked too: BRKXYZ must
    // have 9 values, CSTATE 4 and SAP 3.
    const Case cases[] = {
        {"1 XYZ 0", "molecule sgroups: Unknown SGroup type = XYZ"},
        {"1 SRU 0 BRKXYZ=(6 1 2 0 3 4 0)", "molfile loader: BRKXYZ number is 6 (must be 9)"},
        {"1 SUP 0 CSTATE=(3 1 1 1)", "molfile loader: CSTATE number is 3 (must be 4)"},
        {"1 SUP 0 SAP=(2 1 0)", "molfile loader: SAP number is 2 (must be 3)"},
        {"1 GEN 0 ATOMS=(2 1 4)", "molfile loader: atom number 4 is out of range"},
        {"1 GEN 0 XBONDS=(1 3)", "molfile loader: bond number 3 is out of range"},
        {"1 DAT 0 CBONDS=(1 0)", "molfile loader: bond number 0 is out of range"},
        {"1 MUL 0 PATOMS=(1 9)", "molfile loader: atom number 9 is out of range"},
        {"1 SUP 0 CSTATE=(4 7 1 1 0)", "molfile loader: bond number 7 is out of range"},
        {"1 SUP 0 SAP=(3 1 5 Al)", "molfile loader: atom number 5 is out of range"},
        // Dropped lists are not read as numbers.
        {"1 GEN 0 PATOMS=(1 9) CSTATE=(4 7 1 1 0) SAP=(3 1 5 Al)", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record);
        V3000 file = ethanol();
        file.blocks = {"M  V30 BEGIN SGROUP", std::string("M  V30 ") + c.record, "M  V30 END SGROUP"};
        EXPECT_EQ(c.error, loadError<Molecule>(file.text()));
    }
}

// ---- R-groups and templates ----

namespace
{

V3000 rgroupCore()
{
    V3000 core;
    core.atoms = {"1 C 0 0 0 0", "2 R# 1 0 0 0 RGROUPS=(1 1)"};
    core.bonds = {"1 1 1 2"};
    return core;
}

// Writes one CTAB with a single atom per entry of fragment_atoms, so the number of entries is the
// number of fragments in the group. The last line has no line break, because V3000::text() adds
// one after each entry of after.
std::string rgroupBlock(int number, const char* logic, const std::vector<const char*>& fragment_atoms)
{
    std::string text = "M  V30 BEGIN RGROUP " + std::to_string(number) + "\nM  V30 " + logic + "\n";
    for (const char* atom : fragment_atoms)
    {
        V3000 fragment;
        fragment.atoms = {atom};
        text += fragment.ctab();
    }
    return text + "M  V30 END RGROUP";
}

} // namespace

TEST(MolfileLoaderV3000Test, RGroupBlocks)
{
    V3000 file = rgroupCore();
    // RLOGIC holds the if-then group, the rest-H flag and the occurrence text, in that order.
    // Zeros mean no dependency and no rest-H. "1-3" becomes one stored range, which rangeLow() and
    // rangeHigh() take apart into 1 and 3.
    file.after = {rgroupBlock(1, "RLOGIC 0 0 1-3", {"1 X 0 0 0 0"})};
    QueryMolecule query;
    load(file.text(), query, [](MolfileLoader& loader) { loader.treat_x_as_pseudoatom = true; });
    RGroup& rgroup = query.rgroups.getRGroup(1);
    ASSERT_EQ(1, rgroup.occurrence_ranges.size());
    EXPECT_EQ(1, RGroup::rangeLow(rgroup.occurrence_ranges[0]));
    EXPECT_EQ(3, RGroup::rangeHigh(rgroup.occurrence_ranges[0]));
    ASSERT_EQ(1, rgroup.fragments.size());
    QueryMolecule& fragment = rgroup.fragments[rgroup.fragments.begin()]->asQueryMolecule();
    // Fragments are read with the default options: X stays a halogen.
    EXPECT_FALSE(fragment.isPseudoAtom(0));
    EXPECT_TRUE(fragment.possibleAtomNumber(0, 35));

    // Two blocks, the second with an if-then number, rest-H and no ranges.
    file.after = {rgroupBlock(1, "RLOGIC 0 0", {"1 O 0 0 0 0", "1 N 0 0 0 0"}),
                  rgroupBlock(2, "RLOGIC 1 1 ", {"1 S 0 0 0 0"})};
    Molecule mol;
    load(file.text(), mol);
    EXPECT_EQ(2, mol.rgroups.getRGroupCount());
    EXPECT_EQ(2, mol.rgroups.getRGroup(1).fragments.size());
    RGroup& second = mol.rgroups.getRGroup(2);
    EXPECT_EQ(1, second.then_r);
    EXPECT_EQ(1, second.rest_h);
    // No occurrence text: one or more, as the post-load step fills in.
    ASSERT_EQ(1, second.occurrence_ranges.size());
    // 65535 is the largest value of 16 bits and stands for an open upper end.
    EXPECT_EQ(65535, RGroup::rangeHigh(second.occurrence_ranges[0]));

    struct Case
    {
        std::vector<std::string> after;
        const char* error;
    };
    // text() adds M  END after these lines, so an unfinished block is followed by a line that does
    // not fit, not by the end of the text. An if-then number of 40 is refused like a group number
    // of 40. 0 is allowed in RLOGIC, where it means none, but not as the number of a block.
    const Case cases[] = {
        {{"M  V30 BEGIN RGROUP"}, "molfile loader: can not read rgroup index"},
        {{"M  V30 BEGIN RGROUP 1", "M  V30 LOGIC 0 0"}, "molfile loader: Error reading RGROUP block"},
        {{"M  V30 BEGIN RGROUP 1", "M  V30 RLOGIC 0 0", "M  V30 BEGIN CTAB2"},
         "molfile loader: unexpected string in rgroup: M  V30 BEGIN CTAB2"},
        {{"M  V30 SOMETHING"}, "molfile loader: unexpected string in rgroup: M  V30 SOMETHING"},
        {{"M  V30 BEGIN RGROUP 1", "M  V30 RLOGIC 40 0"}, "molfile loader: invalid R-group number: 40"},
        {{"M  V30 BEGIN RGROUP 0"}, "molfile loader: invalid R-group number: 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        file.after = c.after;
        EXPECT_EQ(c.error, loadError<Molecule>(file.text()));
    }
}

TEST(MolfileLoaderV3000Test, TemplateBlock)
{
    V3000 file;
    file.atoms = {"1 Ala 0 0 0 0 CLASS=AA SEQID=1"};
    V3000 fragment = ethanol();
    // "AA/Ala/A/" splits at the slashes into class, name and alias. The second template has no
    // slash, so "Gly" is its name and its class stays empty. The substr() calls drop the last line
    // break of the CTAB, as text() would otherwise leave an empty line between the records.
    file.after = {"M  V30 BEGIN TEMPLATE", "M  V30 TEMPLATE 1 AA/Ala/A/ NATREPLACE=AA/A COMMENT=x UNKNOWN=\"a b\"",
                  fragment.ctab().substr(0, fragment.ctab().size() - 1), "M  V30 TEMPLATE 7 Gly",
                  fragment.ctab().substr(0, fragment.ctab().size() - 1), "M  V30 END TEMPLATE"};
    Molecule mol;
    load(file.text(), mol);
    ASSERT_EQ(2, mol.tgroups.getTGroupCount());
    TGroup& first = mol.tgroups.getTGroup(mol.tgroups.begin());
    EXPECT_EQ(1, first.template_id);
    EXPECT_EQ("AA", text(first.template_class));
    EXPECT_EQ("Ala", text(first.template_name));
    EXPECT_EQ("A", text(first.template_alias));
    EXPECT_EQ("AA/A", text(first.template_natreplace));
    EXPECT_EQ("x", text(first.template_comment));
    // An ASSERT, so that the next line does not go through a null pointer when the template has no
    // structure.
    ASSERT_NE(nullptr, first.fragment.get());
    EXPECT_EQ(3, first.fragment->vertexCount());
    TGroup& second = mol.tgroups.getTGroup(mol.tgroups.next(mol.tgroups.begin()));
    EXPECT_EQ(7, second.template_id);
    EXPECT_EQ("Gly", text(second.template_name));
    EXPECT_EQ(0, second.template_class.size());

    struct Case
    {
        std::vector<std::string> after;
        const char* error;
    };
    // An index of 0 gives the same message as a TEMPLATE keyword that can't be read, so template
    // numbers start at 1. The last row shows that an R-group block may not follow a template
    // block.
    const Case cases[] = {
        {{"M  V30 BEGIN TEMPLATE", "M  V30 TEMPLATE 0 Ala"}, "molfile loader: can not read template index"},
        {{"M  V30 BEGIN TEMPLATE", "M  V30 TEMPLAT 1 Ala"}, "molfile loader: can not read template index"},
        {{"M  V30 BEGIN TEMPLATE", "M  V30 TEMPLATE 1 Ala", "M  V30 BEGIN ATOM"},
         "molfile loader: unexpected string in template: M  V30 BEGIN ATOM"},
        {{"M  V30 BEGIN TEMPLATE", "M  V30 END TEMPLATE", "M  V30 BEGIN RGROUP 1"},
         "molfile loader: unexpected string in template: M  V30 BEGIN RGROUP 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        file.after = c.after;
        EXPECT_EQ(c.error, loadError<Molecule>(file.text()));
    }
}

// ---- bare CTAB blocks ----

TEST(MolfileLoaderV3000Test, BareCtabsInARow)
{
    V3000 first = ethanol();
    V3000 second;
    second.atoms = {"1 [C,N] 0 0 0 0"};
    // There is no header and no M  END here. Each load has to stop right after its END CTAB line,
    // since the second call on the same loader starts where the first one ended.
    const std::string text = first.ctab() + second.ctab();

    BufferScanner scanner(text.c_str());
    MolfileLoader loader(scanner);
    QueryMolecule a, b;
    loader.loadQueryCtab3000(a);
    loader.loadQueryCtab3000(b);
    EXPECT_EQ(3, a.vertexCount());
    EXPECT_EQ(1, b.vertexCount());
    EXPECT_TRUE(b.possibleAtomNumber(0, 7));

    // The string needs a name of its own. c_str() of a temporary would point to freed memory once
    // the statement ends, while the scanner is used several lines later.
    const std::string plain_text = first.ctab();
    BufferScanner plain(plain_text.c_str());
    MolfileLoader plain_loader(plain);
    Molecule mol;
    plain_loader.loadCtab3000(mol);
    EXPECT_EQ(-1, mol.getAtomCharge(2));
}

// ---- counts and numbers from the file ----

TEST(MolfileLoaderV3000Test, NumbersFromTheFileAreChecked)
{
    struct Case
    {
        // An empty string leaves the numbers to be derived from the lists, as in the rows about
        // wrong references. A filled one overrides them.
        std::string counts;
        std::vector<std::string> atoms;
        std::vector<std::string> bonds;
        std::vector<std::string> blocks;
        std::vector<std::string> after;
        const char* error;
    };
    const std::vector<std::string> three = {"1 C 0 0 0 0", "2 C 1 0 0 0", "3 C 2 0 0 0"};
    // 2000000000 still fits a 32-bit int, so it is read as a number and then refused by a range
    // check that names it. 3000000000 and 99999999999 do not fit and fail while being read, with
    // the message of an unreadable line. The bond count 200001 is one above its limit.
    const Case cases[] = {
        // A count sizes nothing: the missing second atom record fails at
        // the block's end.
        {"5 0 0 0 0", {"1 C 0 0 0 0"}, {}, {}, {}, "scanner: readInt(): error parsing "},
        // Counts beyond the size of one structure are refused at once.
        {"2000000000 0 0 0 0", {"1 C 0 0 0 0"}, {}, {}, {},
         "molfile loader: the structure has more than 100000 atoms, the limit of one structure"},
        {"3 200001 0 0 0", three, {}, {}, {},
         "molfile loader: the structure has more than 200000 bonds, the limit of one structure"},
        {"-1 0 0 0 0", {}, {}, {}, {}, "molfile loader: invalid atom count: -1"},
        {"0 -1 0 0 0", {}, {}, {}, {}, "molfile loader: invalid bond count: -1"},
        {"3000000000 0 0 0 0", {}, {}, {}, {}, "molfile loader: error parsing COUNTS line"},
        {"", three, {"1 1 1 4"}, {}, {}, "molfile loader: atom number 4 is out of range"},
        {"", three, {"1 1 0 1"}, {}, {}, "molfile loader: atom number 0 is out of range"},
        {"",
         three,
         {},
         {"M  V30 BEGIN COLLECTION", "M  V30 MDLV30/HILITE ATOMS=(1 2000000000)", "M  V30 END COLLECTION"},
         {},
         "molfile loader: atom number 2000000000 is out of range"},
        {"",
         three,
         {},
         {"M  V30 BEGIN COLLECTION", "M  V30 MDLV30/HILITE BONDS=(1 1)", "M  V30 END COLLECTION"},
         {},
         "molfile loader: bond number 1 is out of range"},
        {"",
         three,
         {},
         {"M  V30 BEGIN COLLECTION", "M  V30 MDLV30/STERAC1 ATOMS=(1 7)", "M  V30 END COLLECTION"},
         {},
         "molfile loader: atom number 7 is out of range"},
        {"", {"1 R# 0 0 0 0 ATTCHORD=(2 2 200000000)", "2 C 1 0 0 0"}, {"1 1 1 2"}, {}, {},
         "molfile loader: invalid ATTCHORD value: 200000000"},
        {"", {"1 R# 0 0 0 0 ATTCHORD=(2 2 0)", "2 C 1 0 0 0"}, {"1 1 1 2"}, {}, {},
         "molfile loader: invalid ATTCHORD value: 0"},
        // Neighbours are checked once every atom is read.
        {"", {"1 R# 0 0 0 0 ATTCHORD=(2 5 1)", "2 C 1 0 0 0"}, {"1 1 1 2"}, {}, {},
         "molfile loader: atom number 5 is out of range"},
        {"", {"1 Ala 0 0 0 0 CLASS=AA ATTCHORD=(2 9 Al)"}, {}, {}, {}, "molfile loader: atom number 9 is out of range"},
        {"", three, {}, {}, {"M  V30 BEGIN RGROUP 2000000000"}, "molfile loader: invalid R-group number: 2000000000"},
        {"", three, {}, {}, {"M  V30 BEGIN RGROUP 99999999999"}, "molfile loader: can not read rgroup index"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        V3000 file;
        file.counts = c.counts;
        file.atoms = c.atoms;
        file.bonds = c.bonds;
        file.blocks = c.blocks;
        file.after = c.after;
        EXPECT_EQ(c.error, loadError<Molecule>(file.text()));
    }
}

TEST(MolfileLoaderV3000Test, SdRecordsAfterARefusedOne)
{
    V3000 bad = ethanol();
    // The second record refers to atom 7 of a three-atom structure. SdfLoader cuts the text into
    // records before any molfile is read, and each record gets its own scanner and loader, so this
    // error can't shift the start of the third record.
    bad.bonds = {"1 1 1 7"};
    const std::string sdf = ethanol().text() + "$$$$\n" + bad.text() + "$$$$\n" + ethanol().text() + "$$$$\n";
    BufferScanner scanner(sdf.c_str());
    SdfLoader records(scanner);
    std::vector<std::string> results;
    // The separator after the last record must not count as the start of another one, or results
    // would have a fourth entry.
    while (!records.isEOF())
    {
        records.readNext();
        BufferScanner record(records.data);
        MolfileLoader loader(record);
        Molecule mol;
        try
        {
            loader.loadMolecule(mol);
            results.push_back(std::to_string(mol.vertexCount()));
        }
        catch (Exception& e)
        {
            results.push_back(e.message());
        }
    }
    // The extra parentheses keep the commas inside the braces from being read by the preprocessor
    // as further macro arguments.
    EXPECT_EQ((std::vector<std::string>{"3", "molfile loader: atom number 7 is out of range", "3"}), results);
}

// ---- the V2000 3D query block ----

namespace
{

// A V2000 query of five atoms with the given property lines.
std::string query3d(const std::vector<std::string>& lines)
{
    std::string text = "test\n  program\n\n  5  4  0  0  0  0  0  0  0  0999 V2000\n";
    for (int i = 0; i < 5; i++)
    {
        char line[128];
        // The V2000 format goes by column, so each coordinate must fill exactly ten characters.
        // Other widths would move the symbol out of its place.
        snprintf(line, sizeof(line), "%10.4f%10.4f%10.4f C   0  0  0  0  0  0  0  0  0  0  0  0\n", (double)i, 0.0, 0.0);
        text += line;
    }
    for (int i = 1; i < 5; i++)
    {
        char line[32];
        // Both atom numbers take three columns. The line has 22 characters with its line break,
        // plus the terminator, which fits the 32 bytes.
        snprintf(line, sizeof(line), "%3d%3d  1  0  0  0  0\n", i, i + 1);
        text += line;
    }
    for (const std::string& line : lines)
        text += line + "\n";
    return text + "M  END\n";
}

} // namespace

TEST(MolfileLoaderV3000Test, ThreeDimensionalFeatures)
{
    typedef Molecule3dConstraints C3d;
    QueryMolecule query;
    // The first line announces five features, and each feature then opens with a negative code.
    // The centroid -7 takes id 5, so the angle -12 and the sphere -16 can name it as point 6. The
    // sphere lists 0 allowed atoms and therefore has no list line; the next feature follows
    // directly.
    load(query3d({"M  $3D  5", "M  $3D -7", "M  $3D  3", "M  $3D  1  2  3", "M  $3D-12", "M  $3D  6  2  3   90.0000  180.0000",
                  "M  $3D-16", "M  $3D  6  1  0    1.5000", "M  $3D-17", "M  $3D  2", "M  $3D  4  5", "M  $3D -4",
                  "M  $3D  2    0.2500", "M  $3D  1  6"}),
         query);
    C3d& constraints = query.constraints_3d;
    // Five atom points, then one entry per feature but -17.
    ASSERT_EQ(9, constraints.end());
    ASSERT_EQ(C3d::POINT_CENTROID, constraints.at(5).type);
    const C3d::Centroid& centroid = static_cast<const C3d::Centroid&>(constraints.at(5));
    ASSERT_EQ(3, centroid.point_ids.size());
    EXPECT_EQ(0, centroid.point_ids[0]);
    EXPECT_EQ(2, centroid.point_ids[2]);

    ASSERT_EQ(C3d::ANGLE_3POINTS, constraints.at(6).type);
    const C3d::AngleByPoints& angle = static_cast<const C3d::AngleByPoints&>(constraints.at(6));
    EXPECT_EQ(5, angle.point1_id);
    // The file gives angles in degrees and the constraint keeps radians: 90 becomes about 1.5708
    // and 180 about 3.1416.
    EXPECT_NEAR(1.5708, angle.min_value, 1e-4);
    EXPECT_NEAR(3.1416, angle.max_value, 1e-4);

    ASSERT_EQ(C3d::EXCLUSION_SPHERE, constraints.at(7).type);
    const C3d::ExclusionSphere& sphere = static_cast<const C3d::ExclusionSphere&>(constraints.at(7));
    EXPECT_EQ(5, sphere.center_id);
    EXPECT_TRUE(sphere.allow_unconnected);
    EXPECT_FLOAT_EQ(1.5f, sphere.radius);
    EXPECT_EQ(0, sphere.allowed_atoms.size());

    ASSERT_EQ(2, query.fixed_atoms_3d.size());
    EXPECT_EQ(3, query.fixed_atoms_3d[0]);
    EXPECT_EQ(4, query.fixed_atoms_3d[1]);

    ASSERT_EQ(C3d::LINE_BEST_FIT, constraints.at(8).type);
    const C3d::BestFitLine& fit = static_cast<const C3d::BestFitLine&>(constraints.at(8));
    EXPECT_FLOAT_EQ(0.25f, fit.max_deviation);
    ASSERT_EQ(2, fit.point_ids.size());
    // "1  6" names the first atom and the centroid, ids 0 and 5. It shows that a best-fit line
    // accepts an earlier feature as a point.
    EXPECT_EQ(5, fit.point_ids[1]);
}

TEST(MolfileLoaderV3000Test, EveryThreeDimensionalFeatureCode)
{
    typedef Molecule3dConstraints C3d;
    struct Case
    {
        std::vector<std::string> lines;
        int type;
    };
    // The points in these rows are plain atoms, even for features that work on lines or planes, so
    // the rows check how each code is read and which type it gives, not whether the geometry makes
    // sense. The sphere row names two allowed atoms and so needs a second line, unlike a sphere
    // with none.
    const Case cases[] = {
        {{"M  $3D -1", "M  $3D  1  2    1.0000"}, C3d::POINT_DISTANCE},
        {{"M  $3D -2", "M  $3D  1  2    0.5000"}, C3d::POINT_PERCENTAGE},
        {{"M  $3D -3", "M  $3D  1  2    1.0000"}, C3d::POINT_NORMALE},
        {{"M  $3D -5", "M  $3D  3    0.1000", "M  $3D  1  2  3"}, C3d::PLANE_BEST_FIT},
        {{"M  $3D -6", "M  $3D  1  2"}, C3d::PLANE_POINT_LINE},
        {{"M  $3D -8", "M  $3D  1  2"}, C3d::LINE_NORMALE},
        {{"M  $3D -9", "M  $3D  1  2    1.0000    2.0000"}, C3d::DISTANCE_2POINTS},
        {{"M  $3D-10", "M  $3D  1  2    1.0000    2.0000"}, C3d::DISTANCE_POINT_LINE},
        {{"M  $3D-11", "M  $3D  1  2    1.0000    2.0000"}, C3d::DISTANCE_POINT_PLANE},
        {{"M  $3D-13", "M  $3D  1  2    1.0000    2.0000"}, C3d::ANGLE_2LINES},
        {{"M  $3D-14", "M  $3D  1  2    1.0000    2.0000"}, C3d::ANGLE_2PLANES},
        {{"M  $3D-15", "M  $3D  1  2  3  4    1.0000    2.0000"}, C3d::ANGLE_DIHEDRAL},
        {{"M  $3D-16", "M  $3D  1  0  2    1.0000", "M  $3D  2  3"}, C3d::EXCLUSION_SPHERE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lines[0]);
        // Announces one feature; the lines of the case are then added behind it. The announced
        // number must match, as a further feature is refused as unexpected.
        std::vector<std::string> lines = {"M  $3D  1"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        QueryMolecule query;
        load(query3d(lines), query);
        // Five atom points and the one new constraint, which therefore has id 5.
        ASSERT_EQ(6, query.constraints_3d.end());
        EXPECT_EQ(c.type, query.constraints_3d.at(5).type);
    }
}

TEST(MolfileLoaderV3000Test, ThreeDimensionalFeatureErrors)
{
    struct Case
    {
        std::vector<std::string> lines;
        const char* error;
    };
    // In the -1 row point 6 is id 5, which would be the feature being read. It is not in the list
    // yet, so a feature can refer just to points that come before it. A best-fit plane refuses 2
    // points where 3 pass above, and a best-fit line refuses 1. Zero points are an error for a
    // centroid but allowed for -17.
    const Case cases[] = {
        {{"M  $3D  1", "M  $3D-18"}, "molfile loader: unknown 3D feature in createFromMolfile: -18"},
        {{"M  $3D  1", "M  $3D  0"}, "molfile loader: unknown 3D feature in createFromMolfile: 0"},
        {{"M  $3D  1", "M  $3D -1", "M  $3D  6  1    1.0000"}, "molecule 3d constraints: add: feature 5 is not in the list"},
        {{"M  $3D  1", "M  $3D -5", "M  $3D  2    0.1000", "M  $3D  1  2"},
         "molfile loader: invalid points amount in M $3D-5 feature"},
        {{"M  $3D  1", "M  $3D -4", "M  $3D  1    0.1000", "M  $3D  1"},
         "molfile loader: invalid points amount in M $3D-4 feature"},
        {{"M  $3D  1", "M  $3D -7", "M  $3D  0", "M  $3D"}, "molfile loader: invalid amount of points for centroid: 0"},
        {{"M  $3D  1", "M  $3D-17", "M  $3D  1", "M  $3D  9"}, "molfile loader: atom number 9 is out of range"},
        {{"M  $3D  1", "M  $3D-16", "M  $3D  1  0  1    1.0000", "M  $3D  9"},
         "molecule 3d constraints: add: atom 8 is not an atom of the query"},
        {{"M  $3D  1", "M  $3D -1", "M  $3D  1  2    x"}, "scanner: readFloatFix(): error parsing"},
        // A list that runs past its line fails there.
        {{"M  $3D  1", "M  $3D -7", "M  $3D  3", "M  $3D  1  2"}, "scanner: BufferScanner::read() error"},
        // -17 with no atoms still reads its list line; the next feature follows.
        {{"M  $3D  2", "M  $3D-17", "M  $3D  0", "M  $3D", "M  $3D -7", "M  $3D  1", "M  $3D  1"}, ""},
        {{"M  $3D  1", "M  $3D -7", "M  $3D  1", "M  $3D  1", "M  $3D -7"}, "molfile loader: 3D feature unexpected"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(c.error, loadError<QueryMolecule>(query3d(c.lines)));
    }
}

// Symbols, template names and classes are kept as C strings: a record
// holding a zero byte (written here as '~') is refused, not cut short into
// another atom.
TEST(MolfileLoaderV3000Test, RecordWithZeroByte)
{
    struct Case
    {
        const char* atom;
        const char* error;
    };
    // Cut at the zero byte, the first record would read as the symbol Q, and the last row shows
    // that Q alone is accepted. Without the refusal the wrong atom would load and no error would
    // appear.
    const Case cases[] = {
        {"1 Q~e 0 0 0 0", "molfile loader: V3000 record holds a zero byte"},
        {"1 Ala~x 0 0 0 0 CLASS=AA", "molfile loader: V3000 record holds a zero byte"},
        {"1 Ala 0 0 0 0 CLASS=A~A", "molfile loader: V3000 record holds a zero byte"},
        // A zero byte before the continuation mark, which would else be
        // dropped as the next line joins ("C" and "l": chlorine).
        {"1 C~-\nM  V30 l 0 0 0 0", "molfile loader: V3000 record holds a zero byte"},
        {"1 Q 0 0 0 0", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.atom);
        V3000 file;
        file.atoms = {c.atom};
        std::string text = file.text();
        // The zero bytes are put in after the text is built. In the literals of the table they
        // would end the C string early, and the rest of the record would never reach the file
        // text.
        for (char& ch : text)
            if (ch == '~')
                ch = 0;
        std::string error;
        try
        {
            QueryMolecule mol;
            // The length is passed explicitly because a bare pointer can't tell a zero byte inside
            // the text from its end. load() passes just the pointer, so this test does its own
            // loading and catching instead of using loadError().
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
