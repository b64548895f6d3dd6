// Molecule search calls: for about ten substructure and SMARTS queries,
// with and without stereo, and two exact ones, the setup time and the
// matches per second over the same targets as texts (row by row) and as
// the stored records the
// index keeps (compact record and coordinates, as sulvoIndexReadPrepared-
// Molecule hands them out), with the peak memory of each run. The targets
// are the lines of the file (one SMILES per line, a name may follow; for
// instance the 5,000 NCI structures of Debian's rdkit-data) or the built-in
// set of bench/sample_smiles.h, repeated up to the candidate count. Each
// candidate count runs in a child process of its own, so that its peak
// memory is its own.
//
//   molecule_match_bench [file.smi [candidates]]
//
// Targets: binary matching at least twice as fast as text; rate and peak
// memory within 20% from 10,000 to 100,000 candidates.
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
#include "search_core/vorzo_core_c.h"

namespace
{

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Query
{
    const char* type;
    const char* text;
    const char* label;
};

const Query QUERIES[] = {
    {"SUB", "c1ccccc1", "benzene"},
    {"SUB", "C(=O)O", "carboxyl"},
    {"SUB", "c1ccncc1", "pyridine"},
    {"SUB", "C1CCCCC1", "cyclohexane"},
    {"SUB", "S(=O)(=O)N", "sulfonamide"},
    {"SUB", "c1ccc2ccccc2c1", "naphthalene"},
    {"SUB", "NC(C)C(=O)O", "amino acid"},
    {"SUB", "N[C@@H](C)C(=O)O", "amino acid, stereo"},
    {"SUB", "CC=CC", "butene"},
    {"SUB", "C/C=C/C", "butene, stereo"},
    {"SMARTS", "[#7;R]", "ring nitrogen"},
    {"SMARTS", "[C;R2]", "ring count"},
    {"SMARTS", "[r5]", "smallest ring size"},
    {"SMARTS", "[OH]c1ccccc1", "phenol"},
    {"SMARTS", "[#6]~[#7]~[#6]=[#8]", "amide chain"},
    {"EXACT", "O=C1C=CC=CN1", "exact, pyridone"},
    {"EXACT", "Cc1ccccc1", "exact, toluene"},
};

struct Record
{
    std::string cmf;
    std::string xyz;
};

void configure()
{
    setDatabaseDefaults();
}

// The stored records of the rows that the index accepts, and those rows.
void prepareRecords(const std::vector<std::string>& rows, std::vector<std::string>& texts,
                    std::vector<Record>& records)
{
    vorzoIndexBegin();
    for (size_t i = 0; i < rows.size(); i++)
    {
        vorzoSetIndexRecordData((int)i, rows[i].data(), (int)rows[i].size());
        if (sulvoIndexProcessSingleRecord() != 1)
            continue;
        const char *cmf, *xyz, *gross, *counted, *fp, *fp_sim;
        int id, cmf_length, xyz_length, fp_length, sim_bits;
        float mass;
        sulvoIndexReadPreparedMolecule(&id, &cmf, &cmf_length, &xyz, &xyz_length, &gross, &counted, &fp, &fp_length,
                                       &fp_sim, &mass, &sim_bits);
        records.push_back(Record{std::string(cmf, cmf_length), std::string(xyz, xyz_length)});
        texts.push_back(rows[i]);
    }
    vorzoIndexEnd();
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

void runCandidates(const std::vector<std::string>& rows, size_t candidates)
{
    vorzo_session_id session = vorzoAllocateSessionID();
    vorzoSetSessionID(session);
    vorzoSetContext(0);
    configure();
    std::vector<std::string> texts;
    std::vector<Record> records;
    prepareRecords(rows, texts, records);
    if (records.empty())
        return;

    double text_total = 0, binary_total = 0;
    for (const Query& q : QUERIES)
    {
        Clock::time_point setup_start = Clock::now();
        const int setups = 50;
        for (int i = 0; i < setups; i++)
            sulvoSetupMatch(q.type, q.text, "");
        double setup_us = secondsSince(setup_start) / setups * 1e6;

        long text_hits = 0, binary_hits = 0, mismatches = 0;
        Clock::time_point start = Clock::now();
        for (size_t i = 0; i < candidates; i++)
        {
            const std::string& t = texts[i % texts.size()];
            text_hits += sulvoMatchTarget(t.data(), (int)t.size()) == 1;
        }
        double text_seconds = secondsSince(start);
        start = Clock::now();
        for (size_t i = 0; i < candidates; i++)
        {
            const Record& r = records[i % records.size()];
            int result = sulvoMatchTargetBinary(r.cmf.data(), (int)r.cmf.size(), r.xyz.data(), (int)r.xyz.size());
            binary_hits += result == 1;
        }
        double binary_seconds = secondsSince(start);
        if (text_hits != binary_hits)
            mismatches = text_hits - binary_hits;
        text_total += text_seconds;
        binary_total += binary_seconds;
        printf("%-20s %8zu %9.0f %10.0f %10.0f %6.2f %8ld %5ld\n", q.label, candidates, setup_us,
               candidates / text_seconds, candidates / binary_seconds, text_seconds / binary_seconds, binary_hits,
               mismatches);
        fflush(stdout);
    }
    printf("%-20s %8zu %9s %10.0f %10.0f %6.2f  peak %ld kB\n", "all queries", candidates, "",
           candidates * (sizeof(QUERIES) / sizeof(QUERIES[0])) / text_total,
           candidates * (sizeof(QUERIES) / sizeof(QUERIES[0])) / binary_total, text_total / binary_total,
           peakKilobytes());
    fflush(stdout);
    vorzoReleaseSessionID(session);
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

    printf("%-20s %8s %9s %10s %10s %6s %8s %5s\n", "query", "targets", "setup us", "text/s", "binary/s", "ratio",
           "hits", "diff");
    for (size_t candidates : {most / 10, most})
    {
        fflush(stdout);
        pid_t child = fork();
        if (child == 0)
        {
            runCandidates(rows, candidates);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    return 0;
}
