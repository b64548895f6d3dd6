// VorzoPgCommon: statements, catalog ties, the internal-call token and
// names, each server call in a guarded block.
#include "pg_common/vorzo_pg_common.h"

#include <cstdarg>
#include <cstring>

#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"

using namespace tarvic;
using vorzo_pg::guarded;

extern "C" {
// Makes the record by which the server finds the function's calling convention. It stands inside
// extern "C" because the server looks the symbol up by its plain name.
PG_FUNCTION_INFO_V1(_internal_func_check);
PGDLLEXPORT Datum _internal_func_check(PG_FUNCTION_ARGS);
}

namespace
{
// The token of the backend process; drawn on first use, not at load, so
// that loading the library draws nothing.
int internal_token = 0;
// A flag apart from the token, since a random draw may itself give 0.
bool internal_token_drawn = false;

// Reports failure by its result instead of raising, so both the C++ code and the plain C server
// function can call it. A failed draw leaves the token and the flag as they were.
bool drawToken()
{
    int value = 0;
    if (!pg_strong_random(&value, sizeof(value)))
        return false;
    internal_token = value;
    internal_token_drawn = true;
    return true;
}

// Runs a statement with text parameters bound to $1, $2, ...
int executeWithTextArgs(const char* query, int nargs, const char* const* args)
{
    int processed = 0;
    guarded<VorzoPgError>(
        [&] {
            // Room for four parameters: nargs must not be larger.
            Oid types[4];
            Datum values[4];
            for (int i = 0; i < nargs; i++)
            {
                types[i] = TEXTOID;
                values[i] = CStringGetTextDatum(args[i]);
            }
            // The text values are made before the connection opens, so they lie in the caller's
            // memory context and not in the one SPI_finish frees.
            SPI_connect();
            // No parameter is null, the statement may write (read-only is false), and the row
            // limit is 1.
            int result = SPI_execute_with_args(query, nargs, types, values, NULL, false, 1);
            processed = (int)SPI_processed;
            SPI_finish();
            // Tested after SPI_finish, so the connection is closed before the error is raised; the
            // count was likewise taken before closing.
            if (result < 0)
                elog(ERROR, "error (%d) while executing query: %s res", result, query);
        },
        "internal error: can not execute query: %s");
    return processed;
}

// Raises server errors for an unknown schema or relation, so it must be called inside a guarded
// block.
Oid relationOf(const char* schema, const char* name)
{
    Oid namespace_oid = get_namespace_oid(schema, false);
    Oid relation = get_relname_relid(name, namespace_oid);
    if (!OidIsValid(relation))
        ereport(ERROR, (errcode(ERRCODE_UNDEFINED_TABLE), errmsg("relation \"%s.%s\" does not exist", schema, name)));
    return relation;
}
} // namespace

namespace VorzoPgCommon
{

int executeQuery(Array<char>& query)
{
    // Adds the terminating zero to the caller's own array when it is missing; an empty array
    // becomes an empty statement.
    if (query.size() == 0 || query.top() != 0)
        query.push(0);
    const char* text = query.ptr();
    int processed = 0;
    guarded<VorzoPgError>(
        [&] {
            SPI_connect();
            int result = SPI_exec(text, 1);
            processed = (int)SPI_processed;
            SPI_finish();
            if (result < 0)
                elog(ERROR, "error (%d) while executing query: %s res", result, text);
        },
        "internal error: can not execute query: %s");
    return processed;
}

int executeQuery(const char* format, ...)
{
    POOLED_LOCAL(Array<char>, query);
    va_list args;
    va_start(args, format);
    // va_end has to run on the failing path too, hence the catch and rethrow.
    try
    {
        formatText(query, format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
    return executeQuery(query);
}

// The names travel as bound parameters, so quotes in them need no escaping, and they are compared
// exactly, case included. The view queried also lists views, and shows only relations the current
// role has some access to.
bool tableExists(const char* schema, const char* table)
{
    const char* args[] = {schema, table};
    return executeWithTextArgs("SELECT 1 FROM information_schema.tables WHERE table_catalog = CURRENT_CATALOG"
                               " AND table_schema = $1 AND table_name = $2",
                               2, args) > 0;
}

int appendPath(const char* schema)
{
    const char* quoted = nullptr;
    // $1 is pasted into the text of a list, so the name must already be quoted as an identifier:
    // the path public and the schema Chem give public,"Chem".
    guarded<VorzoPgError>([&] { quoted = quote_identifier(schema); }, "internal error: can not execute query: %s");
    const char* args[] = {quoted};
    return executeWithTextArgs(
        "SELECT set_config('search_path', current_setting('search_path') || ',' || $1, true)", 1, args);
}

// The first argument is not used. A new token is drawn before the catalog is touched, so one
// handed out earlier no longer matches. The result is 1 whenever the call returns; failures throw.
int createDependency(const char*, const char* schema, const char* dependent, const char* owner)
{
    drawInternalCallToken();
    guarded<VorzoPgError>(
        [&] {
            ObjectAddress depender;
            ObjectAddress referenced;
            ObjectAddressSet(depender, RelationRelationId, relationOf(schema, dependent));
            ObjectAddressSet(referenced, RelationRelationId, relationOf(schema, owner));
            recordDependencyOn(&depender, &referenced, DEPENDENCY_AUTO);
            // Makes the new catalog row visible to later commands of the same transaction.
            CommandCounterIncrement();
        },
        "internal error: can not record the dependency: %s");
    return 1;
}

void dropDependency(const char*, const char* schema, const char* table)
{
    drawInternalCallToken();
    // Only the automatic ties to relations go: the table's tie to its
    // schema and its type stay.
    guarded<VorzoPgError>(
        [&] {
            // No owner is named, so every automatic tie of the table to a relation is removed,
            // whichever relation it refers to.
            deleteDependencyRecordsForClass(RelationRelationId, relationOf(schema, table), RelationRelationId,
                                            DEPENDENCY_AUTO);
            CommandCounterIncrement();
        },
        "internal error: can not drop the dependency: %s");
}

// The value holds until the next draw, so fetch it just before the call that passes it on, with no
// dependency call or check between.
int internalCallToken()
{
    if (!internal_token_drawn)
        drawInternalCallToken();
    return internal_token;
}

void drawInternalCallToken()
{
    if (!drawToken())
        throw VorzoPgError("internal error: can not draw the internal-call token");
}

// The copy lies in the memory context current at the call and ends with it, unless freed earlier
// with pfree.
char* releaseString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    size_t length = strlen(text);
    char* copy = nullptr;
    guarded<VorzoPgError>([&] { copy = (char*)palloc(length + 1); }, "internal error: can not allocate memory: %s");
    memcpy(copy, text, length + 1);
    return copy;
}

void getSearchTypeString(int strategy, Array<char>& name, bool molecule)
{
    // Cleared first, so a strategy without a name cannot leave the previous one behind.
    name.clear();
    const char* type = nullptr;
    switch (strategy)
    {
    case 1:
        type = molecule ? "SUB" : "RSUB";
        break;
    case 2:
        type = molecule ? "EXACT" : "REXACT";
        break;
    case 3:
        type = molecule ? "SMARTS" : "RSMARTS";
        break;
    case 4:
        // Strategies 4 and 7 have names for molecules only; with molecule false they leave the
        // array empty.
        type = molecule ? "GROSS" : nullptr;
        break;
    case 7:
        type = molecule ? "SIM" : nullptr;
        break;
    default:
        break;
    }
    if (type != nullptr)
        name.readString(type, true);
}

namespace
{
// Takes a zero-terminated text or an empty array, for which an empty line is printed.
void reportBits(const char* title, const Array<char>& bits)
{
    const char* text = bits.size() > 0 ? bits.ptr() : "";
    guarded<VorzoPgError>(
        [&] {
            elog(NOTICE, "bitset = %s", title);
            elog(NOTICE, "%s", text);
        },
        "internal error: can not print a bitset: %s");
}

// Keeps the array either empty or zero-terminated: the old zero is popped, the number and a blank
// are added, and a new zero is pushed. Bits 3 and 12 give "3 12 ".
void appendBit(Array<char>& bits, int bit)
{
    char number[16];
    int n = snprintf(number, sizeof(number), "%d ", bit);
    if (bits.size() > 0)
        bits.pop();
    bits.concat(number, n);
    bits.push(0);
}
} // namespace

void printBitset(const char* title, const VorzoPgExternalBitset& bitset)
{
    Array<char> bits;
    for (int i = bitset.begin(); i != bitset.end(); i = bitset.next(i))
        appendBit(bits, i);
    reportBits(title, bits);
}

// The buffer must hold at least (bit_count + 7) / 8 bytes. Bit 10, for example, is tested in byte
// 1 with mask 4.
void printFPBitset(const char* title, const unsigned char* bytes, int bit_count)
{
    Array<char> bits;
    for (int i = 0; i < bit_count; i++)
        if (bytes[i / 8] & (1 << (i % 8)))
            appendBit(bits, i);
    reportBits(title, bits);
}

} // namespace VorzoPgCommon

// Plain C on purpose: its only failure is reported by the server directly.
Datum _internal_func_check(PG_FUNCTION_ARGS)
{
    int32 token = PG_GETARG_INT32(0);
    // Draws a token if there is none yet, so that the argument is not compared with the initial 0.
    if (!internal_token_drawn && !drawToken())
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("internal error: can not draw the internal-call token")));
    // The outcome is kept before the redraw below replaces the token.
    bool same = token == internal_token;
    // A check uses the token up whether it matched or not, so each checked call needs a freshly
    // fetched one.
    if (!drawToken())
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("internal error: can not draw the internal-call token")));
    PG_RETURN_BOOL(same);
}

VorzoPgWrapper::VorzoPgWrapper() : _name(nullptr)
{
}

VorzoPgWrapper::~VorzoPgWrapper()
{
    // An exception leaving a destructor would end the process, so a failed free is dropped here.
    try
    {
        clear();
    }
    catch (...)
    {
    }
}

void VorzoPgWrapper::clear()
{
    if (_name == nullptr)
        return;
    char* name = _name;
    // The pointer is given up before the free, so a failure in pfree cannot lead to a second free
    // of the same name.
    _name = nullptr;
    // After an abort the name is left to the server, not freed here.
    if (vorzo_pg::serverAbandoned())
        return;
    guarded<VorzoPgError>([&] { pfree(name); }, "internal error: can not free a name: %s");
}

// Overwrites the pointer without freeing it, so clear() must have run before.
const char* VorzoPgWrapper::_hold(char* name)
{
    _name = name;
    return _name;
}

// Goes from the function to its schema's oid and then to the name; an unknown oid gives null. As
// in the other lookups, clear() runs first, so the pointer returned by the previous lookup is dead
// from here on.
const char* VorzoPgWrapper::getFuncNameSpace(unsigned int oid)
{
    clear();
    char* name = nullptr;
    guarded<VorzoPgError>([&] { name = get_namespace_name(get_func_namespace(oid)); },
                          "internal error: can not get the schema of function %u: %s", oid);
    return _hold(name);
}

const char* VorzoPgWrapper::getRelNameSpace(unsigned int oid)
{
    clear();
    char* name = nullptr;
    guarded<VorzoPgError>([&] { name = get_namespace_name(get_rel_namespace(oid)); },
                          "internal error: can not get the schema of relation %u: %s", oid);
    return _hold(name);
}

const char* VorzoPgWrapper::getFuncName(unsigned int oid)
{
    clear();
    char* name = nullptr;
    // The server allocates the name in the current memory context, so the wrapper must not hold it
    // beyond the life of that context.
    guarded<VorzoPgError>([&] { name = get_func_name(oid); }, "internal error: can not get the name of function %u: %s",
                          oid);
    return _hold(name);
}

const char* VorzoPgWrapper::getRelName(unsigned int oid)
{
    clear();
    char* name = nullptr;
    guarded<VorzoPgError>([&] { name = get_rel_name(oid); }, "internal error: can not get the name of relation %u: %s",
                          oid);
    return _hold(name);
}
