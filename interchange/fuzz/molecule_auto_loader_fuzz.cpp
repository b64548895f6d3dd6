// Feeds arbitrary bytes to the format detector, as a molecule and as a query
// molecule, each on a fresh loader. The first byte selects whether the rest
// goes in as it stands or wrapped in gzip, so that the inflating path and
// its nested loaders see the same variety. Any reader may refuse the input
// with its error; a crash, a sanitizer report or a hang is a fault.
#include <cstddef>
#include <cstdint>

#include "base/array.h"
#include "base/exception.h"
#include "interchange/molecule_auto_loader.h"
#include "io/gzip_output.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

// The InChI library leaks a small block on some isotopic texts; what it
// allocates is freed by its own free functions, which the wrapper calls.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libinchi.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Array<char> input;
    if ((data[0] & 1) != 0)
    {
        ArrayOutput target(input);
        GZipOutput gzip(target, 6);
        gzip.write(data + 1, (int)size - 1);
    }
    else
        input.copy((const char*)data + 1, (int)size - 1);

    try
    {
        BufferScanner scanner(input);
        MoleculeAutoLoader loader(scanner);
        Molecule mol;
        loader.loadMolecule(mol);
    }
    catch (Exception&)
    {
    }
    try
    {
        BufferScanner scanner(input);
        MoleculeAutoLoader loader(scanner);
        QueryMolecule mol;
        loader.loadQueryMolecule(mol);
    }
    catch (Exception&)
    {
    }
    return 0;
}
