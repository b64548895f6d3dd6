// Server files through the server's own file handles (closed by the server
// too if a transaction aborts while one is open), their access checks, and
// caller names made into quoted identifiers.
#include "pg_am/pg_vorzo_server_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"

extern "C" {
#include "catalog/pg_authid.h"
#include "nodes/pg_list.h"
#include "nodes/value.h"
#include "storage/fd.h"
#include "utils/acl.h"
#include "utils/regproc.h"
}

using namespace tarvic;

namespace
{
// The messages of the toolkit's file streams, which callers know.
TARVIC_DECLARE_ERROR(ScannerError, tarvic::Exception, "scanner");
TARVIC_DECLARE_ERROR(OutputError, tarvic::Exception, "output");

void requireRole(Oid role, const char* role_name, const char* function, const char* action)
{
    if (has_privs_of_role(GetUserId(), role))
        return;
    ereport(ERROR, (errcode(ERRCODE_INSUFFICIENT_PRIVILEGE),
                    errmsg("permission denied to %s server files with %s", action, function),
                    errdetail("Only roles with privileges of the \"%s\" role may %s files on the server.", role_name,
                              action)));
}

FILE* openFile(const char* path, const char* mode, int& error)
{
    FILE* file = nullptr;
    vorzo_pg::guarded<VorzoPgError>(
        [&] {
            file = AllocateFile(path, mode);
            error = errno;
        },
        "internal error: can not open a file: %s");
    return file;
}

// FreeFile's result: 0, or the errno of a failed flush or close.
int closeFile(FILE* file) noexcept
{
    int result = 0;
    try
    {
        vorzo_pg::guarded<VorzoPgError>(
            [&] {
                if (FreeFile(file) != 0)
                    result = errno != 0 ? errno : EIO;
            },
            "%s");
    }
    catch (...)
    {
        result = EIO;
    }
    return result;
}
} // namespace

namespace vorzo_pg
{

void requireServerFileRead(const char* function)
{
    requireRole(ROLE_PG_READ_SERVER_FILES, "pg_read_server_files", function, "read");
}

void requireServerFileWrite(const char* function)
{
    requireRole(ROLE_PG_WRITE_SERVER_FILES, "pg_write_server_files", function, "write");
}

void readServerFile(const char* path, Array<char>& out)
{
    out.clear();
    if (path == nullptr)
        throw ScannerError("null filename");
    int error = 0;
    FILE* file = openFile(path, PG_BINARY_R, error);
    if (file == nullptr)
        throw ScannerError("can't open file %s. Error: %s", path, strerror(error));
    try
    {
        // The size is known up front so that the array takes exactly what
        // the file holds; a file that grows meanwhile is read to its end.
        struct stat info;
        long long expected = 0;
        if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode))
            expected = (long long)info.st_size;
        const long long limit = (long long)MaxAllocSize - VARHDRSZ;
        if (expected > limit)
            throw ScannerError("file %s is too large for a value (%lld bytes)", path, expected);
        if (expected > 0)
            out.reserve((int)expected);
        char chunk[65536];
        while (true)
        {
            size_t n = fread(chunk, 1, sizeof(chunk), file);
            if (n > 0)
            {
                if ((long long)out.size() + (long long)n > limit)
                    throw ScannerError("file %s is too large for a value", path);
                out.concat(chunk, (int)n);
            }
            if (n < sizeof(chunk))
            {
                if (ferror(file))
                    throw ScannerError("can't read file %s. Error: %s", path, strerror(errno));
                break;
            }
        }
    }
    catch (...)
    {
        closeFile(file);
        throw;
    }
    closeFile(file);
}

ServerFileWriter::ServerFileWriter(const char* path) : _file(nullptr)
{
    if (path == nullptr)
        throw OutputError("null filename");
    _path.readString(path, true);
    int error = 0;
    FILE* file = openFile(path, PG_BINARY_W, error);
    if (file == nullptr)
        throw OutputError("can't open file %s. Error: %s", path, strerror(error));
    _file = file;
}

ServerFileWriter::~ServerFileWriter()
{
    if (_file != nullptr && !serverAbandoned())
        closeFile((FILE*)_file);
    _file = nullptr;
}

void ServerFileWriter::_fail(const char* what)
{
    int error = errno;
    throw OutputError("can't %s file %s. Error: %s", what, _path.ptr(), strerror(error));
}

void ServerFileWriter::write(const char* bytes, int length)
{
    if (length <= 0)
        return;
    if (_file == nullptr)
        throw OutputError("file %s is closed", _path.ptr());
    if (fwrite(bytes, 1, (size_t)length, (FILE*)_file) != (size_t)length)
        _fail("write");
}

void ServerFileWriter::writeString(const char* text)
{
    if (text != nullptr)
        write(text, (int)strlen(text));
}

void ServerFileWriter::close()
{
    if (_file == nullptr)
        return;
    FILE* file = (FILE*)_file;
    _file = nullptr;
    int error = closeFile(file);
    if (error != 0)
        throw OutputError("can't close file %s. Error: %s", _path.ptr(), strerror(error));
}

void appendQualifiedName(Array<char>& out, const char* name)
{
    if (out.size() > 0 && out.top() == 0)
        out.resize(out.size() - 1);
    const char* text = name != nullptr ? name : "";
    guarded<VorzoPgError>(
        [&] {
            List* parts = stringToQualifiedNameList(text);
            ListCell* cell;
            bool first = true;
            foreach (cell, parts)
            {
                const char* quoted = quote_identifier(strVal(lfirst(cell)));
                if (!first)
                    out.push('.');
                out.concat(quoted, (int)strlen(quoted));
                first = false;
            }
        },
        "can not read the name \"%s\": %s", text);
    out.push(0);
}

void appendQuotedIdentifier(Array<char>& out, const char* name)
{
    if (out.size() > 0 && out.top() == 0)
        out.resize(out.size() - 1);
    const char* text = name != nullptr ? name : "";
    const char* quoted = nullptr;
    guarded<VorzoPgError>([&] { quoted = quote_identifier(text); }, "internal error: can not quote a name: %s");
    out.concat(quoted, (int)strlen(quoted));
    out.push(0);
}

} // namespace vorzo_pg
