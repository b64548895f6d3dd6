// The table of settings in SQL: the check of a vorzo_config row that the
// table's constraint runs on every INSERT and UPDATE, and the settings with
// their defaults and ranges, from which the install script makes the rows.
#include <cstdio>
#include <cstring>

#include "pg_am/pg_vorzo_entry.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_core/vorzo_pg_settings.h"

extern "C" {
#include "funcapi.h"

PG_FUNCTION_INFO_V1(_config_setting_check);
PGDLLEXPORT Datum _config_setting_check(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(_config_settings);
PGDLLEXPORT Datum _config_settings(PG_FUNCTION_ARGS);
}

using namespace vorzo_pg;

// True for a row the library reads as it stands; an unknown name or a
// value outside its setting's range is an ERROR (22023) naming it. Only
// plain locals live here, so the ERROR may leave at once.
Datum _config_setting_check(PG_FUNCTION_ARGS)
{
    char* name = text_to_cstring(PG_GETARG_TEXT_PP(0));
    char* value = text_to_cstring(PG_GETARG_TEXT_PP(1));
    const Setting* setting = nullptr;
    SettingVerdict verdict = checkSetting(name, value, setting);
    if (verdict == SettingVerdict::unknown_name)
    {
        char shown[SHOWN_INPUT_CHARACTERS * 4 + 4];
        if (!copyWholeCharacters(shown, (int)sizeof(shown) - 3, name, (int)strlen(name), SHOWN_INPUT_CHARACTERS))
            strcat(shown, "...");
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                        errmsg("\"%s\" is not a setting of vorzo_config", shown),
                        errhint("Names are compared as written; vorzo._config_settings() lists the settings.")));
    }
    if (verdict == SettingVerdict::out_of_range)
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                        errmsg("setting %s: the value %s is out of range (%d to %d)", setting->name, value,
                               setting->minimum, setting->maximum)));
    pfree(name);
    pfree(value);
    PG_RETURN_BOOL(true);
}

// One row per setting: its name, its default as the value text of a row,
// and the least and greatest value a row may hold.
Datum _config_settings(PG_FUNCTION_ARGS)
{
    FuncCallContext* call;
    if (SRF_IS_FIRSTCALL())
    {
        call = SRF_FIRSTCALL_INIT();
        MemoryContext caller = MemoryContextSwitchTo(call->multi_call_memory_ctx);
        TupleDesc description;
        if (get_call_result_type(fcinfo, nullptr, &description) != TYPEFUNC_COMPOSITE)
            elog(ERROR, "_config_settings must return a row type");
        call->tuple_desc = BlessTupleDesc(description);
        call->max_calls = settingCount();
        MemoryContextSwitchTo(caller);
    }
    call = SRF_PERCALL_SETUP();
    if (call->call_cntr >= call->max_calls)
        SRF_RETURN_DONE(call);
    const Setting& setting = settingAt((int)call->call_cntr);
    char default_text[16];
    snprintf(default_text, sizeof(default_text), "%d", setting.default_value);
    Datum values[4] = {CStringGetTextDatum(setting.name), CStringGetTextDatum(default_text),
                       Int32GetDatum(setting.minimum), Int32GetDatum(setting.maximum)};
    bool nulls[4] = {false, false, false, false};
    HeapTuple row = heap_form_tuple(call->tuple_desc, values, nulls);
    SRF_RETURN_NEXT(call, HeapTupleGetDatum(row));
}
