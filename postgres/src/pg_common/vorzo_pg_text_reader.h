// VorzoPgTextReader: reads words and numbers from a text the way the
// toolkit's scanner does (ASCII blanks only, since the backend runs in the
// database's locale), with the scanner's messages, which here quote the
// text that did not parse. The server layer reaches
// no stream class of the toolkit, so option texts of scan keys are read
// here. Calls no server function.
#pragma once

#include "base/array.h"
#include "base/exception.h"

class VorzoPgTextReader
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "scanner");

    // Reads the bytes [text, text + length); the reader does not copy them.
    VorzoPgTextReader(const char* text, int length);

    bool isEOF() const
    {
        return _pos >= _end;
    }
    // The next byte, or -1 at the end.
    int lookNext() const
    {
        return isEOF() ? -1 : (unsigned char)*_pos;
    }
    void skipSpace();
    // The bytes up to the next blank or the end, zero-terminated; empty at
    // the end.
    void readWord(tarvic::Array<char>& out);
    // One byte (kept when it is a sign or a digit), then every digit that
    // follows, read as a decimal int: "readInt(): error parsing \"%s\"",
    // quoting the text from that byte to the next blank.
    int readInt();
    // A decimal number with an optional sign, point and exponent, blanks
    // before it skipped and what follows it left: "readFloat(): error
    // parsing \"%s\"", quoting the text from the number to the next blank.
    float readFloat();

    // The bound of a mass comparison: the whole zero-terminated text as one
    // decimal number (a sign, digits with or without a point, an exponent),
    // blanks allowed before and after it, read as readFloat reads it; a
    // bound too large for a float is infinite. Anything else, words such
    // as "inf" and "nan", a unit or a comma among them, fails with
    // VorzoPgError "mass bound must be a decimal number: '<text>'".
    static float readMassBound(const char* text);
    // Bytes of a text that an error quotes at most; a longer text is cut
    // and followed by "...".
    static const int QUOTED_BYTES = 40;
    // The bytes [from, end) up to the first blank after the first byte, cut
    // to QUOTED_BYTES, zero-terminated in out: the text an error about a
    // number quotes.
    static void quote(const char* from, const char* end, tarvic::Array<char>& out);

    static bool isBlank(int c)
    {
        return c == ' ' || (c >= '\t' && c <= '\r');
    }
    static bool isDigit(int c)
    {
        return c >= '0' && c <= '9';
    }
    // Whole and ignoring ASCII letter case.
    static bool equalsIgnoreCase(const char* a, const char* b);

private:
    // The error of a number that did not parse, quoting the text at from.
    [[noreturn]] void _fail(const char* reader, const char* from) const;

    const char* _pos;
    const char* _end;
};
