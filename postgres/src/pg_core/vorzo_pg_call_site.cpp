// VorzoPgCommon::VorzoCallSite: its place in fn_extra, its session and the
// key of the search it prepared last.
#include "pg_core/vorzo_pg_call_site.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_config_cache.h"
#include "pg_core/vorzo_pg_interrupts.h"

using namespace tarvic;
using vorzo_pg::guarded;

namespace
{
// What fn_extra points at, in the call site's memory: the reset callback
// that deletes the state with that memory, and the state.
struct SiteHolder
{
    MemoryContextCallback reset;
    VorzoPgCommon::VorzoCallSite* site;
};

void appendPart(Array<char>& key, const char* bytes, int length)
{
    key.concat((const char*)&length, (int)sizeof(length));
    if (length > 0)
        key.concat(bytes, length);
}
} // namespace

namespace VorzoPgCommon
{

VorzoCallSite::VorzoCallSite(unsigned int function_oid) : _schema(0), _sessionId(0), _generation(0), _hasPrepared(false)
{
    guarded<VorzoPgError>([&] { _schema = get_func_namespace(function_oid); },
                          "internal error while trying get namespace name: %s");
}

VorzoCallSite::~VorzoCallSite()
{
    if (_generation != 0)
        _releaseSession(_sessionId);
}

void VorzoCallSite::_releaseSession(vorzo_session_id id) noexcept
{
    // Session ids are reused with their session-local state: the server's
    // cancel handler goes with the session. The call site's memory may go
    // while another session is current, which stays current.
    vorzo_session_id current = vorzoGetSessionID();
    vorzoSetSessionID(id);
    vorzo_pg::removeServerCancelHandler();
    vorzoReleaseSessionID(id);
    if (current != id)
        vorzoSetSessionID(current);
}

void VorzoCallSite::_release(void* arg)
{
    SiteHolder* holder = (SiteHolder*)arg;
    VorzoCallSite* site = holder->site;
    holder->site = nullptr;
    delete site;
}

VorzoCallSite& VorzoCallSite::enter(void* call)
{
    FmgrInfo* flinfo = ((FunctionCallInfo)call)->flinfo;
    SiteHolder* holder = (SiteHolder*)flinfo->fn_extra;
    if (holder == nullptr || holder->site == nullptr)
    {
        guarded<VorzoPgError>(
            [&] { holder = (SiteHolder*)MemoryContextAllocZero(flinfo->fn_mcxt, sizeof(SiteHolder)); },
            "internal error: can not keep the call's state: %s");
        holder->site = new VorzoCallSite(flinfo->fn_oid);
        holder->reset.func = _release;
        holder->reset.arg = holder;
        try
        {
            guarded<VorzoPgError>([&] { MemoryContextRegisterResetCallback(flinfo->fn_mcxt, &holder->reset); },
                                  "internal error: can not keep the call's state: %s");
        }
        catch (...)
        {
            _release(holder);
            throw;
        }
        flinfo->fn_extra = holder;
    }
    holder->site->_configure();
    return *holder->site;
}

void VorzoCallSite::_configure()
{
    unsigned long long generation = 0;
    VorzoPgConfig& config = vorzo_pg::statementConfig(_schema, generation);
    if (generation == _generation)
    {
        vorzoSetSessionID(_sessionId);
        return;
    }
    // Settings and rules the new configuration leaves out must not stay
    // behind: the session is made anew.
    forgetPrepared();
    if (_generation != 0)
        _releaseSession(_sessionId);
    _generation = 0;
    vorzo_session_id id = vorzoAllocateSessionID();
    try
    {
        vorzoSetSessionID(id);
        vorzoSetContext(0);
        // The toolkit's polls see the server's cancel and termination
        // requests for the session's whole life.
        vorzo_pg::installServerCancelHandler();
        config.setUpCoreSession();
    }
    catch (...)
    {
        _releaseSession(id);
        throw;
    }
    _sessionId = id;
    _generation = generation;
}

void VorzoCallSite::_keyOf(Array<char>& key, const char* type, const char* query, int query_length,
                           const char* options, int options_length)
{
    key.clear();
    appendPart(key, type, (int)strlen(type));
    appendPart(key, query, query_length);
    // A null option text is told from an empty one by its length -1.
    appendPart(key, options, options != nullptr ? options_length : -1);
}

bool VorzoCallSite::prepared(const char* type, const char* query, int query_length, const char* options,
                             int options_length)
{
    if (!_hasPrepared)
        return false;
    POOLED_LOCAL(Array<char>, key);
    _keyOf(key, type, query, query_length, options, options_length);
    return key.size() == _prepared.size() && memcmp(key.ptr(), _prepared.ptr(), key.size()) == 0;
}

void VorzoCallSite::forgetPrepared()
{
    _hasPrepared = false;
    _prepared.clear();
}

void VorzoCallSite::notePrepared(const char* type, const char* query, int query_length, const char* options,
                                 int options_length)
{
    _keyOf(_prepared, type, query, query_length, options, options_length);
    _hasPrepared = true;
}

int VorzoCallSite::prepare(int (*setup)(const char*, const char*, const char*), const char* type, VorzoPgText& query,
                           VorzoPgText& options)
{
    int query_length = 0;
    int options_length = 0;
    const char* query_bytes = query.getText(query_length);
    const char* options_bytes = options.getText(options_length);
    if (prepared(type, query_bytes, query_length, options_bytes, options_length))
        return 1;
    forgetPrepared();
    int status = setup(type, query.getString(), options.getString());
    if (status >= 1)
        notePrepared(type, query_bytes, query_length, options_bytes, options_length);
    return status;
}

} // namespace VorzoPgCommon
