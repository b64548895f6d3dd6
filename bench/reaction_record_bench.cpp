// Rates of the reaction index records and reaction searches as the core runs
// them: reactions of the reaction SMILES file named on the command line (a
// built-in set of reactions made of the sample structures without one) are
// prepared as index records one row at a time, then matched as texts and as
// their stored records by a substructure and an exact query. Each figure is
// printed for 10,000 and for 100,000 rows (or the row counts given after the
// file name, "-" for the built-in set), with the peak memory after each.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/sample_smiles.h"
#include "search_core/tests/default_settings.h"
#include "search_core/kolvo_core_c.h"
#include "search_core/vorzo_core_c.h"

namespace
{

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long peakKilobytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The structure of a sample line, without the name after it.
std::string structureOf(const char* line)
{
    std::string text(line);
    size_t blank = text.find(' ');
    return blank == std::string::npos ? text : text.substr(0, blank);
}

// Every ordered pair of sample structures as reactant and product, and as
// two reactants of the next one's product.
std::vector<std::string> builtInReactions()
{
    const int n = (int)(sizeof(bench::SAMPLE_SMILES) / sizeof(bench::SAMPLE_SMILES[0]));
    std::vector<std::string> reactions;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
        {
            std::string a = structureOf(bench::SAMPLE_SMILES[i]);
            std::string b = structureOf(bench::SAMPLE_SMILES[j]);
            reactions.push_back(a + ">>" + b);
            reactions.push_back(a + "." + b + ">>" + structureOf(bench::SAMPLE_SMILES[(i + j + 1) % n]));
        }
    reactions.push_back("[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]");
    reactions.push_back("[CH3:1][Cl:2].[OH2:3]>>[CH3:1][OH:3].[ClH:2]");
    return reactions;
}

bool configure()
{
    bool ok = vorzoSetContext(0) == 1 && setDatabaseDefaults() == nullptr && vorzoIndexBegin() == 1;
    if (!ok)
        fprintf(stderr, "configuration failed: %s\n", vorzoGetError());
    return ok;
}

// The rows of one run: the source reactions repeated, never copied.
struct Rows
{
    const std::vector<std::string>& source;
    size_t count;
    size_t first = 0;

    const std::string& operator[](size_t i) const
    {
        return source[(first + i) % source.size()];
    }
    size_t size() const
    {
        return count;
    }
};

// The stored records back to back, so that the benchmark's own storage adds
// little to the peak memory.
struct Records
{
    std::string bytes;
    std::vector<size_t> ends;
    long long fp_bytes = 0;
    int rejected = 0;

    void add(const char* crf, int length)
    {
        bytes.append(crf, length);
        ends.push_back(bytes.size());
    }
    size_t size() const
    {
        return ends.size();
    }
    const char* data(size_t i) const
    {
        return bytes.data() + (i == 0 ? 0 : ends[i - 1]);
    }
    int length(size_t i) const
    {
        return (int)(ends[i] - (i == 0 ? 0 : ends[i - 1]));
    }
};

double prepareSingle(const Rows& rows, Records& records)
{
    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < rows.size(); i++)
    {
        vorzoSetIndexRecordData((int)i, rows[i].data(), (int)rows[i].size());
        if (kolvoIndexProcessSingleRecord() != 1)
        {
            records.rejected++;
            continue;
        }
        const char* crf = nullptr;
        const char* fp = nullptr;
        int crf_length = 0;
        int fp_length = 0;
        kolvoIndexReadPreparedReaction(nullptr, &crf, &crf_length, &fp, &fp_length);
        records.add(crf, crf_length);
        records.fp_bytes += fp_length;
    }
    return secondsSince(start);
}

// The parallel indexer's callbacks over the rows of one run.
struct ParallelRun
{
    const Rows& rows;
    size_t next = 0;
    size_t done = 0;
    size_t failed = 0;
};

int supplyRow(void* ctx)
{
    ParallelRun& run = *static_cast<ParallelRun*>(ctx);
    if (run.next == run.rows.size())
        return 0;
    const std::string& row = run.rows[run.next];
    vorzoSetIndexRecordData((int)run.next, row.data(), (int)row.size());
    run.next++;
    return 1;
}

void takeRecord(void* ctx)
{
    ParallelRun& run = *static_cast<ParallelRun*>(ctx);
    const char* crf = nullptr;
    const char* fp = nullptr;
    int crf_length = 0;
    int fp_length = 0;
    kolvoIndexReadPreparedReaction(nullptr, &crf, &crf_length, &fp, &fp_length);
    run.done++;
}

void countRejected(int, void* ctx)
{
    static_cast<ParallelRun*>(ctx)->failed++;
}

// Records per second of the parallel indexer with the given thread count,
// in a session of its own; the rows are handed over in groups of 2,000, as
// the index build caches them.
double prepareParallel(const std::vector<std::string>& source, size_t count, int nthreads)
{
    vorzo_session_id session = vorzoAllocateSessionID();
    vorzoSetSessionID(session);
    double rate = 0;
    if (configure() && vorzoSetConfigInt("nthreads", nthreads) == 1)
    {
        Clock::time_point start = Clock::now();
        size_t done = 0;
        for (size_t first = 0; first < count; first += 2000)
        {
            Rows group{source, count - first < 2000 ? count - first : 2000, first};
            ParallelRun run{group};
            if (vorzoIndexProcess(true, supplyRow, takeRecord, countRejected, &run) != 0)
            {
                fprintf(stderr, "parallel run failed: %s\n", vorzoGetError());
                break;
            }
            done += run.done + run.failed;
        }
        rate = done / secondsSince(start);
        vorzoIndexEnd();
    }
    vorzoReleaseSessionID(session);
    return rate;
}

void matchAll(const char* type, const char* query, const Rows& rows, const Records& records)
{
    if (kolvoSetupMatch(type, query, "") != 1)
    {
        fprintf(stderr, "setup %s failed: %s\n", type, vorzoGetError());
        return;
    }
    int text_hits = 0;
    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < rows.size(); i++)
        text_hits += kolvoMatchTarget(rows[i].data(), (int)rows[i].size()) == 1;
    double text_seconds = secondsSince(start);

    int binary_hits = 0;
    start = Clock::now();
    for (size_t i = 0; i < records.size(); i++)
        binary_hits += kolvoMatchTargetBinary(records.data(i), records.length(i)) == 1;
    double binary_seconds = secondsSince(start);

    printf("  %-7s %-28s text %9.0f/s (%d hits)  binary %9.0f/s (%d hits)  binary/text %.2f\n", type, query,
           rows.size() / text_seconds, text_hits, records.size() / binary_seconds, binary_hits,
           (records.size() / binary_seconds) / (rows.size() / text_seconds));
}

void runSize(const std::vector<std::string>& source, size_t count)
{
    Rows rows{source, count};

    vorzo_session_id session = vorzoAllocateSessionID();
    vorzoSetSessionID(session);
    if (!configure())
        return;

    printf("%zu reactions\n", count);
    Records records;
    double seconds = prepareSingle(rows, records);
    size_t prepared = records.size();
    if (prepared == 0)
        return;
    printf("  single-record path  %9.0f records/s (%d rejected)\n", rows.size() / seconds, records.rejected);
    printf("  mean bytes per record: CRF %.1f, fingerprint %.1f\n", (double)records.bytes.size() / prepared,
           (double)records.fp_bytes / prepared);

    // Each thread count in a session of its own, then back to this one,
    // whose dictionary the stored records were coded on.
    double serial = prepareParallel(source, count, 0);
    double parallel = prepareParallel(source, count, 4);
    vorzoSetSessionID(session);
    printf("  parallel indexer    %9.0f records/s with nthreads 0, %9.0f with 4 (%.2fx)\n", serial, parallel,
           parallel / serial);

    matchAll("RSUB", "c1ccccc1>>", rows, records);
    matchAll("RSUB", "C(=O)O>>", rows, records);
    matchAll("RSMARTS", "[#6]-[#8]>>[#6]", rows, records);
    matchAll("REXACT", rows[0].c_str(), rows, records);
    printf("  peak memory %.1f MB\n", peakKilobytes() / 1024.0);

    vorzoIndexEnd();
    vorzoReleaseSessionID(session);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> source;
    if (argc > 1 && std::string(argv[1]) != "-")
    {
        if (!bench::readLines(argv[1], source))
            return 1;
    }
    else
        source = builtInReactions();
    if (source.empty())
    {
        fprintf(stderr, "no reactions\n");
        return 1;
    }
    if (argc > 2)
        for (int i = 2; i < argc; i++)
            runSize(source, (size_t)std::stoul(argv[i]));
    else
    {
        runSize(source, 10000);
        runSize(source, 100000);
    }
    return 0;
}
