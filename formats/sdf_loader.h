// SdfLoader: splits an SD file, plain or gzip-compressed, into records. Each
// record is its text (a molfile followed by its data items, as they stand in
// the file) and its data items by name; the start of every record read is
// kept, so records can be counted and read again by index.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/properties_map.h"
#include "io/scanner.h"

namespace tarvic
{

class SdfLoader
{
private:
    // Before the scratch members, which include data and properties.
    LOCAL_POOL_DECLARE();

public:
    TARVIC_DECLARE_ERROR(Error, Exception, "SDF loader");

    // Input that starts with the gzip magic 1F 8B is inflated on the way. The
    // scanner must outlive the loader.
    explicit SdfLoader(Scanner& scanner);
    ~SdfLoader();

    SdfLoader(const SdfLoader&) = delete;
    SdfLoader& operator=(const SdfLoader&) = delete;

    // True when no record is left. White space before the next record is
    // consumed here and becomes the front of that record's text.
    bool isEOF();
    void readNext();
    // Number of records in the whole input; the next readNext reads the
    // record it would have read before.
    int count();
    // Reads the record with that index, counted from 0.
    void readAt(int index);
    long long tell();
    // Index of the next record: i + 1 after record i was read.
    int currentNumber();

    // Largest record text accepted.
    static constexpr int MAX_DATA_SIZE = 10485760;

    // Text of the current record, lines ended by "\n"; not zero-terminated.
    Array<char>& data;
    // Data items of the current record in file order.
    PropertiesMap& properties;

private:
    void _readRecordText(Array<char>& line);
    void _readDataSection(Array<char>& line);
    void _writeLine(const Array<char>& line);
    void _checkSize();
    // Where the pending record starts: the pre-read white space belongs to it.
    long long _position();
    void _seekTo(long long position);

    Scanner* _scanner;
    bool _own_scanner;
    Array<long long>& _offsets;
    Array<char>& _preread;
    int _current_number;
    long long _max_offset;
};

} // namespace tarvic
