// Cost of format detection: column values of every notation, made from the
// built-in drug-like structures (or the SMILES file named on the command
// line), are loaded with a fresh format detector per value, as the search
// core loads them, and with a fresh reader of their own notation per value.
// Prints loads per second of both and the share detection adds. Targets: at
// most 10% for SMILES, InChI, Zcm and CML values, 25% for molfiles (the SD
// step copies the record once).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/molfile_loader.h"
#include "formats/molfile_saver.h"
#include "formats/smiles_loader.h"
#include "formats/zcm_loader.h"
#include "formats/zcm_saver.h"
#include "interchange/inchi_wrapper.h"
#include "interchange/molecule_auto_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One notation: its values and a load through its own reader.
struct Notation
{
    const char* name;
    std::vector<std::string> values;
    std::function<void(Scanner&, Molecule&)> direct;
};

std::string firstWord(const std::string& line)
{
    size_t end = line.find_first_of(" \t");
    return end == std::string::npos ? line : line.substr(0, end);
}

// Loads per second over all values, repeated until 0.2 s have passed; the
// failures of the first pass go to `failed`.
double rate(const std::vector<std::string>& values, const std::function<void(Scanner&, Molecule&)>& load, int& failed)
{
    Molecule mol;
    failed = 0;
    long long loads = 0;
    Clock::time_point start = Clock::now();
    double elapsed = 0;
    for (int pass = 0; pass == 0 || elapsed < 0.2; pass++)
    {
        for (const std::string& value : values)
        {
            BufferScanner scanner(value.data(), (int)value.size());
            try
            {
                load(scanner, mol);
            }
            catch (Exception&)
            {
                if (pass == 0)
                    failed++;
            }
            loads++;
        }
        elapsed = secondsSince(start);
    }
    return loads / elapsed;
}

void addMolecule(Molecule& mol, std::vector<Notation>& notations)
{
    Array<char> out;
    {
        ArrayOutput output(out);
        ZcmSaver saver(output);
        saver.saveMolecule(mol);
        notations[2].values.emplace_back(out.ptr(), out.size());
    }
    {
        ArrayOutput output(out);
        MolfileSaver saver(output);
        saver.saveMolecule(mol);
        notations[3].values.emplace_back(out.ptr(), out.size());
    }
    InchiWrapper wrapper;
    wrapper.saveMoleculeIntoInchi(mol, out);
    notations[1].values.push_back(out.ptr());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 50, lines))
        return 1;

    std::vector<Notation> notations;
    notations.push_back({"SMILES", {}, [](Scanner& s, Molecule& m) {
                             SmilesLoader loader(s);
                             loader.loadMolecule(m);
                         }});
    notations.push_back({"InChI", {}, [](Scanner& s, Molecule& m) {
                             Array<char> word;
                             s.readWord(word, " \t\r\n");
                             InchiWrapper wrapper;
                             wrapper.loadMoleculeFromInchi(word.ptr(), m);
                         }});
    notations.push_back({"Zcm", {}, [](Scanner& s, Molecule& m) {
                             ZcmLoader loader(s);
                             loader.loadMolecule(m);
                         }});
    notations.push_back({"molfile", {}, [](Scanner& s, Molecule& m) {
                             MolfileLoader loader(s);
                             loader.loadMolecule(m);
                         }});

    int skipped = 0;
    for (const std::string& line : lines)
    {
        std::string smiles = firstWord(line);
        try
        {
            BufferScanner scanner(smiles.c_str());
            SmilesLoader loader(scanner);
            Molecule mol;
            loader.loadMolecule(mol);
            addMolecule(mol, notations);
            notations[0].values.push_back(smiles);
        }
        catch (Exception&)
        {
            skipped++;
        }
    }
    printf("%zu structures (%d skipped)\n", notations[0].values.size(), skipped);
    printf("%-10s %14s %14s %10s %8s\n", "notation", "direct/s", "detected/s", "added", "failed");

    auto detected = [](Scanner& s, Molecule& m) {
        MoleculeAutoLoader loader(s);
        loader.loadMolecule(m);
    };
    for (const Notation& n : notations)
    {
        // The best of several alternating runs, so that other load on the
        // machine weighs on both sides alike.
        int failed_direct = 0, failed_detected = 0;
        double direct = 0, through = 0;
        for (int round = 0; round < 7; round++)
        {
            direct = std::max(direct, rate(n.values, n.direct, failed_direct));
            through = std::max(through, rate(n.values, detected, failed_detected));
        }
        printf("%-10s %14.0f %14.0f %9.1f%% %4d/%-4d\n", n.name, direct, through, (direct / through - 1) * 100,
               failed_direct, failed_detected);
    }
    return 0;
}
