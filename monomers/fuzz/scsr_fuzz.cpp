// Reads each input as a molfile (V3000 template blocks included) and expands
// its template atoms into the full structure, under a 1 s cancellation. A
// toolkit error (a refused file or template, the timeout) is allowed; a
// crash, a sanitizer report, another exception type or a hang is a fault.
#include <cstddef>
#include <cstdint>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "formats/molfile_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "monomers/molecule_scsr.h"

using namespace tarvic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AutoCancellationHandler timeout(new TimeoutCancellationHandler(1000));

    Molecule mol;
    try
    {
        BufferScanner scanner((const char*)data, (int)size);
        MolfileLoader loader(scanner);
        loader.loadMolecule(mol);
    }
    catch (Exception&)
    {
        return 0;
    }

    try
    {
        transformSCSRtoFullCTAB(mol);
    }
    catch (Exception&)
    {
    }
    return 0;
}
