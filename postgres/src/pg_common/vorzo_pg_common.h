// VorzoPgCommon: services the database layer shares: SQL statements through
// SPI, the table-existence test, the search path, the dependency ties of
// shadow tables, the internal-call token, search-type names and server
// strings; and VorzoPgWrapper, the holder of one catalog name.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_common/vorzo_pg_external_bitset.h"

namespace VorzoPgCommon
{

TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo postgres");

// Runs one statement (row limit 1) and returns the number of rows it
// processed. A server error, or a negative SPI result, raises VorzoPgError.
int executeQuery(tarvic::Array<char>& query);
int executeQuery(const char* format, ...) TARVIC_PRINTF_FORMAT(1, 2);

// Whether the schema holds a table of that name in the current database;
// both names are passed as quoted literals.
bool tableExists(const char* schema, const char* table);

// Appends the schema, as a quoted identifier, to the search path of the
// current transaction.
int appendPath(const char* schema);

// Ties the table dependent (in schema) to the relation owner (in schema) by
// an automatic dependency, so that dropping the owner drops the table, and
// cuts that tie again. Relations are found by exact schema and name.
int createDependency(const char* functionSchema, const char* schema, const char* dependent, const char* owner);
void dropDependency(const char* functionSchema, const char* schema, const char* table);

// The internal-call token, drawn from a random source that SQL sessions
// cannot predict on first use and again after each check and dependency
// call.
int internalCallToken();
void drawInternalCallToken();

// A copy of the string in server memory, or null for null.
char* releaseString(const char* text);

// The core's search-type name of a strategy; strategies without one leave
// the array empty.
void getSearchTypeString(int strategy, tarvic::Array<char>& name, bool molecule);

// NOTICE dumps of the set bits of a bitset and of the first bit_count bits
// of a byte buffer (bit i is bit i mod 8 of byte i / 8), for debugging.
void printBitset(const char* title, const VorzoPgExternalBitset& bitset);
void printFPBitset(const char* title, const unsigned char* bytes, int bit_count);

} // namespace VorzoPgCommon

// Holds one catalog name in server memory; each lookup frees the name held
// before. A lookup that finds nothing returns null and holds nothing.
class VorzoPgWrapper
{
public:
    VorzoPgWrapper();
    ~VorzoPgWrapper();

    VorzoPgWrapper(const VorzoPgWrapper&) = delete;
    VorzoPgWrapper& operator=(const VorzoPgWrapper&) = delete;

    const char* getFuncNameSpace(unsigned int oid);
    const char* getRelNameSpace(unsigned int oid);
    const char* getFuncName(unsigned int oid);
    const char* getRelName(unsigned int oid);
    void clear();

private:
    const char* _hold(char* name);

    char* _name;
};
