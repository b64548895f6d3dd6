// VorzoPgShadow: catalog checks, creation, ties and names of shadow tables.
#include "pg_core/vorzo_pg_shadow.h"

#include <cstring>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_owner_scope.h"

extern "C" {
#include "access/genam.h"
#include "access/htup_details.h"
#include "access/table.h"
#include "catalog/indexing.h"
#include "catalog/pg_attribute.h"
#include "catalog/pg_depend.h"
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

// The automatic ties of a relation to other relations: whether one goes to
// the index, and whether one goes to another index.
void tiesOf(Oid table, Oid index, bool& to_index, bool& to_other_index)
{
    bool mine = false, other = false;
    guarded<VorzoPgError>(
        [&] {
            Relation depend = table_open(DependRelationId, AccessShareLock);
            ScanKeyData key[2];
            ScanKeyInit(&key[0], Anum_pg_depend_classid, BTEqualStrategyNumber, F_OIDEQ,
                        ObjectIdGetDatum(RelationRelationId));
            ScanKeyInit(&key[1], Anum_pg_depend_objid, BTEqualStrategyNumber, F_OIDEQ, ObjectIdGetDatum(table));
            SysScanDesc scan = systable_beginscan(depend, DependDependerIndexId, true, NULL, 2, key);
            HeapTuple tuple;
            while (HeapTupleIsValid(tuple = systable_getnext(scan)))
            {
                Form_pg_depend dep = (Form_pg_depend)GETSTRUCT(tuple);
                if (dep->refclassid != RelationRelationId || dep->deptype != DEPENDENCY_AUTO)
                    continue;
                if (dep->refobjid == index)
                    mine = true;
                else if (get_rel_relkind(dep->refobjid) == RELKIND_INDEX)
                    other = true;
            }
            systable_endscan(scan);
            table_close(depend, AccessShareLock);
        },
        "internal error: can not read the ties of a shadow table: %s");
    to_index = mine;
    to_other_index = other;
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
                if (dep->classid != RelationRelationId || dep->deptype != DEPENDENCY_AUTO || dep->objsubid != 0)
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

void dropTable(Oid table)
{
    Array<char> name;
    if (!nameOf(table, name))
        return;
    VorzoPgCommon::executeQuery("DROP TABLE %s", name.ptr());
}

void tie(Oid table, Oid owner)
{
    guarded<VorzoPgError>(
        [&] {
            ObjectAddress depender;
            ObjectAddress referenced;
            ObjectAddressSet(depender, RelationRelationId, table);
            ObjectAddressSet(referenced, RelationRelationId, owner);
            recordDependencyOn(&depender, &referenced, DEPENDENCY_AUTO);
            CommandCounterIncrement();
        },
        "internal error: can not record the dependency: %s");
}
} // namespace

namespace VorzoPgShadow
{

unsigned int create(void* indexRelation, const char* name, const Layout& layout, bool concurrent)
{
    Relation index = (Relation)indexRelation;
    Oid index_oid = RelationGetRelid(index);
    Oid schema_oid = RelationGetNamespace(index);
    char persistence = index->rd_rel->relpersistence;
    VorzoPgOwnerScope owner(indexRelation);

    // Tables of this kind left tied to the index under an older name of it.
    Array<unsigned int> tied;
    tiedTo(index_oid, tied);
    for (int i = 0; i < tied.size(); i++)
        if (hasLayout(tied[i], layout))
            dropTable(tied[i]);

    Oid existing = InvalidOid;
    guarded<VorzoPgError>([&] { existing = get_relname_relid(name, schema_oid); },
                          "internal error: can not look up a shadow table: %s");
    if (OidIsValid(existing))
    {
        bool to_index = false, to_other_index = false;
        tiesOf(existing, index_oid, to_index, to_other_index);
        if (!to_index && (to_other_index || !hasLayout(existing, layout)))
            throw VorzoPgError("relation \"%s\" already exists", name);
        dropTable(existing);
    }

    char* schema = nullptr;
    guarded<VorzoPgError>([&] { schema = get_namespace_name(schema_oid); },
                          "internal error: can not get the schema of the index: %s");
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
    VorzoPgCommon::executeQuery("CREATE %sTABLE %s.%s (%s)",
                                persistence == RELPERSISTENCE_UNLOGGED ? "UNLOGGED " : "", quoted_schema.ptr(),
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
    // A concurrent build's index may still be swapped with another one and
    // dropped with everything tied to it: the table hangs on the indexed
    // table until the index is valid.
    tie(made, concurrent ? index->rd_index->indrelid : index_oid);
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

void qualifiedName(unsigned int table, const char* indexName, Array<char>& out)
{
    if (table == 0 || !nameOf(table, out))
        throw VorzoPgError("internal error: the shadow table %u of index \"%s\" does not exist", table,
                           indexName != nullptr ? indexName : "");
}

void indexName(const char* table, const char* suffix, Array<char>& out)
{
    Array<char> name;
    VorzoPgCommon::formatText(name, "%s%s", table, suffix);
    quoted(name.ptr(), out);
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

} // namespace VorzoPgShadow
