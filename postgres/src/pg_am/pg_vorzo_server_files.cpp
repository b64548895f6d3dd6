// Server files through the server's own file handles (closed by the server
// too if a transaction aborts while one is open), their access checks, and
// caller names made into quoted identifiers.
#include "pg_am/pg_vorzo_server_files.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_interrupts.h"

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

// The SQLSTATE the server gives a failed file call of the same errno: a
// file or directory that does not exist 58P01 (undefined_file), a
// directory where a file belongs, or a file where a directory does, 42809
// (wrong_object_type), a file or directory the server may not open 42501
// (insufficient_privilege); 0 (XX000) for any other.
int fileErrorCode(int error)
{
    switch (error)
    {
    case ENOENT:
        return ERRCODE_UNDEFINED_FILE;
    case EISDIR:
    case ENOTDIR:
        return ERRCODE_WRONG_OBJECT_TYPE;
    case EACCES:
    case EPERM:
        return ERRCODE_INSUFFICIENT_PRIVILEGE;
    default:
        return 0;
    }
}

// The error e carrying the SQLSTATE of errno error.
template <typename E> E fileError(E e, int error)
{
    e.setCode(fileErrorCode(error));
    return e;
}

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

// What a file that is not a regular one is, as a message names it.
const char* specialFileKind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

// An open that never waits (O_NONBLOCK: the open of a FIFO would wait for
// a writer, where no cancel reaches the process) through the server's file
// handles, which the server also closes when a transaction aborts.
int openTransientFile(const char* path, int flags, int& error)
{
    int fd = -1;
    vorzo_pg::guarded<VorzoPgError>(
        [&] {
            fd = OpenTransientFile(path, flags);
            error = errno;
        },
        "internal error: can not open a file: %s");
    return fd;
}

void closeTransientFile(int fd) noexcept
{
    try
    {
        vorzo_pg::guarded<VorzoPgError>([&] { CloseTransientFile(fd); }, "%s");
    }
    catch (...)
    {
    }
}

// The largest file a value holds, and the bytes read between two looks at
// the server's cancel and timeout requests.
const long long MAX_FILE_VALUE = (long long)MaxAllocSize - VARHDRSZ;
const int READ_CHUNK = 1 << 20;

[[noreturn]] void throwReadError(const char* path)
{
    int error = errno;
    throw fileError(ScannerError("can't read file %s. Error: %s", path, strerror(error)), error);
}

// Up to length bytes of the file into out; 0 at its end.
long long readSome(int fd, const char* path, char* out, long long length)
{
    while (true)
    {
        ssize_t n = read(fd, out, (size_t)length);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            throwReadError(path);
    }
}

// A server value with room for capacity bytes, in the call's memory; a
// value given is moved into it with its bytes.
struct varlena* allocateValue(struct varlena* value, long long capacity)
{
    struct varlena* made = nullptr;
    vorzo_pg::guarded<VorzoPgError>(
        [&] {
            Size size = (Size)(VARHDRSZ + capacity);
            made = (struct varlena*)(value == nullptr ? palloc(size) : repalloc(value, size));
        },
        "can not allocate memory for a file: %s");
    return made;
}

void freeValue(struct varlena* value) noexcept
{
    if (value == nullptr)
        return;
    try
    {
        vorzo_pg::guarded<VorzoPgError>([&] { pfree(value); }, "%s");
    }
    catch (...)
    {
    }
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

Datum readServerFile(const char* path)
{
    if (path == nullptr)
        throw ScannerError("null filename");
    // A name that leads to no regular file is refused unopened: an open of
    // a FIFO would let a writer that waits for a reader go on, its bytes
    // into a pipe that no one reads, and an open of a device may act on
    // the device. The file opened is looked at again below, whatever the
    // name leads to by then.
    struct stat named;
    if (stat(path, &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode))
        throw ScannerError("can't open file %s. Error: it is %s, not a file", path, specialFileKind(named.st_mode));
    int error = 0;
    // A terminal opened here never becomes the backend's own.
    int fd = openTransientFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | PG_BINARY, error);
    if (fd < 0)
        throw fileError(ScannerError("can't open file %s. Error: %s", path, strerror(error)), error);
    struct varlena* value = nullptr;
    try
    {
        // The kind is that of the file opened, whatever the name leads to
        // by now.
        struct stat info;
        if (fstat(fd, &info) != 0)
            throwReadError(path);
        if (S_ISDIR(info.st_mode))
            throw fileError(ScannerError("can't read file %s. Error: %s", path, strerror(EISDIR)), EISDIR);
        if (!S_ISREG(info.st_mode))
            throw ScannerError("can't open file %s. Error: it is %s, not a file", path, specialFileKind(info.st_mode));
        if ((long long)info.st_size > MAX_FILE_VALUE)
            throw ScannerError("file %s is too large for a value (%lld bytes)", path, (long long)info.st_size);
        // Reads of a regular file never wait: the flag only served the
        // open, and goes.
        int flags = fcntl(fd, F_GETFL);
        if (flags != -1)
            fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

        // The value takes what the file's size says; a file that grows
        // meanwhile (or one of the kernel's, whose size says 0) is read to
        // its end, within the limit of a value.
        long long capacity = (long long)info.st_size;
        value = allocateValue(nullptr, capacity);
        long long got = 0;
        while (true)
        {
            checkForInterrupts();
            if (got == capacity)
            {
                char probe = 0;
                if (readSome(fd, path, &probe, 1) == 0)
                    break;
                if (capacity == MAX_FILE_VALUE)
                    throw ScannerError("file %s is too large for a value", path);
                capacity = std::min(MAX_FILE_VALUE, std::max(2 * capacity, (long long)READ_CHUNK));
                value = allocateValue(value, capacity);
                VARDATA(value)[got++] = probe;
                continue;
            }
            long long n = readSome(fd, path, VARDATA(value) + got, std::min(capacity - got, (long long)READ_CHUNK));
            if (n == 0)
                break;
            got += n;
        }
        SET_VARSIZE(value, VARHDRSZ + got);
    }
    catch (...)
    {
        freeValue(value);
        closeTransientFile(fd);
        throw;
    }
    closeTransientFile(fd);
    return PointerGetDatum(value);
}

namespace
{
// The new file of an export not renamed yet, kept in the transaction's
// memory: when the transaction ends first (a termination ends the backend
// without unwinding the writer), its end removes the file.
struct PendingFile
{
    MemoryContextCallback callback;
    bool armed;
    char path[FLEXIBLE_ARRAY_MEMBER];
};

void removePendingFile(void* arg)
{
    PendingFile* pending = (PendingFile*)arg;
    if (!pending->armed)
        return;
    pending->armed = false;
    unlink(pending->path);
}

PendingFile* registerPendingFile(int room)
{
    PendingFile* pending = nullptr;
    vorzo_pg::guarded<VorzoPgError>(
        [&] {
            pending = (PendingFile*)MemoryContextAllocZero(TopTransactionContext, offsetof(PendingFile, path) + room);
            pending->callback.func = removePendingFile;
            pending->callback.arg = pending;
            MemoryContextRegisterResetCallback(TopTransactionContext, &pending->callback);
        },
        "internal error: can not allocate memory: %s");
    return pending;
}

// Numbers the new files of the backend; a name taken already (by a crashed
// backend of the same process id) is passed over.
int new_file_counter = 0;
const int NEW_FILE_TRIES = 100;
} // namespace

ServerFileWriter::ServerFileWriter(const char* path) : _file(nullptr), _pending(nullptr)
{
    if (path == nullptr)
        throw OutputError("null filename");
    _path.readString(path, true);
    _target.readString(path, true);
    struct stat info;
    int mode = -1;
    if (stat(path, &info) == 0)
    {
        // Only a regular file is replaced. The target itself is never
        // opened (the rows go into a new file renamed over it), so a FIFO,
        // whose open for writing would wait for a reader where no cancel
        // reaches the process, is refused without waiting, and so is a
        // device; a target swapped for one after this look is replaced.
        if (S_ISDIR(info.st_mode))
            throw fileError(OutputError("can't open file %s. Error: %s", path, strerror(EISDIR)), EISDIR);
        if (!S_ISREG(info.st_mode))
            throw OutputError("can't open file %s. Error: it is %s, not a file", path, specialFileKind(info.st_mode));
        // A link stays a link: the file it leads to is the one replaced.
        char* resolved = realpath(path, nullptr);
        if (resolved != nullptr)
        {
            _target.readString(resolved, true);
            free(resolved);
        }
        mode = (int)(info.st_mode & 07777);
    }
    const char* slash = strrchr(_target.ptr(), '/');
    Array<char> directory;
    if (slash == nullptr)
        directory.readString(".", true);
    else
    {
        int length = (int)(slash - _target.ptr());
        directory.copy(_target.ptr(), length > 0 ? length : 1);
        directory.push(0);
    }
    _openTemporary(directory.ptr(), mode);
}

void ServerFileWriter::_openTemporary(const char* directory, int mode)
{
    int room = (int)strlen(directory) + 64;
    PendingFile* pending = registerPendingFile(room);
    _pending = pending;
    for (int attempt = 0; attempt < NEW_FILE_TRIES; attempt++)
    {
        snprintf(pending->path, room, "%s/.vorzo-export-%d-%d.tmp", directory, (int)MyProcPid, ++new_file_counter);
        int error = 0;
        // Created exclusively: an existing file of that name is never
        // written.
        FILE* file = openFile(pending->path, PG_BINARY_W "x", error);
        if (file == nullptr && error == EEXIST)
            continue;
        if (file == nullptr)
            throw fileError(OutputError("can't open file %s. Error: %s", _path.ptr(), strerror(error)), error);
        pending->armed = true;
        _temporary.readString(pending->path, true);
        _file = file;
        // The mode an overwrite would have kept.
        if (mode >= 0 && fchmod(fileno(file), (mode_t)mode) != 0)
            _fail("set the mode of");
        return;
    }
    throw OutputError("can't open file %s. Error: no free name for a new file in %s", _path.ptr(), directory);
}

void ServerFileWriter::_discard() noexcept
{
    if (_temporary.size() > 0)
        unlink(_temporary.ptr());
    _temporary.clear();
    if (_pending != nullptr)
        ((PendingFile*)_pending)->armed = false;
    _pending = nullptr;
}

ServerFileWriter::~ServerFileWriter()
{
    // After an abort the server has closed the file, and the end of the
    // transaction removes the new one.
    if (serverAbandoned())
        return;
    if (_file != nullptr)
        closeFile((FILE*)_file);
    _file = nullptr;
    _discard();
}

void ServerFileWriter::_fail(const char* what)
{
    int error = errno;
    throw fileError(OutputError("can't %s file %s. Error: %s", what, _path.ptr(), strerror(error)), error);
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

void ServerFileWriter::commit()
{
    if (_file == nullptr)
        throw OutputError("file %s is closed", _path.ptr());
    FILE* file = (FILE*)_file;
    _file = nullptr;
    int error = closeFile(file);
    if (error != 0)
        throw fileError(OutputError("can't close file %s. Error: %s", _path.ptr(), strerror(error)), error);
    if (rename(_temporary.ptr(), _target.ptr()) != 0)
        _fail("replace");
    _temporary.clear();
    _discard();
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
