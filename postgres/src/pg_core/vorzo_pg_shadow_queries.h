// The statements that exact and mass searches run over a molecule index's
// shadow tables, built from the query's values. Calls no server function:
// table names come in quoted and numbers go in as decimals.
#pragma once

#include "base/array.h"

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
                    bool component_matching, tarvic::Array<char>& out);

// The mass statement: strict bounds, each present one written with six
// decimals as a real.
void massStatement(const char* shadow, bool have_min, float min_bound, bool have_max, float max_bound,
                   tarvic::Array<char>& out);

// The hash bits of a stored hash taken as a signed integer, as the shadow
// tables keep them.
inline int signedHash(unsigned int hash)
{
    return (int)hash;
}

} // namespace vorzo_pg
