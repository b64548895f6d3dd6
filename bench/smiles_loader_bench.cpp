// Rate of the SMILES reader: one fresh loader and molecule per line, as the
// search core loads each stored row. Reads the SMILES file named on the
// command line (one structure per line, a name may follow), or a built-in set
// of drug-like structures repeated 20,000 times. Then the rate of SMARTS
// queries, one fresh loader and query per text, from the file named second
// or a built-in query list.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "io/output.h"
#include "io/scanner.h"
#include "formats/canonical_smiles_saver.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "formats/smiles_loader.h"
#include "formats/smiles_saver.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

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

const char* const BUILT_IN_SMARTS[] = {
    "[CX3](=O)[OX2H1]",
    "[#6][CX3](=O)[#6]",
    "[NX3;H2,H1;!$(NC=O)]",
    "[$([NX3](=O)=O),$([NX3+](=O)[O-])][!#8]",
    "c1ccc2c(c1)cccc2",
    "[#7]~[#6]~[#8]",
    "[C@H](F)(Cl)Br",
    "[!#1;R2;r6]@[a]",
    "[$([CX4][F,Cl,Br,I]),$([cX3][F,Cl,Br,I])]",
    "[OX2H][CX4][CX4][OX2H]",
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 20000, lines))
        return 1;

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

    std::vector<std::string> queries;
    if (!bench::readLinesOr(argc > 2 ? argv[2] : nullptr, BUILT_IN_SMARTS, 20000, queries))
        return 1;

    failed = 0;
    atoms = 0;
    start = Clock::now();
    for (const std::string& text : queries)
    {
        BufferScanner scanner(text.c_str(), (int)text.size());
        SmilesLoader loader(scanner);
        QueryMolecule query;
        try
        {
            loader.loadSMARTS(query);
            atoms += query.vertexCount();
        }
        catch (Exception&)
        {
            failed++;
        }
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    printf("SMARTS queries: %zu in %.3f s, %.0f per second (%lld atoms, %d failed)\n", queries.size(), seconds,
           queries.size() / seconds, atoms, failed);
    return 0;
}
