// VorzoPgCursor: reads the result of one SELECT statement row by row
// through a read-only server cursor.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/exception.h"
#include "pg_common/vorzo_pg_bound_statement.h"
#include "pg_common/vorzo_pg_text.h"

class VorzoPgCursor
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo cursor access");

    typedef uintptr_t Datum;

    // Formats the statement printf-style and opens the cursor over it.
    explicit VorzoPgCursor(const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3);
    // Opens the cursor over a zero-terminated statement.
    explicit VorzoPgCursor(tarvic::Array<char>& query);
    // Opens the cursor over a statement with its bound parameters.
    explicit VorzoPgCursor(const VorzoPgBoundStatement& statement);
    // Closes the cursor; a failure is only reported as a WARNING.
    virtual ~VorzoPgCursor();

    VorzoPgCursor(const VorzoPgCursor&) = delete;
    VorzoPgCursor& operator=(const VorzoPgCursor&) = delete;

    // Fetches the next row; false at the end.
    bool next();

    // Columns of the current row, counted from 1. getDatum's by-reference
    // values point into the cursor's copy of the row, valid until the next
    // fetch.
    void getId(int column, void* item_pointer);
    Datum getDatum(int column);
    // The column's text form; a null value gives the empty text.
    void getText(int column, VorzoPgText& text);
    // The type oid of result column `column`, counted from 0.
    unsigned int getArgOid(int column);

    const char* getName() const
    {
        return _cursorName.ptr();
    }

private:
    void _open(const char* query, const VorzoPgBoundStatement* parameters);
    void _checkRow();

    tarvic::Array<char> _cursorName;
    // The portal is looked up by name on every call, each of which connects
    // to SPI and disconnects again before it returns: between calls the
    // statement around the cursor owns the SPI connection.
    void* _memory;   // MemoryContext holding the copied row
    void* _row;      // HeapTuple of the current row, or null
    void* _rowDesc;  // TupleDesc of the result, or null before the first fetch
    uint64_t _processed;
};
