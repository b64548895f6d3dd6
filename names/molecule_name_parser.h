// MoleculeNameParser: systematic and trivial chemical names to molecules.
// A name is lower-cased, cut into lexemes from a fixed token dictionary
// (DictionaryManager, Parse), interpreted into a fragment build tree
// (TreeBuilder) and written as SMILES (SmilesBuilder), which the SMILES reader
// loads. The dictionary and the options that count are those of the calling
// session's parser instance (getMoleculeNameParserInstance).
#pragma once

#include <cstdint>
#include <string>

#include "base/exception.h"
#include "base/non_copyable.h"

namespace tarvic
{

class Molecule;

class MoleculeNameParser : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "tarvic::MoleculeNameParser");

    // Option bits.
    static constexpr uint64_t IUPAC_STRICT = 1;

    // Token types 0..16 in the order of the token-types table; the lexer and
    // the tree builder compare with these numbers.
    enum class TokenType
    {
        endOfStream = -2,
        invalid = -1,
        factor = 0,
        basic,
        group,
        ending,
        ringAssembly,
        punctuation,
        openingBracket,
        closingBracket,
        prime,
        locant,
        basicElement,
        text,
        bases,
        suffixes,
        flag,
        skeletal_prefix,
        trivial
    };

    // One dictionary entry: the name of the table it comes from, its value
    // and its type.
    struct Token
    {
        Token() : type(TokenType::invalid)
        {
        }
        Token(const std::string& name, const std::string& value, TokenType type) : name(name), value(value), type(type)
        {
        }

        std::string name;
        std::string value;
        TokenType type;
    };

    enum class FragmentNodeType
    {
        none = -1,
        root = 0,
        base = 1,
        substituent = 2
    };

    // What a base node's atoms are: a carbon chain counted by its
    // multipliers, atoms of a named element, a skeletal replacement of chain
    // atoms, or only the positions where a suffix applies.
    enum class FragmentKind
    {
        unset = -1,
        chain = 0,
        element = 1,
        replacement = 2,
        suffixPosition = 3
    };

    // The stages, each with its own header.
    class DictionaryManager;
    struct Lexeme;
    class Parse;
    class FragmentNode;
    class FragmentNodeRoot;
    class FragmentNodeBase;
    class FragmentNodeSubstituent;
    class FragmentBuildTree;
    class TreeBuilder;
    struct SmilesNode;
    struct SmilesRoot;
    class SmilesBuilder;

    // Builds nothing: every parser reads the one dictionary of the process,
    // built from the constant tables on first use and never changed.
    MoleculeNameParser();
    ~MoleculeNameParser();

    // Fills `molecule` with the structure the name denotes, or raises.
    void parseMolecule(const char* name, Molecule& molecule);

    // Applies the blank-separated option words of `options` ("+IUPAC_STRICT",
    // "-IUPAC_STRICT"); a later word overrides an earlier one.
    void setOptions(const char* options);
    const uint64_t& getOptions() const
    {
        return options;
    }

    uint64_t options;
    const DictionaryManager& dictionaryManager;

private:
    void _setOption(const std::string& option);
    void _checkBrackets(const std::string& name);
};

// The name parser of the calling thread's session, created on its first use.
MoleculeNameParser& getMoleculeNameParserInstance();

} // namespace tarvic
