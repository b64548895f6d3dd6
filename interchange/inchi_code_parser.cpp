// InChICodeParser: one pass over the "/h" layer.
#include "interchange/inchi_code_parser.h"

#include <cstring>

namespace tarvic
{

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Atom numbers of the text saturate far above any real atom count.
const int NUMBER_CAP = 1000000;

} // namespace

InChICodeParser::InChICodeParser(const char* inchi) : mobileHydrogenCount(0), _number(0), _have_number(false), _range_start(-1)
{
    hydrogenPositions.clear();
    hydrogenTypes.clear();

    const char* layer = strstr(inchi, "/h");
    if (layer == nullptr)
        return;

    // Type 0 stands for a mobile group whose count is still being read.
    int type = STATIC_HYDROGEN;
    for (const char* p = layer + 2; *p != 0 && *p != '/'; p++)
    {
        char c = *p;
        if (isDigit(c))
        {
            _number = _number * 10 + (c - '0');
            if (_number > NUMBER_CAP)
                _number = NUMBER_CAP;
            _have_number = true;
        }
        else if (c == '-')
        {
            // In a group's head ("(H-,") the dash is the group's charge.
            if (type == 0)
                continue;
            if (_range_start >= 0)
                throw InchiParserError("Dash without left boundary defined");
            _range_start = _number;
            _number = 0;
            _have_number = false;
        }
        else if (c == ',')
        {
            if (type == 0)
            {
                int count = _have_number && _number > 0 ? _number : 1;
                mobileHydrogenCount += count;
                type = MOBILE_HYDROGEN;
            }
            else
                _flush(type);
            _number = 0;
            _have_number = false;
        }
        else if (c == 'H')
        {
            _flush(type);
            // The entry's hydrogen count is not an atom; a comma after it
            // ends the entry.
            while (isDigit(p[1]))
                p++;
            if (p[1] == ',')
                p++;
        }
        else if (c == '(')
        {
            if (p[1] != 'H')
                throw InchiParserError("Invalid InChI format: \"%s\"", inchi);
            p++;
            type = 0;
        }
        else if (c == ')')
        {
            _flush(type);
            type = STATIC_HYDROGEN;
        }
        else if (c == '*' || c == ';')
        {
            // A repeat count or the next component: no atom number.
            _number = 0;
            _have_number = false;
        }
    }
}

// Appends the pending atom, or the open range ending at it; nothing when no
// atom number is pending.
void InChICodeParser::_flush(int type)
{
    if (_have_number)
    {
        int from = _range_start >= 0 ? _range_start : _number;
        for (int atom = from; atom <= _number; atom++)
        {
            hydrogenPositions.push(atom - 1);
            hydrogenTypes.push(type);
        }
    }
    _range_start = -1;
    _number = 0;
    _have_number = false;
}

int InChICodeParser::_nextElement(int mask, int i)
{
    for (i++; i < hydrogenTypes.size(); i++)
        if (hydrogenTypes[i] & mask)
            return i;
    return hydrogenTypes.size();
}

int InChICodeParser::staticHydrogenPositionBegin()
{
    return _nextElement(STATIC_HYDROGEN, -1);
}

int InChICodeParser::staticHydrogenPositionNext(int i)
{
    return _nextElement(STATIC_HYDROGEN, i);
}

int InChICodeParser::staticHydrogenPositionEnd()
{
    return hydrogenTypes.size();
}

int InChICodeParser::mobileHydrogenPositionBegin()
{
    return _nextElement(MOBILE_HYDROGEN, -1);
}

int InChICodeParser::mobileHydrogenPositionNext(int i)
{
    return _nextElement(MOBILE_HYDROGEN, i);
}

int InChICodeParser::mobileHydrogenPositionEnd()
{
    return hydrogenTypes.size();
}

int InChICodeParser::getHydrogen(int i)
{
    return hydrogenPositions.at(i);
}

} // namespace tarvic
