// Conversion benchmark of the core's C calls: structures per second of each
// molecule and reaction conversion and check call (every call reads its
// input anew through format detection, as the SQL functions do), lines per
// second of the SMILES-file reader over a plain and a gzip file with the id
// of each line, names per second, and canonical SMILES calls per second that
// each open and release a session of their own, as the SQL functions do: of
// the molecules, and of a large structure whose release gives back the
// pools' vacant scratch. Usage: core_convert_bench [smiles-file]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/array.h"
#include "base/large_blocks.h"
#include "bench/sample_smiles.h"
#include "io/gzip_output.h"
#include "io/output.h"
#include "search_core/tests/default_settings.h"
#include "search_core/kolvo_convert_c.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/vorzo_core_c.h"

using Clock = std::chrono::steady_clock;

namespace
{

const char* const SAMPLE_REACTIONS[] = {
    "CCO>>CC=O",
    "CC(=O)O.OCC>>CC(=O)OCC.O",
    "c1ccccc1Br.OB(O)c1ccccc1>>c1ccc(cc1)-c1ccccc1",
    "CC(=O)Cl.NCc1ccccc1>>CC(=O)NCc1ccccc1.Cl",
    "C=CC=C.C=CC(=O)OC>>COC(=O)C1CCC=CC1",
    "[CH3:1][OH:2].[Na+].[H-]>>[CH3:1][O-:2].[Na+].[HH]",
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the call on every input until about a second has passed; prints
// the rate and how many calls failed.
void rate(const char* name, const std::vector<std::string>& inputs,
          const std::function<bool(const std::string&)>& call)
{
    long long calls = 0, failed = 0;
    auto start = Clock::now();
    double elapsed = 0;
    do
    {
        for (const std::string& input : inputs)
            failed += call(input) ? 0 : 1;
        calls += (long long)inputs.size();
        elapsed = secondsSince(start);
    } while (elapsed < 1.0);
    printf("%-26s %10.0f per second  (%lld calls, %lld failed)\n", name, calls / elapsed, calls, failed);
}

void configure()
{
    setDatabaseDefaults();
}

void benchMolecules(const std::vector<std::string>& smiles)
{
    int n = 0;
    auto len = [](const std::string& s) { return (int)s.size(); };
    rate("sulvoSMILES", smiles, [&](const std::string& s) { return sulvoSMILES(s.data(), len(s), 0) != nullptr; });
    rate("sulvoSMILES canonical", smiles,
         [&](const std::string& s) { return sulvoSMILES(s.data(), len(s), 1) != nullptr; });
    rate("sulvoMolfile", smiles, [&](const std::string& s) { return sulvoMolfile(s.data(), len(s)) != nullptr; });
    rate("sulvoCML", smiles, [&](const std::string& s) { return sulvoCML(s.data(), len(s)) != nullptr; });
    rate("sulvoZCM", smiles, [&](const std::string& s) { return sulvoZCM(s.data(), len(s), 0, &n) != nullptr; });
    rate("sulvoFingerprint full", smiles,
         [&](const std::string& s) { return sulvoFingerprint(s.data(), len(s), "full", &n) != nullptr; });
    rate("sulvoInChI", smiles, [&](const std::string& s) { return sulvoInChI(s.data(), len(s), "", &n) != nullptr; });
    rate("sulvoStandardize", smiles, [&](const std::string& s) {
        return sulvoStandardize(s.data(), len(s), "keep-largest-fragment") != nullptr;
    });
    rate("sulvoCheckMolecule", smiles,
         [&](const std::string& s) { return sulvoCheckMolecule(s.data(), len(s)) == nullptr; });

    std::vector<std::string> inchis;
    for (const std::string& s : smiles)
    {
        const char* inchi = sulvoInChI(s.data(), len(s), "", &n);
        if (inchi != nullptr)
            inchis.push_back(inchi);
    }
    rate("sulvoInChIKey", inchis, [](const std::string& s) { return sulvoInChIKey(s.c_str()) != nullptr; });
    // Molfiles read back: the format detector's other main road.
    std::vector<std::string> molfiles;
    for (const std::string& s : smiles)
    {
        const char* molfile = sulvoMolfile(s.data(), len(s));
        if (molfile != nullptr)
            molfiles.push_back(molfile);
    }
    rate("sulvoSMILES of molfiles", molfiles,
         [&](const std::string& s) { return sulvoSMILES(s.data(), len(s), 0) != nullptr; });
}

void benchReactions()
{
    std::vector<std::string> reactions(std::begin(SAMPLE_REACTIONS), std::end(SAMPLE_REACTIONS));
    int n = 0;
    auto len = [](const std::string& s) { return (int)s.size(); };
    rate("kolvoRSMILES", reactions, [&](const std::string& s) { return kolvoRSMILES(s.data(), len(s)) != nullptr; });
    rate("kolvoRxnfile", reactions, [&](const std::string& s) { return kolvoRxnfile(s.data(), len(s)) != nullptr; });
    rate("kolvoRCML", reactions, [&](const std::string& s) { return kolvoRCML(s.data(), len(s)) != nullptr; });
    rate("kolvoZCR", reactions, [&](const std::string& s) { return kolvoZCR(s.data(), len(s), 0, &n) != nullptr; });
    rate("kolvoFingerprint full", reactions,
         [&](const std::string& s) { return kolvoFingerprint(s.data(), len(s), "full", &n) != nullptr; });
    rate("kolvoAAM DISCARD", reactions,
         [&](const std::string& s) { return kolvoAAM(s.data(), len(s), "DISCARD") != nullptr; });
    rate("kolvoCheckReaction", reactions,
         [&](const std::string& s) { return kolvoCheckReaction(s.data(), len(s)) == nullptr; });
}

// The SMILES lines written to a temporary file, plain or gzip-compressed:
// repeated to some 50,000 lines, whether they are the built-in set or a
// file's thousands.
std::string writeFile(const std::vector<std::string>& lines, bool gzip)
{
    const size_t file_lines = 50000;
    size_t repeat = lines.empty() ? 0 : (file_lines + lines.size() - 1) / lines.size();
    std::string text;
    for (size_t r = 0; r < repeat; r++)
        for (const std::string& line : lines)
            text += line + "\n";
    tarvic::Array<char> bytes;
    if (gzip)
    {
        tarvic::ArrayOutput target(bytes);
        tarvic::GZipOutput out(target, 6);
        out.write(text.data(), (int)text.size());
    }
    else
        bytes.copy(text.data(), (int)text.size());

    char path[] = "/tmp/core_convert_bench_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, bytes.ptr(), bytes.size()) != bytes.size())
    {
        perror("temporary file");
        return "";
    }
    close(fd);
    return path;
}

void benchImport(const std::vector<std::string>& smiles)
{
    for (bool gzip : {false, true})
    {
        std::string path = writeFile(smiles, gzip);
        if (path.empty())
            return;
        long long lines = 0, ids = 0;
        auto start = Clock::now();
        if (vorzoSMILESImportOpen(path.c_str()) != 1)
            printf("open failed: %s\n", vorzoGetError());
        while (vorzoSMILESImportEOF() == 0 && vorzoSMILESImportGetNext() != nullptr)
        {
            lines++;
            ids += vorzoSMILESImportGetId() != nullptr ? 1 : 0;
        }
        vorzoSMILESImportClose();
        double elapsed = secondsSince(start);
        printf("SMILES file %-14s %10.0f lines per second  (%lld lines, %lld with ids)\n",
               gzip ? "gzip" : "plain", lines / elapsed, lines, ids);
        remove(path.c_str());
    }
    rate("vorzoGetNameCore", smiles,
         [](const std::string& s) { return vorzoGetNameCore(s.data(), (int)s.size()) != nullptr; });
}

// A session of its own per call: set up as the SQL layer does, released
// after the conversion. A call whose arrays took a large block ends in the
// release of the pools' vacant scratch; the line says how many calls did.
bool sessionCall(const std::string& s)
{
    vorzo_session_id id = vorzoAllocateSessionID();
    vorzoSetSessionID(id);
    vorzoSetContext(0);
    configure();
    bool ok = sulvoSMILES(s.data(), (int)s.size(), 1) != nullptr;
    vorzoReleaseSessionID(id);
    return ok;
}

// Calls of each input, round after round, for at least two seconds: the
// time of one call, and the large blocks taken per call.
void sessionRate(const char* name, const std::vector<std::string>& inputs)
{
    uint64_t blocks = tarvic::largeBlockCount();
    long long calls = 0, failed = 0;
    auto start = Clock::now();
    double elapsed = 0;
    do
    {
        for (const std::string& input : inputs)
            failed += sessionCall(input) ? 0 : 1;
        calls += (long long)inputs.size();
        elapsed = secondsSince(start);
    } while (elapsed < 2.0);
    printf("%-26s %10.4f ms per call  (%lld calls, %lld failed, %.2f large blocks per call)\n", name,
           elapsed * 1000 / calls, calls, failed, (double)(tarvic::largeBlockCount() - blocks) / calls);
}

void benchSessions(const std::vector<std::string>& smiles)
{
    // A chain of 1,000 benzene rings, each bonded to the next (6,000 atoms).
    std::string chain;
    for (int i = 0; i < 1000; i++)
        chain += "c1ccc(cc1)";
    sessionRate("session per call", smiles);
    sessionRate("large, session per call", {chain});
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> smiles;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 1, smiles))
        return 1;

    vorzo_session_id id = vorzoAllocateSessionID();
    vorzoSetSessionID(id);
    vorzoSetContext(0);
    configure();

    printf("%zu molecules, %zu reactions\n", smiles.size(), std::size(SAMPLE_REACTIONS));
    benchMolecules(smiles);
    benchReactions();
    benchImport(smiles);

    vorzoReleaseSessionID(id);
    benchSessions(smiles);
    return 0;
}
