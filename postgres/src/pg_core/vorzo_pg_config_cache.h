// The configuration of a schema's two tables as the SQL function calls of a
// statement take it: read once per statement and schema, then shared by the
// calls of every function of that schema until the statement ends, the
// transaction changes data or a new transaction begins.
#pragma once

class VorzoPgConfig;

namespace vorzo_pg
{

// The configuration of the tables in the schema of that oid, as the
// statement sees them, and its generation, which changes whenever the
// tables are read again: a core session configured from another generation
// is to be configured again. The reference is valid until the next call.
VorzoPgConfig& statementConfig(unsigned int schema_oid, unsigned long long& generation);

} // namespace vorzo_pg
