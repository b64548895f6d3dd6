// VorzoPgShadowWriter: the rows a build adds to one of its shadow tables,
// written in batches straight into the table's heap instead of one INSERT
// statement each. Only for a table the build made itself: new, without
// indexes (the build makes them once every row is in), triggers or rules,
// so that nothing but the heap is to be kept up. Values are given column
// by column, in the table's order.
#pragma once

#include <cstdint>

#include "base/exception.h"

class VorzoPgShadowWriter
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo shadow writer");

    // Rows kept before they are written together.
    static const int BATCH = 1000;

    VorzoPgShadowWriter();
    // Rows not yet written are dropped: an error is unwinding.
    ~VorzoPgShadowWriter();

    VorzoPgShadowWriter(const VorzoPgShadowWriter&) = delete;
    VorzoPgShadowWriter& operator=(const VorzoPgShadowWriter&) = delete;

    // Opens the table (its oid), which must have no index yet.
    void open(unsigned int table);
    bool isOpen() const
    {
        return _relation != nullptr;
    }

    // The next value of the row under way.
    void tid(const uint16_t id[3]);
    void int4(int value);
    void float4(float value);
    void text(const char* value);
    // Ends the row; every BATCH rows are written.
    void endRow();
    // Writes the rows kept and closes the table.
    void close();

private:
    void _value(uintptr_t datum);
    void _flush();
    void _release() noexcept;

    void* _relation;
    void* _context;
    void* _bulkState;
    void** _slots;
    uintptr_t* _values;
    bool* _nulls;
    int _columns;
    int _column;
    int _rows;
};
