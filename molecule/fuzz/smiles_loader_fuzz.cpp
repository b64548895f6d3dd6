// Feeds arbitrary bytes to the SMILES reader. A text may be refused with the
// reader's error; anything else (a crash, a sanitizer report, another
// exception type, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/exception.h"
#include "io/scanner.h"
#include "molecule/src/molecule.h"
#include "molecule/src/smiles_loader.h"
#include "molecule/fuzz/smiles_saver_round_trip.h"

using namespace tarvic;

namespace
{

void loadPlain(SmilesLoader& loader, Molecule& mol)
{
    try
    {
        loader.loadMolecule(mol);
    }
    catch (Exception&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    BufferScanner scanner(data, (int)size);
    Molecule mol;
    {
        SmilesLoader loader(scanner);
        loadPlain(loader, mol);
    }
    // A reused loader must not carry state from one load to the next: the
    // same loader reads the text twice.
    {
        scanner.seek(0, SEEK_SET);
        SmilesLoader loader(scanner);
        loadPlain(loader, mol);
        scanner.seek(0, SEEK_SET);
        loadPlain(loader, mol);
    }
    smiles_saver_round_trip::run(data, size);
    return 0;
}
