// Rates of the reacting-centre correction as the reaction index build runs
// it: correctReactingCenters(true) on every reaction of the reaction SMILES
// file named on the command line (or of a built-in set of mapped reactions
// of 20 to 200 atoms), on 1 and on 8 worker threads of the toolkit's
// dispatcher. Prints reactions per second, microseconds per reaction by
// size and the peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/os_command_dispatcher.h"
#include "base/ptr_array.h"
#include "bench/sample_smiles.h"
#include "io/scanner.h"
#include "molecule/base_molecule.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction_matching/reaction_automapper.h"

using namespace tarvic;

namespace
{

// Times the correction in two ways over reactions parsed beforehand. runThreads sends a whole set
// through CorrectDispatcher, whose commands each carry a batch of reaction pointers, and
// perReaction corrects copies of one text on the calling thread. Parsing stays outside the clocks
// in both. main picks the input, compares 1 worker with 8, then compares sizes.
typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A mapped oxidation of an n-carbon chain alcohol, with a phenyl ring at the
// far end when ring is set: 2n (+12) atoms.
std::string chainReaction(int n, bool ring)
{
    std::string left, right;
    // One counter runs through ring, chain and oxygen, and both sides get the same number for the
    // same atom. With the ring the chain starts at 7, without it at 1.
    int number = 1;
    if (ring)
    {
        std::string ph = "c1ccccc1";
        std::string mapped;
        for (int i = 0; i < 6; i++)
        {
            std::string atom = "[c";
            atom += (i == 0 ? "" : "H");
            atom += ":" + std::to_string(number++) + "]";
            mapped += atom + (i == 0 ? "1" : "") + (i == 5 ? "1" : "");
        }
        left = mapped;
        right = mapped;
    }
    // The oxygen is one of the n atoms on each side, so the loop writes n - 1 carbons. For n = 3
    // without a ring the result is [CH2:1][CH2:2][OH:3]>>[CH2:1][CH:2]=[O:3], 6 atoms in all. The
    // last carbon loses a hydrogen on the right because it takes the double bond. Without a ring n
    // must be at least 2, or the right side would begin with a bond.
    for (int i = 0; i < n - 1; i++)
    {
        std::string num = std::to_string(number++);
        left += "[CH2:" + num + "]";
        right += (i == n - 2 ? "[CH:" : "[CH2:") + num + "]";
    }
    std::string o = std::to_string(number++);
    left += "[OH:" + o + "]";
    right += "=[O:" + o + "]";
    return left + ">>" + right;
}

// The last entry has no map numbers, so the built-in set also runs the correction on an unmapped
// reaction.
const char* const MAPPED_SAMPLES[] = {
    "[CH3:1][C:2](=[O:3])[OH:4].[OH:5][CH2:6][CH3:7]>>[CH3:1][C:2](=[O:3])[O:5][CH2:6][CH3:7].[OH2:4]",
    "[Br:1][c:2]1[cH:3][cH:4][cH:5][cH:6][cH:7]1.[OH:8][B:9]([OH:10])[CH3:11]>>[CH3:11][c:2]1[cH:3][cH:4][cH:5]"
    "[cH:6][cH:7]1",
    "[CH3:1][C:2](=[O:3])[Cl:4].[NH2:5][c:6]1[cH:7][cH:8][cH:9][cH:10][cH:11]1>>[CH3:1][C:2](=[O:3])[NH:5][c:6]1"
    "[cH:7][cH:8][cH:9][cH:10][cH:11]1.[ClH:4]",
    "[CH2:1]=[CH:2][CH:3]=[CH2:4].[CH2:5]=[CH2:6]>>[CH2:1]1[CH:2]=[CH:3][CH2:4][CH2:5][CH2:6]1",
    "CC(=O)O.OCC>>CC(=O)OCC.O",
};

class CorrectCommand : public OsCommand
{
public:
    void execute(OsCommandResult& /*result*/) override
    {
        for (Reaction* rxn : reactions)
        {
            ReactionAutomapper mapper(*rxn);
            mapper.correctReactingCenters(true);
        }
    }
    void clear() override
    {
        // _setupCommand only appends, so a command used again without this would correct its
        // earlier batch a second time.
        reactions.clear();
    }
    // Borrowed pointers: the list given to the dispatcher has to outlive the run.
    std::vector<Reaction*> reactions;
};

// Hands out batches of 30 reactions, as the parallel index build does.
class CorrectDispatcher : public OsCommandDispatcher
{
public:
    explicit CorrectDispatcher(PtrArray<Reaction>& reactions)
        : OsCommandDispatcher(0, true), _reactions(reactions), _next(0)
    {
    }

protected:
    OsCommand* _allocateCommand() override
    {
        return new CorrectCommand();
    }
    bool _setupCommand(OsCommand& command) override
    {
        // The end is tested before filling, so no empty batch is handed out. With 40000 reactions
        // there are 1334 commands, the last holding 10. _next moves without a lock, which relies
        // on the calls coming one at a time.
        if (_next >= _reactions.size())
            return false;
        CorrectCommand& c = static_cast<CorrectCommand&>(command);
        for (int k = 0; k < 30 && _next < _reactions.size(); k++)
            c.reactions.push_back(_reactions[_next++]);
        return true;
    }

private:
    PtrArray<Reaction>& _reactions;
    int _next;
};

bool load(const std::string& line, PtrArray<Reaction>& out)
{
    Reaction* rxn = new Reaction();
    try
    {
        BufferScanner scanner(line.c_str(), (int)line.size());
        RSmilesLoader loader(scanner);
        loader.loadReaction(*rxn);
    }
    catch (Exception& e)
    {
        fprintf(stderr, "skipped: %s\n", e.message());
        // The reaction is not in the list yet, so it has to be freed here. The callers ignore the
        // result, and a refused line just leaves the list shorter.
        delete rxn;
        return false;
    }
    out.add(rxn);
    return true;
}

int atomCount(Reaction& rxn)
{
    int atoms = 0;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
        atoms += rxn.getBaseMolecule(i).vertexCount();
    return atoms;
}

double cpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are summed over the threads of the process, so with several busy
    // workers this can grow faster than the wall clock.
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

// Wall seconds of the correction; cpu receives the processor seconds it
// took on all threads (equal to one thread's when the workers share nothing
// but the scratch pools).
double runThreads(const std::vector<std::string>& lines, int threads, int& count, double& cpu)
{
    // Each call parses its own reactions, so the run on 8 threads does not get objects the run on
    // 1 thread has already corrected.
    PtrArray<Reaction> reactions;
    for (const std::string& line : lines)
        load(line, reactions);
    // Counts the reactions that loaded, not the lines, so the rates leave skipped lines out.
    count = reactions.size();
    double cpu_start = cpuSeconds();
    Clock::time_point start = Clock::now();
    CorrectDispatcher dispatcher(reactions);
    dispatcher.run(threads);
    cpu = cpuSeconds() - cpu_start;
    return secondsSince(start);
}

// Microseconds per correction of one reaction text, repeated.
double perReaction(const std::string& line, int& atoms)
{
    // Every copy is corrected once, so no round meets a reaction that an earlier round has worked
    // on. The text must load, since the code below indexes all 400 copies.
    PtrArray<Reaction> reactions;
    const int rounds = 400;
    for (int r = 0; r < rounds; r++)
        load(line, reactions);
    atoms = atomCount(*reactions[0]);
    Clock::time_point start = Clock::now();
    for (int r = 0; r < rounds; r++)
    {
        ReactionAutomapper mapper(*reactions[r]);
        mapper.correctReactingCenters(true);
    }
    return secondsSince(start) * 1e6 / rounds;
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
        const int n = (int)(sizeof(MAPPED_SAMPLES) / sizeof(MAPPED_SAMPLES[0]));
        for (int r = 0; r < 20000; r++)
        {
            lines.push_back(MAPPED_SAMPLES[r % n]);
            // Sizes run from 10 to 49, and the ring goes with even r, which is also even n: r = 0
            // gives 32 atoms with a ring, r = 1 gives 22 without.
            lines.push_back(chainReaction(10 + r % 40, r % 2 == 0));
        }
    }

    try
    {
        int count = 0;
        double one_cpu, eight_cpu;
        double one = runThreads(lines, 1, count, one_cpu);
        double eight = runThreads(lines, 8, count, eight_cpu);
        printf("%d reactions: %.0f per second on 1 thread, %.0f on 8 (%.1fx); processor time %.2f s and %.2f s\n",
               count, count / one, count / eight, one / eight, one_cpu, eight_cpu);

        printf("microseconds per reaction by size:\n");
        double first = 0, last = 0;
        const int sizes[] = {10, 25, 50, 100};
        for (int ring = 0; ring < 2; ring++)
            for (int n : sizes)
            {
                int atoms = 0;
                // The ring adds 6 atoms to each side, so 6 are taken off the chain to keep the
                // sizes equal: 10 becomes 4, and 2 * 4 + 12 = 20 atoms, as for the plain chain of
                // 10.
                double us = perReaction(chainReaction(ring ? n - 6 : n, ring != 0), atoms);
                printf("  %3d atoms%s: %8.2f us\n", atoms, ring ? " (with a benzene ring)" : "", us);
                if (!ring && n == 10)
                    first = us;
                if (!ring && n == 100)
                    last = us;
            }
        // Only the plain chains enter this ratio. The size grows tenfold, so a figure near 10
        // means the cost grows in line with the atoms, and one near 100 means it grows with their
        // square.
        printf("200 atoms cost %.1fx 20 atoms\n", last / first);
    }
    catch (Exception& e)
    {
        fprintf(stderr, "error: %s\n", e.message());
        return 1;
    }

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is the highest value
    // since the process started, with parsing and the input lines included.
    printf("peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
