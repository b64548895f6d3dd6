// Word tests of the molecule searchers' option texts: ASCII letters folded,
// whatever the backend's locale.
#pragma once

namespace vorzo_core
{

inline char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

inline bool isAsciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The whole word equals the upper-case literal, ignoring case.
inline bool sameWord(const char* word, const char* upper)
{
    while (*word != 0 && *upper != 0)
        if (asciiUpper(*word++) != *upper++)
            return false;
    return *word == 0 && *upper == 0;
}

// The text starts with the upper-case literal, ignoring case.
inline bool startsWithWord(const char* text, const char* upper)
{
    while (*upper != 0)
        if (*text == 0 || asciiUpper(*text++) != *upper++)
            return false;
    return true;
}

} // namespace vorzo_core
