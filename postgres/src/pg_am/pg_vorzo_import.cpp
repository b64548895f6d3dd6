// importsdf, importrdf and importsmiles: structure files on the server
// loaded into a table, one INSERT per record.
#include "pg_am/pg_vorzo_import.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_am.h"
#include "pg_am/pg_vorzo_entry.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_am/pg_vorzo_server_files.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_cursor.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_core_failure.h"
#include "pg_core/vorzo_pg_interrupts.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;

extern "C" {
PG_FUNCTION_INFO_V1(importsdf);
PGDLLEXPORT Datum importsdf(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(importrdf);
PGDLLEXPORT Datum importrdf(PG_FUNCTION_ARGS);
PG_FUNCTION_INFO_V1(importsmiles);
PGDLLEXPORT Datum importsmiles(PG_FUNCTION_ARGS);
}

namespace
{
const char* const SIZE_EXCEEDED = "data size exceeded the acceptable size";

// A failure of a record read that ends the import: the reader cannot go on.
TARVIC_DECLARE_ERROR(ImportFatal, VorzoPgError, "vorzo");

// A required argument: SQL NULL and the empty text are both "empty".
void checkImportNull(Datum datum, bool is_null, const char* description, VorzoPgText& text)
{
    if (is_null || datum == 0)
        throw VorzoPgError("can not import structures: %s is empty", description);
    text.init(datum);
    int length = 0;
    text.getText(length);
    if (length == 0)
        throw VorzoPgError("can not import structures: %s is empty", description);
}

void checkImportEmpty(Datum datum, VorzoPgText& text)
{
    if (datum == 0)
        text.initFromString("");
    else
        text.init(datum);
}

void warn(const char* format, const char* a, const char* b)
{
    Array<char> message;
    VorzoPgCommon::formatText(message, format, a, b);
    vorzo_pg::warnWithDetail(message.ptr(), nullptr);
}
} // namespace

namespace vorzo_pg
{

class VorzoImportHandler::ImportTextData : public ImportData
{
public:
    uintptr_t getDatum() override
    {
        return _value.getDatum();
    }
    // A bytea takes the text's bytes without its terminator, as a text
    // does: both have the same form.
    void convert(const char* text) override
    {
        if (text == nullptr)
            _value.clear();
        else
            _value.initFromString(text);
    }
    bool hasValue() const override
    {
        return _value.getDatum() != 0;
    }

private:
    VorzoPgText _value;
};

class VorzoImportHandler::ImportInt4Data : public ImportData
{
public:
    uintptr_t getDatum() override
    {
        return _has ? Int32GetDatum(_value) : (Datum)0;
    }
    void convert(const char* text) override
    {
        _has = false;
        if (text == nullptr)
            return;
        int32 value = 0;
        guarded<VorzoPgError>([&] { value = pg_strtoint32(text); }, "error while converting to int32: %s");
        _value = value;
        _has = true;
    }
    bool hasValue() const override
    {
        return _has;
    }

private:
    bool _has = false;
    int32 _value = 0;
};

class VorzoImportHandler::ImportInt8Data : public ImportData
{
public:
    uintptr_t getDatum() override
    {
        return _has ? Int64GetDatum(_value) : (Datum)0;
    }
    void convert(const char* text) override
    {
        _has = false;
        if (text == nullptr)
            return;
        int64 value = 0;
        guarded<VorzoPgError>([&] { value = pg_strtoint64(text); }, "error while converting to int64: %s");
        _value = value;
        _has = true;
    }
    bool hasValue() const override
    {
        return _has;
    }

private:
    bool _has = false;
    int64 _value = 0;
};

VorzoImportHandler::VorzoImportHandler(unsigned int functionOid)
    : VorzoSessionHandler(functionOid), _fieldList(false), _connected(false)
{
    guarded<VorzoPgError>([&] { SPI_connect(); }, "internal error: can not connect to SPI: %s");
    _connected = true;
}

VorzoImportHandler::~VorzoImportHandler()
{
    // The row's values live in the connection's memory: they go first.
    _row.clear();
    if (!_connected || serverAbandoned())
        return;
    try
    {
        guarded<VorzoPgError>([&] { SPI_finish(); }, "%s");
    }
    catch (Exception& e)
    {
        reportWarning("internal error: can not disconnect from SPI: %s", e.message());
    }
    catch (...)
    {
    }
}

void VorzoImportHandler::_setImportName(const char* name)
{
    _importName.readString(name, true);
}

void VorzoImportHandler::_addColumn(const char* name)
{
    ImportColumn& column = _columns.push();
    column.name.readString(name, true);
    column.type = 0;
}

void VorzoImportHandler::init(uintptr_t table_datum, uintptr_t column_datum, uintptr_t third_datum)
{
    VorzoPgText table;
    VorzoPgText column;
    VorzoPgText third;
    checkImportNull(table_datum, false, "table name", table);
    checkImportNull(column_datum, false, "column name", column);
    checkImportEmpty(third_datum, third);

    _columns.clear();
    _addColumn(column.getString());
    if (_fieldList)
    {
        // A list the core cannot read would import the structures alone,
        // silently: it is refused instead.
        int pairs = vorzoImportParseFieldList(third.getString());
        if (pairs < 0)
            throw coreFailure(VorzoPgError("%s: %s", _importName.ptr(), vorzoGetError()));
        for (int i = 0; i < pairs; i++)
            _addColumn(vorzoImportGetColumnName(i));
    }
    else if (third.getString()[0] != 0)
        _addColumn(third.getString());

    _table.clear();
    appendQualifiedName(_table, table.getString());
    _target.readString("(", true);
    for (int i = 0; i < _columns.size(); i++)
    {
        if (i > 0)
            _target.appendString(", ", true);
        appendQuotedIdentifier(_target, _columns[i].name.ptr());
    }
    _target.appendString(")", true);
    _defineColumnTypes();
}

void VorzoImportHandler::_defineColumnTypes()
{
    POOLED_LOCAL(Array<char>, query);
    query.readString("SELECT ", true);
    // The column list without its parentheses.
    query.appendString(_target.ptr() + 1, true);
    query.resize(query.size() - 2);
    query.push(0);
    query.appendString(" FROM ", true);
    query.appendString(_table.ptr(), true);

    VorzoPgCursor cursor(query);
    cursor.next();
    for (int i = 0; i < _columns.size(); i++)
    {
        unsigned int type = cursor.getArgOid(i);
        if (type != INT4OID && type != INT8OID && type != TEXTOID && type != BYTEAOID)
            throw VorzoPgError("can not import a structure: unsupported column '%s' type; supported values: 'text', "
                               "'bytea', 'integer'",
                               _columns[i].name.ptr());
        _columns[i].type = type;
    }
}

void VorzoImportHandler::_addData(const char* text, int column)
{
    AutoPtr<ImportData> data;
    switch (_columns[column].type)
    {
    case INT4OID:
        data.reset(new ImportInt4Data());
        break;
    case INT8OID:
        data.reset(new ImportInt8Data());
        break;
    default:
        data.reset(new ImportTextData());
        break;
    }
    data->convert(text);
    _row.add(data.get());
    data.release();
}

void VorzoImportHandler::_readFailed(int column)
{
    const char* error = vorzoGetError();
    // The reader cannot go on: the failure ends the import with the kind of
    // the core's error (a record holding a zero byte is bad input).
    if (strstr(error, SIZE_EXCEEDED) != nullptr)
        throw coreFailure(ImportFatal("%s", error));
    if (column == 0)
        throw coreFailure(ImportFatal("%s: %s", _importName.ptr(), error));
    warn("%s: %s", _importName.ptr(), error);
}

void VorzoImportHandler::_insertRow(void* plan_pointer, Array<uintptr_t>& values, Array<char>& nulls)
{
    SPIPlanPtr plan = (SPIPlanPtr)plan_pointer;
    for (int i = 0; i < _columns.size(); i++)
    {
        bool has = _row[i]->hasValue();
        values[i] = has ? (Datum)_row[i]->getDatum() : (Datum)0;
        nulls[i] = has ? ' ' : 'n';
    }
    int result = 0;
    guarded<VorzoPgError>([&] { result = SPI_execute_plan(plan, (Datum*)values.ptr(), nulls.ptr(), false, 1); },
                          "can not import all the structures: SQL error: %s");
    if (result < 0)
    {
        const char* code = nullptr;
        guarded<VorzoPgError>([&] { code = SPI_result_code_string(result); }, "internal error: %s");
        warn("%s%s", "can not insert a structure into a table: ", code);
    }
}

void VorzoImportHandler::import()
{
    POOLED_LOCAL(Array<char>, statement);
    POOLED_LOCAL(Array<uintptr_t>, values);
    POOLED_LOCAL(Array<Oid>, types);
    POOLED_LOCAL(Array<char>, nulls);

    statement.readString("INSERT INTO ", true);
    statement.appendString(_table.ptr(), true);
    statement.appendString(" ", true);
    statement.appendString(_target.ptr(), true);
    statement.appendString(" VALUES (", true);
    int count = _columns.size();
    for (int i = 0; i < count; i++)
    {
        Array<char> parameter;
        VorzoPgCommon::formatText(parameter, i > 0 ? ", $%d" : "$%d", i + 1);
        statement.appendString(parameter.ptr(), true);
        types.push(_columns[i].type);
    }
    statement.appendString(")", true);
    values.clear_resize(count);
    nulls.clear_resize(count);

    // Prepared once: the values of each record are bound to the plan.
    SPIPlanPtr plan = nullptr;
    const char* text = statement.ptr();
    guarded<VorzoPgError>(
        [&] {
            plan = SPI_prepare(text, count, types.ptr());
            if (plan == NULL)
                elog(ERROR, "%s", SPI_result_code_string(SPI_result));
        },
        "can not import all the structures: SQL error: %s");

    const char* function = getFunctionName();
    int n = 0;
    while (hasNext())
    {
        checkForInterrupts();
        n++;
        guarded<VorzoPgError>(
            [&] { elog(DEBUG1, "vorzo: %s: processing data entry with index %d", function, n); },
            "internal error: can not report: %s");
        bool read = true;
        try
        {
            getNextData();
        }
        catch (ImportFatal&)
        {
            throw;
        }
        catch (Exception& e)
        {
            // A value the server refuses is a bad record; any other server
            // error (a cancel among them) is not.
            int code = serverErrorCode(e);
            if (code != 0 && ERRCODE_TO_CATEGORY(code) != ERRCODE_DATA_EXCEPTION)
                throw;
            if (strstr(e.message(), SIZE_EXCEEDED) != nullptr)
                throw VorzoPgError("%s", e.message());
            warn("%s%s", "can not import a structure: ", e.message());
            read = false;
        }
        if (read)
            _insertRow(plan, values, nulls);
        if (n % 1000 == 0)
            guarded<VorzoPgError>([&] { elog(NOTICE, "vorzo.import: %d structures processed", n); },
                                  "internal error: can not report: %s");
        // An INSERT into a table with an index of this access method binds
        // the thread to the index's own core session.
        refresh();
    }
    _row.clear();
}

VorzoImportSdfHandler::VorzoImportSdfHandler(unsigned int functionOid, const char* path, bool rdf)
    : VorzoImportHandler(functionOid), _rdf(rdf)
{
    _fieldList = true;
    setFunctionName(rdf ? "importRDF" : "importSDF");
    _setImportName(rdf ? "importRDF" : "importSDF");
    int opened = rdf ? vorzoRDFImportOpen(path) : vorzoSDFImportOpen(path);
    if (opened < 1)
        throw coreFailure(VorzoPgError("%s: %s", _importName.ptr(), vorzoGetError()));
}

VorzoImportSdfHandler::~VorzoImportSdfHandler()
{
    refresh();
    int closed = _rdf ? vorzoRDFImportClose() : vorzoSDFImportClose();
    if (closed < 0)
        reportWarning(_rdf ? "importRDF close: %s" : "importSDF close: %s", vorzoGetError());
}

bool VorzoImportSdfHandler::hasNext()
{
    int eof = _rdf ? vorzoRDFImportEOF() : vorzoSDFImportEOF();
    if (eof < 0)
        throw VorzoPgError("%s: %s", _importName.ptr(), vorzoGetError());
    return eof == 0;
}

void VorzoImportSdfHandler::getNextData()
{
    _row.clear();
    for (int i = 0; i < _columns.size(); i++)
    {
        const char* text = nullptr;
        if (i == 0)
            text = _rdf ? vorzoRDFImportGetNext() : vorzoSDFImportGetNext();
        else
            text = vorzoImportGetPropertyValue(i - 1);
        if (text == nullptr)
            _readFailed(i);
        _addData(text, i);
    }
}

VorzoImportSmilesHandler::VorzoImportSmilesHandler(unsigned int functionOid, const char* path)
    : VorzoImportHandler(functionOid)
{
    _fieldList = false;
    setFunctionName("importSMILES");
    _setImportName("importSmiles");
    if (vorzoSMILESImportOpen(path) < 1)
        throw coreFailure(VorzoPgError("%s: %s", _importName.ptr(), vorzoGetError()));
}

VorzoImportSmilesHandler::~VorzoImportSmilesHandler()
{
    refresh();
    if (vorzoSMILESImportClose() < 0)
        reportWarning("importSmiles close: %s", vorzoGetError());
}

bool VorzoImportSmilesHandler::hasNext()
{
    int eof = vorzoSMILESImportEOF();
    if (eof < 0)
        throw VorzoPgError("%s: %s", _importName.ptr(), vorzoGetError());
    return eof == 0;
}

void VorzoImportSmilesHandler::getNextData()
{
    _row.clear();
    const char* line = vorzoSMILESImportGetNext();
    if (line == nullptr)
    {
        const char* error = vorzoGetError();
        if (strstr(error, SIZE_EXCEEDED) != nullptr)
            throw coreFailure(ImportFatal("%s", error));
        // The reader could not go on past a line it cannot read.
        throw coreFailure(ImportFatal("importSMILES: %s", error));
    }
    _addData(line, 0);
    if (_columns.size() < 2)
        return;
    const char* id = vorzoSMILESImportGetId();
    if (id == nullptr)
        warn("%s: %s", "importSMILES", "can not get smiles id");
    _addData(id, 1);
}

} // namespace vorzo_pg

namespace
{
using vorzo_pg::VorzoImportHandler;

// The frame of the three functions: the access check, then the file name,
// the importer over it, its columns and the records. A cancel that stopped
// the import is the server's to report.
template <typename Make> Datum runImport(FunctionCallInfo fcinfo, const char* entry, Make make)
{
    vorzo_pg::requireServerFileRead(entry);
    Datum args[4];
    for (int i = 0; i < 4; i++)
        args[i] = PG_ARGISNULL(i) ? (Datum)0 : PG_GETARG_DATUM(i);
    unsigned int oid = fcinfo->flinfo->fn_oid;
    vorzo_pg::AmFailure failure;
    auto body = [&]() {
        VorzoPgText file;
        checkImportNull(args[3], false, "file name", file);
        AutoPtr<VorzoImportHandler> importer(make(oid, file.getString()));
        importer->init(args[0], args[1], args[2]);
        importer->import();
    };
    if (!vorzo_pg::runAmBody(body, failure))
        vorzo_pg::raiseAmFailure(failure, entry);
    PG_RETURN_VOID();
}
} // namespace

Datum importsdf(PG_FUNCTION_ARGS)
{
    return runImport(fcinfo, "importsdf", [](unsigned int oid, const char* path) -> VorzoImportHandler* {
        return new vorzo_pg::VorzoImportSdfHandler(oid, path, false);
    });
}

Datum importrdf(PG_FUNCTION_ARGS)
{
    return runImport(fcinfo, "importrdf", [](unsigned int oid, const char* path) -> VorzoImportHandler* {
        return new vorzo_pg::VorzoImportRdfHandler(oid, path);
    });
}

Datum importsmiles(PG_FUNCTION_ARGS)
{
    return runImport(fcinfo, "importsmiles", [](unsigned int oid, const char* path) -> VorzoImportHandler* {
        return new vorzo_pg::VorzoImportSmilesHandler(oid, path);
    });
}
