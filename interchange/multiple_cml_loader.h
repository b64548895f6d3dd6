// MultipleCmlLoader: cuts a text of several CML records into the text of
// each "molecule" or "reaction" element, from its opening tag through its
// closing tag, by searching for the tags (the XML is not parsed); records are
// read in turn or by number, and counted.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/reusable_obj_array.h"

namespace tarvic
{

class Scanner;

class MultipleCmlLoader
{
private:
    // Before the scratch members, which include data.
    LOCAL_POOL_DECLARE();

public:
    TARVIC_DECLARE_ERROR(Error, Exception, "multiple CML loader");

    // The scanner must outlive the loader.
    explicit MultipleCmlLoader(Scanner& scanner);
    ~MultipleCmlLoader();

    MultipleCmlLoader(const MultipleCmlLoader&) = delete;
    MultipleCmlLoader& operator=(const MultipleCmlLoader&) = delete;

    // True when no opening tag is left; otherwise the scanner stands at the
    // next one.
    bool isEOF();
    void readNext();
    long long tell();
    // Index of the next record: i + 1 after record i was read.
    int currentNumber();
    // Number of records in the whole input; the next readNext reads the
    // record it would have read before.
    int count();
    // Reads the record with that index, counted from 0.
    void readAt(int index);
    // The last record read is a reaction.
    bool isReaction();

    // Text of the last record read, exactly its bytes, not zero-terminated.
    Array<char>& data;

private:
    // Positions the scanner just past the "</molecule>" that closes the
    // molecule element opened at start.
    void _findMoleculeEnd(long long start);

    Scanner* _scanner;
    // "<reaction" (index 0) and "<molecule" (index 1), without zeros.
    ReusableObjArray<Array<char>>& _tags;
    Array<long long>& _offsets;
    int _current_number;
    long long _max_offset;
    bool _reaction;
};

} // namespace tarvic
