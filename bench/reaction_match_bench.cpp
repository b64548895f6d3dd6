// Rates of reaction matching as the search core runs it per candidate: for
// each query (a reaction substructure query, a reaction SMARTS with map
// classes, an exact query) and each target of the reaction SMILES file named
// on the command line (or of a built-in set of mapped reactions), counters
// for the target, setQuery and find. Prints pairs per second with and
// without the neighbourhood counters (the answers must agree), the slowest
// pair and the peak memory; last, the cost of a fully mapped query against
// targets holding 2 and 20 numbered copies of each molecule.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/ptr_array.h"
#include "bench/sample_smiles.h"
#include "io/scanner.h"
#include "molecule/molecule_arom.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction_matching/reaction_exact_matcher.h"
#include "reaction_matching/reaction_neighborhood_counters.h"
#include "reaction_matching/reaction_substructure_matcher.h"

using namespace tarvic;

namespace
{

// A monotonic clock; single pairs can take microseconds, and a system time adjustment would swamp
// them.
typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Adjacent string literals join into one entry, so a long reaction may be split even inside an
// atom; the comma alone ends an entry. The last two carry no map numbers, and the last one also
// has a molecule between the two arrows.
const char* const SAMPLE_REACTIONS[] = {
    "[CH3:1][C:2](=[O:3])[OH:4].[OH:5][CH2:6][CH3:7]>>[CH3:1][C:2](=[O:3])[O:5][CH2:6][CH3:7].[OH2:4]",
    "[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]",
    "[Br:1][c:2]1[cH:3][cH:4][cH:5][cH:6][cH:7]1.[OH:8][B:9]([OH:10])[CH3:11]>>[CH3:11][c:2]1[cH:3][cH:4][cH:5]"
    "[cH:6][cH:7]1",
    "[CH3:1][C:2](=[O:3])[Cl:4].[NH2:5][c:6]1[cH:7][cH:8][cH:9][cH:10][cH:11]1>>[CH3:1][C:2](=[O:3])[NH:5][c:6]1"
    "[cH:7][cH:8][cH:9][cH:10][cH:11]1.[ClH:4]",
    "[CH3:1][CH2:2][Br:3].[OH-:4].[Na+:5]>>[CH3:1][CH2:2][OH:4].[Na+:5].[Br-:3]",
    "[CH2:1]=[CH:2][CH:3]=[CH2:4].[CH2:5]=[CH2:6]>>[CH2:1]1[CH:2]=[CH:3][CH2:4][CH2:5][CH2:6]1",
    "[O:1]=[C:2]([OH:3])[c:4]1[cH:5][cH:6][cH:7][cH:8][c:9]1[OH:10].[CH3:11][C:12](=[O:13])[O:14][C:15]([CH3:16])=[O:"
    "17]>>[O:1]=[C:2]([OH:3])[c:4]1[cH:5][cH:6][cH:7][cH:8][c:9]1[O:10][C:12]([CH3:11])=[O:13].[CH3:16][C:15](=[O:17])"
    "[OH:14]",
    "[CH3:1][CH:2]([CH3:3])[CH2:4][c:5]1[cH:6][cH:7][c:8]([CH:9]([CH3:10])[C:11](=[O:12])[OH:13])[cH:14][cH:15]1>>[CH3:"
    "1][CH:2]([CH3:3])[CH2:4][c:5]1[cH:6][cH:7][c:8]([CH:9]([CH3:10])[C:11](=[O:12])[O-:13])[cH:14][cH:15]1",
    "[CH3:1][N:2]1[CH:3]=[N:4][C:5]2=[C:6]1[C:7](=[O:8])[NH:9][C:10](=[O:11])[N:12]2[CH3:13].[CH3:14][I:15]>>[CH3:1]["
    "N:2]1[CH:3]=[N:4][C:5]2=[C:6]1[C:7](=[O:8])[N:9]([CH3:14])[C:10](=[O:11])[N:12]2[CH3:13].[IH:15]",
    "[CH3:1][C:2]#[N:3].[OH2:4]>>[CH3:1][C:2](=[O:4])[NH2:3]",
    "CC(=O)O.OCC>>CC(=O)OCC.O",
    "c1ccccc1.ClC(C)=O>[Al](Cl)(Cl)Cl>CC(=O)c1ccccc1.Cl",
};

// One query of the benchmark. Its kind decides both how the text is loaded and which matcher runs
// it, so a new kind has to be handled in the main loop as well as in runQuery.
struct Query
{
    const char* name;
    const char* text;
    // 0 substructure (SMILES query), 1 SMARTS with map classes, 2 exact.
    int kind;
};

const Query QUERIES[] = {
    {"substructure C(=O)O>>C(=O)O", "C(=O)O>>C(=O)O", 0},
    {"substructure mapped ester", "[C:1](=O)[OH].[OH][C:2]>>[C:1](=O)O[C:2]", 0},
    {"substructure aromatic", "c1ccccc1>>c1ccccc1", 0},
    {"SMARTS classes [C:1](=[O:2])[OH]>>[C:1](=[O:2])[O,N]", "[C:1](=[O:2])[OH]>>[C:1](=[O:2])[O,N]", 1},
    {"SMARTS classes [C:1][Br,Cl,I]>>[C:1]", "[#6:1][Br,Cl,I]>>[#6:1]", 1},
    {"exact ethanol oxidation", "[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", 2},
    {"exact esterification", "CC(=O)O.OCC>>CC(=O)OCC.O", 2},
};

// Reports a reaction that cannot be read on stderr and returns false instead of throwing, so one
// bad line does not end the run. After false the contents of rxn should not be used.
bool loadReaction(const std::string& text, Reaction& rxn)
{
    try
    {
        BufferScanner scanner(text.c_str(), (int)text.size());
        RSmilesLoader loader(scanner);
        loader.loadReaction(rxn);
        // Targets and queries are aromatized with the same options, so a ring written with
        // alternating double bonds and one written in lower case are compared in the same form.
        rxn.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        return true;
    }
    catch (Exception& e)
    {
        fprintf(stderr, "skipped: %s\n", e.message());
        return false;
    }
}

// Unlike loadReaction this lets the exception pass, so a query that cannot be read ends the
// program through the handler in main.
void loadQuery(const char* text, bool smarts, QueryReaction& rxn)
{
    BufferScanner scanner(text);
    RSmilesLoader loader(scanner);
    // The mode has to be set before loading, because it governs how the text is read.
    loader.smarts_mode = smarts;
    loader.loadQueryReaction(rxn);
    rxn.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

// The result of one pass over all targets. The answers are kept per target, in target order, so
// two passes can be compared pair by pair and not just by their number of hits.
struct Run
{
    int hits = 0;
    int pairs = 0;
    double seconds = 0;
    double slowest = 0;
    // Stays -1 when there are no targets; otherwise it is an index into the loaded targets, which
    // differs from the input line once an unreadable line was skipped.
    int slowest_target = -1;
    std::vector<char> answers;
};

// One pass of a query over every target, as the core matches candidates.
Run runQuery(const Query& q, QueryReaction* query, Reaction* plain_query,
             const ReactionAtomNeighbourhoodCounters* query_counters, PtrArray<Reaction>& targets, bool counters)
{
    Run run;
    // The search keeps one target counter set and refills it per candidate.
    ReactionAtomNeighbourhoodCounters target_counters;
    Clock::time_point start = Clock::now();
    for (int t = 0; t < targets.size(); t++)
    {
        Reaction& target = *targets[t];
        // Started before the matcher is constructed, so each pair is charged for the matcher, the
        // target's counters, setQuery and find.
        Clock::time_point one = Clock::now();
        bool found;
        // The exact matcher compares two plain reactions, so this branch ignores the query
        // reaction and the counters flag.
        if (q.kind == 2)
        {
            ReactionExactMatcher matcher(*plain_query, target);
            found = matcher.find();
        }
        else
        {
            ReactionSubstructureMatcher matcher(target);
            if (counters)
            {
                // The target's counters are computed inside the timing, so the rate with counters
                // shows the net effect: the time saved in the search less the time spent counting.
                // The query's counters are computed once by the caller and are not timed.
                target_counters.calculate(target);
                // The matcher is given pointers, so both counter sets must outlive it; this one is
                // declared outside the loop, ahead of every matcher.
                matcher.setNeiCounters(query_counters, &target_counters);
            }
            matcher.setQuery(*query);
            // Set before find, which runs the search; the substructure queries leave the map
            // classes out.
            matcher.use_map_classes = q.kind == 1;
            found = matcher.find();
        }
        double took = secondsSince(one);
        if (took > run.slowest)
        {
            run.slowest = took;
            run.slowest_target = t;
        }
        // Exactly one entry is added per target, so the vectors of two passes over the same
        // targets have equal length.
        run.answers.push_back(found ? 1 : 0);
        run.hits += found ? 1 : 0;
        run.pairs++;
    }
    run.seconds = secondsSince(start);
    return run;
}

// A target of n copies of [CH3:a][OH:b]>>[CH2:a]=[O:b], each numbered apart.
std::string copiesTarget(int n)
{
    std::string reactants, products;
    for (int i = 0; i < n; i++)
    {
        // Copy i takes the numbers 2i+1 and 2i+2, so no number is shared between copies. For n = 2
        // the result is [CH3:1][OH:2].[CH3:3][OH:4]>>[CH2:1]=[O:2].[CH2:3]=[O:4].
        std::string a = std::to_string(2 * i + 1), b = std::to_string(2 * i + 2);
        // The dot goes before every copy but the first, so the text has no empty molecule at
        // either end.
        reactants += (i ? "." : "") + std::string("[CH3:") + a + "][OH:" + b + "]";
        products += (i ? "." : "") + std::string("[CH2:") + a + "]=[O:" + b + "]";
    }
    return reactants + ">>" + products;
}

// Microseconds per find of the fully mapped query against n copies.
double copiesCost(const char* query_text, int n)
{
    QueryReaction query;
    loadQuery(query_text, false, query);
    Reaction target;
    loadReaction(copiesTarget(n), target);
    // A single find is too short to time well, so the total of 2000 is divided: 0.01 s in all is 5
    // microseconds per find.
    const int rounds = 2000;
    int hits = 0;
    Clock::time_point start = Clock::now();
    for (int r = 0; r < rounds; r++)
    {
        // A new matcher is made in every round, so its setup is part of the cost, while query and
        // target are loaded once before the timer starts.
        ReactionSubstructureMatcher matcher(target);
        matcher.setQuery(query);
        hits += matcher.find() ? 1 : 0;
    }
    double us = secondsSince(start) * 1e6 / rounds;
    printf("  %-40s %2d copies: %8.2f us per find (%s)\n", query_text, n, us, hits ? "match" : "no match");
    return us;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (argc > 1)
    {
        if (!bench::readLines(argv[1], lines))
            return 1;
    }
    else
    {
        const int n = (int)(sizeof(SAMPLE_REACTIONS) / sizeof(SAMPLE_REACTIONS[0]));
        // The 12 built-in reactions repeated 250 times give 3000 targets.
        for (int r = 0; r < 250; r++)
            for (int i = 0; i < n; i++)
                lines.push_back(SAMPLE_REACTIONS[i]);
        // Larger molecules: each built-in structure the reactant, the next
        // one the product.
        const int m = (int)(sizeof(bench::SAMPLE_SMILES) / sizeof(bench::SAMPLE_SMILES[0]));
        for (int r = 0; r < 100; r++)
            for (int i = 0; i < m; i++)
            {
                // The modulo pairs the last structure with the first one, so every structure
                // appears once as reactant and once as product in each round.
                std::string a = bench::SAMPLE_SMILES[i], b = bench::SAMPLE_SMILES[(i + 1) % m];
                // The name after the blank is cut off. Without a blank, find returns npos and
                // substr keeps the whole text.
                lines.push_back(a.substr(0, a.find(' ')) + ">>" + b.substr(0, b.find(' ')));
            }
    }

    try
    {
        PtrArray<Reaction> targets;
        for (const std::string& line : lines)
        {
            // The array takes over the reaction only when it loaded; a rejected one is deleted
            // here, since nothing else holds its pointer.
            Reaction* rxn = new Reaction();
            if (loadReaction(line, *rxn))
                targets.add(rxn);
            else
                delete rxn;
        }
        printf("%d targets\n", targets.size());

        bool all_agree = true;
        for (const Query& q : QUERIES)
        {
            // Both query forms are declared, but only the one that fits the kind is filled; the
            // other stays empty and runQuery does not touch it.
            QueryReaction query;
            Reaction plain_query;
            ReactionAtomNeighbourhoodCounters query_counters;
            if (q.kind == 2)
                loadReaction(q.text, plain_query);
            else
            {
                loadQuery(q.text, q.kind == 1, query);
                // Computed after loadQuery has aromatized the query, so the counters describe the
                // form that is matched.
                query_counters.calculate(query);
            }

            Run without = runQuery(q, &query, &plain_query, &query_counters, targets, false);
            // Counters play no part in exact matching, so one pass is enough and there is nothing
            // to compare.
            if (q.kind == 2)
            {
                printf("%-56s %6d hits  %9.0f pairs/s  slowest %.1f us (target %d)\n", q.name, without.hits,
                       without.pairs / without.seconds, without.slowest * 1e6, without.slowest_target);
                continue;
            }
            Run with = runQuery(q, &query, &plain_query, &query_counters, targets, true);
            // Compares the answer for each target, so two passes with equal hit counts on
            // different targets still count as a disagreement.
            bool agree = with.answers == without.answers;
            all_agree = all_agree && agree;
            // The slowest pair shown is the one from the pass with counters, not the slower of the
            // two passes.
            printf("%-56s %6d hits  %9.0f pairs/s with counters, %9.0f without%s  slowest %.1f us (target %d)\n",
                   q.name, with.hits, with.pairs / with.seconds, without.pairs / without.seconds,
                   agree ? "" : "  ANSWERS DIFFER", with.slowest * 1e6, with.slowest_target);
        }
        printf("answers with and without counters %s\n", all_agree ? "agree" : "DIFFER");

        printf("fully mapped query against numbered copies:\n");
        const char* hit = "[CH3:1][OH:2]>>[CH2:1]=[O:2]";
        // The product numbers are swapped. Each side still finds its atoms in a target, but the
        // carbon is number 1 on the left and 2 on the right, while every copy keeps its carbon's
        // number, so no assignment fits both sides.
        const char* miss = "[CH3:1][OH:2]>>[CH2:2]=[O:1]";
        double hit2 = copiesCost(hit, 2), hit20 = copiesCost(hit, 20);
        double miss2 = copiesCost(miss, 2), miss20 = copiesCost(miss, 20);
        // Ten times the molecules: a ratio near 10 means the cost grows in proportion to the
        // copies, and one near 100 means it grows with their square.
        printf("  20 copies cost %.1fx 2 copies (match), %.1fx (no match)\n", hit20 / hit2, miss20 / miss2);
    }
    catch (Exception& e)
    {
        fprintf(stderr, "error: %s\n", e.message());
        return 1;
    }

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, and the peak includes all loaded targets.
    printf("peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
