// MoleculeNameParser::DictionaryManager: the name parser's vocabulary, read
// from the built-in token tables: a trie of every word for prefix matching, a
// map from lexeme text to token for whole-text and separator lookups, the
// separator characters and the token-type names.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "names/molecule_name_parser.h"
#include "names/trie.h"

class TiXmlElement;

namespace tarvic
{

class MoleculeNameParser::DictionaryManager : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "MoleculeNameParser::DictionaryManager");

    // The eight XML texts a dictionary is read from; the default constructor
    // takes the built-in ones.
    struct TableTexts
    {
        const char* token_types;
        const char* alkanes;
        const char* multipliers;
        const char* separators;
        const char* flags;
        const char* trivial;
        const char* skeletal;
        const char* basic_elements;
    };
    static TableTexts builtInTables();

    DictionaryManager();
    explicit DictionaryManager(const TableTexts& tables);
    ~DictionaryManager();

    Trie<Token> dictionary;
    std::map<std::string, Token> tokens;
    std::string separators;
    std::vector<std::string> tokenTypeNames;

private:
    void _build(const TableTexts& tables);
    void _readTokenTypeStrings(const char* text);
    void _readTable(const char* text, bool into_dictionary);
    void _readSkeletalAtomsTable(const char* text);
    void _readBasicElementsTable(const char* text);
    enum class TableKind
    {
        ordinary,
        skeletal,
        basicElement
    };
    void _readTokenTables(const char* text, TableKind kind, bool into_dictionary);
    TokenType _tokenTypeFromString(const std::string& name) const;
    void _addLexeme(const std::string& lexeme, const Token& token, bool into_dictionary);
    void _addAlternatives(const char* text, const Token& token, bool into_dictionary);
};

} // namespace tarvic
