// Tests of SmilesSaver: the molecule text and written order, atom texts,
// errors, SMARTS atoms and bonds, the extended block and the cis-trans
// slashes; each written text is read back where the reader supports it.
#include "formats/smiles_saver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "io/output.h"
#include "io/scanner.h"
#include "formats/canonical_smiles_saver.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "formats/smiles_loader.h"
#include "formats/tests/v2000_fixture.h"
#include "molecule/molecule_arom.h"
#include "molecule/tests/molecule_builder.h"
#include "molecule/tests/query_builder.h"

using namespace tarvic;
using tarvic::query_test::charge;
using tarvic::query_test::num;
using tarvic::query_test::order;
using tarvic::query_test::QAtom;
using tarvic::query_test::QBond;
using tarvic::query_test::QM;
using tarvic::test::errorOf;

namespace
{

void load(const std::string& text, Molecule& mol)
{
    BufferScanner scanner(text.c_str());
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

using Configure = std::function<void(SmilesSaver&)>;

std::string save(Molecule& mol, const Configure& configure = nullptr)
{
    Array<char> buf;
    ArrayOutput out(buf);
    SmilesSaver saver(out);
    if (configure)
        configure(saver);
    saver.saveMolecule(mol);
    return std::string(buf.ptr(), buf.size());
}

std::string saveQuery(QueryMolecule& q, const Configure& configure = nullptr)
{
    Array<char> buf;
    ArrayOutput out(buf);
    SmilesSaver saver(out);
    if (configure)
        configure(saver);
    saver.saveQueryMolecule(q);
    return std::string(buf.ptr(), buf.size());
}

std::string canonical(Molecule& mol)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CanonicalSmilesSaver saver(out);
    saver.saveMolecule(mol);
    return std::string(buf.ptr(), buf.size());
}

std::string roundTrip(const std::string& text)
{
    Molecule mol;
    load(text, mol);
    return save(mol);
}

std::vector<int> vec(const Array<int>& a)
{
    return std::vector<int>(a.ptr(), a.ptr() + a.size());
}

// Writes, re-reads and compares the two molecules atom by atom through the
// written order: elements, charges, isotopes, radicals, labels, bonds,
// stereocentres (by canonical text) and cis-trans (by canonical text).
void expectRereadsSame(Molecule& mol, const std::string& text, const Array<int>& written)
{
    SCOPED_TRACE(text);
    Molecule back;
    load(text, back);
    ASSERT_GE(back.vertexCount(), written.size());
    for (int i = 0; i < written.size(); i++)
    {
        int a = written[i];
        EXPECT_EQ(mol.getAtomNumber(a), back.getAtomNumber(i));
        EXPECT_EQ(mol.getAtomCharge(a), back.getAtomCharge(i));
        EXPECT_EQ(mol.getAtomIsotope(a), back.getAtomIsotope(i));
        EXPECT_EQ(mol.getAtomRadical_NoThrow(a, 0), back.getAtomRadical_NoThrow(i, 0));
        if (mol.isPseudoAtom(a))
        {
            EXPECT_STREQ(mol.getPseudoAtom(a), back.getPseudoAtom(i));
        }
    }
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        int pos_beg = -1, pos_end = -1;
        for (int i = 0; i < written.size(); i++)
        {
            if (written[i] == edge.beg)
                pos_beg = i;
            if (written[i] == edge.end)
                pos_end = i;
        }
        if (pos_beg < 0 || pos_end < 0)
            continue;
        int be = back.findEdgeIndex(pos_beg, pos_end);
        ASSERT_GE(be, 0);
        EXPECT_EQ(mol.getBondOrder(e), back.getBondOrder(be));
    }
    EXPECT_EQ(canonical(mol), canonical(back));
}

} // namespace

TEST(SmilesSaverText, WrittenTextAndOrder)
{
    struct Case
    {
        const char* input;
        const char* output;
        std::vector<int> atoms;
        std::vector<int> bonds;
    };
    const Case cases[] = {
        {"CCO", "CCO", {0, 1, 2}, {0, 1}},
        {"CC(C)C", "CC(C)C", {0, 1, 3, 2}, {0, 2, 1}},
        {"C1CC1", "C1CC1", {0, 2, 1}, {2, 1, 0}},
        {"c1ccccc1", "c1ccccc1", {0, 5, 4, 3, 2, 1}, {5, 4, 3, 2, 1, 0}},
        {"[NH4+]", "[NH4+]", {0}, {}},
        {"[2H]C", "[2H]C", {0, 1}, {0}},
        {"F/C=C/F", "F/C=C/F", {0, 1, 2, 3}, {0, 1, 2}},
        {"F/C=C\\F", "F/C=C\\F", {0, 1, 2, 3}, {0, 1, 2}},
        {"C%12CC%12", "C1CC1", {0, 2, 1}, {2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        Molecule mol;
        load(c.input, mol);
        Array<char> buf;
        ArrayOutput out(buf);
        SmilesSaver saver(out);
        saver.saveMolecule(mol);
        EXPECT_EQ(c.output, std::string(buf.ptr(), buf.size()));
        EXPECT_EQ(c.atoms, vec(saver.writtenAtoms()));
        EXPECT_EQ(c.bonds, vec(saver.writtenBonds()));
        EXPECT_EQ(1, saver.writtenComponents());
    }
}

TEST(SmilesSaverText, AtomAndBondForms)
{
    // Fragments each text must contain.
    struct Case
    {
        const char* input;
        const char* fragment;
    };
    const Case cases[] = {
        {"c1ccccc1-c1ccccc1", "-c2ccccc2"},
        {"c1cc[nH]c1", "[nH]"},
        {"[Fe+2]", "[Fe+2]"},
        {"[O-2]", "[O-2]"},
        {"C*C", "C*C"},
        {"[*+]C", "[*+]"},
        {"CC.O", "CC.O"},
        // An aromatic bond outside a ring is written, and so is one that
        // lies on no ring of aromatic bonds between lower-case atoms.
        {"c:c", "c:c"},
        // An aromatic carbon without the hydrogen a reader would give it.
        {"c1cc[c]cc1", "[c]"},
        {"[c]1ccc2ccccc2c1", "[c]"},
        {"[H]c1cc[c]cc1", "[c]"},
        {"c1cc=cc1", "c1:c:c=c:c:1"},
        // Ten bonds at R-sites move the high range down to 89.
        {"C([*:1])C([*:1])C([*:1])C([*:1])C([*:1])C([*:1])C([*:1])C([*:1])C([*:1])C[*:1]",
         "C%89C%90C%91C%92C%93C%94C%95C%96C%97C%98.[*:1]%89.[*:1]%90"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        std::string text = roundTrip(c.input);
        EXPECT_NE(std::string::npos, text.find(c.fragment)) << text;
    }
}

// A drawn hydrogen atom that the writer leaves out counts as one of the
// carbon's hydrogens: benzene stays unbracketed, the ring radical does not.
TEST(SmilesSaverText, LeftOutHydrogensOfAromaticCarbons)
{
    struct Case
    {
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        {"[H]c1ccccc1", "c1ccccc1"},
        {"[H]c1cc[c]cc1", "c1cc[c]cc1 |^1:3|"},
        {"[H]c1ccccc1[H]", "c1ccccc1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        Molecule mol;
        load(c.input, mol);
        EXPECT_EQ(c.output, save(mol, [](SmilesSaver& saver) { saver.ignore_hydrogens = true; }));
    }
}

TEST(SmilesSaverText, EmptyMoleculeWritesNothing)
{
    Molecule mol;
    Array<char> buf;
    ArrayOutput out(buf);
    SmilesSaver saver(out);
    saver.saveMolecule(mol);
    EXPECT_EQ(0, buf.size());
    EXPECT_EQ(0, saver.writtenComponents());
}

TEST(SmilesSaverText, IgnoredHydrogensBecomeImplicit)
{
    Molecule mol;
    test::buildMolecule(mol, {test::atom("C"), test::atom("H"), test::atom("H"), test::atom("H"), test::atom("H")},
                        {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
    EXPECT_EQ("C", save(mol, [](SmilesSaver& s) { s.ignore_hydrogens = true; }));
    EXPECT_EQ("C([H])([H])([H])[H]", save(mol));
}

TEST(SmilesSaverText, QueryAtomWithUnknownChargeIsPlain)
{
    QueryMolecule q;
    q.addAtom(num(6));
    ASSERT_EQ(-100, q.getAtomCharge(0));
    EXPECT_EQ("C", saveQuery(q));
}

TEST(SmilesSaverText, RSitesAndAttachmentPoints)
{
    // An R-site allowing R-groups 2 and 3, bonded to a carbon.
    Molecule mol;
    test::buildMolecule(mol, {test::atom("C"), test::atom("C"), test::rsite(6)}, {{0, 1, 1}, {1, 2, 1}});
    EXPECT_EQ("CC%91.[*:2]%91 |$;;_R2,_R3$|", save(mol));
    EXPECT_EQ("CC[*] |$;;_R2,_R3$|", save(mol, [](SmilesSaver& s) {
                  s.detach_rsites = false;
                  s.rsite_as_map_number = false;
              }));

    Molecule ap;
    test::buildMolecule(ap, {test::atom("C"), test::atom("C")}, {{0, 1, 1}});
    ap.addAttachmentPoint(1, 0);
    std::string text = save(ap);
    EXPECT_EQ("C%91C.[*:1]%91 |$;;_AP1$|", text);
    Molecule back;
    load(text, back);
    EXPECT_EQ(2, back.vertexCount());
    EXPECT_EQ(0, back.getAttachmentPoint(1, 0));
    EXPECT_EQ(-1, back.getAttachmentPoint(1, 1));
}

TEST(SmilesSaverText, RingNumbersAreReusedAndGoPastNine)
{
    // The number of a closed ring is handed out again at once.
    EXPECT_EQ("C1CC1C1CC1", roundTrip("C1C(C1)C1CC1"));

    // A hub bonded to every atom of a chain opens one ring per chain atom
    // but the last: n atoms keep n - 1 numbers open at once.
    auto hub = [](int chain, Molecule& mol) {
        mol.clear();
        int h = mol.addAtom(6);
        int prev = -1;
        for (int i = 0; i < chain; i++)
        {
            int a = mol.addAtom(6);
            mol.addBond_Silent(h, a, 1);
            if (prev >= 0)
                mol.addBond_Silent(prev, a, 1);
            prev = a;
        }
    };
    Molecule mol;
    hub(11, mol);
    Array<char> buf;
    ArrayOutput out(buf);
    SmilesSaver saver(out);
    saver.saveMolecule(mol);
    std::string text(buf.ptr(), buf.size());
    EXPECT_NE(std::string::npos, text.find("C123456789%10")) << text;
    expectRereadsSame(mol, text, saver.writtenAtoms());

    // A hub of 101 bonds keeps 100 rings open under either walk: refused
    // before anything is written.
    hub(101, mol);
    EXPECT_EQ("SMILES saver: the structure needs more than 99 ring-closure numbers at once", errorOf([&] { save(mol); }));
}

// Chains of rings longer than the ring-closure numbers: the first walk would
// keep every ring open to the chain's end, the second closes each ring
// before it moves on; both writers' texts read back to the same molecule,
// and the canonical one to the same text.
TEST(SmilesSaverText, LongChainsOfRingsAreWritten)
{
    auto repeat = [](const std::string& unit, int n) {
        std::string text;
        for (int i = 0; i < n; i++)
            text += unit;
        return text;
    };
    // 150 spiro-joined cyclohexanes: C1CCC2(CC1)CCC1(CC2)...
    std::string spiro = "C1CC";
    for (int i = 0; i < 150; i++)
        spiro += "C" + std::to_string(2 - i % 2) + "(CC" + std::to_string(1 + i % 2) + ")CC";
    spiro += "C" + std::to_string(1 + 150 % 2);
    // 300 squares fused side by side: the text zigzags over the rungs, the
    // atom 2k + 3 closing the rail bond back to the atom 2k.
    std::string ladder;
    for (int i = 0; i < 602; i++)
    {
        ladder += "C";
        if (i >= 3 && (i - 3) % 2 == 0)
            ladder += std::to_string(((i - 3) / 2) % 2 + 1);
        if (i % 2 == 0 && i + 3 < 602)
            ladder += std::to_string((i / 2) % 2 + 1);
    }

    const struct
    {
        const char* name;
        std::string text;
        bool canonical_too;
    } cases[] = {
        {"cyclopropanes", repeat("C1CC1", 150), true},
        // Ring openings at atom indices past 10,000 are plain rings, not
        // attachment points.
        {"cyclopropanes past atom 10000", repeat("C1CC1", 3500), false},
        {"spiro rings", spiro, true},
        {"para-phenylenes", repeat("c1ccc(cc1)", 150) + "C", true},
        {"cyclohexanes joined at neighbours", repeat("C1C(CCCC1)", 150) + "C", true},
        {"fused squares", ladder, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        load(c.text, mol);
        for (bool canonical_writer : {false, true})
        {
            if (canonical_writer && !c.canonical_too)
                continue;
            std::string text = canonical_writer ? canonical(mol) : save(mol);
            Molecule back;
            load(text, back);
            EXPECT_EQ(mol.vertexCount(), back.vertexCount());
            EXPECT_EQ(mol.edgeCount(), back.edgeCount());
            if (canonical_writer)
            {
                EXPECT_EQ(text, canonical(back));
            }
        }
    }
}

TEST(SmilesSaverErrors, Table)
{
    Molecule plain;
    test::buildMolecule(plain, {test::atom("C")}, {});
    QueryMolecule query;
    query.addAtom(num(6));
    QueryMolecule list;
    list.addAtom(QAtom::oder(num(6), num(7)));
    Molecule label;
    test::buildMolecule(label, {test::atom("C"), test::pseudoAtom("A;B")}, {{0, 1, 1}});
    Molecule ap;
    test::buildMolecule(ap, {test::atom("C")}, {});
    ap.addAttachmentPoint(1, 0);

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"hydrogens of a query", [&] { saveQuery(query, [](SmilesSaver& s) { s.ignore_hydrogens = true; }); },
         "SMILES saver: ignore_hydrogens does not make sense for query molecules"},
        {"SMARTS of a molecule", [&] { save(plain, [](SmilesSaver& s) { s.smarts_mode = true; }); },
         "SMILES saver: SMARTS format availble for query only"},
        {"label with ';'", [&] { save(label); }, "SMILES saver: ';' not allowed inside pseudo-atom"},
        {"attachment points without the block",
         [&] { save(ap, [](SmilesSaver& s) { s.write_extended_block = false; }); },
         "SMILES saver: can not write attachment points without permission to write the Extended SMILES block "
         "(probably because you are saving reaction SMILES)"},
        {"atom list outside SMARTS", [&] { saveQuery(list); },
         "SMILES saver: atom list can be used only with smarts_mode"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message, errorOf(c.call));
    }
}

TEST(SmilesSaverErrors, PseudoAtomLabels)
{
    struct Case
    {
        const char* label;
        const char* message;
    };
    const Case cases[] = {
        {"Pol", "no error"},
        {"", "SMILES saver: empty pseudo-atom"},
        {"a$b", "SMILES saver: '$' not allowed inside pseudo-atom"},
        {"a\tb", "SMILES saver: character 0x9 is not allowed inside pseudo-atom"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Array<char> buf;
        ArrayOutput out(buf);
        EXPECT_EQ(c.message, errorOf([&] { SmilesSaver::writePseudoAtom(c.label, out); }));
    }
}

TEST(SmilesSaverErrors, UnsureHydrogenCount)
{
    // An aromatic nitrogen whose hydrogen count cannot be found, bracketed
    // for its isotope.
    Molecule mol;
    test::buildMolecule(mol,
                        {test::atom("N"), test::atom("C"), test::atom("C"), test::atom("C"), test::atom("C"),
                         test::atom("C")},
                        {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 0, 4}});
    mol.setAtomIsotope(0, 15);
    EXPECT_EQ("[15n]1ccccc1", save(mol));
    std::string message = errorOf([&] { save(mol, [](SmilesSaver& s) { s.tolerate_unsure_hcount = false; }); });
    EXPECT_NE(std::string::npos, message.find("hydrogen")) << message;
}

// ---- extended block ----

TEST(SmilesSaverExtendedBlock, Sections)
{
    struct Case
    {
        const char* name;
        std::function<void(Molecule&)> build;
        const char* expected;
    };
    const Case cases[] = {
        {"singlet radical",
         [](Molecule& m) {
             test::buildMolecule(m, {test::atom("C")}, {});
             m.setAtomRadical(0, 1);
         },
         "[CH2] |^3:0|"},
        {"doublet radical",
         [](Molecule& m) {
             test::buildMolecule(m, {test::atom("C"), test::atom("C")}, {{0, 1, 1}});
             m.setAtomRadical(1, 2);
         },
         "C[CH2] |^1:1|"},
        {"pseudo atom", [](Molecule& m) { load("C*C |$;Pol;$|", m); }, "C*C |$;Pol;$|"},
        {"highlighting",
         [](Molecule& m) {
             load("CCO", m);
             m.highlightAtom(0);
             m.highlightAtom(1);
             m.highlightBond(0);
         },
         "CCO |ha:0,1,hb:0|"},
        {"AND group", [](Molecule& m) { load("CC[C@H](O)CC[C@@H](C)O |&1:2,6|", m); },
         "CC[C@@H](CC[C@H](O)C)O |&1:2,5,r|"},
        {"all sections in order",
         [](Molecule& m) {
             load("C1CCCC/C=C/CC1.[CH2]*.CC[C@@H](CC[C@H](O)C)O |$;;;;;;;;;;Pol;;;;;;;;;$,&1:13,16|", m);
             m.highlightAtom(0);
         },
         "C1CCC=CCCCC1.[CH2]*.CC[C@H](O)CC[C@@H](C)O |t:3,&1:13,17,r,^1:9,$;;;;;;;;;;Pol;;;;;;;;;$,ha:0|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        c.build(mol);
        Array<char> buf;
        ArrayOutput out(buf);
        SmilesSaver saver(out);
        saver.saveMolecule(mol);
        std::string text(buf.ptr(), buf.size());
        EXPECT_EQ(c.expected, text);
        expectRereadsSame(mol, text, saver.writtenAtoms());
    }
}

TEST(SmilesSaverExtendedBlock, StereoGroupsReadBack)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        // All absolute: no section.
        {"C[C@H](O)C[C@H](O)C", "C[C@@H](C[C@@H](C)O)O"},
        {"C[C@H](O)C[C@H](O)C |o1:1,o2:4|", "C[C@@H](C[C@@H](C)O)O |o1:1,o2:3,r|"},
        // An absolute centre beside an AND group takes no "r", which would
        // make it relative when read back.
        {"C[C@H](O)C[C@H](O)C |a:1,&1:4|", "C[C@@H](C[C@@H](C)O)O |a:1,&1:3|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        Molecule mol;
        load(c.input, mol);
        Array<char> buf;
        ArrayOutput out(buf);
        SmilesSaver saver(out);
        saver.saveMolecule(mol);
        std::string text(buf.ptr(), buf.size());
        EXPECT_EQ(c.expected, text);
        Molecule back;
        load(text, back);
        EXPECT_EQ(canonical(mol), canonical(back));
        const Array<int>& written = saver.writtenAtoms();
        for (int i = 0; i < written.size(); i++)
        {
            if (!mol.stereocenters.exists(written[i]))
                continue;
            EXPECT_EQ(mol.stereocenters.getType(written[i]), back.stereocenters.getType(i));
            EXPECT_EQ(mol.stereocenters.getGroup(written[i]), back.stereocenters.getGroup(i));
        }
    }
}

TEST(SmilesSaverExtendedBlock, HighlightingReadsBack)
{
    Molecule mol;
    load("CCO", mol);
    mol.highlightAtom(0);
    mol.highlightAtom(1);
    mol.highlightBond(0);
    Molecule back;
    load(save(mol), back);
    EXPECT_TRUE(back.isAtomHighlighted(0));
    EXPECT_TRUE(back.isAtomHighlighted(1));
    EXPECT_FALSE(back.isAtomHighlighted(2));
    EXPECT_TRUE(back.isBondHighlighted(0));
    EXPECT_FALSE(back.isBondHighlighted(1));
}

TEST(SmilesSaverExtendedBlock, NormalizedGroupStartsWithDoubleAt)
{
    Molecule mol;
    load("CC[C@@H](O)CC[C@H](C)O |&1:2,6|", mol);
    EXPECT_EQ("CC[C@@H](CC[C@H](O)C)O |&1:2,5,r|", save(mol, [](SmilesSaver& s) { s.normalize_group_chirality = true; }));
    // Absolute centres keep their sense.
    load("CC[C@@H](O)CC[C@H](C)O", mol);
    EXPECT_EQ("CC[C@H](CC[C@@H](O)C)O", save(mol, [](SmilesSaver& s) { s.normalize_group_chirality = true; }));
}

// ---- SMARTS ----

namespace
{

// Exposes the SMARTS atom writer for one node of a query.
class SmartsProbe : public SmilesSaver
{
public:
    explicit SmartsProbe(Output& out) : SmilesSaver(out)
    {
    }
    void atom(QueryMolecule& q, int idx, QueryMolecule::Atom* node, int chirality)
    {
        _bmol = &q;
        _qmol = &q;
        _mol = nullptr;
        _writeSmartsAtom(idx, node, chirality, 0, false);
    }
};

std::string smartsOf(QueryMolecule& q)
{
    // Without the labels of special atoms.
    return saveQuery(q, [](SmilesSaver& s) {
        s.smarts_mode = true;
        s.write_extended_block = false;
    });
}

} // namespace

TEST(SmilesSaverSmarts, Atoms)
{
    struct Case
    {
        std::function<QAtom*()> tree;
        const char* expected;
    };
    const Case cases[] = {
        {[] { return num(6); }, "[#6]"},
        {[] { return QAtom::und(num(6), charge(1)); }, "[#6;+]"},
        {[] { return QAtom::oder(num(6), num(7)); }, "[#6,#7]"},
        {[] { return QAtom::oder(QAtom::und(num(6), charge(1)), num(7)); }, "[#6&+,#7]"},
        {[] { return QAtom::nicht(num(1)); }, "[!#1]"},
        {[] { return new QAtom(); }, "[*]"},
        {[] { return new QAtom(QM::ATOM_AROMATICITY, 1); }, "[a]"},
        {[] { return QAtom::und(new QAtom(QM::ATOM_ISOTOPE, 13), num(6)); }, "[13;#6]"},
        {[] { return QAtom::und(num(7), new QAtom(QM::ATOM_TOTAL_H, 2)); }, "[#7;H2]"},
        {[] { return QAtom::und(num(8), charge(-2)); }, "[#8;-2]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        QueryMolecule q;
        q.addAtom(c.tree());
        EXPECT_EQ(c.expected, smartsOf(q));
    }
}

TEST(SmilesSaverSmarts, ChiralityHydrogenAndMapping)
{
    QueryMolecule q;
    q.addAtom(QAtom::und(num(6), new QAtom(QM::ATOM_TOTAL_H, 1)));
    q.aam_numbers.expandFill(1, 0);
    q.aam_numbers[0] = 3;
    Array<char> buf;
    ArrayOutput out(buf);
    SmartsProbe probe(out);
    ASSERT_FALSE(probe.write_atom_mapping);
    probe.atom(q, 0, q.getAtom(0).child(0), 1);
    EXPECT_EQ("[#6@H:3]", std::string(buf.ptr(), buf.size()));
}

TEST(SmilesSaverSmarts, Bonds)
{
    struct Case
    {
        std::function<QBond*()> tree;
        const char* expected;
    };
    const Case cases[] = {
        {[] { return QBond::oder(order(1), order(2)); }, "-,="},
        {[] { return QBond::oder(order(2), order(1)); }, "-,="},
        {[] { return new QBond(); }, "~"},
        {[] { return QBond::nicht(order(1)); }, "!-"},
        {[] { return order(4); }, ":"},
        {[] { return QBond::oder(order(1), order(4)); }, "-,:"},
        {[] { return QBond::und(order(1), new QBond(QM::BOND_TOPOLOGY, 1)); }, "-;@"},
        {[] { return new QBond(QM::BOND_TOPOLOGY, 2); }, "!@"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        QueryMolecule q;
        q.addAtom(num(6));
        q.addAtom(num(6));
        q.addBond(0, 1, c.tree());
        EXPECT_EQ(std::string("[#6]") + c.expected + "[#6]", smartsOf(q));
    }
}

TEST(SmilesSaverSmarts, DeepTreeIsWrittenWithoutRecursion)
{
    QAtom* tree = num(6);
    for (int i = 0; i < 100000; i++)
        tree = QAtom::nicht(QAtom::und(tree, charge(1)));
    QueryMolecule q;
    q.addAtom(tree);
    std::string text = smartsOf(q);
    EXPECT_EQ('[', text.front());
    EXPECT_EQ(']', text.back());
}

TEST(SmilesSaverSmarts, SpecialAtomsGoToTheLabels)
{
    QueryMolecule q;
    // Any atom but hydrogen, then a plain carbon.
    q.addAtom(QAtom::nicht(num(1)));
    q.addAtom(num(6));
    q.addBond(0, 1, order(1));
    std::string text = saveQuery(q);
    EXPECT_EQ('*', text[0]) << text;
}

// ---- cis-trans ----

namespace
{

// Propagates slash directions with repeated passes over all bonds.
class PassSmilesSaver : public SmilesSaver
{
public:
    explicit PassSmilesSaver(Output& out) : SmilesSaver(out)
    {
        _propagate_by_passes = true;
    }
};

} // namespace

TEST(SmilesSaverCisTrans, RingBonds)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        // Eight atoms: the parity goes to the block.
        {"C1CCCC/C=C/CC1", "C1CCC=CCCCC1 |t:3|"},
        {"C1CCCC/C=C\\CC1", "C1CCC=CCCCC1 |c:3|"},
        // Six atoms: nothing is written.
        {"C1CC/C=C\\C1", "C1CC=CCC1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        Molecule mol;
        load(c.input, mol);
        Array<char> buf;
        ArrayOutput out(buf);
        SmilesSaver saver(out);
        saver.saveMolecule(mol);
        std::string text(buf.ptr(), buf.size());
        EXPECT_EQ(c.expected, text);
        Molecule back;
        load(text, back);
        int parities = 0;
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            if (saver.getSavedCisTransParities()[e] != 0)
            {
                parities++;
                EXPECT_EQ(mol.cis_trans.getParity(e), saver.getSavedCisTransParities()[e]);
            }
        EXPECT_EQ(back.cis_trans.count(), parities);
        if (parities > 0)
            expectRereadsSame(mol, text, saver.writtenAtoms());
    }
}

TEST(SmilesSaverCisTrans, ConjugatedDieneKeepsBothParities)
{
    for (const char* input : {"F/C=C/C=C/F", "F/C=C/C=C\\F", "F\\C=C/C=C/F", "C/C=C(/C)C=C", "F/C=C/C(/C=C/F)=C/F"})
    {
        SCOPED_TRACE(input);
        Molecule mol;
        load(input, mol);
        Array<char> buf;
        ArrayOutput out(buf);
        SmilesSaver saver(out);
        saver.saveMolecule(mol);
        std::string text(buf.ptr(), buf.size());
        Molecule back;
        load(text, back);
        EXPECT_EQ(mol.cis_trans.count(), back.cis_trans.count()) << text;
        expectRereadsSame(mol, text, saver.writtenAtoms());
    }
}

TEST(SmilesSaverCisTrans, HydrogenLeftOutUnexpressesTheBond)
{
    // C=C with an explicit hydrogen as the only other neighbour of one end.
    Molecule mol;
    load("[H]/C(F)=C/F", mol);
    ASSERT_EQ(1, mol.cis_trans.count());
    Array<char> buf;
    ArrayOutput out(buf);
    SmilesSaver saver(out);
    saver.ignore_hydrogens = true;
    saver.saveMolecule(mol);
    // F remains on that end, so the parity is still expressed.
    EXPECT_EQ(1, mol.cis_trans.count());

    load("[H]/C=C/F", mol);
    Array<char> buf2;
    ArrayOutput out2(buf2);
    SmilesSaver saver2(out2);
    saver2.ignore_hydrogens = true;
    saver2.saveMolecule(mol);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        EXPECT_EQ(0, saver2.getSavedCisTransParities()[e]);
    EXPECT_EQ("C=CF", std::string(buf2.ptr(), buf2.size()));
}

TEST(SmilesSaverCisTrans, QueueAndPassPropagationAgree)
{
    const char* polyenes[] = {
        "F/C=C/C=C/F",
        "F/C=C\\C=C/C=C\\F",
        "C/C=C/C(/C=C/C)=C(\\C=C\\C)/C",
        "C/C=C/C=C/C=C/C=C/C=C/C",
        "C/C=C1/CC/C(=C\\C)/C1",
        "C/C=C/C=C1/CCCCC/C1=C/C",
        "F/C=C/C(/C=C/F)=C/F",
        "CC/C=C(\\C)/C=C/C=C(/C)C=C",
        "C(/F)=C/C=C/C=C\\C=C/C=C/C=C\\F",
        "C/C=C1/CCCC/C1=C/C",
    };
    for (const char* input : polyenes)
    {
        SCOPED_TRACE(input);
        Molecule mol;
        load(input, mol);

        Array<char> buf_queue, buf_pass;
        ArrayOutput out_queue(buf_queue), out_pass(buf_pass);
        SmilesSaver by_queue(out_queue);
        PassSmilesSaver by_pass(out_pass);
        std::string err_queue = errorOf([&] { by_queue.saveMolecule(mol); });
        std::string err_pass = errorOf([&] { by_pass.saveMolecule(mol); });
        EXPECT_EQ(err_pass, err_queue);
        EXPECT_EQ(std::string(buf_pass.ptr(), buf_pass.size()), std::string(buf_queue.ptr(), buf_queue.size()));
        if (err_queue == "no error")
            expectRereadsSame(mol, std::string(buf_queue.ptr(), buf_queue.size()), by_queue.writtenAtoms());
    }
}

TEST(SmilesSaverCisTrans, QueueAndPassRaiseTheSameConflict)
{
    // Two double bonds sharing both side bonds in a ring of single bonds:
    // exocyclic parities that no directions can satisfy together.
    Molecule mol;
    load("C/C=C1/C(=C/C)/C1", mol);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.cis_trans.getParity(e) != 0)
            mol.cis_trans.setParity(e, 3 - mol.cis_trans.getParity(e));
    Array<char> buf_queue, buf_pass;
    ArrayOutput out_queue(buf_queue), out_pass(buf_pass);
    SmilesSaver by_queue(out_queue);
    PassSmilesSaver by_pass(out_pass);
    std::string err_queue = errorOf([&] { by_queue.saveMolecule(mol); });
    std::string err_pass = errorOf([&] { by_pass.saveMolecule(mol); });
    EXPECT_EQ(err_pass, err_queue);
    EXPECT_EQ(std::string(buf_pass.ptr(), buf_pass.size()), std::string(buf_queue.ptr(), buf_queue.size()));
}

TEST(SmilesSaverText, RepeatingUnitMarks)
{
    Molecule mol;
    load("CCCC", mol);
    int unit = mol.sgroups.addSGroup(SGroup::SG_TYPE_SRU);
    mol.sgroups.getSGroup(unit).atoms.push(1);
    mol.sgroups.getSGroup(unit).atoms.push(2);
    EXPECT_EQ("CC{-}C{+n}C", save(mol));
    Molecule back;
    load("CC{-}C{+n}C", back);
    ASSERT_EQ(1, back.sgroups.getSGroupCount(SGroup::SG_TYPE_SRU));
    EXPECT_EQ("CC{-}C{+n}C", save(back));

    // The same unit with only one bond to the outside.
    Molecule open;
    load("CCC", open);
    unit = open.sgroups.addSGroup(SGroup::SG_TYPE_SRU);
    open.sgroups.getSGroup(unit).atoms.push(1);
    open.sgroups.getSGroup(unit).atoms.push(2);
    EXPECT_EQ("SMILES saver: repeating units must have exactly two outgoing bonds, has 1", errorOf([&] { save(open); }));

    // Two units sharing an atom.
    int second = mol.sgroups.addSGroup(SGroup::SG_TYPE_SRU);
    mol.sgroups.getSGroup(second).atoms.push(2);
    EXPECT_EQ("SMILES saver: overlapping (nested?) repeating units can not be saved", errorOf([&] { save(mol); }));
}

// ---- queries read by the SMILES and SMARTS reader ----

namespace
{

void loadSmarts(const std::string& text, QueryMolecule& q)
{
    BufferScanner scanner(text.c_str());
    SmilesLoader loader(scanner);
    loader.loadSMARTS(q);
}

} // namespace

TEST(SmilesSaverSmarts, ReadTextsWriteBack)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"CC", "[#6;A]-[#6;A]"},
        {"C=C", "[#6;A]=[#6;A]"},
        {"C#N", "[#6;A]#[#7;A]"},
        {"C!-N", "[#6;A]!-[#7;A]"},
        {"[#6]-,=[#7]", "[#6]-,=[#7]"},
        {"[NH2+]", "[#7;A;H2;+]"},
        {"[13C]", "[#6;A;13]"},
        {"[$(CC)]O", "[$(CC)]-[#8;A]"},
        {"[c;H1]:[n]", "[#6;a;H]:[#7;a]"},
        {"c1ccccc1", "[#6;a]1-,:[#6;a]-,:[#6;a]-,:[#6;a]-,:[#6;a]-,:[#6;a]-,:1"},
        {"F/C=C/F", "[#9]/[#6;A]=[#6;A]/[#9]"},
        // R-sites and pseudo atoms keep their SMILES forms.
        {"[*:1]CC |$_R1;;$|", "[*:1]-[#6;A]-[#6;A] |$_R1;;$|"},
        {"CC[*:2]", "[#6;A]-[#6;A]%91.[*:2]-%91 |$;;_R2$|"},
        {"CC* |$;;Pol$|", "[#6;A]-[#6;A]-* |$;;Pol$|"},
        // Counts, ring constraints and zero values have primitives of their
        // own; leaving one out would read back as another query.
        {"[CX4]", "[#6;A;X4]"},
        {"[#6;X3,X4]", "[#6;X3,X4]"},
        {"[O;D1;v2]", "[#8;A;D1;v2]"},
        {"[C;R2][r6]", "[#6;A;R2]-[!#1;r6]"},
        {"[R][R0][x2]", "[!#1;x]-,:[!#1;x0]-,:[!#1;x2]"},
        {"[CH0][N+;!H0]", "[#6;A;H0]-[#7;A;+;!H0]"},
        {"[#6;+0]", "[#6;+0]"},
        {"C@C", "[#6;A]@[#6;A]"},
        {"C!@C", "[#6;A]!@[#6;A]"},
    };
    auto write = [](QueryMolecule& q) { return saveQuery(q, [](SmilesSaver& s) { s.smarts_mode = true; }); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        QueryMolecule q;
        loadSmarts(c.input, q);
        std::string text = write(q);
        EXPECT_EQ(c.expected, text);
        // The written text reads back to a query that is written the same.
        QueryMolecule back;
        loadSmarts(text, back);
        EXPECT_EQ(text, write(back));
    }
}

TEST(SmilesSaverSmarts, ConstraintsWithoutSmartsFormFail)
{
    QueryMolecule radical;
    radical.addAtom(QAtom::und(num(8), new QAtom(QM::ATOM_RADICAL, 2)));
    EXPECT_EQ("SMILES saver: query atom constraint of type 9 cannot be written as SMARTS",
              errorOf([&] { smartsOf(radical); }));

    QueryMolecule range;
    range.addAtom(QAtom::und(num(6), new QAtom(QM::ATOM_CONNECTIVITY, 2, 4)));
    EXPECT_EQ("SMILES saver: query atom constraint of type 11 with a range cannot be written as SMARTS",
              errorOf([&] { smartsOf(range); }));
}

TEST(SmilesSaverText, QueriesReadAsSmiles)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"C", "C"},
        {"CC(=O)[O-]", "CC([O-])=O"},
        {"c1ccccc1", "c1:c:c:c:c:c:1"},
        {"[NH2+]", "[NH2+]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        QueryMolecule q;
        BufferScanner scanner(c.input);
        SmilesLoader loader(scanner);
        loader.loadQueryMolecule(q);
        EXPECT_EQ(c.expected, saveQuery(q));
    }
}

namespace
{

// As the search path prepares a structure: hydrogens of aromatic atoms
// restored and checked, then aromatized.
void prepare(Molecule& mol, AromaticityOptions::Method method)
{
    Molecule::checkForConsistency(mol);
    mol.aromatize(AromaticityOptions(method));
}

std::vector<int> aromaticAtoms(Molecule& mol)
{
    std::vector<int> atoms;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (mol.getAtomAromaticity(i) == 1)
            atoms.push_back(i);
    return atoms;
}

} // namespace

// One structure written aromatic, Kekule and mixed, and as V2000 molfiles of
// the first and of the Kekule text, has one aromatic atom set and one
// canonical SMILES under each method. The texts of a row list their atoms in
// one order, so the sets compare index by index. Aromatic texts are the
// method's own result: a method leaves aromatic what it is given.
TEST(SmilesSaverAromaticForms, EveryInputFormGivesOneAromaticForm)
{
    const AromaticityOptions::Method P = AromaticityOptions::PLAIN;
    const AromaticityOptions::Method X = AromaticityOptions::EXTENDED;
    struct Case
    {
        const char* name;
        std::vector<AromaticityOptions::Method> methods;
        std::vector<std::string> texts; // the first aromatic where there is such a form, one Kekule
        int aromatic_atoms;
    };
    const Case cases[] = {
        {"naphthalene", {P, X}, {"c1ccc2ccccc2c1", "C1=CC=C2C=CC=CC2=C1", "c1ccc2C=CC=Cc2c1", "C1=Cc2ccccc2C=C1"}, 10},
        {"indole", {P, X}, {"c1ccc2[nH]ccc2c1", "C1=CC=C2NC=CC2=C1", "c1ccc2NC=Cc2c1", "C1C=Cc2[nH]ccc2C=1"}, 9},
        {"quinoline", {P, X}, {"c1cc2ncccc2cc1", "C1=CC2=NC=CC=C2C=C1", "C1=Cc2ncccc2C=C1", "c1cc2N=CC=Cc2cc1"}, 10},
        {"cyclopentadienide", {P, X}, {"[cH-]1cccc1", "[CH-]1C=CC=C1"}, 5},
        {"benzimidazolone, plain: the benzene ring", {P}, {"O=C1Nc2ccccc2N1", "O=C1NC2=CC=CC=C2N1"}, 6},
        {"benzimidazolone, extended", {X}, {"O=c1[nH]c2ccccc2[nH]1", "O=C1NC2=CC=CC=C2N1", "O=C1Nc2ccccc2N1"}, 9},
        {"thienopyrimidinone, plain: the thiophene", {P}, {"O=C1N=CNc2c1scc2", "O=C1N=CNC2=C1SC=C2"}, 5},
        {"thienopyrimidinone, extended",
         {X},
         {"O=c1nc[nH]c2c1scc2", "O=C1N=CNC2=C1SC=C2", "O=C1N=CNc2c1scc2"},
         9},
        {"triazolopyrimidinone, plain: the triazole", {P}, {"CC1=CC(=O)n2ncnc2N1", "CC1=CC(=O)N2N=CN=C2N1"}, 5},
        {"triazolopyrimidinone, extended",
         {X},
         {"Cc1cc(=O)n2ncnc2[nH]1", "CC1=CC(=O)N2N=CN=C2N1", "CC1=CC(=O)n2ncnc2N1"},
         9},
    };
    for (const Case& c : cases)
        for (AromaticityOptions::Method method : c.methods)
        {
            SCOPED_TRACE(std::string(c.name) + (method == P ? ", plain" : ", extended"));
            std::vector<std::string> inputs;
            std::vector<bool> is_molfile;
            for (const std::string& text : c.texts)
            {
                inputs.push_back(text);
                is_molfile.push_back(false);
            }
            for (int k : {0, 1})
            {
                Molecule mol;
                load(c.texts[k], mol);
                inputs.push_back(test::writeV2000(mol, true));
                is_molfile.push_back(true);
            }

            std::string expected_canonical;
            std::vector<int> expected_atoms;
            for (size_t k = 0; k < inputs.size(); k++)
            {
                SCOPED_TRACE(inputs[k]);
                Molecule mol;
                std::string text;
                try
                {
                    if (is_molfile[k])
                        test::loadV2000(inputs[k], mol);
                    else
                        load(inputs[k], mol);
                    prepare(mol, method);
                    text = canonical(mol);
                }
                catch (Exception& e)
                {
                    ADD_FAILURE() << e.message();
                    continue;
                }
                std::vector<int> atoms = aromaticAtoms(mol);
                EXPECT_EQ(c.aromatic_atoms, (int)atoms.size());
                if (k == 0)
                {
                    expected_canonical = text;
                    expected_atoms = atoms;
                    continue;
                }
                EXPECT_EQ(expected_atoms, atoms);
                EXPECT_EQ(expected_canonical, text);
            }
        }
}

// A second aromatization with the extended method finds what the extended
// method finds on the Kekule form, also where the plain one ran first: the
// atoms the plain method made aromatic keep their hydrogen counts.
TEST(SmilesSaverAromaticForms, ExtendedAfterPlainEqualsExtended)
{
    const char* texts[] = {"CC1=CC(=O)N2N=CN=C2N1", "O=C1NC2=CC=CC=C2N1", "O=C1N=CNC2=C1SC=C2", "O=C1C=CC2=CC=CC=C2N1"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        Molecule direct;
        load(text, direct);
        direct.aromatize(AromaticityOptions(AromaticityOptions::EXTENDED));
        Molecule twice;
        load(text, twice);
        twice.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        twice.aromatize(AromaticityOptions(AromaticityOptions::EXTENDED));
        EXPECT_EQ(aromaticAtoms(direct), aromaticAtoms(twice));
        EXPECT_EQ(canonical(direct), canonical(twice));
    }
}

// A double bond at an aromatic ring atom has no single bond at that end; its
// configuration is written with direction marks on the ring bonds there. The
// aromatic and the Kekule form of one isomer (aromatized by the extended
// method, which takes the exocyclic C=N) give one canonical SMILES, the two
// isomers two, and each text reads back to its isomer.
TEST(SmilesSaverCisTrans, DoubleBondAtAnAromaticRingAtom)
{
    const std::vector<std::vector<const char*>> isomers = {
        {"C/N=c1/ssc(=O)n1C", "C/N=C1/SSC(=O)N1C"},
        {"C/N=c1\\ssc(=O)n1C", "C/N=C1\\SSC(=O)N1C"},
        {"C/C=c1/cccc[nH]1"},
        {"C/C=c1\\cccc[nH]1"},
    };
    const AromaticityOptions extended(AromaticityOptions::EXTENDED);
    std::vector<std::string> seen;
    for (const std::vector<const char*>& forms : isomers)
    {
        std::string expected;
        for (const char* form : forms)
        {
            SCOPED_TRACE(form);
            Molecule mol;
            load(form, mol);
            mol.aromatize(extended);
            std::string text = canonical(mol);
            if (expected.empty())
                expected = text;
            EXPECT_EQ(expected, text);

            // The plain writer's text and the canonical one read back to the
            // same isomer.
            for (const std::string& written : {save(mol), text})
            {
                SCOPED_TRACE(written);
                Molecule back;
                load(written, back);
                back.aromatize(extended);
                EXPECT_EQ(1, back.cis_trans.count());
                EXPECT_EQ(expected, canonical(back));
            }
        }
        EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), expected)) << expected;
        seen.push_back(expected);
    }
}
