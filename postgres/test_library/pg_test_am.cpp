// The test library's index access method: its builds leave the relation
// empty, so that the page-level checks write the index's pages themselves.
#include "pg_am/pg_vorzo_server.h"

extern "C" {
#include "access/amapi.h"
}

namespace
{
IndexBuildResult* emptyBuild(Relation, Relation, IndexInfo*)
{
    IndexBuildResult* result = (IndexBuildResult*)palloc0(sizeof(IndexBuildResult));
    return result;
}

void emptyBuildEmpty(Relation)
{
}

bool noInsert(Relation, Datum*, bool*, ItemPointer, Relation, IndexUniqueCheck, bool, IndexInfo*)
{
    return false;
}

IndexBulkDeleteResult* noBulkDelete(IndexVacuumInfo*, IndexBulkDeleteResult* stats, IndexBulkDeleteCallback, void*)
{
    return stats;
}

IndexBulkDeleteResult* noCleanup(IndexVacuumInfo*, IndexBulkDeleteResult* stats)
{
    return stats;
}

void highCost(PlannerInfo*, IndexPath*, double, Cost* startup, Cost* total, Selectivity* selectivity,
              double* correlation, double* pages)
{
    *startup = 1.0e10;
    *total = 1.0e10;
    *selectivity = 1.0;
    *correlation = 0.0;
    *pages = 1.0;
}

bytea* noOptions(Datum, bool)
{
    return NULL;
}

bool valid(Oid)
{
    return true;
}

IndexScanDesc noScan(Relation index, int nkeys, int norderbys)
{
    return RelationGetIndexScan(index, nkeys, norderbys);
}

void noRescan(IndexScanDesc, ScanKey, int, ScanKey, int)
{
}

bool noTuple(IndexScanDesc, ScanDirection)
{
    return false;
}

void noEndScan(IndexScanDesc)
{
}
} // namespace

extern "C" {
PG_FUNCTION_INFO_V1(vorzo_test_am_handler);
PGDLLEXPORT Datum vorzo_test_am_handler(PG_FUNCTION_ARGS);
}

Datum vorzo_test_am_handler(PG_FUNCTION_ARGS)
{
    (void)fcinfo;
    IndexAmRoutine* am = makeNode(IndexAmRoutine);
    am->amstrategies = 1;
    am->amsupport = 0;
    am->amoptsprocnum = 0;
    am->amcanorder = false;
    am->amcanorderbyop = false;
    am->amcanbackward = false;
    am->amcanunique = false;
    am->amcanmulticol = false;
    am->amoptionalkey = true;
    am->amsearcharray = false;
    am->amsearchnulls = false;
    am->amstorage = false;
    am->amclusterable = false;
    am->ampredlocks = false;
    am->amcanparallel = false;
    am->amcaninclude = false;
    am->amusemaintenanceworkmem = false;
    am->amparallelvacuumoptions = 0;
    am->amkeytype = InvalidOid;
    am->ambuild = emptyBuild;
    am->ambuildempty = emptyBuildEmpty;
    am->aminsert = noInsert;
    am->ambulkdelete = noBulkDelete;
    am->amvacuumcleanup = noCleanup;
    am->amcostestimate = highCost;
    am->amoptions = noOptions;
    am->amvalidate = valid;
    am->ambeginscan = noScan;
    am->amrescan = noRescan;
    am->amgettuple = noTuple;
    am->amendscan = noEndScan;
    PG_RETURN_POINTER(am);
}
