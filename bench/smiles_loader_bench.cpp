// Rate of the SMILES reader: one fresh loader and molecule per line, as the
// search core loads each stored row. Reads the SMILES file named on the
// command line (one structure per line, a name may follow), or a built-in set
// of drug-like structures repeated 20,000 times.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/exception.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/src/canonical_smiles_saver.h"
#include "molecule/src/molecule.h"
#include "molecule/src/smiles_loader.h"
#include "molecule/src/smiles_saver.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

const char* const BUILT_IN[] = {
    "CC(=O)Oc1ccccc1C(=O)O aspirin",
    "CN1C=NC2=C1C(=O)N(C(=O)N2C)C caffeine",
    "CC(C)Cc1ccc(cc1)[C@@H](C)C(=O)O ibuprofen",
    "C[C@H](N)C(=O)O alanine",
    "O=C(O)c1ccccc1O",
    "c1ccc2c(c1)ccc3ccccc32",
    "CCN(CC)C(=O)[C@H]1CN([C@@H]2Cc3c[nH]c4cccc(c34)C2=C1)C",
    "F/C=C/C(=O)[O-].[Na+]",
    "CC1=C(C(=O)c2ccccc2C1=O)C/C=C(\\C)CCC",
    "OC[C@H]1OC(O)[C@H](O)[C@@H](O)[C@@H]1O |r|",
};

// Rates of the SMILES and canonical SMILES writers: the structures are read
// once, then each is written with a fresh writer per molecule, as the
// search core's conversion functions do.
void benchWriters(const std::vector<std::string>& lines)
{
    std::vector<Molecule*> molecules;
    for (const std::string& line : lines)
    {
        BufferScanner scanner(line.c_str(), (int)line.size());
        SmilesLoader loader(scanner);
        Molecule* mol = new Molecule();
        try
        {
            loader.loadMolecule(*mol);
            molecules.push_back(mol);
        }
        catch (Exception&)
        {
            delete mol;
        }
    }

    Array<char> text;
    for (int canonical = 0; canonical < 2; canonical++)
    {
        int failed = 0;
        long long bytes = 0;
        Clock::time_point start = Clock::now();
        for (Molecule* mol : molecules)
        {
            ArrayOutput out(text);
            try
            {
                if (canonical)
                {
                    CanonicalSmilesSaver saver(out);
                    saver.saveMolecule(*mol);
                }
                else
                {
                    SmilesSaver saver(out);
                    saver.saveMolecule(*mol);
                }
                bytes += text.size();
            }
            catch (Exception&)
            {
                failed++;
            }
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        printf("%s writes: %zu in %.3f s, %.0f per second (%lld bytes, %d failed)\n",
               canonical ? "canonical SMILES" : "SMILES", molecules.size(), seconds, molecules.size() / seconds, bytes,
               failed);
    }

    for (Molecule* mol : molecules)
        delete mol;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (argc > 1)
    {
        std::ifstream in(argv[1]);
        if (!in)
        {
            fprintf(stderr, "cannot open %s\n", argv[1]);
            return 1;
        }
        std::string line;
        while (std::getline(in, line))
            if (!line.empty())
                lines.push_back(line);
    }
    else
        for (int r = 0; r < 20000; r++)
            for (const char* text : BUILT_IN)
                lines.push_back(text);

    int failed = 0;
    long long atoms = 0;
    Clock::time_point start = Clock::now();
    for (const std::string& line : lines)
    {
        BufferScanner scanner(line.c_str(), (int)line.size());
        SmilesLoader loader(scanner);
        Molecule mol;
        try
        {
            loader.loadMolecule(mol);
            atoms += mol.vertexCount();
        }
        catch (Exception&)
        {
            failed++;
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    printf("SMILES molecules: %zu in %.3f s, %.0f per second (%lld atoms, %d failed)\n", lines.size(), seconds,
           lines.size() / seconds, atoms, failed);

    benchWriters(lines);
    return 0;
}
