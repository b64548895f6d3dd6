// RdfLoader: splits an RD file, plain or gzip-compressed, into records. A
// record starts at a "$MFMT" (molecule) or "$RFMT" (reaction) line; its text
// is the molfile or rxnfile that follows, its data items the "$DTYPE" /
// "$DATUM" pairs after it, and the registry numbers of its header become the
// items "internal-regno" and "external-regno". The start of every record read
// is kept, so records can be counted and read again by index.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/properties_map.h"
#include "io/scanner.h"

namespace tarvic
{

class RdfLoader
{
private:
    // Before the scratch members, which include data and properties.
    LOCAL_POOL_DECLARE();

public:
    TARVIC_DECLARE_ERROR(Error, Exception, "RDF loader");

    // Input that starts with the gzip magic 1F 8B is inflated on the way. The
    // scanner must outlive the loader.
    explicit RdfLoader(Scanner& scanner);
    ~RdfLoader();

    RdfLoader(const RdfLoader&) = delete;
    RdfLoader& operator=(const RdfLoader&) = delete;

    // True when no record is left. The header line read ahead by the last
    // record counts as input left.
    bool isEOF();
    void readNext();
    // Number of records in the whole input; the next readNext reads the
    // record it would have read before.
    int count();
    // Reads the record with that index, counted from 0, with the registry
    // numbers of its own header line.
    void readAt(int index);
    long long tell();
    // Index of the next record: i + 1 after record i was read.
    int currentNumber();

    // Largest record accepted: its text together with its data items.
    static constexpr int MAX_DATA_SIZE = 104857600;

    // Text of the current record, lines ended by "\n"; not zero-terminated.
    Array<char>& data;
    // Data items and registry numbers of the current record in file order.
    PropertiesMap& properties;

private:
    // True when _line is at least as long as the prefix and begins with it.
    bool _startsWith(const char* prefix);
    // Clears line; false at the end of the input, else reads one line,
    // zero-terminated.
    bool _readLine(Scanner& scanner, Array<char>& line);
    // Reads the next line into _line and notes where it started.
    bool _nextLine();
    // Registry keywords of _line and the words after them; with
    // first_word_only, false at once unless the first word is one.
    bool _readIdentifiers(bool first_word_only);
    // What follows a keyword of that length in _line after white space.
    const char* _rest(int keyword_length);
    // True when the record text ended at "$DTYPE".
    bool _readRecordText();
    void _readDataSection();
    void _checkSize(long long values_size);
    // Where the pending record starts: at the held header line, if any.
    long long _position();
    void _seekTo(long long position);
    Scanner* _getScanner();

    Scanner* _scanner;
    bool _own_scanner;
    Array<long long>& _offsets;
    // The line read last; between records the header line read ahead, or
    // empty at the start and at the end of the input.
    Array<char>& _line;
    // Position of the start of _line.
    long long _line_offset;
    int _current_number;
    long long _max_offset;
};

} // namespace tarvic
