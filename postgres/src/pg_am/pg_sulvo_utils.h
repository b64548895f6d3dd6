// One call of a conversion function (molecule or reaction): the core
// session of its call site, its structure argument and the conversion
// failure rule, by which a failed core call becomes an ERROR or a WARNING
// with SQL NULL.
#pragma once

#include "pg_am/pg_vorzo_entry.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_core/vorzo_pg_call_site.h"

namespace vorzo_pg
{

class ConversionCall
{
public:
    // Enters the session of the call site (the function's SQL name names
    // its failures), then takes argument 0 (text or bytea) as bytes with a
    // length.
    ConversionCall(FunctionCallInfo fcinfo, EntryReport& report, const char* name);

    ConversionCall(const ConversionCall&) = delete;
    ConversionCall& operator=(const ConversionCall&) = delete;

    const char* structure() const
    {
        return _bytes;
    }
    int length() const
    {
        return _length;
    }
    // Argument 0 as a zero-terminated text.
    const char* structureString();
    // Argument i (a text) as a zero-terminated text, kept for the call.
    const char* stringArgument(int i);

    // The core's zero-terminated text as a new text value, or the failure
    // rule when the core returned null.
    Datum textResult(const char* result);
    // Exactly the core's bytes as a new bytea value, or the failure rule.
    Datum byteaResult(const char* result, int length);

    // The result of a structure check: the core's text of the problem, SQL
    // NULL for a sound structure, an ERROR when the check could not run.
    Datum checkResult(const char* problem);

    // The conversion failure rule: with reject_invalid_structures above 0,
    // or for a call stopped by its time limit or a cancel, an ERROR
    // "<name>: <core error>", else that text as a WARNING and SQL NULL. The
    // structure is shown as the detail either way.
    Datum failed();

private:
    FunctionCallInfo _fcinfo;
    EntryReport& _report;
    const char* _name;
    VorzoPgCommon::VorzoCallSite& _site;
    VorzoPgText _structure;
    VorzoPgText _second;
    const char* _bytes;
    int _length;
};

// The frame of every conversion function: SQL NULL for a NULL argument,
// else conversion(call) in the catch-all under the function's SQL name.
template <typename Convert> Datum runConversion(FunctionCallInfo fcinfo, const char* name, Convert conversion)
{
    if (anyArgumentNull(fcinfo))
    {
        fcinfo->isnull = true;
        return (Datum)0;
    }
    return runEntry(name, [fcinfo, name, &conversion](EntryReport& report) {
        ConversionCall call(fcinfo, report, name);
        return conversion(call);
    });
}

} // namespace vorzo_pg
