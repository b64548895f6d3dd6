// The named groups of in-backend checks.
#include <cstring>

#include "test_library/pg_test.h"

void pgLayerGuard();
void pgLayerExecute();
void pgLayerCursor();
void pgLayerText();
void pgLayerServices();
void pgLayerConfig();
void pgPagesBitset();
void pgPagesHandles();
void pgPagesCaches();
void pgPagesReadOnly();
void pgPagesDamaged();

namespace
{
const PgTestGroup groups[] = {
    {"guard", pgLayerGuard},       {"execute", pgLayerExecute},   {"cursor", pgLayerCursor},
    {"text", pgLayerText},         {"services", pgLayerServices}, {"config", pgLayerConfig},
    {"bitset", pgPagesBitset},     {"handles", pgPagesHandles},   {"caches", pgPagesCaches},
    {"read_only", pgPagesReadOnly}, {"damaged", pgPagesDamaged},
};
} // namespace

const PgTestGroup* pgTestFindGroup(const char* name)
{
    for (const PgTestGroup& group : groups)
        if (strcmp(group.name, name) == 0)
            return &group;
    return nullptr;
}
