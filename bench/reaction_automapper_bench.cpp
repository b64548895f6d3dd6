// Rates of the atom-to-atom mapper as the aam function runs it: every
// reaction of the reaction SMILES file named on the command line (or of a
// built-in list) is loaded and mapped in DISCARD (0) and ALTER (2) mode.
// Prints reactions per second, trials per product, the MCS steps whose exact
// search stopped at its 50,000-iteration limit, the exact searches skipped
// for their size, the slowest reaction and the peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/profiling.h"
#include "bench/sample_smiles.h"
#include "io/scanner.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction_matching/reaction_automapper.h"

using namespace tarvic;

namespace
{

// A monotonic clock, so a change of the system time during a run cannot shorten or stretch a
// measured interval.
typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* const SAMPLE_REACTIONS[] = {
    "CCO>>CC=O",
    "CC(=O)O.OCC>>CC(=O)OCC.O",
    "Brc1ccccc1.OB(O)C>>Cc1ccccc1",
    "CC(=O)Cl.Nc1ccccc1>>CC(=O)Nc1ccccc1.Cl",
    "[Na+].[O-]C(=O)C>>OC(=O)C",
    "C=CC=C.C=C>>C1CC=CCC1",
    "OC(=O)c1ccccc1O.CC(=O)OC(C)=O>>CC(=O)Oc1ccccc1C(O)=O.CC(O)=O",
    "CC(C)Cc1ccc(cc1)C(C)C(=O)O>>CC(C)Cc1ccc(cc1)C(C)C(=O)[O-]",
    "CN1C=NC2=C1C(=O)NC(=O)N2C.CI>>CN1C=NC2=C1C(=O)N(C)C(=O)N2C.I",
    "CC#N.O>>CC(N)=O",
    "[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]",
    "CCCCCCCCCCCCCCCCO>>CCCCCCCCCCCCCCCC=O",
    "c1ccc2ccccc2c1.O=[N+]([O-])O>>O=[N+]([O-])c1cccc2ccccc12.O",
    "CCOC(=O)C.NCc1ccccc1>>CC(=O)NCc1ccccc1.CCO",
};

// Reads the current value of one profiling label. The run takes a reading before and after its
// loop and reports the difference, so the value need not start at zero.
long long counter(const char* label)
{
    return (long long)ProfilingSystem::getInstance().getLabelValue(label);
}

// Maps every line once in the given mode and prints one summary line. Each reaction is parsed
// again on every run, so the times cover loading as well as mapping, and one run leaves no mapped
// reaction behind for the next.
void run(const std::vector<std::string>& lines, int mode)
{
    ProfilingSystem::getInstance().reset(false);
    // Baselines for the differences printed at the end; they must be read before the first
    // reaction is mapped.
    long long trials0 = counter("automapper: trials");
    long long products0 = counter("automapper: products");
    long long stopped0 = counter("automapper: exact mcs stopped at its limit");
    long long skipped0 = counter("automapper: exact mcs skipped by size");

    int mapped = 0, failed = 0;
    double slowest = 0;
    std::string slowest_line;
    Clock::time_point start = Clock::now();
    for (const std::string& line : lines)
    {
        Clock::time_point one = Clock::now();
        // The try block sits inside the loop so that one reaction that throws is counted and the
        // rest still run.
        try
        {
            Reaction rxn;
            BufferScanner scanner(line.c_str(), (int)line.size());
            RSmilesLoader loader(scanner);
            loader.loadReaction(rxn);
            ReactionAutomapper mapper(rxn);
            mapper.automap(mode);
            // Reached only when both loading and mapping went through, so mapped and failed
            // together add up to the number of lines.
            mapped++;
        }
        catch (Exception&)
        {
            failed++;
        }
        // Taken after the catch, so a refused reaction can also be the slowest one, and its time
        // is part of the total.
        double took = secondsSince(one);
        if (took > slowest)
        {
            slowest = took;
            slowest_line = line;
        }
    }
    double seconds = secondsSince(start);

    long long products = counter("automapper: products") - products0;
    // The rate counts refused reactions too, since their time is in the divisor: 400 mapped and 20
    // refused in 2 s give 210 per second. Trials per product falls back to 0 when no product was
    // counted, which avoids a division by zero.
    printf("mode %d: %d reactions (%d refused) in %.2f s: %.0f per second; %.1f trials per product; "
           "%lld exact MCS searches stopped at 50000, %lld skipped for size; slowest %.1f ms: %s\n",
           mode, mapped, failed, seconds, (mapped + failed) / seconds,
           products > 0 ? (double)(counter("automapper: trials") - trials0) / products : 0.0,
           counter("automapper: exact mcs stopped at its limit") - stopped0,
           counter("automapper: exact mcs skipped by size") - skipped0, slowest * 1e3, slowest_line.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (argc > 1)
    {
        if (!bench::readLines(argv[1], lines))
            return 1;
    }
    else
    {
        const int n = (int)(sizeof(SAMPLE_REACTIONS) / sizeof(SAMPLE_REACTIONS[0]));
        // The 14 built-in reactions repeated 30 times make 420 lines per mode.
        for (int r = 0; r < 30; r++)
            for (int i = 0; i < n; i++)
                lines.push_back(SAMPLE_REACTIONS[i]);
    }

    run(lines, ReactionAutomapper::MODE_DISCARD);
    run(lines, ReactionAutomapper::MODE_ALTER);

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes. It is the peak of the whole process, so one figure
    // covers both modes.
    printf("peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
