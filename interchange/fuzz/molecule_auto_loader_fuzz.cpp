// Feeds arbitrary bytes to the format detector, as a molecule and as a query
// molecule, each on a fresh loader. The first byte selects whether the rest
// goes in as it stands or wrapped in gzip, so that the inflating path and
// its nested loaders see the same variety. Any reader may refuse the input
// with its error; a crash, a sanitizer report or a hang is a fault.
#include <cstddef>
#include <cstdint>

#include "base/array.h"
#include "interchange/fuzz/auto_loader_fuzz.h"
#include "interchange/molecule_auto_loader.h"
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
    Array<char> input;
    if (!auto_loader_fuzz::buildInput(data, size, input))
        return 0;
    auto_loader_fuzz::loadRefusing<MoleculeAutoLoader, Molecule>(
        input, [](MoleculeAutoLoader& loader, Molecule& mol) { loader.loadMolecule(mol); });
    auto_loader_fuzz::loadRefusing<MoleculeAutoLoader, QueryMolecule>(
        input, [](MoleculeAutoLoader& loader, QueryMolecule& mol) { loader.loadQueryMolecule(mol); });
    return 0;
}
