// Feeds arbitrary bytes to the CML reader, as a molecule and as a query, each
// on a fresh reader; what loads is written with the CML writer and the text
// read back. Then the multiple-record splitter: every record in turn to the
// end, the count, every record by number and one past the last.
// A text may be refused with the readers' errors; anything else (a crash, a
// sanitizer report, another exception type, a hang) is a fault.
#include <cstddef>
#include <cstdint>

#include "base/exception.h"
#include "interchange/cml_loader.h"
#include "interchange/cml_saver.h"
#include "io/output.h"
#include "interchange/multiple_cml_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

// Writes the molecule and reads the text back as the same kind.
void roundTrip(BaseMolecule& mol)
{
    Array<char> text;
    try
    {
        ArrayOutput out(text);
        CmlSaver saver(out);
        if (mol.isQueryMolecule())
            saver.saveQueryMolecule(mol.asQueryMolecule());
        else
            saver.saveMolecule(mol.asMolecule());
    }
    catch (Exception&)
    {
        return;
    }
    BufferScanner scanner(text);
    CmlLoader loader(scanner);
    try
    {
        if (mol.isQueryMolecule())
        {
            QueryMolecule back;
            loader.loadQueryMolecule(back);
        }
        else
        {
            Molecule back;
            loader.loadMolecule(back);
        }
    }
    catch (Exception&)
    {
    }
}

void split(const uint8_t* data, size_t size)
{
    BufferScanner scanner(data, (int)size);
    MultipleCmlLoader loader(scanner);
    int records = 0;
    try
    {
        while (!loader.isEOF())
        {
            loader.readNext();
            records++;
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
    (void)records;
}

} // namespace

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
                roundTrip(mol);
            }
            else
            {
                Molecule mol;
                loader.loadMolecule(mol);
                roundTrip(mol);
            }
        }
        catch (Exception&)
        {
        }
    }
    split(data, size);
    return 0;
}
