// Text helpers the CML reader's source files share: prefix tests, ASCII
// white space, integers read the way the reader reads every attribute,
// radical words, words of id lists and the generic-group labels.
#pragma once

#include "base/array.h"

namespace tarvic
{
namespace cml
{

// The text begins with the prefix, compared over exactly the prefix's
// characters; false for a null text.
bool startsWith(const char* text, const char* prefix);
bool isSpace(char c);
// Leading white space and a sign, then digits; what follows is ignored. A
// value beyond the int range saturates. False without digits.
bool parseInt(const char* text, int& value);
// 1 singlet, 2 doublet, 3 triplet, 0 for a text that names none.
int radicalCode(const char* text);
// The next word after white space into word (zero-terminated); returns
// where the word ends.
const char* nextWord(const char* p, Array<char>& word);
// One of the generic-group labels AH, QH, XH, MH, X, M begins the text.
bool isGenericGroupLabel(const char* label);
// A record field's text, "" when it was never given.
inline const char* text(const Array<char>& field)
{
    return field.size() > 0 ? field.ptr() : "";
}
// A record field holds a non-empty text.
inline bool given(const Array<char>& field)
{
    return field.size() > 1;
}

} // namespace cml
} // namespace tarvic
