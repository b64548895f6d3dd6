// The frame of the SQL entry points: the body runs inside a catch-all, its
// failure is copied into plain buffers, and the server ERROR is raised only
// once every library object of the call is gone, because the server's error
// exit does not run C++ destructors. Also the texts a call shows about its
// input: clipped to whole characters of the database encoding.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"

namespace vorzo_pg
{

// Characters of an input shown in a message detail before "..." cuts it.
const int SHOWN_INPUT_CHARACTERS = 100;
// Room for a label, the shown characters in any server encoding and "...".
const int DETAIL_SIZE = 32 + SHOWN_INPUT_CHARACTERS * 4 + 4;

// What an entry point reports when its body fails. Plain buffers only, so
// that it can outlive every object of the body.
struct EntryReport
{
    EntryReport() : code(0)
    {
        message[0] = 0;
        detail[0] = 0;
    }

    char message[GUARD_MESSAGE_SIZE + 8];
    char detail[DETAIL_SIZE];
    // The SQLSTATE of the server error that failed the body, or 0 (the
    // ERROR then has XX000).
    int code;
};

// Writes label, then the input as a message shows it, into out (size bytes,
// zero-terminated): a bytea as "bytea of N bytes", a text as its first
// SHOWN_INPUT_CHARACTERS characters followed by "..." when it is longer.
// Calls no server routine that can raise an error.
void describeInput(char* out, int size, const char* label, const char* bytes, int length, bool binary);

// Copies text into out (size bytes, zero-terminated), cut to whole
// characters of the database encoding; bytes that are not a valid character
// become '?'. Returns whether the whole text fitted.
bool copyWholeCharacters(char* out, int size, const char* text, int length, int max_characters);

// Whether argument i of the call is a bytea (else it is taken as a text).
bool argumentIsBytea(FunctionCallInfo fcinfo, int i);

// Whether any argument of the call is SQL NULL.
bool anyArgumentNull(FunctionCallInfo fcinfo);

// Sets the detail that the frame adds to its ERROR if the body fails after
// this call: label and the input as describeInput shows it.
void setErrorDetail(EntryReport& report, const char* label, const char* bytes, int length, bool binary);

// Reports a WARNING with the message and, when detail is not null or empty,
// the detail; both are shown as they stand, never read as formats. A server
// error during the report becomes VorzoPgError.
void warnWithDetail(const char* message, const char* detail);

// Reports a WARNING with the message about a structure argument, with the
// detail "target: " and the argument as describeInput shows it.
void warnAboutTarget(const char* message, const char* bytes, int length, bool binary);

// A name carried by an input, as a message shows it: cut like an input
// (describeInput without a label), zero-terminated in out.
void shownName(tarvic::Array<char>& out, const char* name);

// Reads the fields of the composite argument i (a query value such as
// (query, options)) into fields, which must have room for count. Returns
// false when a field is SQL NULL. A value with another number of fields
// fails with VorzoPgError.
bool readQueryFields(FunctionCallInfo fcinfo, int i, Datum* fields, int count);

// Raises the ERROR of a failed body, naming entry as the reporting
// function: a pending cancel or termination request first, as the server
// reports it; else the report with the SQLSTATE of the server error that
// failed the body (a cancel inside one of the library's own statements
// keeps its 57014), or XX000 for a failure of the library's own.
[[noreturn]] void raiseEntryError(const EntryReport& report, const char* entry);

// Fills the report's message from an escaped exception.
void noteToolkitError(EntryReport& report, const tarvic::Exception& e);
void noteUnknownError(EntryReport& report);

// Runs body(report) in the catch-all; on failure the report is filled. No
// object of the body is alive when this returns.
template <typename Body> bool runEntryBody(Body& body, EntryReport& report, Datum& result) noexcept
{
    try
    {
        result = body(report);
        return true;
    }
    catch (tarvic::Exception& e)
    {
        noteToolkitError(report, e);
    }
    catch (...)
    {
        noteUnknownError(report);
    }
    return false;
}

// The frame of one entry point: runs body(report) -> Datum and returns its
// result, or raises the ERROR of its failure after the body has unwound.
template <typename Body> Datum runEntry(const char* entry, Body body)
{
    EntryReport report;
    Datum result = 0;
    if (runEntryBody(body, report, result))
        return result;
    raiseEntryError(report, entry);
}

} // namespace vorzo_pg
