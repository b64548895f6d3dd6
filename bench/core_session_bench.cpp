// Core session benchmark: framed configuration reads per second beside the
// bare key lookup, a full dictionary's set and get through the "cmf-dict"
// key beside a plain dictionary load, and whether compact records coded
// against a dictionary that went through the key match those coded against
// the original. Usage: core_session_bench [smiles-file]
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/sample_smiles.h"
#include "formats/cmf_saver.h"
#include "formats/smiles_loader.h"
#include "io/lzw_dict.h"
#include "io/lzw_encoder.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "search_core/vorzo_core.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;
using Clock = std::chrono::steady_clock;

namespace
{
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The caller owns the returned molecules and must delete them. A line that fails to load is
// dropped, so the result can be shorter than the input and its indexes need not match the line
// numbers.
std::vector<Molecule*> loadMolecules(const std::vector<std::string>& lines)
{
    std::vector<Molecule*> mols;
    for (const std::string& line : lines)
    {
        Molecule* mol = new Molecule();
        try
        {
            BufferScanner scanner(line.c_str());
            SmilesLoader(scanner).loadMolecule(*mol);
            mols.push_back(mol);
        }
        catch (Exception&)
        {
            delete mol;
        }
    }
    return mols;
}

// Codes the molecules in order through one dictionary, which keeps growing from record to record.
// The bytes of a record therefore depend on what was coded before it, and two runs compare equal
// only if their dictionaries start in the same state.
std::vector<std::string> codeAll(LzwDict& dict, const std::vector<Molecule*>& mols)
{
    std::vector<std::string> records;
    for (Molecule* mol : mols)
    {
        Array<char> bytes;
        ArrayOutput out(bytes);
        CmfSaver(dict, out).saveMolecule(*mol);
        // Copies the bytes out, since the array ends with this iteration.
        records.emplace_back(bytes.ptr(), bytes.size());
    }
    return records;
}

void benchFrame()
{
    const int n = 2000000;
    const char* keys[] = {"nthreads", "Timeout", "ignore_bad_valence", "fp-size-bytes"};
    vorzo_core::VorzoCore& core = vorzo_core::VorzoCore::getInstance();
    long long sum = 0;
    auto start = Clock::now();
    for (int i = 0; i < n; i++)
    {
        int value = 0;
        // The mask cycles through the four keys, so i = 5 reads keys[1]. It works only while the
        // number of keys is a power of two and the mask is one less.
        vorzo_core::getConfigInt(core, keys[i & 3], value);
        sum += value;
    }
    double bare = secondsSince(start);
    start = Clock::now();
    for (int i = 0; i < n; i++)
    {
        int value = 0;
        vorzoGetConfigInt(keys[i & 3], &value);
        sum += value;
    }
    double framed = secondsSince(start);
    // The ratio is of times, not rates: 0.02 s bare and 0.05 s framed print as 2.50x. Printing the
    // sum gives the values read a use, so the loops can't be dropped as dead code.
    printf("key lookup:      %10.0f calls/s bare, %10.0f calls/s framed, frame/bare %.2fx (checksum %lld)\n",
           n / bare, n / framed, framed / bare, sum);
}

void benchDictionary(const std::vector<Molecule*>& mols)
{
    // The records' own entries first, then pseudo-random bytes until every
    // code is taken.
    LzwDict full;
    // Called for its side effect of filling the dictionary; the records are discarded.
    codeAll(full, mols);
    {
        Array<char> sink;
        ArrayOutput sink_out(sink);
        LzwEncoder encoder(full, sink_out);
        encoder.start();
        unsigned int state = 12345;
        // Runs until the dictionary holds 65,278 entries. The test is on the size and not on a
        // count of bytes sent, because a byte need not add an entry.
        while (full.getSize() < 65535 - 256 - 1)
        {
            // Unsigned arithmetic wraps, which the generator relies on, and the fixed seed repeats
            // the same bytes on every run. Bits 16 to 23 are sent because the low bits of such a
            // generator have short periods.
            state = state * 1103515245u + 12345u;
            encoder.send((state >> 16) & 0xFF);
        }
        encoder.finish();
    }
    Array<char> saved;
    ArrayOutput out(saved);
    full.save(out);

    const int reps = 20;
    auto start = Clock::now();
    for (int i = 0; i < reps; i++)
    {
        // A new dictionary and scanner for each repetition, so every load starts empty and reads
        // from the first byte; their construction is part of the time.
        LzwDict plain;
        BufferScanner scanner(saved);
        plain.load(scanner);
    }
    double load_ms = secondsSince(start) * 1000 / reps;

    start = Clock::now();
    for (int i = 0; i < reps; i++)
        if (vorzoSetConfigBin("cmf-dict", saved.ptr(), saved.size()) != 1)
            printf("set failed: %s\n", vorzoGetError());
    double set_ms = secondsSince(start) * 1000 / reps;

    const char* data = nullptr;
    int len = 0;
    start = Clock::now();
    for (int i = 0; i < reps; i++)
        vorzoGetConfigBin("cmf-dict", &data, &len);
    double get_ms = secondsSince(start) * 1000 / reps;
    printf("full dictionary: %d entries, %d bytes; plain load %.2f ms, set %.2f ms (%.2fx), get %.2f ms (%d bytes)\n",
           full.getSize(), saved.size(), load_ms, set_ms, set_ms / load_ms, get_ms, len);
}

void checkRoundTrip(const std::vector<Molecule*>& mols)
{
    // Taken while context 0 is current, so it still refers to that context's dictionary after the
    // switch to context 1 below.
    vorzo_core::VorzoContext& original = vorzo_core::VorzoCore::getInstance().context();
    // benchDictionary has put its full dictionary in this context through the key; the first
    // coding has to start from an empty one.
    original.cmf_dict.reset();
    std::vector<std::string> first = codeAll(original.cmf_dict, mols);
    size_t first_bytes = 0;
    for (const std::string& r : first)
        first_bytes += r.size();

    const char* data = nullptr;
    int len = 0;
    vorzoGetConfigBin("cmf-dict", &data, &len);
    std::string saved(data, len);
    vorzoSetContext(1);
    if (vorzoSetConfigBin("cmf-dict", saved.data(), (int)saved.size()) != 1)
        printf("set failed: %s\n", vorzoGetError());
    vorzo_core::VorzoContext& reloaded = vorzo_core::VorzoCore::getInstance().context();

    // The first coding can't serve for the comparison, as its dictionary was still growing from
    // empty. Both codings here start from the state that was saved, so equal records show that the
    // key kept it.
    std::vector<std::string> again = codeAll(original.cmf_dict, mols);
    std::vector<std::string> through_key = codeAll(reloaded.cmf_dict, mols);
    size_t again_bytes = 0;
    for (const std::string& r : again)
        again_bytes += r.size();
    printf("round trip:      %zu structures, first coding %zu bytes, second %zu bytes; records after the key %s\n",
           mols.size(), first_bytes, again_bytes, again == through_key ? "byte-equal" : "DIFFER");
    vorzoSetContext(0);
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 500, lines))
        return 1;
    std::vector<Molecule*> mols = loadMolecules(lines);

    // The configuration calls and benchmarks below act on the current session and context, so
    // these are selected first.
    vorzo_session_id id = vorzoAllocateSessionID();
    vorzoSetSessionID(id);
    vorzoSetContext(0);
    vorzoSetConfigInt("ignore_bad_valence", 0);
    vorzoSetConfigInt("FP_ORD_SIZE", 25);

    benchFrame();
    benchDictionary(mols);
    checkRoundTrip(mols);

    vorzoReleaseSessionID(id);
    for (Molecule* mol : mols)
        delete mol;
    return 0;
}
