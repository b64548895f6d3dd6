// The rxnfile reader: the V2000 and V3000 frames with their counts lines,
// names and block lines, the errors of each, query features, and the marks
// the molfile reader brings in.
#include <gtest/gtest.h>

#include "reaction/rxnfile_loader.h"
#include "reaction/tests/reaction_test_util.h"
#include "reaction/tests/rxnfile_fixtures.h"

using namespace tarvic;
using namespace tarvic::reaction_test;
using namespace tarvic::rxnfile_test;

namespace
{

// Feeds rxnfile texts built in memory to the reader and compares the outcome with role strings,
// descriptions or exact error messages. The tests make a text from an RxnParts fixture, edit or
// cut it where a malformed frame is wanted, and pass it to load(), which picks the query or the
// plain entry of the loader by the kind of reaction it is given. roles() condenses the result to
// one letter per molecule, and loadError() turns an exception into its message, with "no error"
// when nothing was thrown. Several tests load into one reaction repeatedly, so a load also has to
// replace what was there.
void load(const std::string& text, BaseReaction& rxn, bool lenient = false)
{
    BufferScanner scanner(text.c_str(), (int)text.size());
    RxnfileLoader loader(scanner);
    loader.ignore_noncritical_query_features = lenient;
    if (rxn.isQueryReaction())
        loader.loadQueryReaction(rxn.asQueryReaction());
    else
        loader.loadReaction(rxn.asReaction());
}

// The reaction is local and lost on return, so a test that wants to see what a failed load left
// behind calls errorOf() with a reaction of its own, as FrameErrors does.
std::string loadError(const std::string& text)
{
    Reaction rxn;
    return errorOf([&] { load(text, rxn); });
}

// Two reactants and one product without catalysts, so a full load gives "RRP". Tests that add
// chloroethane as a catalyst expect "RRPC", because the catalysts are read after the products.
RxnParts twoToOne()
{
    RxnParts piece;
    piece.name = "methanol";
    piece.reactants = {methane(), water()};
    piece.products = {methanol()};
    return piece;
}

std::string roles(BaseReaction& rxn)
{
    std::string out;
    // The letters come out in index order, so the string checks the order of the molecules as well
    // as their sides. What is neither reactant nor product becomes C.
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
        out += rxn.getSideType(i) == REACTANT ? 'R' : (rxn.getSideType(i) == PRODUCT ? 'P' : 'C');
    return out;
}

} // namespace

TEST(RxnfileLoaderTest, CountsLines2000)
{
    RxnParts piece = twoToOne();
    RxnParts with_catalyst = piece;
    with_catalyst.catalysts = {chloroethane()};
    struct Case
    {
        std::string text;
        const char* roles;
    };
    // The fields are three columns wide: " 2  1 " splits into " 2 " and " 1 " and still gives 2
    // and 1. A third field that is absent, blank or not a number means no catalysts, and text
    // behind it is ignored, whereas "  1" there makes the reader take a fourth molecule.
    const Case cases[] = {
        {rxnfile2000WithCounts(piece, "  2  1"), "RRP"},
        {rxnfile2000WithCounts(with_catalyst, "  2  1  1"), "RRPC"},
        {rxnfile2000WithCounts(piece, "  2  1   "), "RRP"},
        {rxnfile2000WithCounts(piece, "  2  1  x"), "RRP"},
        {rxnfile2000WithCounts(piece, " 2  1 "), "RRP"},
        {rxnfile2000WithCounts(piece, "  2  1  0 trailing"), "RRP"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 40));
        Reaction rxn;
        EXPECT_EQ("no error", errorOf([&] { load(c.text, rxn); }));
        EXPECT_EQ(c.roles, roles(rxn));
        EXPECT_STREQ("methanol", rxn.name.ptr());
    }
    // The first two counts have no such fallback. A letter in the first field is an error that
    // quotes its three characters, and a line that ends after "  2" runs out when the second field
    // is read.
    EXPECT_EQ("scanner: readIntFix(3): invalid number representation: \"  a\"", loadError(rxnfile2000WithCounts(piece, "  a  1")));
    EXPECT_EQ("scanner: BufferScanner::read() error", loadError(rxnfile2000WithCounts(piece, "  2")));
}

TEST(RxnfileLoaderTest, Frames3000)
{
    RxnParts piece = twoToOne();
    Reaction rxn;
    load(rxnfile3000(piece), rxn);
    EXPECT_EQ("RRP", roles(rxn));
    EXPECT_STREQ("methanol", rxn.name.ptr());

    piece.catalysts = {chloroethane()};
    // The reaction still holds three molecules here. Were they kept, the roles would come out
    // longer than four letters.
    load(rxnfile3000(piece), rxn);
    EXPECT_EQ("RRPC", roles(rxn));

    // With no catalyst counted an agent block is not read.
    std::string text = rxnfile3000(piece);
    size_t counts = text.find("M  V30 COUNTS 2 1 1");
    ASSERT_NE(std::string::npos, counts);
    // The line found has 19 characters and its replacement 17, while the agent block stays in the
    // text behind the products. The offset in counts remains valid because the change starts
    // there, and the next replacement swaps 17 characters for 17.
    text.replace(counts, 19, "M  V30 COUNTS 2 1");
    load(text, rxn);
    EXPECT_EQ("RRP", roles(rxn));

    // Any 14 characters stand in front of the numbers.
    text.replace(counts, 17, "XXXXXXXXXXXXXX2 1");
    load(text, rxn);
    EXPECT_EQ("RRP", roles(rxn));
}

TEST(RxnfileLoaderTest, NameIsLineTwoVerbatim)
{
    // An empty line must give an empty string and not a null pointer, outer blanks must survive,
    // and $MOL on line two must not be taken for the start of a molecule.
    for (const char* name : {"", "  a name with blanks  ", "$MOL"})
    {
        SCOPED_TRACE(name);
        RxnParts piece = twoToOne();
        piece.name = name;
        Reaction rxn;
        load(rxnfile2000(piece), rxn);
        EXPECT_STREQ(name, rxn.name.ptr());
        load(rxnfile3000(piece), rxn);
        EXPECT_STREQ(name, rxn.name.ptr());
    }
}

TEST(RxnfileLoaderTest, LineEnds)
{
    RxnParts piece = twoToOne();
    piece.catalysts = {chloroethane()};
    // The other tests use \n, so these are the two-character end and the lone carriage return. A
    // reader that took \r\n for two ends would see an empty line after each header line and lose
    // its place.
    for (const char* eol : {"\r\n", "\r"})
    {
        Reaction rxn;
        load(rxnfile2000(piece, eol), rxn);
        EXPECT_EQ("RRPC", roles(rxn));
        load(rxnfile3000(piece, eol), rxn);
        EXPECT_EQ("RRPC", roles(rxn));
    }
}

TEST(RxnfileLoaderTest, FrameErrors)
{
    RxnParts piece = twoToOne();
    piece.catalysts = {chloroethane()};
    std::string v2 = rxnfile2000(piece);
    std::string v3 = rxnfile3000(piece);

    // Swaps the first occurrence and works on its own copy, so v2 and v3 stay intact for the next
    // case. A pattern that is absent fails the test here, before an unchanged text can blur the
    // result.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    struct Case
    {
        std::string text;
        const char* message;
    };
    // The messages quote the offending line as it stands, trailing blank included. The %s%n case
    // shows that file text reaches the message as data and is not expanded as a format. In the
    // COUNTS case the 14 leading characters are skipped, so just "2" is quoted, and without its
    // BEGIN AGENT line the reader quotes the line that follows, BEGIN CTAB.
    const Case cases[] = {
        {replaced(v2, "$RXN\n", "$RXN V2000\n"), "RXN loader: bad header $RXN V2000"},
        {replaced(v2, "$RXN\n", "$RXN \n"), "RXN loader: bad header $RXN "},
        {replaced(v2, "$MOL\n", "\n"), "RXN loader: bad molecule header: "},
        {replaced(v2, "$MOL\n", "%s%n\n"), "RXN loader: bad molecule header: %s%n"},
        {replaced(v3, "M  V30 COUNTS 2 1 1", "M  V30 COUNTS 2"), "RXN loader: error reading counts: 2"},
        {replaced(v3, "M  V30 BEGIN REACTANT", "M  V30 BEGIN REACTANTS"),
         "RXN loader: bad reactants header: M  V30 BEGIN REACTANTS"},
        {replaced(v3, "M  V30 END REACTANT\n", "M  V30 END REACTANT \n"),
         "RXN loader: bad reactants footer: M  V30 END REACTANT "},
        {replaced(v3, "M  V30 BEGIN PRODUCT", "M  V30 BEGIN PRODUCTS"),
         "RXN loader: bad products header: M  V30 BEGIN PRODUCTS"},
        {replaced(v3, "M  V30 END PRODUCT", "M  V30 END"), "RXN loader: bad products footer: M  V30 END"},
        {replaced(v3, "M  V30 BEGIN AGENT\n", ""), "RXN loader: bad catalysts header: M  V30 BEGIN CTAB"},
        {replaced(v3, "M  V30 END AGENT", "M  END"), "RXN loader: bad agents footer: M  END"},
        {"$RXN\n", "RXN loader: the text ends inside the header"},
        {v2.substr(0, v2.size() - 30), "no error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        std::string message = loadError(c.text);
        // Here "no error" is a marker with the opposite sense: the text cut 30 characters before
        // its end must fail, but the wording of the message is left open.
        if (std::string(c.message) == "no error")
            EXPECT_NE("no error", message);
        else
            EXPECT_EQ(c.message, message);
    }

    // A refused file leaves the molecules read so far.
    Reaction rxn;
    // The agent footer is checked after the catalyst has been read, so four molecules are already
    // in the reaction when the exception leaves the loader, and nothing is rolled back.
    EXPECT_NE("no error", errorOf([&] { load(replaced(v3, "M  V30 END AGENT", "M  END"), rxn); }));
    EXPECT_EQ("RRPC", roles(rxn));
}

TEST(RxnfileLoaderTest, CutOffFileNamesThePartItEndsIn)
{
    RxnParts piece = twoToOne();
    piece.catalysts = {chloroethane()};
    std::string v2 = rxnfile2000(piece);
    std::string v3 = rxnfile3000(piece);

    // The text up to and with the n-th (from 1) occurrence of marker.
    auto through = [](const std::string& text, const std::string& marker, int n) {
        size_t at = std::string::npos;
        for (int i = 0; i < n; i++)
            at = text.find(marker, at == std::string::npos ? 0 : at + 1);
        EXPECT_NE(std::string::npos, at) << marker;
        return at == std::string::npos ? text : text.substr(0, at + marker.size());
    };
    // With two reactants, a V2000 text cut after the first M  END still wants a reactant, after
    // the second a product and after the third the catalyst. V3000 sides have a footer, so a cut
    // after the second END CTAB is still inside the reactants although both have been read.
    const struct
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"$RXN\nname\n", "RXN loader: the text ends inside the header"},
        {through(v2, "-TEST-\n\n", 1), "RXN loader: the text ends inside the header"},
        {through(v3, "-TEST-\n\n", 1), "RXN loader: the text ends inside the header"},
        // Between the molecules of a side the reader is still in its part;
        // inside a molecule the molfile reader names its own block.
        {through(v2, "M  END\n", 1), "RXN loader: the text ends inside the reactants"},
        {through(v2, "M  END\n", 2), "RXN loader: the text ends inside the products"},
        {through(v2, "M  END\n", 3), "RXN loader: the text ends inside the agents"},
        {through(v2, "$MOL\n", 1), "molfile loader: the text ends inside the header"},
        {through(v3, "M  V30 BEGIN REACTANT\n", 1), "molfile loader: the text ends inside the CTAB block"},
        {through(v3, "M  V30 END CTAB\n", 2), "RXN loader: the text ends inside the reactants"},
        {through(v3, "M  V30 END PRODUCT\n", 1), "RXN loader: the text ends inside the agents"},
        {through(v3, "M  V30 BEGIN ATOM\n", 1), "molfile loader: the text ends inside the atom block"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.message, loadError(c.text));
    }
}

TEST(RxnfileLoaderTest, QueryFeatures)
{
    RxnParts piece = twoToOne();
    // The H count turns product atom 1 into a query atom, so one text separates three readings: a
    // query reaction keeps it as a constraint, a plain reaction refuses it, and a plain reaction
    // with the lenient flag loads.
    piece.products[0].atoms[1].hcount = 2;
    std::string text = rxnfile2000(piece);

    QueryReaction query;
    load(text, query);
    EXPECT_EQ("RRP", roles(query));
    // Index 2 is the product, since the two reactants take 0 and 1.
    QueryMolecule& product = query.getQueryMolecule(2);
    EXPECT_TRUE(product.getAtom(1).hasConstraint(QueryMolecule::ATOM_TOTAL_H));
    EXPECT_EQ(std::vector<int>({0, 0}), values(query.getIgnorableAAMArray(2)));

    EXPECT_EQ("molfile loader: only a query can have H count value", loadError(text));
    Reaction lenient;
    load(text, lenient, true);
    EXPECT_EQ("RRP", roles(lenient));

    QueryReaction query3000;
    load(rxnfile3000(piece), query3000);
    EXPECT_EQ(std::vector<int>({0, 0}), values(query3000.getIgnorableAAMArray(2)));
}

// Mapping numbers, inversion and reacting-centre marks come in with the
// molecules, in both versions.
TEST(RxnfileLoaderTest, Marks)
{
    RxnParts piece = twoToOne();
    piece.catalysts = {chloroethane()};
    // One line per molecule, with the mapping number after the colon: C:1 in the reactant and C:1
    // in the product belong together. Using the same string for both versions shows that neither
    // loses a mark the other carries.
    const char* expected = "R: C:1\nR: O:2\nP: C:1~1 O:2 0-1#4\nC: C C~2 Cl 0-1 1-2#8\n";
    Reaction rxn;
    load(rxnfile2000(piece), rxn);
    EXPECT_EQ(expected, describe(rxn));
    load(rxnfile3000(piece), rxn);
    EXPECT_EQ(expected, describe(rxn));
}
