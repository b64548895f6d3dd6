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
void pgIndexLayout();
void pgIndexPositions();
void pgIndexRecords();
void pgIndexDictionary();
void pgIndexRemoval();
void pgIndexCutInsert();
void pgIndexDictionaryGrowth();
void pgIndexDictionaryAppend();
void pgIndexDamaged();
void pgIndexReaderSnapshot();
void pgIndexPending();
void pgIndexOldSection();

namespace
{
const PgTestGroup groups[] = {
    {"guard", pgLayerGuard},       {"execute", pgLayerExecute},   {"cursor", pgLayerCursor},
    {"text", pgLayerText},         {"services", pgLayerServices}, {"config", pgLayerConfig},
    {"bitset", pgPagesBitset},     {"handles", pgPagesHandles},   {"caches", pgPagesCaches},
    {"read_only", pgPagesReadOnly}, {"damaged", pgPagesDamaged},
    {"index_layout", pgIndexLayout}, {"index_positions", pgIndexPositions}, {"index_records", pgIndexRecords},
    {"index_dictionary", pgIndexDictionary}, {"index_removal", pgIndexRemoval}, {"index_cut_insert", pgIndexCutInsert},
    {"index_dictionary_growth", pgIndexDictionaryGrowth},
    {"index_dictionary_append", pgIndexDictionaryAppend}, {"index_damaged", pgIndexDamaged},
    {"index_reader_snapshot", pgIndexReaderSnapshot}, {"index_pending", pgIndexPending},
    {"index_old_section", pgIndexOldSection},
};
} // namespace

const PgTestGroup* pgTestFindGroup(const char* name)
{
    for (const PgTestGroup& group : groups)
        if (strcmp(group.name, name) == 0)
            return &group;
    return nullptr;
}
