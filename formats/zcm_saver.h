// ZcmSaver: writes the stand-alone compact molecule container: a magic, a
// flags byte, one plain CMF record and, when asked, its coordinate block.
#pragma once

#include "base/exception.h"

namespace tarvic
{

class Molecule;
class Output;

class ZcmSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "ZCM saver");

    // The magic of the older form, read only: its records are CMF version 1.
    static const char* const VERSION1;
    // The magic written.
    static const char* const VERSION2;

    explicit ZcmSaver(Output& output);

    ZcmSaver(const ZcmSaver&) = delete;
    ZcmSaver& operator=(const ZcmSaver&) = delete;

    void saveMolecule(Molecule& mol);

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
