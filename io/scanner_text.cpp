// Scanner's text readers: numbers, lines, words and the forward word search.
// Character classes are ASCII only: the server may run in a locale that classes
// bytes 0x80..0xFF as blanks or letters.
#include "io/scanner.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "base/reusable_variables_pool.h"

namespace tarvic
{

namespace
{

// Text parsing is built here on the virtual primitives lookNext(), readChar(), skip(), seek(),
// tell() and isEOF(), so it works over a file and over memory alike. The int readers gather
// characters in a pooled array and hand it to parseInt(), while readUnsigned() and _readDouble()
// build the value as they go. Readers that peek with lookNext() leave the character that stopped
// them unread. tryReadFloat() and the word search remember tell() and seek back when they fail. A
// loop on isEOF() cannot run over a BufferScanner of size -1, whose isEOF() raises an error.
const char* const TOO_LONG = "Line length is too long. Probably the file format is not correct.";

// Space, HT, LF, VT, FF, CR.
bool isBlank(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

int toLower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Reads an optional sign and decimal digits after ASCII blanks, as strtol()
// does in base 10; *end is set past the last digit. False when no digit
// follows or the value is outside int.
bool parseInt(const char* text, const char** end, int& value)
{
    const char* p = text;
    while (isBlank((unsigned char)*p))
        p++;
    // At most one sign is taken: in "+-5" the '-' is then no digit and the parse fails.
    bool minus = false;
    if (*p == '+' || *p == '-')
        minus = (*p++ == '-');
    if (!isDigit(*p))
        return false;
    // The limit is a magnitude, one larger below zero, so "-2147483648" parses and "2147483648"
    // does not.
    const long long limit = minus ? -(long long)INT_MIN : INT_MAX;
    long long v = 0;
    bool overflow = false;
    for (; isDigit(*p); p++)
    {
        v = v * 10 + (*p - '0');
        if (v > limit)
        {
            // Holding v at the limit keeps the next multiplication by 10 inside long long, however
            // many digits follow.
            overflow = true;
            v = limit;
        }
    }
    // On failure neither *end nor value has been set, so callers must test the result before using
    // them.
    if (overflow)
        return false;
    *end = p;
    value = (int)(minus ? -v : v);
    return true;
}

} // namespace

int Scanner::readIntFix(int n)
{
    // At most 18 characters leave room in buf for the terminator. A width of 0 passes this check
    // but fails to parse, as an empty text has no digit.
    if (n < 0 || n >= 19)
        throw Error("readIntFix(): digits = %d", n);
    char buf[20];
    read(n, buf);
    buf[n] = 0;
    const char* end;
    int value;
    bool ok = parseInt(buf, &end, value);
    // Only blanks may follow the number within the field.
    for (; ok && *end != 0; end++)
        if (!isBlank((unsigned char)*end))
            ok = false;
    if (!ok)
        throw Error("readIntFix(%d): invalid number representation: \"%s\"", n, buf);
    return value;
}

namespace
{

int convertInt(Array<char>& text)
{
    // parseInt() stops only at a non-digit, so the text needs its terminator; it also makes an
    // empty text fail cleanly.
    text.push(0);
    const char* end;
    int value;
    if (!parseInt(text.ptr(), &end, value))
        throw Scanner::Error("readInt(): error parsing %s", text.ptr());
    return value;
}

// Bounds the memory that an endless run of digits can take: the character that makes the text
// longer than the limit raises the error.
void pushNumberChar(Array<char>& text, char c)
{
    text.push(c);
    if (text.size() > Scanner::MAX_TEXT_LENGTH)
        throw Scanner::Error("%s", TOO_LONG);
}

} // namespace

// Uses no isEOF(), so it also serves unlimited buffers. The first character is consumed whatever
// it is, and raises an error at the end of the data; the character after the last digit stays
// unread.
int Scanner::readInt()
{
    POOLED_LOCAL(Array<char>, text);
    char c = readChar();
    if (c == '+' || c == '-' || isDigit(c))
        text.push(c);
    while (isDigit(lookNext()))
        pushNumberChar(text, readChar());
    return convertInt(text);
}

// Unlike readInt(), this skips leading blanks and consumes the character that ends the number:
// after "12,7" gives 12, the position is at the 7.
int Scanner::readInt1()
{
    POOLED_LOCAL(Array<char>, text);
    skipSpace();
    while (!isEOF())
    {
        char c = readChar();
        if (!isDigit(c) && c != '+' && c != '-')
            break;
        pushNumberChar(text, c);
    }
    return convertInt(text);
}

// Accepts digits only, with neither blanks nor a sign before them.
unsigned int Scanner::readUnsigned()
{
    unsigned int value = 0;
    bool digits = false;
    while (!isEOF())
    {
        char c = readChar();
        if (!isDigit(c))
        {
            // readChar() has already taken the character that ends the number, so it is given back
            // for the next reader.
            seek(-1, SEEK_CUR);
            break;
        }
        unsigned int d = (unsigned int)(c - '0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently. With 32 bits
        // and value 429496729, a digit 5 passes and a digit 6 is refused.
        if (value > (UINT_MAX - d) / 10)
            throw Error("readUnsigned(): number out of range");
        value = value * 10 + d;
        digits = true;
    }
    if (!digits)
        throw Error("readUnsigned(): no digits");
    return value;
}

// Returns whether a digit was seen before any exponent. A max of 0 or less means no limit. On
// false, or on an error from the exponent, characters may already be consumed and value changed,
// so a caller that needs the old position must restore it.
bool Scanner::_readDouble(double& value, int max)
{
    value = 0;
    bool plus = false, minus = false, digits = false, point = false, exponent = false;
    double divisor = 0;
    int count = 0;

    while (max <= 0 || count < max)
    {
        int c = lookNext();
        // A byte 0xFF ends the number like the end of the data.
        if (c == -1 || c == 0xFF)
            break;
        if (c == '+' || c == '-')
        {
            // A sign is valid only before the number: "1-2" fails as a whole instead of giving 1.
            if (plus || minus || digits || point)
                return false;
            (c == '+' ? plus : minus) = true;
        }
        else if (isDigit(c))
        {
            if (!point)
                value = value * 10 + (c - '0');
            else
            {
                // The divisor is the weight of the next decimal: "2.75" adds 7/10, then 5/100.
                value += (c - '0') / divisor;
                divisor *= 10;
            }
            digits = true;
        }
        else if (c == '.')
        {
            if (point)
                return false;
            point = true;
            divisor = 10;
        }
        else if (c == 'e' || c == 'E')
        {
            skip(1);
            exponent = true;
            break;
        }
        else if (!isBlank(c) || plus || minus || digits || point)
            break;
        // Leading blanks come here too and count towards max: "  1.5" with max 4 stops after the
        // point and gives 1.
        skip(1);
        count++;
    }

    if (minus)
        value = -1 * value;
    // readInt() takes the exponent's sign and digits without regard to max, and raises an error if
    // there are none.
    if (exponent)
    {
        // One step of 10 per unit, stopping once the value can change no more.
        long long e = readInt();
        for (; e > 0 && value != 0 && !std::isinf(value); e--)
            value *= 10;
        for (; e < 0 && value != 0 && !std::isinf(value); e++)
            value /= 10;
    }
    return digits;
}

float Scanner::readFloat()
{
    double value;
    if (!_readDouble(value, 0))
        throw Error("readFloat(): error parsing");
    return (float)value;
}

bool Scanner::tryReadFloat(float& value)
{
    long long start = tell();
    double v;
    bool read;
    try
    {
        read = _readDouble(v, 0);
    }
    catch (Error&)
    {
        // An exponent mark without a readable exponent ("1e", "1ex"): no
        // number, which the caller words in its own message.
        read = false;
    }
    if (read)
    {
        value = (float)v;
        return true;
    }
    // Gives back the blanks, sign and digits that the attempt consumed; the caller's value is
    // untouched.
    seek(start, SEEK_SET);
    return false;
}

float Scanner::readFloatFix(int n)
{
    long long start = tell();
    double value;
    if (!_readDouble(value, n))
        throw Error("readFloatFix(): error parsing");
    // The exponent is read without the limit; what it took beyond the field
    // is made up by as many characters after it, which must be blanks.
    for (long long k = tell() - start - n; k > 0; k--)
        if (!isBlank((unsigned char)readChar()))
            throw Error("readFloatFix(): garbage after the number");
    return (float)value;
}

void Scanner::skipSpace()
{
    // At the end lookNext() gives -1, which is not blank, so the loop needs no separate end test.
    while (isBlank(lookNext()))
        skip(1);
}

void Scanner::skipUntil(const char* set)
{
    while (true)
    {
        int c = lookNext();
        // strchr() finds the terminator too: a zero byte is in every set.
        if (c == -1 || strchr(set, c) != nullptr)
            return;
        skip(1);
    }
}

// True when a line break was consumed, false when the data ended first. "\r\n" and "\n\r" each
// count as one break, but "\n\n" as two.
bool Scanner::skipLine()
{
    while (!isEOF())
    {
        char c = readChar();
        if (c == '\n' || c == '\r')
        {
            if (lookNext() == (c == '\n' ? '\r' : '\n'))
                skip(1);
            return true;
        }
    }
    return false;
}

void Scanner::appendLine(Array<char>& out, bool zero)
{
    if (isEOF())
        throw Error("appendLine(): end of stream");
    // Terminators left by an earlier call are removed so that the text joins up: "ab" with its
    // zero, then a line "cd", becomes "abcd".
    while (out.size() > 0 && out.top() == 0)
        out.pop();
    while (!isEOF())
    {
        char c = readChar();
        if (c == '\r')
        {
            if (lookNext() == '\n')
                skip(1);
            break;
        }
        if (c == '\n')
            break;
        out.push(c);
        // The limit covers all of out, including what it held before this line.
        if (out.size() > MAX_TEXT_LENGTH)
            throw Error("%s", TOO_LONG);
    }
    if (zero)
        out.push(0);
}

void BufferScanner::appendLine(Array<char>& out, bool zero)
{
    // Without a known end the generic reader checks every byte.
    if (_size < 0)
    {
        Scanner::appendLine(out, zero);
        return;
    }
    if (_offset >= _size)
        throw Error("appendLine(): end of stream");
    while (out.size() > 0 && out.top() == 0)
        out.pop();
    const char* start = _buffer + _offset;
    int left = _size - _offset;
    int len = 0;
    while (len < left && start[len] != '\n' && start[len] != '\r')
        len++;
    // Checked before the copy, so a line that is too long leaves the position at its start.
    if (len > MAX_TEXT_LENGTH - out.size())
        throw Error("%s", TOO_LONG);
    out.concat(start, len);
    _offset += len;
    // Here the offset is at a line break or at the end of the data. The second bound check keeps a
    // final '\r' from looking past the buffer.
    if (_offset < _size)
    {
        char c = _buffer[_offset++];
        if (c == '\r' && _offset < _size && _buffer[_offset] == '\n')
            _offset++;
    }
    if (zero)
        out.push(0);
}

void Scanner::readLine(Array<char>& out, bool zero)
{
    out.clear();
    appendLine(out, zero);
}

// The delimiter stays unread, so a call that starts on one gives an empty word and does not
// advance; callers must skip delimiters between words. Null delimiters mean ASCII blanks. With a
// given set, a zero byte also ends the word, as strchr() matches the terminator.
void Scanner::readWord(Array<char>& out, const char* delimiters)
{
    out.clear();
    if (isEOF())
        throw Error("readWord(): end of stream");
    while (true)
    {
        int c = lookNext();
        if (c == -1)
            break;
        if (delimiters == nullptr ? isBlank(c) : strchr(delimiters, c) != nullptr)
            break;
        out.push(readChar());
        if (out.size() > MAX_TEXT_LENGTH)
            throw Error("%s", TOO_LONG);
    }
    out.push(0);
}

// Text that ends right after its first line break still counts as one line: "abc\n" is, "abc\nd"
// is not.
bool Scanner::isSingleLine(Scanner& s)
{
    long long pos = s.tell();
    s.skipLine();
    bool result = s.isEOF();
    s.seek(pos, SEEK_SET);
    return result;
}

void Scanner::_prefixFunction(Array<char>& word, Array<int>& pi)
{
    _prefixFunction(word, pi, false);
}

// pi[j] is the length of the longest proper prefix of w that also ends at j: "abab" gives 0, 0, 1,
// 2. On a mismatch the search falls back to that length.
void Scanner::_prefixFunction(Array<char>& w, Array<int>& pi, bool ignore_case)
{
    pi.clear_resize(w.size());
    if (w.size() == 0)
        return;
    pi[0] = 0;
    for (int j = 1; j < w.size(); j++)
    {
        int k = pi[j - 1];
        while (k > 0 && !_sameChar(w[k], w[j], ignore_case))
            k = pi[k - 1];
        if (_sameChar(w[k], w[j], ignore_case))
            k++;
        pi[j] = k;
    }
}

bool Scanner::_sameChar(char a, char b, bool ignore_case)
{
    if (ignore_case)
        return toLower((unsigned char)a) == toLower((unsigned char)b);
    return a == b;
}

// All words are followed in one pass, each with its own count of matched characters. The word
// whose match ends first wins, and the lower index wins a tie: for "abc" and "b" in "abc", the
// result is 1.
int Scanner::_findWord(ReusableObjArray<Array<char>>& words, bool ignore_case)
{
    if (isEOF())
        return -1;
    long long start = tell();
    POOLED_LOCAL(ReusableObjArray<Array<int>>, prefixes);
    POOLED_LOCAL(Array<int>, matched);
    for (int i = 0; i < words.size(); i++)
        _prefixFunction(words[i], prefixes.push(), ignore_case);
    matched.clear_resize(words.size());
    matched.zerofill();

    while (!isEOF())
    {
        char c = readChar();
        for (int i = 0; i < words.size(); i++)
        {
            Array<char>& w = words[i];
            Array<int>& pi = prefixes[i];
            int& m = matched[i];
            // Falling back avoids rereading the stream: for "aab" in "aaab", the third 'a' drops m
            // from 2 to 1 and then matches again.
            while (m > 0 && !_sameChar(w[m], c, ignore_case))
                m = pi[m - 1];
            if (_sameChar(w[m], c, ignore_case))
                m++;
            if (m == w.size())
            {
                // The last character of the match has just been read, so stepping back by the
                // word's length lands on its first one.
                seek(-w.size(), SEEK_CUR);
                return i;
            }
        }
    }
    seek(start, SEEK_SET);
    return -1;
}

bool Scanner::_findWord(const char* word, bool ignore_case)
{
    POOLED_LOCAL(ReusableObjArray<Array<char>>, words);
    // The length leaves out the terminating zero, which would otherwise have to match in the
    // stream.
    words.push().copy(word, (int)strlen(word));
    return _findWord(words, ignore_case) == 0;
}

int Scanner::findWord(ReusableObjArray<Array<char>>& words)
{
    return _findWord(words, false);
}

bool Scanner::findWord(const char* word)
{
    return _findWord(word, false);
}

int Scanner::findWordIgnoreCase(ReusableObjArray<Array<char>>& words)
{
    return _findWord(words, true);
}

bool Scanner::findWordIgnoreCase(const char* word)
{
    return _findWord(word, true);
}

} // namespace tarvic
