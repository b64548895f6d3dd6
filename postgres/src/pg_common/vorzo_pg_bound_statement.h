// VorzoPgBoundStatement: the text of one SQL statement with its parameters
// $1 .. $n, each an int4, a float4 or a text value, so that values reach
// the server bound and never as part of the SQL text. Calls no server
// function.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/obj_array.h"

class VorzoPgBoundStatement
{
public:
    enum Kind
    {
        INT4,
        FLOAT4,
        TEXT
    };

    VorzoPgBoundStatement();

    void clear();
    // Appends the formatted text to the statement (names and keywords
    // only: values go in through the bind calls).
    void append(const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3);
    // Appends the placeholder of a new parameter with the value.
    void bindInt4(int value);
    void bindFloat4(float value);
    void bindText(const char* value);

    // The zero-terminated statement.
    const char* text() const
    {
        return _text.ptr();
    }
    int count() const
    {
        return _kinds.size();
    }
    Kind kind(int i) const
    {
        return (Kind)_kinds[i];
    }
    int int4(int i) const
    {
        return _ints[i];
    }
    float float4(int i) const
    {
        return _floats[i];
    }
    const char* textValue(int i) const
    {
        return _texts[i].ptr();
    }

private:
    void _placeholder(Kind kind);

    tarvic::Array<char> _text;
    tarvic::Array<int> _kinds;
    // Indexed by parameter; only the entry of the parameter's kind is used.
    tarvic::Array<int> _ints;
    tarvic::Array<float> _floats;
    tarvic::ObjArray<tarvic::Array<char>> _texts;
};
