// MoleculeNameParser::Parse: the lexer. It cuts one lower-cased name into a
// stream of lexemes from the session's dictionary, ending in exactly one
// end-of-stream lexeme, and collects the pieces it cannot cut.
#pragma once

#include <string>
#include <vector>

#include "names/molecule_name_parser.h"

namespace tarvic
{

struct MoleculeNameParser::Lexeme
{
    Lexeme(const std::string& text, const Token& token) : lexeme(text), token(token), processed(false)
    {
    }
    Lexeme(char c, const Token& token) : lexeme(1, c), token(token), processed(false)
    {
    }

    std::string lexeme;
    Token token;
    // Set by the tree builder when it has consumed the lexeme.
    bool processed;
};

class MoleculeNameParser::Parse
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "MoleculeNameParser::Parse");

    explicit Parse(const std::string& input);
    ~Parse();

    // Builds the stream and the failures from the input; called once.
    void scan();

    // The next unread lexeme, through which the reader may mark it; reading
    // advances the stream although the parse is const to its readers.
    Lexeme& getNextLexeme() const;
    // True when the next unread lexeme has a token of this type; false when
    // none is left. Does not advance.
    bool peekNextToken(TokenType type) const;

    bool hasFailures;
    mutable size_t currentLexeme;
    std::string input;
    mutable std::vector<Lexeme> lexemes;
    std::vector<std::string> failures;

private:
    void _processTextFragment(const std::string& run);
    bool _tryElision(const std::string& piece);
    void _addFailure(const std::string& piece);
};

} // namespace tarvic
