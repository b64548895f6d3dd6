// Time of the canonical SMILES writer on long chains, where the automorphism
// search's refinement dominates: a plain carbon chain and a chain with a
// methyl branch on every third chain atom, of about 500, 1000 and 2000 atoms,
// each written once with a fresh writer.
#include <chrono>
#include <cstdio>
#include <string>

#include "base/exception.h"
#include "io/output.h"
#include "io/scanner.h"
#include "formats/canonical_smiles_saver.h"
#include "molecule/molecule.h"
#include "formats/smiles_loader.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

void benchOne(const char* shape, const std::string& smiles)
{
    Molecule mol;
    try
    {
        BufferScanner scanner(smiles.c_str(), (int)smiles.size());
        SmilesLoader loader(scanner);
        loader.loadMolecule(mol);
    }
    catch (Exception& e)
    {
        printf("%s: cannot read %s: %s\n", shape, smiles.c_str(), e.message());
        return;
    }

    Array<char> text;
    ArrayOutput out(text);
    Clock::time_point start = Clock::now();
    try
    {
        CanonicalSmilesSaver saver(out);
        saver.saveMolecule(mol);
    }
    catch (Exception& e)
    {
        printf("%s, %d atoms: canonical SMILES failed: %s\n", shape, mol.vertexCount(), e.message());
        return;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    printf("%s, %d atoms: canonical SMILES in %.3f s (%d bytes)\n", shape, mol.vertexCount(), seconds, text.size());
    fflush(stdout);
}

} // namespace

int main()
{
    const int chain_atoms[] = {500, 1000, 2000};
    for (int atoms : chain_atoms)
        benchOne("chain", "C{-}C{+nn=" + std::to_string(atoms / 2) + "}");
    for (int atoms : chain_atoms)
        benchOne("methyl-branched chain", "C{-}C(C)C{+nn=" + std::to_string(atoms / 4) + "}");
    return 0;
}
