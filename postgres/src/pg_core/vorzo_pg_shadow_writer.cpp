// VorzoPgShadowWriter: heap tuples formed in a memory context of their
// own and written by the table's multi-row insert, each server call in a
// guarded block.
#include "pg_core/vorzo_pg_shadow_writer.h"

#include <cstring>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"

extern "C" {
#include "access/heapam.h"
#include "access/table.h"
#include "access/tableam.h"
#include "executor/tuptable.h"
#include "nodes/pg_list.h"
}

using vorzo_pg::guarded;

// Collects column values into one row, turns each finished row into a heap tuple held in a slot,
// and inserts the slots together once BATCH rows are waiting. The order of calls is open, then for
// each row its values from left to right and endRow, and close at the end, which writes the last
// partial batch. Row data lives in a context that is reset after each batch, while the slots and
// the value arrays outlive it in the parent context. Destroying the writer without close releases
// everything but writes nothing.
VorzoPgShadowWriter::VorzoPgShadowWriter()
    : _relation(nullptr), _context(nullptr), _bulkState(nullptr), _slots(nullptr), _values(nullptr), _nulls(nullptr),
      _columns(0), _column(0), _rows(0)
{
}

VorzoPgShadowWriter::~VorzoPgShadowWriter()
{
    _release();
}

void VorzoPgShadowWriter::open(unsigned int table)
{
    if (_relation != nullptr)
        throw Error("internal error: the writer is open already");
    bool indexed = false;
    guarded<Error>(
        [&] {
            Relation rel = table_open((Oid)table, RowExclusiveLock);
            // Kept at once, because _release does nothing while _relation is null and could not
            // close the table if a later step failed.
            _relation = rel;
            List* indexes = RelationGetIndexList(rel);
            // The multi-row insert adds heap tuples only, so an existing index would miss these
            // rows.
            indexed = indexes != NIL;
            list_free(indexes);
            if (indexed)
                return;
            TupleDesc desc = RelationGetDescr(rel);
            _columns = desc->natts;
            MemoryContext context =
                AllocSetContextCreate(CurrentMemoryContext, "vorzo shadow rows", ALLOCSET_DEFAULT_SIZES);
            _context = context;
            _bulkState = GetBulkInsertState();
            // Taken from the parent context, like the arrays below, because _flush resets _context
            // while these are still in use.
            _slots = (void**)MemoryContextAllocZero(context->parent, sizeof(TupleTableSlot*) * BATCH);
            for (int i = 0; i < BATCH; i++)
                _slots[i] = MakeSingleTupleTableSlot(desc, &TTSOpsHeapTuple);
            _values = (uintptr_t*)MemoryContextAllocZero(context->parent, sizeof(Datum) * _columns);
            _nulls = (bool*)MemoryContextAllocZero(context->parent, sizeof(bool) * _columns);
        },
        "internal error: can not open a shadow table: %s");
    if (indexed)
    {
        _release();
        throw Error("internal error: shadow table %u has indexes already", table);
    }
}

void VorzoPgShadowWriter::_value(uintptr_t datum)
{
    if (_column >= _columns)
        throw Error("internal error: more values than the %d columns of the table", _columns);
    _values[_column] = datum;
    _nulls[_column] = false;
    _column++;
}

// The three 16-bit words are copied, so the caller may reuse id at once. The copy has to last
// until endRow forms the tuple, and goes with the next reset of _context.
void VorzoPgShadowWriter::tid(const uint16_t id[3])
{
    Datum datum = 0;
    guarded<Error>(
        [&] {
            ItemPointer pointer = (ItemPointer)MemoryContextAlloc((MemoryContext)_context, sizeof(ItemPointerData));
            memcpy(pointer, id, sizeof(ItemPointerData));
            datum = PointerGetDatum(pointer);
        },
        "internal error: can not form a shadow row: %s");
    _value(datum);
}

void VorzoPgShadowWriter::int4(int value)
{
    _value(Int32GetDatum(value));
}

void VorzoPgShadowWriter::float4(float value)
{
    _value(Float4GetDatum(value));
}

void VorzoPgShadowWriter::text(const char* value)
{
    Datum datum = 0;
    guarded<Error>(
        [&] {
            MemoryContext old = MemoryContextSwitchTo((MemoryContext)_context);
            // A null pointer is stored as empty text, not as SQL null; a column becomes null only
            // when the row ends before reaching it.
            datum = CStringGetTextDatum(value != nullptr ? value : "");
            MemoryContextSwitchTo(old);
        },
        "internal error: can not form a shadow row: %s");
    _value(datum);
}

void VorzoPgShadowWriter::endRow()
{
    if (_relation == nullptr)
        throw Error("internal error: the writer is not open");
    // The columns not given are null.
    for (int i = _column; i < _columns; i++)
        _nulls[i] = true;
    _column = 0;
    guarded<Error>(
        [&] {
            Relation rel = (Relation)_relation;
            MemoryContext old = MemoryContextSwitchTo((MemoryContext)_context);
            HeapTuple tuple = heap_form_tuple(RelationGetDescr(rel), (Datum*)_values, _nulls);
            MemoryContextSwitchTo(old);
            // The false tells the slot that it does not own the tuple, whose memory belongs to
            // _context.
            ExecStoreHeapTuple(tuple, (TupleTableSlot*)_slots[_rows], false);
        },
        "internal error: can not form a shadow row: %s");
    _rows++;
    if (_rows == BATCH)
        _flush();
}

void VorzoPgShadowWriter::_flush()
{
    if (_rows == 0)
        return;
    int rows = _rows;
    // Reset before the insert, so that a batch that failed is not written again by a later call.
    _rows = 0;
    guarded<Error>(
        [&] {
            TupleTableSlot** slots = (TupleTableSlot**)_slots;
            table_multi_insert((Relation)_relation, slots, rows, GetCurrentCommandId(true), 0,
                               (BulkInsertState)_bulkState);
            // Slots are cleared before the context is reset, or they would point at freed tuples.
            for (int i = 0; i < rows; i++)
                ExecClearTuple(slots[i]);
            MemoryContextReset((MemoryContext)_context);
        },
        "internal error: can not write shadow rows: %s");
}

// Does nothing when the writer is not open, so a second call is harmless. If the flush throws, the
// table stays open until the destructor releases it.
void VorzoPgShadowWriter::close()
{
    if (_relation == nullptr)
        return;
    _flush();
    _release();
}

void VorzoPgShadowWriter::_release() noexcept
{
    if (_relation == nullptr)
        return;
    void* relation = _relation;
    // Cleared first, so that a repeated call returns at once.
    _relation = nullptr;
    _rows = 0;
    // After an abort the server closes the table and frees the memory.
    if (vorzo_pg::serverAbandoned())
        return;
    try
    {
        guarded<Error>(
            [&] {
                // Each pointer is tested because open may have stopped partway. Slots and bulk
                // insert state go before the table is closed, since they can hold references to
                // its descriptor and buffers.
                if (_slots != nullptr)
                    for (int i = 0; i < BATCH; i++)
                        if (_slots[i] != nullptr)
                            ExecDropSingleTupleTableSlot((TupleTableSlot*)_slots[i]);
                if (_bulkState != nullptr)
                    FreeBulkInsertState((BulkInsertState)_bulkState);
                if (_context != nullptr)
                    MemoryContextDelete((MemoryContext)_context);
                if (_slots != nullptr)
                    pfree(_slots);
                if (_values != nullptr)
                    pfree(_values);
                if (_nulls != nullptr)
                    pfree(_nulls);
                // NoLock leaves the lock taken by open in place until the transaction ends.
                table_close((Relation)relation, NoLock);
            },
            "internal error: can not close a shadow table: %s");
    }
    catch (...)
    {
    }
    // Cleared for a later open: if that one stops early, _release must not free the old pointers a
    // second time.
    _slots = nullptr;
    _values = nullptr;
    _nulls = nullptr;
    _bulkState = nullptr;
    _context = nullptr;
}
