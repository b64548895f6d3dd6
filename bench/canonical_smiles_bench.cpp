// Time and texts of the canonical SMILES writer.
//
//   canonical_smiles_bench [file.smi [rounds]]
//   canonical_smiles_bench --versus OLD_BENCH file.smi [rounds]
//   canonical_smiles_bench --dump file.smi
//   canonical_smiles_bench --dump-all file.smi > reference.txt
//   canonical_smiles_bench --check reference.txt file.smi
//
// The shapes: a plain carbon chain and a chain with a methyl branch on every
// third chain atom, of about 500 to 10,000 atoms; a tree of fused
// six-membered rings (about 1,000 and 2,000 atoms); trees of carbons in which
// every atom but the outermost carries three more (121 to 9,841 atoms); and
// structures of many components (one-atom ones, waters, sodium chloride
// pairs, ethanols). Each shape is written once, with a fresh writer, in a
// child process of its own, so that its time (the child's processor time and
// the wall clock) and its peak memory are its own; the memory is printed
// beside the bound of 64 MB and 2 KB per atom.
//
// With a SMILES file (one structure a line, a name may follow; Debian's
// rdkit-data ships /usr/share/RDKit/Data/NCI/first_5K.smi) the molecules are
// read once, then each round writes all of them, our round and a round of
// RDKit's MolToSmiles (bench/hot_path_reference.py) taking turns; the ratio
// is RDKit's time over ours.
//
// --versus runs another build of this program (an older build, say) beside
// this one: the rounds over the file and the runs of each shape alternate
// between the two builds, and the figures stand side by side, with the load
// of the machine. The other build's runs are cut at --cpu-limit seconds of
// processor time (default 120) and --memory-limit-mb of address space
// (default 6,000).
//
// --dump prints "line<TAB>text" per structure of the file (or ERR:message).
// --dump-all prints "nci:line<TAB>text" for the file and
// "shape:name<TAB>text" for every shape (a shape over the limits gives
// "SKIPPED:" and why): the reference of a build. --check computes every text
// that the reference holds and compares them byte for byte; it prints each
// difference and ends with 1 when there is one.
// bench/canonical_smiles_reference.txt holds the texts of the build before
// the search took repeated components, settled cells and mappings of the
// first path (Debian's NCI file and the shapes; the 9,841-atom tree took
// that build about an hour, and it could not write the largest sets of
// one-atom components at all):
//   canonical_smiles_bench --check bench/canonical_smiles_reference.txt FILE
// with FILE Debian's /usr/share/RDKit/Data/NCI/first_5K.smi.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/reference_rounds.h"
#include "bench/sample_smiles.h"
#include "bench/smiles_dump.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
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

double processorSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + 1e-9 * now.tv_nsec;
}

// The canonical text, or ERR:message.
std::string canonical(Molecule& mol)
{
    Array<char> text;
    ArrayOutput out(text);
    try
    {
        CanonicalSmilesSaver saver(out);
        saver.saveMolecule(mol);
    }
    catch (Exception& e)
    {
        return std::string("ERR:") + e.message();
    }
    return std::string(text.ptr(), text.size());
}

std::string repeated(const char* unit, int count, const char* separator = "")
{
    std::string text;
    for (int i = 0; i < count; i++)
    {
        if (i > 0)
            text += separator;
        text += unit;
    }
    return text;
}

void buildFromSmiles(const std::string& smiles, Molecule& mol)
{
    if (!bench::loadSmiles(smiles, mol))
        throw std::runtime_error("cannot read the shape's SMILES");
}

// A catafused ring system shaped as a binary tree: a six-membered ring
// carries two child rings, fused on the two bonds that share no atom with
// the bond to its parent, down to `depth` levels of rings. A writer's walk
// round its rim leaves open only the closures of the rings on its way down,
// so the text needs few ring-closure numbers at once.
void buildFusedRings(int depth, Molecule& mol)
{
    struct Ring
    {
        int a, b; // the bond shared with the parent, in ring order
        int level;
    };
    std::vector<Ring> rings{{mol.addAtom(6), mol.addAtom(6), 0}};
    mol.addBond(rings[0].a, rings[0].b, 1);
    for (size_t r = 0; r < rings.size(); r++)
    {
        int atoms[6] = {rings[r].a, rings[r].b, -1, -1, -1, -1};
        for (int k = 2; k < 6; k++)
        {
            atoms[k] = mol.addAtom(6);
            mol.addBond(atoms[k - 1], atoms[k], 1);
        }
        mol.addBond(atoms[5], atoms[0], 1);
        if (rings[r].level + 1 < depth)
        {
            rings.push_back({atoms[3], atoms[2], rings[r].level + 1});
            rings.push_back({atoms[5], atoms[4], rings[r].level + 1});
        }
    }
}

// A tree of carbons in which every atom below `depth` has three children:
// (3^(depth+1) - 1) / 2 atoms, and a symmetry group that grows with them.
void buildTree(int depth, Molecule& mol)
{
    std::vector<int> level{mol.addAtom(6)};
    for (int d = 0; d < depth; d++)
    {
        std::vector<int> next;
        for (int parent : level)
            for (int k = 0; k < 3; k++)
            {
                int child = mol.addAtom(6);
                mol.addBond(parent, child, 1);
                next.push_back(child);
            }
        level.swap(next);
    }
}

struct Shape
{
    std::string name;
    std::string label;
    std::function<void(Molecule&)> build;
    // The time the shape should take at most, 0 for none.
    double target_seconds;
};

std::vector<Shape> shapes()
{
    std::vector<Shape> list;
    auto smiles = [](std::string text) { return [text](Molecule& mol) { buildFromSmiles(text, mol); }; };
    for (int atoms : {500, 1000, 2000, 10000})
        list.push_back({"chain-" + std::to_string(atoms), "chain", smiles(repeated("C", atoms)), atoms == 10000 ? 0.1 : 0});
    for (int atoms : {500, 1000, 2000, 10000})
        list.push_back({"methyl-branched-chain-" + std::to_string(atoms), "methyl-branched chain",
                        smiles(repeated("CC(C)C", atoms / 4)), 0});
    for (int depth : {8, 9})
        list.push_back({"fused-rings-" + std::to_string(depth), "fused six-membered rings",
                        [depth](Molecule& mol) { buildFusedRings(depth, mol); }, depth == 9 ? 1.0 : 0});
    const int tree_depths[] = {4, 5, 6, 7, 8};
    for (int depth : tree_depths)
    {
        int atoms = 0;
        for (int d = 0, width = 1; d <= depth; d++, width *= 3)
            atoms += width;
        double target = depth == 6 ? 0.1 : (depth == 8 ? 2.0 : 0);
        list.push_back({"tree-" + std::to_string(atoms), "three-way branched tree",
                        [depth](Molecule& mol) { buildTree(depth, mol); }, target});
    }
    list.push_back({"carbons-2000", "2,000 one-atom components", smiles(repeated("C", 2000, ".")), 0.5});
    list.push_back({"waters-1000", "1,000 waters", smiles(repeated("O", 1000, ".")), 0});
    list.push_back({"nacl-500", "500 sodium chloride pairs", smiles(repeated("[Na+].[Cl-]", 500, ".")), 0});
    list.push_back({"ethanols-300", "300 ethanols", smiles(repeated("CCO", 300, ".")), 0});
    list.push_back({"ethanols-3000", "3,000 ethanols", smiles(repeated("CCO", 3000, ".")), 0});
    list.push_back({"carbons-50000", "50,000 one-atom components", smiles(repeated("C", 50000, ".")), 0});
    list.push_back({"carbons-100000", "100,000 one-atom components", smiles(repeated("C", 100000, ".")), 5.0});
    return list;
}

const Shape* findShape(const std::vector<Shape>& list, const std::string& name)
{
    for (const Shape& shape : list)
        if (shape.name == name)
            return &shape;
    return nullptr;
}

// ---- child modes: run in a process of their own ----

// Builds the named shape; false for an unknown name.
bool buildShape(const std::string& name, Molecule& mol)
{
    std::vector<Shape> list = shapes();
    const Shape* shape = findShape(list, name);
    if (shape == nullptr)
        return false;
    shape->build(mol);
    return true;
}

// The process's peak resident memory in KB (VmHWM), 0 when unknown. A
// child's own figure: the fork that starts it would count the parent's
// pages as well.
long peakKilobytes()
{
    FILE* file = fopen("/proc/self/status", "r");
    if (file == nullptr)
        return 0;
    char line[256];
    long kb = 0;
    while (fgets(line, sizeof(line), file) != nullptr)
        if (sscanf(line, "VmHWM: %ld", &kb) == 1)
            break;
    fclose(file);
    return kb;
}

// --run NAME: builds the shape, writes it once, prints "atoms cpu wall bytes
// peak_kb".
int runShape(const std::string& name)
{
    Molecule mol;
    if (!buildShape(name, mol))
        return 2;
    double cpu = processorSeconds();
    Clock::time_point start = Clock::now();
    std::string text = canonical(mol);
    double wall = secondsSince(start);
    cpu = processorSeconds() - cpu;
    if (text.compare(0, 4, "ERR:") == 0)
        printf("failed %s\n", text.c_str() + 4);
    else
        printf("%d %.6f %.6f %zu %ld\n", mol.vertexCount(), cpu, wall, text.size(), peakKilobytes());
    return 0;
}

// --text NAME: prints the shape's text.
int printShape(const std::string& name)
{
    Molecule mol;
    if (!buildShape(name, mol))
        return 2;
    printf("%s\n", canonical(mol).c_str());
    return 0;
}

std::vector<std::unique_ptr<Molecule>> readMolecules(const char* path, size_t& lines_read)
{
    std::vector<std::string> lines;
    std::vector<std::unique_ptr<Molecule>> mols;
    if (!bench::readLines(path, lines))
        return mols;
    lines_read = lines.size();
    for (const std::string& line : lines)
    {
        std::unique_ptr<Molecule> mol(new Molecule());
        if (bench::loadSmiles(bench::firstWord(line), *mol))
            mols.push_back(std::move(mol));
    }
    return mols;
}

// --rate FILE: one round over the file's molecules, "molecules cpu wall".
int rateRound(const char* path)
{
    size_t lines = 0;
    std::vector<std::unique_ptr<Molecule>> mols = readMolecules(path, lines);
    double cpu = processorSeconds();
    Clock::time_point start = Clock::now();
    for (auto& mol : mols)
        canonical(*mol);
    double wall = secondsSince(start);
    printf("%zu %.6f %.6f\n", mols.size(), processorSeconds() - cpu, wall);
    return 0;
}

// ---- running a child ----

struct ChildLimits
{
    int cpu_seconds = 120;
    long memory_mb = 6000;
};

struct ChildRun
{
    bool finished = false; // exited normally
    std::string output;
    std::string why; // when not finished
    long peak_kb = 0;
};

// Runs `program args...` with the limits, collecting its standard output,
// its peak resident memory and how it ended.
ChildRun runChild(const std::string& program, const std::vector<std::string>& args, const ChildLimits& limits)
{
    ChildRun run;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
    {
        run.why = "no pipe";
        return run;
    }
    fflush(stdout);
    pid_t child = fork();
    if (child == 0)
    {
        rlimit cpu = {(rlim_t)limits.cpu_seconds, (rlim_t)limits.cpu_seconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        rlimit space = {(rlim_t)limits.memory_mb << 20, (rlim_t)limits.memory_mb << 20};
        setrlimit(RLIMIT_AS, &space);
        dup2(pipe_ends[1], 1);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipe_ends[1]);
    char buffer[65536];
    ssize_t got;
    while ((got = read(pipe_ends[0], buffer, sizeof(buffer))) > 0)
        run.output.append(buffer, got);
    close(pipe_ends[0]);
    int status = 0;
    rusage usage;
    memset(&usage, 0, sizeof(usage));
    wait4(child, &status, 0, &usage);
    run.peak_kb = usage.ru_maxrss;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        run.finished = true;
    else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        run.why = "over " + std::to_string(limits.cpu_seconds) + " s of processor time";
    else if (WIFSIGNALED(status))
        run.why = "ended by signal " + std::to_string(WTERMSIG(status)) + " (over " + std::to_string(limits.memory_mb) + " MB?)";
    else
        run.why = "exit status " + std::to_string(WEXITSTATUS(status));
    return run;
}

std::string selfPath()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return "canonical_smiles_bench";
    path[length] = 0;
    return path;
}

struct ShapeFigures
{
    bool ok = false;
    std::string failure;
    int atoms = 0;
    double cpu = 0, wall = 0;
    long peak_kb = 0;
};

ShapeFigures timeShape(const std::string& program, const std::string& name, const ChildLimits& limits)
{
    ShapeFigures figures;
    ChildRun run = runChild(program, {"--run", name}, limits);
    figures.peak_kb = run.peak_kb;
    if (!run.finished)
    {
        figures.failure = run.why;
        return figures;
    }
    size_t bytes = 0;
    long peak_kb = 0;
    int read = sscanf(run.output.c_str(), "%d %lf %lf %zu %ld", &figures.atoms, &figures.cpu, &figures.wall, &bytes, &peak_kb);
    if (read >= 4)
        figures.ok = true;
    // An older build prints no peak of its own.
    if (read == 5 && peak_kb > 0)
        figures.peak_kb = peak_kb;
    else
        figures.failure = run.output.empty() ? "no result" : run.output.substr(0, run.output.find('\n'));
    return figures;
}

// The bound a call must stay under: 64 MB and 2 KB per atom.
long memoryBoundKb(int atoms)
{
    return 64 * 1024 + 2L * atoms;
}

std::string describe(const ShapeFigures& figures)
{
    char text[256];
    if (!figures.ok)
        snprintf(text, sizeof(text), "%-34s", ("(" + figures.failure + ")").c_str());
    else
        snprintf(text, sizeof(text), "%8.3f s cpu %8.3f s wall %7.1f MB", figures.cpu, figures.wall, figures.peak_kb / 1024.0);
    return text;
}

// ---- the reports ----

void benchFile(const char* path, int rounds)
{
    size_t lines = 0;
    std::vector<std::unique_ptr<Molecule>> mols = readMolecules(path, lines);
    if (mols.empty())
        return;
    printf("%s: %zu lines, %zu molecules read\n", path, lines, mols.size());

    double ours = 0, theirs = 0, slowest = 0;
    int their_rounds = 0;
    for (int r = 0; r < rounds; r++)
    {
        Clock::time_point start = Clock::now();
        for (auto& mol : mols)
        {
            Clock::time_point one = Clock::now();
            canonical(*mol);
            slowest = std::max(slowest, secondsSince(one));
        }
        double took = secondsSince(start);
        ours += took;
        bench::ReferenceRound ref = bench::runReference("canonical", path);
        if (ref.ok)
        {
            theirs += ref.seconds;
            their_rounds++;
        }
        printf("  round %d: ours %.1f us per molecule, RDKit %s\n", r + 1, 1e6 * took / mols.size(),
               ref.ok ? (std::to_string(1e6 * ref.seconds / ref.molecules).substr(0, 6) + " us").c_str() : "not run");
        fflush(stdout);
    }
    printf("canonical SMILES: ours %.1f us per molecule (slowest %.1f ms)", 1e6 * ours / rounds / mols.size(), 1e3 * slowest);
    if (their_rounds == rounds)
        printf(", RDKit's MolToSmiles %.1f us: ratio %.2f (RDKit's time / ours; target at least 1.5)", 1e6 * theirs / rounds / mols.size(),
               theirs / ours);
    else
        printf(", RDKit not run (python3-rdkit missing?)");
    printf("; load %s\n", bench::machineLoad().c_str());
}

void printShapeHeader(bool versus)
{
    if (versus)
        printf("%-28s %7s  %-48s  %-48s %9s\n", "shape", "atoms", "old build", "this build", "bound MB");
    else
        printf("%-28s %7s  %-48s %9s %8s\n", "shape", "atoms", "this build", "bound MB", "target");
}

void benchShapes(const ChildLimits& limits)
{
    std::string self = selfPath();
    printShapeHeader(false);
    for (const Shape& shape : shapes())
    {
        ShapeFigures figures = timeShape(self, shape.name, limits);
        char target[32] = "";
        if (shape.target_seconds > 0)
            snprintf(target, sizeof(target), "%.1f s", shape.target_seconds);
        printf("%-28s %7d  %-48s %9.1f %8s\n", shape.name.c_str(), figures.atoms, describe(figures).c_str(),
               memoryBoundKb(figures.atoms) / 1024.0, target);
        fflush(stdout);
    }
    printf("targets: a 10,000-atom chain under 0.1 s, 2,000 atoms of fused rings under 1 s, a tree of 1,093 atoms under "
           "0.1 s and one of 9,841 under 2 s, 2,000 one-atom components under 0.5 s, 100,000 under 5 s and 300 MB, "
           "every call under 64 MB + 2 KB per atom; load %s\n",
           bench::machineLoad().c_str());
}

// One round of a build over the file, in a child: microseconds of processor
// time per molecule, or -1.
double rateOf(const std::string& program, const char* path, const ChildLimits& limits, double& wall_us)
{
    ChildRun run = runChild(program, {"--rate", path}, limits);
    size_t molecules = 0;
    double cpu = 0, wall = 0;
    if (!run.finished || sscanf(run.output.c_str(), "%zu %lf %lf", &molecules, &cpu, &wall) != 3 || molecules == 0)
        return -1;
    wall_us = 1e6 * wall / molecules;
    return 1e6 * cpu / molecules;
}

void benchVersus(const std::string& old_program, const char* path, int rounds, const ChildLimits& limits)
{
    std::string self = selfPath();
    ChildLimits ours = limits;
    ours.cpu_seconds = std::max(limits.cpu_seconds, 600);
    if (path != nullptr)
    {
        double old_total = 0, new_total = 0;
        for (int r = 0; r < rounds; r++)
        {
            double old_wall = 0, new_wall = 0;
            double old_cpu = rateOf(old_program, path, limits, old_wall);
            double new_cpu = rateOf(self, path, ours, new_wall);
            old_total += old_cpu;
            new_total += new_cpu;
            printf("  %s round %d: old build %.1f us cpu (%.1f wall), this build %.1f us cpu (%.1f wall) per molecule; "
                   "load %s\n",
                   path, r + 1, old_cpu, old_wall, new_cpu, new_wall, bench::machineLoad().c_str());
            fflush(stdout);
        }
        printf("canonical SMILES of %s: old build %.1f us, this build %.1f us of processor time per molecule: ratio "
               "%.3f (old / this); load %s\n",
               path, old_total / rounds, new_total / rounds, old_total / new_total, bench::machineLoad().c_str());
    }
    printShapeHeader(true);
    for (const Shape& shape : shapes())
    {
        ShapeFigures old_figures = timeShape(old_program, shape.name, limits);
        ShapeFigures new_figures = timeShape(self, shape.name, ours);
        int atoms = new_figures.ok ? new_figures.atoms : old_figures.atoms;
        printf("%-28s %7d  %-48s  %-48s %9.1f\n", shape.name.c_str(), atoms, describe(old_figures).c_str(),
               describe(new_figures).c_str(), memoryBoundKb(atoms) / 1024.0);
        fflush(stdout);
    }
    printf("load %s\n", bench::machineLoad().c_str());
}

// ---- the reference texts ----

int dumpAll(const char* path, const ChildLimits& limits)
{
    std::vector<std::string> lines;
    if (!bench::readLines(path, lines))
        return 1;
    for (size_t i = 0; i < lines.size(); i++)
    {
        Molecule mol;
        std::string text = bench::loadSmiles(bench::firstWord(lines[i]), mol) ? canonical(mol) : "ERR:cannot read";
        printf("nci:%zu\t%s\n", i + 1, text.c_str());
    }
    std::string self = selfPath();
    for (const Shape& shape : shapes())
    {
        ChildRun run = runChild(self, {"--text", shape.name}, limits);
        std::string text = run.output.substr(0, run.output.find('\n'));
        printf("shape:%s\t%s\n", shape.name.c_str(), run.finished ? text.c_str() : ("SKIPPED:" + run.why).c_str());
        fflush(stdout);
    }
    return 0;
}

int checkAgainst(const char* reference_path, const char* path, const ChildLimits& limits)
{
    std::vector<std::string> reference;
    if (!bench::readLines(reference_path, reference))
        return 1;
    std::vector<std::string> lines;
    if (!bench::readLines(path, lines))
        return 1;
    std::string self = selfPath();
    std::vector<Shape> list = shapes();
    int compared = 0, differing = 0, skipped = 0;
    for (const std::string& entry : reference)
    {
        size_t tab = entry.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string key = entry.substr(0, tab);
        std::string expected = entry.substr(tab + 1);
        std::string text;
        if (expected.compare(0, 8, "SKIPPED:") == 0)
        {
            printf("%s: not in the reference (%s)\n", key.c_str(), expected.c_str() + 8);
            skipped++;
            continue;
        }
        if (key.compare(0, 4, "nci:") == 0)
        {
            size_t line = (size_t)atol(key.c_str() + 4);
            if (line < 1 || line > lines.size())
            {
                printf("%s: no such line in %s\n", key.c_str(), path);
                differing++;
                continue;
            }
            Molecule mol;
            text = bench::loadSmiles(bench::firstWord(lines[line - 1]), mol) ? canonical(mol) : "ERR:cannot read";
        }
        else if (key.compare(0, 6, "shape:") == 0 && findShape(list, key.substr(6)) != nullptr)
        {
            ChildRun run = runChild(self, {"--text", key.substr(6)}, limits);
            text = run.finished ? run.output.substr(0, run.output.find('\n')) : "SKIPPED:" + run.why;
        }
        else
        {
            printf("%s: unknown entry\n", key.c_str());
            differing++;
            continue;
        }
        compared++;
        if (text != expected)
        {
            differing++;
            printf("%s differs:\n  reference %s\n  this build %s\n", key.c_str(), expected.substr(0, 300).c_str(),
                   text.substr(0, 300).c_str());
        }
    }
    printf("%d texts compared byte for byte, %d differ, %d not in the reference\n", compared, differing, skipped);
    return differing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    ChildLimits limits;
    std::vector<std::string> args;
    for (int i = 1; i < argc; i++)
    {
        std::string arg = argv[i];
        if (arg == "--cpu-limit" && i + 1 < argc)
            limits.cpu_seconds = atoi(argv[++i]);
        else if (arg == "--memory-limit-mb" && i + 1 < argc)
            limits.memory_mb = atol(argv[++i]);
        else
            args.push_back(arg);
    }
    auto arg = [&](size_t i) { return i < args.size() ? args[i].c_str() : nullptr; };

    try
    {
        if (args.size() >= 2 && args[0] == "--run")
            return runShape(args[1]);
        if (args.size() >= 2 && args[0] == "--text")
            return printShape(args[1]);
        if (args.size() >= 2 && args[0] == "--rate")
            return rateRound(arg(1));
        if (args.size() >= 2 && args[0] == "--dump")
            return bench::dumpLines(arg(1), [](Molecule& mol) { return canonical(mol); });
        if (args.size() >= 2 && args[0] == "--dump-all")
            return dumpAll(arg(1), limits);
        if (args.size() >= 3 && args[0] == "--check")
            return checkAgainst(arg(1), arg(2), limits);
        if (args.size() >= 2 && args[0] == "--versus")
        {
            benchVersus(args[1], arg(2), args.size() > 3 ? atoi(arg(3)) : 3, limits);
            return 0;
        }
    }
    catch (std::exception& e)
    {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    if (!args.empty())
        benchFile(arg(0), args.size() > 1 ? atoi(arg(1)) : 3);
    benchShapes(limits);
    return 0;
}
