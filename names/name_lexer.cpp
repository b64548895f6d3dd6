// Parse: the lexer of the name parser.
#include "names/name_lexer.h"

#include "names/name_dictionary.h"

namespace tarvic
{

using Parse = MoleculeNameParser::Parse;
using Lexeme = MoleculeNameParser::Lexeme;
using Token = MoleculeNameParser::Token;
using TokenType = MoleculeNameParser::TokenType;

namespace
{

const MoleculeNameParser::DictionaryManager& sessionDictionary()
{
    return getMoleculeNameParserInstance().dictionaryManager;
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

Parse::Parse(const std::string& input) : hasFailures(false), currentLexeme(0), input(input)
{
}

Parse::~Parse()
{
}

void Parse::scan()
{
    const MoleculeNameParser::DictionaryManager& d = sessionDictionary();

    // A dictionary entry given whole, blanks and separators included ("acetic
    // acid", "1", "meth"), is one lexeme.
    auto whole = d.tokens.find(input);
    if (whole != d.tokens.end())
    {
        lexemes.emplace_back(input, whole->second);
        lexemes.emplace_back(std::string(), Token("", "", TokenType::endOfStream));
        return;
    }

    size_t n = input.size();
    size_t i = 0;
    while (i < n)
    {
        char c = input[i];
        if (c == ' ')
        {
            lexemes.emplace_back(c, Token("separator", " ", TokenType::punctuation));
            i++;
            continue;
        }
        if (d.separators.find(c) != std::string::npos)
        {
            if (isAsciiDigit(c))
            {
                size_t end = i + 1;
                while (end < n && isAsciiDigit(input[end]))
                    end++;
                std::string run = input.substr(i, end - i);
                lexemes.emplace_back(run, Token("separator", run, TokenType::locant));
                i = end;
            }
            else
            {
                lexemes.emplace_back(c, d.tokens.at(std::string(1, c)));
                i++;
            }
            continue;
        }

        size_t p = input.find_first_of(d.separators, i);
        if (p == std::string::npos)
        {
            _processTextFragment(input.substr(i));
            break;
        }
        _processTextFragment(input.substr(i, p - i));
        i = p;
    }

    lexemes.emplace_back(std::string(), Token("", "", TokenType::endOfStream));
}

// Cuts a run by the shortest word at each step, unless the whole rest is a
// word; a piece that leads to no word may still end in a word by elision.
void Parse::_processTextFragment(const std::string& run)
{
    const Trie<Token>& dictionary = sessionDictionary().dictionary;
    std::string rest = run;

    while (!rest.empty())
    {
        if (dictionary.isWord(rest))
        {
            lexemes.emplace_back(rest, dictionary.getNode(rest)->getData());
            return;
        }

        const Trie<Token>* node = dictionary.getChild(rest[0]);
        if (node == nullptr)
        {
            _addFailure(rest);
            return;
        }

        // k ends at the shortest word, or at the first character without a
        // child (the end of rest counting as one).
        size_t k = 0;
        bool found = node->isMark();
        while (!found)
        {
            k++;
            node = k < rest.size() ? node->getChild(rest[k]) : nullptr;
            if (node == nullptr)
                break;
            found = node->isMark();
        }

        if (found)
        {
            lexemes.emplace_back(rest.substr(0, k + 1), node->getData());
            rest.erase(0, k + 1);
            continue;
        }

        std::string piece = rest.substr(0, k + 1);
        if (!_tryElision(piece))
        {
            _addFailure(piece);
            return;
        }
        rest.erase(0, k);
    }
}

// Completes the piece to a word by one vowel: replacing its last character,
// put before it, or put after it, for each vowel of "aoey" in turn.
bool Parse::_tryElision(const std::string& piece)
{
    const Trie<Token>& dictionary = sessionDictionary().dictionary;
    for (char vowel : std::string("aoey"))
    {
        std::string candidates[3] = {piece.substr(0, piece.size() - 1) + vowel, vowel + piece, piece + vowel};
        for (const std::string& candidate : candidates)
        {
            if (dictionary.isWord(candidate))
            {
                _processTextFragment(candidate);
                return true;
            }
        }
    }
    return false;
}

void Parse::_addFailure(const std::string& piece)
{
    failures.push_back(piece);
    hasFailures = true;
}

Lexeme& Parse::getNextLexeme() const
{
    if (currentLexeme >= lexemes.size())
        throw Error("Lexemes stream pointer overflow");
    return lexemes[currentLexeme++];
}

bool Parse::peekNextToken(TokenType type) const
{
    if (currentLexeme >= lexemes.size())
        return false;
    return lexemes[currentLexeme].token.type == type;
}

} // namespace tarvic
