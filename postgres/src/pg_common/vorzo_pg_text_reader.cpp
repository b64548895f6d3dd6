// VorzoPgTextReader: words, integers and decimal numbers of a text.
#include "pg_common/vorzo_pg_text_reader.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "pg_common/vorzo_pg_error.h"

using namespace tarvic;

namespace
{
int toLower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Steps p over the digits before end; returns how many there were.
int skipDigits(const char*& p, const char* end)
{
    int n = 0;
    for (; p < end && VorzoPgTextReader::isDigit((unsigned char)*p); p++)
        n++;
    return n;
}

// Whether [p, end) is exactly one decimal number: an optional sign, digits
// with at most one point among or around them (one digit at least), then
// optionally an exponent letter, an optional sign and digits.
bool isDecimalNumber(const char* p, const char* end)
{
    if (p < end && (*p == '+' || *p == '-'))
        p++;
    int digits = skipDigits(p, end);
    if (p < end && *p == '.')
    {
        p++;
        digits += skipDigits(p, end);
    }
    if (digits == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        p++;
        if (p < end && (*p == '+' || *p == '-'))
            p++;
        if (skipDigits(p, end) == 0)
            return false;
    }
    return p == end;
}
} // namespace

float VorzoPgTextReader::readMassBound(const char* text)
{
    const char* begin = text != nullptr ? text : "";
    const char* end = begin + strlen(begin);
    const char* first = begin;
    const char* last = end;
    while (first < last && isBlank((unsigned char)*first))
        first++;
    while (last > first && isBlank((unsigned char)last[-1]))
        last--;
    if (isDecimalNumber(first, last))
    {
        VorzoPgTextReader reader(first, (int)(last - first));
        try
        {
            return reader.readFloat();
        }
        catch (Error&)
        {
            // An exponent beyond an int: the number is refused whole.
        }
    }
    // Enough of the text to recognise it.
    const int shown = 64;
    int length = (int)(end - begin);
    bool cut = length > shown;
    throw VorzoPgError("mass bound must be a decimal number: '%.*s%s'", cut ? shown : length, begin, cut ? "..." : "");
}

VorzoPgTextReader::VorzoPgTextReader(const char* text, int length) : _pos(text), _end(text + (length > 0 ? length : 0))
{
}

bool VorzoPgTextReader::equalsIgnoreCase(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; a++, b++)
        if (toLower((unsigned char)*a) != toLower((unsigned char)*b))
            return false;
    return *a == 0 && *b == 0;
}

void VorzoPgTextReader::skipSpace()
{
    while (isBlank(lookNext()))
        _pos++;
}

void VorzoPgTextReader::readWord(Array<char>& out)
{
    out.clear();
    while (!isEOF() && !isBlank(lookNext()))
        out.push(*_pos++);
    out.push(0);
}

void VorzoPgTextReader::quote(const char* from, const char* end, Array<char>& out)
{
    out.clear();
    const char* p = from;
    while (p < end && (p == from || !isBlank((unsigned char)*p)) && out.size() < QUOTED_BYTES)
        out.push(*p++);
    if (p < end && !isBlank((unsigned char)*p))
        out.appendString("...", false);
    out.push(0);
}

void VorzoPgTextReader::_fail(const char* reader, const char* from) const
{
    Array<char> text;
    quote(from, _end, text);
    throw Error("%s(): error parsing \"%s\"", reader, text.ptr());
}

int VorzoPgTextReader::readInt()
{
    const char* start = _pos;
    Array<char> text;
    if (!isEOF())
    {
        char c = *_pos++;
        if (c == '+' || c == '-' || isDigit((unsigned char)c))
            text.push(c);
    }
    while (isDigit(lookNext()))
        text.push(*_pos++);
    text.push(0);

    const char* p = text.ptr();
    bool minus = false;
    if (*p == '+' || *p == '-')
        minus = *p++ == '-';
    const long long limit = minus ? -(long long)INT_MIN : INT_MAX;
    long long value = 0;
    bool digits = false;
    for (; isDigit((unsigned char)*p); p++)
    {
        digits = true;
        value = value * 10 + (*p - '0');
        if (value > limit)
            _fail("readInt", start);
    }
    if (!digits)
        _fail("readInt", start);
    return (int)(minus ? -value : value);
}

float VorzoPgTextReader::readFloat()
{
    skipSpace();
    const char* start = _pos;
    double value = 0;
    bool plus = false, minus = false, digits = false, point = false, exponent = false;
    double divisor = 0;
    for (;;)
    {
        int c = lookNext();
        // A byte 0xFF ends the number like the end of the text.
        if (c == -1 || c == 0xFF)
            break;
        if (c == '+' || c == '-')
        {
            if (plus || minus || digits || point)
                _fail("readFloat", start);
            (c == '+' ? plus : minus) = true;
        }
        else if (isDigit(c))
        {
            if (!point)
                value = value * 10 + (c - '0');
            else
            {
                value += (c - '0') / divisor;
                divisor *= 10;
            }
            digits = true;
        }
        else if (c == '.')
        {
            if (point)
                _fail("readFloat", start);
            point = true;
            divisor = 10;
        }
        else if (c == 'e' || c == 'E')
        {
            _pos++;
            exponent = true;
            break;
        }
        else if (!isBlank(c) || plus || minus || digits || point)
            break;
        _pos++;
    }
    if (minus)
        value = -value;
    if (exponent)
    {
        // A bad exponent is a bad number: the whole of it is quoted.
        long long e = 0;
        try
        {
            e = readInt();
        }
        catch (Error&)
        {
            _fail("readFloat", start);
        }
        // One step of 10 per unit, stopping once the value can change no more.
        for (; e > 0 && value != 0 && !std::isinf(value); e--)
            value *= 10;
        for (; e < 0 && value != 0 && !std::isinf(value); e++)
            value /= 10;
    }
    if (!digits)
        _fail("readFloat", start);
    return (float)value;
}
