// MultipleCdxLoader: records found by walking the items with a level
// counter; the named values of a record are read as it is passed over.
#include "interchange/multiple_cdx_loader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/locale_guard.h"
#include "interchange/cdx_items.h"
#include "io/scanner.h"

namespace tarvic
{

namespace
{

enum ValueType
{
    VALUE_DOUBLE = 1,
    VALUE_INTEGER = 2,
    VALUE_BYTES = 3
};

const int STYLE_RUN_SIZE = 10;

// The bytes as a zero-terminated text (a zero inside ends it early).
std::string asText(const Array<char>& bytes)
{
    return std::string(bytes.ptr() == nullptr ? "" : bytes.ptr(), bytes.size());
}

void setText(Array<char>& out, const char* text)
{
    out.copy(text, (int)strlen(text));
}

} // namespace

LOCAL_POOL_DEFINE(MultipleCdxLoader)

MultipleCdxLoader::MultipleCdxLoader(Scanner& scanner)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(data), LOCAL_POOL_BIND(properties), _scanner(scanner), LOCAL_POOL_BIND(_offsets),
      LOCAL_POOL_BIND(_text), _current_number(0), _max_offset(0), _reaction(false)
{
    // The scratch members come back with what an earlier loader left.
    data.clear();
    properties.clear();
    _offsets.clear();
    _text.clear();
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
    long long offset, size;
    return !_findObject(offset, size);
}

// Objects other than schemes and fragments are entered, so a record may lie
// on a page, in a group or anywhere deeper; the first scheme or fragment
// found is read whole, with what is nested in it.
bool MultipleCdxLoader::_findObject(long long& offset, long long& size)
{
    if (_scanner.isEOF())
        return false;
    long long start = _scanner.tell();
    _text.clear();
    cdx::skipHeader(_scanner);

    int level = 1;
    bool found = false;
    bool reaction = false;
    long long object_start = 0;
    while (!_scanner.isEOF() && _scanner.length() - _scanner.tell() > 1)
    {
        int tag = _scanner.readBinaryWord();
        if (tag == 0)
        {
            if (level > 1)
                level--;
        }
        else if (cdx::isObjectTag(tag))
        {
            _scanner.readBinaryDword();
            if (tag == cdx::OBJ_REACTION_SCHEME || tag == cdx::OBJ_FRAGMENT)
            {
                object_start = _scanner.tell() - 6;
                reaction = tag == cdx::OBJ_REACTION_SCHEME;
                _getObject(1);
                found = true;
                break;
            }
            level++;
        }
        else
            _scanner.skip(_scanner.readBinaryWord());
    }

    long long reached = _scanner.tell();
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
    if (depth > MAX_OBJECT_NESTING)
        throw Error("objects nested too deeply");
    Array<char> name, value;
    int value_type = 0;
    while (true)
    {
        // The end of the input ends the object without storing anything.
        if (_scanner.isEOF())
            return;
        int tag = _scanner.readBinaryWord();
        if (tag == 0)
            break;
        if (cdx::isObjectTag(tag))
        {
            _scanner.readBinaryDword();
            if (tag == cdx::OBJ_TEXT || tag == cdx::OBJ_OBJECT_TAG || tag == cdx::OBJ_NAMED_ALTERNATIVE)
                _getObject(depth + 1);
            else
                _skipObject();
            continue;
        }
        int length = _scanner.readBinaryWord();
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
            value_type = _scanner.readBinaryWord();
            break;
        case cdx::PROP_TYPED_VALUE:
            _readTypedValue(value_type, length, value);
            break;
        case cdx::PROP_TAG_VALUE:
            _readString(length, value);
            break;
        default:
            _scanner.skip(length);
        }
    }

    if (name.size() == 0)
        return;
    std::string key = asText(name);
    if (value.size() > 0)
        properties.insert(key.c_str(), asText(value).c_str());
    else if (_text.size() > 0)
    {
        properties.insert(key.c_str(), asText(_text).c_str());
        _text.clear();
    }
    else
        properties.insert(key.c_str(), nullptr);
}

void MultipleCdxLoader::_skipObject()
{
    int level = 1;
    while (level > 0 && !_scanner.isEOF())
    {
        int tag = _scanner.readBinaryWord();
        if (tag == 0)
            level--;
        else if (cdx::isObjectTag(tag))
        {
            _scanner.readBinaryDword();
            level++;
        }
        else
            _scanner.skip(_scanner.readBinaryWord());
    }
}

void MultipleCdxLoader::_readString(int length, Array<char>& out)
{
    out.clear();
    if (length < 3)
    {
        _scanner.skip(length);
        return;
    }
    int runs = _scanner.readBinaryWord();
    // Checked here so that no read is given a negative count.
    if (STYLE_RUN_SIZE * runs > length - 2)
        throw Error("text property shorter than its style runs");
    _scanner.skip(STYLE_RUN_SIZE * runs);
    _scanner.read(length - 2 - STYLE_RUN_SIZE * runs, out);
}

// Doubles and integers take 8 and 4 bytes whatever the length says.
void MultipleCdxLoader::_readTypedValue(int type, int length, Array<char>& out)
{
    char text[32];
    if (type == VALUE_DOUBLE)
    {
        unsigned long long bits = _scanner.readBinaryDword();
        bits |= (unsigned long long)_scanner.readBinaryDword() << 32;
        double number;
        memcpy(&number, &bits, sizeof(number));
        LocaleGuard locale;
        // "%f" of a large double runs to hundreds of digits.
        int needed = snprintf(nullptr, 0, "%f", number);
        out.clear_resize(needed + 1);
        snprintf(out.ptr(), needed + 1, "%f", number);
        out.pop();
    }
    else if (type == VALUE_INTEGER)
    {
        snprintf(text, sizeof(text), "%d", _scanner.readBinaryInt());
        setText(out, text);
    }
    else if (type == VALUE_BYTES)
        _scanner.read(length, out);
    else
        _scanner.skip(length);
}

void MultipleCdxLoader::readNext()
{
    properties.clear();
    long long start = _scanner.tell();
    long long offset, size;
    if (!_findObject(offset, size))
        throw Error("end of stream");

    if (_offsets.size() <= _current_number)
        _offsets.expandFill(_current_number + 1, 0);
    _offsets[_current_number] = start;
    _current_number++;

    _scanner.seek(offset, SEEK_SET);
    _scanner.read((int)size, data);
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
        _current_number = _offsets.size();
    }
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
        _current_number = index;
        readNext();
        return;
    }
    _scanner.seek(_max_offset, SEEK_SET);
    if (_scanner.isEOF())
        throw Error("No such record index: %d", index);
    _current_number = _offsets.size();
    while (_offsets.size() < index + 1)
        readNext();
}

} // namespace tarvic
