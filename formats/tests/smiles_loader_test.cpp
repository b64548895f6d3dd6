/*
 * Feeds short SMILES texts to SmilesLoader and compares the resulting Molecule, the loader's own
 * atom and bond records, or the error message with fixed expectations. A text goes into a
 * BufferScanner, the loader reads from that scanner, and loadMolecule fills the molecule. Tests
 * that need just the molecule go through load, tests of refusals go through loadError, and tests
 * that set options or read records build the scanner and loader themselves. Options are set
 * between constructing the loader and calling loadMolecule. Atom and bond numbers in the
 * expectations are zero-based and follow the order of the text unless a case says otherwise.
 */
#include "formats/smiles_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_sgroups.h"

using namespace tarvic;

namespace
{

// Nothing is caught here, so an unexpected refusal ends the calling test as a failure. Several
// tests pass the same molecule again and again, so they also rely on loadMolecule replacing what
// the previous text left in it.
void load(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

// Turns the outcome of a load into a string: the message of the exception, or an empty string when
// the text was accepted. Comparing with "" therefore means "loads without error". Just the
// toolkit's Exception is caught; an exception of another kind escapes and fails the test.
std::string loadError(const char* text, bool ignore_mismatch = false)
{
    Molecule mol;
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.ignore_closing_bond_direction_mismatch = ignore_mismatch;
    try
    {
        loader.loadMolecule(mol);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "";
}

// Copies an atom's neighbour list into a vector so that it can be compared in one go. The list is
// walked by node handles, and list[node] gives the value, here an atom index. The order matters to
// the callers, so it is kept as stored.
std::vector<int> neighbors(const SmilesLoader& loader, int atom)
{
    const List<int>& list = loader.atomRecords()[atom].neighbors;
    std::vector<int> result;
    for (int node = list.begin(); node != list.end(); node = list.next(node))
        result.push_back(list[node]);
    return result;
}

} // namespace

TEST(SmilesLoaderTest, RingClosureRecordsStandWhereTheNumberWasWritten)
{
    // Three spellings of the same three-membered ring: a plain digit, the two-digit '%' form, and
    // a mix in which "%01" opens the ring and "1" closes it, so both must give ring number 1.
    for (const char* text : {"C1CC1", "C%12CC%12", "C%01CC1"})
    {
        SCOPED_TRACE(text);
        Molecule mol;
        BufferScanner scanner(text);
        SmilesLoader loader(scanner);
        loader.loadMolecule(mol);
        ASSERT_EQ(3, mol.vertexCount());
        ASSERT_EQ(3, mol.edgeCount());
        // The two chain bonds have indices 0 and 1, and the ring bond comes third because its
        // record takes the place of the closing number. It runs from the closing atom 2 to the
        // opening atom 0.
        const Edge& ring = mol.getEdge(2);
        EXPECT_EQ(2, ring.beg);
        EXPECT_EQ(0, ring.end);
        // Atom 2 comes first although it is read after atom 1, because the ring number was written
        // on atom 0 before the next chain atom. Chirality is read from this order, so appending
        // the ring neighbour at closing time would give wrong centres.
        EXPECT_EQ((std::vector<int>{2, 1}), neighbors(loader, 0));
    }
}

TEST(SmilesLoaderTest, BranchesAndDots)
{
    Molecule mol;
    // The dot breaks the chain inside the branch, so atoms 1 and 2 are not bonded, yet the closing
    // parenthesis still returns to atom 0. That leaves bonds 0-1 and 0-3, two for four atoms.
    load("C(C.C)C", mol);
    ASSERT_EQ(4, mol.vertexCount());
    ASSERT_EQ(2, mol.edgeCount());
    EXPECT_NE(-1, mol.findEdgeIndex(0, 1));
    EXPECT_NE(-1, mol.findEdgeIndex(0, 3));
    EXPECT_EQ(-1, mol.findEdgeIndex(1, 2));


    // Two branches in a row return to the same atom: atom 1 is bonded to 0, 2, 3 and 4.
    load("CC(C)(C)C", mol);
    EXPECT_EQ(4, mol.getVertex(1).degree());
}

TEST(SmilesLoaderTest, RingBondOrdersFromEitherEnd)
{
    struct Case
    {
        const char* text;
        int ring_bond; // record (= bond) index of the ring bond
        int order;
    };
    // Each text has five atoms in one ring closed between atoms 0 and 4, so there are four chain
    // bonds and the ring bond. When the ring bond keeps index 0, the chain bonds take 1 to 4;
    // otherwise they take 0 to 3 and the ring bond is 4.
    const Case cases[] = {
        {"C=1CCCC1", 0, 2},  // written at the opening, record keeps that place
        {"C1CCCC=1", 4, 2},  // written at the closing
        {"C=1CCCC=1", 4, 2}, // both ends: the record moves to the closing
        {"C1CCCC1", 4, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Molecule mol;
        load(c.text, mol);
        ASSERT_EQ(5, mol.edgeCount());
        EXPECT_EQ(c.order, mol.getBondOrder(c.ring_bond));
        EXPECT_NE(-1, mol.findEdgeIndex(0, 4));
        EXPECT_EQ(c.ring_bond, mol.findEdgeIndex(0, 4));
    }
}

TEST(SmilesLoaderTest, MovedRingRecordLeavesOtherPendingRingsIntact)
{
    Molecule mol;
    // Ring 1 joins atoms 0 and 4, ring 2 joins atoms 2 and 6. Ring 1 has '=' at both ends, so its
    // record moves to the closing place while ring 2 is still open and the records after it shift
    // down by one. An index remembered for ring 2 has to follow that shift, or its closing '='
    // would land on a neighbouring chain bond.
    load("C=1CC=2CC=1CC=2", mol);
    ASSERT_EQ(7, mol.vertexCount());
    int ring1 = mol.findEdgeIndex(0, 4);
    int ring2 = mol.findEdgeIndex(2, 6);
    ASSERT_NE(-1, ring1);
    ASSERT_NE(-1, ring2);
    EXPECT_EQ(2, mol.getBondOrder(ring1));
    EXPECT_EQ(2, mol.getBondOrder(ring2));
    // Looks at the remaining chain bonds as well, since a double bond set on the wrong record
    // would show up there.
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        if (e != ring1 && e != ring2)
        {
            EXPECT_EQ(1, mol.getBondOrder(e));
        }
    }
}

TEST(SmilesLoaderTest, RingDirectionsKeepTheOpeningsMark)
{
    // The two marks agree although they look opposite: a direction read from the other end of the
    // bond is inverted. The same mark at both ends, as in "C/1CCCC/1", is refused as a mismatch.
    BufferScanner scanner("C/1CCCC\\1");
    SmilesLoader loader(scanner);
    Molecule mol;
    loader.loadMolecule(mol);
    const Array<SmilesLoader::_BondDesc>& bonds = loader.bondRecords();
    ASSERT_EQ(5, bonds.size());
    // The record sits at the closing place, index 4, but its ends run from the opening atom 0 to
    // atom 4, so that the stored direction fits the mark written at the opening.
    EXPECT_EQ(1, bonds[4].dir);
    EXPECT_EQ(0, bonds[4].beg);
    EXPECT_EQ(4, bonds[4].end);
}

TEST(SmilesLoaderTest, AromaticBonds)
{
    Molecule mol;
    load("c1ccccc1", mol);
    ASSERT_EQ(6, mol.edgeCount());
    for (int i = 0; i < 6; i++)
    {
        // Bond order 4 stands for an aromatic bond in the molecule.
        EXPECT_EQ(4, mol.getBondOrder(i));
        EXPECT_EQ(1, mol.getImplicitH(i));
    }

    // Atom 5 closes the ring and also carries the methyl group, so its three bonds leave no room
    // for a hydrogen, while its ring neighbour 4 keeps one. The bond to the upper-case atom is
    // single.
    load("c1ccccc1C", mol);
    EXPECT_EQ(0, mol.getImplicitH(5));
    EXPECT_EQ(1, mol.getImplicitH(4));
    EXPECT_EQ(1, mol.getBondOrder(mol.findEdgeIndex(5, 6)));

    // A written '=' inside a lower-case ring is kept as a double bond. The ring bonds 0-1, 1-2,
    // 3-4 and 4-0 still become aromatic, which gives four out of five.
    load("c1cc=cc1", mol);
    ASSERT_EQ(5, mol.edgeCount());
    int aromatic = 0;
    for (int i = 0; i < 5; i++)
        aromatic += mol.getBondOrder(i) == 4 ? 1 : 0;
    EXPECT_EQ(4, aromatic);
    EXPECT_EQ(2, mol.getBondOrder(mol.findEdgeIndex(2, 3)));

    // Alternating double and single bonds stay as written; loading does not turn them into
    // aromatic ones.
    load("C1=CC=CC=C1", mol);
    EXPECT_EQ(2, mol.getBondOrder(0));
    EXPECT_EQ(1, mol.getBondOrder(1));

    // Lower-case atoms alone do not make a bond aromatic: without a ring the unwritten bond is
    // single.
    load("cc", mol);
    EXPECT_EQ(1, mol.getBondOrder(0));
}

// Lower-case rings that no cycle of the cycle basis covers alone: every
// unwritten bond on a ring of lower-case atoms joined by unwritten bonds is
// aromatic, the bridge and the bonds to upper-case atoms stay single.
TEST(SmilesLoaderTest, AromaticRingsOutsideTheCycleBasis)
{
    struct Case
    {
        const char* text;
        int aromatic_bonds;
        int hydrogens; // implicit, over all atoms
    };
    // In the first text the ten lower-case atoms form one large ring, and both smaller rings run
    // through the upper-case bridge atom. Eight ring atoms carry one hydrogen, the two bridgeheads
    // none and the bridge two, which makes ten. In the naphthalene text all eleven bonds are
    // aromatic, and eight of the ten atoms carry a hydrogen.
    const Case cases[] = {
        {"c12ccccc(C1)cccc2", 10, 10},       // 1,6-methano[10]annulene: the CH2 bridge stays single
        {"[Fe]1234[cH-]5c1c2c3c45", 5, 1},   // a metal bonded to every ring atom
        {"c12ccc(cc1)CC2", 6, 8},            // a para bridge of upper-case atoms
        {"c1ccc2c(c1)cccc2", 11, 8},         // naphthalene, written with the fusion bond last
        {"c1ccccc1-c1ccccc1", 12, 10},       // a written single bond between rings stays single
        {"c1cc2ccc1C=C2", 6, 6},             // the ring through a written double bond: only the benzene
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Molecule mol;
        load(c.text, mol);
        int aromatic = 0;
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            aromatic += mol.getBondOrder(e) == 4 ? 1 : 0;
        EXPECT_EQ(c.aromatic_bonds, aromatic);
        // Reports a broken molecule by throwing, which would end the test at this point.
        Molecule::checkForConsistency(mol);
        int hydrogens = 0;
        for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
            hydrogens += mol.getImplicitH(i);
        // The hydrogen total complements the bond count: the right number of aromatic bonds in the
        // wrong places would leave some atoms with a different valence and so a different number
        // of hydrogens.
        EXPECT_EQ(c.hydrogens, hydrogens);
    }
}

TEST(SmilesLoaderTest, BracketAtoms)
{
    struct Case
    {
        const char* text;
        int number, charge, isotope, implicit_h;
    };
    // Inside brackets the hydrogens are those written, so "[C--]" has none while "[13CH4]" has
    // four. Repeated signs add up, "+++" being the same as "+3". A leading number is the isotope,
    // so "[2H]" is one hydrogen atom of mass 2 and not a count. Two-letter symbols win over
    // one-letter ones: "[Cn]" is element 112 and "[Sc]" is element 21.
    const Case cases[] = {
        {"[13CH4]", 6, 0, 13, 4}, {"[C--]", 6, -2, 0, 0},  {"[C+3]", 6, 3, 0, 0},     {"[Fe+++]", 26, 3, 0, 0},
        {"[NH4+]", 7, 1, 0, 4},   {"[2H]", 1, 0, 2, 0},    {"[Cn]", 112, 0, 0, 0},    {"[Sc]", 21, 0, 0, 0},
        {"[#6H2]", 6, 0, 0, 2},   {"[H+]", 1, 1, 0, 0},    {"[Cl-]", 17, -1, 0, 0},   {"[C+0]", 6, 0, 0, 0},
        {"[nH]", 7, 0, 0, 1},     {"[Hg]", 80, 0, 0, 0},   {"[te]", 52, 0, 0, 0},     {"[se]", 34, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Molecule mol;
        load(c.text, mol);
        ASSERT_EQ(1, mol.vertexCount());
        EXPECT_EQ(c.number, mol.getAtomNumber(0));
        EXPECT_EQ(c.charge, mol.getAtomCharge(0));
        EXPECT_EQ(c.isotope, mol.getAtomIsotope(0));
        EXPECT_EQ(c.implicit_h, mol.getImplicitH(0));
    }
}

TEST(SmilesLoaderTest, OrganicSubsetAtoms)
{
    Molecule mol;
    // Two-letter symbols outside brackets are read whole, giving three atoms and not more. The
    // carbon has two bonds, so two hydrogens fill its valence of four.
    load("BrCCl", mol);
    ASSERT_EQ(3, mol.vertexCount());
    EXPECT_EQ(35, mol.getAtomNumber(0));
    EXPECT_EQ(17, mol.getAtomNumber(2));
    EXPECT_EQ(2, mol.getImplicitH(1));

    load("C", mol);
    EXPECT_EQ(4, mol.getImplicitH(0));
    EXPECT_EQ(0, mol.getAtomRadical(0));
}

TEST(SmilesLoaderTest, StarAtomsAndRSites)
{
    Molecule mol;
    // A bare star becomes a pseudo-atom labelled "A".
    load("*CC", mol);
    EXPECT_TRUE(mol.isPseudoAtom(0));
    EXPECT_STREQ("A", mol.getPseudoAtom(0));

    load("[*:2]CC", mol);
    ASSERT_TRUE(mol.isRSite(0));
    // R-sites are a bit set in which number n occupies bit n - 1: "[*:2]" gives 1 << 1 = 2, and
    // "[R1]" gives 1.
    EXPECT_EQ(1u << 1, mol.getRSiteBits(0));

    load("[R1]C", mol);
    ASSERT_TRUE(mol.isRSite(0));
    EXPECT_EQ(1u, mol.getRSiteBits(0));
}

TEST(SmilesLoaderTest, NameAfterTheText)
{
    Molecule mol;
    load("CC ethane", mol);
    EXPECT_STREQ("ethane", mol.name.ptr());
    // White space, here a tab, ends the structure; the name then runs to the end of the line, with
    // the spaces inside it kept.
    load("CC\tethyl group\nnext line", mol);
    EXPECT_STREQ("ethyl group", mol.name.ptr());
    load("CC", mol);
    // An absent name may be an array of size zero or one that holds just the terminator. The size
    // is tested first so that an empty array is not indexed. The molecule had a name from the text
    // before, so this also shows that it is cleared.
    EXPECT_EQ(0, mol.name.size() > 0 ? mol.name[0] : 0);
}

TEST(SmilesLoaderTest, TetrahedralCentres)
{
    struct Case
    {
        const char* text;
        int atom;
        // Neighbour atoms in an order that encodes the handedness; -1 marks the place of an
        // implicit hydrogen or of a missing fourth neighbour.
        int pyramid[4];
    };
    // The implicit hydrogen stands right after the atom the centre was
    // reached from; '@@' swaps the first two places.
    const Case cases[] = {
        {"N[C@H](F)Cl", 1, {3, 2, 0, -1}},
        {"N[C@@H](F)Cl", 1, {2, 3, 0, -1}},
        {"N[C@](F)(Cl)Br", 1, {2, 3, 4, 0}},
        {"[C@H](F)(Cl)Br", 0, {1, 2, 3, -1}},
        {"C[C@](F)Cl", 1, {3, 2, 0, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Molecule mol;
        load(c.text, mol);
        ASSERT_TRUE(mol.stereocenters.exists(c.atom));
        EXPECT_EQ(MoleculeStereocenters::STEREO_ABS, mol.stereocenters.getType(c.atom));
        const int* pyramid = mol.stereocenters.getPyramid(c.atom);
        // Compares the exact sequence, so another listing of the same handedness would fail too.
        EXPECT_EQ((std::vector<int>(c.pyramid, c.pyramid + 4)), (std::vector<int>(pyramid, pyramid + 4)));
    }
}

TEST(SmilesLoaderTest, ChiralAtomWithTwoNeighboursAndOneHydrogenGainsAnExplicitHydrogen)
{
    Molecule mol;
    // The centre has two written neighbours and one hydrogen. The hydrogen becomes a real atom,
    // appended as atom 3 so that the atoms of the text keep their numbers, and the implicit count
    // drops to zero so that it is not counted twice. With three written neighbours, as in
    // "[C@H](F)(Cl)Br", it stays implicit.
    load("[C@H](F)Cl", mol);
    ASSERT_EQ(4, mol.vertexCount());
    EXPECT_EQ(1, mol.getAtomNumber(3));
    EXPECT_NE(-1, mol.findEdgeIndex(0, 3));
    EXPECT_EQ(0, mol.getImplicitH(0));
    EXPECT_TRUE(mol.stereocenters.exists(0));
}

TEST(SmilesLoaderTest, StereoErrorsAndIgnoreErrors)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Five neighbours are too many, one neighbour plus a hydrogen is too few, and two neighbours
    // without a hydrogen leave nothing to define a handedness.
    const Case cases[] = {
        {"[C@](C)(C)(C)(C)C", "too many bonds for chiral atom 0"},
        {"C[C@H]", "only 1 bonds for chiral atom 1"},
        {"C[C@]C", "chirality on atom 1 makes no sense"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string("SMILES loader: ") + c.message, loadError(c.text));

        // The same text once more from a fresh scanner, since the first one has been read. With
        // the option set, the load has to succeed and the impossible centre is left out.
        Molecule mol;
        BufferScanner scanner(c.text);
        SmilesLoader loader(scanner);
        loader.stereochemistry_options.ignore_errors = true;
        loader.loadMolecule(mol);
        EXPECT_EQ(0, mol.stereocenters.size());
    }
}

TEST(SmilesLoaderTest, CisTransFromDirections)
{
    struct Case
    {
        const char* text;
        int parity;
    };
    const Case cases[] = {{"F/C=C/F", 2}, {"F/C=C\\F", 1}, {"F\\C=C\\F", 2}, {"FC=CF", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Molecule mol;
        load(c.text, mol);
        EXPECT_EQ(c.parity, mol.cis_trans.getParity(1));
    }
}

TEST(SmilesLoaderTest, PolymerMarksAreParsed)
{
    BufferScanner scanner("*CC{-}CC{+n}(C)C*");
    SmilesLoader loader(scanner);
    Molecule mol;
    loader.loadMolecule(mol);
    const ObjArray<SmilesLoader::_AtomDesc>& atoms = loader.atomRecords();
    ASSERT_EQ(8, atoms.size());
    // The unit runs from atom 2 to atom 4. Atom 5 belongs to it although it is written after
    // "{+n}", because it is a branch on the closing atom; atom 6 continues the main chain and is
    // outside. The value -1 means no unit.
    const int unit[] = {-1, -1, 0, 0, 0, 0, -1, -1};
    for (int i = 0; i < 8; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(unit[i], atoms[i].polymer_index);
    }
    EXPECT_TRUE(atoms[2].starts_polymer);
    EXPECT_TRUE(atoms[4].ends_polymer);
}

TEST(SmilesLoaderTest, Errors)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Close neighbours in the table show which check answers first. "C1CC" leaves a ring number
    // open and is named by cycle, while "C=1CC" has a bond written at the opening and is reported
    // as a pending bond. A repeat count of 2000 is refused here, whereas a count of 1000 gets past
    // this check in the polymer test. In "C= C" the bond still waits for an atom, so the space is
    // read as part of one.
    const Case cases[] = {
        {"C0CC0", "cycle number 0 is not allowed"},
        {"C%-1C", "cycle number -1 is not allowed"},
        {"C%5", "'%' must be followed by a ring number of two digits, not \"5\""},
        {"C%", "'%' must be followed by a ring number of two digits, not \"\""},
        {"C%x1CC%x1", "'%' must be followed by a ring number of two digits, not \"x1\""},
        {"C=", "unexpected end of input"},
        {"[CH4", "'[' without a ']'"},
        {"C=1CCCC-1", "cycle 1: closing bond description - does not match pending bond description ="},
        {"C/1CCCC/1", "cycle 1: closing bond direction does not match pending bond direction"},
        {"C1CC", "cycle 1 not closed"},
        {"C2CC1CC1", "cycle 2 not closed"},
        {"C=1CC", "probably pending bond 0 not closed"},
        {"[]", "empty atom?"},
        {"C!=C", "'!' is allowed only within queries"},
        {"[!C]", "'!' is allowed only within queries"},
        {"C{-}CC", "polymer not closed"},
        {"C{+n}", "misplaced polymer ending"},
        {"C{-}C{-}", "nested polymers not allowed"},
        {"C{+r}", "ring repeating units not supported"},
        {"C{-", "unclosed curly brace"},
        {"C{-}C{+nn=-3}", "invalid polymer repeat count: -3"},
        {"C{-}C{+nn=2000}", "invalid polymer repeat count: 2000"},
        {"[#200]", "bad element number: 200"},
        {"[#0]", "bad element number: 0"},
        {"C)C", "unexpected ')'"},
        {"(C)", "probably misplaced '('"},
        // Parentheses left open, also where white space ends the text, and
        // parentheses that hold no atom to return to.
        {"C(C", "branch not closed"},
        {"CC(C(C)C", "branch not closed"},
        {"C(C CC", "branch not closed"},
        {"C(", "branch not closed"},
        {"C(..)", "probably misplaced '('"},
        {"C(.C.)(C)", "probably misplaced '('"},
        {"[C;N]", "';' is allowed only for query molecules"},
        {"[C,N]", "',' is allowed only for query molecules"},
        {"[C&N]", "'&' is allowed only for query molecules"},
        {"C;C", "';' is allowed only within queries"},
        {"C~C", "'~' any bond is allowed only for queries"},
        {"C@C", "'@' ring bond is allowed only for queries"},
        {"C?C", "Character #63 is unexpected during bond parsing"},
        {"C/\\C", "Specificiation of both cis- and trans- bond restriction is not supported yet."},
        {"[$(CC)]", "recursive SMARTS is allowed only for queries"},
        {"[$C]", "'$' must be followed by '('"},
        {"[$(C,C)C]", "recursive SMARTS is allowed only for queries"},
        {"[A]", "'A' specifier is allowed only for query molecules"},
        {"[D2]", "'D' specifier is allowed only for query molecules"},
        {"[X]", "'X' specifier is allowed only for query molecules"},
        {"[a]", "'a' specifier is allowed only for query molecules"},
        {"[r5]", "'r' specifier is allowed only for query molecules"},
        {"[v4]", "'v' specifier is allowed only for query molecules"},
        {"[x2]", "'x' specifier is allowed only for query molecules"},
        {"[h]", "'h' specifier is not supported"},
        {"[ta]", "invalid character within atom description: 't'"},
        {"[q]", "unrecognized lowercase symbol: q"},
        {"[C^]", "invalid character within atom description: '^'"},
        {"[CN]", "two element labels for one atom"},
        {"[C:?1]", "ignorable AAM numbers are allowed only for queries"},
        {"[R]", "atom without a label"},
        {"H", "atom without a label"},
        {"C= C", "invalid character within atom description: ' '"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The whole message is compared, so rewording an error in the loader means changing the
        // table as well.
        EXPECT_EQ(std::string("SMILES loader: ") + c.message, loadError(c.text));
    }
    // Errors of the scanner's number readers and of the element table pass through.
    for (const char* text : {"[#]", "[Q]", "[C:]"})
    {
        SCOPED_TRACE(text);
        // Just the presence of an error is required, because the wording comes from outside the
        // loader.
        EXPECT_NE("", loadError(text));
    }
}

TEST(SmilesLoaderTest, MismatchedRingTextsWithTheOptionKeepTheOpeningOrder)
{
    // The option lets both kinds of disagreement through, in bond order as well as in direction,
    // although its name speaks of direction alone.
    EXPECT_EQ("", loadError("C=1CCCC-1", true));
    EXPECT_EQ("", loadError("C/1CCCC/1", true));
    Molecule mol;
    BufferScanner scanner("C=1CCCC-1");
    SmilesLoader loader(scanner);
    loader.ignore_closing_bond_direction_mismatch = true;
    loader.loadMolecule(mol);
    // The '=' of the opening wins over the '-' of the closing, so the order is 2.
    EXPECT_EQ(2, mol.getBondOrder(mol.findEdgeIndex(0, 4)));
}

TEST(SmilesLoaderTest, ReusedLoaderStartsEachTextAfresh)
{
    // One scanner holds two texts separated by a space: "C(C", which leaves a branch open, and
    // "C)C", which closes one that was never opened.
    BufferScanner scanner("C(C C)C");
    SmilesLoader loader(scanner);
    Molecule mol;
    loader.inside_reaction_smiles = true; // no name: the next text stays on the scanner
    try
    {
        loader.loadMolecule(mol);
        // Fails the test at once and leaves it, so the second part does not run on a scanner whose
        // position is unknown.
        FAIL() << "no error";
    }
    catch (SmilesLoader::Error& e)
    {
        EXPECT_STREQ("SMILES loader: branch not closed", e.message());
    }
    // The failed text's open branch does not carry over.
    scanner.skip(1);
    try
    {
        loader.loadMolecule(mol);
        FAIL() << "no error";
    }
    catch (SmilesLoader::Error& e)
    {
        // Had the first text's branch been kept, this parenthesis would have closed it and the
        // text would have loaded.
        EXPECT_STREQ("SMILES loader: unexpected ')'", e.message());
    }
}

TEST(SmilesLoaderTest, ExtendedBlockRadicalsLabelsHighlightsAndCoordinates)
{
    Molecule mol;
    load("CC |^1:0,1| ethane", mol);
    // Radical number 1 in the block is stored as 2 in the molecule, and the text after the closing
    // '|' is still taken as the name.
    EXPECT_EQ(2, mol.getAtomRadical(0));
    EXPECT_EQ(2, mol.getAtomRadical(1));
    EXPECT_STREQ("ethane", mol.name.ptr());

    // Labels are matched to atoms by position between the semicolons, and an empty one leaves its
    // atom as it was: atom 0 stays a carbon and atom 1 becomes "Pol".
    load("CCC |$;Pol;$|", mol);
    EXPECT_FALSE(mol.isPseudoAtom(0));
    ASSERT_TRUE(mol.isPseudoAtom(1));
    EXPECT_STREQ("Pol", mol.getPseudoAtom(1));

    // The ending "_e" is taken off, so the label kept is "Q".
    load("CC |$Q_e;$|", mol);
    ASSERT_TRUE(mol.isPseudoAtom(0));
    EXPECT_STREQ("Q", mol.getPseudoAtom(0));

    load("[*]C |$_R1,_R2;$|", mol);
    // Two R-site names on one atom are combined: bit 0 and bit 1 give 3.
    EXPECT_EQ(3u, mol.getRSiteBits(0));

    // A comma separates numbers within a section as well as sections from one another. After
    // "ha:0,2," the letters "hb" show that a new section starts, with bonds in place of atoms.
    load("CCC |ha:0,2,hb:1|", mol);
    EXPECT_TRUE(mol.isAtomHighlighted(0));
    EXPECT_FALSE(mol.isAtomHighlighted(1));
    EXPECT_TRUE(mol.isAtomHighlighted(2));
    EXPECT_TRUE(mol.isBondHighlighted(1));

    // Entries "x,y,z", "x,y," and "x,y" are all read.
    load("CCC |(1.5,2,3;4,5,;-1,0.5)|", mol);
    EXPECT_FLOAT_EQ(1.5f, mol.getAtomXyz(0).x);
    EXPECT_FLOAT_EQ(3.0f, mol.getAtomXyz(0).z);
    EXPECT_FLOAT_EQ(5.0f, mol.getAtomXyz(1).y);
    EXPECT_FLOAT_EQ(0.0f, mol.getAtomXyz(1).z);
    EXPECT_FLOAT_EQ(-1.0f, mol.getAtomXyz(2).x);
    EXPECT_FLOAT_EQ(0.5f, mol.getAtomXyz(2).y);
    // Writers and the coordinate record take the coordinates as given.
    EXPECT_TRUE(mol.has_xyz);
    load("CCC", mol);
    // The flag does not survive a reload with a text that has no coordinates.
    EXPECT_FALSE(mol.has_xyz);

    // Sections this reader does not know pass without effect.
    load("C.C |f:0.1| name", mol);
    EXPECT_EQ(2, mol.vertexCount());
    EXPECT_STREQ("name", mol.name.ptr());

    load("CCC |wU:1.0,wD:1.0,r|", mol);
    EXPECT_EQ(3, mol.vertexCount());
}

TEST(SmilesLoaderTest, ExtendedBlockStereoSections)
{
    struct Case
    {
        const char* text;
        int type, group;
    };
    // The number before the colon is the group and the one after it the atom. A bare 'r' puts the
    // centre into AND group 1, but an 'a' section after it makes it absolute again with group 0.
    // When two sections name the same atom the later one holds, and a trailing comma is accepted.
    // The 'w' section creates a centre of unknown configuration where the text has no '@'.
    const Case cases[] = {
        {"N[C@H](F)Cl |&1:1|", MoleculeStereocenters::STEREO_AND, 1},
        {"N[C@H](F)Cl |o2:1|", MoleculeStereocenters::STEREO_OR, 2},
        {"N[C@H](F)Cl |r|", MoleculeStereocenters::STEREO_AND, 1},
        {"N[C@H](F)Cl |r,a:1|", MoleculeStereocenters::STEREO_ABS, 0},
        {"N[C@H](F)Cl |o1:1,&2:1,|", MoleculeStereocenters::STEREO_AND, 2},
        {"NC(F)Cl |w:1|", MoleculeStereocenters::STEREO_ANY, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Molecule mol;
        load(c.text, mol);
        ASSERT_TRUE(mol.stereocenters.exists(1));
        EXPECT_EQ(c.type, mol.stereocenters.getType(1));
        EXPECT_EQ(c.group, mol.stereocenters.getGroup(1));
    }

    // Atom 1 sits on a double bond, so the mark goes to that bond, which is also number 1, and no
    // stereocenter is made.
    Molecule mol;
    load("CC=CC |w:1|", mol);
    EXPECT_TRUE(mol.cis_trans.isIgnored(1));
    EXPECT_EQ(0, mol.stereocenters.size());

    // An 'a' section needs a centre that already exists and does not create one, unlike 'w', which
    // refuses just the atoms that cannot be one.
    EXPECT_EQ("SMILES loader: atom 1 is not a stereocenter", loadError("NC(F)Cl |a:1|"));
    EXPECT_EQ("SMILES loader: chirality not possible on atom #0", loadError("CC |w:0|"));
    {
        BufferScanner scanner("NC(F)Cl |a:1|");
        SmilesLoader loader(scanner);
        loader.stereochemistry_options.ignore_errors = true;
        loader.loadMolecule(mol);
        EXPECT_EQ(0, mol.stereocenters.size());
    }
}

TEST(SmilesLoaderTest, ExtendedBlockRingCisTrans)
{
    struct Case
    {
        const char* text;
        int parity;
    };
    // Record 7 is the double bond 7-8; the substituents are atoms 6 and 0.
    const Case cases[] = {{"C1CCCCCCC=C1 |c:7|", 1}, {"C1CCCCCCC=C1 |t:7|", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Molecule mol;
        load(c.text, mol);
        EXPECT_EQ(c.parity, mol.cis_trans.getParity(7));
    }

    // Neither end of this double bond has a substituent to measure the configuration from, so the
    // mark is refused.
    EXPECT_NE("", loadError("C=C |c:0|"));

    // A configuration declared unknown stays unknown, before or after the
    // mark: no parity without substituents behind it.
    for (const char* text : {"C1CCCCCCC=C1 |w:7,c:7|", "C1CCCCCCC=C1 |c:7,w:7|", "C=C |w:0,c:0|"})
    {
        SCOPED_TRACE(text);
        Molecule unknown;
        load(text, unknown);
        // "C=C" has a single bond, number 0; in the two ring texts the double bond is number 7.
        int bond = unknown.edgeCount() == 1 ? 0 : 7;
        EXPECT_EQ(0, unknown.cis_trans.getParity(bond));
        EXPECT_TRUE(unknown.cis_trans.isIgnored(bond));
    }

    Molecule mol;
    BufferScanner scanner("C=C |c:0|");
    SmilesLoader loader(scanner);
    // With this option the mark that was refused above is dropped, and the bond is left without a
    // parity.
    loader.ignore_cistrans_errors = true;
    loader.loadMolecule(mol);
    EXPECT_EQ(0, mol.cis_trans.getParity(0));
}

// A label is kept as a C string: one holding a zero byte is refused, not
// cut short into another label.
TEST(SmilesLoaderTest, LabelWithZeroByte)
{
    struct Case
    {
        // Held as std::string because a C string would end at the zero byte; for the same reason
        // the cases cannot go through loadError.
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {std::string("C |$Q_e") + '\0' + "$|", "SMILES loader: the label of atom 0 holds a zero byte"},
        {std::string("CC |$;") + '\0' + "A$|", "SMILES loader: the label of atom 1 holds a zero byte"},
        // Outside a label the byte is text of no section, passed over.
        {std::string("C |") + '\0' + "$Q$|", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        Molecule mol;
        // The length is passed explicitly so that the scanner reads past the zero byte.
        BufferScanner scanner(c.text.data(), (int)c.text.size());
        std::string error;
        try
        {
            SmilesLoader(scanner).loadMolecule(mol);
        }
        catch (Exception& e)
        {
            error = e.message();
        }
        EXPECT_EQ(c.message, error);
    }
}

TEST(SmilesLoaderTest, ExtendedBlockErrors)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Labels have to match the atoms in number: "$A$" gives one for three atoms, and in "$A;B;$"
    // the second semicolon announces a third label for two atoms. Indices are checked against the
    // molecule just read, so bond 1 is out of range in "CC", which has bond 0 alone. Attachment
    // point orders 0 and 256 lie just outside the accepted range.
    const Case cases[] = {
        {"CCC |$A$|", "only 1 atoms found in pseudo-atoms $...$ block"},
        {"CC |$A;B;$|", "extra ';' in pseudo-atoms $...$ block"},
        {"CC |$A;B", "end of input while reading $...$ block"},
        {"CC |^2:0|", "unsupported radical number: 2"},
        {"CC |^1,0|", "colon expected after radical number"},
        {"C |ha:2000000000|", "atom number 2000000000 is out of range"},
        {"CC |^1:0,5|", "atom number 5 is out of range"},
        {"CC |hb:1|", "bond number 1 is out of range"},
        {"CC |c:3|", "bond number 3 is out of range"},
        {"CC |hc:0|", "expected 'a' or 'b' after 'h', got 'c'"},
        {"CC |ha0|", "colon expected after 'ha'"},
        {"CC |w0|", "colon expected after 'w'"},
        {"CC |a0|", "colon expected after 'a'"},
        {"CC |o1,0|", "colon expected after 'o'"},
        {"CC |&1,0|", "colon expected after '&'"},
        {"CC |t,0|", "colon expected after 't' identifier"},
        {"CC |(1;2)|", "expected comma after X coordinate"},
        {"CC |(1,2x;2,3)|", "expected comma after Y coordinate"},
        {"CC |(1,2,3,2,3)|", "expected ';' after coordinates"},
        {"CC |(1,2;2,3;|", "expected ')' after coordinates"},
        {"N[C@H](F)Cl |w:1|", "atom 1 is already a stereocenter"},
        {"*C |$_AP0;$|", "invalid attachment point order: 0"},
        {"*C |$_AP256;$|", "invalid attachment point order: 256"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string("SMILES loader: ") + c.message, loadError(c.text));
    }
    // The text ends before the closing '|', wherever in a section that is;
    // the scanner's other refusals pass through.
    for (const char* text : {"CC |", "CC |^1:0", "CC |^", "CC |ha:0,", "CC |ha", "CC |(1,2,3"})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ("SMILES loader: the text ends inside the extended block (no closing '|')", loadError(text));
    }
    // The group number is missing after 'o'. The scanner's number reader raises this error, so the
    // message carries the scanner's prefix and not the loader's.
    EXPECT_EQ("scanner: readUnsigned(): no digits", loadError("CC |o:0|"));
}

TEST(SmilesLoaderTest, AttachmentPointLabelsMarkTheNeighbours)
{
    Molecule mol;
    // The label stands on the star, atom 4, but the attachment point is recorded on its neighbour,
    // atom 3. The query for a second point of order 1 returns -1, which ends the list.
    load("CCCC* |$;;;;_AP1$|", mol);
    EXPECT_EQ(3, mol.getAttachmentPoint(1, 0));
    EXPECT_EQ(-1, mol.getAttachmentPoint(1, 1));
}

TEST(SmilesLoaderTest, DeepBranchesAndLongChainsDoNotRecurse)
{
    // Builds 20000 branches nested in one another and then closes them together. A reader that
    // called itself for each branch could exhaust the stack; the flat chain of 50000 atoms does
    // the same for steps from atom to atom.
    std::string text = "C";
    for (int i = 0; i < 20000; i++)
        text += "(C";
    text += std::string(20000, ')');
    Molecule mol;
    load(text.c_str(), mol);
    EXPECT_EQ(20001, mol.vertexCount());

    std::string chain(50000, 'C');
    load(chain.c_str(), mol);
    EXPECT_EQ(50000, mol.vertexCount());
}

// Mutated texts either load or raise a toolkit error: nothing else escapes,
// and the sanitizer build sees no fault.
TEST(SmilesLoaderTest, MutatedTextsFailCleanly)
{
    const char* seeds[] = {
        "C1CC1",       "c1ccccc1C(=O)[O-]", "[13CH4]",        "N[C@@H](F)C/C=C\\F", "*CC{-}CC{+nn=3}C*",
        "C=1CC=2CC=1CC=2", "CC |^1:0,1|",   "CCC |$;Pol;$|",  "CC |(1,2,;3,4)|",     "[*:2]CC ethane",
    };
    const char alphabet[] = "CcNnOo[]()=#-/\\%0123456789.{}+*@:;,&$|^Hh!~ ";
    // A fixed start value makes the sequence of edits identical in each run, so a failing round
    // can be repeated. The multiplication may overflow, which is defined for unsigned numbers.
    unsigned int state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        // Uses the upper bits because the low bits of such a generator repeat after short periods;
        // the result lies between 0 and 32767.
        return (state >> 16) & 0x7fff;
    };
    int failures = 0;
    for (int round = 0; round < 20000; round++)
    {
        std::string text = seeds[round % (sizeof(seeds) / sizeof(seeds[0]))];
        int edits = 1 + next() % 4;
        for (int e = 0; e < edits; e++)
        {
            // Leaves out the terminating zero of the array, so an edit cannot cut the text short.
            char c = alphabet[next() % (sizeof(alphabet) - 1)];
            // The position may equal the length, which is valid for an insertion at the end.
            // Replacing and erasing need an existing character and therefore test it first.
            size_t pos = next() % (text.size() + 1);
            switch (next() % 3)
            {
            case 0:
                text.insert(pos, 1, c);
                break;
            case 1:
                if (pos < text.size())
                    text[pos] = c;
                break;
            default:
                if (pos < text.size())
                    text.erase(pos, 1);
            }
        }
        Molecule mol;
        BufferScanner scanner(text.c_str());
        SmilesLoader loader(scanner);
        try
        {
            loader.loadMolecule(mol);
        }
        catch (Exception&)
        {
            failures++;
        }
    }
    // Makes sure the edits really produced refused texts; otherwise the error paths would not have
    // been exercised.
    EXPECT_GT(failures, 0);
}

TEST(SmilesLoaderTest, PolymerUnitsBecomeSGroups)
{
    Molecule mol;
    // Seven atoms in all, with atoms 2, 3 and 4 between the two marks forming the unit. The stars
    // at both ends stay outside it.
    load("*CC{-}CC{+n}C*", mol);
    ASSERT_EQ(1, mol.sgroups.getSGroupCount(SGroup::SG_TYPE_SRU));
    // The cast is valid because the group was requested by the matching type.
    RepeatingUnit& unit = static_cast<RepeatingUnit&>(mol.sgroups.getSGroup(0, SGroup::SG_TYPE_SRU));
    EXPECT_EQ(2, unit.connectivity);
    EXPECT_EQ((std::vector<int>{2, 3, 4}), std::vector<int>(unit.atoms.ptr(), unit.atoms.ptr() + unit.atoms.size()));
    EXPECT_EQ(2, unit.bonds.size());
    EXPECT_EQ(2, unit.brackets.size());
    EXPECT_EQ(7, mol.vertexCount());

    // Open ends get a star atom each, outside the unit.
    load("C{-}C{+n}", mol);
    ASSERT_EQ(4, mol.vertexCount());
    for (int star : {2, 3})
    {
        ASSERT_TRUE(mol.isPseudoAtom(star));
        EXPECT_STREQ("*", mol.getPseudoAtom(star));
    }
    EXPECT_NE(-1, mol.findEdgeIndex(0, 2));
    EXPECT_NE(-1, mol.findEdgeIndex(1, 3));
    EXPECT_EQ(2, mol.sgroups.getSGroup(0).atoms.size());

    // A repeat count makes a multiple group whose copies are chained end to
    // start, the last one bonded to what followed the unit.
    load("CC{-}CC{+nn=3}O", mol);
    ASSERT_EQ(11, mol.vertexCount());
    EXPECT_EQ(10, mol.edgeCount());
    ASSERT_EQ(1, mol.sgroups.getSGroupCount(SGroup::SG_TYPE_MUL));
    MultipleGroup& group = static_cast<MultipleGroup&>(mol.sgroups.getSGroup(0, SGroup::SG_TYPE_MUL));
    EXPECT_EQ(3, group.multiplier);
    EXPECT_EQ(9, group.atoms.size());
    EXPECT_EQ((std::vector<int>{1, 2, 3}),
              std::vector<int>(group.parent_atoms.ptr(), group.parent_atoms.ptr() + group.parent_atoms.size()));
    // Atom 4 is the oxygen. Its bond has moved from atom 3, the end of the first copy, to the end
    // of the last copy, so it still has one bond.
    EXPECT_EQ(-1, mol.findEdgeIndex(3, 4));
    EXPECT_EQ(1, mol.getVertex(4).degree());
    int chain_ends = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.getVertex(v).degree() == 1)
            chain_ends++;
    EXPECT_EQ(2, chain_ends);

    // Four units in a row: the oxygen is reached from the first carbon.
    load("CC{-}CC{+nn=4}O", mol);
    ASSERT_EQ(14, mol.vertexCount());
    EXPECT_EQ(13, mol.edgeCount());
    // Walks the chain from atom 0 by going to the neighbour it did not come from. Fourteen atoms
    // in a row are 13 steps; a copy linked in the wrong place would change that number. The limit
    // of 20 ends the walk if the bonds form a cycle.
    int previous = -1, current = 0, steps = 0;
    while (current != 4 && steps < 20)
    {
        const Vertex& vertex = mol.getVertex(current);
        int next = -1;
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            if (vertex.neiVertex(j) != previous)
                next = vertex.neiVertex(j);
        ASSERT_NE(-1, next);
        ASSERT_LE(vertex.degree(), 2);
        previous = current;
        current = next;
        steps++;
    }
    EXPECT_EQ(13, steps);

    // The copies may not take the molecule past the atom limit of one
    // structure.
    std::string big = "C{-}" + std::string(200, 'C') + "{+nn=1000}";
    EXPECT_EQ("SMILES loader: the structure has more than 100000 atoms, the limit of one structure",
              loadError(big.c_str()));
    // The ring bond joins atom 2, in the middle of the unit, to atom 5 outside it. It leaves the
    // unit from neither its first nor its last atom, which the conversion cannot express.
    EXPECT_EQ("SMILES loader: internal: unknown bond going from sgroup", loadError("CC{-}C1CC{+n}C1"));
}

TEST(SmilesLoaderTest, AttachmentPlaceholdersAreRemovedAtTheBlockEnd)
{
    Molecule mol;
    // The highlight section still counts the placeholder (atom 4).
    load("CCCC* |$;;;;_AP1$,ha:4,3|", mol);
    EXPECT_EQ(4, mol.vertexCount());
    EXPECT_EQ(3, mol.getAttachmentPoint(1, 0));
    EXPECT_TRUE(mol.isAtomHighlighted(3));
    EXPECT_EQ(3, mol.edgeCount());
    EXPECT_EQ("SMILES loader: invalid attachment point order: 256", loadError("CC* |$;;_AP256$|"));
}

// The bond of an "_AP" placeholder becomes its neighbour's attachment
// point, which holds the place of that bond: the neighbour keeps the
// hydrogens its text gave, or finds them with the attachment point counted,
// and takes none for the placeholder's bond.
TEST(SmilesLoaderTest, AttachmentPlaceholdersLeaveTheirNeighboursHydrogens)
{
    struct Case
    {
        const char* text;
        int atom;
        int hydrogens;
    };
    // The attachment point counts as a bond. In "[*:1]CC" the neighbour has one carbon and one
    // attachment point, so 4 - 2 leaves two hydrogens; with two placeholders in "CC(*)*" it is 4 -
    // 3 = 1. Hydrogens given in brackets stay as written, as in "[SH2]". The texts with "%91" bond
    // the placeholder through a ring number across a dot.
    const Case cases[] = {
        {"*SC |$_AP1;;$|", 0, 0},
        {"[*:1]SC |$_AP1;;\016$|", 0, 0},
        {"CS* |$;;_AP1$|", 1, 0},
        {"[*:1]CC |$_AP1;;$|", 0, 2},
        {"CC(*)* |$;;_AP1;_AP2$|", 1, 1},
        {"[SH2]%91*.[*:1]%91 |$;X;_AP1$|", 0, 2},
        {"*[NH]C |$_AP1;;$|", 0, 1},
        {"C[N+]([*:1])(C)C |$;;_AP1;;$|", 1, 0},
        {"*c1ccccc1 |$_AP1;;;;;;$|", 0, 0},
        {"c1%91ccccc1.[*:1]%91 |$;;;;;;_AP1$|", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Molecule mol;
        load(c.text, mol);
        // Counts along the atoms that remain, so case atom 0 means the first survivor even where
        // the placeholder was written first.
        int atom = mol.vertexBegin();
        for (int i = 0; i < c.atom; i++)
            atom = mol.vertexNext(atom);
        // Without an attachment point the case would not have tested the removal at all.
        EXPECT_LT(0, mol.attachmentPointCount());
        EXPECT_EQ(c.hydrogens, mol.getImplicitH(atom));
        // Taking away the placeholder's bond must not leave an open valence that is then read as a
        // radical.
        EXPECT_EQ(0, mol.getAtomRadical(atom));
        EXPECT_NO_THROW(Molecule::checkForConsistency(mol));
    }
}

TEST(SmilesLoaderTest, CoordinatesMarkWedges)
{
    Molecule mol;
    // The text gives a handedness and flat coordinates but no bond directions. These have to be
    // derived from the two together, and one marked bond is enough to show the centre.
    load("N[C@@H](F)Cl |(0,1,;0,0,;-0.87,-0.5,;0.87,-0.5,)|", mol);
    ASSERT_TRUE(mol.stereocenters.exists(1));
    int wedges = 0;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.getBondDirection(e) != 0)
            wedges++;
    EXPECT_EQ(1, wedges);
}
