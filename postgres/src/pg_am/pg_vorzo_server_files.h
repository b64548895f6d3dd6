// Files on the server and names given by callers: the access checks of the
// functions that read or write server files, whole-file reads, file writes,
// and table and column names written into SQL text as quoted identifiers.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace vorzo_pg
{

// Raise the server's ERROR (SQLSTATE 42501) unless the current user has the
// privileges of pg_read_server_files (pg_write_server_files), as the server
// asks of COPY from and to a file. They raise the server's error directly:
// call them before any object of the library exists in the call.
void requireServerFileRead(const char* function);
void requireServerFileWrite(const char* function);

// Reads the whole file at path (taken literally) into out, byte for byte.
// Failures: "scanner: null filename", "scanner: can't open file %s. Error:
// %s", a read error, or a file too large for a server value.
void readServerFile(const char* path, tarvic::Array<char>& out);

// One file on the server, created or emptied when constructed, written in
// order and closed by close(), which reports a failed flush. The destructor
// closes a file that close() did not, quietly.
class ServerFileWriter
{
public:
    explicit ServerFileWriter(const char* path);
    ~ServerFileWriter();

    ServerFileWriter(const ServerFileWriter&) = delete;
    ServerFileWriter& operator=(const ServerFileWriter&) = delete;

    void write(const char* bytes, int length);
    void writeString(const char* text);
    void close();

private:
    void _fail(const char* what);

    void* _file;
    tarvic::Array<char> _path;
};

// Appends name read as the server reads a possibly schema-qualified name
// (parts outside double quotes fold to lower case), each part quoted as an
// identifier and the parts joined by dots; a name the server cannot read
// fails with VorzoPgError.
void appendQualifiedName(tarvic::Array<char>& out, const char* name);

// Appends name quoted as one identifier, exactly as given.
void appendQuotedIdentifier(tarvic::Array<char>& out, const char* name);

} // namespace vorzo_pg
