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
    Molecule mol;
    MoleculeLayoutGraphSmart whole;
    PtrArray<MoleculeLayoutGraphSmart> components;
    std::vector<int> bonds;

    void cut()
    {
        whole.makeOnGraph(mol);
        bonds.clear();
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
            components.add(component);
            component->makeLayoutSubgraph(whole, filter);
        }
    }
};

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

} // namespace

int main(int argc, char** argv)
{
    bool geometry = argc > 1 && strcmp(argv[1], "--geometry") == 0;
    bool patterns = argc > 1 && strcmp(argv[1], "--patterns") == 0;
    if (geometry || patterns)
    {
        argc--;
        argv++;
    }
    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, geometry || patterns ? 1 : 200, lines))
        return 1;
    if (geometry)
        return checkGeometry(lines);
    if (patterns)
        return timePatterns(lines);

    std::vector<Molecule*> molecules;
    std::vector<std::string> texts;
    for (const std::string& line : lines)
    {
        Molecule* mol = new Molecule();
        if (readMolecule(line, *mol))
        {
            molecules.push_back(mol);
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
    if (!molecules.empty())
        printf("slowest: %.3f ms, %d atoms: %s\n", slowest * 1000, molecules[slowest_index]->vertexCount(),
               texts[slowest_index].c_str());
    for (Molecule* mol : molecules)
        delete mol;
    return 0;
}
