// InChICodeParser: the atoms with fixed hydrogens and the groups of mobile
// hydrogens of an InChI text's "/h" layer, read from the text alone.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{

TARVIC_DECLARE_ERROR(InchiParserError, Exception, "InchiParser");

class InChICodeParser
{
public:
    enum
    {
        STATIC_HYDROGEN = 1,
        MOBILE_HYDROGEN = 2
    };

    explicit InChICodeParser(const char* inchi);

    // Positions in the list whose atom carries fixed hydrogens.
    int staticHydrogenPositionBegin();
    int staticHydrogenPositionNext(int i);
    int staticHydrogenPositionEnd();
    // Positions in the list whose atom belongs to a mobile group.
    int mobileHydrogenPositionBegin();
    int mobileHydrogenPositionNext(int i);
    int mobileHydrogenPositionEnd();

    // The atom (from 0) at list position i.
    int getHydrogen(int i);

    // Atom indexes in the order the layer lists them.
    Array<int> hydrogenPositions;
    // Per position: STATIC_HYDROGEN or MOBILE_HYDROGEN.
    Array<int> hydrogenTypes;
    // Sum of the counts of the mobile groups.
    int mobileHydrogenCount;

private:
    int _nextElement(int mask, int i);
    void _flush(int type);

    int _number;
    bool _have_number;
    int _range_start;
};

} // namespace tarvic
