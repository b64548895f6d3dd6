// The reaction SMILES writers: the plain writer's text and extended block,
// reading back what it wrote, and the canonical writer's independence of
// storage order, grouping and map numbers.
#include <gtest/gtest.h>

#include "formats/canonical_smiles_saver.h"
#include "io/output.h"
#include "reaction/canonical_rsmiles_saver.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rsmiles_saver.h"
#include "reaction/tests/reaction_test_util.h"

using namespace tarvic;
using namespace tarvic::reaction_test;

namespace
{

// The role of the object passed in picks the loader call, so one helper fills plain and query
// reactions alike. The loader keeps its default modes: a text that must be read with smarts_mode
// needs its own loader, as in the read-back of QueryReactions.
void loadRxn(const char* text, BaseReaction& rxn)
{
    BufferScanner scanner(text);
    RSmilesLoader loader(scanner);
    if (rxn.isQueryReaction())
        loader.loadQueryReaction(rxn.asQueryReaction());
    else
        loader.loadReaction(rxn.asReaction());
}

std::string save(BaseReaction& rxn)
{
    Array<char> buf;
    ArrayOutput out(buf);
    RSmilesSaver saver(out);
    if (rxn.isQueryReaction())
        saver.saveQueryReaction(rxn.asQueryReaction());
    else
        saver.saveReaction(rxn.asReaction());
    // The length is taken from the buffer, since the writer adds no terminating zero, and a null
    // pointer is replaced because std::string must not be built from one.
    return std::string(buf.ptr() != nullptr ? buf.ptr() : "", buf.size());
}

std::string saveCanonical(Reaction& rxn)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CanonicalRSmilesSaver saver(out);
    saver.saveReaction(rxn);
    return std::string(buf.ptr() != nullptr ? buf.ptr() : "", buf.size());
}

// One load followed by one save, so an expected text shows both what the writer keeps and what it
// drops, such as the reaction name.
std::string rewrite(const char* text)
{
    Reaction rxn;
    loadRxn(text, rxn);
    return save(rxn);
}

std::string canonical(const char* text)
{
    Reaction rxn;
    loadRxn(text, rxn);
    return saveCanonical(rxn);
}

} // namespace

TEST(RSmilesSaverTest, TextAndBlock)
{
    struct Case
    {
        const char* text;
        const char* written;
    };
    // Numbers in the block run over the whole reaction. In the "&5:1" case each molecule has four
    // atoms, so the product's centre is atom 1 + 4 = 5; once the reactant's centre has a group
    // entry, that ungrouped centre is listed as "a:5". The writer puts O before N, which swaps two
    // neighbours and so turns "@" into "@@" without changing the centre. A "$...$" list has one
    // entry per atom, empty ones included, hence "$A;;$" for three atoms.
    const Case cases[] = {
        {">>", ">>"},
        {"CC>>CC", "CC>>CC"},
        {"C>O>N", "C>O>N"},
        {"C.O.N>>CO |f:0.1|", "C.O.N>>CO |f:0.1|"},
        {"C.O.N>>S.P.Cl |f:1.2,3.4.5|", "C.O.N>>S.P.Cl |f:1.2,3.4.5|"},
        {"[CH3:1][OH:2]>>[CH2:1]=[O:2]", "[CH3:1][OH:2]>>[CH2:1]=[O:2]"},
        {"C.O>>CO |ha:2|", "C.O>>CO |ha:2|"},
        {"CC>>CC |hb:0|", "CC>>CC |hb:0|"},
        {"C>>C reaction name", "C>>C"},
        // Abs centres alone need no entry; and groups are numbered from 1.
        {"C[C@H](N)O>>C[C@@H](N)O", "C[C@@H](O)N>>C[C@H](O)N"},
        {"C[C@H](N)O>>C[C@@H](N)O |&5:1|", "C[C@@H](O)N>>C[C@H](O)N |&1:1,a:5|"},
        {"C[C@H](N)O>>C[C@@H](N)O |o7:1,5|", "C[C@@H](O)N>>C[C@H](O)N |o1:1,5|"},
        // A radical, then a pseudo atom: one radical entry.
        {"C.C>>C |^1:0,$;Zz;$|", "[CH3].*>>C |^1:0,$;Zz;$|"},
        {"[*]C>>C |$_R2;;$|", "[*]C>>C |$_R2;;$|"},
        {"*C>>C", "*C>>C |$A;;$|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.written, rewrite(c.text));
    }
}

// A double bond in a ring of eight or more atoms keeps its configuration
// in the block, numbered reaction-wide in written order; a smaller ring
// fixes it and needs no entry.
TEST(RSmilesSaverTest, RingCisTrans)
{
    struct Case
    {
        const char* text;
        const char* written;
    };
    // In the two-ring product case CC holds bond 0 and the first ring bonds 1 to 9, so its double
    // bond, the fifth written, is 1 + 4 = 5. The second ring starts at bond 10 and gives 10 + 4 =
    // 14. The "c:" entry comes before "t:" whatever the bond numbers. In the last case the chain
    // bond keeps its slashes, while the ring bond has no configuration to record.
    const Case cases[] = {
        {"C1CCC/C=C/CCC1>>C1CCCCCCC1", "C1CCCC=CCCC1>>C1CCCCCCC1 |t:4|"},
        {"C1CCC/C=C\\CCC1>>C1CCCCCCC1", "C1CCCC=CCCC1>>C1CCCCCCC1 |c:4|"},
        {"CC>>C1CCC/C=C/CCC1.C1CCC/C=C\\CCC1", "CC>>C1CCCC=CCCC1.C1CCCC=CCCC1 |c:14,t:5|"},
        {"C>C1CCC/C=C/CCC1>C", "C>C1CCCC=CCCC1>C |t:4|"},
        {"C1CCC/C=C/CCC1.O>>C |f:0.1|", "C1CCCC=CCCC1.O>>C |f:0.1,t:4|"},
        {"C1CCCCCCC=C1>>C |t:7,ha:0|", "C1C=CCCCCCC1>>C |t:1,ha:0|"},
        {"C1CC/C=C/CC1>>C", "C1CCC=CCC1>>C"},
        {"C/C=C/C>>C1CCCCCCC=C1", "C/C=C/C>>C1C=CCCCCCC1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.written, rewrite(c.text));
    }
}

// Every molecule read back from the written text has the canonical SMILES
// of the molecule written, ring configurations included.
TEST(RSmilesSaverTest, RingCisTransReadsBack)
{
    const char* const cases[] = {
        "C1CCC/C=C/CCC1>>C1CCCCCCC1",
        "C1CCC/C=C\\CCC1>>C1CCCCCCC1",
        "CC>>C1CCC/C=C/CCC1.C1CCC/C=C\\CCC1",
        "C/C=C/C1CCCCC/C=C\\CCCCC1>O>C1CCCCC/C=C/C=C\\CCCC1",
    };
    // Molecules are joined in index order, one per line, so the comparison also fails if a
    // molecule moves to another place or is lost.
    auto canonicalMolecules = [](Reaction& rxn) {
        std::string out;
        for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
        {
            Array<char> buf;
            ArrayOutput output(buf);
            CanonicalSmilesSaver(output).saveMolecule(rxn.getMolecule(i));
            out += std::string(buf.ptr() != nullptr ? buf.ptr() : "", buf.size()) + "\n";
        }
        return out;
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        Reaction rxn;
        loadRxn(text, rxn);
        std::string written = save(rxn);
        SCOPED_TRACE(written);
        Reaction back;
        loadRxn(written.c_str(), back);
        std::string expected = canonicalMolecules(rxn);
        // Each input has a ring configuration, which canonical SMILES puts in a "|...|" block.
        // Without this check, two texts that had both lost the configuration would still compare
        // equal.
        EXPECT_NE(std::string::npos, expected.find("|"));
        EXPECT_EQ(expected, canonicalMolecules(back));
    }
}

// Same-numbered groups of different molecules share one entry.
TEST(RSmilesSaverTest, StereoGroupsAcrossMolecules)
{
    Reaction rxn;
    // Each molecule has four atoms, so the centres are 1, 4 + 1 = 5 and 8 + 1 = 9. Groups 3 and 4
    // come out renumbered as 1 and 2, and the first still spans both sides of the reaction.
    loadRxn("C[C@H](N)O>>C[C@@H](N)O.C[C@H](N)S |&3:1,5,&4:9|", rxn);
    EXPECT_EQ("C[C@@H](O)N>>C[C@H](O)N.C[C@@H](S)N |&1:1,5,&2:9|", save(rxn));
}

TEST(RSmilesSaverTest, WriterErrors)
{
    Reaction rxn;
    loadRxn("C>>C |$;Zz$|", rxn);
    // The label is set directly on the molecule because a '$' in the reaction text would end the
    // label list while loading.
    rxn.getMolecule(1).setPseudoAtom(0, "a$b");
    EXPECT_EQ("SMILES saver: '$' not allowed inside pseudo-atom", errorOf([&] { save(rxn); }));
}

TEST(RSmilesSaverTest, QueryReactions)
{
    QueryReaction query;
    loadRxn("[C,N:1][OH:2]>>[C,N:1]=[O:2] |ha:0|", query);
    Array<char> buf;
    ArrayOutput out(buf);
    RSmilesSaver saver(out);
    // The atom list is the first atom of the text, so the writer refuses it before anything
    // reaches the buffer.
    EXPECT_EQ("SMILES saver: atom list can be used only with smarts_mode",
              errorOf([&] { saver.saveQueryReaction(query); }));
    // Text written before the failure stays.
    EXPECT_EQ(0, buf.size());

    // The saver and its output are used again after the exception; only the buffer is emptied and
    // the mode changed.
    buf.clear();
    saver.smarts_mode = true;
    saver.saveQueryReaction(query);
    // The text is taken through a C string pointer below, so the buffer needs a terminating zero.
    buf.push(0);
    std::string text = buf.ptr();
    QueryReaction back;
    BufferScanner scanner(text.c_str());
    RSmilesLoader loader(scanner);
    loader.smarts_mode = true;
    loader.loadQueryReaction(back);
    // The writer may reorder atoms and neighbours, so the two reactions are compared through a
    // description that does not depend on order.
    EXPECT_EQ(describeUnordered(query), describeUnordered(back)) << text;
}

// What the writer writes reads back with the same roles, atoms, bonds,
// mapping numbers, stereo types, radicals, labels and highlighting.
TEST(RSmilesSaverTest, ReadBackGivesTheSameReaction)
{
    // The third case has four molecules of four atoms, so "w:13" marks the second carbon of the
    // last one, 12 + 1. In the fourth, the reactants hold atoms 0 to 3 and bonds 0 to 2, so "ha:4"
    // is the product's first atom and "hb:4" its second bond.
    const char* const cases[] = {
        "C.O>N>CO",
        "[CH3:1][OH:2].[Na+:3]>>[CH2:1]=[O:2].[Na+:3] |f:0.1|",
        "C[C@H](N)O.C[C@H](S)O>>C[C@@H](N)O.CC(F)Cl |&2:1,o5:5,w:13|",
        "C1CC1.C>>C1CC1C |^4:0,^1:3,ha:4,hb:4|",
        "C.C.C>>CC.O |f:0.2,$Zz;;Y;;;$|",
        "[*]C>>[*]CC |$_R1;;_R3;;$|",
        "C.*>>C",
        "c1ccccc1>>C1CCCCC1",
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        Reaction rxn;
        loadRxn(text, rxn);
        std::string written = save(rxn);
        SCOPED_TRACE(written);
        Reaction back;
        loadRxn(written.c_str(), back);
        EXPECT_EQ(describeUnordered(rxn), describeUnordered(back));
    }
}

TEST(CanonicalRSmilesSaverTest, OneTextForEveryOrderAndGrouping)
{
    struct Case
    {
        const char* a;
        const char* b;
    };
    // Each pair differs in one or more things the canonical text must not show: the order of
    // components or atoms, the split of a side into molecules, the map numbers chosen, or the
    // name.
    const Case cases[] = {
        {"O.C>>CO", "C.O>>CO"},
        {"C.O>>CO", "C.O>>CO |f:0.1|"},
        {"[CH3:7][OH:9]>>[CH2:7]=[O:9]", "[CH3:2][OH:1]>>[CH2:2]=[O:1]"},
        {"CCO.N>O.S>CC=O", "N.OCC>S.O>O=CC"},
        {"C>>C name one", "C>>C name two"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(canonical(c.a), canonical(c.b));
    }
}

TEST(CanonicalRSmilesSaverTest, Text)
{
    struct Case
    {
        const char* text;
        const char* written;
    };
    // A side with several components is written as one group even when they were loaded as
    // separate molecules, hence the added "f:0.1". Map numbers 7 and 9 become 1 and 2. In the
    // highlighting case atom 0 belongs to the reactant but bond 0 to the product, because a single
    // atom has no bonds.
    const Case cases[] = {
        {">>", ">>"},
        {"C.O>>CO", "C.O>>CO |f:0.1|"},
        {"[CH3:7][OH:9]>>[CH2:7]=[O:9]", "[CH3:1][OH:2]>>[CH2:1]=[O:2]"},
        {"C>>C named", "C>>C"},
        {"C>>CC |ha:0,hb:0|", "C>>CC |ha:0,hb:0|"},
        {"C1CCC/C=C/CCC1>>C1CCCCCCC1", "C1CCCCCCC=C1>>C1CCCCCCC1 |t:7|"},
        {"C1CCC/C=C\\CCC1>>C1CCCCCCC1", "C1CCCCCCC=C1>>C1CCCCCCC1 |c:7|"},
        {"C1CC/C=C/CC1>>C", "C1CCCCC=C1>>C"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.written, canonical(c.text));
    }
}

// A side whose molecules hold no atoms adds nothing to the block numbering.
TEST(CanonicalRSmilesSaverTest, SideWithoutAtoms)
{
    Reaction rxn;
    loadRxn("CC>>CO |ha:2|", rxn);
    rxn.addCatalyst();
    EXPECT_EQ(canonical("CC>>CO |ha:2|"), saveCanonical(rxn));
    // The canonical product starts with O, so the highlighted carbon moves from atom 2 to 2 + 0 +
    // 1 = 3: two reactant atoms, none from the empty catalyst, then one oxygen.
    EXPECT_EQ("CC>>OC |ha:3|", saveCanonical(rxn));
}
