// The name parser's lexer: how names are cut into lexemes, the pieces it
// cannot cut, and reading the stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names/name_lexer.h"

using namespace tarvic;

namespace
{

using Parse = MoleculeNameParser::Parse;
using TokenType = MoleculeNameParser::TokenType;

// Leaves out the end-of-stream lexeme, so the expected lists hold only the pieces of the name;
// endLexemes checks the end separately.
std::vector<std::string> lexemesOf(const Parse& parse)
{
    std::vector<std::string> texts;
    for (const auto& lexeme : parse.lexemes)
        if (lexeme.token.type != TokenType::endOfStream)
            texts.push_back(lexeme.lexeme);
    return texts;
}

size_t endLexemes(const Parse& parse)
{
    size_t count = 0;
    for (const auto& lexeme : parse.lexemes)
        if (lexeme.token.type == TokenType::endOfStream)
            count++;
    return count;
}

} // namespace

TEST(NameLexerTest, CutsNames)
{
    struct Case
    {
        // The expected lexemes are dictionary forms, not always the letters of the name: "propan"
        // gives "prop" and "ane", and "dichloro" gives "di" and "chlora".
        const char* name;
        std::vector<std::string> lexemes;
        // The piece that could not be cut. What follows it is not reported: "1,2-dichloroethane"
        // fails at "oe", and "thane" is in neither list.
        std::vector<std::string> failures;
    };
    const std::vector<Case> cases = {
        {"methane", {"meth", "ane"}, {}},
        {"pentane", {"penta", "ane"}, {}},
        {"pentyl", {"penta", "yl"}, {}},
        {"cyclohexane", {"cyclo", "hexa", "ane"}, {}},
        {"2-methylpropane", {"2", "-", "meth", "yl", "prop", "ane"}, {}},
        {"2,2'-bipyridine", {"2", ",", "2", "'", "-", "bi", "pyridine"}, {}},
        {"(2-methylpropyl) benzene", {"(", "2", "-", "meth", "yl", "prop", "yl", ")", " ", "benzene"}, {}},
        {"2, 3-dimethylbutane", {"2", ",", " ", "3", "-", "di", "meth", "yl", "but", "ane"}, {}},
        {"12", {"12"}, {}},
        {"1,2", {"1", ",", "2"}, {}},
        {"1", {"1"}, {}},
        {"meth", {"meth"}, {}},
        {"(", {"("}, {}},
        {" ", {" "}, {}},
        {"acetic acid", {"acetic acid"}, {}},
        {"tris", {"tris"}, {}},
        {"trisxyz", {"tri"}, {"sx"}},
        {"", {}, {}},
        {"propan-2-ol", {"prop", "ane", "-", "2", "-"}, {"ol"}},
        {"1,2-dichloroethane", {"1", ",", "2", "-", "di", "chlora"}, {"oe"}},
        {"jmethane", {}, {"jmethane"}},
        {"methyl acetic acid", {"meth", "yl"}, {" acetic acid"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Parse parse(c.name);
        // Constructing a Parse does not cut the name; scan() has to run before the lexemes and
        // failures are compared.
        parse.scan();
        EXPECT_EQ(c.lexemes, lexemesOf(parse));
        EXPECT_EQ(c.failures, parse.failures);
        EXPECT_EQ(!c.failures.empty(), parse.hasFailures);
        // One end lexeme closes the stream even after a failure, so a reader can rely on meeting
        // it last.
        EXPECT_EQ(1u, endLexemes(parse));
        EXPECT_EQ(TokenType::endOfStream, parse.lexemes.back().token.type);
    }
}

TEST(NameLexerTest, TokensOfMadeLexemes)
{
    // Neighbouring digits join into one locant whose value is the whole run, "12", not a lexeme
    // for each digit. The blank becomes punctuation although it is not among the dictionary's
    // separators.
    Parse parse("12 -x");
    parse.scan();
    const auto& run = parse.lexemes[0];
    EXPECT_EQ("separator", run.token.name);
    EXPECT_EQ("12", run.token.value);
    EXPECT_EQ(TokenType::locant, run.token.type);
    const auto& blank = parse.lexemes[1];
    EXPECT_EQ(" ", blank.lexeme);
    EXPECT_EQ(" ", blank.token.value);
    EXPECT_EQ(TokenType::punctuation, blank.token.type);
    // The lambda returns the text by value, because its Parse is gone when the comparison is made.
    EXPECT_EQ("chlora", [] {
        Parse p("chloro");
        p.scan();
        return p.lexemes[0].lexeme;
    }());
}

// The stream is "meth", "ane" and the end lexeme. Peeking compares the type of the next lexeme
// without moving, while getNextLexeme moves one on.
TEST(NameLexerTest, ReadingTheStream)
{
    Parse parse("methane");
    parse.scan();
    EXPECT_TRUE(parse.peekNextToken(TokenType::bases));
    EXPECT_EQ("meth", parse.getNextLexeme().lexeme);
    EXPECT_FALSE(parse.peekNextToken(TokenType::endOfStream));
    EXPECT_EQ("ane", parse.getNextLexeme().lexeme);
    EXPECT_TRUE(parse.peekNextToken(TokenType::endOfStream));
    EXPECT_EQ(TokenType::endOfStream, parse.getNextLexeme().token.type);
    // Past the end a peek answers false even for endOfStream, whereas another getNextLexeme raises
    // the overflow error.
    EXPECT_FALSE(parse.peekNextToken(TokenType::endOfStream));
    try
    {
        parse.getNextLexeme();
        // Reached only when no exception was thrown; without it a silent read past the end would
        // pass.
        FAIL() << "no error";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ("MoleculeNameParser::Parse: Lexemes stream pointer overflow", e.message());
    }
}
