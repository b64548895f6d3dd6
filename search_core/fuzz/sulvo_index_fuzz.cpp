// Fuzz target of molecule index records: each input is one table row,
// prepared by the single-record call and by the parallel indexer on the
// calling thread and on two workers. The three must agree on the outcome
// (prepared, rejected or failed) and, for a prepared row, on every text,
// the hashes, the fingerprint and the mass; a row that runs past the time
// limit of one structure's work on any path is not compared. Any
// disagreement, crash, sanitizer report or hang is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "search_core/fuzz/fuzz_session.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/vorzo_core_c.h"

namespace
{
struct Outcome
{
    int result = -2; // 1 prepared, 0 rejected, -1 failed
    // A failure at the time limit, which one path may reach and another
    // not: no outcome to compare.
    bool timed_out = false;
    std::string gross, counted, fp, fp_sim, xyz_size;
    float mass = 0;
    int sim_bits = 0;
    std::vector<std::pair<int, unsigned int>> hashes;

    bool operator==(const Outcome& o) const
    {
        return result == o.result && gross == o.gross && counted == o.counted && fp == o.fp && fp_sim == o.fp_sim &&
               xyz_size == o.xyz_size && mass == o.mass && sim_bits == o.sim_bits && hashes == o.hashes;
    }
};

bool timedOut()
{
    return strstr(vorzoGetError(), "The operation timed out") != nullptr;
}

void readBack(Outcome& out)
{
    const char *cmf, *xyz, *gross, *counted, *fp, *fp_sim;
    int id, cmf_length, xyz_length, fp_length;
    if (sulvoIndexReadPreparedMolecule(&id, &cmf, &cmf_length, &xyz, &xyz_length, &gross, &counted, &fp, &fp_length,
                                       &fp_sim, &out.mass, &out.sim_bits) != 1)
        abort();
    out.gross = gross;
    out.counted = counted;
    out.fp.assign(fp, fp_length);
    out.fp_sim = fp_sim;
    out.xyz_size = std::to_string(xyz_length);
    int count = 0;
    if (sulvoGetHash(true, -1, &count, nullptr) != 1)
        abort();
    for (int i = 0; i < count; i++)
    {
        int n = 0;
        unsigned int hash = 0;
        if (sulvoGetHash(true, i, &n, &hash) != 1)
            abort();
        out.hashes.emplace_back(n, hash);
    }
}

struct Row
{
    const uint8_t* data;
    size_t size;
    bool supplied;
    Outcome outcome;
};

int next(void* ctx)
{
    Row& row = *static_cast<Row*>(ctx);
    if (row.supplied)
        return 0;
    row.supplied = true;
    vorzoSetIndexRecordData(7, (const char*)row.data, (int)row.size);
    return 1;
}

void done(void* ctx)
{
    Row& row = *static_cast<Row*>(ctx);
    row.outcome.result = 1;
    readBack(row.outcome);
}

void failed(int, void* ctx)
{
    static_cast<Row*>(ctx)->outcome.result = 0;
}

Outcome parallel(const uint8_t* data, size_t size, int nthreads)
{
    vorzoSetConfigInt("nthreads", nthreads);
    Row row{data, size, false, Outcome()};
    if (vorzoIndexProcess(false, next, done, failed, &row) != 0)
    {
        row.outcome.result = -1;
        row.outcome.timed_out = timedOut();
    }
    return row.outcome;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core_fuzz::useSession(core_fuzz::SessionSettings());
    if (vorzoIndexBegin() != 1)
        abort();

    Outcome single;
    vorzoSetIndexRecordData(7, (const char*)data, (int)size);
    single.result = sulvoIndexProcessSingleRecord();
    if (single.result == 1)
        readBack(single);
    else if (single.result == -1)
        single.timed_out = timedOut();

    // The dispatcher is kept for the index session: each run uses its own
    // thread count.
    Outcome standalone = parallel(data, size, 0);
    vorzoIndexEnd();
    vorzoIndexBegin();
    Outcome workers = parallel(data, size, 2);
    vorzoIndexEnd();

    if (single.timed_out || standalone.timed_out || workers.timed_out)
        return 0;
    if (!(single == standalone) || !(single == workers))
        abort();
    return 0;
}
