// MoleculeCdxSaver: writing CDX is refused, and nothing is written.
#include "interchange/molecule_cdx_saver.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"

using namespace tarvic;

// Runs the saver on a molecule without atoms and on a parsed "CCO", expecting for both the same
// exception text and an output array still at size zero.
TEST(MoleculeCdxSaverTest, RefusesEveryMolecule)
{
    Molecule empty, ethanol;
    BufferScanner scanner("CCO");
    SmilesLoader(scanner).loadMolecule(ethanol);
    for (Molecule* mol : {&empty, &ethanol})
    {
        // The trace value is the atom count, so a failure for 0 means the empty molecule and 3 the
        // parsed one.
        SCOPED_TRACE(mol->vertexCount());
        Array<char> out;
        ArrayOutput output(out);
        MoleculeCdxSaver saver(output);
        try
        {
            saver.saveMolecule(*mol);
            FAIL() << "no error";
        }
        catch (Exception& e)
        {
            EXPECT_STREQ("molecule CDX saver: saveMolecule is not implemented for CDX saver", e.message());
        }
        EXPECT_EQ(0, out.size());
    }
}
