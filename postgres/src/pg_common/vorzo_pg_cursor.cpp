// VorzoPgCursor: a read-only server cursor opened, fetched and closed in
// guarded blocks, each on an SPI connection of its own.
#include "pg_common/vorzo_pg_cursor.h"

#include <cstdarg>
#include <cstring>

#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"

using namespace tarvic;
using vorzo_pg::guarded;

namespace
{
// Numbers the cursors of the backend process; names are never reused.
int cursor_counter = 0;
} // namespace

// Formats the statement and passes it to _open, where all the constructors meet. The cursor is
// then read by calling next() until it returns false, using the getters after each call that
// returned true.
VorzoPgCursor::VorzoPgCursor(const char* format, ...)
    : _memory(nullptr), _row(nullptr), _rowDesc(nullptr), _processed(0)
{
    Array<char> query;
    va_list args;
    va_start(args, format);
    // va_end must run whether formatting succeeds or throws, and before _open, which may throw as
    // well.
    try
    {
        VorzoPgCommon::formatText(query, format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    _open(query.ptr(), nullptr);
}

// May change the caller's array: a missing terminating zero is added to it.
VorzoPgCursor::VorzoPgCursor(Array<char>& query) : _memory(nullptr), _row(nullptr), _rowDesc(nullptr), _processed(0)
{
    if (query.size() == 0 || query.top() != 0)
        query.push(0);
    _open(query.ptr(), nullptr);
}

// The statement is read only during construction and is not kept by the cursor.
VorzoPgCursor::VorzoPgCursor(const VorzoPgBoundStatement& statement)
    : _memory(nullptr), _row(nullptr), _rowDesc(nullptr), _processed(0)
{
    _open(statement.text(), &statement);
}

namespace
{
// Must agree with the way _open fills the values: integers and floats by value, everything else as
// text.
Oid parameterType(VorzoPgBoundStatement::Kind kind)
{
    switch (kind)
    {
    case VorzoPgBoundStatement::INT4:
        return INT4OID;
    case VorzoPgBoundStatement::FLOAT4:
        return FLOAT4OID;
    default:
        return TEXTOID;
    }
}
} // namespace

void VorzoPgCursor::_open(const char* query, const VorzoPgBoundStatement* parameters)
{
    // Counted before anything can fail, so a failed open uses up its number. The name is the only
    // link to the server's cursor, as no portal pointer is kept.
    cursor_counter++;
    VorzoPgCommon::formatText(_cursorName, "vorzo_cursor_%d", cursor_counter);
    const char* name = _cursorName.ptr();
    int count = parameters != nullptr ? parameters->count() : 0;
    // Room for the parameters before the block; the text values are made
    // inside it, in the connection's memory, and the cursor keeps copies.
    Array<Oid> types;
    Array< ::Datum> values;
    // At least one element, so ptr() has something to point at when there are no parameters.
    types.clear_resize(count > 0 ? count : 1);
    values.clear_resize(count > 0 ? count : 1);
    for (int i = 0; i < count; i++)
    {
        types[i] = parameterType(parameters->kind(i));
        values[i] = 0;
        if (parameters->kind(i) == VorzoPgBoundStatement::INT4)
            values[i] = Int32GetDatum(parameters->int4(i));
        else if (parameters->kind(i) == VorzoPgBoundStatement::FLOAT4)
            values[i] = Float4GetDatum(parameters->float4(i));
    }
    MemoryContext memory = nullptr;
    guarded<Error>(
        [&] {
            // Made before SPI_connect, which switches to a context that SPI_finish deletes; made
            // after it, the context would be gone before the first fetch. As a child of the
            // caller's current context it ends with that one, so the cursor must not be used
            // longer.
            memory = AllocSetContextCreate(CurrentMemoryContext, "vorzo cursor", ALLOCSET_SMALL_SIZES);
            SPI_connect();
            for (int i = 0; i < count; i++)
                if (parameters->kind(i) == VorzoPgBoundStatement::TEXT)
                    values[i] = CStringGetTextDatum(parameters->textValue(i));
            // A failed preparation returns NULL and leaves the reason in SPI_result.
            SPIPlanPtr plan = SPI_prepare_cursor(query, count, types.ptr(), 0);
            if (plan == NULL)
                elog(ERROR, "%s", SPI_result_code_string(SPI_result));
            // No parameter is null, and the cursor is read-only, so the query must not write. The
            // portal outlives SPI_finish, which lets next() find it again by name from another
            // connection.
            SPI_cursor_open(name, plan, values.ptr(), NULL, true);
            SPI_finish();
        },
        "internal error: can not prepare or open a cursor: %s");
    _memory = memory;
}

VorzoPgCursor::~VorzoPgCursor()
{
    // After an abort the server has closed the portal and freed the row.
    if (vorzo_pg::serverAbandoned())
        return;
    const char* name = _cursorName.ptr();
    MemoryContext memory = (MemoryContext)_memory;
    try
    {
        guarded<Error>(
            [&] {
                SPI_connect();
                // The portal may already be closed, in which case only the memory is left to free.
                Portal portal = SPI_cursor_find(name);
                if (portal != NULL)
                    SPI_cursor_close(portal);
                SPI_finish();
                // Frees the current row and the result description together.
                if (memory != NULL)
                    MemoryContextDelete(memory);
            },
            "%s");
    }
    catch (Exception& e)
    {
        // Only a warning, as an exception must not leave the destructor.
        vorzo_pg::reportWarning("internal error: can not close the cursor: %s", e.message());
    }
    catch (...)
    {
    }
}

// Fetches one row on a connection of its own and replaces the row held before. Locals carry the
// results out of the guarded block, and the members take them once it has succeeded.
bool VorzoPgCursor::next()
{
    const char* name = _cursorName.ptr();
    MemoryContext memory = (MemoryContext)_memory;
    HeapTuple row = nullptr;
    TupleDesc desc = (TupleDesc)_rowDesc;
    uint64 processed = 0;
    bool have_table = false;
    // The row and the result description are copied into the cursor's
    // memory, so they stay readable after the SPI connection ends.
    guarded<Error>(
        [&] {
            SPI_connect();
            Portal portal = SPI_cursor_find(name);
            if (portal == NULL)
                elog(ERROR, "cursor \"%s\" does not exist", name);
            SPI_cursor_fetch(portal, true, 1);
            processed = SPI_processed;
            if (SPI_tuptable != NULL)
            {
                have_table = true;
                MemoryContext old = MemoryContextSwitchTo(memory);
                // Copied on the first fetch only and then kept for all rows, so getArgOid works
                // even when the query returns no row.
                if (desc == NULL)
                    desc = CreateTupleDescCopy(SPI_tuptable->tupdesc);
                // Frees the previous row, so pointers into it obtained through getDatum must not
                // be used after next().
                if (_row != nullptr)
                    heap_freetuple((HeapTuple)_row);
                // At the end of the result row stays null, and _checkRow then refuses access.
                if (processed > 0)
                    row = heap_copytuple(SPI_tuptable->vals[0]);
                MemoryContextSwitchTo(old);
                // The fetched table is freed only now, after the row and the description have been
                // copied out of it.
                SPI_freetuptable(SPI_tuptable);
            }
            SPI_finish();
        },
        "internal error: can not fetch the cursor: %s");
    _rowDesc = desc;
    if (have_table)
        _row = row;
    _processed = processed;
    return _processed != 0 && have_table;
}

// The first test catches a getter called before next() or after the last row; the second guards
// the pointers that the getters pass to the server.
void VorzoPgCursor::_checkRow()
{
    if (_processed == 0)
        throw Error("internal error: can not get not processed tuple");
    if (_row == nullptr || _rowDesc == nullptr)
        throw Error("internal error: can not get null tuple");
}

// Columns count from 1. A value of a by-reference type points into the held row, so it is good
// only until the next call of next() or the cursor's end. A null column is an error here, while
// getText accepts it.
VorzoPgCursor::Datum VorzoPgCursor::getDatum(int column)
{
    _checkRow();
    HeapTuple row = (HeapTuple)_row;
    TupleDesc desc = (TupleDesc)_rowDesc;
    ::Datum value = 0;
    guarded<Error>(
        [&] {
            if (column > desc->natts)
                elog(ERROR, "internal error: can not get tuple was not in query %d > %d", column, desc->natts);
            bool isnull = false;
            value = SPI_getbinval(row, desc, column, &isnull);
            if (isnull)
                elog(ERROR, "internal error: can not get null tuple");
        },
        "internal error: can not get datum from the tuple: %s");
    return value;
}

// Gives the column's value in its type's text form. A null column becomes an empty text, so the
// caller cannot tell it from an empty string.
void VorzoPgCursor::getText(int column, VorzoPgText& text)
{
    _checkRow();
    HeapTuple row = (HeapTuple)_row;
    TupleDesc desc = (TupleDesc)_rowDesc;
    char* value = nullptr;
    guarded<Error>(
        [&] {
            if (column > desc->natts)
                elog(ERROR, "internal error: can not get tuple was not in query %d > %d", column, desc->natts);
            value = SPI_getvalue(row, desc, column);
            // NULL means either a null column or a failure; SPI_result tells them apart.
            if (value == NULL)
            {
                if (SPI_result == SPI_ERROR_NOATTRIBUTE)
                    elog(ERROR, "internal error: colnumber is out of range (SPI_getvalue)");
                if (SPI_result == SPI_ERROR_NOOUTFUNC)
                    elog(ERROR, "internal error: no output function is available (SPI_getvalue)");
            }
        },
        "internal error: can not get datum from the tuple: %s");
    if (value == nullptr)
    {
        text.initFromString("");
        return;
    }
    // The server's string has to be freed on both paths, so a failed copy frees it before the
    // exception goes on.
    try
    {
        text.initFromString(value);
    }
    catch (...)
    {
        guarded<Error>([&] { pfree(value); }, "internal error: can not get datum from the tuple: %s");
        throw;
    }
    guarded<Error>([&] { pfree(value); }, "internal error: can not get datum from the tuple: %s");
}

// The column must be of the tuple-id type, which is not checked, and item_pointer must have room
// for sizeof(ItemPointerData) bytes.
void VorzoPgCursor::getId(int column, void* item_pointer)
{
    Datum value = getDatum(column);
    guarded<Error>([&] { memcpy(item_pointer, DatumGetPointer(value), sizeof(ItemPointerData)); },
                   "internal error: can not get the id from the data: %s");
}

// Columns count from 0 here, unlike getDatum and getText: the first column is 0 here and 1 there.
// It needs the description from an earlier next(), but no current row.
unsigned int VorzoPgCursor::getArgOid(int column)
{
    if (_rowDesc == nullptr)
        throw Error("internal error: can not get null tuple");
    TupleDesc desc = (TupleDesc)_rowDesc;
    Oid type = InvalidOid;
    guarded<Error>(
        [&] {
            if (column < 0 || column >= desc->natts)
                elog(ERROR, "internal error: can not get argument %d natts = %d", column, desc->natts);
            type = TupleDescAttr(desc, column)->atttypid;
        },
        "internal error: can not get datum from the tuple: %s");
    return type;
}
