// Test functions over indexes of the vorzo access method: what the pages
// hold (meta record, records, bit counts, coordinates pointers, block 1
// settings, the dictionary), a record made unreadable on purpose, block 1
// made to read as an earlier version's build (without its record form or a
// setting), and the large blocks this library's copy of the method has
// counted.
#include <cstring>
#include <string>

#include "base/large_blocks.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_buffer.h"
#include "pg_common/vorzo_pg_buffer_cache.h"
#include "pg_common/vorzo_pg_external_bitset.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_core_calls.h"
#include "pg_core/vorzo_pg_index.h"
#include "test_library/pg_test.h"

extern "C" {
#include "access/genam.h"
#include "common/md5.h"
}

using namespace tarvic;
using namespace vorzo_pg;

Datum pgTestStep(Datum (*step)(FunctionCallInfo), FunctionCallInfo fcinfo);

namespace
{
struct OpenedIndex
{
    explicit OpenedIndex(Oid relid) : rel(index_open(relid, AccessShareLock))
    {
    }
    ~OpenedIndex()
    {
        index_close(rel, AccessShareLock);
    }
    Relation rel;
};

Datum textResult(const std::string& text)
{
    return PointerGetDatum(cstring_to_text(text.c_str()));
}

// The meta record, and over all present structures: their compact record
// bytes, how many have a coordinates record, and how many a non-zero bit
// count.
Datum summaryStep(FunctionCallInfo fcinfo)
{
    OpenedIndex index(PG_GETARG_OID(0));
    VorzoPgIndex accessor(index.rel);
    accessor.readBegin();
    const MetaInfo& meta = accessor.getMetaInfo();
    long long cmf_bytes = 0;
    int xyz_records = 0, counted = 0, present = 0;
    VorzoPgExternalBitset bits(SECTION_STRUCTURES);
    Array<char> record;
    Array<int> counts;
    for (int s = 0; s < accessor.readEnd(); s++)
    {
        accessor.getSectionBitset(s, bits);
        accessor.getSectionBitsCount(s, counts);
        for (int i = bits.begin(); i != bits.end(); i = bits.next(i))
        {
            present++;
            accessor.readCmfItem(s, i, record);
            cmf_bytes += record.size();
            accessor.readXyzItem(s, i, record);
            if (record.size() > 0)
                xyz_records++;
            if (i < counts.size() && counts[i] != 0)
                counted++;
        }
    }
    std::string out = "structures=" + std::to_string(meta.structures) + " present=" + std::to_string(present) +
                      " sections=" + std::to_string(meta.sections) + " last_section_block=" +
                      std::to_string(meta.last_section_block) + " type=" + std::to_string(meta.type) +
                      " fp_bits=" + std::to_string(meta.fp_bits) + " dict_pages=" + std::to_string(meta.dict_pages) +
                      " cmf_bytes=" + std::to_string(cmf_bytes) + " xyz_records=" + std::to_string(xyz_records) +
                      " counted_bits=" + std::to_string(counted);
    accessor.close();
    return textResult(out);
}

// The value of one setting of block 1, or null.
Datum settingStep(FunctionCallInfo fcinfo)
{
    OpenedIndex index(PG_GETARG_OID(0));
    char* name = text_to_cstring(PG_GETARG_TEXT_PP(1));
    VorzoPgIndex accessor(index.rel);
    VorzoPgConfig config;
    accessor.readConfigParameters(config);
    accessor.close();
    if (!config.settings.find(name))
    {
        fcinfo->isnull = true;
        return 0;
    }
    Array<char>& value = config.settings.at(name);
    return textResult(std::string(value.ptr(), value.size()));
}

// The md5 of the stored dictionary.
Datum dictionaryStep(FunctionCallInfo fcinfo)
{
    OpenedIndex index(PG_GETARG_OID(0));
    VorzoPgIndex accessor(index.rel);
    accessor.readBegin();
    Array<char> bytes;
    accessor.readDictionary(bytes);
    accessor.close();
    char hex[33];
    const char* error = nullptr;
    if (!pg_md5_hash(bytes.ptr() != nullptr ? bytes.ptr() : "", bytes.size(), hex, &error))
        throw PgTestFailure{"md5 failed"};
    return textResult(std::to_string(bytes.size()) + " " + hex);
}

// Overwrites the compact record of structure position of section 0 with
// bytes no reader accepts.
Datum damageStep(FunctionCallInfo fcinfo)
{
    OpenedIndex index(PG_GETARG_OID(0));
    int position = PG_GETARG_INT32(1);
    VorzoPgIndex accessor(index.rel);
    accessor.readBegin();
    const SectionInfo& info = accessor.getSectionInfo(0);
    int map_pages = info.map_pages, fp_pages = info.fp_pages;
    accessor.close();
    uint16_t pointer[3];
    {
        VorzoPgBufferCacheMap map(FIRST_SECTION_BLOCK + 18 + position / MAP_ENTRIES, index.rel, false);
        map.getCmfItem(position % MAP_ENTRIES, pointer);
    }
    int bin = (int)(((uint32_t)pointer[0] << 16) | pointer[1]);
    unsigned int block = (unsigned int)(FIRST_SECTION_BLOCK + 18 + map_pages + fp_pages + bin);
    VorzoPgBuffer page(index.rel, block, 2, VorzoPgBuffer::MAIN_FORK);
    int length = 0;
    char* data = page.getIndexData(length);
    char* records = data + 4;
    int32_t n = 0;
    memcpy(&n, records + pointer[2], 4);
    for (int i = 0; i < n; i++)
        records[pointer[2] + 4 + i] = (char)(0xA5 ^ i);
    page.changeAccess(0);
    PG_RETURN_BOOL(true);
}
// Makes block 1 read as the block of an index built before its record form
// was kept: the name of the record form key is overwritten in place, so that
// the key is missing and the page keeps its layout.
Datum forgetRecordFormStep(FunctionCallInfo fcinfo)
{
    OpenedIndex index(PG_GETARG_OID(0));
    VorzoPgBuffer page(index.rel, 1, 2, VorzoPgBuffer::MAIN_FORK);
    int length = 0;
    char* data = page.getIndexData(length);
    const std::string key(VorzoPgConfig::RECORD_FORM);
    bool found = false;
    for (int i = 0; i + (int)key.size() < length && !found; i++)
        if (memcmp(data + i, key.c_str(), key.size() + 1) == 0)
        {
            // Same length, and a name no setting has.
            memcpy(data + i, "no_such_key", key.size());
            found = true;
        }
    page.changeAccess(0);
    PG_RETURN_BOOL(found);
}

// Makes block 1 read as the block of an index whose build had no row for
// the setting named (as an earlier library stored it): the name is
// overwritten in place by as many "x", a name no setting has.
Datum forgetSettingStep(FunctionCallInfo fcinfo)
{
    OpenedIndex index(PG_GETARG_OID(0));
    const std::string key(text_to_cstring(PG_GETARG_TEXT_PP(1)));
    VorzoPgBuffer page(index.rel, 1, 2, VorzoPgBuffer::MAIN_FORK);
    int length = 0;
    char* data = page.getIndexData(length);
    bool found = false;
    for (int i = 0; i + (int)key.size() < length && !found; i++)
        if (memcmp(data + i, key.c_str(), key.size() + 1) == 0)
        {
            memset(data + i, 'x', key.size());
            found = true;
        }
    page.changeAccess(0);
    PG_RETURN_BOOL(found);
}

// Stores another one-digit record form in block 1, as a build of another
// version of the library would have.
Datum setRecordFormStep(FunctionCallInfo fcinfo)
{
    OpenedIndex index(PG_GETARG_OID(0));
    int form = PG_GETARG_INT32(1);
    if (form < 0 || form > 9)
        throw PgTestFailure{"only one-digit forms can be stored in place"};
    VorzoPgBuffer page(index.rel, 1, 2, VorzoPgBuffer::MAIN_FORK);
    int length = 0;
    char* data = page.getIndexData(length);
    const std::string key(VorzoPgConfig::RECORD_FORM);
    bool found = false;
    for (int i = 0; i + (int)key.size() + 5 < length && !found; i++)
        if (memcmp(data + i, key.c_str(), key.size() + 1) == 0)
        {
            // The name with its zero byte, then the value's length and text.
            char* value = data + i + key.size() + 1;
            int32_t value_length = 0;
            memcpy(&value_length, value, 4);
            if (value_length != 1)
                throw PgTestFailure{"the stored record form is not one digit"};
            value[4] = (char)('0' + form);
            found = true;
        }
    page.changeAccess(0);
    PG_RETURN_BOOL(found);
}
} // namespace

extern "C" {
PG_FUNCTION_INFO_V1(vorzo_test_index_summary);
PG_FUNCTION_INFO_V1(vorzo_test_index_setting);
PG_FUNCTION_INFO_V1(vorzo_test_index_dictionary);
PG_FUNCTION_INFO_V1(vorzo_test_damage_record);
PG_FUNCTION_INFO_V1(vorzo_test_forget_record_form);
PG_FUNCTION_INFO_V1(vorzo_test_set_record_form);
PG_FUNCTION_INFO_V1(vorzo_test_forget_index_setting);
PGDLLEXPORT Datum vorzo_test_forget_record_form(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_forget_index_setting(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_set_record_form(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_index_summary(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_index_setting(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_index_dictionary(PG_FUNCTION_ARGS);
PGDLLEXPORT Datum vorzo_test_damage_record(PG_FUNCTION_ARGS);
}

Datum vorzo_test_index_summary(PG_FUNCTION_ARGS)
{
    return pgTestStep(summaryStep, fcinfo);
}

Datum vorzo_test_index_setting(PG_FUNCTION_ARGS)
{
    return pgTestStep(settingStep, fcinfo);
}

Datum vorzo_test_index_dictionary(PG_FUNCTION_ARGS)
{
    return pgTestStep(dictionaryStep, fcinfo);
}

Datum vorzo_test_damage_record(PG_FUNCTION_ARGS)
{
    return pgTestStep(damageStep, fcinfo);
}

Datum vorzo_test_forget_record_form(PG_FUNCTION_ARGS)
{
    return pgTestStep(forgetRecordFormStep, fcinfo);
}

Datum vorzo_test_set_record_form(PG_FUNCTION_ARGS)
{
    return pgTestStep(setRecordFormStep, fcinfo);
}

Datum vorzo_test_forget_index_setting(PG_FUNCTION_ARGS)
{
    return pgTestStep(forgetSettingStep, fcinfo);
}

namespace
{
// What the screening loop of a substructure or SMARTS scan works with on
// an index: the query's set fingerprint bits, the sections, the slice pages
// it ANDs (one per query bit, per section, until no candidate is left) and
// the candidates it then matches.
Datum screenStep(FunctionCallInfo fcinfo)
{
    OpenedIndex index(PG_GETARG_OID(0));
    char* type = text_to_cstring(PG_GETARG_TEXT_PP(1));
    char* query = text_to_cstring(PG_GETARG_TEXT_PP(2));
    char* options = text_to_cstring(PG_GETARG_TEXT_PP(3));
    VorzoPgIndex accessor(index.rel);
    VorzoPgConfig config;
    accessor.readConfigParameters(config);
    accessor.readBegin();
    vorzo_session_id session = vorzoAllocateSessionID();
    std::string out;
    try
    {
        vorzoSetSessionID(session);
        vorzoSetContext(0);
        config.setUpVorzoConfiguration();
        vorzoTautomerRulesReady(0, nullptr, nullptr);
        bool reaction = accessor.getIndexType() == 2;
        int (*setup)(const char*, const char*, const char*) = reaction ? kolvoSetupMatch : sulvoSetupMatch;
        int (*fingerprint)(const char**, int*) = reaction ? kolvoGetQueryFingerprint : sulvoGetQueryFingerprint;
        if (setup(type, query, options) < 1)
            throw PgTestFailure{std::string("setup failed: ") + vorzoGetError()};
        const char* bytes = nullptr;
        int length = 0;
        if (fingerprint(&bytes, &length) < 1)
            throw PgTestFailure{std::string("no fingerprint: ") + vorzoGetError()};
        VorzoPgFpData fp;
        fp.setFingerPrints(bytes, length * 8);
        int query_bits = fp.bitEnd() - fp.bitBegin();
        long long anded = 0, candidates = 0;
        VorzoPgExternalBitset bits(SECTION_STRUCTURES);
        for (int s = 0; s < accessor.readEnd(); s++)
        {
            accessor.getSectionBitset(s, bits);
            for (int i = fp.bitBegin(); i != fp.bitEnd() && bits.hasBits(); i = fp.bitNext(i))
            {
                accessor.andWithBitset(s, fp.getBit(i), bits);
                anded++;
            }
            candidates += bits.bitsNumber();
        }
        out = "query_bits=" + std::to_string(query_bits) + " sections=" + std::to_string(accessor.readEnd()) +
              " anded_slices=" + std::to_string(anded) + " candidates=" + std::to_string(candidates);
    }
    catch (...)
    {
        vorzoReleaseSessionID(session);
        accessor.close();
        throw;
    }
    vorzoReleaseSessionID(session);
    accessor.close();
    return textResult(out);
}
} // namespace

extern "C" {
PG_FUNCTION_INFO_V1(vorzo_test_screen);
PGDLLEXPORT Datum vorzo_test_screen(PG_FUNCTION_ARGS);
}

Datum vorzo_test_screen(PG_FUNCTION_ARGS)
{
    return pgTestStep(screenStep, fcinfo);
}

extern "C" {
PG_FUNCTION_INFO_V1(vorzo_test_large_blocks);
PGDLLEXPORT Datum vorzo_test_large_blocks(PG_FUNCTION_ARGS);
}

// The large blocks counted so far by this library's copy of the toolkit
// (largeBlockCount): a core session whose time moved the count gives its
// memory back when it is released. Its own handler (vorzo_handler) runs
// indexes on that copy.
Datum vorzo_test_large_blocks(PG_FUNCTION_ARGS)
{
    (void)fcinfo;
    PG_RETURN_INT64((int64)largeBlockCount());
}
