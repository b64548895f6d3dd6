// VorzoPgShadow: catalog checks, creation, ties and names of shadow tables.
#include "pg_core/vorzo_pg_shadow.h"

#include <cstring>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_owner_scope.h"
#include "pg_core/vorzo_pg_progress.h"

extern "C" {
#include "access/genam.h"
#include "access/htup_details.h"
#include "access/table.h"
#include "catalog/index.h"
#include "catalog/indexing.h"
#include "catalog/pg_attribute.h"
#include "catalog/pg_authid.h"
#include "catalog/pg_depend.h"
#include "catalog/pg_extension.h"
#include "catalog/pg_namespace.h"
#include "commands/extension.h"
#include "utils/fmgroids.h"
#include "utils/syscache.h"
}

using namespace tarvic;
using vorzo_pg::guarded;

namespace
{
// Whether the relation is a plain table with exactly the layout's columns,
// in order, and no dropped ones.
bool hasLayout(Oid table, const VorzoPgShadow::Layout& layout)
{
    bool same = false;
    guarded<VorzoPgError>(
        [&] {
            HeapTuple rel = SearchSysCache1(RELOID, ObjectIdGetDatum(table));
            if (!HeapTupleIsValid(rel))
                return;
            Form_pg_class form = (Form_pg_class)GETSTRUCT(rel);
            bool candidate = form->relkind == RELKIND_RELATION && form->relnatts == layout.count;
            ReleaseSysCache(rel);
            if (!candidate)
                return;
            for (int i = 0; i < layout.count; i++)
            {
                HeapTuple att = SearchSysCache2(ATTNUM, ObjectIdGetDatum(table), Int16GetDatum(i + 1));
                if (!HeapTupleIsValid(att))
                    return;
                Form_pg_attribute a = (Form_pg_attribute)GETSTRUCT(att);
                bool match = !a->attisdropped && a->atttypid == layout.columns[i].type &&
                             strcmp(NameStr(a->attname), layout.columns[i].name) == 0;
                ReleaseSysCache(att);
                if (!match)
                    return;
            }
            same = true;
        },
        "internal error: can not read the columns of a shadow table: %s");
    return same;
}

// Whether a tie runs from a relation to another: the shadow tables' own
// ties ('e'), or the automatic ones of an earlier release ('a').
bool isShadowTie(Form_pg_depend dep)
{
    return dep->refclassid == RelationRelationId && dep->objsubid == 0 && dep->refobjsubid == 0 &&
           (dep->deptype == DEPENDENCY_EXTENSION || dep->deptype == DEPENDENCY_AUTO);
}

// Server calls only. Whether the table is tied to target, or to any
// relation when target is invalid.
bool tiedToPlain(Oid table, Oid target)
{
    bool found = false;
    Relation depend = table_open(DependRelationId, AccessShareLock);
    ScanKeyData key[2];
    ScanKeyInit(&key[0], Anum_pg_depend_classid, BTEqualStrategyNumber, F_OIDEQ,
                ObjectIdGetDatum(RelationRelationId));
    ScanKeyInit(&key[1], Anum_pg_depend_objid, BTEqualStrategyNumber, F_OIDEQ, ObjectIdGetDatum(table));
    SysScanDesc scan = systable_beginscan(depend, DependDependerIndexId, true, NULL, 2, key);
    HeapTuple tuple;
    while (!found && HeapTupleIsValid(tuple = systable_getnext(scan)))
    {
        Form_pg_depend dep = (Form_pg_depend)GETSTRUCT(tuple);
        found = isShadowTie(dep) && (!OidIsValid(target) || dep->refobjid == target);
    }
    systable_endscan(scan);
    table_close(depend, AccessShareLock);
    return found;
}

bool tiedTo(Oid table, Oid target)
{
    bool found = false;
    guarded<VorzoPgError>([&] { found = tiedToPlain(table, target); },
                          "internal error: can not read the ties of a shadow table: %s");
    return found;
}

// The relations tied to the index.
void tiedTo(Oid index, Array<unsigned int>& out)
{
    out.clear();
    Array<unsigned int>* list = &out;
    // Collected into a server array first: the loop body may not grow a
    // toolkit array while a server error could jump out of it.
    Oid* found = nullptr;
    int count = 0;
    guarded<VorzoPgError>(
        [&] {
            int room = 8;
            found = (Oid*)palloc(sizeof(Oid) * room);
            Relation depend = table_open(DependRelationId, AccessShareLock);
            ScanKeyData key[2];
            ScanKeyInit(&key[0], Anum_pg_depend_refclassid, BTEqualStrategyNumber, F_OIDEQ,
                        ObjectIdGetDatum(RelationRelationId));
            ScanKeyInit(&key[1], Anum_pg_depend_refobjid, BTEqualStrategyNumber, F_OIDEQ, ObjectIdGetDatum(index));
            SysScanDesc scan = systable_beginscan(depend, DependReferenceIndexId, true, NULL, 2, key);
            HeapTuple tuple;
            while (HeapTupleIsValid(tuple = systable_getnext(scan)))
            {
                Form_pg_depend dep = (Form_pg_depend)GETSTRUCT(tuple);
                if (dep->classid != RelationRelationId || !isShadowTie(dep))
                    continue;
                if (count == room)
                {
                    room *= 2;
                    found = (Oid*)repalloc(found, sizeof(Oid) * room);
                }
                found[count++] = dep->objid;
            }
            systable_endscan(scan);
            table_close(depend, AccessShareLock);
        },
        "internal error: can not read the ties of an index: %s");
    for (int i = 0; i < count; i++)
        list->push(found[i]);
    guarded<VorzoPgError>([&] { pfree(found); }, "internal error: can not read the ties of an index: %s");
}

void quoted(const char* name, Array<char>& out)
{
    const char* text = nullptr;
    guarded<VorzoPgError>([&] { text = quote_identifier(name); }, "internal error: can not quote a name: %s");
    out.readString(text, true);
}

// "schema"."name" of a relation, or false when it does not exist.
bool nameOf(Oid table, Array<char>& out)
{
    char* schema = nullptr;
    char* name = nullptr;
    guarded<VorzoPgError>(
        [&] {
            name = get_rel_name(table);
            if (name != NULL)
                schema = get_namespace_name(get_rel_namespace(table));
        },
        "internal error: can not get the name of a shadow table: %s");
    if (name == nullptr || schema == nullptr)
        return false;
    Array<char> quoted_schema, quoted_name;
    quoted(schema, quoted_schema);
    quoted(name, quoted_name);
    VorzoPgCommon::formatText(out, "%s.%s", quoted_schema.ptr(), quoted_name.ptr());
    return true;
}

// Server calls only. A member table cannot be dropped on its own: its ties
// go first, then the table with its indexes and row type.
void dropTablePlain(Oid table)
{
    deleteDependencyRecordsForClass(RelationRelationId, table, RelationRelationId, DEPENDENCY_EXTENSION);
    deleteDependencyRecordsForClass(RelationRelationId, table, RelationRelationId, DEPENDENCY_AUTO);
    CommandCounterIncrement();
    ObjectAddress address;
    ObjectAddressSet(address, RelationRelationId, table);
    performDeletion(&address, DROP_RESTRICT, PERFORM_DELETION_INTERNAL);
}

void dropTable(Oid table)
{
    guarded<VorzoPgError>([&] { dropTablePlain(table); }, "internal error: can not drop a shadow table: %s");
}

// The relation the table is tied to, or the invalid oid.
Oid tiedToPlain(Oid table)
{
    Oid target = InvalidOid;
    Relation depend = table_open(DependRelationId, AccessShareLock);
    ScanKeyData key[2];
    ScanKeyInit(&key[0], Anum_pg_depend_classid, BTEqualStrategyNumber, F_OIDEQ,
                ObjectIdGetDatum(RelationRelationId));
    ScanKeyInit(&key[1], Anum_pg_depend_objid, BTEqualStrategyNumber, F_OIDEQ, ObjectIdGetDatum(table));
    SysScanDesc scan = systable_beginscan(depend, DependDependerIndexId, true, NULL, 2, key);
    HeapTuple tuple;
    while (!OidIsValid(target) && HeapTupleIsValid(tuple = systable_getnext(scan)))
    {
        Form_pg_depend dep = (Form_pg_depend)GETSTRUCT(tuple);
        if (isShadowTie(dep))
            target = dep->refobjid;
    }
    systable_endscan(scan);
    table_close(depend, AccessShareLock);
    return target;
}

void tie(Oid table, Oid index)
{
    guarded<VorzoPgError>(
        [&] {
            ObjectAddress depender;
            ObjectAddress referenced;
            ObjectAddressSet(depender, RelationRelationId, table);
            ObjectAddressSet(referenced, RelationRelationId, index);
            recordDependencyOn(&depender, &referenced, DEPENDENCY_EXTENSION);
            CommandCounterIncrement();
        },
        "internal error: can not record the dependency: %s");
}

// "index_<oid><suffix>", which fits a name: an oid has at most 10 digits.
void baseName(Oid index, const char* suffix, char out[NAMEDATALEN])
{
    snprintf(out, NAMEDATALEN, "index_%u%s", index, suffix);
}

// Server calls only. The table "index_<oid><suffix>" of the schema, or
// the invalid oid.
Oid shadowTablePlain(Oid index, const char* suffix, Oid schema)
{
    char name[NAMEDATALEN];
    baseName(index, suffix, name);
    Oid table = get_relname_relid(name, schema);
    return OidIsValid(table) && get_rel_relkind(table) == RELKIND_RELATION ? table : InvalidOid;
}

// The index oid N of a name "index_<N>_shadow" or "index_<N>_shadow_hash",
// or the invalid oid.
Oid indexOfName(const char* name)
{
    if (strncmp(name, "index_", 6) != 0)
        return InvalidOid;
    const char* digits = name + 6;
    int length = 0;
    while (digits[length] >= '0' && digits[length] <= '9')
        length++;
    if (length == 0 || (strcmp(digits + length, "_shadow") != 0 && strcmp(digits + length, "_shadow_hash") != 0))
        return InvalidOid;
    return VorzoPgShadow::parseOid(digits, length);
}

// Drops the shadow tables tied to the indexed table whose index is gone: a
// replacement of REINDEX CONCURRENTLY that failed, dropped by a backend
// that had not loaded the library (see dropLeftBehind).
void dropOrphans(Oid heap, Oid schema)
{
    Array<unsigned int> tied;
    tiedTo(heap, tied);
    for (int i = 0; i < tied.size(); i++)
    {
        Oid table = tied[i];
        bool orphan = false;
        guarded<VorzoPgError>(
            [&] {
                char* name = get_rel_name(table);
                Oid index = name != NULL ? indexOfName(name) : InvalidOid;
                orphan = OidIsValid(index) && get_rel_namespace(table) == schema &&
                         get_rel_relkind(table) == RELKIND_RELATION && get_rel_relkind(index) != RELKIND_INDEX;
            },
            "internal error: can not look up a shadow table: %s");
        if (orphan)
            dropTable(table);
    }
}

// Whether the table is one of the index's own, named after it in the shadow
// schema, that REINDEX CONCURRENTLY has tied to the index it swapped in for
// this one on the same table. The old index still takes inserts until it is
// marked dead, and they go to these tables until it is dropped with them.
bool tiedToReplacement(Oid table, Oid index, Oid heap)
{
    bool found = false;
    guarded<VorzoPgError>(
        [&] {
            Oid schema = get_namespace_oid(VorzoPgShadow::SCHEMA, true);
            char* name = get_rel_name(table);
            if (!OidIsValid(schema) || name == NULL || get_rel_namespace(table) != schema || indexOfName(name) != index)
                return;
            Oid target = tiedToPlain(table);
            found = OidIsValid(target) && target != index && get_rel_relkind(target) == RELKIND_INDEX &&
                    IndexGetRelation(target, true) == heap;
        },
        "internal error: can not read the ties of a shadow table: %s");
    return found;
}

// The schema of the shadow tables, made by the first build that needs it.
// It belongs to no extension: an upgrade of the cluster would make a member
// schema again under its name, which the server refuses for a name with the
// system's prefix. The lock on the extension keeps two first builds apart.
Oid schemaOid()
{
    Oid schema = InvalidOid;
    guarded<VorzoPgError>(
        [&] {
            schema = get_namespace_oid(VorzoPgShadow::SCHEMA, true);
            if (OidIsValid(schema))
                return;
            LockDatabaseObject(ExtensionRelationId, get_extension_oid("vorzo", false), 0, ShareUpdateExclusiveLock);
            schema = get_namespace_oid(VorzoPgShadow::SCHEMA, true);
            if (OidIsValid(schema))
                return;
            schema = NamespaceCreate(VorzoPgShadow::SCHEMA, BOOTSTRAP_SUPERUSERID, false);
            CommandCounterIncrement();
        },
        "internal error: can not make the schema of the shadow tables: %s");
    return schema;
}
} // namespace

namespace VorzoPgShadow
{

unsigned int create(void* indexRelation, const char* suffix, const Layout& layout)
{
    Relation index = (Relation)indexRelation;
    Oid index_oid = RelationGetRelid(index);
    char persistence = index->rd_rel->relpersistence;
    Oid schema_oid = schemaOid();
    char name[NAMEDATALEN];
    baseName(index_oid, suffix, name);
    VorzoPgOwnerScope owner(indexRelation);

    // The tables of the index's last build.
    Array<unsigned int> tied;
    tiedTo(index_oid, tied);
    for (int i = 0; i < tied.size(); i++)
        if (hasLayout(tied[i], layout))
            dropTable(tied[i]);
    dropOrphans(index->rd_index->indrelid, schema_oid);

    // A table of the name left behind in the shadow schema is ours.
    Oid existing = InvalidOid;
    guarded<VorzoPgError>([&] { existing = get_relname_relid(name, schema_oid); },
                          "internal error: can not look up a shadow table: %s");
    if (OidIsValid(existing))
    {
        if (!hasLayout(existing, layout))
            throw VorzoPgError("relation \"%s\" already exists", name);
        dropTable(existing);
    }

    char* schema = nullptr;
    guarded<VorzoPgError>([&] { schema = get_namespace_name(schema_oid); },
                          "internal error: can not get the schema of the shadow tables: %s");
    Array<char> quoted_schema, quoted_name, columns;
    quoted(schema, quoted_schema);
    quoted(name, quoted_name);
    for (int i = 0; i < layout.count; i++)
    {
        if (columns.size() > 0)
            columns.pop();
        const char* separator = i == 0 ? "" : ", ";
        Array<char> column;
        VorzoPgCommon::formatText(column, "%s%s %s", separator, layout.columns[i].name, layout.columns[i].sqlType);
        column.pop();
        columns.concat(column);
        columns.push(0);
    }
    // A temporary table cannot be made inside CREATE INDEX (a restricted
    // operation): the tables of a temporary index are unlogged ones, which
    // go with the index at the end of the session, or after a crash when
    // the server clears the session's temporary schema.
    VorzoPgCommon::executeQuery("CREATE %sTABLE %s.%s (%s)",
                                persistence != RELPERSISTENCE_PERMANENT ? "UNLOGGED " : "", quoted_schema.ptr(),
                                quoted_name.ptr(), columns.ptr());
    Oid made = InvalidOid;
    guarded<VorzoPgError>(
        [&] {
            CommandCounterIncrement();
            made = get_relname_relid(name, schema_oid);
        },
        "internal error: can not look up a shadow table: %s");
    if (!OidIsValid(made))
        throw VorzoPgError("internal error: shadow table \"%s\" was not made", name);
    // REINDEX CONCURRENTLY swaps every tie of its replacement with those of
    // the index it replaces and then drops that index with what is tied to
    // it: the replacement's tables hang on the indexed table until the old
    // index goes (dropLeftBehind) or the index is valid (tieToIndex).
    Oid heap = index->rd_index->indrelid;
    tie(made, vorzo_pg::buildMayBeSwapped(heap, index->rd_index->indisvalid) ? heap : index_oid);
    return made;
}

void tieToIndex(void* indexRelation, unsigned int table)
{
    Relation index = (Relation)indexRelation;
    if (table == 0 || !index->rd_index->indisvalid)
        return;
    Oid heap = index->rd_index->indrelid;
    Oid index_oid = RelationGetRelid(index);
    guarded<VorzoPgError>(
        [&] {
            if (changeDependencyFor(RelationRelationId, table, RelationRelationId, heap, index_oid) > 0)
                CommandCounterIncrement();
        },
        "internal error: can not move the dependency of a shadow table: %s");
}

void qualifiedName(unsigned int table, void* indexRelation, Array<char>& out)
{
    Relation index = (Relation)indexRelation;
    const char* index_name = RelationGetRelationName(index);
    Oid index_oid = RelationGetRelid(index);
    Oid heap = index->rd_index->indrelid;
    bool ours = table != 0 &&
                (tiedTo(table, index_oid) || tiedTo(table, heap) || tiedToReplacement(table, index_oid, heap));
    if (!ours || !nameOf(table, out))
        throw VorzoPgError("internal error: the shadow table %u of index \"%s\" does not exist", table,
                           index_name != nullptr ? index_name : "");
}

void indexName(void* indexRelation, const char* suffix, Array<char>& out)
{
    char name[NAMEDATALEN];
    baseName(RelationGetRelid((Relation)indexRelation), suffix, name);
    quoted(name, out);
}

unsigned int owner()
{
    Oid role = BOOTSTRAP_SUPERUSERID;
    guarded<VorzoPgError>(
        [&] {
            HeapTuple tuple = SearchSysCache1(NAMESPACENAME, CStringGetDatum(SCHEMA));
            if (HeapTupleIsValid(tuple))
            {
                role = ((Form_pg_namespace)GETSTRUCT(tuple))->nspowner;
                ReleaseSysCache(tuple);
            }
        },
        "internal error: can not look up the owner of the shadow tables: %s");
    return role;
}

unsigned int parseOid(const char* text, int length)
{
    unsigned long long value = 0;
    for (int i = 0; i < length && text[i] >= '0' && text[i] <= '9'; i++)
    {
        value = value * 10 + (unsigned)(text[i] - '0');
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    return (unsigned int)value;
}

void dropLeftBehind(unsigned int indexOid)
{
    Oid schema = get_namespace_oid(SCHEMA, true);
    if (!OidIsValid(schema))
        return;
    const char* suffixes[] = {"_shadow", "_shadow_hash"};
    // Tables still tied to the index go with it in the same drop; those the
    // swap of REINDEX CONCURRENTLY tied to the replacement go now.
    Oid replacement = InvalidOid;
    for (const char* suffix : suffixes)
    {
        Oid table = shadowTablePlain(indexOid, suffix, schema);
        Oid target = OidIsValid(table) ? tiedToPlain(table) : InvalidOid;
        if (!OidIsValid(table) || target == indexOid)
            continue;
        if (OidIsValid(target) && get_rel_relkind(target) == RELKIND_INDEX)
            replacement = target;
        dropTablePlain(table);
    }
    // The replacement's own tables hang on the indexed table (see create):
    // they are tied to the replacement now.
    if (!OidIsValid(replacement))
        return;
    Oid heap = IndexGetRelation(replacement, true);
    if (!OidIsValid(heap))
        return;
    for (const char* suffix : suffixes)
    {
        Oid table = shadowTablePlain(replacement, suffix, schema);
        if (OidIsValid(table) && changeDependencyFor(RelationRelationId, table, RelationRelationId, heap, replacement) > 0)
            CommandCounterIncrement();
    }
}

} // namespace VorzoPgShadow
