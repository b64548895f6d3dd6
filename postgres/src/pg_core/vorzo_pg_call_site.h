// VorzoPgCommon::VorzoCallSite: what the calls at one call site of an SQL
// function keep from row to row, in the call's fn_extra: a core session,
// configured from the tables of the function's schema as the statement sees
// them, and the search prepared in it last, so that a statement prepares a
// query once. It lives as long as the call site's memory (as a rule the
// statement's) and gives its session back when that memory goes.
#pragma once

#include "base/array.h"
#include "pg_common/vorzo_pg_text.h"
#include "search_core/vorzo_core_c.h"

namespace VorzoPgCommon
{

class VorzoCallSite
{
public:
    // The state of the call's site (a FunctionCallInfo), made on its first
    // call, with its session current and context 0 selected: a session of
    // its own, made anew whenever the statement's configuration is another
    // than the one the session has.
    static VorzoCallSite& enter(void* fcinfo);

    ~VorzoCallSite();

    VorzoCallSite(const VorzoCallSite&) = delete;
    VorzoCallSite& operator=(const VorzoCallSite&) = delete;

    // Whether the search prepared last in the session is this one: the same
    // type word and byte for byte the same query and option texts (options
    // may be null, which differs from empty). Before a set-up the last one
    // is forgotten; after its success it is noted.
    bool prepared(const char* type, const char* query, int query_length, const char* options, int options_length);
    void forgetPrepared();
    void notePrepared(const char* type, const char* query, int query_length, const char* options, int options_length);

    // Prepares the search by the core's set-up call (sulvoSetupMatch or
    // kolvoSetupMatch) unless it is the one prepared last: the call's
    // status, or 1 when there was nothing to do.
    int prepare(int (*setup)(const char*, const char*, const char*), const char* type, VorzoPgText& query,
                VorzoPgText& options);

    vorzo_session_id sessionId() const
    {
        return _sessionId;
    }

private:
    explicit VorzoCallSite(unsigned int function_oid);

    void _configure();
    static void _keyOf(tarvic::Array<char>& key, const char* type, const char* query, int query_length,
                       const char* options, int options_length);
    static void _release(void* arg);
    static void _releaseSession(vorzo_session_id id) noexcept;

    unsigned int _schema;
    vorzo_session_id _sessionId;
    unsigned long long _generation;
    tarvic::Array<char> _prepared;
    bool _hasPrepared;
};

} // namespace VorzoPgCommon
