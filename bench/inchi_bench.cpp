// Rates of the InChI conversion over the built-in drug-like structures (or
// the SMILES file named on the command line): saves, loads and InChIKeys per
// second on 1 and 4 threads (the library's calls are serialised by one lock,
// so 4 threads should reach at least the 1-thread rate), and the time of the
// text check that runs in front of every load, alone and as a share of a
// load.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/smiles_loader.h"
#include "interchange/inchi_library.h"
#include "interchange/inchi_wrapper.h"
#include "io/scanner.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

enum Operation
{
    SAVE,
    LOAD,
    KEY
};

const char* const OPERATION_NAMES[] = {"save", "load", "InChIKey"};

// One operation on every structure, `rounds` times over; the number of
// calls that failed.
int run(Operation operation, const std::vector<std::string>& smiles, const std::vector<std::string>& inchis, int rounds)
{
    int failed = 0;
    Molecule mol;
    Array<char> out;
    for (int r = 0; r < rounds; r++)
        for (size_t i = 0; i < inchis.size(); i++)
        {
            try
            {
                // A wrapper per call, as the search core makes one.
                if (operation == SAVE)
                {
                    BufferScanner scanner(smiles[i].c_str());
                    SmilesLoader loader(scanner);
                    loader.loadMolecule(mol);
                    InchiWrapper wrapper;
                    wrapper.saveMoleculeIntoInchi(mol, out);
                }
                else if (operation == LOAD)
                {
                    InchiWrapper wrapper;
                    wrapper.loadMoleculeFromInchi(inchis[i].c_str(), mol);
                }
                else
                    InchiWrapper::InChIKey(inchis[i].c_str(), out);
            }
            catch (Exception&)
            {
                failed++;
            }
        }
    return failed;
}

// Calls per second of the operation on `threads` threads, each doing the
// same work.
double rate(Operation operation, const std::vector<std::string>& smiles, const std::vector<std::string>& inchis, int rounds,
            int threads)
{
    std::atomic<int> failed(0);
    Clock::time_point start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++)
        workers.emplace_back([&] { failed += run(operation, smiles, inchis, rounds); });
    for (std::thread& worker : workers)
        worker.join();
    double seconds = secondsSince(start);
    if (failed > 0)
        printf("  (%d failed calls)\n", failed.load());
    return (double)threads * rounds * inchis.size() / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 1, lines))
        return 1;

    // The structures that convert, with their InChIs.
    std::vector<std::string> smiles, inchis;
    for (const std::string& line : lines)
    {
        try
        {
            Molecule mol;
            BufferScanner scanner(line.c_str());
            SmilesLoader loader(scanner);
            loader.loadMolecule(mol);
            InchiWrapper wrapper;
            Array<char> inchi;
            wrapper.saveMoleculeIntoInchi(mol, inchi);
            smiles.push_back(line);
            inchis.push_back(inchi.ptr());
        }
        catch (Exception& e)
        {
            printf("skipped %s: %s\n", line.c_str(), e.message());
        }
    }
    if (inchis.empty())
        return 1;
    int rounds = (int)(20000 / inchis.size()) + 1;
    printf("%zu structures, %d rounds\n", inchis.size(), rounds);

    double load_rate = 0;
    for (int operation = SAVE; operation <= KEY; operation++)
    {
        double one = rate((Operation)operation, smiles, inchis, rounds, 1);
        double four = rate((Operation)operation, smiles, inchis, rounds, 4);
        printf("%-9s %10.0f /s on 1 thread, %10.0f /s on 4 threads (%.2fx)\n", OPERATION_NAMES[operation], one, four,
               four / one);
        if (operation == LOAD)
            load_rate = one;
    }

    // The check alone, ten times as many texts for a steadier figure.
    Array<char> reason;
    int refused = 0;
    Clock::time_point start = Clock::now();
    for (int r = 0; r < rounds * 10; r++)
        for (const std::string& inchi : inchis)
            if (!InchiLibrary::checkText(inchi.c_str(), reason))
                refused++;
    double check_seconds = secondsSince(start) / (10.0 * rounds * inchis.size());
    printf("text check %8.3f us per text (%d refused), %.2f%% of a load\n", check_seconds * 1e6, refused,
           100.0 * check_seconds * load_rate);
    return 0;
}
