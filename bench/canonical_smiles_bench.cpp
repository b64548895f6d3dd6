// Time of the canonical SMILES writer.
//
//   canonical_smiles_bench [file.smi [rounds]]
//   canonical_smiles_bench --dump file.smi
//
// Large graphs, each written once with a fresh writer: a plain carbon chain
// and a chain with a methyl branch on every third chain atom, of about 500 to
// 10,000 atoms, a tree of fused six-membered rings (about 1,000 and 2,000
// atoms)
// and a branched tree. With a SMILES file (one structure a line, a name may
// follow; Debian's rdkit-data ships /usr/share/RDKit/Data/NCI/first_5K.smi)
// the molecules are read once, then each round writes all of them, our round
// and a round of RDKit's MolToSmiles (bench/hot_path_reference.py) taking
// turns; the ratio is RDKit's time over ours. --dump prints "line<TAB>text"
// per structure (or ERR:message), for comparing the texts of two builds.
#include <chrono>
#include <cstdio>
#include <memory>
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

void benchOne(const char* shape, Molecule& mol)
{
    Clock::time_point start = Clock::now();
    std::string text = canonical(mol);
    double seconds = secondsSince(start);
    if (text.compare(0, 4, "ERR:") == 0)
        printf("%s, %d atoms: canonical SMILES failed: %s\n", shape, mol.vertexCount(), text.c_str() + 4);
    else
        printf("%s, %d atoms: canonical SMILES in %.3f s (%zu bytes)\n", shape, mol.vertexCount(), seconds, text.size());
    fflush(stdout);
}

void benchSmiles(const char* shape, const std::string& smiles)
{
    Molecule mol;
    if (!bench::loadSmiles(smiles, mol))
    {
        printf("%s: cannot read %s\n", shape, smiles.c_str());
        return;
    }
    benchOne(shape, mol);
}

// A catafused ring system shaped as a binary tree: a six-membered ring
// carries two child rings, fused on the two bonds that share no atom with
// the bond to its parent, down to `depth` levels of rings. A writer's walk
// round its rim leaves open only the closures of the rings on its way down,
// so the text needs few ring-closure numbers at once.
void benchFusedRings(int depth)
{
    Molecule mol;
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
    benchOne("fused six-membered rings", mol);
}

// A tree of carbons in which every atom below `depth` has three children.
void benchTree(int depth)
{
    Molecule mol;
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
    benchOne("branched tree", mol);
}

std::string repeated(const char* unit, int count)
{
    std::string text;
    for (int i = 0; i < count; i++)
        text += unit;
    return text;
}

// Our rounds and the reference's, taking turns.
void benchFile(const char* path, int rounds)
{
    std::vector<std::string> lines;
    if (!bench::readLines(path, lines))
        return;
    std::vector<std::unique_ptr<Molecule>> mols;
    for (const std::string& line : lines)
    {
        std::unique_ptr<Molecule> mol(new Molecule());
        if (bench::loadSmiles(bench::firstWord(line), *mol))
            mols.push_back(std::move(mol));
    }
    printf("%s: %zu lines, %zu molecules read\n", path, lines.size(), mols.size());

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

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--dump")
        return bench::dumpLines(argv[2], [](Molecule& mol) { return canonical(mol); });

    if (argc > 1)
        benchFile(argv[1], argc > 2 ? atoi(argv[2]) : 3);

    const int chain_atoms[] = {500, 1000, 2000, 10000};
    for (int atoms : chain_atoms)
        benchSmiles("chain", repeated("C", atoms));
    for (int atoms : chain_atoms)
        benchSmiles("methyl-branched chain", repeated("CC(C)C", atoms / 4));
    benchFusedRings(8);
    benchFusedRings(9);
    benchTree(6);
    printf("targets: a 10,000-atom chain under 0.1 s, 2,000 atoms of fused rings under 1 s; load %s\n",
           bench::machineLoad().c_str());
    return 0;
}
