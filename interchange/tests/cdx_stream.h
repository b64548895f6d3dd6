// Builds CDX byte streams for the tests: objects, properties and the
// document header, every integer little-endian.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace cdx_test
{

class CdxStream
{
public:
    CdxStream& header()
    {
        bytes += "VjCD0100";
        bytes += std::string(20, '\x01');
        return *this;
    }
    CdxStream& object(int tag, int id)
    {
        put16(tag);
        put32(id);
        return *this;
    }
    CdxStream& end()
    {
        put16(0);
        return *this;
    }
    // A property with the given length word and value bytes.
    CdxStream& prop(int tag, int length, const std::string& value)
    {
        put16(tag);
        put16(length);
        bytes += value;
        return *this;
    }
    CdxStream& prop(int tag, const std::string& value)
    {
        return prop(tag, (int)value.size(), value);
    }
    CdxStream& prop8(int tag, int value)
    {
        return prop(tag, le(value, 1));
    }
    CdxStream& prop16(int tag, int value)
    {
        return prop(tag, le(value, 2));
    }
    CdxStream& prop32(int tag, int value)
    {
        return prop(tag, le(value, 4));
    }
    CdxStream& ids(int tag, const std::vector<int>& values)
    {
        std::string value;
        for (int v : values)
            value += le(v, 4);
        return prop(tag, value);
    }
    // Position property 0x0200: y, then x.
    CdxStream& at(int x, int y)
    {
        return prop(0x0200, le(y, 4) + le(x, 4));
    }
    // A CDX string: the style-run count, the runs, then the characters.
    CdxStream& text(int tag, const std::string& characters, int runs = 0)
    {
        return prop(tag, le(runs, 2) + std::string(10 * runs, '\0') + characters);
    }
    // An element node at a position, closed.
    CdxStream& atom(int id, int element, int x = 0, int y = 0)
    {
        return object(0x8004, id).prop16(0x0402, element).at(x, y).end();
    }
    // A bond between two nodes, closed after the extra properties.
    CdxStream& bond(int id, int begin, int end_node, int order = 1)
    {
        object(0x8005, id).prop32(0x0604, begin).prop32(0x0605, end_node);
        if (order != 1)
            prop16(0x0600, order);
        return end();
    }
    CdxStream& raw(const std::string& more)
    {
        bytes += more;
        return *this;
    }

    static std::string le(long long value, int width)
    {
        std::string out;
        for (int i = 0; i < width; i++)
            out += (char)((value >> (8 * i)) & 0xFF);
        return out;
    }

    std::string bytes;

private:
    void put16(int v)
    {
        bytes += le(v, 2);
    }
    void put32(int v)
    {
        bytes += le(v, 4);
    }
};

} // namespace cdx_test
