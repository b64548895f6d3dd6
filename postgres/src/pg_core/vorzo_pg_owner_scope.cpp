// VorzoPgOwnerScope: the user switch and the setting nest level, each in a
// guarded block.
#include "pg_core/vorzo_pg_owner_scope.h"

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_shadow.h"

extern "C" {
#include "utils/guc.h"
}

using namespace tarvic;
using vorzo_pg::guarded;

namespace
{
// The planner settings a caller may have changed for its own queries.
const char* const planner_defaults[][2] = {
    {"jit", "off"},
    {"enable_seqscan", "on"},
    {"enable_indexscan", "on"},
    {"enable_bitmapscan", "on"},
};
} // namespace

VorzoPgOwnerScope::VorzoPgOwnerScope(unsigned int owner, bool temporary, bool planning)
    : _savedUser(0), _savedContext(0), _nestLevel(0)
{
    _enter(owner, temporary, planning);
}

// Takes the shadow tables' owner and reads from the index whether it is temporary. The relation
// must be open, since rd_rel is read directly.
VorzoPgOwnerScope::VorzoPgOwnerScope(void* indexRelation, bool planning)
    : _savedUser(0), _savedContext(0), _nestLevel(0)
{
    Relation index = (Relation)indexRelation;
    _enter(VorzoPgShadow::owner(), index->rd_rel->relpersistence == RELPERSISTENCE_TEMP, planning);
}

// If this throws, the constructor has not finished and the destructor will not run, so a failure
// after the user switch has to be undone here.
void VorzoPgOwnerScope::_enter(unsigned int owner, bool temporary, bool planning)
{
    Oid saved_user = InvalidOid;
    int saved_context = 0;
    guarded<VorzoPgError>(
        [&] {
            GetUserIdAndSecContext(&saved_user, &saved_context);
            // The flag is added to those already set, so an outer restriction stays in force.
            // Temporary indexes get the weaker flag because the server refuses to create temporary
            // tables in a security-restricted operation.
            SetUserIdAndSecContext(owner, saved_context | (temporary ? SECURITY_LOCAL_USERID_CHANGE
                                                                     : SECURITY_RESTRICTED_OPERATION));
        },
        "internal error: can not switch to the owner of the shadow tables: %s");
    _savedUser = saved_user;
    _savedContext = saved_context;
    int level = 0;
    try
    {
        guarded<VorzoPgError>(
            [&] {
                level = NewGUCNestLevel();
                // Naming pg_temp last keeps temporary tables from being found before system ones.
                // User schemas are not searched, so statements must qualify the shadow tables'
                // names.
                set_config_option("search_path", "pg_catalog, pg_temp", PGC_USERSET, PGC_S_SESSION, GUC_ACTION_SAVE,
                                  true, 0, false);
                // With planning set, a caller's enable_indexscan = off, for example, reads as on
                // until the scope ends.
                if (planning)
                    for (const auto& setting : planner_defaults)
                        set_config_option(setting[0], setting[1], PGC_USERSET, PGC_S_SESSION, GUC_ACTION_SAVE, true, 0,
                                          false);
            },
            "internal error: can not set the search path of the owner of the shadow tables: %s");
    }
    catch (...)
    {
        guarded<VorzoPgError>(
            [&] {
                // Level 0 means that NewGUCNestLevel itself failed, so there are no settings to
                // roll back, only the user.
                if (level > 0)
                    AtEOXact_GUC(false, level);
                SetUserIdAndSecContext(saved_user, saved_context);
            },
            "internal error: can not switch back from the owner of the shadow tables: %s");
        throw;
    }
    _nestLevel = level;
}

VorzoPgOwnerScope::~VorzoPgOwnerScope()
{
    Oid saved_user = _savedUser;
    int saved_context = _savedContext;
    int level = _nestLevel;
    try
    {
        guarded<VorzoPgError>(
            [&] {
                // The false rolls back the settings made at this level, giving the caller its own
                // values again; the user is restored after them, in reverse order of _enter.
                AtEOXact_GUC(false, level);
                SetUserIdAndSecContext(saved_user, saved_context);
            },
            "internal error: can not switch back from the owner of the shadow tables: %s");
    }
    catch (Exception& e)
    {
        // An exception leaving a destructor would terminate the backend, so the failure is
        // reported as a warning.
        vorzo_pg::reportWarning("%s", e.message());
    }
    catch (...)
    {
    }
}
