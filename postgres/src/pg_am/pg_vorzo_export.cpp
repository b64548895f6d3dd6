// exportsdf and exportrdf: the structure column of a table, with chosen
// columns as data items, written into an SD or RD file on the server.
#include <cstring>

#include "base/array.h"
#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_entry.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_am/pg_vorzo_server_files.h"
#include "pg_am/pg_vorzo_text_lists.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_cursor.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_core/vorzo_pg_interrupts.h"

using namespace tarvic;
using namespace vorzo_pg;

extern "C" {
PG_FUNCTION_INFO_V1(exportsdf);
PGDLLEXPORT Datum exportsdf(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(exportrdf);
PGDLLEXPORT Datum exportrdf(PG_FUNCTION_ARGS);
}

namespace
{
void checkExportNull(Datum datum, const char* description, VorzoPgText& text)
{
    if (datum == 0)
        throw VorzoPgError("can not export structures: %s is empty", description);
    text.init(datum);
    int length = 0;
    text.getText(length);
    if (length == 0)
        throw VorzoPgError("can not export structures: %s is empty", description);
}

void checkExportEmpty(Datum datum, VorzoPgText& text)
{
    if (datum == 0)
        text.initFromString("");
    else
        text.init(datum);
}

// Checks the arguments, fills the map (the structure column first) and
// writes the query; returns the map node of the structure column.
int initializeColumnQuery(Datum table_datum, Datum column_datum, Datum fields_datum, Array<char>& query,
                          ExportColumnMap& map)
{
    VorzoPgText table;
    VorzoPgText column;
    VorzoPgText fields;
    checkExportNull(table_datum, "table name", table);
    checkExportNull(column_datum, "column name", column);
    checkExportEmpty(fields_datum, fields);

    map.clear();
    map.insert(column.getString(), 1);
    int structure_node = map.begin();
    Array<int> order;
    StringPool names;
    const char* list = fields.getString();
    if (list != nullptr && list[0] != 0)
        withSqlState(ERRCODE_INVALID_PARAMETER_VALUE, [&] { parseExportFieldList(list, map, order, names); });

    query.readString("SELECT ", true);
    appendQualifiedName(query, column.getString());
    for (int i = 0; i < order.size(); i++)
    {
        query.appendString(", ", true);
        appendQualifiedName(query, names.at(order[i]));
    }
    query.appendString(" FROM ", true);
    appendQualifiedName(query, table.getString());
    return structure_node;
}

void writeFormatted(ServerFileWriter& file, const char* format, const char* text)
{
    POOLED_LOCAL(Array<char>, line);
    VorzoPgCommon::formatText(line, format, text);
    file.write(line.ptr(), (int)strlen(line.ptr()));
}

// One record per row; values are written as the column type's output
// function gives them, NULL as the empty text.
void exportStructures(FunctionCallInfo fcinfo, bool rdf)
{
    Datum args[4];
    for (int i = 0; i < 4; i++)
        args[i] = PG_ARGISNULL(i) ? (Datum)0 : PG_GETARG_DATUM(i);

    VorzoPgText file_name;
    checkExportNull(args[3], "file name", file_name);

    ExportColumnMap map;
    POOLED_LOCAL(Array<char>, query);
    int structure_node = initializeColumnQuery(args[0], args[1], args[2], query, map);
    // The new file replaces the target only once every row is written: a
    // failure anywhere leaves an existing file as it was.
    VorzoPgCursor cursor(query);
    ServerFileWriter file(file_name.getString());
    if (rdf)
        file.writeString("$RDFILE 1\n");
    VorzoPgText value;
    int row = 0;
    while (cursor.next())
    {
        checkForInterrupts();
        row++;
        if (rdf)
        {
            char line[64];
            snprintf(line, sizeof(line), "$MFMT $MIREG %d\n", row);
            file.writeString(line);
        }
        cursor.getText(1, value);
        int length = 0;
        const char* bytes = value.getText(length);
        file.write(bytes, length);
        file.writeString("\n");
        for (int node = map.begin(); node != map.end(); node = map.next(node))
        {
            if (node == structure_node)
                continue;
            cursor.getText(map.value(node), value);
            bytes = value.getText(length);
            if (rdf)
            {
                writeFormatted(file, "$DTYPE %s\n", map.key(node));
                file.writeString("$DATUM ");
                file.write(bytes, length);
                file.writeString("\n");
            }
            else
            {
                writeFormatted(file, ">  <%s>\n", map.key(node));
                file.write(bytes, length);
                file.writeString("\n\n");
            }
        }
        if (!rdf)
            file.writeString("\n$$$$\n");
    }
    file.commit();
}

// Any file the server may write can be created or replaced, so only roles
// that may write server files get this far. A cancel that stopped the
// export is the server's to report.
Datum runExport(FunctionCallInfo fcinfo, const char* entry, bool rdf)
{
    requireServerFileWrite(entry);
    EntryReport report;
    auto body = [fcinfo, rdf](EntryReport&) -> Datum {
        exportStructures(fcinfo, rdf);
        return (Datum)0;
    };
    Datum result = 0;
    if (runEntryBody(body, report, result))
        PG_RETURN_VOID();
    raiseEntryError(report, entry);
}
} // namespace

Datum exportsdf(PG_FUNCTION_ARGS)
{
    return runExport(fcinfo, "exportsdf", false);
}

Datum exportrdf(PG_FUNCTION_ARGS)
{
    return runExport(fcinfo, "exportrdf", true);
}
