// The progress report of an index build.
#include "pg_core/vorzo_pg_progress.h"

#include <cstring>

#include "pg_am/pg_vorzo_server.h"

extern "C" {
#include "commands/progress.h"
#include "utils/backend_progress.h"
#include "utils/backend_status.h"
}

// ProgressKeeper keeps its copy in an array of fixed length 20 and loops up to
// PGSTAT_NUM_PROGRESS_PARAM, so a server with another count has to fail here and not run past the
// array.
static_assert(PGSTAT_NUM_PROGRESS_PARAM == 20, "the kept report holds every parameter");
static_assert(PROGRESS_CREATEIDX_SUBPHASE_INITIALIZE == vorzo_pg::PHASE_INITIALIZING, "the server's first phase");

namespace vorzo_pg
{

const char* buildPhaseName(int64_t phase)
{
    switch (phase)
    {
    case PHASE_INITIALIZING:
        return "initializing";
    case PHASE_BUILDING_RECORDS:
        return "building records";
    case PHASE_INDEXING_SHADOW_TABLES:
        return "indexing shadow tables";
    default:
        return nullptr;
    }
}

void reportBuildPhase(BuildPhase phase)
{
    pgstat_progress_update_param(PROGRESS_CREATEIDX_SUBPHASE, phase);
}

void reportTuplesTotal(double tuples)
{
    // An estimate of zero or below is reported as 0, and a fraction is cut off: 1234.7 becomes
    // 1234.
    pgstat_progress_update_param(PROGRESS_CREATEIDX_TUPLES_TOTAL, tuples > 0 ? (int64)tuples : 0);
}

void reportTuplesDone(int64_t tuples)
{
    pgstat_progress_update_param(PROGRESS_CREATEIDX_TUPLES_DONE, tuples);
}

bool buildMayBeSwapped(unsigned int heap, bool indexValid)
{
    volatile PgBackendStatus* entry = MyBEEntry;
    // The slot counts only when it reports an index build on this same heap; a report for another
    // table says nothing about this index, so the validity flag decides then.
    if (entry != nullptr && entry->st_progress_command == PROGRESS_COMMAND_CREATE_INDEX &&
        entry->st_progress_command_target == heap)
        return entry->st_progress_param[PROGRESS_CREATEIDX_COMMAND] == PROGRESS_CREATEIDX_COMMAND_REINDEX_CONCURRENTLY;
    return !indexValid;
}

ProgressKeeper::ProgressKeeper() : _command(PROGRESS_COMMAND_INVALID), _target(InvalidOid)
{
    memset(_params, 0, sizeof(_params));
    volatile PgBackendStatus* entry = MyBEEntry;
    // Without a status slot the command stays PROGRESS_COMMAND_INVALID, which turns restore() into
    // a no-op.
    if (entry == nullptr)
        return;
    _command = entry->st_progress_command;
    _target = entry->st_progress_command_target;
    for (int i = 0; i < PGSTAT_NUM_PROGRESS_PARAM; i++)
        _params[i] = entry->st_progress_param[i];
}

void ProgressKeeper::restore()
{
    if (_command == PROGRESS_COMMAND_INVALID)
        return;
    // Starting a command zeroes the slot's parameters, so the kept values have to be written after
    // it.
    pgstat_progress_start_command((ProgressCommandType)_command, _target);
    int index[PGSTAT_NUM_PROGRESS_PARAM];
    int64 values[PGSTAT_NUM_PROGRESS_PARAM];
    for (int i = 0; i < PGSTAT_NUM_PROGRESS_PARAM; i++)
    {
        index[i] = i;
        values[i] = _params[i];
    }
    // One call writes all the values as a single change of the slot, so a reader of the progress
    // view does not see a half-restored report.
    pgstat_progress_update_multi_param(PGSTAT_NUM_PROGRESS_PARAM, index, values);
}

} // namespace vorzo_pg
