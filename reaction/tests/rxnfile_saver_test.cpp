// The rxnfile writer: the lines of both versions, the automatic version
// choice, and reading back what it wrote.
#include <gtest/gtest.h>

#include <sstream>

#include "io/output.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rxnfile_loader.h"
#include "reaction/rxnfile_saver.h"
#include "reaction/tests/reaction_test_util.h"
#include "reaction/tests/rxnfile_fixtures.h"

using namespace tarvic;
using namespace tarvic::reaction_test;
using namespace tarvic::rxnfile_test;

namespace
{

// Writes reactions with RxnfileSaver into memory, checks the text line by line and feeds it back
// through RxnfileLoader to see what survives. The mode given to save() selects the automatic
// choice (0), V2000 (1) or V3000 (2), and the date is left out by default so that two writes of
// one reaction can be compared as text. The input comes from SMILES or from rxnfile fixtures, so
// these tests depend on both loaders working. lines() and count() cut the text up for the checks.
std::string save(BaseReaction& rxn, int mode, bool omit_date = true)
{
    Array<char> buf;
    ArrayOutput out(buf);
    RxnfileSaver saver(out);
    saver.mode = mode;
    saver.omit_date = omit_date;
    saver.saveBaseReaction(rxn);
    // std::string does not accept a null pointer, so a buffer without storage is replaced by an
    // empty literal.
    return std::string(buf.ptr() != nullptr ? buf.ptr() : "", buf.size());
}

// The kind of rxn decides which entry of the loader runs, so a text with query features needs a
// QueryReaction here.
void loadText(const std::string& text, BaseReaction& rxn)
{
    BufferScanner scanner(text.c_str(), (int)text.size());
    RxnfileLoader loader(scanner);
    if (rxn.isQueryReaction())
        loader.loadQueryReaction(rxn.asQueryReaction());
    else
        loader.loadReaction(rxn.asReaction());
}

void loadSmiles(const char* text, BaseReaction& rxn)
{
    BufferScanner scanner(text);
    RSmilesLoader loader(scanner);
    if (rxn.isQueryReaction())
        loader.loadQueryReaction(rxn.asQueryReaction());
    else
        loader.loadReaction(rxn.asReaction());
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    // getline drops the \n and gives no empty element after the last one, so back() is the last
    // written line, and a final newline has to be checked on the text itself. An \r would stay in
    // the line and break the comparisons.
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// Compares whole lines, so a longer line that merely contains the text is not counted.
int count(const std::vector<std::string>& lines, const std::string& line)
{
    return (int)std::count(lines.begin(), lines.end(), line);
}

void loadFixture(Reaction& rxn, bool catalyst)
{
    RxnParts piece;
    piece.name = "methanol";
    piece.reactants = {methane(), water()};
    piece.products = {methanol()};
    if (catalyst)
        piece.catalysts = {chloroethane()};
    loadText(rxnfile2000(piece), rxn);
}

} // namespace

TEST(RxnfileSaverTest, Lines2000)
{
    Reaction rxn;
    loadFixture(rxn, false);
    std::string text = save(rxn, 1);
    std::vector<std::string> l = lines(text);
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ("$RXN", l[0]);
    EXPECT_EQ("methanol", l[1]);
    // With the date omitted, ten fixed digits follow the ten characters of " -TARVIC- ", which
    // gives the line the same length of 20 as a dated one.
    EXPECT_EQ(" -TARVIC- 0100000000", l[2]);
    EXPECT_EQ("", l[3]);
    EXPECT_EQ("  2  1", l[4]);
    EXPECT_EQ("$MOL", l[5]);
    EXPECT_EQ(3, count(l, "$MOL"));
    EXPECT_EQ("M  END", l.back());
    EXPECT_EQ('\n', text.back());
    EXPECT_EQ(text, save(rxn, 1));

    loadFixture(rxn, true);
    l = lines(save(rxn, 1));
    // The third count appears when there are catalysts; without them the line ends after six
    // characters, as checked above.
    EXPECT_EQ("  2  1  1", l[4]);
    EXPECT_EQ(4, count(l, "$MOL"));
}

TEST(RxnfileSaverTest, Lines3000)
{
    Reaction rxn;
    loadFixture(rxn, false);
    std::vector<std::string> l = lines(save(rxn, 2));
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ("$RXN V3000", l[0]);
    EXPECT_EQ(" -TARVIC- 0100000000", l[2]);
    EXPECT_EQ("M  V30 COUNTS 2 1", l[4]);
    EXPECT_EQ("M  V30 BEGIN REACTANT", l[5]);
    EXPECT_EQ(1, count(l, "M  V30 END REACTANT"));
    EXPECT_EQ(1, count(l, "M  V30 BEGIN PRODUCT"));
    EXPECT_EQ(1, count(l, "M  V30 END PRODUCT"));
    EXPECT_EQ(0, count(l, "M  V30 BEGIN AGENT"));
    // Two reactants and one product give three CTAB blocks, yet M  END closes the file once,
    // whereas in V2000 a molecule brings its own.
    EXPECT_EQ(3, count(l, "M  V30 BEGIN CTAB"));
    EXPECT_EQ("M  END", l.back());
    EXPECT_EQ(1, count(l, "M  END"));

    loadFixture(rxn, true);
    l = lines(save(rxn, 2));
    EXPECT_EQ("M  V30 COUNTS 2 1 1", l[4]);
    EXPECT_EQ(1, count(l, "M  V30 BEGIN AGENT"));
    EXPECT_EQ(1, count(l, "M  V30 END AGENT"));
    EXPECT_EQ(4, count(l, "M  V30 BEGIN CTAB"));
}

TEST(RxnfileSaverTest, NameAndDate)
{
    Reaction named, unnamed;
    loadFixture(named, false);
    loadFixture(unnamed, false);
    unnamed.name.clear();

    Array<char> buf;
    ArrayOutput out(buf);
    RxnfileSaver saver(out);
    saver.omit_date = true;
    saver.saveReaction(named);
    // The same saver writes a second reaction into the emptied buffer, so an empty line two shows
    // that the first name is not carried over.
    buf.clear();
    saver.saveReaction(unnamed);
    std::string text(buf.ptr(), buf.size());
    EXPECT_EQ("", lines(text)[1]);

    // The program line of a dated write: month 01-12 and two-digit fields.
    std::string dated = lines(save(named, 1, false))[2];
    // Ten characters of program name and five two-digit fields make 20. The length is asserted
    // first because stoi would throw on a line too short to hold a month.
    ASSERT_EQ(20u, dated.size());
    EXPECT_EQ(" -TARVIC- ", dated.substr(0, 10));
    int month = std::stoi(dated.substr(10, 2));
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
}

// Mode 0 writes V3000 when some molecule, catalysts included, has
// highlighting or stereocentres the V2000 chiral flag cannot express.
TEST(RxnfileSaverTest, VersionChoice)
{
    struct Case
    {
        const char* smiles;
        bool highlight_catalyst;
        const char* automatic;
    };
    // What counts is the content of a single molecule. In the third case &1 at atom 3 and &2 at
    // atom 5 sit in one product and need V3000; in the fourth, atoms 1, 5 and 9 fall into three
    // different molecules and V2000 is enough. The case with o2:5 chooses V3000 although its two
    // molecules have one centre each.
    const Case cases[] = {
        {"CC>O>CO", true, "$RXN V3000"},
        {"C[C@H](N)O.C[C@@H](N)S>>CC", false, "$RXN"},
        // Two and groups in one molecule; one each in two molecules is fine.
        {"CC>>C[C@H](N)[C@@H](O)C |&1:3,&2:5|", false, "$RXN V3000"},
        {"C[C@H](N)O>>C[C@@H](N)O.C[C@@H](N)S |&1:1,&2:5,&2:9|", false, "$RXN"},
        {"C[C@H](N)O>>C[C@@H](N)O |&1:1,&1:5|", false, "$RXN"},
        {"C[C@H](N)O.C[C@@H](N)S |&1:1,&2:5|>>CC", false, "$RXN"},
        {"C[C@H](N)O.C[C@@H](N)S |a:1,o2:5|>>CC", false, "$RXN V3000"},
        {"CC>>CC |ha:0|", false, "$RXN V3000"},
        // A V2000 atom line holds mapping numbers of three digits.
        {"[CH4:999]>>[CH4:999]", false, "$RXN"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Reaction rxn;
        loadSmiles(c.smiles, rxn);
        // The highlighting is set on the catalyst after loading, which catches a version check
        // that looks at reactants and products alone.
        if (c.highlight_catalyst)
            rxn.getBaseMolecule(rxn.catalystBegin()).highlightAtom(0);
        EXPECT_EQ(c.automatic, lines(save(rxn, 0))[0]);
        // A requested version is obeyed whatever the content: even the highlighted cases get a
        // V2000 header in mode 1.
        EXPECT_EQ("$RXN", lines(save(rxn, 1))[0]);
        EXPECT_EQ("$RXN V3000", lines(save(rxn, 2))[0]);
    }
}

// Numbers wider than the V2000 columns choose V3000, where they are read
// back as written; V2000 on request refuses them instead of shifting the
// columns of the line.
TEST(RxnfileSaverTest, WideNumbersNeedV3000)
{
    // Three columns hold 999 at most, so 1000 is the smallest mapping number that no longer fits.
    Reaction mapped;
    loadSmiles("[CH4:1000]>>[CH3:1000][OH:7]", mapped);
    Reaction large;
    loadSmiles("CC>>CO", large);
    Molecule& product = large.getMolecule(large.productBegin());
    // The product starts with two atoms, and 999 more carbons make 1001, too many for the
    // three-column atom count.
    for (int i = 0; i < 999; i++)
        product.addBond(product.addAtom(6), i == 0 ? 0 : product.vertexCount() - 2, 1);
    const struct
    {
        const char* what;
        Reaction& rxn;
        const char* refusal;
    } cases[] = {
        {"mapping number 1000", mapped, "molfile saver: mapping number 1000 is not supported in V2000 format (999 is the limit)"},
        {"1001 atoms", large, "molfile saver: 1001 atoms are not supported in V2000 format (999 is the limit)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string text = save(c.rxn, 0);
        EXPECT_EQ("$RXN V3000", lines(text)[0]);
        Reaction back;
        ASSERT_EQ("no error", errorOf([&] { loadText(text, back); }));
        BaseMolecule& got = back.getBaseMolecule(back.productBegin());
        EXPECT_EQ(c.rxn.getBaseMolecule(c.rxn.productBegin()).vertexCount(), got.vertexCount());
        // In the mapped case this compares 1000 with the number read back, which a cut to three
        // columns would change. In the large case both sides are 0, and the atom count above is
        // the telling check.
        EXPECT_EQ(c.rxn.getAAM(c.rxn.productBegin(), 0), back.getAAM(back.productBegin(), 0));
        EXPECT_EQ(c.refusal, errorOf([&] { save(c.rxn, 1); }));
    }
}

// Written and read back in both versions: the same roles, name, atoms,
// bonds and marks.
TEST(RxnfileSaverTest, RoundTrip)
{
    struct Case
    {
        const char* what;
        bool query;
        std::function<void(BaseReaction&)> make;
    };
    // The fourth list, the catalysts, is empty. The H count set on product atom 1 would be refused
    // by a plain Reaction, hence the query flag of the case that uses it.
    RxnParts with_h = {"query", {methane(), water()}, {methanol()}, {}};
    with_h.products[0].atoms[1].hcount = 2;
    const Case cases[] = {
        {"marks and a catalyst", false, [](BaseReaction& rxn) { loadFixture(rxn.asReaction(), true); }},
        {"stereocentres", false,
         [](BaseReaction& rxn) {
             // Drawn, so that the wedges carry the stereocentres.
             const char* alanine = "N[C@@H](C)C(=O)O |(0,1,;0,0,;-1,-0.5,;1,-0.5,;1,-1.5,;2,0,)|";
             const char* other = "N[C@H](C)C(=O)O |(0,1,;0,0,;-1,-0.5,;1,-0.5,;1,-1.5,;2,0,)|";
             addMolecule(rxn, REACTANT, alanine);
             addMolecule(rxn, PRODUCT, other);
             addMolecule(rxn, PRODUCT, "O");
             // The molecules must be flagged as having coordinates before markStereocenterBonds()
             // runs, because it draws the wedges from them.
             for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
                 rxn.getBaseMolecule(i).has_xyz = true;
             rxn.markStereocenterBonds();
         }},
        {"mapping numbers", false,
         [](BaseReaction& rxn) { loadSmiles("[CH3:1][CH2:2][OH:3]>[Pt]>[CH3:1][CH:2]=[O:3]", rxn); }},
        {"empty sides", false, [](BaseReaction& rxn) { loadSmiles(">>", rxn); }},
        {"a query reaction", true, [&](BaseReaction& rxn) { loadText(rxnfile2000(with_h), rxn); }},
    };
    for (const Case& c : cases)
        for (int mode : {1, 2})
        {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            // The cast gives both branches of the conditional one pointer type. The reaction read
            // back has to be of the same kind, since loadText() chooses query or plain reading by
            // its target.
            std::unique_ptr<BaseReaction> rxn(c.query ? (BaseReaction*)new QueryReaction() : new Reaction());
            std::unique_ptr<BaseReaction> back(rxn->neu());
            c.make(*rxn);
            std::string text = save(*rxn, mode);
            SCOPED_TRACE(text);
            ASSERT_EQ("no error", errorOf([&] { loadText(text, *back); }));
            // The file lists reactants, then products, then catalysts, whatever their indices in
            // the source. The source is therefore described by side, while the copy already has
            // that order.
            EXPECT_EQ(describeBySide(*rxn), describe(*back));
            EXPECT_EQ(std::string(rxn->name.size() > 0 ? rxn->name.ptr() : ""),
                      std::string(back->name.size() > 0 ? back->name.ptr() : ""));
            // Writing the copy must give the same text again, which also catches losses that the
            // description does not show.
            EXPECT_EQ(text, save(*back, mode));
        }
}
