// The statements that exact, tautomer, gross formula and mass searches run
// over a molecule index's shadow tables, built from the query's values.
// Calls no server function: table names come in quoted, and every value of
// the query goes in as a bound parameter.
#pragma once

#include "pg_common/vorzo_pg_bound_statement.h"

namespace vorzo_pg
{

// One component of an exact query: its hash and how often it occurs.
struct QueryComponent
{
    unsigned int hash;
    int count;
};

// The plain exact statement: the shadow table as sh joined with one alias
// of the hash table per component, for at most the first five components
// (t0 to t4); each alias's hash equals the component's (as a signed
// integer) and its count is at least (component matching) or exactly the
// component's count; without component matching the stored molecule has
// exactly the query's number of components. A query without components
// under component matching gets no condition at all: the core decides
// every row.
void exactStatement(const char* shadow, const char* hash_table, const QueryComponent* components, int n,
                    bool component_matching, VorzoPgBoundStatement& out);

// The tautomer exact statement: the stored formula is the query's gross
// formula, or that formula followed by a hydrogen term (hydrogen comes
// last in a stored formula).
void tautomerStatement(const char* shadow, const char* gross, VorzoPgBoundStatement& out);

// The gross formula statement over the conditions the core writes for a
// formula query: "gross = '<formula>'", or counted-element terms
// "cnt_<element> <op> <count>" joined by " AND " (none: every row). Each
// value becomes a parameter; false when the conditions are not of that
// form or name a column the shadow table lacks.
bool grossStatement(const char* shadow, const char* conditions, VorzoPgBoundStatement& out);

// The mass statement: strict bounds, each present one a real parameter.
void massStatement(const char* shadow, bool have_min, float min_bound, bool have_max, float max_bound,
                   VorzoPgBoundStatement& out);

// The hash bits of a stored hash taken as a signed integer, as the shadow
// tables keep them.
inline int signedHash(unsigned int hash)
{
    return (int)hash;
}

} // namespace vorzo_pg
