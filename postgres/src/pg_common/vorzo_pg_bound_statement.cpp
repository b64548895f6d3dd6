// VorzoPgBoundStatement: the statement text grown piece by piece, each
// value kept apart under its placeholder.
#include "pg_common/vorzo_pg_bound_statement.h"

#include <cstdarg>
#include <cstdio>

#include "pg_common/vorzo_pg_data_processing.h"

using namespace tarvic;

VorzoPgBoundStatement::VorzoPgBoundStatement()
{
    clear();
}

void VorzoPgBoundStatement::clear()
{
    _text.clear();
    // The terminator is there from the start, so text() is a valid empty string before the first
    // append.
    _text.push(0);
    _kinds.clear();
    _ints.clear();
    _floats.clear();
    _texts.clear();
}

void VorzoPgBoundStatement::append(const char* format, ...)
{
    Array<char> piece;
    va_list args;
    va_start(args, format);
    try
    {
        VorzoPgCommon::formatText(piece, format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    // The old terminator goes first, or the text would end there; the one that closes piece takes
    // over.
    _text.pop();
    _text.concat(piece);
}

// All four arrays grow together, so one index serves any kind. The number is taken after the push:
// the first parameter is $1 in the text and index 0 in the accessors.
void VorzoPgBoundStatement::_placeholder(Kind kind)
{
    _kinds.push(kind);
    _ints.push(0);
    _floats.push(0);
    _texts.push();
    append("$%d", _kinds.size());
}

void VorzoPgBoundStatement::bindInt4(int value)
{
    _placeholder(INT4);
    _ints.top() = value;
}

void VorzoPgBoundStatement::bindFloat4(float value)
{
    _placeholder(FLOAT4);
    _floats.top() = value;
}

void VorzoPgBoundStatement::bindText(const char* value)
{
    _placeholder(TEXT);
    // Null is bound as an empty string, not as an SQL NULL.
    _texts.top().readString(value != nullptr ? value : "", true);
}
