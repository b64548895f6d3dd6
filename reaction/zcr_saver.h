// ZcrSaver: writes the stand-alone compact reaction container: a magic, a
// flags byte and one plain compact reaction record, with coordinates when
// asked.
#pragma once

#include "base/exception.h"

namespace tarvic
{

class Output;
class Reaction;

class ZcrSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "ZCR saver");

    // The magic of the older form, read only: its records are CMF version 1.
    static const char* const VERSION1;
    // The magic written.
    static const char* const VERSION2;

    explicit ZcrSaver(Output& output);

    ZcrSaver(const ZcrSaver&) = delete;
    ZcrSaver& operator=(const ZcrSaver&) = delete;

    void saveReaction(Reaction& reaction);

    // True when the first three characters are either magic.
    static bool checkVersion(const char* prefix);

    bool save_xyz;
    bool save_bond_dirs;
    bool save_highlighting;
    bool save_ordering;

    // Flag bits of the byte after the magic.
    enum
    {
        FLAG_XYZ = 1,
        FLAG_BOND_DIRS = 2
    };

protected:
    Output& _output;
};

} // namespace tarvic
