// Feeds arbitrary bytes to the CDX reader, then to the CDX record splitter:
// every record in turn to the end (each fragment record also through the
// reader, with stereo errors ignored), the count, every record by number and one past the last, all
// under a 1 s timeout of its own. A document may be refused with the
// readers', the stream's, the containers' or the molecule's errors; a
// crash, a sanitizer report, another exception type, a hang or a large
// allocation is a fault.
#include <cstddef>
#include <cstdint>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "interchange/molecule_cdx_loader.h"
#include "interchange/multiple_cdx_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

void load(Scanner& scanner, bool ignore_errors)
{
    Molecule mol;
    MoleculeCdxLoader loader(scanner);
    loader.stereochemistry_options.ignore_errors = ignore_errors;
    try
    {
        loader.loadMolecule(mol);
    }
    catch (Exception&)
    {
    }
}

void split(const uint8_t* data, size_t size)
{
    BufferScanner scanner(data, (int)size);
    MultipleCdxLoader loader(scanner);
    try
    {
        while (!loader.isEOF())
        {
            loader.readNext();
            if (!loader.isReaction())
            {
                BufferScanner record(loader.data);
                load(record, true);
            }
        }
    }
    catch (Exception&)
    {
    }
    try
    {
        int count = loader.count();
        for (int i = 0; i <= count; i++)
            loader.readAt(i);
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
    AutoCancellationHandler timeout(new TimeoutCancellationHandler(1000));
    {
        BufferScanner scanner(data, (int)size);
        load(scanner, false);
    }
    split(data, size);
    return 0;
}
