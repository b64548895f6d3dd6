// The name parser's token dictionary: the built-in tables as read, the trie,
// and the errors of malformed tables.
#include <gtest/gtest.h>

#include <string>

#include "names/name_dictionary.h"
#include "names/name_tables.h"

using namespace tarvic;

namespace
{

using Dictionary = MoleculeNameParser::DictionaryManager;
using Token = MoleculeNameParser::Token;
using TokenType = MoleculeNameParser::TokenType;

// The dictionary is built on the first call and then shared by the tests that only read it. It is
// const, so no test can alter it for the others; tests with changed tables build their own.
const Dictionary& builtIn()
{
    static const Dictionary dictionary;
    return dictionary;
}

// Depth-first count of the marked nodes, this node included. With only "bi" and "bis" stored, the
// node for "b" adds 0 and those for "i" and "s" add 1 apiece, giving 2.
size_t wordCount(const Trie<Token>& node)
{
    size_t count = node.isMark() ? 1 : 0;
    for (const auto& child : node.children)
        count += wordCount(*child.second);
    return count;
}

// Turns the outcome of building a dictionary into text, so that a table wrongly accepted shows up
// as "no error" in the comparison instead of passing unnoticed.
std::string errorOf(const Dictionary::TableTexts& tables)
{
    try
    {
        Dictionary dictionary(tables);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "no error";
}

} // namespace

TEST(NameDictionaryTest, BuiltInTablesHoldTheWholeVocabulary)
{
    const Dictionary& d = builtIn();
    // The names are compared by index below, so inserting or reordering a token type breaks these
    // checks even when the names stay the same; 16 is the last valid index.
    ASSERT_EQ(17u, d.tokenTypeNames.size());
    EXPECT_EQ("punctuation", d.tokenTypeNames[5]);
    EXPECT_EQ("locant", d.tokenTypeNames[9]);
    EXPECT_EQ("suffixes", d.tokenTypeNames[13]);
    EXPECT_EQ("trivial", d.tokenTypeNames[16]);
    // The map holds 22 more entries than the trie has words (358 against 336), and 22 is also the
    // length of the separators string: separators have tokens but are no words of the trie.
    EXPECT_EQ(358u, d.tokens.size());
    EXPECT_EQ(336u, wordCount(d.dictionary));
    EXPECT_EQ(",.:;-([{)]}'1234567890", d.separators);
}

TEST(NameDictionaryTest, Entries)
{
    struct Case
    {
        const char* lexeme;
        const char* name;
        const char* value;
        TokenType type;
        // Whether the trie holds the lexeme too; false for separators, which are found in the
        // token map only.
        bool word;
    };
    const Case cases[] = {
        {"(", "separator", "(", TokenType::openingBracket, false},
        {"0", "separator", "0", TokenType::locant, false},
        {"yne", "alkanes", "3", TokenType::suffixes, true},
        {"yn", "alkanes", "3", TokenType::suffixes, true},
        {"yl", "alkanes", "", TokenType::suffixes, true},
        {"mono", "multiplier", "1", TokenType::basic, true},
        {"hen", "multiplier", "1", TokenType::basic, true},
        {"kis", "multiplier", "kis", TokenType::ending, true},
        {"lia", "multiplier", "1000", TokenType::factor, true},
        {"deci", "multiplier", "10", TokenType::ringAssembly, true},
        {"astata", "skeletal", "1_At", TokenType::skeletal_prefix, true},
        {"thalla", "skeletal", "3_Tl", TokenType::skeletal_prefix, true},
        {"sodium", "basicElement", "11_Na", TokenType::basicElement, true},
        {"natrium", "basicElement", "11_Na", TokenType::basicElement, true},
        {"fermium", "basicElement", "100_Fm", TokenType::basicElement, true},
        {"cyclo", "flags", "1", TokenType::flag, true},
        {"acetic acid", "trivial_carboxylic_acids", "CC(O)(=O)", TokenType::trivial, true},
        {"aconitic acid", "trivial_tricarboxylic_acids", "O=C(C/C(/C(O)=O)=C\\C(O)=O)O", TokenType::trivial, true},
        {"xylol", "trivial_aromatic", "", TokenType::trivial, true},
    };
    const Dictionary& d = builtIn();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lexeme);
        auto it = d.tokens.find(c.lexeme);
        // An assertion, since the lines below dereference the iterator; a missing lexeme ends the
        // test here.
        ASSERT_NE(d.tokens.end(), it);
        EXPECT_EQ(c.name, it->second.name);
        EXPECT_EQ(c.value, it->second.value);
        EXPECT_EQ(c.type, it->second.type);
        EXPECT_EQ(c.word, d.dictionary.isWord(c.lexeme));
        // getNode can return null for a lexeme outside the trie, so node data is read only for
        // rows that expect a word.
        if (c.word)
        {
            EXPECT_EQ(c.value, d.dictionary.getNode(c.lexeme)->getData().value);
        }
    }
}

TEST(NameDictionaryTest, TrieWalksAndReplacesData)
{
    Trie<Token> trie(false);
    // The shorter word comes first, so "bis" has to extend the path of "bi" without disturbing its
    // mark or data.
    trie.addWord("bi", Token("multiplier", "2", TokenType::ringAssembly));
    trie.addWord("bis", Token("multiplier", "2", TokenType::group));
    EXPECT_FALSE(trie.isWord(""));
    EXPECT_EQ(&trie, trie.getNode(""));
    EXPECT_TRUE(trie.isWord("bi"));
    EXPECT_TRUE(trie.isWord("bis"));
    EXPECT_FALSE(trie.isWord("b"));
    // The node for "b" has a child for "i" only, so the walk stops at "x" with null instead of
    // returning the last node reached.
    EXPECT_EQ(nullptr, trie.getNode("bx"));
    EXPECT_TRUE(trie.getNode("bi")->isMark());
    EXPECT_EQ(trie.getNode("bi"), trie.getNode("b")->getChild('i'));

    // Storing a word again replaces its data but keeps its node, so the child leading to "bis" and
    // that word's own data must survive.
    trie.addWord("bi", Token("other", "7", TokenType::basic));
    EXPECT_EQ("7", trie.getNode("bi")->getData().value);
    EXPECT_EQ(1u, trie.getNode("bi")->children.size());
    EXPECT_EQ(TokenType::group, trie.getNode("bis")->getData().type);
}

TEST(NameDictionaryTest, MalformedTablesFail)
{
    const std::string prefix = "MoleculeNameParser::DictionaryManager: ";
    // The cases below start from a copy of these valid tables and spoil one text, so the error can
    // come from that text alone.
    Dictionary::TableTexts tables = Dictionary::builtInTables();

    Dictionary::TableTexts broken_types = tables;
    broken_types.token_types = "<tokenTypes><tokenType>factor</tokenTypes>";
    EXPECT_EQ(prefix + "Cannot parse the token types table", errorOf(broken_types));

    // No table name can be read from a text that is not well-formed, so the message quotes the
    // text itself.
    Dictionary::TableTexts broken_xml = tables;
    broken_xml.flags = "<tokenTables><tokenTable";
    EXPECT_EQ(prefix + "Cannot parse table <tokenTables><tokenTable", errorOf(broken_xml));

    // With the type attribute missing, the message carries no table name, although the table has
    // one.
    Dictionary::TableTexts no_type = tables;
    no_type.flags = "<tokenTables><tokenTable name=\"flags\"><token value=\"1\">cyclo</token></tokenTable></tokenTables>";
    EXPECT_EQ(prefix + "Cannot parse table", errorOf(no_type));

    Dictionary::TableTexts no_value = tables;
    no_value.alkanes = "<tokenTables><tokenTable name=\"alkanes\" type=\"bases\"><token>meth</token></tokenTable></tokenTables>";
    EXPECT_EQ(prefix + "Cannot parse table alkanes", errorOf(no_value));

    // The token has its bonding but no symbol, and the skeletal table needs both; here the message
    // does name the table.
    Dictionary::TableTexts no_symbol = tables;
    no_symbol.skeletal = "<tokenTables><tokenTable name=\"skeletal\" type=\"skeletal_prefix\">"
                         "<token bonding=\"2\">oxa</token></tokenTable></tokenTables>";
    EXPECT_EQ(prefix + "Cannot parse table skeletal", errorOf(no_symbol));
}

// The bars cut the text into "zzfirst", an empty piece, "zzsecond" and another empty piece; only
// the two named ones become tokens. A type name that is not known gives TokenType::invalid rather
// than an error.
TEST(NameDictionaryTest, AlternativesSkipEmptyPiecesAndUnknownTypesAreInvalid)
{
    Dictionary::TableTexts tables = Dictionary::builtInTables();
    tables.flags = "<tokenTables><tokenTable name=\"flags\" type=\"nosuchtype\">"
                   "<token value=\"9\">zzfirst||zzsecond|</token></tokenTable></tokenTables>";
    Dictionary d(tables);
    // The replaced flags table takes its 3 tokens away and brings 2, so 357 remain.
    EXPECT_EQ(358u - 3u + 2u, d.tokens.size());
    ASSERT_TRUE(d.dictionary.isWord("zzfirst"));
    ASSERT_TRUE(d.dictionary.isWord("zzsecond"));
    EXPECT_EQ(TokenType::invalid, d.tokens.at("zzfirst").type);
    EXPECT_EQ("9", d.tokens.at("zzsecond").value);
}
