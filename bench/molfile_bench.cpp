// Rate of the SD-file splitter and the molfile reader: first the records are
// only split (records per second), then split and each one loaded into a
// fresh molecule (molecules per second), as an import reads an SD file. Reads
// the SD file named on the command line, or builds one of 20,000 records:
// rings with side chains of 10 to 40 atoms, charges, isotopes and two data
// items per record.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/exception.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "formats/molfile_loader.h"
#include "formats/sdf_loader.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

// A small linear congruential generator: the same file on every run.
struct Random
{
    unsigned long long state = 12345;
    int below(int n)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (int)((state >> 33) % (unsigned long long)n);
    }
};

void appendRecord(std::string& out, int index, Random& random)
{
    static const char* const LABELS[] = {"C", "C", "C", "C", "C", "N", "O", "S"};
    int ring = 5 + random.below(3);
    int chain = 5 + random.below(34);
    int atoms = ring + chain;
    char line[128];

    out += "record " + std::to_string(index) + "\n  bench\n\n";
    snprintf(line, sizeof(line), "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", atoms, atoms);
    out += line;
    for (int i = 0; i < atoms; i++)
    {
        double x = i < ring ? (i % 2) * 0.8 : 1.5 + (i - ring) * 1.3;
        double y = i < ring ? i * 0.9 : (i % 2) * 0.75;
        const char* label = i < ring ? "C" : LABELS[random.below(8)];
        snprintf(line, sizeof(line), "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", x, y, 0.0, label);
        out += line;
    }
    // The ring, then a chain hanging from its first atom.
    for (int i = 0; i < ring; i++)
    {
        snprintf(line, sizeof(line), "%3d%3d%3d  0  0  0  0\n", i + 1, (i + 1) % ring + 1, (i == 1 || i == 3) ? 2 : 1);
        out += line;
    }
    for (int i = ring; i < atoms; i++)
    {
        snprintf(line, sizeof(line), "%3d%3d  1  0  0  0  0\n", i == ring ? 1 : i, i + 1);
        out += line;
    }
    if (random.below(4) == 0)
    {
        snprintf(line, sizeof(line), "M  CHG  1 %3d  -1\nM  ISO  1 %3d  13\n", atoms, ring + 1);
        out += line;
    }
    out += "M  END\n> <ID>\n" + std::to_string(index) + "\n\n> <NOTE>\nline one\nline two\n\n$$$$\n";
}

std::string builtInFile()
{
    std::string text;
    Random random;
    for (int i = 0; i < 20000; i++)
        appendRecord(text, i, random);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::string text;
    if (argc > 1)
    {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
        {
            fprintf(stderr, "cannot open %s\n", argv[1]);
            return 1;
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    else
        text = builtInFile();

    try
    {
        int records = 0;
        Clock::time_point start = Clock::now();
        {
            BufferScanner scanner(text.c_str(), (int)text.size());
            SdfLoader sdf(scanner);
            while (!sdf.isEOF())
            {
                sdf.readNext();
                records++;
            }
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        printf("SD records split: %d in %.3f s, %.0f per second (%.1f MB)\n", records, seconds, records / seconds,
               text.size() / 1e6);

        int loaded = 0, failed = 0;
        long long atoms = 0;
        start = Clock::now();
        {
            BufferScanner scanner(text.c_str(), (int)text.size());
            SdfLoader sdf(scanner);
            while (!sdf.isEOF())
            {
                sdf.readNext();
                BufferScanner record(sdf.data);
                MolfileLoader loader(record);
                Molecule mol;
                try
                {
                    loader.loadMolecule(mol);
                    atoms += mol.vertexCount();
                    loaded++;
                }
                catch (Exception&)
                {
                    failed++;
                }
            }
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        printf("SD records split and loaded: %d in %.3f s, %.0f molecules per second (%lld atoms, %d failed)\n",
               loaded + failed, seconds, (loaded + failed) / seconds, atoms, failed);
    }
    catch (Exception& e)
    {
        fprintf(stderr, "%s\n", e.message());
        return 1;
    }
    return 0;
}
