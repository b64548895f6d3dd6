// Feeds arbitrary bytes to the SMILES reader, as a molecule, as a query and
// as SMARTS. A text may be refused with the reader's error; anything else (a
// crash, a sanitizer report, a container's error, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/exception.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "formats/smiles_loader.h"
#include "formats/fuzz/reader_refusal.h"
#include "formats/fuzz/smiles_saver_round_trip.h"

using namespace tarvic;

namespace
{

enum Kind
{
    PLAIN,
    QUERY,
    SMARTS
};

void load(SmilesLoader& loader, Kind kind, Molecule& mol, QueryMolecule& query)
{
    try
    {
        if (kind == PLAIN)
            loader.loadMolecule(mol);
        else if (kind == QUERY)
            loader.loadQueryMolecule(query);
        else
            loader.loadSMARTS(query);
    }
    catch (Exception& e)
    {
        reader_refusal::check(e);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    BufferScanner scanner(data, (int)size);
    Molecule mol;
    QueryMolecule query;
    const Kind kinds[] = {PLAIN, QUERY, SMARTS};

    // A fresh loader for each kind of load.
    for (Kind kind : kinds)
    {
        scanner.seek(0, SEEK_SET);
        SmilesLoader loader(scanner);
        load(loader, kind, mol, query);
    }

    // One loader for all of them in turn: nothing of a load (failed or not)
    // may disturb the next.
    SmilesLoader reused(scanner);
    for (Kind kind : kinds)
    {
        scanner.seek(0, SEEK_SET);
        load(reused, kind, mol, query);
    }
    scanner.seek(0, SEEK_SET);
    load(reused, PLAIN, mol, query);

    smiles_saver_round_trip::run(data, size);
    return 0;
}
