// ZcmLoader: the compact molecule container reader.
#include "formats/zcm_loader.h"

#include <cstring>

#include "io/scanner.h"
#include "formats/cmf_loader.h"
#include "molecule/molecule.h"
#include "formats/zcm_saver.h"

namespace tarvic
{

ZcmLoader::ZcmLoader(Scanner& scanner) : _scanner(scanner)
{
}

void ZcmLoader::loadMolecule(Molecule& mol)
{
    // No terminator is stored, so the magic is compared with memcmp and printed with an explicit
    // length of 3.
    char magic[3];
    _scanner.readCharsFix(3, magic);
    int version;
    if (std::memcmp(magic, ZcmSaver::VERSION2, 3) == 0)
        version = 2;
    else if (std::memcmp(magic, ZcmSaver::VERSION1, 3) == 0)
        version = 1;
    else
        throw Error("expected '%s' or '%s', got %.*s. Resave your molecule with new format.", ZcmSaver::VERSION1,
                    ZcmSaver::VERSION2, 3, magic);

    // A value of 3 means coordinates and stored bond directions; 1 means coordinates alone, which
    // leads to the markBonds calls below.
    int flags = _scanner.readByte();
    bool has_xyz = (flags & ZcmSaver::FLAG_XYZ) != 0;
    bool has_bond_dirs = (flags & ZcmSaver::FLAG_BOND_DIRS) != 0;

    CmfLoader loader(_scanner);
    // Set before the record is read; the same loader then goes on to the coordinates, which follow
    // the record in the stream.
    loader.version = version;
    loader.loadMolecule(mol);

    if (has_xyz)
    {
        loader.loadXyz(_scanner);
        // Without stored directions, wedges are drawn from the coordinates.
        if (!has_bond_dirs)
        {
            mol.stereocenters.markBonds();
            mol.allene_stereo.markBonds();
        }
    }
}

} // namespace tarvic
