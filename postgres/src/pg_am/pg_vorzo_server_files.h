// Files on the server and names given by callers: the access checks of the
// functions that read or write server files, whole-file reads, file writes,
// and table and column names written into SQL text as quoted identifiers.
#pragma once

#include <cstdint>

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

// Reads the whole regular file at path (taken literally) into a new server
// value in the call's memory (text and bytea share the form), byte for byte,
// and returns it. A name that leads to a FIFO, a device or a socket is
// refused unopened (XX000, "it is a FIFO, not a file"); the open never
// waits, and the file opened is refused too unless it is a regular file; a
// file larger than a value is refused before anything is read;
// a cancel or statement timeout is answered between reads (VorzoPgError,
// which the entry point reports as the server's cancel). Failures:
// "scanner: null filename", "scanner: can't open file %s. Error: %s", a
// read error, or a file too large for a server value. A path that names
// nothing carries the SQLSTATE 58P01, a directory 42809, a file the server
// may not open 42501, as the server's own file reads give them.
uintptr_t readServerFile(const char* path);

// One file on the server, written whole or not at all: the bytes go into a
// new file of a unique name in the target's directory (created exclusively,
// with the mode the target has, or that a new file gets), which commit()
// closes, reporting a failed flush, and renames over the target. Until
// then an existing target is untouched; a writer destroyed uncommitted,
// or a transaction that ends before the commit, removes the new file. A
// target that exists and is not a regular file is refused unopened: a
// directory with 42809, a FIFO or a device with XX000 ("it is a FIFO, not
// a file"). Failures to open, write or replace carry the SQLSTATE of
// readServerFile's for the same cause (a missing directory 58P01).
class ServerFileWriter
{
public:
    explicit ServerFileWriter(const char* path);
    ~ServerFileWriter();

    ServerFileWriter(const ServerFileWriter&) = delete;
    ServerFileWriter& operator=(const ServerFileWriter&) = delete;

    void write(const char* bytes, int length);
    void writeString(const char* text);
    void commit();

private:
    void _fail(const char* what);
    void _openTemporary(const char* directory, int mode);
    void _discard() noexcept;

    void* _file;
    // The path the caller gave, for messages, and the file the rename
    // replaces (the path with symbolic links resolved).
    tarvic::Array<char> _path;
    tarvic::Array<char> _target;
    // The new file, empty once renamed.
    tarvic::Array<char> _temporary;
    // Server memory that removes the new file when the transaction ends
    // first (a termination, an error raised past this layer).
    void* _pending;
};

// Appends name read as the server reads a possibly schema-qualified name
// (parts outside double quotes fold to lower case), each part quoted as an
// identifier and the parts joined by dots; a name the server cannot read
// fails with VorzoPgError.
void appendQualifiedName(tarvic::Array<char>& out, const char* name);

// Appends name quoted as one identifier, exactly as given.
void appendQuotedIdentifier(tarvic::Array<char>& out, const char* name);

} // namespace vorzo_pg
