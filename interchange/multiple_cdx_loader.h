// MultipleCdxLoader: cuts a binary CDX document into records, each the bytes
// of one reaction-scheme or fragment object (from its tag through its
// closing zero, without the document header) with the named values found
// inside it: object tags and named texts. Records are read in turn or by
// number, and counted; MoleculeCdxLoader reads a fragment record.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/properties_map.h"

namespace tarvic
{

class CdxItemReader;
class Scanner;

class MultipleCdxLoader
{
private:
    // Before the scratch members, which include data and properties.
    LOCAL_POOL_DECLARE();

public:
    TARVIC_DECLARE_ERROR(Error, Exception, "multiple CDX loader");

    // Text, object-tag and named-alternative objects nested in one another
    // are read one level of recursion each; deeper ones are refused.
    static constexpr int MAX_OBJECT_NESTING = 32;

    // The scanner must outlive the loader.
    explicit MultipleCdxLoader(Scanner& scanner);
    ~MultipleCdxLoader();

    MultipleCdxLoader(const MultipleCdxLoader&) = delete;
    MultipleCdxLoader& operator=(const MultipleCdxLoader&) = delete;

    // True when no further record can be found; the position stays, but the
    // named values of the record looked at are added to properties and
    // isReaction describes it.
    bool isEOF();
    void readNext();
    long long tell();
    // Number of the next record: i + 1 after record i was read.
    int currentNumber();
    // Number of records in the whole input; the position and the current
    // number are kept.
    int count();
    // Reads the record with that number, counted from 0.
    void readAt(int index);
    // The last record found is a reaction scheme (else a fragment).
    bool isReaction();

    // The last record's bytes and named values.
    Array<char>& data;
    PropertiesMap& properties;

private:
    // From the current position: the next record's offset and size; the
    // position is restored either way.
    bool _findObject(long long& offset, long long& size);
    // Reads the items of the object whose tag and id were just read, to its
    // closing zero, and keeps the name and value it carries.
    void _getObject(int depth);
    void _skipObject();
    // A CDX string of a property of that length: style runs, then text.
    void _readString(int length, Array<char>& out);
    void _readTypedValue(int type, int length, Array<char>& out);

    Scanner& _scanner;
    Array<long long>& _offsets;
    Array<char>& _text;
    // The named values of the record the last search found.
    PropertiesMap& _found_properties;
    // The reader of the search under way.
    CdxItemReader* _in;
    int _current_number;
    long long _max_offset;
    bool _reaction;

    // What the last look-ahead of isEOF found from _lookahead_start, so that
    // the readNext after it does not search again.
    bool _lookahead_valid;
    long long _lookahead_start;
    long long _lookahead_offset;
    long long _lookahead_size;
};

} // namespace tarvic
