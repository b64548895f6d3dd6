// Rate of tautomer matching as the search core runs it: per pair a fresh
// MoleculeTautomerMatcher (mask 0) under a 1 s timeout. Substructure mode
// runs built-in tautomeric queries over the targets, next to the plain
// substructure matcher on the same pairs; exact mode matches each target
// against itself and built-in tautomer pairs. Targets come from the SMILES
// file named on the command line (one per line, a name may follow; for
// instance the 5,000 NCI structures of Debian's rdkit-data) or from the
// built-in set, read and aromatized outside the timing. Prints pairs per
// second per mode, the share of pairs timed out, the ten slowest pairs with
// their sizes and the peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "matching/molecule_substructure_matcher.h"
#include "matching/molecule_tautomer_matcher.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

const char* const QUERIES[] = {"NC(C)=O", "CC(C)=O", "Oc1ccccn1", "O=c1cccc[nH]1", "NC=N", "OC=C"};

// Tautomer pairs for exact mode: each text against the other.
const char* const PAIRS[][2] = {
    {"NC(C)=O", "N=C(O)C"},
    {"CC(C)=O", "CC(O)=C"},
    {"O=C1C=CC=CN1", "Oc1ccccn1"},
    {"CC(=O)CC(C)=O", "CC(O)=CC(C)=O"},
    {"O=C1NC=NC2=C1NC=N2", "OC1=NC=NC2=C1NC=N2"},
    {"Cc1cc(=O)[nH][nH]1", "Cc1cc(O)n[nH]1"},
    {"NC1=NC(=O)C=CN1", "NC1=NC(O)=CC=N1"},
};

// One timed pair. The atom counts and the label are stored with it so that the slowest pairs can
// still be identified after sorting.
struct Timing
{
    double micros;
    int query_atoms;
    int target_atoms;
    std::string what;
};

// Results of one mode. total is in microseconds and covers pairs of every outcome; a pair that
// finishes without a match raises none of the three counters.
struct Series
{
    std::vector<Timing> timings;
    int matched = 0;
    int timed_out = 0;
    int failed = 0;
    double total = 0;
};

// Parses and aromatizes one structure, turning an Exception into false. mol may be partly filled
// by then, so callers drop it on failure.
bool loadMolecule(const std::string& smiles, Molecule& mol)
{
    try
    {
        BufferScanner scanner(smiles.c_str());
        SmilesLoader loader(scanner);
        loader.loadMolecule(mol);
        mol.restoreAromaticHydrogens(false);
        mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

bool loadQuery(const char* text, QueryMolecule& query)
{
    try
    {
        BufferScanner scanner(text);
        SmilesLoader loader(scanner);
        loader.loadQueryMolecule(query);
        query.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

// Runs one pair under its own time limit and records it whatever the outcome. The plain branch
// does not look at substructure, and it needs a query that really is a query molecule; the
// tautomer branch also takes an ordinary molecule, as the exact mode passes.
void runPair(Series& series, BaseMolecule& query, Molecule& target, bool substructure, bool tautomer, const std::string& what)
{
    AutoCancellationHandler timeout(new TimeoutCancellationHandler(1000));
    // The clock starts before the matcher is built, so its construction and setQuery count towards
    // the pair, as does the matcher's destruction.
    Clock::time_point start = Clock::now();
    try
    {
        bool found;
        if (tautomer)
        {
            MoleculeTautomerMatcher matcher(target, substructure);
            matcher.setRules(0, false, false, RSMARTS);
            matcher.setQuery(query);
            found = matcher.find();
        }
        else
        {
            MoleculeSubstructureMatcher matcher(target);
            matcher.setQuery(query.asQueryMolecule());
            found = matcher.find();
        }
        if (found)
            series.matched++;
    }
    catch (EmbeddingEnumerator::TimeoutException&)
    {
        // Caught ahead of the general handler so that timeouts are counted apart from other
        // failures.
        series.timed_out++;
    }
    catch (Exception&)
    {
        series.failed++;
    }
    double us = std::chrono::duration<double>(Clock::now() - start).count() * 1e6;
    // Timed-out and refused pairs add their time as well, so a few timeouts pull the rate down
    // sharply: 99 pairs of 1,000 us and one of 1 s total 1,099,000 us, about 91 pairs per second
    // instead of 1,000.
    series.total += us;
    series.timings.push_back(Timing{us, query.vertexCount(), target.vertexCount(), what});
}

void print(const char* title, Series& series)
{
    // An empty series is legal; the conditionals below then print zeros instead of dividing by
    // zero.
    size_t n = series.timings.size();
    printf("%s: %zu pairs, %d matched, %d timed out (%.2f%%), %d refused, %.0f pairs per second\n", title, n, series.matched,
           series.timed_out, n ? 100.0 * series.timed_out / n : 0.0, series.failed, n ? n / (series.total / 1e6) : 0.0);
    // Sorts the caller's series in place, slowest first. Its size and total stay as they were, so
    // rates computed afterwards still hold.
    std::sort(series.timings.begin(), series.timings.end(),
              [](const Timing& a, const Timing& b) { return a.micros > b.micros; });
    for (size_t i = 0; i < std::min<size_t>(10, n); i++)
        printf("  %9.0f us  query %d atoms, target %d atoms  %s\n", series.timings[i].micros, series.timings[i].query_atoms,
               series.timings[i].target_atoms, series.timings[i].what.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 20, lines))
        return 1;

    std::vector<std::unique_ptr<Molecule>> targets;
    std::vector<std::string> names;
    for (const std::string& line : lines)
    {
        std::unique_ptr<Molecule> mol(new Molecule());
        // Unreadable lines are dropped from both vectors, which keeps names[t] the label of
        // targets[t].
        if (loadMolecule(bench::firstWord(line), *mol))
        {
            targets.push_back(std::move(mol));
            names.push_back(bench::firstWord(line));
        }
    }
    std::vector<std::unique_ptr<QueryMolecule>> queries;
    for (const char* text : QUERIES)
    {
        std::unique_ptr<QueryMolecule> query(new QueryMolecule());
        if (loadQuery(text, *query))
            queries.push_back(std::move(query));
    }
    printf("%zu targets, %zu queries\n", targets.size(), queries.size());

    // One series per mode, so that each gets its own rate and its own list of slowest pairs.
    Series plain, sub, self, pairs;
    for (size_t q = 0; q < queries.size(); q++)
        for (size_t t = 0; t < targets.size(); t++)
        {
            std::string what = std::string(QUERIES[q]) + " in " + names[t];
            // Both matchers see the same pair back to back, so the two series hold equally many
            // pairs and their rates can be compared directly.
            runPair(plain, *queries[q], *targets[t], true, false, what);
            runPair(sub, *queries[q], *targets[t], true, true, what);
        }
    for (size_t t = 0; t < targets.size(); t++)
    {
        Molecule copy;
        // The query is a separate object from the target, and the copy is made before runPair
        // starts its clock.
        copy.clone(*targets[t], nullptr, nullptr, 0);
        runPair(self, copy, *targets[t], false, true, names[t]);
    }
    // Seven pairs in both directions over 20 rounds give 280 timed pairs when every text loads.
    for (int round = 0; round < 20; round++)
        for (const auto& pair : PAIRS)
            for (int k = 0; k < 2; k++)
            {
                // Both molecules are read afresh for each run, outside the timed part. k picks the
                // direction: 0 makes the first text the query, 1 the second.
                Molecule query, target;
                if (!loadMolecule(pair[k], query) || !loadMolecule(pair[1 - k], target))
                    continue;
                runPair(pairs, query, target, false, true, std::string(pair[k]) + " as " + pair[1 - k]);
            }

    print("plain substructure (the yardstick)", plain);
    print("tautomer substructure", sub);
    print("tautomer exact, each target against itself", self);
    print("tautomer exact, tautomer pairs", pairs);
    // Rates are pairs per second, with 0 standing for an empty series so that the ratio below is
    // never divided by zero.
    double plain_rate = plain.timings.empty() ? 0 : plain.timings.size() / (plain.total / 1e6);
    double sub_rate = sub.timings.empty() ? 0 : sub.timings.size() / (sub.total / 1e6);
    // With equal pair counts this ratio is the plain total time over the tautomer total time: 2 s
    // against 8 s prints 0.250.
    printf("tautomer substructure at %.3f of the plain rate (target at least 0.20)\n",
           plain_rate > 0 ? sub_rate / plain_rate : 0.0);

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, hence the division by 1024. It is the peak of the
    // whole process, including the loaded targets and the stored timings.
    printf("peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
