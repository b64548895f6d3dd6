// VorzoPgShadow: the shadow tables of an index, the tables that exact,
// formula and mass searches query with SQL. They are data of the index,
// rebuilt by every build of it, so they live apart from the user's tables:
// in the schema pg_vorzo (made by the first build, owned by the bootstrap
// superuser, not a member of the extension), named after the index's oid
// ("index_<oid>_shadow", "index_<oid>_shadow_hash"), owned by the owner of
// that schema and private to it, unlogged when the index is unlogged or
// temporary. Each is tied
// to the index as a member of it (a pg_depend row of type 'e' on the
// index): DROP INDEX, and every drop that takes the index with it, drops
// the tables, a table cannot be dropped on its own, and pg_dump, which
// leaves out schemas named pg_* and such ties, neither dumps them nor sees
// a dependency of a table on an index. The replacement that REINDEX
// CONCURRENTLY builds ties its tables to the indexed table until the index
// it replaces is gone (see create). The index finds its tables by the oids
// kept in its block 1, never by name or search path.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace VorzoPgShadow
{

// The schema of the shadow tables.
constexpr const char* SCHEMA = "pg_vorzo";

// One column of a shadow table: its name, type oid and SQL type.
struct Column
{
    const char* name;
    unsigned int type;
    const char* sqlType;
};

// The columns of one kind of shadow table.
struct Layout
{
    const Column* columns;
    int count;
};

// Makes the shadow table "index_<oid><suffix>" of the index being built,
// with the columns of the layout, and returns its oid. The tables of the
// layout tied to the index (those of its last build) are dropped first,
// and so is a leftover of the name with exactly these columns and no tie
// to another index; any other relation of the name fails the build,
// untouched, with "relation \"%s\" already exists". Runs as the owner of
// the shadow tables. The table is tied to the index, or to the indexed
// table when the build may be swapped in for another index.
unsigned int create(void* indexRelation, const char* suffix, const Layout& layout);

// Moves the table's tie from the indexed table to the index, once the
// index is valid.
void tieToIndex(void* indexRelation, unsigned int table);

// The table's schema and name as quoted identifiers joined by a dot; fails
// when the table is gone or not tied to the index (nor, as a concurrent
// build of an earlier release left it, to the index's table, nor, as the
// swap of REINDEX CONCURRENTLY leaves the index's own tables until the old
// index is dropped, to the index that replaced it): the statements on it
// run with the rights of the tables' owner.
void qualifiedName(unsigned int table, void* indexRelation, tarvic::Array<char>& out);

// The quoted identifier "index_<oid><suffix>": the name of an index on a
// shadow table.
void indexName(void* indexRelation, const char* suffix, tarvic::Array<char>& out);

// The role that owns the shadow tables: the owner of the schema pg_vorzo
// (the bootstrap superuser, who makes it).
unsigned int owner();

// The oid kept as setting key in the configuration text value, or 0.
unsigned int parseOid(const char* text, int length);

// Called when the index relation is about to be dropped: drops the shadow
// tables named after its oid that are no longer tied to it. REINDEX
// CONCURRENTLY moves every tie of the old index to its replacement before
// it drops the old one; so the old index's tables go with it, and the
// replacement's own tables, which hang on the indexed table, are tied to
// the replacement. Server calls on plain values only: a failure is the
// server's own ERROR.
void dropLeftBehind(unsigned int indexOid);

} // namespace VorzoPgShadow
