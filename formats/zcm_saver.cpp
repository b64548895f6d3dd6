// ZcmSaver: the compact molecule container writer.
#include "formats/zcm_saver.h"

#include <cstring>

#include "io/output.h"
#include "formats/cmf_saver.h"
#include "molecule/molecule.h"

namespace tarvic
{

const char* const ZcmSaver::VERSION1 = "ZCM";
const char* const ZcmSaver::VERSION2 = "ZM2";

ZcmSaver::ZcmSaver(Output& output)
    : save_xyz(false), save_bond_dirs(false), save_highlighting(false), save_ordering(false), _output(output)
{
}

bool ZcmSaver::checkVersion(const char* prefix)
{
    // strncmp stops at a terminator, so a prefix shorter than three characters compares unequal
    // without being read past its end.
    return std::strncmp(prefix, VERSION2, 3) == 0 || std::strncmp(prefix, VERSION1, 3) == 0;
}

void ZcmSaver::saveMolecule(Molecule& mol)
{
    _output.write(VERSION2, 3);
    int flags = 0;
    if (save_xyz)
        flags |= FLAG_XYZ;
    if (save_bond_dirs)
        flags |= FLAG_BOND_DIRS;
    // With both options set the byte is 1 + 2 = 3. Highlighting and ordering have no bit here and
    // go only to the CMF saver.
    _output.writeByte((unsigned char)flags);

    CmfSaver saver(_output);
    saver.save_bond_dirs = save_bond_dirs;
    saver.save_highlighting = save_highlighting;
    saver.save_mapping = save_ordering;
    saver.saveMolecule(mol);
    // The coordinates come after the record, the order in which ZcmLoader reads them.
    if (save_xyz)
        saver.saveXyz(_output);
}

} // namespace tarvic
