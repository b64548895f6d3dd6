// The 2D clean-up on disturbed drawings: every structure of the SMILES file
// named on the command line (the 5,000 NCI structures of Debian's rdkit-data,
// /usr/share/RDKit/Data/NCI/first_5K.smi; without a file a built-in set) is
// laid out with the standard layout, each atom is moved by a seeded random
// shift of up to 0.3 bond lengths, and MoleculeCleaner2d::clean runs. Prints
// drawings per second, the mean relative bond-length deviation and the atom
// pairs closer than 0.5 bond lengths, before and after, the drawings worse
// after in both figures, and the time of a 300-atom drawing.
// Usage: cleanup_2d_bench [FILE [LIMIT]]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "layout/molecule_cleaner_2d.h"
#include "layout/molecule_layout.h"
#include "math/random.h"
#include "molecule/molecule.h"

using namespace tarvic;

typedef std::chrono::steady_clock Clock;

namespace
{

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

// Mean |length - 1| over the bonds (the standard layout's bond length is 1)
// and the atom pairs closer than 0.5.
struct Figures
{
    double deviation = 0;
    int close_pairs = 0;
};

Figures measure(Molecule& mol)
{
    Figures f;
    int bonds = 0;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Vec3f& a = mol.getAtomXyz(mol.getEdge(e).beg);
        const Vec3f& b = mol.getAtomXyz(mol.getEdge(e).end);
        f.deviation += fabs(hypot(a.x - b.x, a.y - b.y) - 1);
        bonds++;
    }
    if (bonds > 0)
        f.deviation /= bonds;
    for (int u = mol.vertexBegin(); u != mol.vertexEnd(); u = mol.vertexNext(u))
        for (int w = mol.vertexBegin(); w != u; w = mol.vertexNext(w))
        {
            const Vec3f& a = mol.getAtomXyz(u);
            const Vec3f& b = mol.getAtomXyz(w);
            if (hypot(a.x - b.x, a.y - b.y) < 0.5)
                f.close_pairs++;
        }
    return f;
}

void disturb(Molecule& mol, Random& random)
{
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        float radius = (float)(0.3 * random.nextDouble());
        float angle = (float)(2 * M_PI * random.nextDouble());
        Vec3f p = mol.getAtomXyz(v);
        mol.setAtomXyz(v, p.x + radius * cosf(angle), p.y + radius * sinf(angle), 0);
    }
}

double timeLargeDrawing()
{
    // About 300 atoms: 37 phenyl-ethyl units in a chain.
    std::string smiles;
    for (int i = 0; i < 37; i++)
        smiles += "c1ccc(cc1)CC";
    smiles += "C";
    Molecule mol;
    if (!readMolecule(smiles, mol))
        return -1;
    MoleculeLayout layout(mol, false);
    layout.make();
    Random random(7);
    disturb(mol, random);
    Clock::time_point start = Clock::now();
    MoleculeCleaner2d::clean(mol);
    printf("300-atom drawing (%d atoms): clean took %.0f ms (two passes of at most 2000 ms each)\n",
           mol.vertexCount(), std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 1, lines))
        return 1;
    size_t limit = argc > 2 ? (size_t)atoi(argv[2]) : lines.size();
    if (limit < lines.size())
        lines.resize(limit);

    Random random(20240611);
    Figures before_total, after_total;
    int drawings = 0, worse = 0, skipped = 0;
    double seconds = 0, slowest = 0;
    int slowest_atoms = 0;
    for (const std::string& line : lines)
    {
        Molecule mol;
        if (!readMolecule(line, mol) || mol.vertexCount() < 2)
        {
            skipped++;
            continue;
        }
        try
        {
            MoleculeLayout layout(mol, false);
            layout.make();
        }
        catch (Exception&)
        {
            skipped++;
            continue;
        }
        disturb(mol, random);
        Figures before = measure(mol);
        Clock::time_point start = Clock::now();
        MoleculeCleaner2d::clean(mol);
        double took = std::chrono::duration<double>(Clock::now() - start).count();
        Figures after = measure(mol);
        seconds += took;
        if (took > slowest)
        {
            slowest = took;
            slowest_atoms = mol.vertexCount();
        }
        drawings++;
        before_total.deviation += before.deviation;
        before_total.close_pairs += before.close_pairs;
        after_total.deviation += after.deviation;
        after_total.close_pairs += after.close_pairs;
        if (after.deviation > before.deviation && after.close_pairs > before.close_pairs)
        {
            worse++;
            printf("worse after: %s (deviation %.4f -> %.4f, close pairs %d -> %d)\n", line.c_str(), before.deviation,
                   after.deviation, before.close_pairs, after.close_pairs);
        }
    }
    if (drawings == 0)
        return 1;
    printf("%d drawings cleaned (%d skipped), %.1f drawings per second, slowest %.0f ms (%d atoms)\n", drawings,
           skipped, drawings / seconds, slowest * 1000, slowest_atoms);
    printf("mean bond-length deviation: disturbed %.4f, cleaned %.4f (ratio %.2f)\n", before_total.deviation / drawings,
           after_total.deviation / drawings, after_total.deviation / before_total.deviation);
    printf("atom pairs closer than 0.5: disturbed %d, cleaned %d\n", before_total.close_pairs, after_total.close_pairs);
    printf("drawings worse after in both figures: %d\n", worse);
    timeLargeDrawing();
    return 0;
}
