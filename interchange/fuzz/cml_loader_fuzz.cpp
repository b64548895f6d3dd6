// Feeds arbitrary bytes to the CML reader, as a molecule and as a query, each
// on a fresh reader. A text may be refused with the reader's errors;
// anything else (a crash, a sanitizer report, another exception type, a
// hang) is a fault.
#include <cstddef>
#include <cstdint>

#include "base/exception.h"
#include "interchange/cml_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    for (int query = 0; query < 2; query++)
    {
        BufferScanner scanner(data, (int)size);
        CmlLoader loader(scanner);
        try
        {
            if (query)
            {
                QueryMolecule mol;
                loader.loadQueryMolecule(mol);
            }
            else
            {
                Molecule mol;
                loader.loadMolecule(mol);
            }
        }
        catch (Exception&)
        {
        }
    }
    return 0;
}
