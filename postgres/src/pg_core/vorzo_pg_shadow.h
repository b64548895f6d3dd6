// VorzoPgShadow: the shadow tables of an index, the tables beside it that
// exact, formula and mass searches query with SQL. They are made in the
// index's schema with the index's persistence, tied to the index (to the
// indexed table while a concurrent build runs) and found afterwards by the
// oids kept in the index's block 1, never by name or search path.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace VorzoPgShadow
{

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

// Makes the shadow table name for the index being built, with columns of
// the layout, and returns its oid. A table of that name in the index's
// schema is dropped first when it is tied to this index, or when it has
// exactly these columns and no tie to another index (a leftover of a dump
// and restore or of a failed build); any other such table fails the build,
// untouched, with "relation \"%s\" already exists". Tables of the layout
// tied to this index under another name (after a rename) are dropped too.
// Runs as the index's owner.
unsigned int create(void* indexRelation, const char* name, const Layout& layout, bool concurrent);

// Moves the table's tie from the indexed table to the index: the tie of a
// concurrent build, once the index is valid.
void tieToIndex(void* indexRelation, unsigned int table);

// The table's schema and name as quoted identifiers joined by a dot; fails
// when the index has lost the table.
void qualifiedName(unsigned int table, const char* indexName, tarvic::Array<char>& out);

// The quoted identifier of the table name followed by the suffix: the name
// of an index on a shadow table.
void indexName(const char* table, const char* suffix, tarvic::Array<char>& out);

// The oid kept as setting key in the configuration text value, or 0.
unsigned int parseOid(const char* text, int length);

} // namespace VorzoPgShadow
