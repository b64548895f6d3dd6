// Molecule index records: the rate at which the core prepares them from
// SMILES rows, through the single-record call and through the parallel
// indexer with "nthreads" 0, 2, 4 and 8, with the mean bytes per record
// (compact record, coordinates, fingerprint, texts, hashes), the entries of
// the shared dictionary and the peak memory of each run. Each run is a child
// process of its own, so that its peak memory is its own. The rows are the
// lines of the file (one SMILES per line, a name may follow; for instance
// the 5,000 NCI structures of Debian's rdkit-data), repeated up to the row
// count; without a file the built-in set of bench/sample_smiles.h. A last
// pair of runs indexes rows of "C", where the batches must hide the thread
// hand-overs.
//
//   molecule_record_bench [file.smi [rows]]
//
// Targets: "nthreads" 4 at least 3 times "nthreads" 0; rate and peak memory
// within 20% from 10,000 to 100,000 rows; on rows of "C" "nthreads" 4 not
// slower than 0.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/sample_smiles.h"
#include "search_core/tests/default_settings.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/vorzo_core.h"
#include "search_core/vorzo_core_c.h"

namespace
{

typedef std::chrono::steady_clock Clock;

struct Totals
{
    long long records = 0;
    long long rejected = 0;
    long long cmf = 0, xyz = 0, fp = 0, texts = 0, hashes = 0;
};

struct Feed
{
    const std::vector<std::string>* rows;
    size_t count;
    size_t next = 0;
    Totals totals;
};

void readBack(Totals& totals)
{
    const char *cmf, *xyz, *gross, *counted, *fp, *fp_sim;
    int id, cmf_length, xyz_length, fp_length, sim_bits;
    float mass;
    if (sulvoIndexReadPreparedMolecule(&id, &cmf, &cmf_length, &xyz, &xyz_length, &gross, &counted, &fp, &fp_length,
                                       &fp_sim, &mass, &sim_bits) != 1)
        return;
    int hashes = 0;
    sulvoGetHash(true, -1, &hashes, nullptr);
    totals.records++;
    totals.cmf += cmf_length;
    totals.xyz += xyz_length;
    totals.fp += fp_length;
    totals.texts += strlen(gross) + strlen(counted) + strlen(fp_sim);
    totals.hashes += 8LL * hashes;
}

int nextRow(void* ctx)
{
    Feed& feed = *static_cast<Feed*>(ctx);
    if (feed.next == feed.count)
        return 0;
    const std::string& row = (*feed.rows)[feed.next % feed.rows->size()];
    vorzoSetIndexRecordData((int)feed.next, row.data(), (int)row.size());
    feed.next++;
    return 1;
}

void done(void* ctx)
{
    readBack(static_cast<Feed*>(ctx)->totals);
}

void failed(int, void* ctx)
{
    static_cast<Feed*>(ctx)->totals.rejected++;
}

void configure(int nthreads)
{
    setDatabaseDefaults();
    vorzoSetConfigInt("nthreads", nthreads);
}

long peakKilobytes()
{
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof(line), status) != nullptr)
        if (strncmp(line, "VmHWM:", 6) == 0)
            kb = atol(line + 6);
    fclose(status);
    return kb;
}

// One run in this process; nthreads -1000 means the single-record call.
void runOnce(const char* label, const std::vector<std::string>& rows, size_t count, int nthreads)
{
    vorzo_session_id session = vorzoAllocateSessionID();
    vorzoSetSessionID(session);
    vorzoSetContext(0);
    configure(nthreads < 0 ? 0 : nthreads);
    vorzoIndexBegin();

    Feed feed;
    feed.rows = &rows;
    feed.count = count;
    Clock::time_point start = Clock::now();
    if (nthreads < 0)
    {
        while (nextRow(&feed) != 0)
        {
            int result = sulvoIndexProcessSingleRecord();
            if (result == 1)
                readBack(feed.totals);
            else
                feed.totals.rejected++;
        }
    }
    else if (vorzoIndexProcess(false, nextRow, done, failed, &feed) != 0)
        fprintf(stderr, "%s: %s\n", label, vorzoGetError());
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    const Totals& t = feed.totals;
    double n = t.records > 0 ? (double)t.records : 1;
    int entries = vorzo_core::VorzoCore::getInstance().context().cmf_dict.getSize();
    printf("%-14s %8zu %10.0f %7.1f %5.1f %6.1f %6.1f %5.1f %7.1f %8d %9ld %6lld\n", label, count,
           (t.records + t.rejected) / seconds, t.cmf / n, t.xyz / n, t.fp / n, t.texts / n, t.hashes / n,
           (t.cmf + t.xyz + t.fp + t.texts + t.hashes) / n, entries, peakKilobytes(), t.rejected);
    fflush(stdout);
    vorzoIndexEnd();
    vorzoReleaseSessionID(session);
}

void runInChild(const char* label, const std::vector<std::string>& rows, size_t count, int nthreads)
{
    fflush(stdout);
    pid_t child = fork();
    if (child == 0)
    {
        runOnce(label, rows, count, nthreads);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 1, lines))
        return 1;
    std::vector<std::string> rows;
    for (const std::string& line : lines)
        rows.push_back(line.substr(0, line.find_first_of(" \t")));
    size_t most = argc > 2 ? (size_t)atol(argv[2]) : 100000;

    printf("%-14s %8s %10s %7s %5s %6s %6s %5s %7s %8s %9s %6s\n", "path", "rows", "rows/s", "cmf", "xyz", "fp",
           "texts", "hash", "bytes", "dict", "peak kB", "bad");
    for (size_t count : {most / 10, most})
    {
        runInChild("single", rows, count, -1000);
        for (int nthreads : {0, 2, 4, 8})
        {
            std::string label = "nthreads " + std::to_string(nthreads);
            runInChild(label.c_str(), rows, count, nthreads);
        }
    }

    std::vector<std::string> methane(1, "C");
    for (int nthreads : {0, 4})
    {
        std::string label = "C, nthreads " + std::to_string(nthreads);
        runInChild(label.c_str(), methane, most, nthreads);
    }
    return 0;
}
