// MultipleCdxLoader: records found by walking the items with a level
// counter; the named values of a record are read as it is passed over.
#include "interchange/multiple_cdx_loader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/locale_guard.h"
#include "interchange/cdx_item_reader.h"
#include "interchange/cdx_items.h"
#include "io/scanner.h"

namespace tarvic
{

namespace
{

// Type words that _readTypedValue can turn into text. Any other type, including the 0 that stands
// when no type was read before the value, makes it skip the value.
enum ValueType
{
    VALUE_DOUBLE = 1,
    VALUE_INTEGER = 2,
    VALUE_BYTES = 3
};

// Bytes per style run; the runs lie between the run count and the characters of a CDX string.
const int STYLE_RUN_SIZE = 10;

// The bytes as a zero-terminated text (a zero inside ends it early).
std::string asText(const Array<char>& bytes)
{
    // std::string must not be given a null pointer, so an array without storage is read as ""
    // instead.
    return std::string(bytes.ptr() == nullptr ? "" : bytes.ptr(), bytes.size());
}

void setText(Array<char>& out, const char* text)
{
    // The length leaves out the terminating zero, so the array holds the characters alone, as
    // after _readString.
    out.copy(text, (int)strlen(text));
}

} // namespace

LOCAL_POOL_DEFINE(MultipleCdxLoader)

MultipleCdxLoader::MultipleCdxLoader(Scanner& scanner)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(data), LOCAL_POOL_BIND(properties), _scanner(scanner), LOCAL_POOL_BIND(_offsets),
      LOCAL_POOL_BIND(_text), LOCAL_POOL_BIND(_found_properties), _in(nullptr), _current_number(0), _max_offset(0), _reaction(false),
      _lookahead_valid(false), _lookahead_start(0), _lookahead_offset(0), _lookahead_size(0)
{
    // The scratch members come back with what an earlier loader left.
    data.clear();
    properties.clear();
    _offsets.clear();
    _text.clear();
    _found_properties.clear();
}

MultipleCdxLoader::~MultipleCdxLoader()
{
}

long long MultipleCdxLoader::tell()
{
    return _scanner.tell();
}

int MultipleCdxLoader::currentNumber()
{
    return _current_number;
}

bool MultipleCdxLoader::isReaction()
{
    return _reaction;
}

bool MultipleCdxLoader::isEOF()
{
    long long start = _scanner.tell();
    long long offset, size;
    if (!_findObject(offset, size))
        return true;
    // Nothing is cleared first, so these values join those of the record read before. An empty
    // value is passed on as a null pointer.
    for (int i : _found_properties.elements())
        properties.insert(_found_properties.key(i), _found_properties.value(i)[0] != 0 ? _found_properties.value(i) : nullptr);
    // Set after the search, because _findObject clears the flag when it starts.
    _lookahead_valid = true;
    _lookahead_start = start;
    _lookahead_offset = offset;
    _lookahead_size = size;
    return false;
}

// Objects other than schemes and fragments are entered, so a record may lie
// on a page, in a group or anywhere deeper; the first scheme or fragment
// found is read whole, with what is nested in it.
bool MultipleCdxLoader::_findObject(long long& offset, long long& size)
{
    _lookahead_valid = false;
    _found_properties.clear();
    if (_scanner.isEOF())
        return false;
    long long start = _scanner.tell();
    // Text left by an earlier search must not become the value of a name in this record.
    _text.clear();
    CdxItemReader in(_scanner);
    _in = &in;
    in.skipHeader();

    int level = 1;
    bool found = false;
    bool reaction = false;
    long long object_start = 0;
    // A tag takes two bytes, so a single byte left over ends the search. When remaining() is
    // negative, isEOF alone decides.
    while (!in.isEOF() && (in.remaining() < 0 || in.remaining() > 1))
    {
        int tag = in.readWord();
        if (tag == 0)
        {
            // A search that starts behind an earlier record meets the closing zeros of the page or
            // group around it without having seen them open, so the counter stays at 1 at the
            // least.
            if (level > 1)
                level--;
        }
        else if (cdx::isObjectTag(tag))
        {
            // An object has a four-byte id after its tag and no length word; its items follow
            // directly.
            in.readInt();
            if (tag == cdx::OBJ_REACTION_SCHEME || tag == cdx::OBJ_FRAGMENT)
            {
                // Steps back over the tag (2 bytes) and the id (4). With the tag at 28 the reader
                // stands at 34, and the record starts at 28.
                object_start = in.tell() - 6;
                reaction = tag == cdx::OBJ_REACTION_SCHEME;
                // Leaves the reader just past the object's closing zero, or at the end of the
                // input, which gives the record's end below.
                _getObject(1);
                found = true;
                break;
            }
            level++;
        }
        else
            in.skip(in.readWord());
    }

    long long reached = in.tell();
    _in = nullptr;
    // The reader takes bytes from the scanner in chunks, so the scanner may stand far beyond the
    // items walked; it is put back whether or not a record was found.
    _scanner.seek(start, SEEK_SET);
    if (!found)
        return false;
    offset = object_start;
    size = reached - object_start;
    _reaction = reaction;
    return true;
}

// A name (0x0008, 0x1500) with a value (0x0D05 typed, 0x1501 text), or
// with the text of a text object nested in it, becomes one property.
void MultipleCdxLoader::_getObject(int depth)
{
    // The scheme or fragment itself counts as depth 1, so depth 32 is still read and depth 33 is
    // refused.
    if (depth > MAX_OBJECT_NESTING)
        throw Error("objects nested too deeply");
    Array<char> name, value;
    int value_type = 0;
    while (true)
    {
        // The end of the input ends the object without storing anything.
        if (_in->isEOF())
            return;
        int tag = _in->readWord();
        if (tag == 0)
            break;
        if (cdx::isObjectTag(tag))
        {
            _in->readInt();
            // These objects can carry a name, a value or text, so they are read. Anything else
            // nested here is passed over whole, and names inside it are not collected.
            if (tag == cdx::OBJ_TEXT || tag == cdx::OBJ_OBJECT_TAG || tag == cdx::OBJ_NAMED_ALTERNATIVE)
                _getObject(depth + 1);
            else
                _skipObject();
            continue;
        }
        int length = _in->readWord();
        switch (tag)
        {
        case cdx::PROP_NAME:
        case cdx::PROP_TAG_NAME:
            _readString(length, name);
            break;
        case cdx::PROP_TEXT:
            _readString(length, _text);
            break;
        case cdx::PROP_VALUE_TYPE:
            // Kept for a typed value that comes later in the same object; the type has to precede
            // the value.
            value_type = _in->readWord();
            break;
        case cdx::PROP_TYPED_VALUE:
            _readTypedValue(value_type, length, value);
            break;
        case cdx::PROP_TAG_VALUE:
            _readString(length, value);
            break;
        default:
            _in->skip(length);
        }
    }

    // An object without a name stores nothing, but text it read stays in _text, where the
    // enclosing object can take it as the value of its own name.
    if (name.size() == 0)
        return;
    std::string key = asText(name);
    // The object's own value goes before any text. A name with neither is still stored, with a
    // null value.
    if (value.size() > 0)
        _found_properties.insert(key.c_str(), asText(value).c_str());
    else if (_text.size() > 0)
    {
        _found_properties.insert(key.c_str(), asText(_text).c_str());
        // Used up here, so that the next name does not receive the same text.
        _text.clear();
    }
    else
        _found_properties.insert(key.c_str(), nullptr);
}

void MultipleCdxLoader::_skipObject()
{
    // Counts open objects, starting with the one whose tag and id were just read. A loop serves
    // instead of recursion, so MAX_OBJECT_NESTING does not apply to skipped objects.
    int level = 1;
    while (level > 0 && !_in->isEOF())
    {
        int tag = _in->readWord();
        if (tag == 0)
            level--;
        else if (cdx::isObjectTag(tag))
        {
            _in->readInt();
            level++;
        }
        else
            _in->skip(_in->readWord());
    }
}

void MultipleCdxLoader::_readString(int length, Array<char>& out)
{
    out.clear();
    // The run count takes two bytes, so fewer than three leave no room for a character; out stays
    // empty.
    if (length < 3)
    {
        _in->skip(length);
        return;
    }
    int runs = _in->readWord();
    // Checked here so that no read is given a negative count.
    if (STYLE_RUN_SIZE * runs > length - 2)
        throw Error("text property shorter than its style runs");
    // With length 17 and one run, 10 bytes are skipped and 17 - 2 - 10 = 5 characters are read.
    _in->skip(STYLE_RUN_SIZE * runs);
    _in->read(length - 2 - STYLE_RUN_SIZE * runs, out);
}

// Doubles and integers take 8 and 4 bytes whatever the length says.
void MultipleCdxLoader::_readTypedValue(int type, int length, Array<char>& out)
{
    char text[32];
    if (type == VALUE_DOUBLE)
    {
        // The low half comes first. Going through unsigned int keeps a set top bit from spreading
        // over the high half.
        unsigned long long bits = (unsigned int)_in->readInt();
        bits |= (unsigned long long)(unsigned int)_in->readInt() << 32;
        double number;
        memcpy(&number, &bits, sizeof(number));
        // "%f" writes the decimal separator of the current locale, so the guard is held over both
        // snprintf calls, which must agree on the length.
        LocaleGuard locale;
        // "%f" of a large double runs to hundreds of digits.
        int needed = snprintf(nullptr, 0, "%f", number);
        // One more for the zero that snprintf writes and pop() then drops: 1.5 gives "1.500000",
        // with 9 bytes reserved and 8 kept.
        out.clear_resize(needed + 1);
        snprintf(out.ptr(), needed + 1, "%f", number);
        out.pop();
    }
    else if (type == VALUE_INTEGER)
    {
        snprintf(text, sizeof(text), "%d", _in->readInt());
        setText(out, text);
    }
    else if (type == VALUE_BYTES)
        _in->read(length, out);
    else
        _in->skip(length);
}

void MultipleCdxLoader::readNext()
{
    // Also drops what isEOF added; the full set is copied from _found_properties below.
    properties.clear();
    long long start = _scanner.tell();
    long long offset = _lookahead_offset, size = _lookahead_size;
    // The look-ahead holds only while the scanner stands where isEOF searched from. After a seek,
    // offset and size are found anew.
    if (!(_lookahead_valid && _lookahead_start == start) && !_findObject(offset, size))
        throw Error("end of stream");
    _lookahead_valid = false;
    properties.copy(_found_properties);

    if (_offsets.size() <= _current_number)
        _offsets.expandFill(_current_number + 1, 0);
    // Keeps where the search began, not where the object lies, so readAt can seek there and repeat
    // the same search.
    _offsets[_current_number] = start;
    _current_number++;

    _scanner.seek(offset, SEEK_SET);
    _scanner.read((int)size, data);
    // The furthest record end reached so far; count and readAt go on from here to records not yet
    // numbered.
    if (_scanner.tell() > _max_offset)
        _max_offset = _scanner.tell();
}

int MultipleCdxLoader::count()
{
    long long position = _scanner.tell();
    int number = _current_number;
    if (position != _max_offset)
    {
        _scanner.seek(_max_offset, SEEK_SET);
        // The records before _max_offset are already in _offsets, so the next one found takes the
        // number after them.
        _current_number = _offsets.size();
    }
    // Records are counted by reading them, so data and properties are overwritten on the way. With
    // 3 known and 2 more found, the number runs from 3 to 5.
    while (!isEOF())
        readNext();
    int total = _current_number;
    _scanner.seek(position, SEEK_SET);
    _current_number = number;
    return total;
}

void MultipleCdxLoader::readAt(int index)
{
    if (index < 0)
        throw Error("No such record index: %d", index);
    if (index < _offsets.size())
    {
        _scanner.seek(_offsets[index], SEEK_SET);
        // Makes readNext write its start back into the same slot of _offsets.
        _current_number = index;
        readNext();
        return;
    }
    _scanner.seek(_max_offset, SEEK_SET);
    if (_scanner.isEOF())
        throw Error("No such record index: %d", index);
    _current_number = _offsets.size();
    // With 2 records known, index 4 reads records 2, 3 and 4, and data ends up with the last. If
    // the records run out first, readNext throws "end of stream".
    while (_offsets.size() < index + 1)
        readNext();
}

} // namespace tarvic
