// Rates of the rxnfile reader and writer: reactions of 2 to 100 molecules
// made of the built-in structures (half reactants, half products), written
// as V2000 and as V3000 rxnfiles, then loaded with a fresh reader per load
// (stereocentre errors ignored: the structures have no drawing, so V3000
// stereo marks come without the wedges the reader checks them against);
// for comparison the same molecules' molfiles loaded by the molfile reader
// alone. Prints loads and writes per second, molecules per second, and the
// load cost relative to the molfiles.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/ptr_array.h"
#include "bench/sample_smiles.h"
#include "formats/molfile_loader.h"
#include "formats/molfile_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction/reaction.h"
#include "reaction/rxnfile_loader.h"
#include "reaction/rxnfile_saver.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds per call, the best of three rounds of at least 0.2 s each.
template <typename Call> double timePerCall(Call call)
{
    double best = 0;
    for (int round = 0; round < 3; round++)
    {
        int runs = 0;
        Clock::time_point start = Clock::now();
        double elapsed;
        do
        {
            call();
            runs++;
            elapsed = secondsSince(start);
        } while (elapsed < 0.2);
        double t = elapsed / runs;
        best = round == 0 || t < best ? t : best;
    }
    return best;
}

} // namespace

int main()
{
    try
    {
        PtrArray<Molecule> samples;
        for (const char* text : bench::SAMPLE_SMILES)
        {
            BufferScanner scanner(text);
            Molecule& mol = *samples.add(new Molecule());
            SmilesLoader(scanner).loadMolecule(mol);
        }

        printf("%9s %8s %14s %14s %16s %18s\n", "version", "mols", "loads/s", "writes/s", "molecules/s",
               "vs molfiles alone");
        for (int version : {1, 2})
            for (int n : {2, 10, 50, 100})
            {
                Reaction rxn;
                std::vector<std::string> molfiles;
                for (int i = 0; i < n; i++)
                {
                    Molecule& mol = *samples[i % samples.size()];
                    if (i < n / 2)
                        rxn.addReactantCopy(mol, nullptr, nullptr);
                    else
                        rxn.addProductCopy(mol, nullptr, nullptr);
                    Array<char> buf;
                    ArrayOutput out(buf);
                    MolfileSaver saver(out);
                    saver.mode = version;
                    saver.saveMolecule(mol);
                    molfiles.push_back(std::string(buf.ptr(), buf.size()));
                }

                Array<char> text;
                double write = timePerCall([&] {
                    ArrayOutput out(text);
                    RxnfileSaver saver(out);
                    saver.mode = version;
                    saver.saveReaction(rxn);
                });
                Reaction back;
                double load = timePerCall([&] {
                    BufferScanner scanner(text);
                    RxnfileLoader loader(scanner);
                    loader.stereochemistry_options.ignore_errors = true;
                    loader.loadReaction(back);
                });
                Molecule mol;
                double alone = timePerCall([&] {
                    for (const std::string& molfile : molfiles)
                    {
                        BufferScanner scanner(molfile.c_str(), (int)molfile.size());
                        MolfileLoader loader(scanner);
                        loader.stereochemistry_options.ignore_errors = true;
                        loader.loadMolecule(mol);
                    }
                });
                printf("%9s %8d %14.0f %14.0f %16.0f %17.2fx\n", version == 1 ? "V2000" : "V3000", n, 1 / load,
                       1 / write, n / load, load / alone);
            }
    }
    catch (Exception& e)
    {
        fprintf(stderr, "error: %s\n", e.message());
        return 1;
    }
    return 0;
}
