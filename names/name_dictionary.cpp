// DictionaryManager: reads the token tables into the trie, the token map,
// the separator string and the type names.
#include "names/name_dictionary.h"

#include <cstring>

#include "names/name_tables.h"
#include "names/xml_document.h"

namespace tarvic
{

using DictionaryManager = MoleculeNameParser::DictionaryManager;

DictionaryManager::TableTexts DictionaryManager::builtInTables()
{
    return TableTexts{name_tables::token_types_table, name_tables::alkanes_table,  name_tables::multipliers_table,
                      name_tables::separators_table,  name_tables::flags_table,    name_tables::trivial_table,
                      name_tables::skeletal_table,    name_tables::basic_elements_table};
}

DictionaryManager::DictionaryManager() : dictionary(false)
{
    _build(builtInTables());
}

DictionaryManager::DictionaryManager(const TableTexts& tables) : dictionary(false)
{
    _build(tables);
}

DictionaryManager::~DictionaryManager()
{
}

// The type names come first: every table looks its type up in them.
void DictionaryManager::_build(const TableTexts& tables)
{
    _readTokenTypeStrings(tables.token_types);
    _readTable(tables.alkanes, true);
    _readTable(tables.multipliers, true);
    _readTable(tables.separators, false);
    _readTable(tables.flags, true);
    _readTable(tables.trivial, true);
    _readSkeletalAtomsTable(tables.skeletal);
    _readBasicElementsTable(tables.basic_elements);
}

void DictionaryManager::_readTokenTypeStrings(const char* text)
{
    XmlDocument document;
    if (!document.parse(text))
        throw Error("Cannot parse the token types table");

    const TiXmlElement* type = xmlFirstChild(document.firstElement("tokenTypes"), "tokenType");
    for (; type != nullptr; type = xmlNextSibling(type))
    {
        // A type element without text still takes its position, so that the
        // numbers of the types after it stay as listed.
        const char* name = xmlText(type);
        tokenTypeNames.push_back(name == nullptr ? "" : name);
    }
}

void DictionaryManager::_readTable(const char* text, bool into_dictionary)
{
    _readTokenTables(text, TableKind::ordinary, into_dictionary);
}

void DictionaryManager::_readSkeletalAtomsTable(const char* text)
{
    _readTokenTables(text, TableKind::skeletal, true);
}

void DictionaryManager::_readBasicElementsTable(const char* text)
{
    _readTokenTables(text, TableKind::basicElement, true);
}

// A token-table document: "tokenTable" elements with a name and a type,
// holding "token" elements. An ordinary token has a "value" and lists its
// lexemes separated by "|". The two element-like kinds give each entry the
// value "<number>_<symbol>": the bonding number of a skeletal prefix (whose
// text is one lexeme), the atomic number of an element (whose text may list
// alternatives).
void DictionaryManager::_readTokenTables(const char* text, TableKind kind, bool into_dictionary)
{
    XmlDocument document;
    if (!document.parse(text))
        throw Error("Cannot parse table %s", text);

    const TiXmlElement* table = xmlFirstChild(document.firstElement("tokenTables"), "tokenTable");
    for (; table != nullptr; table = xmlNextSibling(table))
    {
        const char* name = xmlAttribute(table, "name");
        const char* type_name = xmlAttribute(table, "type");
        if (name == nullptr || type_name == nullptr)
            throw Error("Cannot parse table");
        bool is_separator = kind == TableKind::ordinary && std::strcmp(name, "separator") == 0;
        TokenType type = _tokenTypeFromString(type_name);

        const TiXmlElement* token = xmlFirstChild(table, "token");
        for (; token != nullptr; token = xmlNextSibling(token))
        {
            const char* lexemes = xmlText(token);
            if (kind == TableKind::ordinary)
            {
                const char* value = xmlAttribute(token, "value");
                if (lexemes == nullptr || value == nullptr)
                    throw Error("Cannot parse table %s", name);
                _addAlternatives(lexemes, Token(name, value, type), into_dictionary);
                if (is_separator)
                    separators.push_back(lexemes[0]);
                continue;
            }

            const char* number = xmlAttribute(token, kind == TableKind::skeletal ? "bonding" : "number");
            const char* symbol = xmlAttribute(token, "symbol");
            if (lexemes == nullptr || number == nullptr || symbol == nullptr)
                throw Error("Cannot parse table %s", name);
            Token entry(name, std::string(number) + "_" + symbol, type);
            if (kind == TableKind::skeletal)
                _addLexeme(lexemes, entry, into_dictionary);
            else
                _addAlternatives(lexemes, entry, into_dictionary);
        }
    }
}

MoleculeNameParser::TokenType DictionaryManager::_tokenTypeFromString(const std::string& name) const
{
    for (size_t i = 0; i < tokenTypeNames.size(); i++)
        if (tokenTypeNames[i] == name)
            return static_cast<TokenType>(i);
    return TokenType::invalid;
}

void DictionaryManager::_addLexeme(const std::string& lexeme, const Token& token, bool into_dictionary)
{
    tokens[lexeme] = token;
    if (into_dictionary)
        dictionary.addWord(lexeme, token);
}

// Each piece of the text between "|" characters is a lexeme of its own; empty
// pieces are skipped.
void DictionaryManager::_addAlternatives(const char* text, const Token& token, bool into_dictionary)
{
    const char* start = text;
    while (true)
    {
        const char* end = std::strchr(start, '|');
        size_t length = end == nullptr ? std::strlen(start) : (size_t)(end - start);
        if (length > 0)
            _addLexeme(std::string(start, length), token, into_dictionary);
        if (end == nullptr)
            break;
        start = end + 1;
    }
}

} // namespace tarvic
