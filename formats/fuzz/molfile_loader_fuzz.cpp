// Feeds arbitrary bytes to the molfile reader, as a molecule and as a query,
// whole and as bare V3000 CTAB blocks, and to the SD-file and RD-file record
// readers, read to the end. Every molecule and query that loads is written
// again in each dialect choice and the text read back. A text may
// be refused with a toolkit error; anything else (a crash, a sanitizer
// report, another exception type, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/exception.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "formats/molfile_loader.h"
#include "formats/molfile_saver.h"
#include "io/output.h"
#include "molecule/query_molecule.h"
#include "formats/rdf_loader.h"
#include "formats/sdf_loader.h"

using namespace tarvic;

namespace
{

template <typename M> void load(MolfileLoader& loader, M& mol)
{
    if constexpr (std::is_same<M, QueryMolecule>::value)
        loader.loadQueryMolecule(mol);
    else
        loader.loadMolecule(mol);
}

// Writes the molecule in modes 0, 1 and 2 (a plain molecule in mode 0 with
// CIP descriptors) and reads each text back; both steps may refuse with a
// toolkit error.
template <typename M> void roundTrip(M& mol)
{
    for (int mode = 0; mode < 3; mode++)
    {
        Array<char> text;
        try
        {
            ArrayOutput out(text);
            MolfileSaver saver(out);
            saver.mode = mode;
            saver.omit_date = true;
            saver.write_cip_descriptors = (mode == 0) && !std::is_same<M, QueryMolecule>::value;
            if constexpr (std::is_same<M, QueryMolecule>::value)
                saver.saveQueryMolecule(mol);
            else
                saver.saveMolecule(mol);
        }
        catch (Exception&)
        {
            continue;
        }
        try
        {
            BufferScanner scanner(text);
            MolfileLoader loader(scanner);
            M back;
            load(loader, back);
        }
        catch (Exception&)
        {
        }
    }
}

template <typename M> void loadOnce(MolfileLoader& loader, M& mol)
{
    try
    {
        load(loader, mol);
    }
    catch (Exception&)
    {
        return;
    }
    roundTrip(mol);
}

// The bare CTAB blocks of a V3000 reaction file, read in a row by one
// reader, each into a fresh molecule.
template <typename M> void loadCtabs(Scanner& scanner)
{
    scanner.seek(0, SEEK_SET);
    MolfileLoader loader(scanner);
    for (int i = 0; i < 3 && !scanner.isEOF(); i++)
    {
        M mol;
        try
        {
            if constexpr (std::is_same<M, QueryMolecule>::value)
                loader.loadQueryCtab3000(mol);
            else
                loader.loadCtab3000(mol);
        }
        catch (Exception&)
        {
            return;
        }
    }
}

void loadMolfiles(const uint8_t* data, size_t size)
{
    BufferScanner scanner(data, (int)size);
    {
        Molecule mol;
        MolfileLoader loader(scanner);
        loadOnce(loader, mol);
    }
    {
        scanner.seek(0, SEEK_SET);
        QueryMolecule query;
        MolfileLoader loader(scanner);
        loadOnce(loader, query);
    }
    {
        // The options that relax the checks, and one reader for several
        // molecules in turn, as a reaction file uses it.
        scanner.seek(0, SEEK_SET);
        MolfileLoader loader(scanner);
        loader.ignore_noncritical_query_features = true;
        loader.treat_x_as_pseudoatom = true;
        loader.stereochemistry_options.ignore_errors = true;
        loader.ignore_bad_valence = true;
        for (int i = 0; i < 3 && !scanner.isEOF(); i++)
        {
            Molecule mol;
            loadOnce(loader, mol);
        }
    }
    loadCtabs<Molecule>(scanner);
    loadCtabs<QueryMolecule>(scanner);
}

template <typename Loader> void readRecords(const uint8_t* data, size_t size)
{
    BufferScanner scanner(data, (int)size);
    try
    {
        Loader loader(scanner);
        while (!loader.isEOF())
            loader.readNext();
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
    loadMolfiles(data, size);
    readRecords<SdfLoader>(data, size);
    readRecords<RdfLoader>(data, size);
    return 0;
}
