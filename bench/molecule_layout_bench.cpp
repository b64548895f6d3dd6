// Rate of the 2D layout: every structure of the SMILES file named on the
// command line (one per line, a name may follow), or of a built-in set of
// drug-like structures repeated 200 times, is read once and then laid out
// from scratch. Prints molecules per second and the slowest molecule with
// its atom count.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "layout/molecule_layout.h"
#include "molecule/molecule.h"

using namespace tarvic;

typedef std::chrono::steady_clock Clock;

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 200, lines))
        return 1;

    std::vector<Molecule*> molecules;
    std::vector<std::string> texts;
    for (const std::string& line : lines)
    {
        std::string smiles = line.substr(0, line.find_first_of(" \t"));
        BufferScanner scanner(smiles.c_str(), (int)smiles.size());
        SmilesLoader loader(scanner);
        Molecule* mol = new Molecule();
        try
        {
            loader.loadMolecule(*mol);
            molecules.push_back(mol);
            texts.push_back(smiles);
        }
        catch (Exception&)
        {
            delete mol;
        }
    }

    int failed = 0;
    long long atoms = 0;
    double slowest = 0;
    size_t slowest_index = 0;
    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < molecules.size(); i++)
    {
        Clock::time_point one = Clock::now();
        try
        {
            MoleculeLayout layout(*molecules[i], false);
            layout.make();
        }
        catch (Exception&)
        {
            failed++;
        }
        double seconds = std::chrono::duration<double>(Clock::now() - one).count();
        if (seconds > slowest)
        {
            slowest = seconds;
            slowest_index = i;
        }
        atoms += molecules[i]->vertexCount();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    printf("molecule layout: %zu molecules (%lld atoms) in %.3f s: %.0f molecules/s, %d failed\n", molecules.size(), atoms,
           seconds, molecules.size() / seconds, failed);
    if (!molecules.empty())
        printf("slowest: %.3f ms, %d atoms: %s\n", slowest * 1000, molecules[slowest_index]->vertexCount(),
               texts[slowest_index].c_str());
    for (Molecule* mol : molecules)
        delete mol;
    return 0;
}
