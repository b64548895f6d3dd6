// Speed of the dearomatization of aromatic molecules and of the restoration
// of their aromatic hydrogens: aromatic C60, coronene, porphyrin with its NH
// hydrogens unknown and strips of fused five-rings with k ring nitrogens of
// unknown hydrogen count (2^k heteroatom states). Each molecule is built
// afresh for every run; the build time is measured apart and taken off.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/molecule_dearomatizer.h"

using namespace tarvic;

namespace
{
    typedef std::chrono::steady_clock Clock;

    // C60 as the truncated icosahedron: one atom per directed edge u->v of
    // the icosahedron, joined to v->u and to u->w for every neighbour w of u
    // that is also a neighbour of v.
    void c60(Molecule& mol)
    {
        const double phi = (1 + std::sqrt(5.0)) / 2;
        std::vector<std::vector<double>> points;
        for (int a : {-1, 1})
            for (int b : {-1, 1})
            {
                points.push_back({0, double(a), b * phi});
                points.push_back({double(a), b * phi, 0});
                points.push_back({b * phi, 0, double(a)});
            }
        auto near = [&](int i, int j) {
            double d = 0;
            for (int k = 0; k < 3; k++)
                d += (points[i][k] - points[j][k]) * (points[i][k] - points[j][k]);
            return i != j && std::fabs(d - 4) < 1e-6;
        };
        std::map<std::pair<int, int>, int> atom_of;
        for (int u = 0; u < 12; u++)
            for (int v = 0; v < 12; v++)
                if (near(u, v))
                    atom_of[{u, v}] = mol.addAtom(6);
        for (const auto& entry : atom_of)
        {
            int u = entry.first.first;
            int v = entry.first.second;
            int a = entry.second;
            int back = atom_of[{v, u}];
            if (a < back)
                mol.addBond(a, back, 4);
            for (int w = 0; w < 12; w++)
                if (near(u, w) && near(v, w))
                {
                    int b = atom_of[{u, w}];
                    if (a < b)
                        mol.addBond(a, b, 4);
                }
        }
    }

    // Fused hexagons from their centres (unit bonds): every hexagon's corners
    // are merged by position.
    void hexagons(Molecule& mol, const std::vector<std::pair<double, double>>& centres)
    {
        std::map<std::pair<long, long>, int> atom_at;
        auto atomAt = [&](double x, double y) {
            std::pair<long, long> key{std::lround(x * 1000), std::lround(y * 1000)};
            auto found = atom_at.find(key);
            if (found != atom_at.end())
                return found->second;
            int idx = mol.addAtom(6);
            atom_at[key] = idx;
            return idx;
        };
        for (const auto& c : centres)
        {
            int corners[6];
            for (int k = 0; k < 6; k++)
            {
                double angle = (30 + 60 * k) * M_PI / 180;
                corners[k] = atomAt(c.first + std::cos(angle), c.second + std::sin(angle));
            }
            for (int k = 0; k < 6; k++)
                if (mol.findEdgeIndex(corners[k], corners[(k + 1) % 6]) == -1)
                    mol.addBond(corners[k], corners[(k + 1) % 6], 4);
        }
    }

    void coronene(Molecule& mol)
    {
        std::vector<std::pair<double, double>> centres{{0, 0}};
        for (int k = 0; k < 6; k++)
            centres.push_back({std::sqrt(3.0) * std::cos(k * M_PI / 3), std::sqrt(3.0) * std::sin(k * M_PI / 3)});
        hexagons(mol, centres);
    }

    // Four pyrroles N, Ca, Cb, Cb, Ca joined by four meso carbons.
    void porphyrin(Molecule& mol)
    {
        int first_alpha[4];
        int last_alpha[4];
        for (int i = 0; i < 4; i++)
        {
            int n = mol.addAtom(7);
            int ring[5] = {n, mol.addAtom(6), mol.addAtom(6), mol.addAtom(6), mol.addAtom(6)};
            for (int k = 0; k < 5; k++)
                mol.addBond(ring[k], ring[(k + 1) % 5], 4);
            first_alpha[i] = ring[1];
            last_alpha[i] = ring[4];
        }
        for (int i = 0; i < 4; i++)
        {
            int meso = mol.addAtom(6);
            mol.addBond(last_alpha[i], meso, 4);
            mol.addBond(meso, first_alpha[(i + 1) % 4], 4);
        }
    }

    // k five-rings fused in a strip: rung j joins a_j and b_j, ring j is
    // a_j, N_j, a_j+1, b_j+1, b_j with its nitrogen on alternate sides.
    void fiveRingStrip(Molecule& mol, int k)
    {
        std::vector<int> a, b;
        for (int j = 0; j <= k; j++)
        {
            a.push_back(mol.addAtom(6));
            b.push_back(mol.addAtom(6));
            mol.addBond(a[j], b[j], 4);
        }
        for (int j = 0; j < k; j++)
        {
            int n = mol.addAtom(7);
            const std::vector<int>& side = (j % 2 == 0) ? a : b;
            const std::vector<int>& other = (j % 2 == 0) ? b : a;
            mol.addBond(side[j], n, 4);
            mol.addBond(n, side[j + 1], 4);
            mol.addBond(other[j], other[j + 1], 4);
        }
    }

    double seconds(int runs, const std::function<void()>& body)
    {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < runs; i++)
            body();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    void measure(const char* name, const std::function<void(Molecule&)>& build, int runs)
    {
        // No aromatizer takes part: every perfect matching is a form.
        AromaticityOptions options(AromaticityOptions::EXTENDED);
        options.rearomatize_check = false;

        double building = seconds(runs, [&] {
            Molecule mol;
            build(mol);
        });
        double dearomatizing = seconds(runs, [&] {
            Molecule mol;
            build(mol);
            MoleculeDearomatizer::dearomatizeMolecule(mol, options);
        }) - building;
        bool restored = false;
        double restoring = seconds(runs, [&] {
            Molecule mol;
            build(mol);
            restored = MoleculeDearomatizer::restoreHydrogens(mol, options);
        }) - building;
        std::printf("%-22s dearomatize %9.0f/s %8.3f ms   ", name, runs / dearomatizing, 1000 * dearomatizing / runs);
        if (restored)
            std::printf("restore H %9.0f/s %8.3f ms\n", runs / restoring, 1000 * restoring / runs);
        else
            std::printf("restore H: every count known, nothing to restore\n");
    }
} // namespace

int main()
{
    measure("C60", c60, 2000);
    measure("coronene", coronene, 5000);
    measure("porphyrin", porphyrin, 5000);
    for (int k : {2, 4, 8, 12})
    {
        char name[64];
        std::snprintf(name, sizeof(name), "five-ring strip k=%d", k);
        measure(name, [k](Molecule& mol) { fiveRingStrip(mol, k); }, k >= 12 ? 50 : 1000);
    }
    return 0;
}
