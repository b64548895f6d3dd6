// Rate of the 2D layout: every structure of the SMILES file named on the
// command line (one per line, a name may follow), or of a built-in set of
// drug-like structures repeated 200 times, is read once and then laid out
// from scratch. Prints molecules per second and the slowest molecule with
// its atom count.
//
// With --geometry first, the drawings are checked instead (bonds that cross,
// atoms closer than 0.3 bond lengths, bond lengths off by more than 30%,
// bench/layout_geometry.h): one line per input line, "line<TAB>status<TAB>
// bridged<TAB>crossings<TAB>overlaps<TAB>outliers" (status ok, unread or
// failed), then the totals over the bridged structures and over all.
// bench/layout_reference.py runs this mode beside the other toolkit.
//
// With --patterns first, the smart layout's template search is timed on
// every biconnected component of every structure (the components cut as the
// smart layout cuts them) beside the standard layout of the same structures,
// in alternating rounds; the first call's library load is timed on its own.
//
// With --smart first, molecules per second of the smart mode beside the
// standard mode's on the file (alternating rounds), then, over a built-in set
// of well-known macrocycles, the share of each mode's drawings without
// clashes: no two atoms closer than 0.3 bond lengths, no crossing bonds,
// every bond within 0.8-1.2 bond lengths (the median). --macrocycles prints
// the set (name, tab, SMILES) for bench/layout_reference.py; --smart-rate
// prints only the two rates.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/ptr_array.h"
#include "bench/layout_geometry.h"
#include "bench/sample_smiles.h"
#include "formats/smiles_loader.h"
#include "graph/biconnected_decomposer.h"
#include "graph/filter.h"
#include "io/scanner.h"
#include "layout/molecule_layout.h"
#include "layout/molecule_layout_graph_smart.h"
#include "layout/pattern_layout_finder.h"
#include "molecule/molecule.h"

using namespace tarvic;

// Reads SMILES lines into molecules and times or checks the 2D layout of them. main picks a run by
// the first argument, removes that word, loads the lines and hands them to the function of that
// run, or measures the plain rate itself. The timed loops work on molecules that were read
// beforehand, so parsing is not part of a rate. An Exception from reading or from a layout drops
// or counts that one structure and the run goes on. Comparisons alternate the two sides for three
// rounds and keep the best time of each.
typedef std::chrono::steady_clock Clock;

namespace
{

// Structures with each fault, over one set.
struct FaultTotals
{
    int structures = 0;
    int crossings = 0;
    int overlaps = 0;
    int outliers = 0;
    int any = 0;

    // A structure adds at most one to each total however many faults it has: three crossings and
    // one outlier raise crossings, outliers and any by one, so the three fault totals can sum to
    // more than any.
    void add(const bench::DrawingFaults& faults)
    {
        structures++;
        crossings += faults.crossings > 0;
        overlaps += faults.overlaps > 0;
        outliers += faults.outliers > 0;
        any += faults.crossings > 0 || faults.overlaps > 0 || faults.outliers > 0;
    }

    void print(const char* title) const
    {
        printf("%s: %d structures, with crossings %d, with overlaps %d, with bond-length outliers %d, with any %d\n",
               title, structures, crossings, overlaps, outliers, any);
    }
};

bool readMolecule(const std::string& line, Molecule& mol)
{
    // Without a space or tab find_first_of returns npos and substr keeps the whole line; "CCO
    // ethanol" gives CCO.
    std::string smiles = line.substr(0, line.find_first_of(" \t"));
    BufferScanner scanner(smiles.c_str(), (int)smiles.size());
    SmilesLoader loader(scanner);
    try
    {
        loader.loadMolecule(mol);
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

// Writes one row for each input line, whether it could be drawn or not, so the row number is the
// line's place in the input counted from 1. Unread and failed structures are left out of both
// totals.
int checkGeometry(const std::vector<std::string>& lines)
{
    FaultTotals bridged, all;
    int unread = 0, failed = 0;
    for (size_t i = 0; i < lines.size(); i++)
    {
        Molecule mol;
        if (!readMolecule(lines[i], mol))
        {
            unread++;
            printf("%zu\tunread\t0\t0\t0\t0\n", i + 1);
            continue;
        }
        try
        {
            MoleculeLayout layout(mol, false);
            layout.make();
        }
        catch (Exception&)
        {
            failed++;
            printf("%zu\tfailed\t0\t0\t0\t0\n", i + 1);
            continue;
        }
        bench::DrawingFaults faults = bench::countDrawingFaults(mol);
        printf("%zu\tok\t%d\t%d\t%d\t%d\n", i + 1, faults.bridged ? 1 : 0, faults.crossings, faults.overlaps,
               faults.outliers);
        all.add(faults);
        if (faults.bridged)
            bridged.add(faults);
    }
    printf("# %d unread, %d failed\n", unread, failed);
    printf("# ");
    bridged.print("bridged");
    printf("# ");
    all.print("all");
    return 0;
}

// One molecule's biconnected components as the smart layout cuts them from
// its whole graph, each pointed at the molecule.
struct CutMolecule
{
    // Declared first and so destroyed last, after the graphs that were pointed at it.
    Molecule mol;
    MoleculeLayoutGraphSmart whole;
    PtrArray<MoleculeLayoutGraphSmart> components;
    std::vector<int> bonds;

    // Fills whole, then the components from it, in an order that matters: whole gets the molecule
    // and the bond map before the components are made from it. The addresses of mol and of the
    // buffer of bonds are handed out here, so the object must stay where it is afterwards;
    // timePatterns keeps it on the heap and stores pointers.
    void cut()
    {
        whole.makeOnGraph(mol);
        bonds.clear();
        // Maps bond e of the graph to bond e of the molecule. Running over all indices up to
        // edgeEnd keeps bonds[e] == e even where an index holds no edge.
        for (int e = 0; e < mol.edgeEnd(); e++)
            bonds.push_back(e);
        whole.setMolecule(&mol, bonds.data());
        BiconnectedDecomposer decomposer(whole);
        int count = decomposer.decompose();
        for (int i = 0; i < count; i++)
        {
            Filter filter;
            decomposer.getComponent(i, filter);
            MoleculeLayoutGraphSmart* component = new MoleculeLayoutGraphSmart();
            // The array holds the component before it is filled, so the pointer is not lost if the
            // cutting throws.
            components.add(component);
            component->makeLayoutSubgraph(whole, filter);
        }
    }
};

// Seconds for one standard layout of all molecules. A layout that throws is skipped without a
// count, but the time it took stays in the sum.
double standardRound(std::vector<Molecule*>& molecules)
{
    Clock::time_point start = Clock::now();
    for (Molecule* mol : molecules)
    {
        try
        {
            MoleculeLayout layout(*mol, false);
            layout.make();
        }
        catch (Exception&)
        {
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The components were cut beforehand, so the time is that of the search alone. found starts from
// zero on each call and after several rounds holds the count of the last one, not a sum.
double patternRound(std::vector<CutMolecule*>& cuts, int& found)
{
    found = 0;
    Clock::time_point start = Clock::now();
    for (CutMolecule* cut : cuts)
        for (int i = 0; i < cut->components.size(); i++)
            found += PatternLayoutFinder::tryToFindPattern(*cut->components[i]) ? 1 : 0;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int timePatterns(const std::vector<std::string>& lines)
{
    Clock::time_point load_start = Clock::now();
    // Loads the templates ahead of the rounds; otherwise the first search would carry this cost
    // and distort round 1.
    PatternLayoutFinder::_initPatterns();
    double load = std::chrono::duration<double>(Clock::now() - load_start).count();
    printf("template library: %d templates loaded in %.2f ms\n", PatternLayoutFinder::_patternCount(), load * 1000);

    std::vector<Molecule*> molecules;
    std::vector<CutMolecule*> cuts;
    long long components = 0;
    for (const std::string& line : lines)
    {
        CutMolecule* cut = new CutMolecule();
        if (!readMolecule(line, cut->mol))
        {
            delete cut;
            continue;
        }
        cut->cut();
        components += cut->components.size();
        cuts.push_back(cut);
        Molecule* mol = new Molecule();
        // The layout works on a copy, because it writes coordinates into its molecule while the
        // components still point at cut->mol.
        mol->clone(cut->mol, nullptr, nullptr, 0);
        molecules.push_back(mol);
    }

    double best_standard = 1e30, best_patterns = 1e30;
    int found = 0;
    for (int round = 0; round < 3; round++)
    {
        double standard = standardRound(molecules);
        double patterns = patternRound(cuts, found);
        printf("round %d: standard layout %.3f s, template search %.3f s (%.1f%%)\n", round + 1, standard, patterns,
               100 * patterns / standard);
        // The smallest time is the one least disturbed by other work on the machine; the two
        // minima may come from different rounds.
        best_standard = std::min(best_standard, standard);
        best_patterns = std::min(best_patterns, patterns);
    }
    printf("%zu molecules, %lld biconnected components, %d drawn from a template\n", cuts.size(), components, found);
    printf("best rounds: standard layout %.3f s, template search %.3f s: the search adds %.1f%%\n", best_standard,
           best_patterns, 100 * best_patterns / best_standard);
    for (Molecule* mol : molecules)
        delete mol;
    for (CutMolecule* cut : cuts)
        delete cut;
    return 0;
}

struct Macrocycle
{
    const char* name;
    const char* smiles;
};

// Printed by --macrocycles and drawn by --smart, so both uses share the same structures. Long
// SMILES are split into adjacent literals that the language joins; a space or tab at a split would
// make readMolecule stop there.
const Macrocycle MACROCYCLES[] = {
    {"cyclododecane", "C1CCCCCCCCCCC1"},
    {"cyclotetradecane", "C1CCCCCCCCCCCCC1"},
    {"cyclohexadecane", "C1CCCCCCCCCCCCCCC1"},
    {"cyclooctadecane", "C1CCCCCCCCCCCCCCCCC1"},
    {"cycloicosane", "C1CCCCCCCCCCCCCCCCCCC1"},
    {"cyclotetracosane", "C1CCCCCCCCCCCCCCCCCCCCCCC1"},
    {"cyclotriacontane", "C1CCCCCCCCCCCCCCCCCCCCCCCCCCCCC1"},
    {"cyclotetracontane", "C1CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC1"},
    {"cyclopentacontane", "C1CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC1"},
    {"cyclohexacontane", "C1CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC1"},
    {"(E,E)-cyclotriaconta-1,16-diene", "C1CCCCCCC/C=C/CCCCCCCCCCCCC/C=C/CCCCC1"},
    {"15-crown-5", "C1COCCOCCOCCOCCO1"},
    {"18-crown-6", "C1COCCOCCOCCOCCOCCO1"},
    {"dibenzo-18-crown-6", "c1ccc2c(c1)OCCOCCOc1ccccc1OCCOCCO2"},
    {"porphine", "C1=CC2=CC3=CC=C(N3)C=C4C=CC(=N4)C=C5C=CC(=N5)C=C1N2"},
    {"cyclosporin A",
     "CC[C@H]1C(=O)N(CC(=O)N([C@H](C(=O)N[C@H](C(=O)N([C@H](C(=O)N[C@H](C(=O)N[C@@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N(["
     "C@H](C(=O)N([C@H](C(=O)N1)[C@@H]([C@H](C)C/C=C/C)O)C)C(C)C)C)CC(C)C)C)CC(C)C)C)C)C)CC(C)C)C)C(C)C)CC(C)C)C)C"},
    {"erythromycin A",
     "CC[C@@H]1[C@@]([C@@H]([C@H](C(=O)[C@@H](C[C@@]([C@@H]([C@H]([C@@H]([C@H](C(=O)O1)C)O[C@H]2C[C@@]([C@H]([C@@H](O2)"
     "C)O)(C)OC)C)O[C@H]3[C@@H]([C@H](C[C@H](O3)C)N(C)C)O)(C)O)C)C)O)(C)O"},
    {"valinomycin",
     "N1C(C(C)C)C(=O)OC(C)C(=O)NC(C(C)C)C(=O)OC(C(C)C)C(=O)NC(C(C)C)C(=O)OC(C)C(=O)NC(C(C)C)C(=O)OC(C(C)C)C(=O)NC(C(C)C)"
     "C(=O)OC(C)C(=O)NC(C(C)C)C(=O)OC(C(C)C)C(=O)1"},
    {"rapamycin",
     "C[C@@H]1CC[C@H]2C[C@@H](/C(=C/C=C/C=C/[C@H](C[C@H](C(=O)[C@@H]([C@@H](/C(=C/[C@H](C(=O)C[C@H](OC(=O)[C@@H]3CCCCN3C("
     "=O)C(=O)[C@@]1(O2)O)[C@H](C)C[C@@H]4CC[C@H]([C@@H](C4)OC)O)C)/C)O)OC)C)C)/C)OC"},
    {"vancomycin aglycone",
     "CNC(CC(C)C)C(=O)NC1C(=O)NC(CC(N)=O)C(=O)NC2C(=O)NC3C(=O)NC(C(=O)NC(C(=O)O)c4cc(O)cc(O)c4-c4cc3ccc4O)C(O)c3ccc(c(Cl)"
     "c3)Oc3cc2cc(c3O)Oc2ccc(cc2Cl)C1O"},
};

// Like standardRound with a choice of mode and a count of failures; failed starts from zero on
// each call, and failed layouts still cost time.
double layoutRound(std::vector<Molecule*>& molecules, bool smart, int& failed)
{
    failed = 0;
    Clock::time_point start = Clock::now();
    for (Molecule* mol : molecules)
    {
        try
        {
            MoleculeLayout layout(*mol, smart);
            layout.make();
        }
        catch (Exception&)
        {
            failed++;
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int timeSmart(const std::vector<std::string>& lines, bool rate_only)
{
    std::vector<Molecule*> molecules;
    for (const std::string& line : lines)
    {
        Molecule* mol = new Molecule();
        if (readMolecule(line, *mol))
            molecules.push_back(mol);
        else
            delete mol;
    }

    double best_smart = 1e30, best_standard = 1e30;
    int smart_failed = 0, standard_failed = 0;
    for (int round = 0; round < 3; round++)
    {
        // The modes take turns on the same molecules, so a slow spell of the machine is less
        // likely to hit one side alone.
        best_standard = std::min(best_standard, layoutRound(molecules, false, standard_failed));
        best_smart = std::min(best_smart, layoutRound(molecules, true, smart_failed));
    }
    double n = (double)molecules.size();
    // The ratio of rates is the inverse ratio of times: 2 s standard and 4 s smart print 0.50,
    // half the speed.
    printf("rate: %zu molecules: smart %.0f molecules/s (%d failed), standard %.0f molecules/s (%d failed), smart/standard "
           "%.2f\n",
           molecules.size(), n / best_smart, smart_failed, n / best_standard, standard_failed, best_standard / best_smart);
    for (Molecule* mol : molecules)
        delete mol;
    if (rate_only)
        return 0;

    // Indexed by the mode flag: clean[1] counts the smart drawings, clean[0] the standard ones.
    int clean[2] = {0, 0};
    int count = 0;
    printf("%-34s %-44s %-44s\n", "macrocycle", "smart", "standard");
    for (const Macrocycle& m : MACROCYCLES)
    {
        count++;
        printf("%-34s", m.name);
        for (int smart = 1; smart >= 0; smart--)
        {
            // A new molecule for each mode, so neither starts from the coordinates of the other.
            Molecule mol;
            readMolecule(m.smiles, mol);
            char text[64];
            try
            {
                MoleculeLayout layout(mol, smart == 1);
                layout.make();
                // Tighter limits than the defaults of 0.7 and 1.3 used by --geometry: a bond of
                // 0.75 medians is a fault here and passes there.
                bench::DrawingFaults faults = bench::countDrawingFaults(mol, 0.8, 1.2);
                bool ok = faults.crossings == 0 && faults.overlaps == 0 && faults.outliers == 0;
                clean[smart] += ok ? 1 : 0;
                snprintf(text, sizeof(text), "%s (crossings %d, overlaps %d, bonds off %d)", ok ? "clean" : "faults",
                         faults.crossings, faults.overlaps, faults.outliers);
            }
            catch (Exception& e)
            {
                // The eight characters of the prefix, at most 50 of the message and the end mark
                // fit in the 64 bytes. A failed drawing stays in the total of the last line, since
                // count was raised already.
                snprintf(text, sizeof(text), "failed: %.50s", e.message());
            }
            printf(" %-44s", text);
        }
        printf("\n");
    }
    printf("clean macrocycle drawings: smart %d of %d, standard %d of %d\n", clean[1], count, clean[0], count);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "--macrocycles") == 0)
    {
        for (const Macrocycle& m : MACROCYCLES)
            printf("%s\t%s\n", m.name, m.smiles);
        return 0;
    }
    bool geometry = argc > 1 && strcmp(argv[1], "--geometry") == 0;
    bool patterns = argc > 1 && strcmp(argv[1], "--patterns") == 0;
    bool smart = argc > 1 && strcmp(argv[1], "--smart") == 0;
    bool smart_rate = argc > 1 && strcmp(argv[1], "--smart-rate") == 0;
    if (geometry || patterns || smart || smart_rate)
    {
        // Drops the mode word, so that argv[1] is the file name in these modes as well as in the
        // plain run.
        argc--;
        argv++;
    }
    std::vector<std::string> lines;
    // Without a file name the built-in structures are used. The plain rate repeats them 200 times
    // for a longer run; the other modes take them once.
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES,
                            geometry || patterns || smart || smart_rate ? 1 : 200, lines))
        return 1;
    if (geometry)
        return checkGeometry(lines);
    if (patterns)
        return timePatterns(lines);
    if (smart || smart_rate)
        return timeSmart(lines, smart_rate);

    std::vector<Molecule*> molecules;
    std::vector<std::string> texts;
    for (const std::string& line : lines)
    {
        Molecule* mol = new Molecule();
        if (readMolecule(line, *mol))
        {
            molecules.push_back(mol);
            // Pushed together with the molecule, so both vectors share one index and slowest_index
            // finds the right text.
            texts.push_back(line.substr(0, line.find_first_of(" \t")));
        }
        else
            delete mol;
    }

    int failed = 0;
    long long atoms = 0;
    double slowest = 0;
    size_t slowest_index = 0;
    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < molecules.size(); i++)
    {
        Clock::time_point one = Clock::now();
        try
        {
            MoleculeLayout layout(*molecules[i], false);
            layout.make();
        }
        catch (Exception&)
        {
            failed++;
        }
        double seconds = std::chrono::duration<double>(Clock::now() - one).count();
        // Failed layouts compete too, and of equal times the first is kept.
        if (seconds > slowest)
        {
            slowest = seconds;
            slowest_index = i;
        }
        atoms += molecules[i]->vertexCount();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    printf("molecule layout: %zu molecules (%lld atoms) in %.3f s: %.0f molecules/s, %d failed\n", molecules.size(), atoms,
           seconds, molecules.size() / seconds, failed);
    // With no molecule read, slowest_index would still be 0 and point past the end.
    if (!molecules.empty())
        printf("slowest: %.3f ms, %d atoms: %s\n", slowest * 1000, molecules[slowest_index]->vertexCount(),
               texts[slowest_index].c_str());
    for (Molecule* mol : molecules)
        delete mol;
    return 0;
}
