// The per-statement configuration of each schema: the statement a reading
// belongs to, told by the transaction, its command and the statement's
// start, and the readings of the schemas met so far.
#include "pg_core/vorzo_pg_config_cache.h"

#include "base/ptr_array.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_config.h"

extern "C" {
#include "storage/proc.h"
}

using namespace tarvic;
using vorzo_pg::guarded;

namespace
{
// What tells one statement from the next: a new transaction, a change of
// data inside it (the command advances) or a new statement (whose snapshot
// may see other sessions' commits).
struct StatementKey
{
    LocalTransactionId transaction;
    CommandId command;
    TimestampTz start;

    bool operator==(const StatementKey& other) const
    {
        return transaction == other.transaction && command == other.command && start == other.start;
    }
};

StatementKey currentStatement()
{
    StatementKey key;
    key.transaction = MyProc != nullptr ? MyProc->lxid : InvalidLocalTransactionId;
    key.command = GetCurrentCommandId(false);
    key.start = GetCurrentStatementStartTimestamp();
    return key;
}

struct SchemaConfig
{
    unsigned int schema;
    StatementKey read_in;
    unsigned long long generation;
    VorzoPgConfig config;
};

PtrArray<SchemaConfig> schema_configs;
unsigned long long last_generation = 0;

SchemaConfig& entryOf(unsigned int schema_oid)
{
    for (int i = 0; i < schema_configs.size(); i++)
        if (schema_configs[i]->schema == schema_oid)
            return *schema_configs[i];
    SchemaConfig* entry = schema_configs.add(new SchemaConfig());
    entry->schema = schema_oid;
    entry->generation = 0;
    return *entry;
}

void readSchema(SchemaConfig& entry)
{
    char* name = nullptr;
    guarded<VorzoPgError>([&] { name = get_namespace_name(entry.schema); },
                          "internal error while trying get namespace name: %s");
    Array<char> schema;
    schema.readString(name != nullptr ? name : "", true);
    if (name != nullptr)
        guarded<VorzoPgError>([&] { pfree(name); }, "internal error while trying get namespace name: %s");
    // A failed reading leaves no configuration behind for the statement.
    entry.generation = 0;
    entry.config.readDefaultConfig(schema.ptr());
    entry.generation = ++last_generation;
    entry.read_in = currentStatement();
}
} // namespace

namespace vorzo_pg
{

VorzoPgConfig& statementConfig(unsigned int schema_oid, unsigned long long& generation)
{
    SchemaConfig& entry = entryOf(schema_oid);
    if (entry.generation == 0 || !(entry.read_in == currentStatement()))
        readSchema(entry);
    generation = entry.generation;
    return entry.config;
}

} // namespace vorzo_pg
