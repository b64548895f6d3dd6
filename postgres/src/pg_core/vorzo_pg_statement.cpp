// VorzoPgStatement: SPI_prepare and SPI_keepplan once, SPI_execute_plan per
// call, each in a guarded block.
#include "pg_core/vorzo_pg_statement.h"

#include <cstring>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"

using namespace tarvic;
using vorzo_pg::guarded;

namespace
{
// Keeps one SQL plan per object and runs it with typed values. Preparing maps the parameter kinds
// to PostgreSQL type oids and remembers them, so that a later execute can refuse values of another
// number or kind before it builds datums. Both steps open and close an SPI connection of their
// own, and the kept plan is what passes from one to the other. A new prepare drops the old plan
// first, and execute without a plan throws.
Oid typeOf(int kind)
{
    switch (kind)
    {
    case VorzoPgStatement::TID:
        return TIDOID;
    case VorzoPgStatement::INT4:
        return INT4OID;
    case VorzoPgStatement::FLOAT4:
        return FLOAT4OID;
    default:
        return TEXTOID;
    }
}
} // namespace

VorzoPgStatement::Value VorzoPgStatement::tid(const uint16_t id[3])
{
    Value v{TID, {id[0], id[1], id[2]}, 0, 0, nullptr};
    return v;
}

VorzoPgStatement::Value VorzoPgStatement::int4(int value)
{
    Value v{INT4, {0, 0, 0}, value, 0, nullptr};
    return v;
}

VorzoPgStatement::Value VorzoPgStatement::float4(float value)
{
    Value v{FLOAT4, {0, 0, 0}, 0, value, nullptr};
    return v;
}

VorzoPgStatement::Value VorzoPgStatement::text(const char* value)
{
    // Null becomes the empty string, because execute passes no null flags. The pointer is stored
    // and the characters are not copied, so they must stay valid until execute has run.
    Value v{TEXT, {0, 0, 0}, 0, 0, value != nullptr ? value : ""};
    return v;
}

VorzoPgStatement::VorzoPgStatement() : _plan(nullptr)
{
}

VorzoPgStatement::~VorzoPgStatement()
{
    // clear can throw, and an exception that leaves a destructor ends the process, so it stops
    // here, at most with a warning.
    try
    {
        clear();
    }
    catch (Exception& e)
    {
        vorzo_pg::reportWarning("%s", e.message());
    }
    catch (...)
    {
    }
}

void VorzoPgStatement::clear()
{
    if (_plan == nullptr)
        return;
    SPIPlanPtr plan = (SPIPlanPtr)_plan;
    // The member is reset before the free, so a failed SPI_freeplan leaves the object unprepared
    // and the plan is not freed twice.
    _plan = nullptr;
    if (vorzo_pg::serverAbandoned())
        return;
    guarded<Error>([&] { SPI_freeplan(plan); }, "internal error: can not free a statement: %s");
}

void VorzoPgStatement::prepare(const char* text, const Kind* kinds, int count)
{
    clear();
    _kinds.clear();
    for (int i = 0; i < count; i++)
        _kinds.push(kinds[i]);
    Oid types[16];
    // The arrays here and in execute hold 16 entries. Execute relies on this check, since it
    // accepts just the count that was prepared.
    if (count > 16)
        throw Error("internal error: too many parameters: %d", count);
    for (int i = 0; i < count; i++)
        types[i] = typeOf(kinds[i]);
    SPIPlanPtr plan = nullptr;
    guarded<Error>(
        [&] {
            SPI_connect();
            plan = SPI_prepare(text, count, types);
            if (plan == NULL)
                elog(ERROR, "%s", SPI_result_code_string(SPI_result));
            // Without this the plan would be released by SPI_finish and _plan would dangle.
            SPI_keepplan(plan);
            SPI_finish();
        },
        "internal error: can not prepare a statement: %s");
    _plan = plan;
}

int VorzoPgStatement::execute(const Value* values, int count)
{
    if (_plan == nullptr)
        throw Error("internal error: the statement is not prepared");
    if (count != _kinds.size())
        throw Error("internal error: %d values for %d parameters", count, _kinds.size());
    for (int i = 0; i < count; i++)
        if (values[i].kind != _kinds[i])
            throw Error("internal error: value %d has the wrong kind", i + 1);
    SPIPlanPtr plan = (SPIPlanPtr)_plan;
    uint64 processed = 0;
    guarded<Error>(
        [&] {
            SPI_connect();
            Datum datums[16];
            for (int i = 0; i < count; i++)
            {
                const Value& v = values[i];
                switch (v.kind)
                {
                case TID: {
                    ItemPointer id = (ItemPointer)palloc(sizeof(ItemPointerData));
                    // The three 16-bit words are the two halves of the block number and the
                    // offset, 6 bytes, the layout of ItemPointerData. The memory belongs to the
                    // SPI connection and goes with SPI_finish.
                    memcpy(id, v.tid, sizeof(ItemPointerData));
                    datums[i] = PointerGetDatum(id);
                    break;
                }
                case INT4:
                    datums[i] = Int32GetDatum(v.int4);
                    break;
                case FLOAT4:
                    datums[i] = Float4GetDatum(v.float4);
                    break;
                default:
                    datums[i] = CStringGetTextDatum(v.text);
                    break;
                }
            }
            // NULL means that no parameter is null, false allows statements that write, and 0 sets
            // no row limit.
            int result = SPI_execute_plan(plan, datums, NULL, false, 0);
            // Read before SPI_finish, which can put back the value of an outer connection.
            processed = SPI_processed;
            SPI_finish();
            if (result < 0)
                elog(ERROR, "%s", SPI_result_code_string(result));
        },
        "internal error: can not execute a statement: %s");
    return (int)processed;
}
