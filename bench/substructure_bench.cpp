// Rate of substructure and SMARTS matching as the search core runs it: per
// (query, target) pair the target's neighbourhood counters, a fresh matcher
// with both counters, setQuery (with the query's preparation, made once)
// and find. Targets come from the SMILES file
// named on the command line (one per line, a name may follow; Debian's
// rdkit-data ships /usr/share/RDKit/Data/NCI/first_5K.smi) or from the
// built-in set repeated; they are read and aromatized once, outside the
// timing. Queries are the built-in list below, prepared once. Prints per
// query the hits, the pairs per second with and without counters and the
// slowest pair, then totals, the machine's load and the peak memory.
//
// Options after the file: --only TEXT runs the one query of that text (for
// profiling it); --mappings PATH writes, per query and target, the first
// embedding found (query atom -> target atom), so that two builds can be
// compared for identical results.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "matching/molecule_neighbourhood_counters.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

enum QueryKind
{
    SMARTS,   // read as SMARTS
    MOLECULE, // read as a query molecule (explicit hydrogens, stereo)
    RGROUPS   // a query molecule with R1 = O, N or Cl at its R-site
};

struct QueryCase
{
    const char* text;
    QueryKind kind;
};

// Queries as users send them.
const QueryCase QUERIES[] = {
    {"c1ccccc1", SMARTS},
    {"c1ccncc1", SMARTS},
    {"c1ccc2ccccc2c1", SMARTS},
    {"C(=O)[OH]", SMARTS},
    {"C(=O)N", SMARTS},
    {"[#7;R]", SMARTS},
    {"[Cl,Br,I]", SMARTS},
    {"[$(C=O)O]", SMARTS},
    {"[N+](=O)[O-]", SMARTS},
    {"S(=O)(=O)", SMARTS},
    {"c1ccc2[nH]ccc2c1", SMARTS},
    {"[OH]c1ccccc1", SMARTS},
    {"C1CCCCC1", SMARTS},
    {"[CX4][F,Cl,Br,I]", SMARTS},
    {"C=CC(=O)", SMARTS},
    {"*~*~*~*~*~*", SMARTS},
    {"[#6]-,:[#7]-,:[#6](=O)", SMARTS},
    {"[U]", SMARTS},
    {"[H]OC(=O)c1ccccc1", MOLECULE},
    {"[H]N([H])c1ccccc1", MOLECULE},
    {"C[C@H](N)C(=O)O", MOLECULE},
    {"c1ccccc1[*:1]", RGROUPS},
};

struct PreparedQuery
{
    const char* text;
    QueryMolecule query;
    MoleculeAtomNeighbourhoodCounters counters;
    MoleculeSubstructureMatcher::QueryPreparation preparation;
};

void addFragment(RGroup& rgroup, const char* smiles)
{
    QueryMolecule* fragment = new QueryMolecule();
    BufferScanner scanner(smiles);
    SmilesLoader loader(scanner);
    loader.loadQueryMolecule(*fragment);
    fragment->addAttachmentPoint(1, 0);
    rgroup.fragments.add(fragment);
}

// Reads the query, aromatizes it and puts its atoms in search order, as
// the search core does before the first candidate.
void prepare(const QueryCase& piece, PreparedQuery& prepared)
{
    QueryMolecule read;
    BufferScanner scanner(piece.text);
    SmilesLoader loader(scanner);
    if (piece.kind == SMARTS)
        loader.loadSMARTS(read);
    else
        loader.loadQueryMolecule(read);
    if (piece.kind == RGROUPS)
    {
        RGroup& rgroup = read.rgroups.getRGroup(1);
        addFragment(rgroup, "O");
        addFragment(rgroup, "N");
        addFragment(rgroup, "Cl");
        rgroup.occurrence_ranges.push(RGroup::packOccurrenceRange(1, 65535));
    }
    read.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));

    Array<int> order;
    if (piece.kind == SMARTS)
        MoleculeSubstructureMatcher::makeTransposition(read, order);
    else
    {
        MoleculeAtomNeighbourhoodCounters counters;
        counters.calculate(read);
        counters.makeTranspositionForSubstructure(read, order);
    }
    prepared.text = piece.text;
    prepared.query.makeSubmolecule(read, order, nullptr, 0);
    prepared.counters.calculate(prepared.query);
    prepared.preparation.prepare(prepared.query, false);
}

// The target counters object is reused from pair to pair, as the search
// core keeps one for its targets.
bool matchPair(PreparedQuery& prepared, Molecule& target, bool use_counters, std::string* mapping,
               MoleculeAtomNeighbourhoodCounters& target_counters)
{
    MoleculeSubstructureMatcher::FragmentMatchCache cache;
    MoleculeSubstructureMatcher matcher(target);
    matcher.highlightMatches = false;
    matcher.fragmentCache = &cache;
    if (use_counters)
    {
        target_counters.calculate(target);
        matcher.setNeiCounters(&prepared.counters, &target_counters);
    }
    matcher.setQuery(prepared.query, prepared.preparation);
    bool found = matcher.find();
    if (found && mapping != nullptr)
    {
        const int* core = matcher.getQueryMapping();
        QueryMolecule& query = prepared.query;
        for (int i = query.vertexBegin(); i != query.vertexEnd(); i = query.vertexNext(i))
            *mapping += " " + std::to_string(core[i]);
    }
    return found;
}

struct Run
{
    int hits = 0;
    int errors = 0;
    double seconds = 0;
    double slowest = 0;
    int slowest_target = -1;
    std::vector<char> answers;
};

Run runQuery(PreparedQuery& prepared, std::vector<Molecule*>& targets, bool use_counters, FILE* mappings)
{
    Run run;
    run.answers.resize(targets.size());
    MoleculeAtomNeighbourhoodCounters target_counters;
    Clock::time_point all = Clock::now();
    for (size_t i = 0; i < targets.size(); i++)
    {
        Clock::time_point start = Clock::now();
        bool hit = false;
        std::string mapping;
        try
        {
            hit = matchPair(prepared, *targets[i], use_counters, mappings != nullptr ? &mapping : nullptr,
                            target_counters);
        }
        catch (Exception&)
        {
            run.errors++;
            mapping = " error";
        }
        if (mappings != nullptr)
            fprintf(mappings, "%s\t%zu\t%s\n", prepared.text, i, hit ? mapping.c_str() : " -");
        double took = std::chrono::duration<double>(Clock::now() - start).count();
        if (took > run.slowest)
        {
            run.slowest = took;
            run.slowest_target = (int)i;
        }
        run.answers[i] = hit;
        run.hits += hit ? 1 : 0;
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - all).count();
    return run;
}

std::string loadAverage()
{
    double load[3];
    if (getloadavg(load, 3) != 3)
        return "unknown";
    char text[64];
    snprintf(text, sizeof(text), "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = nullptr;
    const char* only = nullptr;
    FILE* mappings = nullptr;
    for (int i = 1; i < argc; i++)
    {
        std::string arg = argv[i];
        if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (arg == "--mappings" && i + 1 < argc)
        {
            mappings = fopen(argv[++i], "w");
            if (mappings == nullptr)
            {
                fprintf(stderr, "cannot write %s\n", argv[i]);
                return 1;
            }
        }
        else if (path == nullptr && arg.compare(0, 2, "--") != 0)
            path = argv[i];
        else
        {
            fprintf(stderr, "usage: %s [SMILES-FILE] [--only QUERY] [--mappings PATH]\n", argv[0]);
            return 1;
        }
    }

    std::vector<std::string> lines;
    if (path != nullptr)
    {
        if (!bench::readLines(path, lines))
            return 1;
    }
    else
        for (int r = 0; r < 200; r++)
            for (const char* smiles : bench::SAMPLE_SMILES)
                lines.push_back(smiles);

    std::vector<Molecule*> targets;
    int unreadable = 0;
    for (const std::string& line : lines)
    {
        std::string smiles = line.substr(0, line.find_first_of(" \t"));
        Molecule* mol = new Molecule();
        try
        {
            BufferScanner scanner(smiles.c_str(), (int)smiles.size());
            SmilesLoader loader(scanner);
            loader.loadMolecule(*mol);
            mol->aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
            targets.push_back(mol);
        }
        catch (Exception&)
        {
            delete mol;
            unreadable++;
        }
    }
    printf("%zu targets (%d unreadable), %zu queries\n\n", targets.size(), unreadable,
           sizeof(QUERIES) / sizeof(QUERIES[0]));
    printf("%-26s %6s %12s %12s %12s %8s\n", "query", "hits", "pairs/s", "no counters", "slowest us", "target");

    double total_with = 0, total_without = 0, plain_with = 0, plain_without = 0;
    long long pairs = 0, plain_pairs = 0;
    int mismatches = 0;
    for (const QueryCase& piece : QUERIES)
    {
        if (only != nullptr && std::string(only) != piece.text)
            continue;
        PreparedQuery prepared;
        prepare(piece, prepared);
        Run with = runQuery(prepared, targets, true, mappings);
        Run without = runQuery(prepared, targets, false, nullptr);
        if (with.answers != without.answers)
            mismatches++;
        total_with += with.seconds;
        total_without += without.seconds;
        pairs += (long long)targets.size();
        if (piece.kind != RGROUPS)
        {
            plain_with += with.seconds;
            plain_without += without.seconds;
            plain_pairs += (long long)targets.size();
        }
        printf("%-26s %6d %12.0f %12.0f %12.1f %8d%s%s\n", piece.text, with.hits, targets.size() / with.seconds,
               targets.size() / without.seconds, with.slowest * 1e6, with.slowest_target,
               with.answers != without.answers ? "  HITS DIFFER" : "",
               with.errors > 0 ? "  (errors)" : "");
    }

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("\ntotal: %lld pairs, %.0f pairs/s with counters, %.0f without; %d queries with differing hits\n", pairs,
           pairs / total_with, pairs / total_without, mismatches);
    printf("without the R-group query: %.0f pairs/s with counters, %.0f without\n", plain_pairs / plain_with,
           plain_pairs / plain_without);
    printf("load: %s\n", loadAverage().c_str());
    printf("peak memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
    if (mappings != nullptr)
        fclose(mappings);

    for (Molecule* mol : targets)
        delete mol;
    return mismatches == 0 ? 0 : 1;
}
