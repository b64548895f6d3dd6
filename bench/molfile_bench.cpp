// Rate of the SD-file splitter and the molfile reader: first the records are
// only split (records per second), then split and each one loaded into a
// fresh molecule (molecules per second), as an import reads an SD file. Reads
// the SD file named on the command line, or builds one of 20,000 records:
// rings with side chains of 10 to 40 atoms, charges, isotopes and two data
// items per record, written once as V2000 and once as V3000.
//
// The loaded molecules, and the same records loaded as queries, are then
// written back as V2000 and as V3000 (writes per second).
//
// Then single large records: V3000 chains of 10,000 and 100,000 atoms, and
// chains of 100 and 1,000 atoms with z coordinates beside their flat copies
// (a 3D record runs the stereocentre search from coordinates), and the peak
// memory of the run.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/exception.h"
#include "formats/molfile_loader.h"
#include "formats/molfile_saver.h"
#include "io/output.h"
#include "formats/sdf_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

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

// One generated molecule, written in either dialect.
struct Record
{
    struct Atom
    {
        const char* label;
        double x, y, z;
        int charge;
        int isotope;
    };
    struct Bond
    {
        int first, second, order; // atoms from 1
    };
    std::string name;
    std::vector<Atom> atoms;
    std::vector<Bond> bonds;

    std::string v2000() const
    {
        char line[128];
        std::string out = name + "\n  bench\n\n";
        snprintf(line, sizeof(line), "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", (int)atoms.size(), (int)bonds.size());
        out += line;
        for (const Atom& a : atoms)
        {
            snprintf(line, sizeof(line), "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", a.x, a.y, a.z,
                     a.label);
            out += line;
        }
        for (const Bond& b : bonds)
        {
            snprintf(line, sizeof(line), "%3d%3d%3d  0  0  0  0\n", b.first, b.second, b.order);
            out += line;
        }
        for (size_t i = 0; i < atoms.size(); i++)
        {
            if (atoms[i].charge != 0)
            {
                snprintf(line, sizeof(line), "M  CHG  1 %3d %3d\n", (int)i + 1, atoms[i].charge);
                out += line;
            }
            if (atoms[i].isotope != 0)
            {
                snprintf(line, sizeof(line), "M  ISO  1 %3d %3d\n", (int)i + 1, atoms[i].isotope);
                out += line;
            }
        }
        return out + "M  END\n";
    }

    std::string v3000() const
    {
        char line[160];
        std::string out = name + "\n  bench\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n";
        out += "M  V30 COUNTS " + std::to_string(atoms.size()) + " " + std::to_string(bonds.size()) + " 0 0 0\n";
        out += "M  V30 BEGIN ATOM\n";
        for (size_t i = 0; i < atoms.size(); i++)
        {
            const Atom& a = atoms[i];
            snprintf(line, sizeof(line), "M  V30 %d %s %.4f %.4f %.4f 0", (int)i + 1, a.label, a.x, a.y, a.z);
            out += line;
            if (a.charge != 0)
                out += " CHG=" + std::to_string(a.charge);
            if (a.isotope != 0)
                out += " MASS=" + std::to_string(a.isotope);
            out += "\n";
        }
        out += "M  V30 END ATOM\nM  V30 BEGIN BOND\n";
        for (size_t i = 0; i < bonds.size(); i++)
        {
            snprintf(line, sizeof(line), "M  V30 %d %d %d %d\n", (int)i + 1, bonds[i].order, bonds[i].first,
                     bonds[i].second);
            out += line;
        }
        return out + "M  V30 END BOND\nM  V30 END CTAB\nM  END\n";
    }
};

Record ringWithChain(int index, Random& random)
{
    static const char* const LABELS[] = {"C", "C", "C", "C", "C", "N", "O", "S"};
    int ring = 5 + random.below(3);
    int chain = 5 + random.below(34);
    Record record;
    record.name = "record " + std::to_string(index);
    for (int i = 0; i < ring + chain; i++)
    {
        double x = i < ring ? (i % 2) * 0.8 : 1.5 + (i - ring) * 1.3;
        double y = i < ring ? i * 0.9 : (i % 2) * 0.75;
        record.atoms.push_back({i < ring ? "C" : LABELS[random.below(8)], x, y, 0.0, 0, 0});
    }
    // The ring, then a chain hanging from its first atom.
    for (int i = 0; i < ring; i++)
        record.bonds.push_back({i + 1, (i + 1) % ring + 1, (i == 1 || i == 3) ? 2 : 1});
    for (int i = ring; i < ring + chain; i++)
        record.bonds.push_back({i == ring ? 1 : i, i + 1, 1});
    if (random.below(4) == 0)
    {
        record.atoms.back().charge = -1;
        record.atoms[ring].isotope = 13;
    }
    return record;
}

// A zigzag carbon chain; with `depth` the atoms also step along z.
Record chain(int atoms, bool depth)
{
    Record record;
    record.name = "chain " + std::to_string(atoms);
    for (int i = 0; i < atoms; i++)
        record.atoms.push_back({"C", i * 1.3, (i % 2) * 0.75, depth ? (i % 3) * 0.6 : 0.0, 0, 0});
    for (int i = 1; i < atoms; i++)
        record.bonds.push_back({i, i + 1, 1});
    return record;
}

std::string builtInFile(bool v3000)
{
    std::string text;
    Random random;
    for (int i = 0; i < 20000; i++)
    {
        Record record = ringWithChain(i, random);
        text += (v3000 ? record.v3000() : record.v2000()) + "> <ID>\n" + std::to_string(i) +
                "\n\n> <NOTE>\nline one\nline two\n\n$$$$\n";
    }
    return text;
}

double secondsOf(const std::function<void()>& work)
{
    Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Splits the SD text and loads every record; returns molecules per second.
double loadSdf(const std::string& text, const char* title)
{
    int records = 0;
    double seconds = secondsOf([&]() {
        BufferScanner scanner(text.c_str(), (int)text.size());
        SdfLoader sdf(scanner);
        while (!sdf.isEOF())
        {
            sdf.readNext();
            records++;
        }
    });
    printf("%s SD records split: %d in %.3f s, %.0f per second (%.1f MB)\n", title, records, seconds, records / seconds,
           text.size() / 1e6);

    int loaded = 0, failed = 0;
    long long atoms = 0;
    seconds = secondsOf([&]() {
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
    });
    double rate = (loaded + failed) / seconds;
    printf("%s SD records split and loaded: %d in %.3f s, %.0f molecules per second (%lld atoms, %d failed)\n", title,
           loaded + failed, seconds, rate, atoms, failed);
    return rate;
}

// Seconds to load one molfile text.
double loadOne(const std::string& text)
{
    return secondsOf([&]() {
        BufferScanner scanner(text.c_str(), (int)text.size());
        MolfileLoader loader(scanner);
        Molecule mol;
        loader.loadMolecule(mol);
    });
}

// Loads every record of the SD text into molecules of type M.
template <typename M> void loadAll(const std::string& text, std::vector<M*>& out)
{
    BufferScanner scanner(text.c_str(), (int)text.size());
    SdfLoader sdf(scanner);
    while (!sdf.isEOF())
    {
        sdf.readNext();
        BufferScanner record(sdf.data);
        MolfileLoader loader(record);
        M* mol = new M();
        try
        {
            if constexpr (std::is_same<M, QueryMolecule>::value)
                loader.loadQueryMolecule(*mol);
            else
                loader.loadMolecule(*mol);
            out.push_back(mol);
        }
        catch (Exception&)
        {
            delete mol;
        }
    }
}

// Writes every molecule in the given mode; returns molecules per second.
template <typename M> double writeAll(std::vector<M*>& molecules, int mode, const char* title)
{
    long long bytes = 0;
    double seconds = secondsOf([&]() {
        Array<char> text;
        for (M* mol : molecules)
        {
            ArrayOutput out(text);
            MolfileSaver saver(out);
            saver.mode = mode;
            if constexpr (std::is_same<M, QueryMolecule>::value)
                saver.saveQueryMolecule(*mol);
            else
                saver.saveMolecule(*mol);
            bytes += text.size();
        }
    });
    double rate = molecules.size() / seconds;
    printf("%s written: %d in %.3f s, %.0f per second (%.1f MB)\n", title, (int)molecules.size(), seconds, rate,
           bytes / 1e6);
    return rate;
}

void writeRates(const std::string& text)
{
    std::vector<Molecule*> molecules;
    std::vector<QueryMolecule*> queries;
    loadAll(text, molecules);
    loadAll(text, queries);
    writeAll(molecules, MolfileSaver::MODE_2000, "V2000 molecules");
    writeAll(molecules, MolfileSaver::MODE_3000, "V3000 molecules");
    writeAll(queries, MolfileSaver::MODE_2000, "V2000 queries");
    writeAll(queries, MolfileSaver::MODE_3000, "V3000 queries");
    for (Molecule* mol : molecules)
        delete mol;
    for (QueryMolecule* query : queries)
        delete query;
}

long peakKilobytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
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
            loadSdf(buffer.str(), argv[1]);
            writeRates(buffer.str());
            printf("peak memory: %.1f MB\n", peakKilobytes() / 1024.0);
            return 0;
        }

        std::string v2000_text = builtInFile(false);
        double v2000 = loadSdf(v2000_text, "V2000");
        double v3000 = loadSdf(builtInFile(true), "V3000");
        printf("V3000 rate / V2000 rate: %.2f (target at least 0.5)\n", v3000 / v2000);
        writeRates(v2000_text);

        double small = loadOne(chain(10000, false).v3000());
        double large = loadOne(chain(100000, false).v3000());
        printf("V3000 chain of 10,000 atoms: %.3f s; of 100,000 atoms: %.3f s; ratio %.1f (target at most 12)\n", small,
               large, large / small);

        double flat100 = loadOne(chain(100, false).v3000());
        double deep100 = loadOne(chain(100, true).v3000());
        double flat1000 = loadOne(chain(1000, false).v3000());
        double deep1000 = loadOne(chain(1000, true).v3000());
        printf("chain of 100 atoms: flat %.4f s, 3D %.4f s; of 1,000 atoms: flat %.4f s, 3D %.4f s; 3D ratio %.1f "
               "(target at most 100)\n",
               flat100, deep100, flat1000, deep1000, deep1000 / deep100);
        printf("peak memory: %.1f MB\n", peakKilobytes() / 1024.0);
    }
    catch (Exception& e)
    {
        fprintf(stderr, "%s\n", e.message());
        return 1;
    }
    return 0;
}
