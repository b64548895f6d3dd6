// SulvoPgBuildEngine: molecule records from the core, single and batched,
// and the two shadow tables.
#include "pg_core/vorzo_pg_sulvo_build_engine.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text_reader.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_core_calls.h"
#include "pg_core/vorzo_pg_owner_scope.h"

using namespace tarvic;

namespace
{
// Turns molecules prepared by the core into index records and into rows of two shadow tables, one
// row per molecule and one per distinct component hash. _readPreparedInfo fills a SulvoPgFpData
// from the core's current record, and insertShadowInfo later writes its values through bulk
// writers or prepared inserts. prepareShadowInfo creates the tables and puts their oids into the
// configuration, where the constructor looks for them. In a bulk load beginBulkShadow comes before
// the rows, and finishShadowProcessing closes the writers before it builds the indexes.
const VorzoPgShadow::Column shadow_columns[] = {
    {"b_id", TIDOID, "tid"},          {"tid_map", TIDOID, "tid"},   {"mass", FLOAT4OID, "real"},
    {"fragments", INT4OID, "integer"}, {"gross", TEXTOID, "text"},  {"cnt_c", INT4OID, "integer"},
    {"cnt_n", INT4OID, "integer"},     {"cnt_o", INT4OID, "integer"}, {"cnt_p", INT4OID, "integer"},
    {"cnt_s", INT4OID, "integer"},     {"cnt_h", INT4OID, "integer"}, {"xyz", BYTEAOID, "bytea"},
};

// The bulk path of insertShadowInfo hands over values without column names, so the order here and
// the order of its calls must agree. The same holds for shadow_columns.
const VorzoPgShadow::Column hash_columns[] = {
    {"b_id", TIDOID, "tid"},
    {"ex_hash", INT4OID, "integer"},
    {"f_count", INT4OID, "integer"},
};
} // namespace

// The column counts, 12 here and 3 for the hash table, come from the array sizes and follow when a
// column is added.
const VorzoPgShadow::Layout SulvoPgBuildEngine::shadowLayout = {shadow_columns,
                                                                (int)(sizeof(shadow_columns) / sizeof(shadow_columns[0]))};
const VorzoPgShadow::Layout SulvoPgBuildEngine::hashLayout = {hash_columns,
                                                              (int)(sizeof(hash_columns) / sizeof(hash_columns[0]))};

SulvoPgFpData::SulvoPgFpData() : _mass(0), _fragments(0)
{
    // getCount gives 0 for elements whose count was not read.
    memset(_counts, 0, sizeof(_counts));
}

SulvoPgFpData::~SulvoPgFpData()
{
}

void SulvoPgFpData::insertHash(unsigned int hash, int count)
{
    // Equal hashes share one entry: hash 7 added with count 1 and then with 2 ends as 7 with 3.
    // This is why the hash table gets one row per distinct hash of a molecule.
    int* value = _hashes.at2(hash);
    if (value != nullptr)
        *value += count;
    else
        _hashes.insert(hash, count);
}

// Formula "C2 H6 O" with counts ", 2, 0, 1, 0, 0, 6" gives the gross text 'C2 H6 O', 2, 0, 1, 0,
// 0, 6 and the counts 2, 0, 1, 0, 0, 6. The texts are stored before the counts are parsed, so
// after false the object is partly filled and should not be used.
bool SulvoPgFpData::setGrossStr(const char* gross, const char* counts)
{
    // Null reads as empty. An empty formula is accepted, but empty counts fail at the first
    // missing comma.
    const char* formula = gross != nullptr ? gross : "";
    const char* numbers = counts != nullptr ? counts : "";
    _gross.readString(formula, true);
    _grossStr.clear();
    _grossStr.push('\'');
    _grossStr.concat(formula, (int)strlen(formula));
    _grossStr.push('\'');
    _grossStr.concat(numbers, (int)strlen(numbers));
    // The pieces are added by length, so the terminator that getGrossStr's callers need is pushed
    // by hand.
    _grossStr.push(0);

    // Six counts, each after a comma and blanks.
    const char* p = numbers;
    for (int i = 0; i < 6; i++)
    {
        while (VorzoPgTextReader::isBlank((unsigned char)*p))
            p++;
        if (*p++ != ',')
            return false;
        while (VorzoPgTextReader::isBlank((unsigned char)*p))
            p++;
        long long value = 0;
        bool digits = false;
        for (; VorzoPgTextReader::isDigit((unsigned char)*p) && value < 1000000000; p++)
        {
            value = value * 10 + (*p - '0');
            digits = true;
        }
        // A field needs at least one digit, so ", , 3" and ", -1" are refused.
        if (!digits || VorzoPgTextReader::isDigit((unsigned char)*p))
            return false;
        _counts[i] = (int)value;
    }
    while (VorzoPgTextReader::isBlank((unsigned char)*p))
        p++;
    // Blanks may follow the sixth count, but a seventh count or other text makes the whole string
    // unreadable.
    return *p == 0;
}

int SulvoPgBuildEngine::processSingleRecord()
{
    return sulvoIndexProcessSingleRecord();
}

int SulvoPgBuildEngine::readCodedRecord(const char** bytes, int* length)
{
    const char *xyz = nullptr, *gross = nullptr, *counts = nullptr, *fp = nullptr, *fp_sim = nullptr;
    int xyz_length = 0, fp_length = 0, sim_bits = 0;
    float mass = 0;
    // The core call fills a full set of outputs. Just the record's bytes and length are passed on,
    // with the core's own result code.
    return sulvoIndexReadPreparedMolecule(nullptr, bytes, length, &xyz, &xyz_length, &gross, &counts, &fp, &fp_length,
                                          &fp_sim, &mass, &sim_bits);
}

SulvoPgBuildEngine::SulvoPgBuildEngine(VorzoPgConfig& config, const char* relationName)
    : VorzoPgSideBuildEngine(config, relationName), _shadowOid(0), _hashOid(0)
{
    _shadowOid = _configOid(config, VorzoPgConfig::SHADOW_TABLE_OID);
    _hashOid = _configOid(config, VorzoPgConfig::SHADOW_HASH_TABLE_OID);
}

void SulvoPgBuildEngine::processStructures(ObjArray<StructCache>& rows, RowSink* sink)
{
    int result = _runParallel(rows, sink);
    // The sink belongs to this call, so the member is cleared before a failure is raised and
    // cannot point at it afterwards.
    _sink = nullptr;
    if (result < 0)
        _raiseRunFailure(rows, LABEL);
    _setVorzoContext();
}

// Reads the record the core has prepared last, so it has to run before the next one is prepared. A
// failing step warns and returns false with data partly filled.
bool SulvoPgBuildEngine::_readPreparedInfo(int* id, SulvoPgFpData& data, int fpBits)
{
    const char *cmf = nullptr, *xyz = nullptr, *gross = nullptr, *counts = nullptr, *fp = nullptr, *fp_sim = nullptr;
    int cmf_length = 0, xyz_length = 0, fp_length = 0, sim_bits = 0;
    float mass = 0;
    if (sulvoIndexReadPreparedMolecule(id, &cmf, &cmf_length, &xyz, &xyz_length, &gross, &counts, &fp, &fp_length,
                                       &fp_sim, &mass, &sim_bits) < 1)
    {
        _warningFormat("%s: %s", "molecule build engine: error while prepare record", vorzoGetError());
        return false;
    }
    if (!data.setGrossStr(gross, counts))
    {
        _warningFormat("%s: element counts '%s' can not be read", "molecule build engine: error while prepare record",
                counts != nullptr ? counts : "");
        return false;
    }
    int n = 0;
    unsigned int hash = 0;
    // Index -1 asks for the number of hash entries, returned in n. The loop then fetches entries 0
    // to n - 1, each with its hash and count.
    if (sulvoGetHash(true, -1, &n, &hash) < 1)
    {
        _warningFormat("%s: %s", "molecule build engine: error while calculating hash for a record", vorzoGetError());
        return false;
    }
    int total = 0;
    for (int i = 0; i < n; i++)
    {
        int count = 0;
        if (sulvoGetHash(true, i, &count, &hash) < 1)
        {
            _warningFormat("%s: %s", "molecule build engine: error while calculating hash for a record", vorzoGetError());
            return false;
        }
        data.insertHash(hash, count);
        // The fragment count is the sum over the hashes: two components with one hash and one with
        // another give 3 fragments in two entries.
        total += count;
    }
    data.setFragmentsCount(total);
    data.setCmf(cmf, cmf_length);
    data.setXyz(xyz, xyz_length);
    _setFingerprint(data, fp, fp_length, fpBits);
    data.setMass(mass);
    data.setBitsCount((unsigned short)sim_bits);
    return true;
}

void SulvoPgBuildEngine::prepareShadowInfo(const char*, const char*, VorzoPgConfig& config)
{
    // The oids go into the members for the inserts of this engine and into the configuration under
    // the keys that the search engine's constructor reads.
    _shadowOid = VorzoPgShadow::create(_indexRelation, "_shadow", shadowLayout);
    _hashOid = VorzoPgShadow::create(_indexRelation, "_shadow_hash", hashLayout);
    _setConfigOid(config, VorzoPgConfig::SHADOW_TABLE_OID, _shadowOid);
    _setConfigOid(config, VorzoPgConfig::SHADOW_HASH_TABLE_OID, _hashOid);
}

void SulvoPgBuildEngine::_prepareInserts()
{
    // The statements are planned at the first row that needs them and reused for later rows.
    if (_shadowInsert.isPrepared())
        return;
    VorzoPgShadow::qualifiedName(_shadowOid, _indexRelation, _shadowTable);
    VorzoPgShadow::qualifiedName(_hashOid, _indexRelation, _hashTable);
    VorzoPgOwnerScope owner(_indexRelation);
    Array<char> text;
    VorzoPgCommon::formatText(text,
                              "INSERT INTO %s (b_id, tid_map, mass, fragments, gross, cnt_c, cnt_n, cnt_o, cnt_p, "
                              "cnt_s, cnt_h) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
                              _shadowTable.ptr());
    // The kinds follow $1 to $11, and the values in insertShadowInfo must keep the same order.
    // Execute compares kinds alone, so two swapped element counts, both INT4, would pass
    // unnoticed.
    const VorzoPgStatement::Kind shadow_kinds[] = {
        VorzoPgStatement::TID,  VorzoPgStatement::TID,  VorzoPgStatement::FLOAT4, VorzoPgStatement::INT4,
        VorzoPgStatement::TEXT, VorzoPgStatement::INT4, VorzoPgStatement::INT4,   VorzoPgStatement::INT4,
        VorzoPgStatement::INT4, VorzoPgStatement::INT4, VorzoPgStatement::INT4};
    _shadowInsert.prepare(text.ptr(), shadow_kinds, 11);
    VorzoPgCommon::formatText(text, "INSERT INTO %s (b_id, ex_hash, f_count) VALUES ($1, $2, $3)", _hashTable.ptr());
    const VorzoPgStatement::Kind hash_kinds[] = {VorzoPgStatement::TID, VorzoPgStatement::INT4, VorzoPgStatement::INT4};
    _hashInsert.prepare(text.ptr(), hash_kinds, 3);
}

void SulvoPgBuildEngine::beginBulkShadow()
{
    // insertShadowInfo tests just the first writer to choose the bulk path, so the two have to be
    // opened together.
    _shadowRows.open(_shadowOid);
    _hashRows.open(_hashOid);
}

void SulvoPgBuildEngine::insertShadowInfo(VorzoPgFpData& record)
{
    // The cast is unchecked: the record must have been made as a SulvoPgFpData.
    SulvoPgFpData& data = (SulvoPgFpData&)record;
    uint16_t id[3];
    // The same id goes into b_id of both tables and ties the hash rows to their molecule.
    _structureId(data, id);
    if (_shadowRows.isOpen())
    {
        _shadowRows.tid(id);
        _shadowRows.tid(data.getTidItem());
        _shadowRows.float4(data.getMass());
        _shadowRows.int4(data.getFragmentsCount());
        _shadowRows.text(data.getGross());
        for (int element = 0; element < 6; element++)
            _shadowRows.int4(data.getCount(element));
        _shadowRows.endRow();
        const RedBlackMap<unsigned int, int>& hashes = data.getHashes();
        for (int node = hashes.begin(); node != hashes.end(); node = hashes.next(node))
        {
            _hashRows.tid(id);
            // The column is a signed integer, so the hash 4294967295 is stored as -1. A query on
            // ex_hash has to convert its value the same way.
            _hashRows.int4((int)hashes.key(node));
            _hashRows.int4(hashes.value(node));
            _hashRows.endRow();
        }
        return;
    }
    _prepareInserts();
    VorzoPgOwnerScope owner(_indexRelation);
    const VorzoPgStatement::Value shadow[] = {
        VorzoPgStatement::tid(id),
        VorzoPgStatement::tid(data.getTidItem()),
        VorzoPgStatement::float4(data.getMass()),
        VorzoPgStatement::int4(data.getFragmentsCount()),
        VorzoPgStatement::text(data.getGross()),
        VorzoPgStatement::int4(data.getCount(0)),
        VorzoPgStatement::int4(data.getCount(1)),
        VorzoPgStatement::int4(data.getCount(2)),
        VorzoPgStatement::int4(data.getCount(3)),
        VorzoPgStatement::int4(data.getCount(4)),
        VorzoPgStatement::int4(data.getCount(5)),
    };
    _shadowInsert.execute(shadow, 11);
    const RedBlackMap<unsigned int, int>& hashes = data.getHashes();
    // One execution per distinct hash: a molecule with three of them costs four inserts with its
    // shadow row.
    for (int node = hashes.begin(); node != hashes.end(); node = hashes.next(node))
    {
        // The hash's bits taken as a signed integer.
        const VorzoPgStatement::Value row[] = {VorzoPgStatement::tid(id),
                                               VorzoPgStatement::int4((int)hashes.key(node)),
                                               VorzoPgStatement::int4(hashes.value(node))};
        _hashInsert.execute(row, 3);
    }
}

void SulvoPgBuildEngine::finishShadowProcessing()
{
    // Closed first, so that the rows are complete before the indexes are built over them.
    _shadowRows.close();
    _hashRows.close();
    Array<char> shadow, hash, mass_index, cmf_index, hash_index;
    VorzoPgShadow::qualifiedName(_shadowOid, _indexRelation, shadow);
    VorzoPgShadow::qualifiedName(_hashOid, _indexRelation, hash);
    VorzoPgShadow::indexName(_indexRelation, "_shadow_mass_idx", mass_index);
    VorzoPgShadow::indexName(_indexRelation, "_shadow_cmf_idx", cmf_index);
    VorzoPgShadow::indexName(_indexRelation, "_shadow_hash_hash_idx", hash_index);
    VorzoPgOwnerScope owner(_indexRelation);
    VorzoPgCommon::executeQuery("CREATE INDEX %s ON %s USING hash (mass)", mass_index.ptr(), shadow.ptr());
    // Despite the cmf in its name this index is on b_id, and with no method given it is a b-tree.
    VorzoPgCommon::executeQuery("CREATE INDEX %s ON %s (b_id)", cmf_index.ptr(), shadow.ptr());
    VorzoPgCommon::executeQuery("CREATE INDEX %s ON %s USING hash (ex_hash)", hash_index.ptr(), hash.ptr());
}
