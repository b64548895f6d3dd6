// ZcrLoader: the compact reaction container reader.
#include "reaction/zcr_loader.h"

#include <cstring>

#include "io/scanner.h"
#include "reaction/crf_loader.h"
#include "reaction/reaction.h"
#include "reaction/zcr_saver.h"

namespace tarvic
{

// Checks the magic and reads the flags byte, then hands the same scanner to CrfLoader for the
// record behind them; the magic selects the record version, and the flags tell whether coordinates
// are present and whether wedges must be redrawn.
ZcrLoader::ZcrLoader(Scanner& scanner) : _scanner(scanner)
{
}

void ZcrLoader::loadReaction(Reaction& reaction)
{
    // Three characters without a terminator, hence memcmp and the precision of 3 in the error
    // message.
    char magic[3];
    _scanner.readCharsFix(3, magic);
    int version;
    if (std::memcmp(magic, ZcrSaver::VERSION2, 3) == 0)
        version = 2;
    else if (std::memcmp(magic, ZcrSaver::VERSION1, 3) == 0)
        version = 1;
    else
        throw Error("expected '%s' or '%s', got %.*s. Resave your reaction with new format.", ZcrSaver::VERSION1,
                    ZcrSaver::VERSION2, 3, magic);

    int flags = _scanner.readByte();
    bool has_xyz = (flags & ZcrSaver::FLAG_XYZ) != 0;
    bool has_bond_dirs = (flags & ZcrSaver::FLAG_BOND_DIRS) != 0;

    CrfLoader loader(_scanner);
    if (has_xyz)
        loader.xyz_scanner = &_scanner;
    loader.version = version;
    loader.loadReaction(reaction);

    // Without stored directions, wedges are drawn from the coordinates.
    if (has_xyz && !has_bond_dirs)
        reaction.markStereocenterBonds();
}

} // namespace tarvic
