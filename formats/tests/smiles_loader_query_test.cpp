// The SMILES reader on query targets: SMARTS primitives and logic, bond
// defaults, stereo placeholders, recursive SMARTS, and the polymer units and
// block sections shared with plain molecules.
#include "formats/smiles_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

// Parses SMARTS and query SMILES into a QueryMolecule and checks the constraint trees, bonds,
// stereo marks, component groups and polymer units that result. Most tests are tables: a text goes
// through loadSmarts or loadQuery, describe turns the tree of one atom or bond into a short
// string, and that string is compared with the expected one. Texts that must fail go through
// smartsError, which turns the exception into its message. The strings hold the numeric node codes
// of QueryMolecule, so renumbering those codes changes the expected trees.
void loadSmarts(const std::string& text, QueryMolecule& query)
{
    BufferScanner scanner(text.c_str(), (int)text.size());
    SmilesLoader loader(scanner);
    loader.loadSMARTS(query);
}

// Differs from loadSmarts in the entry point alone, yet the trees differ: "[!C]" gives "not(4=6)"
// here, while SMARTS also fixes 22=2 for the carbon and excludes hydrogen.
void loadQuery(const std::string& text, QueryMolecule& query)
{
    BufferScanner scanner(text.c_str(), (int)text.size());
    SmilesLoader loader(scanner);
    loader.loadQueryMolecule(query);
}

// Returns an empty string when the text loads, so comparing with "" asserts success. An exception
// of a type not derived from Exception passes through and fails the test.
std::string smartsError(const std::string& text)
{
    QueryMolecule query;
    try
    {
        loadSmarts(text, query);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "";
}

// A constraint tree written compactly: "4=6" is a leaf of code 4 and value
// 6, "18=1..100" a range, and(...), or(...), not(...) the operators.
std::string describe(const QueryMolecule::Node& node)
{
    std::string out;
    switch (node.type)
    {
    // A node without a constraint, as "C~C" gives for its bond.
    case QueryMolecule::OP_NONE:
        return "none";
    case QueryMolecule::OP_AND:
        out = "and(";
        break;
    case QueryMolecule::OP_OR:
        out = "or(";
        break;
    case QueryMolecule::OP_NOT:
        out = "not(";
        break;
    default:
    {
        out = std::to_string(node.type);
        // Atom and bond leaves keep their values in different fields, so the class of the node
        // decides how it is read. A leaf that is no Atom is taken to be a Bond by the unchecked
        // cast below.
        if (const QueryMolecule::Atom* atom = dynamic_cast<const QueryMolecule::Atom*>(&node))
        {
            // A recursive fragment shows up as its bare code, 21, so its content has to be checked
            // separately.
            if (node.type == QueryMolecule::ATOM_FRAGMENT)
                return out;
            if (node.type == QueryMolecule::ATOM_PSEUDO)
                return out + "=" + atom->text_value.ptr();
            // Equal bounds are written once: 18 with bounds 0 and 0 gives "18=0", with 1 and 100
            // "18=1..100".
            out += "=" + std::to_string(atom->value_low);
            if (atom->value_high != atom->value_low)
                out += ".." + std::to_string(atom->value_high);
        }
        else
            out += "=" + std::to_string(static_cast<const QueryMolecule::Bond&>(node).value);
        return out;
    }
    }
    // Children are written in their stored order, so the expected strings fix that order as well:
    // "and(4=6,22=2)" and "and(22=2,4=6)" differ.
    for (int i = 0; i < node.children.size(); i++)
        out += (i > 0 ? "," : "") + describe(*node.children[i]);
    return out + ")";
}

// One row for the tree tests. The index names an atom in the atom test and a bond in the bond
// test, and smarts picks the entry point.
struct TreeCase
{
    const char* text;
    bool smarts;
    int index;
    const char* tree;
};

} // namespace

TEST(SmilesLoaderQueryTest, AtomPrimitivesAndLogic)
{
    // In "[C,N&H1;X3]" the ";" first splits off X3, then the "," separates C from "N&H1". The
    // element, 22=2 and 13=1 of the second branch end up in one flat "and". "[#6]" gives the
    // element alone, while "C" adds 22=2 and "c" adds 22=1.
    const TreeCase cases[] = {
        // ";" binds loosest, then ",", then "&", then juxtaposition.
        {"[C;H1,N]", true, 0, "and(4=6,22=2,or(13=1,and(4=7,22=2)))"},
        {"[C,N&H1;X3]", true, 0, "and(or(and(4=6,22=2),and(4=7,22=2,13=1)),11=3)"},
        {"[$(C=O),N]", true, 0, "or(21,and(4=7,22=2))"},
        // Only the first piece stands at the element position.
        {"[C,H]", true, 0, "and(not(4=1),or(and(4=6,22=2),13=1))"},
        {"[H,C]", true, 0, "or(4=1,and(4=6,22=2))"},
        {"[2H]", false, 0, "and(8=2,4=1)"},
        {"[H+]", false, 0, "and(4=1,7=1)"},
        {"[CH3]", false, 0, "and(4=6,13=3)"},
        {"[C,N]", false, 0, "or(4=6,4=7)"},
        {"[!C]", false, 0, "not(4=6)"},
        {"c", true, 0, "and(4=6,22=1)"},
        {"[#6]", true, 0, "4=6"},
        {"[Cn]", true, 0, "4=112"},
        {"[se]", true, 0, "and(4=34,22=1)"},
        {"[a]", true, 0, "and(not(4=1),22=1)"},
        {"[A]", true, 0, "and(not(4=1),22=2)"},
        {"[C--]", true, 0, "and(4=6,22=2,7=-2)"},
        {"[D2X4v4]", true, 0, "and(14=2,11=4,12=4,not(4=1))"},
        {"[R0]", true, 0, "and(not(4=1),18=0)"},
        {"[R2]", true, 0, "and(not(4=1),16=2)"},
        {"[r5]", true, 0, "and(not(4=1),17=5)"},
        {"[x]", true, 0, "and(not(4=1),18=1..100)"},
        {"[!!N]", true, 0, "and(4=7,22=2)"},
        // Hydrogen is excluded unless the atom asks for it.
        {"*", true, 0, "not(4=1)"},
        {"[R]", true, 0, "and(not(4=1),18=1..100)"},
        {"[!C]", true, 0, "and(not(4=1),not(and(4=6,22=2)))"},
        {"[#1]", true, 0, "4=1"},
        {"[H]", true, 0, "4=1"},
        {"[#1,C]", true, 0, "or(4=1,and(4=6,22=2))"},
    };
    for (const TreeCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        QueryMolecule query;
        if (c.smarts)
            loadSmarts(c.text, query);
        else
            loadQuery(c.text, query);
        EXPECT_EQ(c.tree, describe(query.getAtom(c.index)));
    }
}

TEST(SmilesLoaderQueryTest, BondDefaultsAndSymbols)
{
    // An unwritten SMARTS bond stays open between 26=1 and 26=4 when both ends may be aromatic, as
    // in "cc" and "c[#6]"; the aliphatic end in "cC" settles it as 26=1. Two symbols side by side
    // are joined by "and", as in "C-=C".
    const TreeCase cases[] = {
        {"CC", true, 0, "26=1"},
        {"cc", true, 0, "or(26=1,26=4)"},
        {"c[#6]", true, 0, "or(26=1,26=4)"},
        {"cC", true, 0, "26=1"},
        {"C~C", true, 0, "none"},
        {"C-,=C", true, 0, "or(26=1,26=2)"},
        {"C!@C", true, 0, "not(27=1)"},
        {"C-;@C", true, 0, "and(26=1,27=1)"},
        {"C-=C", true, 0, "and(26=1,26=2)"},
        // Outside SMARTS the unwritten orders are decided as for molecules.
        {"c1ccccc1", false, 0, "26=4"},
        {"c1ccccc1", false, 5, "26=4"},
        {"CC", false, 0, "26=1"},
    };
    for (const TreeCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        QueryMolecule query;
        if (c.smarts)
            loadSmarts(c.text, query);
        else
            loadQuery(c.text, query);
        EXPECT_EQ(c.tree, describe(query.getBond(c.index)));
    }
}

TEST(SmilesLoaderQueryTest, StructureMatchesThePlainReader)
{
    // The plain reader supplies the expected values, so a text can be added here without writing
    // down its bonds. The last one has a repeated unit, so both readers must also number the
    // expanded atoms alike.
    for (const char* text : {"C1CC1", "C%12CC%12", "C(C.C)C", "C=1CC=2CC=1CC=2", "c1cc=cc1", "C1CCCC=1",
                             "C=1CCCC1", "C{-}CC{+nn=3}C"})
    {
        SCOPED_TRACE(text);
        Molecule mol;
        {
            BufferScanner scanner(text);
            SmilesLoader loader(scanner);
            loader.loadMolecule(mol);
        }
        QueryMolecule query;
        loadQuery(text, query);
        ASSERT_EQ(mol.vertexCount(), query.vertexCount());
        ASSERT_EQ(mol.edgeCount(), query.edgeCount());
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            const Edge& edge = mol.getEdge(e);
            // Bonds may be added in a different order by the two readers, so the query bond is
            // looked up by its end atoms. With equal edge counts, finding a partner for each bond
            // of mol also rules out extra ones.
            int q = query.findEdgeIndex(edge.beg, edge.end);
            ASSERT_NE(-1, q);
            EXPECT_EQ(mol.getBondOrder(e), query.getBondOrder(q));
        }
    }
}

TEST(SmilesLoaderQueryTest, RingBondRecordsNameTheirQueryBonds)
{
    // Ring 1 opens with a bond text and is read back at its closing (the
    // record keeps its early place); its query bond is added later.
    BufferScanner scanner("C=1CC-C1");
    SmilesLoader loader(scanner);
    QueryMolecule query;
    loader.loadQueryMolecule(query);
    // This refers to an array inside the loader, so the loader must outlive its use. Four records
    // are expected: the ring bond 0-3 and the chain bonds 0-1, 1-2 and 2-3.
    const Array<SmilesLoader::_BondDesc>& bonds = loader.bondRecords();
    ASSERT_EQ(4, bonds.size());
    for (int i = 0; i < bonds.size(); i++)
    {
        SCOPED_TRACE(i);
        // A record's position need not be its bond's index, because the ring bond is recorded
        // early and added late.
        EXPECT_EQ(query.findEdgeIndex(bonds[i].beg, bonds[i].end), bonds[i].index);
    }
    EXPECT_EQ(2, query.getBondOrder(query.findEdgeIndex(0, 3)));
    // A lone direction mark after an aromatic atom leaves the order open.
    QueryMolecule aromatic;
    loadQuery("c/1ccccc1", aromatic);
    EXPECT_EQ(4, aromatic.getBondOrder(aromatic.findEdgeIndex(0, 5)));
}

TEST(SmilesLoaderQueryTest, ComponentGroups)
{
    QueryMolecule query;
    loadSmarts("(C.C).C", query);
    ASSERT_EQ(3, query.vertexCount());
    // The array may be shorter than the atom count, so its size is checked before it is indexed.
    // For the ungrouped third atom a missing entry and a 0 mean the same.
    ASSERT_GE(query.atom_components.size(), 2);
    EXPECT_EQ(1, query.atom_components[0]);
    EXPECT_EQ(1, query.atom_components[1]);
    EXPECT_TRUE(query.atom_components.size() < 3 || query.atom_components[2] == 0);
    EXPECT_EQ("SMILES loader: hierarchical component-level grouping is not allowed", smartsError("((C))"));
}

// Parentheses of SMARTS that close on no atom, hold no atom or stay open:
// reader errors, never the branch stack's own.
TEST(SmilesLoaderQueryTest, MisplacedParenthesesAreReaderErrors)
{
    // The messages leave out the "SMILES loader: " prefix, which the loop adds. In "(C(C)" the
    // inner pair closes a branch and the outer group stays open, while in "(C(C" the open branch
    // is what gets reported.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"()", "probably misplaced '('"},
        {"(.)", "probably misplaced '('"},
        {"(C..)", "probably misplaced '('"},
        {"(C)(C)", "probably misplaced '('"},
        {"(C)C", "a component group must be followed by '.'"},
        {"(C)=C", "a component group must be followed by '.'"},
        {"(C)1", "a component group must be followed by '.'"},
        {"(C)[$(C)]", "a component group must be followed by '.'"},
        {"(C", "component group not closed"},
        {"(C(C)", "component group not closed"},
        {"(C(C", "branch not closed"},
        {"CC(C", "branch not closed"},
        {"(C).C(C", "branch not closed"},
        {"[$(CC)](C", "branch not closed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string("SMILES loader: ") + c.message, smartsError(c.text));
    }
}

TEST(SmilesLoaderQueryTest, StereoInQueries)
{
    QueryMolecule trans;
    loadQuery("F/C=C/F", trans);
    // Bond 1 is the double bond. Parity 2 stands for the trans form here and parity 1 for the cis
    // form below.
    EXPECT_EQ(2, trans.cis_trans.getParity(1));
    EXPECT_TRUE(trans.bondStereoCare(1));
    QueryMolecule cis;
    loadSmarts("F/C=C\\F", cis);
    EXPECT_EQ(1, cis.cis_trans.getParity(1));
    EXPECT_TRUE(cis.bondStereoCare(1));
    EXPECT_FALSE(cis.bondStereoCare(0));

    // A written hydrogen becomes an atom and leaves the tree.
    QueryMolecule with_h;
    loadSmarts("[C@H](F)Cl", with_h);
    // C, F and Cl take indexes 0 to 2, and the written hydrogen is appended as atom 3.
    ASSERT_EQ(4, with_h.vertexCount());
    EXPECT_EQ("4=1", describe(with_h.getAtom(3)));
    EXPECT_EQ("and(4=6,22=2)", describe(with_h.getAtom(0)));
    EXPECT_TRUE(with_h.stereocenters.exists(0));

    // Without a hydrogen one placeholder, which may be any atom.
    QueryMolecule placeholder;
    loadSmarts("[C@](F)Cl", placeholder);
    ASSERT_EQ(4, placeholder.vertexCount());
    // The two alternatives, not hydrogen or hydrogen, together accept any element. A plain "*"
    // would exclude hydrogen.
    EXPECT_EQ("or(not(4=1),4=1)", describe(placeholder.getAtom(3)));
    EXPECT_EQ("26=1", describe(placeholder.getBond(placeholder.findEdgeIndex(0, 3))));

    QueryMolecule opposite1, opposite2;
    loadSmarts("N[C@H](F)Cl", opposite1);
    loadSmarts("N[C@@H](F)Cl", opposite2);
    const int* p1 = opposite1.stereocenters.getPyramid(1);
    const int* p2 = opposite2.stereocenters.getPyramid(1);
    // "@" and "@@" must give opposite handedness. The neighbours are written in the same order in
    // both texts, so it shows as the first two pyramid entries swapped.
    EXPECT_EQ(p1[0], p2[1]);
    EXPECT_EQ(p1[1], p2[0]);
}

TEST(SmilesLoaderQueryTest, RecursiveSmarts)
{
    QueryMolecule query;
    loadSmarts("[$(C=O),N]", query);
    // This reference and the one to the fragment point into query. They must not be used after the
    // next loadSmarts, which puts a new tree at atom 0.
    const QueryMolecule::Atom& root = query.getAtom(0);
    ASSERT_EQ(QueryMolecule::OP_OR, root.type);
    const QueryMolecule::Atom& fragment = *static_cast<const QueryMolecule::Atom*>(root.children[0]);
    ASSERT_EQ(QueryMolecule::ATOM_FRAGMENT, fragment.type);
    EXPECT_EQ(2, fragment.fragment->vertexCount());
    // The fragment keeps its own text without the enclosing "$(" and ")".
    EXPECT_STREQ("C=O", fragment.fragment->fragment_smarts.ptr());
    EXPECT_EQ("26=2", describe(fragment.fragment->getBond(0)));

    // Operators inside the sub-text belong to it.
    loadSmarts("[$([C,N]-[O;H1]);R]", query);
    // The first ";" and the "," lie inside the parentheses of the fragment and must not split the
    // outer atom, so just two parts remain.
    EXPECT_EQ("and(21,18=1..100)", describe(query.getAtom(0)));

    // Wraps "C" in the given number of recursive levels: nested(2) is "[$([$(C)])]".
    auto nested = [](int levels) {
        std::string text = "C";
        for (int i = 0; i < levels; i++)
            text = "[$(" + text + ")]";
        return text;
    };
    // These two calls pin the limit from both sides: 64 levels load and 65 are refused.
    EXPECT_EQ("", smartsError(nested(64)));
    EXPECT_EQ("SMILES loader: recursive SMARTS nested too deeply", smartsError(nested(65)));
    // Built by appending, since nested would copy the growing text at each of the 100000 levels.
    // The loader has to refuse such a text with an ordinary error instead of recursing until the
    // stack runs out.
    std::string deep;
    for (int i = 0; i < 100000; i++)
        deep += "[$(";
    deep += "C";
    for (int i = 0; i < 100000; i++)
        deep += ")]";
    EXPECT_EQ("SMILES loader: recursive SMARTS nested too deeply", smartsError(deep));

    EXPECT_EQ("SMILES loader: '$' must be followed by '('", smartsError("[$C]"));
    // For these two it matters that loading fails, not which message comes out.
    EXPECT_NE("", smartsError("[$(CC]"));
    EXPECT_NE("", smartsError("[$(C=)]"));
}

TEST(SmilesLoaderQueryTest, QueryOnlyFormsAndErrors)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The number in the "C?C" message is the character code of "?". "C=1CC" and "C1CC" both leave
    // ring 1 open but fail differently, because the first also has a bond text waiting for its
    // closing.
    const Case cases[] = {
        {"[C;]", "empty atom?"},
        {"[C,,N]", "empty atom?"},
        {"[h]", "'h' specifier is not supported"},
        {"[ta]", "invalid character within atom description: 't'"},
        {"C?C", "Character #63 is unexpected during bond parsing"},
        {"C/\\C", "Specificiation of both cis- and trans- bond restriction is not supported yet."},
        {"C/,\\C", "Specificiation of both cis- and trans- bond restriction is not supported yet."},
        {"C=1CC", "probably pending bond 0 not closed"},
        {"C1CC", "cycle 1 not closed"},
        {"[#121]", "bad element number: 121"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string("SMILES loader: ") + c.message, smartsError(c.text));
    }
    // The graph refuses a ring closed on its own atom and a second bond
    // between two atoms; the refused bond's tree is freed (the sanitizer
    // build checks it).
    for (const char* text : {"C11", "C12CC12", "C-1-1", "C=1C=1", "C1C-1"})
    {
        SCOPED_TRACE(text);
        EXPECT_NE("", smartsError(text));
    }

    // An ignorable mapping number is a query form.
    Array<int> ignorable;
    // The loader gets a pointer to ignorable, so the array is declared before it and the pointer
    // is set before loading. The result has one entry per atom: 1 for ":?1" and 0 for ":2".
    BufferScanner scanner("[C:?1][N:2]");
    SmilesLoader loader(scanner);
    loader.ignorable_aam = &ignorable;
    QueryMolecule query;
    loader.loadSMARTS(query);
    ASSERT_EQ(2, ignorable.size());
    EXPECT_EQ(1, ignorable[0]);
    EXPECT_EQ(0, ignorable[1]);
}

TEST(SmilesLoaderQueryTest, ReusedLoaderKeepsSmartsModeOnly)
{
    // The first load reads "(C" and fails at the space with the group still open. The scanner
    // stays on the space, so skipping one character leaves "C" for the second load.
    BufferScanner scanner("(C C");
    SmilesLoader loader(scanner);
    loader.inside_reaction_smiles = true;
    QueryMolecule query;
    EXPECT_THROW(loader.loadSMARTS(query), SmilesLoader::Error);
    EXPECT_TRUE(loader.smarts_mode);
    // The open component group of the failed text is forgotten, and SMARTS
    // mode stays: the carbon is aliphatic.
    scanner.skip(1);
    loader.loadQueryMolecule(query);
    // A loader that had left SMARTS mode would not add the 22=2.
    EXPECT_EQ("and(4=6,22=2)", describe(query.getAtom(0)));
}

TEST(SmilesLoaderQueryTest, StarAtomsAndRSites)
{
    QueryMolecule query;
    loadSmarts("[*:2]CC", query);
    EXPECT_TRUE(query.isRSite(0));
    // The bits hold one flag per R-site number, starting with the lowest bit for 1, so number 2
    // gives 1 << 1 = 2.
    EXPECT_EQ(2u, query.getRSiteBits(0));
    loadQuery("[*]C", query);
    // In brackets the star carries no constraint and admits hydrogen, while the bare star below
    // excludes it.
    EXPECT_EQ("none", describe(query.getAtom(0)));
    loadQuery("*C", query);
    EXPECT_EQ("not(4=1)", describe(query.getAtom(0)));
}

TEST(SmilesLoaderQueryTest, ExtendedBlockOnQueries)
{
    QueryMolecule query;
    // The labels between the "$" signs go to the atoms in order, split at ";", and an empty one
    // leaves its atom as it was. Atom 0 has no label, so its 9=2 comes from the "^1:0" section.
    loadQuery("CCCCCC |$;Q_e;X;_R1;Foo;$,^1:0|", query);
    EXPECT_EQ("and(4=6,9=2)", describe(query.getAtom(0)));
    EXPECT_EQ("and(not(4=1),not(4=6))", describe(query.getAtom(1)));
    // The label X is expanded into the five halogens from fluorine to astatine.
    EXPECT_EQ("or(4=9,4=17,4=35,4=53,4=85)", describe(query.getAtom(2)));
    EXPECT_TRUE(query.isRSite(3));
    EXPECT_EQ(1u, query.getRSiteBits(3));
    EXPECT_EQ("5=Foo", describe(query.getAtom(4)));
    EXPECT_EQ("4=6", describe(query.getAtom(5)));

    // An "_AP" placeholder is removed; the other sections still count it.
    loadQuery("CCCC* |$;;;;_AP1$,ha:4,3|", query);
    // Atom 4 was the placeholder. Attachment point 1 moves to its neighbour, atom 3, and "ha:4,3"
    // uses the numbering from before the removal, so its 3 still means that atom.
    EXPECT_EQ(4, query.vertexCount());
    EXPECT_EQ(3, query.getAttachmentPoint(1, 0));
    EXPECT_TRUE(query.isAtomHighlighted(3));
}

TEST(SmilesLoaderQueryTest, PolymerUnitsInQueries)
{
    QueryMolecule query;
    loadSmarts("C{-}C{+n}", query);
    ASSERT_EQ(1, query.sgroups.getSGroupCount());
    // Two carbons are written. The unit without a repeat count gets two further atoms, numbered 2
    // and 3, and the first is joined to atom 0 by a single bond.
    EXPECT_EQ(4, query.vertexCount());
    EXPECT_EQ("26=1", describe(query.getBond(query.findEdgeIndex(0, 2))));

    loadQuery("CC{-}CC{+nn=3}O", query);
    // The unit runs from the atom before "{-}" to the atom before "{+nn=3}", which makes three
    // carbons. Three copies give 9 atoms, and with the leading C and the final O there are 11 in a
    // chain of 10 bonds.
    EXPECT_EQ(11, query.vertexCount());
    EXPECT_EQ(10, query.edgeCount());
}
