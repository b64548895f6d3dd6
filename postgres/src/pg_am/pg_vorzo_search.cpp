// The scan callbacks. The scan driver lives in the scan descriptor and is
// deleted once: by the end of the scan, by a callback that fails, or, when
// the transaction aborts first, by a reset callback of the scan's memory
// context, which drops the driver and its core session while the server
// frees the pins, locks and cursor itself.
#include "pg_am/pg_vorzo_am.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_search.h"

extern "C" {
#include "access/relscan.h"
#include "pgstat.h"
}

namespace
{
// What the scan descriptor's private pointer holds.
struct VorzoScanState
{
    VorzoPgSearch* driver;
    MemoryContextCallback reset;
};

void dropDriver(VorzoScanState* state)
{
    VorzoPgSearch* driver = state->driver;
    state->driver = nullptr;
    delete driver;
}

void abandonDriver(void* arg)
{
    VorzoScanState* state = (VorzoScanState*)arg;
    if (state->driver == nullptr)
        return;
    vorzo_pg::AbandonScope abandon;
    try
    {
        dropDriver(state);
    }
    catch (...)
    {
    }
}

VorzoScanState* stateOf(IndexScanDesc scan)
{
    return (VorzoScanState*)scan->opaque;
}

// Runs body on the scan's driver; a failure deletes the driver before the
// ERROR is raised.
template <typename Body>
void onDriver(IndexScanDesc scan, const char* entry, Body body)
{
    vorzo_pg::AmFailure failure;
    VorzoScanState* state = stateOf(scan);
    auto guarded_body = [&] {
        try
        {
            body(state->driver);
        }
        catch (...)
        {
            dropDriver(state);
            throw;
        }
    };
    if (!vorzo_pg::runAmBody(guarded_body, failure))
    {
        state->driver = nullptr;
        vorzo_pg::raiseAmFailure(failure, entry);
    }
}
} // namespace

IndexScanDesc vorzo_beginscan(Relation index, int nkeys, int norderbys)
{
    IndexScanDesc scan = RelationGetIndexScan(index, nkeys, norderbys);
    VorzoScanState* state = (VorzoScanState*)palloc0(sizeof(VorzoScanState));
    state->reset.func = abandonDriver;
    state->reset.arg = state;
    MemoryContextRegisterResetCallback(CurrentMemoryContext, &state->reset);
    scan->opaque = state;
    vorzo_pg::AmFailure failure;
    auto body = [&] { state->driver = new VorzoPgSearch(index); };
    if (!vorzo_pg::runAmBody(body, failure))
        vorzo_pg::raiseAmFailure(failure, "vorzo_beginscan");
    return scan;
}

void vorzo_rescan(IndexScanDesc scan, ScanKey keys, int, ScanKey, int)
{
    if (keys != NULL && scan->numberOfKeys > 0)
        memmove(scan->keyData, keys, scan->numberOfKeys * sizeof(ScanKeyData));
    // Every search through the index counts in pg_stat_user_indexes
    // (idx_scan), as the server's own index methods count theirs; the rows
    // handed out (idx_tup_read) the server counts itself.
    pgstat_count_index_scan(scan->indexRelation);
    if (stateOf(scan)->driver == nullptr)
        return;
    onDriver(scan, "vorzo_rescan", [&](VorzoPgSearch* driver) { driver->prepareRescan(scan); });
}

bool vorzo_gettuple(IndexScanDesc scan, ScanDirection)
{
    if (stateOf(scan)->driver == nullptr)
        elog(ERROR, "vorzo: search error: search context was deleted");
    scan->xs_recheck = false;
    bool found = false;
    onDriver(scan, "vorzo_gettuple",
             [&](VorzoPgSearch* driver) { found = driver->next(scan, &scan->xs_heaptid); });
    return found;
}

void vorzo_endscan(IndexScanDesc scan)
{
    elog(DEBUG1, "vorzo: search: finish searching");
    VorzoScanState* state = stateOf(scan);
    if (state == nullptr || state->driver == nullptr)
        return;
    // Deleting releases pages and the cursor; a failure there is reported
    // as a WARNING by the objects themselves.
    try
    {
        dropDriver(state);
    }
    catch (...)
    {
    }
}
