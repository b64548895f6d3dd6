// The structure-file importers: an SD, RD or SMILES file on the server read
// record by record through the core, each record inserted into a table by
// one parametrised INSERT whose values are bound, never written into the
// statement.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/obj_array.h"
#include "base/ptr_array.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_core/vorzo_pg_session_handler.h"

namespace vorzo_pg
{

class VorzoImportHandler : public VorzoPgCommon::VorzoSessionHandler
{
public:
    // Opens the call's core session and connects to SPI.
    explicit VorzoImportHandler(unsigned int functionOid);
    // Empties the row, disconnects and ends the session.
    ~VorzoImportHandler() override;

    // Takes the table, the structure column and the third argument (the
    // field list, or the id column of a SMILES import), then fixes the
    // columns and their types.
    void init(uintptr_t table, uintptr_t column, uintptr_t third);
    // Reads the file to its end, one INSERT per record.
    void import();

    virtual bool hasNext() = 0;
    virtual void getNextData() = 0;

protected:
    struct ImportColumn
    {
        tarvic::Array<char> name;
        unsigned int type;
    };

    class ImportData
    {
    public:
        virtual ~ImportData()
        {
        }
        // The value as a server datum, or 0 with no value.
        virtual uintptr_t getDatum() = 0;
        // Sets the value from the record's text (null: no value).
        virtual void convert(const char* text) = 0;
        virtual bool hasValue() const = 0;
    };
    class ImportTextData;
    class ImportInt4Data;
    class ImportInt8Data;

    // Makes the value of column i from text and appends it to the row.
    void _addData(const char* text, int column);
    // The failure of a core read of column i: an oversized record ends the
    // import, an unreadable structure text too (the reader could not go
    // on), a missing data item is a WARNING and no value.
    void _readFailed(int column);
    // The name in the importer's own messages.
    void _setImportName(const char* name);

    bool _fieldList;
    tarvic::Array<char> _importName;
    tarvic::ObjArray<ImportColumn> _columns;
    tarvic::PtrArray<ImportData> _row;

private:
    void _addColumn(const char* name);
    // Binds the row's values (SQL NULL where a value has none) to the
    // prepared INSERT and runs it.
    void _insertRow(void* plan, tarvic::Array<uintptr_t>& values, tarvic::Array<char>& nulls);
    void _defineColumnTypes();

    // "table" (quoted) and "(column, ...)" with each column quoted.
    tarvic::Array<char> _table;
    tarvic::Array<char> _target;
    bool _connected;
};

class VorzoImportSdfHandler : public VorzoImportHandler
{
public:
    VorzoImportSdfHandler(unsigned int functionOid, const char* path, bool rdf);
    ~VorzoImportSdfHandler() override;
    bool hasNext() override;
    void getNextData() override;

private:
    bool _rdf;
};

class VorzoImportRdfHandler : public VorzoImportSdfHandler
{
public:
    VorzoImportRdfHandler(unsigned int functionOid, const char* path) : VorzoImportSdfHandler(functionOid, path, true)
    {
    }
};

class VorzoImportSmilesHandler : public VorzoImportHandler
{
public:
    VorzoImportSmilesHandler(unsigned int functionOid, const char* path);
    ~VorzoImportSmilesHandler() override;
    bool hasNext() override;
    void getNextData() override;
};

} // namespace vorzo_pg
