// AutoLoaderInput: what the format-detecting loaders of molecules and
// reactions share: their input (the caller's scanner or an owned one over
// bytes), the look-ahead at its first bytes, the tests for a compact
// container and for an XML element, and the gzip step, which unwraps one
// layer into a nested loader of the same kind within the depth and
// inflated-size limits. Loader is the loader class itself; its Error
// class reports the limits.
#pragma once

#include "base/array.h"
#include "io/gzip_scanner.h"
#include "io/scanner.h"
#include "molecule/structure_limits.h"

namespace tarvic
{

template <typename Loader> class AutoLoaderInput
{
public:
    // Gzip layers unwrapped at most, and the bytes all layers of one value
    // may inflate to together: what one structure within the size limit
    // takes, so that a short value cannot fill the memory.
    static constexpr int MAX_GZIP_DEPTH = 4;
    static constexpr int MAX_INFLATED_SIZE = MAX_STRUCTURE_INFLATED_BYTES;

    AutoLoaderInput(const AutoLoaderInput&) = delete;
    AutoLoaderInput& operator=(const AutoLoaderInput&) = delete;

protected:
    // Reads the caller's scanner from its current position; not owned.
    explicit AutoLoaderInput(Scanner& scanner) : _scanner(&scanner), _own_scanner(false), _gzip_depth(0), _inflated_before(0)
    {
    }

    // An owned scanner over the array's bytes or the zero-terminated text,
    // which must outlive the loader.
    explicit AutoLoaderInput(const Array<char>& arr)
        : _scanner(new BufferScanner(arr)), _own_scanner(true), _gzip_depth(0), _inflated_before(0)
    {
    }

    explicit AutoLoaderInput(const char* str) : _scanner(new BufferScanner(str)), _own_scanner(true), _gzip_depth(0), _inflated_before(0)
    {
    }

    ~AutoLoaderInput()
    {
        if (_own_scanner)
            delete _scanner;
    }

    // Reads n bytes into buf and seeks back; false when fewer remain.
    bool _peek(int n, char* buf)
    {
        long long pos = _scanner->tell();
        long long len = _scanner->length();
        if (len - pos < n)
            return false;
        _scanner->readCharsFix(n, buf);
        _scanner->seek(pos, SEEK_SET);
        return true;
    }

    // True when the input starts with a compact container whose first three
    // bytes check_version accepts. Four bytes at least, although three are
    // compared: a container is never shorter.
    bool _startsWithContainer(bool (*check_version)(const char*))
    {
        char magic[3];
        return _scanner->length() >= 4 && _peek(3, magic) && check_version(magic);
    }

    // True, at the element's start tag, when the text after blanks is markup
    // holding start_tag; otherwise false at the position as it was.
    bool _findElement(const char* start_tag)
    {
        long long pos = _scanner->tell();
        _scanner->skipSpace();
        if (_scanner->lookNext() != '<' || !_scanner->findWord(start_tag))
        {
            _scanner->seek(pos, SEEK_SET);
            return false;
        }
        return true;
    }

    // When the input starts with the gzip magic, inflates it and hands a
    // nested loader over the inflated bytes to load(nested), which gives it
    // the options its readers take and loads the structure. True when the
    // step applied.
    template <typename Load> bool _unwrapGzip(Load load)
    {
        char magic[2];
        if (_scanner->length() < 2 || !_peek(2, magic) || !GZipScanner::isMagic(magic))
            return false;
        // Each layer is a nested loader: a stream that inflates to itself
        // would otherwise nest without end.
        if (_gzip_depth >= MAX_GZIP_DEPTH)
            throw typename Loader::Error("gzip data nested too deeply");

        // A plain array: the inflated text is given back when the value is
        // read, not kept in a scratch pool.
        Array<char> inflated;
        _inflateBounded(*_scanner, inflated, MAX_INFLATED_SIZE - _inflated_before);

        Loader nested(inflated);
        AutoLoaderInput& layer = nested;
        layer._gzip_depth = _gzip_depth + 1;
        layer._inflated_before = _inflated_before + inflated.size();
        load(nested);
        return true;
    }

    // The gzip stream at the scanner's position, inflated into out; more
    // than limit bytes are an error.
    static void _inflateBounded(Scanner& scanner, Array<char>& out, int limit)
    {
        GZipScanner gzip(scanner);
        if (!gzip.readAllBounded(out, limit))
            throw typename Loader::Error(
                "gzip data inflates beyond %d bytes, the most a structure within the limit of %d atoms takes",
                MAX_INFLATED_SIZE, MAX_STRUCTURE_ATOMS);
    }

    Scanner* _scanner;

private:
    bool _own_scanner;
    // Gzip layers already unwrapped around this loader's input.
    int _gzip_depth;
    // Bytes the enclosing gzip layers inflated to.
    int _inflated_before;
};

} // namespace tarvic
