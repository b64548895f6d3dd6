// Index statistics: the structure and section counts of a vorzo index from
// its meta page, and _precache_database, which reads every page a search
// would touch into the server's buffer cache and reports how much cache
// each kind of page takes.
#include <cstring>

#include "base/array.h"
#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_am.h"
#include "pg_am/pg_vorzo_entry.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_am/pg_vorzo_text_lists.h"
#include "pg_common/vorzo_pg_buffer.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_external_bitset.h"
#include "pg_common/vorzo_pg_section_format.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_index.h"
#include "pg_core/vorzo_pg_interrupts.h"

extern "C" {
#include "utils/acl.h"
}

using namespace tarvic;
using namespace vorzo_pg;

extern "C" {
PG_FUNCTION_INFO_V1(getindexstructurescount);
PGDLLEXPORT Datum getindexstructurescount(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_get_structures_count);
PGDLLEXPORT Datum _get_structures_count(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_get_block_count);
PGDLLEXPORT Datum _get_block_count(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_precache_database);
PGDLLEXPORT Datum _precache_database(PG_FUNCTION_ARGS);
}

namespace
{
// Page accounting of the report, after the index layout: bytes a page
// counts for and the bytes of compact records a bin page holds.
const unsigned long long PAGE = 8150;
const unsigned long long BIN_BYTES = 8140;

// Opens the relation under AccessShareLock and checks that it is an index
// of this access method and that the caller may read its table: what the
// functions report comes from the table's rows. Null when no relation has
// the oid (the functions then return NULL, as the server's relation size
// functions do, so that a listing of indexes one of which is dropped
// meanwhile still answers). Raises the server's error directly, so no
// object of the library may exist yet.
Relation openVorzoIndex(Oid oid)
{
    Relation index = try_relation_open(oid, AccessShareLock);
    if (index == NULL)
        return NULL;
    if (index->rd_rel->relkind != RELKIND_INDEX || index->rd_indam == NULL ||
        index->rd_indam->ambuild != vorzo_build)
    {
        char* name = pstrdup(RelationGetRelationName(index));
        relation_close(index, AccessShareLock);
        ereport(ERROR, (errcode(ERRCODE_WRONG_OBJECT_TYPE), errmsg("\"%s\" is not a vorzo index", name)));
    }
    Oid table = index->rd_index->indrelid;
    AclResult access = pg_class_aclcheck(table, GetUserId(), ACL_SELECT);
    if (access != ACLCHECK_OK)
    {
        relation_close(index, AccessShareLock);
        aclcheck_error(access, OBJECT_TABLE, get_rel_name(table));
    }
    return index;
}

// One meta integer of block 0, read under a shared lock on that page.
Datum metaInteger(FunctionCallInfo fcinfo, const char* entry, bool sections)
{
    Relation index = openVorzoIndex(PG_GETARG_OID(0));
    if (index == NULL)
        PG_RETURN_NULL();
    EntryReport report;
    report.message[0] = 0;
    report.detail[0] = 0;
    auto body = [index, sections](EntryReport&) -> Datum {
        VorzoPgBuffer meta(index, 0, 1, VorzoPgBuffer::MAIN_FORK);
        MetaInfo info;
        memcpy(&info, meta.getPage() + META_OFFSET, sizeof(info));
        return Int32GetDatum(sections ? info.sections : info.structures);
    };
    Datum result = 0;
    bool ok = runEntryBody(body, report, result);
    relation_close(index, AccessShareLock);
    if (!ok)
        raiseEntryError(report, entry);
    return result;
}

void appendLine(Array<char>& out, const char* format, unsigned long long value)
{
    POOLED_LOCAL(Array<char>, line);
    VorzoPgCommon::formatText(line, format, value);
    out.appendString(line.ptr(), true);
}

void reportNotice(const char* format, const char* text)
{
    guarded<VorzoPgError>([&] { elog(NOTICE, format, text); }, "internal error: can not report: %s");
}

Datum cacheReport(Relation index, Datum parameters)
{
    VorzoPgText text(parameters);
    CacheParams params;
    withSqlState(ERRCODE_INVALID_PARAMETER_VALUE, [&] { params.parseParameters(text.getString()); });

    Array<char> report;
    report.readString("{\n", true);
    VorzoPgIndex accessor(index);
    int section = accessor.readBegin();
    int sections = accessor.readEnd();
    appendLine(report, "structures_number : %llu,\n", (unsigned long long)accessor.getStructuresNumber());
    appendLine(report, "blocks_number : %llu,\n", (unsigned long long)sections);
    POOLED_LOCAL(Array<char>, unit);
    VorzoPgCommon::formatText(unit, "size_in : '%s',\n", params.getSizeIn());
    report.appendString(unit.ptr(), true);

    unsigned long long dict_cache_size = (unsigned long long)accessor.getDictCount() * PAGE;
    appendLine(report, "dict_cache_size : %llu,\n", params.getSize(dict_cache_size));

    // Only brings the configuration page into the cache.
    VorzoPgConfig config;
    accessor.readConfigParameters(config);

    unsigned long long index_metapages_size = 2 * PAGE + ((unsigned long long)sections / 2000 + 1) * PAGE;
    unsigned long long total_index_size = 100 * PAGE + 2 * PAGE + 10 * PAGE;
    unsigned long long total_cache_size = dict_cache_size + index_metapages_size;
    unsigned long long block_metapages_size = 0;
    unsigned long long cmf_cache_size = 0;
    unsigned long long sim_cache_size = 0;
    unsigned long long fp_cache_size = 0;

    VorzoPgExternalBitset bitset(SECTION_STRUCTURES);
    POOLED_LOCAL(Array<char>, cmf);
    for (; section < sections; section = accessor.readNext(section))
    {
        int n = accessor.getSectionStructuresNumber(section);
        accessor.getSectionBitset(section, bitset);
        block_metapages_size += 2 * PAGE;
        unsigned long long cmf_bytes = 0;
        for (int i = 0; i < n; i++)
        {
            if (i % 1000 == 0)
                checkForInterrupts();
            ItemPointerData tid;
            accessor.readCmfItem(section, i, cmf);
            accessor.readTidItem(section, i, &tid);
            cmf_bytes += (unsigned long long)cmf.size();
        }
        cmf_cache_size += PAGE + (cmf_bytes / BIN_BYTES) * PAGE;
        block_metapages_size += ((unsigned long long)n / MAP_ENTRIES + 1) * PAGE;
        sim_cache_size += ((unsigned long long)n / BITS_COUNT_SLOTS + 1) * PAGE;

        const SectionInfo& info = accessor.getSectionInfo(section);
        int fp_bits = info.fp_pages;
        unsigned long long pages = (unsigned long long)(info.pages > 0 ? info.pages : 0);
        bitset.clear();
        for (int bit = 0; bit < fp_bits; bit++)
            accessor.andWithBitset(section, bit, bitset);
        fp_cache_size += (unsigned long long)(fp_bits > 0 ? fp_bits : 0) * PAGE;
        total_index_size += pages * PAGE;

        char number[32];
        snprintf(number, sizeof(number), "%d", section + 1);
        reportNotice("%s blocks processed", number);
    }
    total_cache_size += sim_cache_size + fp_cache_size + block_metapages_size + cmf_cache_size;

    appendLine(report, "index_metapages_size : %llu,\n", params.getSize(index_metapages_size));
    appendLine(report, "block_metapages_size : %llu,\n", params.getSize(block_metapages_size));
    appendLine(report, "cmf_cache_size : %llu,\n", params.getSize(cmf_cache_size));
    appendLine(report, "sim_cache_size : %llu,\n", params.getSize(sim_cache_size));
    appendLine(report, "fp_cache_size : %llu,\n", params.getSize(fp_cache_size));
    appendLine(report, "total_cache_size : %llu,\n", params.getSize(total_cache_size));
    appendLine(report, "total_index_size : %llu\n", params.getSize(total_index_size));
    report.appendString("}", true);

    reportNotice("%s", report.ptr());
    VorzoPgText result;
    result.initFromString(report.ptr());
    return result.release();
}
} // namespace

Datum getindexstructurescount(PG_FUNCTION_ARGS)
{
    return metaInteger(fcinfo, "getindexstructurescount", false);
}

Datum _get_structures_count(PG_FUNCTION_ARGS)
{
    return metaInteger(fcinfo, "_get_structures_count", false);
}

Datum _get_block_count(PG_FUNCTION_ARGS)
{
    return metaInteger(fcinfo, "_get_block_count", true);
}

Datum _precache_database(PG_FUNCTION_ARGS)
{
    if (PG_ARGISNULL(0))
        PG_RETURN_NULL();
    Relation index = openVorzoIndex(PG_GETARG_OID(0));
    if (index == NULL)
        PG_RETURN_NULL();
    Datum parameters = PG_ARGISNULL(1) ? (Datum)0 : PG_GETARG_DATUM(1);
    EntryReport report;
    report.message[0] = 0;
    report.detail[0] = 0;
    auto body = [index, parameters](EntryReport&) -> Datum { return cacheReport(index, parameters); };
    Datum result = 0;
    bool ok = runEntryBody(body, report, result);
    relation_close(index, AccessShareLock);
    if (!ok)
    {
        CHECK_FOR_INTERRUPTS();
        raiseEntryError(report, "_precache_database");
    }
    return result;
}
