// VorzoPgConfig: reading the configuration tables and the index options
// from the server.
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_cursor.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_core/vorzo_pg_config.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;
using vorzo_pg::guarded;

namespace
{
// The identifier as the server quotes it, in the array.
void quotedIdentifier(const char* name, Array<char>& out)
{
    const char* quoted = nullptr;
    guarded<VorzoPgError>([&] { quoted = quote_identifier(name); }, "internal error: can not quote a name: %s");
    // Copied at once, as quote_identifier returns either its argument or a palloc'd string that
    // lives only as long as its memory context.
    out.readString(quoted, true);
}
} // namespace

// The cache calls this again on the same object, so settings and rules are emptied first, or rows
// deleted since would live on. A throw midway leaves it half filled; readSchema then keeps
// generation 0 and the next call reads again.
void VorzoPgConfig::readDefaultConfig(const char* schemaName)
{
    settings.clear();
    tautomer_rules.clear();
    check_rules = true;
    Array<char> schema;
    // The name becomes part of the SQL text: a schema called My Schema has to stand there in
    // double quotes.
    quotedIdentifier(schemaName, schema);
    {
        VorzoPgCursor rows("SELECT cname, cvalue FROM %s.%s", schema.ptr(), "vorzo_config");
        while (rows.next())
            replaceInsertParameter(rows.getDatum(1), rows.getDatum(2));
    }
    fillDefaults();
    {
        VorzoPgCursor rows("SELECT rule_idx, tau_beg, tau_end FROM %s.%s", schema.ptr(), "vorzo_tau_config");
        while (rows.next())
            _replaceInsertTauParameter(rows.getDatum(1), rows.getDatum(2), rows.getDatum(3));
    }
}

void VorzoPgConfig::setUpCoreSession()
{
    try
    {
        setUpVorzoConfiguration();
    }
    catch (SettingError& e)
    {
        e.setCode(ERRCODE_INVALID_PARAMETER_VALUE);
        // Rethrows the same object, caught by reference, so the code set above travels with it;
        // the tautomer call below is then skipped.
        throw;
    }
    vorzoTautomerRulesReady(0, nullptr, nullptr);
}

void VorzoPgConfig::updateByIndexConfig(void* indexRelation)
{
    Relation index = (Relation)indexRelation;
    // With no parsed options the settings stay as they were.
    if (index == nullptr || index->rd_options == nullptr)
        return;
    applyIndexOptions(*(const VorzoPgIndexOptions*)index->rd_options);
}

void VorzoPgConfig::replaceInsertParameter(Datum name, Datum value)
{
    VorzoPgText name_text(name);
    VorzoPgText value_text(value);
    int length = 0;
    const char* bytes = value_text.getText(length);
    setParameter(name_text.getString(), bytes, length);
}

void VorzoPgConfig::_replaceInsertTauParameter(Datum number, Datum begin, Datum end)
{
    VorzoPgText begin_text(begin);
    VorzoPgText end_text(end);
    // DatumGetInt32 checks no type, so rule_idx must be an int4 column.
    setTauParameter(DatumGetInt32(number), begin_text.getString(), end_text.getString());
}
