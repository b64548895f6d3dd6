// ZcrSaver: the compact reaction container writer.
#include "reaction/zcr_saver.h"

#include <cstring>

#include "io/output.h"
#include "reaction/crf_saver.h"
#include "reaction/reaction.h"

namespace tarvic
{

// Writes the newer magic, a byte of option flags and one CrfSaver record to the same output,
// coordinates included when asked, while checkVersion() accepts both magics.
const char* const ZcrSaver::VERSION1 = "ZCR";
const char* const ZcrSaver::VERSION2 = "ZR2";

ZcrSaver::ZcrSaver(Output& output)
    : save_xyz(false), save_bond_dirs(false), save_highlighting(false), save_ordering(false), _output(output)
{
}

bool ZcrSaver::checkVersion(const char* prefix)
{
    return std::strncmp(prefix, VERSION1, 3) == 0 || std::strncmp(prefix, VERSION2, 3) == 0;
}

void ZcrSaver::saveReaction(Reaction& reaction)
{
    _output.write(VERSION2, 3);
    int flags = 0;
    if (save_xyz)
        flags |= FLAG_XYZ;
    if (save_bond_dirs)
        flags |= FLAG_BOND_DIRS;
    _output.writeByte((unsigned char)flags);

    CrfSaver saver(_output);
    // This must follow the same option as the flag, since a reader learns from the flag alone
    // whether to expect coordinates.
    if (save_xyz)
        saver.xyz_output = &_output;
    saver.save_bond_dirs = save_bond_dirs;
    saver.save_highlighting = save_highlighting;
    saver.save_ordering = save_ordering;
    saver.saveReaction(reaction);
}

} // namespace tarvic
