// The reaction SMILES reader: parts and their split into molecules by
// components and "f:" groups, mapping numbers and names, the extended block's
// keys with their errors, and labels.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/smiles_loader.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/tests/reaction_test_util.h"

using namespace tarvic;
using namespace tarvic::reaction_test;

namespace
{

void loadRxn(const char* text, Reaction& rxn)
{
    BufferScanner scanner(text);
    RSmilesLoader loader(scanner);
    loader.loadReaction(rxn);
}

void loadQueryRxn(const char* text, QueryReaction& rxn, bool smarts = false)
{
    BufferScanner scanner(text);
    RSmilesLoader loader(scanner);
    loader.smarts_mode = smarts;
    loader.loadQueryReaction(rxn);
}

std::string plain(const char* text)
{
    Reaction rxn;
    loadRxn(text, rxn);
    return describe(rxn);
}

std::string plainError(const char* text)
{
    Reaction rxn;
    return errorOf([&] { loadRxn(text, rxn); });
}

std::string queryError(const char* text)
{
    QueryReaction rxn;
    return errorOf([&] { loadQueryRxn(text, rxn); });
}

} // namespace

TEST(RSmilesLoaderTest, PartsAndComponents)
{
    struct Case
    {
        const char* text;
        const char* molecules;
    };
    const Case cases[] = {
        {">>", ""},
        {"CC>>CC", "R: C C 0-1\nP: C C 0-1\n"},
        {"C>O>N", "R: C\nC: O\nP: N\n"},
        {"C.O>>CO", "R: C\nR: O\nP: C O 0-1\n"},
        {"C.O>>CO |f:0.1|", "R: C O\nP: C O 0-1\n"},
        // A ring closure across '.' joins the pieces into one component.
        {"C1.C1>>CC", "R: C C 1-0\nP: C C 0-1\n"},
        // Groups may be written highest number first.
        {"C.O.N>>CO |f:1.0|", "R: C O\nR: N\nP: C O 0-1\n"},
        {"[CH4:1].[CH4:2].[CH4:3]>>C.C |f:0.2|", "R: C:1 C:3\nR: C:2\nP: C\nP: C\n"},
        // Groups that chain through a shared component make one molecule.
        {"C.N.O.S>>C |f:2.1,3.2|", "R: C\nR: N O S\nP: C\n"},
        // Component numbers run over agents and products as well.
        {"C>N.O>S.Cl |f:1.2,3.4|", "R: C\nC: N O\nP: S Cl\n"},
        {"[CH3:1][OH:2]>>[CH2:1]=[O:2]", "R: C:1 O:2 0-1\nP: C:1 O:2 0-1\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.molecules, plain(c.text));
        QueryReaction query;
        loadQueryRxn(c.text, query);
        Reaction rxn;
        loadRxn(c.text, rxn);
        EXPECT_EQ(rxn.count(), query.count());
    }
}

TEST(RSmilesLoaderTest, Names)
{
    struct Case
    {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {">>", ""},
        {"C>>C", ""},
        {"C>>C reaction 1", "reaction 1"},
        {"C>>C |ha:0| my name", "my name"},
        {"C>>C   \t spaced  ", "spaced  "},
        {"C>>C |ha:0|", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Reaction rxn;
        loadRxn(c.text, rxn);
        EXPECT_EQ(c.name, std::string(rxn.name.size() > 0 ? rxn.name.ptr() : ""));
    }
}

TEST(RSmilesLoaderTest, IgnorableMappingNumbers)
{
    QueryReaction query;
    loadQueryRxn("[CH4:?1]>[OH2:?3]>[CH4:?1].[NH3:2]", query);
    ASSERT_EQ(4, query.count());
    EXPECT_EQ(std::vector<int>({1}), values(query.getIgnorableAAMArray(0)));
    EXPECT_EQ(std::vector<int>({0}), values(query.getIgnorableAAMArray(1)));
    EXPECT_EQ(std::vector<int>({1}), values(query.getIgnorableAAMArray(2)));
    EXPECT_EQ(std::vector<int>({0}), values(query.getIgnorableAAMArray(3)));
    EXPECT_EQ(1, query.getAAM(0, 0));
    EXPECT_EQ(2, query.getAAM(3, 0));

    EXPECT_EQ("SMILES loader: ignorable AAM numbers are allowed only for queries",
              plainError("[CH4:?1]>>[CH4:?1]"));
}

TEST(RSmilesLoaderTest, BlockKeys)
{
    struct Case
    {
        const char* text;
        const char* molecules;
    };
    const Case cases[] = {
        {"C>>O |^1:1|", "R: C\nP: O^2\n"},
        {"C>>O |^3:1|", "R: C\nP: O^1\n"},
        {"C>>O |^4:0,1|", "R: C^3\nP: O^3\n"},
        // Unknown keys are passed over character by character.
        {"CC>>CC |LN:0|", "R: C C 0-1\nP: C C 0-1\n"},
        {"C>>C |ha:0,1,hb:|", "R: C*\nP: C*\n"},
        {"CC>>CC |hb:1|", "R: C C 0-1\nP: C C 0-1*\n"},
        {"C>>C |$;Q$|", "R: C\nP: Q\n"},
        {"C.C>>C |$A;;B$|", "R: A\nR: C\nP: B\n"},
        // After N entries closed by ';' the block goes on.
        {"C>>C |$;X;ha:1|", "R: C\nP: X*\n"},
        {"CC(N)O>>CC(N)O |w:1,5|", "R: C C@1 N O 0-1 1-2 1-3\nP: C C@1 N O 0-1 1-2 1-3\n"},
        {"C[C@H](N)O>>C[C@@H](N)O |&7:1,o2:5|",
         "R: C C@2 N O 0-1 1-2 1-3\nP: C C@3 N O 0-1 1-2 1-3\n"},
        {"C[C@H](N)O>>C[C@@H](N)O |a:1,5|", "R: C C@4 N O 0-1 1-2 1-3\nP: C C@4 N O 0-1 1-2 1-3\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.molecules, plain(c.text));
    }
}

TEST(RSmilesLoaderTest, GroupNumbersOfStereocentres)
{
    Reaction rxn;
    loadRxn("C[C@H](N)O>>C[C@@H](N)O |&7:1,o2:5|", rxn);
    EXPECT_EQ(7, rxn.getBaseMolecule(0).stereocenters.getGroup(1));
    EXPECT_EQ(2, rxn.getBaseMolecule(1).stereocenters.getGroup(1));
}

TEST(RSmilesLoaderTest, BlockErrors)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const char* range = "reaction SMILES loader: RSmilesLoader::_selectGroup(): Index out of range";
    const Case cases[] = {
        {"C>>O |^2:1|", "reaction SMILES loader: unsupported radical number: 2"},
        {"C>>O |^1;1|", "reaction SMILES loader: colon expected after radical number"},
        {"C>>C |w0|", "reaction SMILES loader: colon expected after 'w'"},
        {"C>>C |a0|", "reaction SMILES loader: colon expected after 'a'"},
        {"C>>C |o1;0|", "reaction SMILES loader: colon expected after 'o'"},
        {"C>>C |&1;0|", "reaction SMILES loader: colon expected after '&'"},
        {"C>>C |f;0|", "reaction SMILES loader: colon expected after 'f'"},
        {"C>>C |c0|", "reaction SMILES loader: colon expected after 'c'"},
        {"C>>C |t;0|", "reaction SMILES loader: colon expected after 't'"},
        {"CC>>CC |c:0|", "cis-trans: restoreSubstituents(): not a cis-trans bond"},
        {"C=C>>C |t:1|", range},
        {"C>>C |ha0|", "reaction SMILES loader: colon expected after 'ha'"},
        {"C>>C |hc:0|", "reaction SMILES loader: expected 'a' or 'b' after 'h', got 'c'"},
        {"C>>C |$A$|", "reaction SMILES loader: only 1 atoms found in pseudo-atoms $...$ block"},
        {"C>>C |$;Q|", "reaction SMILES loader: end of input while reading $...$ block"},
        {"C>>C |w:5|", range},
        {"C>>C |^1:2|", range},
        // Numbers the parts do not hold, and stereo marks on the wrong
        // atoms, are the reader's own errors.
        {"C>>C |f:0.7|", "reaction SMILES loader: component 7 is not in the part of component 0"},
        {"C.O>>CO |f:2.0|", "reaction SMILES loader: component 0 is not in the part of component 2"},
        {"C.O>>CO |f:0.1.2|", "reaction SMILES loader: component 2 is not in the part of component 0"},
        {"C>>C |f:2.0|", range},
        {"C>>C |w:3000000000|", range},
        {"C>>C |w:99999999999|", "scanner: readUnsigned(): number out of range"},
        {"C>>C |ha:5|", "reaction SMILES loader: atom number 5 is out of range"},
        {"C>>C |ha:0,2|", "reaction SMILES loader: atom number 2 is out of range"},
        {"C>>C |hb:0|", "reaction SMILES loader: bond number 0 is out of range"},
        {"CC>CC>CC |hb:3|", "reaction SMILES loader: bond number 3 is out of range"},
        {"C>>C |o:0|", "scanner: readUnsigned(): no digits"},
        {"C>>C |^x:0|", "scanner: readIntFix(1): invalid number representation: \"x\""},
        {"C>>C |a:0|", "reaction SMILES loader: atom 0 is not a stereocenter"},
        {"C>>C[C@H](N)O |o1:1|", "reaction SMILES loader: atom 1 is not a stereocenter"},
        {"C>>C[C@H](N)O |w:2|", "reaction SMILES loader: atom 2 is already a stereocenter"},
        {"C>>C[C@H](N)O |&1:2,w:2|", "reaction SMILES loader: atom 2 is already a stereocenter"},
        // Texts that end before a '>' or inside the block.
        {"CC", "reaction SMILES loader: no '>>' in the text: expected '>' after the reactants"},
        {"", "reaction SMILES loader: no '>>' in the text: expected '>' after the reactants"},
        {"CC>O", "reaction SMILES loader: no '>>' in the text: expected a second '>' after the agents"},
        {"C>>C |ha:0", "reaction SMILES loader: the text ends inside the extended block (no closing '|')"},
        {"C>>C |", "reaction SMILES loader: the text ends inside the extended block (no closing '|')"},
        {"C>>C |^", "reaction SMILES loader: the text ends inside the extended block (no closing '|')"},
        {"C>>C |o1", "reaction SMILES loader: the text ends inside the extended block (no closing '|')"},
        // The parts' own texts: the molecule reader's errors.
        {"CC(C>>C", "SMILES loader: branch not closed"},
        {"C>C(O>C", "SMILES loader: branch not closed"},
        {"C>>C(C", "SMILES loader: branch not closed"},
        {"C>>C(C |ha:0|", "SMILES loader: branch not closed"},
        {"C[C@H](N)O |w:1|>>C", "SMILES loader: atom 1 is already a stereocenter"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string message = plainError(c.text);
        if (std::string(c.message) == "no error")
            EXPECT_NE("no error", message);
        else
            EXPECT_EQ(c.message, message);
    }
}

TEST(RSmilesLoaderTest, RSiteLabels)
{
    QueryReaction query;
    loadQueryRxn("C>>C |$;_R1$|", query);
    QueryMolecule& product = query.getQueryMolecule(1);
    EXPECT_TRUE(product.isRSite(0));
    EXPECT_EQ(1u, product.getRSiteBits(0));
    EXPECT_FALSE(query.getQueryMolecule(0).isRSite(0));

    EXPECT_EQ("molecule: allowRGroupOnRSite(): atom #0 is not an r-site", plainError("C>>C |$;_R1$|"));
    EXPECT_EQ("molecule: allowRGroupOnRSite(): rgroup number 40 is invalid", queryError("C>>C |$_R40;$|"));

    // An R-site of the text takes its number from the block.
    Reaction rxn;
    loadRxn("[*]C>>C |$_R2;;$|", rxn);
    EXPECT_EQ(2u, rxn.getBaseMolecule(0).getRSiteBits(0));

    // "_R" without a number is a label.
    loadRxn("C>>C |$_Rx;$|", rxn);
    EXPECT_TRUE(rxn.getBaseMolecule(0).isPseudoAtom(0));
    EXPECT_STREQ("_Rx", rxn.getBaseMolecule(0).getPseudoAtom(0));
}

TEST(RSmilesLoaderTest, QueryBlockAddsConstraints)
{
    QueryReaction query;
    loadQueryRxn("[#6]>>[#8] |^1:1,$Zz;$|", query);
    QueryMolecule& reactant = query.getQueryMolecule(0);
    EXPECT_TRUE(reactant.isPseudoAtom(0));
    EXPECT_STREQ("Zz", reactant.getPseudoAtom(0));
    int radical;
    EXPECT_TRUE(query.getQueryMolecule(1).getAtom(0).sureValue(QueryMolecule::ATOM_RADICAL, radical));
    EXPECT_EQ(2, radical);
}

TEST(RSmilesLoaderTest, SmartsParts)
{
    QueryReaction query;
    loadQueryRxn("[C,N:1]-[O;H1]>>[C,N:1]=O", query, true);
    ASSERT_EQ(2, query.count());
    EXPECT_EQ(-1, query.getQueryMolecule(0).getAtomNumber(0));
    EXPECT_EQ(1, query.getAAM(0, 0));
    EXPECT_EQ(1, query.getAAM(1, 0));
}

// A load refused before the molecules are assembled leaves the reaction
// cleared of what it held before.
TEST(RSmilesLoaderTest, FailedLoadClearsTheOldReaction)
{
    Reaction rxn;
    loadRxn("CC>>CC old", rxn);
    EXPECT_NE("no error", errorOf([&] { loadRxn("C>>C |^2:0| new", rxn); }));
    EXPECT_EQ(0, rxn.count());
    EXPECT_EQ(0, rxn.name.size());
}

// A part of many components is split in steps, each range of components
// copied out of the copy of a larger range: every molecule must come out as
// it does from a text of its own components alone, with its mapping numbers,
// stereocentres, radicals and highlighting, and groups whose members lie far
// apart in the part take them in ascending order.
TEST(RSmilesLoaderTest, ManyComponentsSplitAsFew)
{
    const char* const kinds[] = {"C", "[CH3:7]O", "C[C@H](N)O", "F/C=C/F", "c1ccccc1", "[NH4+]", "C1CC1", "[CH3]", "*C"};
    const int kind_count = (int)(sizeof(kinds) / sizeof(kinds[0]));
    const int n = 300;
    std::vector<int> kind_atoms;
    for (const char* kind : kinds)
    {
        Molecule mol;
        loadMolecule(kind, mol);
        kind_atoms.push_back(mol.vertexCount());
    }

    // Groups: component i with i + 150 for i = 0, 11, ... 88, and 3 with 120
    // and 299; every third component has its first atom highlighted.
    std::vector<std::vector<int>> groups;
    std::vector<int> group_of(n, -1);
    for (int i = 0; i < 97; i += 11)
        groups.push_back({i, i + 150});
    groups.push_back({3, 120, 299});
    for (int g = 0; g < (int)groups.size(); g++)
        for (int c : groups[g])
            group_of[c] = g;
    for (int i = 0; i < n; i++)
        if (group_of[i] < 0)
        {
            group_of[i] = (int)groups.size();
            groups.push_back({i});
        }
    std::sort(groups.begin(), groups.end());

    // The components' text, with their highlighting and, when `join`,
    // one group of them all.
    auto text = [&](const std::vector<int>& members, bool join) {
        std::string out, fragments, highlights;
        int atom = 0;
        for (int k = 0; k < (int)members.size(); k++)
        {
            int kind = members[k] % kind_count;
            out += (k == 0 ? "" : ".") + std::string(kinds[kind]);
            fragments += (k == 0 ? "" : ".") + std::to_string(k);
            if (members[k] % 3 == 0)
                highlights += (highlights.empty() ? "" : ",") + std::to_string(atom);
            atom += kind_atoms[kind];
        }
        out += ">>";
        std::string block;
        if (join && members.size() > 1)
            block = "f:" + fragments;
        if (!highlights.empty())
            block += (block.empty() ? "" : ",") + ("ha:" + highlights);
        return block.empty() ? out : out + " |" + block + "|";
    };

    std::vector<int> all(n);
    for (int i = 0; i < n; i++)
        all[i] = i;
    std::string whole = text(all, false);
    std::string joined;
    for (const std::vector<int>& group : groups)
        if (group.size() > 1)
        {
            joined += joined.empty() ? "f:" : ",";
            for (int k = 0; k < (int)group.size(); k++)
                joined += (k == 0 ? "" : ".") + std::to_string(group[k]);
        }
    whole.insert(whole.size() - 1, "," + joined);

    std::string expected, expected_query;
    for (const std::vector<int>& group : groups)
    {
        std::string one = text(group, true);
        expected += plain(one.c_str());
        QueryReaction query;
        loadQueryRxn(one.c_str(), query);
        expected_query += describe(query);
    }
    EXPECT_EQ(expected, plain(whole.c_str()));
    QueryReaction query;
    loadQueryRxn(whole.c_str(), query);
    EXPECT_EQ(expected_query, describe(query));
}

// "c:" and "t:" mark a double bond, numbered reaction-wide, as the molecule
// reader marks the same bond of the molecule read alone.
TEST(RSmilesLoaderTest, RingCisTransKeys)
{
    struct Case
    {
        const char* reaction;
        int molecule;
        const char* alone;
    };
    const Case cases[] = {
        {"C1CCCCCCC=C1>>C |c:7|", 0, "C1CCCCCCC=C1 |c:7|"},
        {"C1CCCCCCC=C1>>C |t:7|", 0, "C1CCCCCCC=C1 |t:7|"},
        // The product's bonds follow the reactant's one bond.
        {"CC>>C1CCCCCCC=C1 |t:8|", 1, "C1CCCCCCC=C1 |t:7|"},
        {"CC>C1CCCCCCC=C1>C |c:8|", 1, "C1CCCCCCC=C1 |c:7|"},
        // Lower-numbered substituents on both ends.
        {"CC>>C1=CCCCCCC1 |c:1|", 1, "C1=CCCCCCC1 |c:0|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reaction);
        Reaction rxn;
        loadRxn(c.reaction, rxn);
        Molecule alone;
        BufferScanner scanner(c.alone);
        SmilesLoader(scanner).loadMolecule(alone);
        BaseMolecule& mol = rxn.getBaseMolecule(c.molecule);
        ASSERT_EQ(alone.edgeEnd(), mol.edgeEnd());
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            EXPECT_EQ(alone.cis_trans.getParity(e), mol.cis_trans.getParity(e)) << "bond " << e;
        EXPECT_EQ(1, mol.cis_trans.count());
    }

    // A bond that cannot carry the mark is passed over when told so.
    Reaction rxn;
    BufferScanner scanner("CC>>CC |c:0|");
    RSmilesLoader loader(scanner);
    loader.ignore_cistrans_errors = true;
    loader.loadReaction(rxn);
    EXPECT_EQ(0, rxn.getBaseMolecule(0).cis_trans.count());
}

// A label is kept as a C string: one holding a zero byte is refused, not
// cut short into another label.
TEST(RSmilesLoaderTest, LabelWithZeroByte)
{
    struct Case
    {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {std::string("C>>C |$;Q_e") + '\0' + "$|", "reaction SMILES loader: the label of atom 1 holds a zero byte"},
        {std::string("C>>C |$") + '\0' + "A;$|", "reaction SMILES loader: the label of atom 0 holds a zero byte"},
        // Outside a label the byte is text of no key, passed over.
        {std::string("C>>C |") + '\0' + "ha:0|", "no error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        Reaction rxn;
        EXPECT_EQ(c.message, errorOf([&] {
                      BufferScanner scanner(c.text.data(), (int)c.text.size());
                      RSmilesLoader(scanner).loadReaction(rxn);
                  }));
    }
}
