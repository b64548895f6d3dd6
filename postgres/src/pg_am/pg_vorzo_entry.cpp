// The entry-point frame's reports and the clipping of shown input.
#include "pg_am/pg_vorzo_entry.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include "access/htup_details.h"
#include "executor/executor.h"
#include "mb/pg_wchar.h"
#include "utils/typcache.h"
}

namespace vorzo_pg
{

bool copyWholeCharacters(char* out, int size, const char* text, int length, int max_characters)
{
    if (size <= 0)
        return false;
    int encoding = GetDatabaseEncoding();
    int used = 0;
    int characters = 0;
    int i = 0;
    while (i < length)
    {
        if (max_characters >= 0 && characters == max_characters)
            break;
        int n = pg_encoding_verifymbchar(encoding, text + i, length - i);
        const char* piece = text + i;
        if (n <= 0)
        {
            // A character cut by the end of the text is left out; any other
            // bad byte is shown as '?'.
            if (pg_encoding_mblen(encoding, text + i) > length - i)
            {
                i = length;
                break;
            }
            n = 1;
            piece = "?";
        }
        if (used + n > size - 1)
            break;
        memcpy(out + used, piece, n);
        used += n;
        i += n;
        characters++;
    }
    out[used] = 0;
    return i >= length;
}

void describeInput(char* out, int size, const char* label, const char* bytes, int length, bool binary)
{
    int used = snprintf(out, size, "%s", label);
    if (used < 0 || used >= size)
        return;
    if (binary)
    {
        snprintf(out + used, size - used, "bytea of %d bytes", length);
        return;
    }
    // Room for "..." is kept behind the shown characters.
    int room = size - used - 3;
    if (room <= 1)
        return;
    bool whole = copyWholeCharacters(out + used, room, bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0,
                                     SHOWN_INPUT_CHARACTERS);
    if (!whole)
        strcat(out + used, "...");
}

bool argumentIsBytea(FunctionCallInfo fcinfo, int i)
{
    // A call without an expression tree (a direct call) has no types: its
    // arguments are taken as texts, whose shown form is checked anyway.
    return get_fn_expr_argtype(fcinfo->flinfo, i) == BYTEAOID;
}

bool anyArgumentNull(FunctionCallInfo fcinfo)
{
    for (int i = 0; i < fcinfo->nargs; i++)
        if (PG_ARGISNULL(i))
            return true;
    return false;
}

void setErrorDetail(EntryReport& report, const char* label, const char* bytes, int length, bool binary)
{
    describeInput(report.detail, sizeof(report.detail), label, bytes, length, binary);
}

void warnWithDetail(const char* message, const char* detail)
{
    // Core texts can quote the bytes of a bytea argument: the warning shows
    // them as whole characters only.
    POOLED_LOCAL(tarvic::Array<char>, shown);
    const char* original = message != nullptr ? message : "";
    int length = (int)strlen(original);
    shown.clear_resize(length + 1);
    copyWholeCharacters(shown.ptr(), length + 1, original, length, -1);
    const char* text = shown.ptr();
    bool with_detail = detail != nullptr && detail[0] != 0;
    InterruptsHeld held;
    guarded<VorzoPgError>(
        [&] {
            if (with_detail)
                ereport(WARNING, (errmsg_internal("%s", text), errdetail_internal("%s", detail)));
            else
                ereport(WARNING, (errmsg_internal("%s", text)));
        },
        "internal error: can not report a warning: %s");
}

void warnAboutTarget(const char* message, const char* bytes, int length, bool binary)
{
    char detail[DETAIL_SIZE];
    describeInput(detail, sizeof(detail), "target: ", bytes, length, binary);
    warnWithDetail(message, detail);
}

void shownName(tarvic::Array<char>& out, const char* name)
{
    const char* text = name != nullptr ? name : "";
    out.clear_resize(DETAIL_SIZE);
    describeInput(out.ptr(), DETAIL_SIZE, "", text, (int)strlen(text), false);
    out.resize((int)strlen(out.ptr()) + 1);
}

bool readQueryFields(FunctionCallInfo fcinfo, int i, Datum* fields, int count)
{
    int columns = 0;
    bool any_null = false;
    guarded<VorzoPgError>(
        [&] {
            HeapTupleHeader row = PG_GETARG_HEAPTUPLEHEADER(i);
            TupleDesc description =
                lookup_rowtype_tupdesc(HeapTupleHeaderGetTypeId(row), HeapTupleHeaderGetTypMod(row));
            columns = description->natts;
            ReleaseTupleDesc(description);
            if (columns != count)
                return;
            for (int k = 0; k < count; k++)
            {
                bool is_null = false;
                fields[k] = GetAttributeByNum(row, (AttrNumber)(k + 1), &is_null);
                if (is_null)
                    any_null = true;
            }
        },
        "internal error: can not get the query: %s");
    if (columns != count)
        throw VorzoPgError("internal error: expecting %d columns in query but was %d", count, columns);
    return !any_null;
}

void noteToolkitError(EntryReport& report, const tarvic::Exception& e)
{
    report.code = serverErrorCode(e);
    const char* text = e.message();
    strcpy(report.message, "error: ");
    int used = (int)strlen(report.message);
    copyWholeCharacters(report.message + used, (int)sizeof(report.message) - used, text, (int)strlen(text), -1);
}

void noteUnknownError(EntryReport& report)
{
    strcpy(report.message, "vorzo unknown error");
}

void raiseEntryError(const EntryReport& report, const char* entry)
{
    // A cancel that stopped the work is the server's to report.
    CHECK_FOR_INTERRUPTS();
    // The form of ereport, with the entry point's name as the reporting
    // function.
    if (errstart(ERROR, TEXTDOMAIN))
    {
        errcode(report.code != 0 ? report.code : ERRCODE_INTERNAL_ERROR);
        errmsg_internal("%s", report.message);
        if (report.detail[0] != 0)
            errdetail_internal("%s", report.detail);
        errfinish(__FILE__, __LINE__, entry);
    }
    pg_unreachable();
}

} // namespace vorzo_pg
