// XmlNesting: one pass over the text, with TinyXML's idea of where each
// node ends. Wherever the two could differ the pass ends a node no later
// than TinyXML does, so it sees at least the elements TinyXML sees.
#include "interchange/xml_nesting.h"

#include <cstring>

#include "io/output.h"

namespace tarvic
{

namespace
{

bool startsWith(const char* p, const char* end, const char* prefix)
{
    size_t n = strlen(prefix);
    return (size_t)(end - p) >= n && memcmp(p, prefix, n) == 0;
}

// Just past the first occurrence of the terminator, or the end.
const char* skipPast(const char* p, const char* end, const char* terminator)
{
    size_t n = strlen(terminator);
    for (; (size_t)(end - p) >= n; p++)
        if (memcmp(p, terminator, n) == 0)
            return p + n;
    return end;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// TinyXML starts an element at '<' followed by a letter, '_' or any byte
// from 127 up.
bool startsName(char c)
{
    unsigned char u = (unsigned char)c;
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 127;
}

} // namespace

int XmlNesting::measure(const char* text, int length)
{
    const char* p = text;
    const char* end = text + (length > 0 ? length : 0);
    int depth = 0;
    int deepest = 0;
    while (p < end)
    {
        if (*p != '<')
        {
            p++;
            continue;
        }
        if (startsWith(p, end, "<!--"))
            p = skipPast(p + 4, end, "-->");
        else if (startsWith(p, end, "<![CDATA["))
            p = skipPast(p + 9, end, "]]>");
        else if (p + 1 < end && startsName(p[1]))
        {
            // A start tag: its end is the first '>' outside a quoted value.
            const char* q = p + 1;
            while (q < end && *q != '>')
            {
                if (*q == '=')
                {
                    q++;
                    while (q < end && isBlank(*q))
                        q++;
                    if (q < end && (*q == '"' || *q == '\''))
                    {
                        const char* close = (const char*)memchr(q + 1, *q, end - q - 1);
                        q = close != nullptr ? close + 1 : end;
                    }
                    continue;
                }
                q++;
            }
            if (q < end && q[-1] != '/')
            {
                depth++;
                if (depth > deepest)
                    deepest = depth;
            }
            p = q < end ? q + 1 : end;
        }
        else
        {
            // An end tag, a declaration or another node TinyXML reads up to
            // the first '>'.
            bool end_tag = p + 1 < end && p[1] == '/';
            p = skipPast(p + 1, end, ">");
            if (end_tag && depth > 0)
                depth--;
        }
    }
    return deepest;
}

long long XmlNesting::countMarkup(const char* text, int length)
{
    long long count = 0;
    for (int i = 0; i < length; i++)
        if (text[i] == '<' || text[i] == '=')
            count++;
    return count;
}

bool XmlNesting::holdsZeroByte(const char* text, int length)
{
    return length > 0 && memchr(text, 0, length) != nullptr;
}

bool XmlNesting::refuse(const char* text, int length, Array<char>& why)
{
    ArrayOutput output(why);
    if (holdsZeroByte(text, length))
        output.printf("the XML text holds a zero byte");
    else if (measure(text, length) > MAX_DEPTH)
        output.printf("XML elements nested too deeply");
    else if (countMarkup(text, length) > MAX_MARKUP)
        output.printf("the XML text holds more than %lld elements and attributes, more than a structure within the "
                      "limit of %d atoms needs",
                      MAX_MARKUP, MAX_STRUCTURE_ATOMS);
    else
        return false;
    output.writeChar(0);
    return true;
}

} // namespace tarvic
