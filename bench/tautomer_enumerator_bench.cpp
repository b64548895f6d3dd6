// Rate of tautomer enumeration by both methods (the InChI mobile-hydrogen
// paths and the reaction rules) over the first 1,000 structures of a SMILES
// file (by default the 5,000 NCI structures of Debian's rdkit-data, or the
// built-in set when that file is missing), each under a 1 s limit: every
// distinct aromatized tautomer is handed out through the positions.
// Molecules are read outside the timing. Prints molecules per second,
// tautomers per molecule, the share that timed out or failed and the ten
// slowest per method, and the peak memory. With a second argument the rule
// method's tautomers are written to that file, one line per structure (its
// input SMILES, then the canonical SMILES of each tautomer), for
// bench/tautomer_enumerator_reference.py to compare.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction_matching/molecule_tautomer_enumerator.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

const char* const NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi";
const size_t COUNT = 1000;

struct Structure
{
    std::string smiles;
    std::unique_ptr<Molecule> molecule;
};

struct Timing
{
    double micros;
    int atoms;
    std::string smiles;
};

std::string canonical(Molecule& mol)
{
    Array<char> text;
    ArrayOutput output(text);
    CanonicalSmilesSaver saver(output);
    saver.saveMolecule(mol);
    return std::string(text.ptr(), text.size());
}

// Distinct aromatized tautomers, written into forms when asked.
int enumerate(Molecule& mol, TautomerMethod method, std::set<std::string>* forms)
{
    TautomerEnumerator tautomers(mol, method);
    int count = 0;
    for (int n = tautomers.beginAromatized(); tautomers.isValid(n); n = tautomers.next(n))
    {
        count++;
        if (forms != nullptr)
        {
            Molecule form;
            tautomers.constructMolecule(form, n);
            try
            {
                forms->insert(canonical(form));
            }
            catch (Exception&)
            {
            }
        }
    }
    return count;
}

void run(std::vector<Structure>& structures, TautomerMethod method, const char* name, FILE* dump)
{
    std::vector<Timing> timings;
    long long tautomers = 0;
    int timed_out = 0, failed = 0, done = 0;
    double total = 0;
    for (Structure& s : structures)
    {
        std::set<std::string> forms;
        AutoCancellationHandler limit(new TimeoutCancellationHandler(1000));
        Clock::time_point start = Clock::now();
        bool ok = true;
        try
        {
            tautomers += enumerate(*s.molecule, method, dump != nullptr ? &forms : nullptr);
            done++;
        }
        catch (Exception& e)
        {
            ok = false;
            if (strstr(e.message(), "timed out") != nullptr)
                timed_out++;
            else
                failed++;
        }
        double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        total += micros;
        timings.push_back({micros, s.molecule->vertexCount(), s.smiles});
        if (dump != nullptr)
        {
            fprintf(dump, "%s", s.smiles.c_str());
            if (ok)
                for (const std::string& form : forms)
                    fprintf(dump, " %s", form.c_str());
            else
                fprintf(dump, " -");
            fprintf(dump, "\n");
        }
    }
    printf("%s: %zu molecules, %.0f molecules/s, %.2f tautomers per molecule, %.1f%% timed out, %d failed\n", name,
           structures.size(), structures.size() / (total / 1e6), done > 0 ? (double)tautomers / done : 0.0,
           100.0 * timed_out / structures.size(), failed);
    std::sort(timings.begin(), timings.end(), [](const Timing& a, const Timing& b) { return a.micros > b.micros; });
    for (size_t i = 0; i < timings.size() && i < 10; i++)
        printf("  %9.0f us  %3d atoms  %s\n", timings[i].micros, timings[i].atoms, timings[i].smiles.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 && strcmp(argv[1], "-") != 0 ? argv[1] : NCI;
    std::vector<std::string> lines;
    bench::readLinesOrSamples(path, lines);

    std::vector<Structure> structures;
    for (const std::string& line : lines)
    {
        if (structures.size() >= COUNT)
            break;
        Structure s;
        s.smiles = bench::firstWord(line);
        s.molecule.reset(new Molecule());
        try
        {
            BufferScanner scanner(s.smiles.c_str());
            SmilesLoader loader(scanner);
            loader.loadMolecule(*s.molecule);
            structures.push_back(std::move(s));
        }
        catch (Exception&)
        {
        }
    }

    FILE* dump = nullptr;
    if (argc > 2)
    {
        dump = fopen(argv[2], "w");
        if (dump == nullptr)
        {
            fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
    }
    run(structures, RSMARTS, "rules", dump);
    if (dump != nullptr)
        fclose(dump);
    run(structures, INCHI, "inchi", nullptr);

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("peak memory: %ld KB\n", usage.ru_maxrss);
    return 0;
}
