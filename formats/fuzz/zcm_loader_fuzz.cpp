// Feeds arbitrary bytes to the Zcm container reader, as a bytea value from
// SQL would arrive. A container may be refused with a toolkit error;
// anything else (a crash, a sanitizer report, another exception type, a
// hang) is a fault.
#include <cstddef>
#include <cstdint>

#include "base/exception.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "formats/zcm_loader.h"

using namespace tarvic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    BufferScanner scanner(data, (int)size);
    Molecule mol;
    try
    {
        ZcmLoader loader(scanner);
        loader.loadMolecule(mol);
    }
    catch (Exception&)
    {
    }
    return 0;
}
