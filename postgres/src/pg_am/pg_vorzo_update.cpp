// Inserts into an index, and the bulk delete and clean-up of VACUUM.
#include "pg_am/pg_vorzo_am.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_external_bitset.h"
#include "pg_core/vorzo_pg_build.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_index.h"
#include "pg_core/vorzo_pg_insert_queue.h"
#include "pg_core/vorzo_pg_interrupts.h"
#include "pg_core/vorzo_pg_shadow.h"

extern "C" {
#include "commands/vacuum.h"
}

using namespace tarvic;

bool vorzo_insert(Relation index, Datum* values, bool* isnull, ItemPointer heap_tid, Relation, IndexUniqueCheck, bool,
                  IndexInfo*)
{
    if (isnull[0])
        return false;
    bool stored = false;
    vorzo_pg::AmFailure failure;
    auto body = [&] {
        // A statement of many rows holds them back and inserts them
        // together when it ends.
        if (VorzoPgInsertQueue::hold(index, heap_tid, values[0]))
            return;
        VorzoPgBuild driver(index, nullptr, nullptr, false);
        stored = driver.insertStructureSingle(heap_tid, values[0]);
        driver.close();
    };
    if (!vorzo_pg::runAmBody(body, failure))
        vorzo_pg::raiseAmFailure(failure, "vorzo_insert");
    return stored;
}

namespace
{
// A build that may be swapped in for another index left the shadow tables
// tied to the indexed table; a valid index takes them over.
void tieShadowTables(VorzoPgIndex& accessor, Relation index)
{
    VorzoPgConfig config;
    accessor.readConfigParameters(config);
    const char* keys[] = {VorzoPgConfig::SHADOW_TABLE_OID, VorzoPgConfig::SHADOW_HASH_TABLE_OID};
    for (const char* key : keys)
        if (config.settings.find(key))
        {
            Array<char>& text = config.settings.at(key);
            VorzoPgShadow::tieToIndex(index, VorzoPgShadow::parseOid(text.ptr(), text.size()));
        }
}
} // namespace

IndexBulkDeleteResult* vorzo_bulkdelete(IndexVacuumInfo* info, IndexBulkDeleteResult*,
                                        IndexBulkDeleteCallback callback, void* callback_state)
{
    elog(NOTICE, "vorzo.index: start bulk delete");
    vorzo_pg::AmFailure failure;
    Relation index = info->index;
    auto body = [&] {
        VorzoPgExternalBitset present(vorzo_pg::SECTION_STRUCTURES);
        VorzoPgIndex accessor(index);
        tieShadowTables(accessor, index);
        for (int s = accessor.readBegin(); s < accessor.readEnd(); s = accessor.readNext(s))
        {
            vorzo_pg::checkForInterrupts();
            vorzo_pg::guarded<VorzoPgError>([&] { vacuum_delay_point(); }, "%s");
            // The walk runs over a copy: removals do not disturb it.
            accessor.getSectionBitset(s, present);
            for (int i = present.begin(); i != present.end(); i = present.next(i))
            {
                ItemPointerData tid;
                accessor.readTidItem(s, i, &tid);
                if (callback(&tid, callback_state))
                    accessor.removeStructure(s, i);
            }
        }
        // The lowered structure count goes to the meta page.
        accessor.close();
    };
    if (!vorzo_pg::runAmBody(body, failure))
        vorzo_pg::raiseAmFailure(failure, "vorzo_bulkdelete");
    return NULL;
}

IndexBulkDeleteResult* vorzo_vacuumcleanup(IndexVacuumInfo*, IndexBulkDeleteResult*)
{
    elog(NOTICE, "vorzo.index: start post-vacuum");
    return NULL;
}
