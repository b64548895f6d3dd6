// The access method's routine table, its validator, the index build with
// its per-row callback, and the empty build of an unlogged index's init
// fork.
#include <cstring>

#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_am.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_build.h"
#include "pg_core/vorzo_pg_index.h"
#include "pg_core/vorzo_pg_progress.h"

extern "C" {
#include "access/tableam.h"
#include "optimizer/plancat.h"
}

using namespace tarvic;

extern "C" {
PG_FUNCTION_INFO_V1(vorzo_handler);
PGDLLEXPORT Datum vorzo_handler(PG_FUNCTION_ARGS);
}

Datum vorzo_handler(PG_FUNCTION_ARGS)
{
    (void)fcinfo;
    IndexAmRoutine* am = makeNode(IndexAmRoutine);
    am->amstrategies = 7;
    am->amsupport = 7;
    am->amoptsprocnum = 0;
    am->amcanorder = false;
    am->amcanorderbyop = false;
    // Scans run forward only; SCROLL cursors get the server's own buffering.
    am->amcanbackward = false;
    am->amcanunique = false;
    am->amcanmulticol = false;
    am->amoptionalkey = false;
    am->amsearcharray = false;
    am->amsearchnulls = false;
    am->amstorage = false;
    am->amclusterable = false;
    am->ampredlocks = false;
    am->amcanparallel = false;
    am->amcaninclude = false;
    am->amusemaintenanceworkmem = false;
    am->amparallelvacuumoptions = 0;
    am->amkeytype = INT4OID;

    am->ambuild = vorzo_build;
    am->ambuildempty = vorzo_buildempty;
    am->aminsert = vorzo_insert;
    am->ambulkdelete = vorzo_bulkdelete;
    am->amvacuumcleanup = vorzo_vacuumcleanup;
    am->amcanreturn = NULL;
    am->amcostestimate = vorzo_costestimate101;
    am->amoptions = vorzo_options;
    am->amproperty = NULL;
    am->ambuildphasename = vorzo_buildphasename;
    am->amvalidate = vorzo_validate;
    am->amadjustmembers = NULL;
    am->ambeginscan = vorzo_beginscan;
    am->amrescan = vorzo_rescan;
    am->amgettuple = vorzo_gettuple;
    am->amgetbitmap = NULL;
    am->amendscan = vorzo_endscan;
    am->ammarkpos = NULL;
    am->amrestrpos = NULL;
    am->amestimateparallelscan = NULL;
    am->aminitparallelscan = NULL;
    am->amparallelrescan = NULL;
    PG_RETURN_POINTER(am);
}

bool vorzo_validate(Oid)
{
    return true;
}

char* vorzo_buildphasename(int64 phase)
{
    return (char*)vorzo_pg::buildPhaseName(phase);
}

namespace
{
// What the heap scan's callback works on: the driver, and the message of a
// failure of ours that the callback raised as a server error.
struct BuildScanState
{
    VorzoPgBuild* driver;
    char failure[vorzo_pg::GUARD_MESSAGE_SIZE + 8];
};

// Called by the server's heap scan once per row.
void vorzoIndexCallback(Relation, ItemPointer tid, Datum* values, bool* isnull, bool, void* state)
{
    if (isnull[0])
        return;
    BuildScanState* scan = (BuildScanState*)state;
    vorzo_pg::AmFailure failure;
    auto body = [&] { scan->driver->insertStructure(tid, values[0]); };
    // Raised inside the heap scan: the build's guarded block takes it. Our
    // own message is kept, so that the build reports it as the batch path
    // does, without the frame's prefix in the middle of its text.
    if (!vorzo_pg::runAmBody(body, failure))
    {
        const char* text = failure.message;
        if (strncmp(text, "error: ", 7) == 0)
            text += 7;
        size_t length = strnlen(text, sizeof(scan->failure) - 1);
        memcpy(scan->failure, text, length);
        scan->failure[length] = 0;
        vorzo_pg::raiseAmFailure(failure, "vorzoIndexCallback");
    }
}

bool hasBlocks(Relation index, ForkNumber fork)
{
    return RelationGetNumberOfBlocksInFork(index, fork) > 0;
}

// The planner's estimate of the table's rows, for the progress report.
double estimatedRows(Relation heap)
{
    BlockNumber pages = 0;
    double tuples = 0, visible = 0;
    estimate_rel_size(heap, NULL, &pages, &tuples, &visible);
    return tuples;
}
} // namespace

IndexBuildResult* vorzo_build(Relation heap, Relation index, IndexInfo* indexInfo)
{
    elog(DEBUG1, "vorzo: build: start building index");
    if (hasBlocks(index, MAIN_FORKNUM))
        elog(ERROR, "index \"%s\" already contains data", RelationGetRelationName(index));
    double estimated_rows = estimatedRows(heap);
    IndexBuildResult* result = nullptr;
    vorzo_pg::AmFailure failure;
    auto body = [&] {
        VorzoPgWrapper names;
        const char* schema = names.getRelNameSpace(RelationGetRelid(index));
        VorzoPgBuild driver(index, "vorzo", schema, true);
        // After the shadow tables are made: the build of their TOAST
        // indexes starts the report's counts anew.
        vorzo_pg::reportTuplesTotal(estimated_rows);
        double heap_tuples = 0;
        BuildScanState scan_state;
        scan_state.driver = &driver;
        scan_state.failure[0] = 0;
        try
        {
            vorzo_pg::guarded<VorzoPgError>(
                [&] {
                    heap_tuples = table_index_build_scan(heap, index, indexInfo, true, true, vorzoIndexCallback,
                                                         &scan_state, NULL);
                },
                "Error while executing build index procedure %s");
        }
        catch (VorzoPgError& e)
        {
            // Only when the server's error is the one the callback raised:
            // a cancel reported in its place stays as it is.
            if (scan_state.failure[0] == 0 || strstr(e.message(), scan_state.failure) == nullptr)
                throw;
            VorzoPgError failure("Error while executing build index procedure %s", scan_state.failure);
            failure.setCode(e.code());
            throw failure;
        }
        // The rows still cached belong to the same procedure: a failure of
        // theirs reads like one during the scan.
        try
        {
            driver.flush();
        }
        catch (Exception& e)
        {
            VorzoPgError failure("Error while executing build index procedure %s", e.message());
            failure.setCode(e.code());
            throw failure;
        }
        driver.close();
        double stored = driver.getStructuresNumber();
        vorzo_pg::guarded<VorzoPgError>(
            [&] {
                result = (IndexBuildResult*)palloc0(sizeof(IndexBuildResult));
                result->heap_tuples = heap_tuples;
                result->index_tuples = stored;
            },
            "internal error: can not allocate memory: %s");
    };
    if (!vorzo_pg::runAmBody(body, failure))
        vorzo_pg::raiseAmFailure(failure, "vorzo_build");
    return result;
}

// The server asks for the init fork of an unlogged index once its main
// fork is built: it gets the fixed pages and one empty section, block 1 as
// in the main fork, so that a crash reset leaves an empty index. The shadow
// tables are unlogged with the index and emptied by the same reset.
void vorzo_buildempty(Relation index)
{
    elog(NOTICE, "start vorzo empty build ");
    if (hasBlocks(index, INIT_FORKNUM))
        elog(ERROR, "index \"%s\" already contains data", RelationGetRelationName(index));
    vorzo_pg::AmFailure failure;
    auto body = [&] {
        VorzoPgIndex accessor(index);
        accessor.writeInitFork();
    };
    if (!vorzo_pg::runAmBody(body, failure))
        vorzo_pg::raiseAmFailure(failure, "vorzo_buildempty");
}
