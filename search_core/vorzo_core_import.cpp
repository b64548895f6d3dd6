// Structure-file import functions of the core's C interface: the field list
// that maps record properties to columns, the SD, RD and SMILES file readers
// of a session, and the name carried by a structure text.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "search_core/vorzo_core.h"
#include "search_core/vorzo_import.h"

using namespace tarvic;
using vorzo_core::VorzoCore;
using vorzo_core::VorzoError;
using vorzo_core::vorzoFrame;

namespace
{
// Space, HT, LF, VT, FF, CR: the white space of the texts read here, in
// ASCII whatever the backend's locale.
bool isSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

const char* const FIELD_DELIMITERS = " \t\n\v\f\r,";

// The SD, RD and SMILES imports share the session's one file reader, so
// opening or closing any of them closes them all: a reader left over a freed
// file reader would read freed memory.
void closeImports(VorzoCore& self)
{
    self.sdf_loader.free();
    self.rdf_loader.free();
    self.smiles_scanner = nullptr;
    self.gz_scanner.reset(nullptr);
    self.file_scanner.free();
}

bool deniedAccess(int error)
{
    return error == EACCES || error == EPERM;
}

// Whether the process may open the file for reading: opened and closed at
// once, without waiting, so that the refusal is told apart from what the
// file reader's own open may fail with.
int readAccessError(const char* path)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    close(fd);
    return 0;
}

// The kind of a failure to open a file to import: a path that names
// nothing, a directory or a path through something that is not one, a file
// the process may not read; VORZO_ERROR_OTHER for the rest (a loop of
// symbolic links, a name too long, a socket).
int openErrorKind(int error)
{
    if (error == ENOENT)
        return VORZO_ERROR_NO_FILE;
    if (error == EISDIR || error == ENOTDIR)
        return VORZO_ERROR_NOT_A_FILE;
    if (deniedAccess(error))
        return VORZO_ERROR_NO_ACCESS;
    return VORZO_ERROR_OTHER;
}

// Every path is tried before the file reader opens it, so that a failure
// is reported with its kind and the file's name, never taken for bad data
// in the file: a directory (which the file reader would open and then fail
// to read), and each other path the process cannot open at once. A FIFO
// is refused unopened: the reader's open would wait for a writer that may
// never come, where no cancel reaches it.
void checkImportPath(const char* path)
{
    struct stat info;
    int error = 0;
    if (stat(path, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (S_ISFIFO(info.st_mode))
        throw VorzoError("can't open file %s. Error: it is a FIFO, not a file", path);
    else
        error = readAccessError(path);
    if (error == 0)
        return;
    int kind = openErrorKind(error);
    if (kind == VORZO_ERROR_OTHER)
        throw VorzoError("can't open file %s. Error: %s", path, strerror(error));
    Scanner::Error failure("can't open file %s. Error: %s", path, strerror(error));
    vorzo_core::markErrorKind(failure, kind);
    throw failure;
}

FileScanner& openFile(VorzoCore& self, const char* path)
{
    closeImports(self);
    if (path == nullptr)
        throw VorzoError("no file name given");
    checkImportPath(path);
    // The name is used as given: it never becomes a format.
    return self.file_scanner.create(ENCODING_UTF8, path);
}

Scanner& smilesScanner(VorzoCore& self)
{
    if (self.smiles_scanner == nullptr)
        throw VorzoError("SMILES import wasn't initialized");
    return *self.smiles_scanner;
}

StringPool& importList(Obj<StringPool>& pool)
{
    if (pool.get() == nullptr)
        throw VorzoError("vorzo import list has not been parsed yet");
    return pool.ref();
}

// One pair of the field list: a data item's name, blanks, a column name,
// and the blanks after it. A name alone, or an empty one (a comma where a
// name belongs), is refused.
void readFieldPair(Scanner& scanner, Array<char>& property, Array<char>& column)
{
    scanner.readWord(property, FIELD_DELIMITERS);
    scanner.skipSpace();
    // The words end in their zero byte.
    if (property.size() <= 1)
        throw VorzoError("importParseFieldList(): the list takes pairs of field and column: a field name is missing");
    column.clear();
    if (!scanner.isEOF())
        scanner.readWord(column, FIELD_DELIMITERS);
    scanner.skipSpace();
    if (column.size() <= 1)
        throw VorzoError("importParseFieldList(): the list takes pairs of field and column: field \"%s\" has no column",
                         property.ptr());
}

// The record as a C string for the server, which takes it as one: a record
// holding a zero byte would reach it cut short there, another structure.
const char* zeroTerminated(Array<char>& data)
{
    if (data.size() > 0 && memchr(data.ptr(), 0, data.size()) != nullptr)
    {
        // Bad input in the file, not a failure of the core.
        VorzoError failure("the record holds a zero byte");
        markErrorKind(failure, VORZO_ERROR_INPUT);
        throw failure;
    }
    data.push(0);
    return data.ptr();
}
} // namespace

namespace vorzo_core
{

void vorzoGetName(Scanner& scanner, Array<char>& name)
{
    name.clear();
    if (scanner.isEOF())
        return;
    if (!Scanner::isSingleLine(scanner))
    {
        scanner.readLine(name, false);
        // The first line of an rxnfile is its header; the name follows.
        if (name.size() > 3 && strncmp(name.ptr(), "$RXN", 4) == 0)
            scanner.readLine(name, false);
        return;
    }

    POOLED_LOCAL(Array<char>, line);
    scanner.readLine(line, false);
    int length = line.size();
    int start = 0;
    const char* bar = (const char*)memchr(line.ptr(), '|', length);
    if (bar != nullptr)
    {
        int first = (int)(bar - line.ptr());
        const char* second = (const char*)memchr(bar + 1, '|', length - first - 1);
        if (second != nullptr)
            start = (int)(second - line.ptr()) + 1;
    }
    int i = start;
    // The structure's word and the one white-space character after it.
    while (i < length)
        if (isSpace(line[i++]))
            break;
    while (i < length && isSpace(line[i]))
        i++;
    if (i < length)
        name.copy(line.ptr() + i, length - i);
}

int smilesLineIdOffset(const char* line, int length)
{
    int i = 0;
    while (i < length && isSpace(line[i]))
        i++;
    while (i < length)
        if (isSpace(line[i++]))
            break;
    while (i < length && isSpace(line[i]))
        i++;
    if (i < length && line[i] == '|')
    {
        i++;
        while (i < length)
            if (line[i++] == '|')
                break;
        while (i < length && isSpace(line[i]))
            i++;
    }
    return i < length ? i : -1;
}

} // namespace vorzo_core

extern "C" int vorzoImportParseFieldList(const char* fields)
{
    return vorzoFrame(-1, [fields](VorzoCore& self) {
        StringPool& properties = self.import_properties.recreate();
        StringPool& columns = self.import_columns.recreate();
        BufferScanner scanner(fields != nullptr ? fields : "");
        POOLED_LOCAL(Array<char>, property);
        POOLED_LOCAL(Array<char>, column);
        int count = 0;
        // The list is the caller's option text: every fault of it is one.
        return vorzo_core::withErrorKind(VORZO_ERROR_OPTION, [&] {
            scanner.skipSpace();
            while (!scanner.isEOF())
            {
                readFieldPair(scanner, property, column);
                properties.add(property.ptr());
                columns.add(column.ptr());
                count++;
                if (scanner.isEOF())
                    break;
                if (scanner.readChar() != ',')
                    throw VorzoError("importParseFieldList(): comma expected");
                scanner.skipSpace();
            }
            return count;
        });
    });
}

extern "C" const char* vorzoImportGetColumnName(int i)
{
    return vorzoFrame<const char*>("", [i](VorzoCore& self) { return (const char*)importList(self.import_columns).at(i); });
}

extern "C" const char* vorzoImportGetPropertyName(int i)
{
    return vorzoFrame<const char*>("", [i](VorzoCore& self) {
        return (const char*)importList(self.import_properties).at(i);
    });
}

namespace
{

// The value of a data item of the record the loader read last; a record
// without it is told by its number (from 1) and the item's name.
template <typename Loader> const char* recordItem(Loader& loader, const char* name)
{
    if (!loader.properties.contains(name))
        throw VorzoError("record %d has no data item %s", loader.currentNumber(), name);
    return loader.properties.at(name);
}

} // namespace

extern "C" const char* vorzoImportGetPropertyValue(int i)
{
    return vorzoFrame<const char*>(nullptr, [i](VorzoCore& self) {
        const char* name = importList(self.import_properties).at(i);
        if (self.sdf_loader.get() != nullptr)
            return recordItem(self.sdf_loader.ref(), name);
        if (self.rdf_loader.get() != nullptr)
            return recordItem(self.rdf_loader.ref(), name);
        throw VorzoError("vorzo import has not been initialized yet");
    });
}

extern "C" int vorzoSDFImportOpen(const char* path)
{
    return vorzoFrame(-1, [path](VorzoCore& self) {
        FileScanner& file = openFile(self, path);
        self.sdf_loader.create(file);
        return 1;
    });
}

extern "C" int vorzoSDFImportClose(void)
{
    return vorzoFrame(-1, [](VorzoCore& self) {
        closeImports(self);
        return 0;
    });
}

extern "C" int vorzoSDFImportEOF(void)
{
    return vorzoFrame(-1, [](VorzoCore& self) { return self.sdf_loader.ref().isEOF() ? 1 : 0; });
}

extern "C" const char* vorzoSDFImportGetNext(void)
{
    return vorzoFrame<const char*>(nullptr, [](VorzoCore& self) {
        profilingTimerStart(read_timer, "sdf_loader.readNext");
        SdfLoader& loader = self.sdf_loader.ref();
        loader.readNext();
        return zeroTerminated(loader.data);
    });
}

extern "C" const char* vorzoSDFImportGetProperty(const char* name)
{
    return vorzoFrame<const char*>(nullptr, [name](VorzoCore& self) {
        SdfLoader& loader = self.sdf_loader.ref();
        if (name == nullptr)
            throw VorzoError("property name is null");
        return loader.properties.at(name);
    });
}

extern "C" int vorzoRDFImportOpen(const char* path)
{
    return vorzoFrame(-1, [path](VorzoCore& self) {
        FileScanner& file = openFile(self, path);
        self.rdf_loader.create(file);
        return 1;
    });
}

extern "C" int vorzoRDFImportClose(void)
{
    return vorzoFrame(-1, [](VorzoCore& self) {
        closeImports(self);
        return 0;
    });
}

extern "C" int vorzoRDFImportEOF(void)
{
    return vorzoFrame(-1, [](VorzoCore& self) { return self.rdf_loader.ref().isEOF() ? 1 : 0; });
}

extern "C" const char* vorzoRDFImportGetNext(void)
{
    return vorzoFrame<const char*>(nullptr, [](VorzoCore& self) {
        RdfLoader& loader = self.rdf_loader.ref();
        loader.readNext();
        return zeroTerminated(loader.data);
    });
}

extern "C" const char* vorzoRDFImportGetProperty(const char* name)
{
    return vorzoFrame<const char*>(nullptr, [name](VorzoCore& self) {
        RdfLoader& loader = self.rdf_loader.ref();
        if (name == nullptr)
            throw VorzoError("property name is null");
        return loader.properties.at(name);
    });
}

extern "C" int vorzoSMILESImportOpen(const char* path)
{
    return vorzoFrame(-2, [path](VorzoCore& self) {
        FileScanner& file = openFile(self, path);
        try
        {
            char magic[2];
            file.readCharsFix(2, magic);
            file.seek(0, SEEK_SET);
            if ((unsigned char)magic[0] == 0x1F && (unsigned char)magic[1] == 0x8B)
            {
                self.gz_scanner.reset(new GZipScanner(file));
                self.smiles_scanner = self.gz_scanner.get();
            }
            else
                self.smiles_scanner = &file;
        }
        catch (...)
        {
            closeImports(self);
            throw;
        }
        return 1;
    });
}

extern "C" int vorzoSMILESImportClose(void)
{
    return vorzoFrame(-1, [](VorzoCore& self) {
        closeImports(self);
        return 0;
    });
}

extern "C" int vorzoSMILESImportEOF(void)
{
    return vorzoFrame(-2, [](VorzoCore& self) { return smilesScanner(self).isEOF() ? 1 : 0; });
}

extern "C" const char* vorzoSMILESImportGetNext(void)
{
    return vorzoFrame<const char*>(nullptr, [](VorzoCore& self) {
        smilesScanner(self).readLine(self.buffer, false);
        return zeroTerminated(self.buffer);
    });
}

extern "C" const char* vorzoSMILESImportGetId(void)
{
    return vorzoFrame<const char*>(nullptr, [](VorzoCore& self) -> const char* {
        smilesScanner(self);
        // The line ends in its zero byte; before the first line the buffer
        // may hold anything else, or nothing.
        int length = self.buffer.size() > 0 ? self.buffer.size() - 1 : 0;
        int offset = vorzo_core::smilesLineIdOffset(self.buffer.ptr(), length);
        return offset < 0 ? nullptr : self.buffer.ptr() + offset;
    });
}

extern "C" const char* vorzoGetNameCore(const char* data, int length)
{
    return vorzoFrame<const char*>(nullptr, [data, length](VorzoCore& self) {
        BufferScanner scanner(data != nullptr && length > 0 ? data : "", data != nullptr && length > 0 ? length : 0);
        vorzo_core::vorzoGetName(scanner, self.buffer);
        self.buffer.push(0);
        return (const char*)self.buffer.ptr();
    });
}
