// The module magic block that the server checks when it loads the library,
// and the load hook, which registers the index options, the statement hooks
// and the hook that sees an index of the access method dropped.
#include "pg_am/pg_vorzo_am.h"
#include "pg_core/vorzo_pg_shadow.h"

extern "C" {
#include "access/htup_details.h"
#include "catalog/objectaccess.h"
#include "commands/defrem.h"
#include "utils/syscache.h"

PG_MODULE_MAGIC;

PGDLLEXPORT void _PG_init(void);
}

namespace
{
object_access_hook_type previous_object_access = nullptr;

bool isVorzoIndex(Oid relation)
{
    HeapTuple tuple = SearchSysCache1(RELOID, ObjectIdGetDatum(relation));
    if (!HeapTupleIsValid(tuple))
        return false;
    Form_pg_class form = (Form_pg_class)GETSTRUCT(tuple);
    bool index = form->relkind == RELKIND_INDEX;
    Oid method = form->relam;
    ReleaseSysCache(tuple);
    return index && OidIsValid(method) && method == get_index_am_oid("vorzo", true);
}

// Server calls only, on plain values: a server error leaves it directly.
// The tables still tied to a dropped index go with it without the hook;
// only those that REINDEX CONCURRENTLY moved to the replacement need it,
// and that command builds the replacement, loading the library, in the
// backend that then drops the old index.
void objectAccess(ObjectAccessType access, Oid classId, Oid objectId, int subId, void* arg)
{
    if (previous_object_access != nullptr)
        previous_object_access(access, classId, objectId, subId, arg);
    if (access == OAT_DROP && classId == RelationRelationId && subId == 0 && isVorzoIndex(objectId))
        VorzoPgShadow::dropLeftBehind(objectId);
}
} // namespace

void _PG_init(void)
{
    vorzo_pg::registerIndexOptions();
    vorzo_pg::installStatementHooks();
    previous_object_access = object_access_hook;
    object_access_hook = objectAccess;
}
