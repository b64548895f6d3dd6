// The index access method's callbacks in the frame of the SQL entry points.
// Before the frame's ERROR a callback lets the server act on a pending
// cancel or termination request, so that a cancelled statement ends with
// the server's own error.
#pragma once

#include "base/exception.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_am/pg_vorzo_entry.h"
#include "pg_common/vorzo_pg_error.h"

extern "C" {
#include "access/amapi.h"
}

namespace vorzo_pg
{

// The frame of the SQL entry points, for a body that returns nothing.
typedef EntryReport AmFailure;

template <typename Body>
bool runAmBody(Body& body, AmFailure& failure) noexcept
{
    failure = AmFailure();
    auto returning = [&](EntryReport&) -> Datum {
        body();
        return 0;
    };
    Datum unused = 0;
    return runEntryBody(returning, failure, unused);
}

// The server's own error for a pending cancel, else the frame's ERROR.
[[noreturn]] void raiseAmFailure(const AmFailure& failure, const char* entry);

// Registers the index options; once per backend process, at load.
void registerIndexOptions();

// Installs the statement and transaction hooks that let a statement's
// inserts into a molecule index be held back and made together; once per
// backend process, at load.
void installStatementHooks();

} // namespace vorzo_pg

// The routine table's callbacks.
IndexBuildResult* vorzo_build(Relation heap, Relation index, IndexInfo* indexInfo);
void vorzo_buildempty(Relation index);
bool vorzo_insert(Relation index, Datum* values, bool* isnull, ItemPointer heap_tid, Relation heap,
                  IndexUniqueCheck checkUnique, bool indexUnchanged, IndexInfo* indexInfo);
IndexBulkDeleteResult* vorzo_bulkdelete(IndexVacuumInfo* info, IndexBulkDeleteResult* stats,
                                        IndexBulkDeleteCallback callback, void* callback_state);
IndexBulkDeleteResult* vorzo_vacuumcleanup(IndexVacuumInfo* info, IndexBulkDeleteResult* stats);
void vorzo_costestimate101(PlannerInfo* root, IndexPath* path, double loop_count, Cost* indexStartupCost,
                           Cost* indexTotalCost, Selectivity* indexSelectivity, double* indexCorrelation,
                           double* indexPages);
bytea* vorzo_options(Datum reloptions, bool validate);
bool vorzo_validate(Oid opclassoid);
char* vorzo_buildphasename(int64 phase);
IndexScanDesc vorzo_beginscan(Relation index, int nkeys, int norderbys);
void vorzo_rescan(IndexScanDesc scan, ScanKey keys, int nkeys, ScanKey orderbys, int norderbys);
bool vorzo_gettuple(IndexScanDesc scan, ScanDirection direction);
void vorzo_endscan(IndexScanDesc scan);
