// Screening fingerprints: the time per molecule of an index record's
// fingerprint (every part, the tautomer part on the superstructure), of the
// same without the tautomer part and of substructure queries, the fragments
// per molecule and the share of set bits per part; the record fingerprints
// on 1 and 4 threads; and a 200-atom against a 2,000-atom record of rings
// along a chain. Molecules are read and aromatized before any timing.
//
//   fingerprint_bench [file.smi [rounds]]
//   fingerprint_bench --dump file.smi
//
// The file holds one SMILES per line (a name may follow), for instance the
// 5,000 NCI structures of Debian's rdkit-data; without one the built-in set
// of bench/sample_smiles.h is used. With a file the record fingerprints are
// also timed beside RDKit's PatternFingerprint (bench/hot_path_reference.py),
// our round and RDKit's taking turns; the ratio is RDKit's time over ours.
// --dump prints "line<TAB>hex" of every record fingerprint (or ERR), for
// comparing the bits of two builds.
#include <stdio.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "bench/reference_rounds.h"
#include "bench/sample_smiles.h"
#include "descriptors/molecule_fingerprint.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

// Times fingerprint building over molecules prepared in advance, with all measurements going
// through one helper that runs a fresh builder per molecule. main either dumps fingerprints and
// stops, or loads every text twice, as a record and as a query, and passes plain pointers to the
// measuring routines while it keeps ownership. Given a file, the comparison with RDKit comes
// first; then follow the single-threaded series, the thread comparison and the test of growth with
// molecule size. Molecules are reused between measurements, so later ones may find caches already
// filled, while the threaded run works on clones.
typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Never cancels; counts the polls, one per fragment.
class FragmentCounter : public CancellationHandler
{
public:
    bool isCancelled() override
    {
        count++;
        return false;
    }
    const char* cancelledRequestMessage() override
    {
        return "";
    }
    long count = 0;
};

// Only the tautomer size varies, so two series run with 10 and 0 words differ in that part alone.
MoleculeFingerprintParameters parameters(int tautomer_words)
{
    MoleculeFingerprintParameters p;
    p.extraPart = true;
    p.chemicalSimilarity = false;
    p.ordinaryWords = 25;
    p.anyWords = 15;
    p.tautomerWords = tautomer_words;
    p.similarityWords = 8;
    return p;
}

bool loadRecord(const std::string& smiles, Molecule& mol)
{
    try
    {
        BufferScanner scanner(smiles.c_str());
        SmilesLoader loader(scanner);
        loader.loadMolecule(mol);
        mol.restoreAromaticHydrogens(false);
        mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

// Unlike loadRecord it restores no aromatic hydrogens. A text may load in one form and fail in the
// other, so main collects the two kinds separately and their counts can differ.
bool loadQuery(const std::string& smiles, QueryMolecule& query)
{
    try
    {
        BufferScanner scanner(smiles.c_str());
        SmilesLoader loader(scanner);
        loader.loadQueryMolecule(query);
        query.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

// RECORD leaves the builder's switches as constructed; QUERY marks the fingerprint as a query and
// skips the similarity and tautomer parts.
enum Mode
{
    RECORD,
    QUERY
};

// One fingerprint; false when the builder refused the molecule.
bool compute(BaseMolecule& mol, const MoleculeFingerprintParameters& p, Mode mode, FragmentCounter* counter,
             std::vector<double>* set_share)
{
    try
    {
        MoleculeFingerprintBuilder builder(mol, p);
        if (mode == QUERY)
        {
            builder.query = true;
            builder.skipSimilarity = true;
            builder.skipTautomer = true;
        }
        // The counter may be null, as in the threaded and reference runs, where no fragments are
        // counted.
        builder.cancellation = counter;
        builder.process();
        if (set_share != nullptr)
        {
            // The order extra, ordinary, similarity, tautomer, any is shared with the sizes below
            // and with the printout in runSeries; change all three together.
            const unsigned char* parts[5] = {builder.get(), builder.getOrd(), builder.getSim(), builder.getTau(), builder.getAny()};
            int sizes[5] = {p.fingerprintSizeExt(), p.fingerprintSizeOrd(), p.fingerprintSizeSim(), p.fingerprintSizeTau(),
                            p.fingerprintSizeAny()};
            for (int k = 0; k < 5; k++)
            {
                // Sizes are in bytes, hence the factor 8: 128 ones in 64 bytes add 0.25. An empty
                // part adds 0 instead of dividing by zero. The shares accumulate over calls and
                // the caller divides by the number of molecules.
                int ones = 0;
                for (int i = 0; i < sizes[k]; i++)
                    ones += __builtin_popcount(parts[k][i]);
                (*set_share)[k] += sizes[k] > 0 ? (double)ones / (8 * sizes[k]) : 0;
            }
        }
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

// Goes over the molecules twice: first timed, with the fragment counter, then untimed to gather
// the shares of set bits, so that counting bits does not distort the times. Refused molecules stay
// in the timing figures and in the divisor of the averages.
void runSeries(const char* title, std::vector<BaseMolecule*>& mols, const MoleculeFingerprintParameters& p, Mode mode)
{
    std::vector<double> micros;
    std::vector<double> share(5, 0.0);
    FragmentCounter counter;
    int failed = 0;
    int slowest = -1;
    double total = 0;

    for (size_t i = 0; i < mols.size(); i++)
    {
        Clock::time_point start = Clock::now();
        if (!compute(*mols[i], p, mode, &counter, nullptr))
            failed++;
        double us = secondsSince(start) * 1e6;
        micros.push_back(us);
        total += us;
        // The test for -1 accepts the first molecule before micros is indexed; on a tie the
        // earlier molecule stays.
        if (slowest < 0 || us > micros[slowest])
            slowest = (int)i;
    }
    for (BaseMolecule* mol : mols)
        compute(*mol, p, mode, nullptr, &share);

    // Sorts a copy, because slowest is an index into micros and mols in their original order.
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    size_t n = sorted.size();
    printf("%s: %zu molecules (%d refused)\n", title, n, failed);
    // Everything below divides by n or indexes the sorted times, so an empty set has to leave
    // here.
    if (n == 0)
        return;
    // The median is element n / 2, the upper of the two middle ones when n is even. For 500
    // molecules the 99th percentile is element 495; the min keeps the index inside the array.
    printf("  us per molecule: mean %.1f, median %.1f, 99th percentile %.1f, slowest %.1f (%d atoms)\n", total / n,
           sorted[n / 2], sorted[std::min(n - 1, (size_t)(n * 0.99))], micros[slowest], mols[slowest]->vertexCount());
    printf("  fingerprints per second %.0f, fragments per molecule %.1f\n", n / (total / 1e6), (double)counter.count / n);
    printf("  set bits: extra %.1f%%, ordinary %.1f%%, similarity %.1f%%, tautomer %.1f%%, any %.1f%%\n",
           100 * share[0] / n, 100 * share[1] / n, 100 * share[2] / n, 100 * share[3] / n, 100 * share[4] / n);
}

// Record fingerprints of the whole set, `rounds` times, shared out among
// `threads` threads; fingerprints per second.
double runThreads(std::vector<BaseMolecule*>& mols, const MoleculeFingerprintParameters& p, int threads, int rounds)
{
    // Each thread works on its own copies: molecules fill caches when read.
    std::vector<std::vector<std::unique_ptr<Molecule>>> copies(threads);
    for (int t = 0; t < threads; t++)
        for (BaseMolecule* mol : mols)
        {
            copies[t].emplace_back(new Molecule());
            copies[t].back()->clone(*mol, nullptr, nullptr, 0);
        }

    // Threads draw work numbers from this shared counter, so a slow molecule holds up one thread
    // while the others go on. With 300 molecules and 3 rounds, number 650 is molecule 50 of the
    // drawing thread's own copies. Each thread stops at its first number of 900 or more.
    std::atomic<long> next(0);
    long total = (long)mols.size() * rounds;
    Clock::time_point start = Clock::now();
    std::vector<std::thread> pool;
    // t is captured by value because the loop changes it while threads are already running. The
    // other captures are references to locals, which stay valid because the threads are joined
    // before the function returns.
    for (int t = 0; t < threads; t++)
        pool.emplace_back([&, t] {
            for (long k; (k = next++) < total;)
                compute(*copies[t][k % mols.size()], p, RECORD, nullptr, nullptr);
        });
    // The clock is read after the last join, so the rate includes starting the threads and waiting
    // for the slowest one.
    for (std::thread& thread : pool)
        thread.join();
    return total / secondsSince(start);
}

// Aromatic rings along a chain joined by amides, ten atoms per unit.
std::string ringChain(int units)
{
    // Each unit closes its ring before the next begins, so ring number 1 can be used again, and
    // the unit's last carbon bonds to the next ring.
    std::string smiles;
    for (int i = 0; i < units; i++)
        smiles += "c1ccc(cc1)C(=O)NC";
    return smiles;
}

// Loads once and fingerprints the same molecule repeat times, so the mean includes whatever the
// first pass caches. Returns -1 for an unreadable text.
double recordMicros(const std::string& smiles, int repeat)
{
    Molecule mol;
    if (!loadRecord(smiles, mol))
        return -1;
    MoleculeFingerprintParameters p = parameters(10);
    Clock::time_point start = Clock::now();
    for (int i = 0; i < repeat; i++)
        compute(mol, p, RECORD, nullptr, nullptr);
    return secondsSince(start) * 1e6 / repeat;
}

// Writes one output line per input line, failures included, under its 1-based number, so that two
// dumps can be compared line by line. Returns 1 only when the file cannot be read.
int dump(const char* path)
{
    std::vector<std::string> lines;
    if (!bench::readLines(path, lines))
        return 1;
    MoleculeFingerprintParameters p = parameters(10);
    for (size_t i = 0; i < lines.size(); i++)
    {
        Molecule mol;
        if (!loadRecord(bench::firstWord(lines[i]), mol))
        {
            printf("%zu\tERR:cannot read\n", i + 1);
            continue;
        }
        try
        {
            MoleculeFingerprintBuilder builder(mol, p);
            builder.process();
            std::string hex;
            // Holds two hex digits and the terminating null; a byte of 10 is written as "0a".
            char byte[4];
            for (int k = 0; k < p.fingerprintSize(); k++)
            {
                snprintf(byte, sizeof(byte), "%02x", builder.get()[k]);
                hex += byte;
            }
            printf("%zu\t%s\n", i + 1, hex.c_str());
        }
        catch (Exception& e)
        {
            printf("%zu\tERR:%s\n", i + 1, e.message());
        }
    }
    return 0;
}

// The record fingerprints of the whole file, our rounds and RDKit's
// PatternFingerprint's taking turns.
void versusReference(const char* path, std::vector<BaseMolecule*>& mols, int rounds)
{
    MoleculeFingerprintParameters p = parameters(10);
    double ours = 0, theirs = 0;
    int their_rounds = 0, molecules = 0;
    // Alternating the two programs within each round spreads a change in machine load over both
    // sums.
    for (int r = 0; r < rounds; r++)
    {
        Clock::time_point start = Clock::now();
        for (BaseMolecule* mol : mols)
            compute(*mol, p, RECORD, nullptr, nullptr);
        double took = secondsSince(start);
        ours += took;
        bench::ReferenceRound ref = bench::runReference("pattern", path);
        if (ref.ok)
        {
            theirs += ref.seconds;
            molecules = ref.molecules;
            their_rounds++;
        }
        // Cutting the text to six characters truncates rather than rounds: 123.456789 becomes
        // 123.45. The temporary string lives until printf returns, so its c_str() stays valid for
        // the call.
        printf("  round %d: ours %.1f us per record, RDKit %s\n", r + 1, 1e6 * took / mols.size(),
               ref.ok ? (std::to_string(1e6 * ref.seconds / ref.molecules).substr(0, 6) + " us").c_str() : "not run");
        fflush(stdout);
    }
    printf("index record fingerprint: ours %.1f us per molecule", 1e6 * ours / rounds / mols.size());
    // The ratio needs both sums to cover the same number of rounds, so a single failed reference
    // round suppresses it. For example 3.0 s against our 1.5 s, over 5,000 molecules each, gives
    // 2.00.
    if (their_rounds == rounds)
        printf(", RDKit's PatternFingerprint %.1f us (%d molecules): ratio %.2f (RDKit's time per molecule / ours; target "
               "at least 1.5)",
               1e6 * theirs / rounds / molecules, molecules, (theirs / molecules) / (ours / mols.size()));
    else
        printf(", RDKit not run (python3-rdkit missing?)");
    printf("; load %s\n", bench::machineLoad().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--dump")
        return dump(argv[2]);

    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 50, lines))
        return 1;

    std::vector<std::unique_ptr<Molecule>> records;
    std::vector<std::unique_ptr<QueryMolecule>> queries;
    for (const std::string& line : lines)
    {
        std::string smiles = bench::firstWord(line);
        std::unique_ptr<Molecule> mol(new Molecule());
        if (loadRecord(smiles, *mol))
            records.push_back(std::move(mol));
        std::unique_ptr<QueryMolecule> query(new QueryMolecule());
        if (loadQuery(smiles, *query))
            queries.push_back(std::move(query));
    }
    // These are borrowed views; records and queries own the molecules and must outlive every use
    // of the pointers.
    std::vector<BaseMolecule*> record_ptrs, query_ptrs;
    for (auto& mol : records)
        record_ptrs.push_back(mol.get());
    for (auto& query : queries)
        query_ptrs.push_back(query.get());
    printf("%zu lines, %zu records and %zu queries read\n", lines.size(), records.size(), queries.size());

    // The reference run takes a path, so it is left out when the built-in set is used. The second
    // argument sets the number of rounds, 3 by default.
    if (argc > 1)
        versusReference(argv[1], record_ptrs, argc > 2 ? atoi(argv[2]) : 3);

    runSeries("index record", record_ptrs, parameters(10), RECORD);
    runSeries("index record without the tautomer part", record_ptrs, parameters(0), RECORD);
    runSeries("substructure query", query_ptrs, parameters(10), QUERY);

    // Aims at about 20,000 fingerprints per run: 5,000 records give 4 rounds and 300 give 66. The
    // inner max avoids dividing by zero for an empty set, the outer one keeps at least one round
    // for more than 20,000 records.
    int rounds = std::max(1, 20000 / (int)std::max<size_t>(1, records.size()));
    double one = runThreads(record_ptrs, parameters(10), 1, rounds);
    double four = runThreads(record_ptrs, parameters(10), 4, rounds);
    printf("index records on 1 thread: %.0f per second; on 4 threads: %.0f per second (%.2f x; target at least 3 x)\n", one,
           four, four / one);

    // The repeats balance the sizes: 200 times 200 atoms and 20 times 2,000 atoms are both 40,000
    // atoms of work. Linear growth would give a ratio of 10.
    double small = recordMicros(ringChain(20), 200);
    double large = recordMicros(ringChain(200), 20);
    printf("rings along a chain: 200 atoms %.0f us, 2000 atoms %.0f us (%.1f x; target at most 12 x)\n", small, large,
           large / small);

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, so dividing by 1024 gives megabytes. It is the peak of
    // the whole process, including the clones made for the threads.
    printf("peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
