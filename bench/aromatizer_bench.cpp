// Aromatization speed on ring-rich structures: aromatizations per second and
// milliseconds per molecule. Each molecule is rebuilt in Kekule form before
// every run; only the aromatization is timed.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

// Times aromatization on generated ring systems. A generator describes a structure as a Skeleton,
// kekuleOrders() picks its double bonds, and run() has a fill function turn both into a molecule
// or query before each timed call. Everything is tied together by position: atoms are known by the
// order in which they were added, and the list of bond orders runs parallel to the skeleton's
// bonds, so neither may be reordered between the steps.
struct Skeleton
{
    // Equals the length of numbers and of needs_double, and is the index the next atom will get.
    int atoms = 0;
    std::vector<int> numbers;
    std::vector<std::pair<int, int>> bonds;
    // True for an atom that must end up with exactly one double bond; false for saturated carbons
    // and the NH nitrogens.
    std::vector<bool> needs_double;

    int add(int number, bool needs)
    {
        numbers.push_back(number);
        needs_double.push_back(needs);
        return atoms++;
    }
    void bond(int a, int b)
    {
        bonds.emplace_back(a, b);
    }
};

// Chooses double bonds so that every atom that needs one has exactly one:
// a perfect matching by backtracking over the first unmatched atom.
bool kekulize(const Skeleton& s, std::vector<int>& mate, std::vector<int>& orders)
{
    // On entry mate holds -1 for each unmatched atom, and orders holds 1 for each bond not chosen
    // so far.
    int atom = -1;
    for (int i = 0; i < s.atoms && atom < 0; i++)
        if (s.needs_double[i] && mate[i] < 0)
            atom = i;
    // No atom is left waiting, so orders is the answer. A skeleton that needs no double bonds ends
    // here at once, all single.
    if (atom < 0)
        return true;
    for (size_t b = 0; b < s.bonds.size(); b++)
    {
        // The atom at the far end of the bond, or -1 when the bond does not touch this atom: for
        // atom 7, bond (3, 7) gives 3 and bond (3, 4) gives -1.
        int other = s.bonds[b].first == atom ? s.bonds[b].second : (s.bonds[b].second == atom ? s.bonds[b].first : -1);
        if (other < 0 || !s.needs_double[other] || mate[other] >= 0)
            continue;
        mate[atom] = other;
        mate[other] = atom;
        orders[b] = 2;
        if (kekulize(s, mate, orders))
            return true;
        // The rest could not be matched with this pair, so the choice is undone in full; the next
        // bond must start from the same state.
        mate[atom] = mate[other] = -1;
        orders[b] = 1;
    }
    return false;
}

std::vector<int> kekuleOrders(const Skeleton& s)
{
    std::vector<int> mate(s.atoms, -1);
    // For acene(1) the bonds are (0,1), (3,4), (1,2), (4,5), (0,3), (2,5). Atom 0 takes 1, atom 2
    // finds 1 taken and takes 5, atom 3 takes 4, which gives the orders 2, 2, 1, 1, 1, 2.
    std::vector<int> orders(s.bonds.size(), 1);
    if (!kekulize(s, mate, orders))
        std::fprintf(stderr, "no Kekule form\n");
    return orders;
}

void build(Molecule& mol, const Skeleton& s, const std::vector<int>& orders)
{
    // The bonds below use skeleton indices, so atoms must be numbered from 0 again on each fill.
    mol.clear();
    for (int number : s.numbers)
        mol.addAtom(number);
    for (size_t b = 0; b < s.bonds.size(); b++)
        mol.addBond(s.bonds[b].first, s.bonds[b].second, orders[b]);
}

Skeleton coronene()
{
    Skeleton s;
    int inner[6], spoke[6], outer[12];
    for (int k = 0; k < 6; k++)
        inner[k] = s.add(6, true);
    for (int k = 0; k < 6; k++)
        spoke[k] = s.add(6, true);
    for (int k = 0; k < 12; k++)
        outer[k] = s.add(6, true);
    // Each step closes one outer ring: inner k, spoke k, outer 2k, outer 2k + 1, spoke k + 1,
    // inner k + 1. The remainder by 6 joins the last ring to the first, for 24 atoms and 30 bonds
    // in all.
    for (int k = 0; k < 6; k++)
    {
        s.bond(inner[k], inner[(k + 1) % 6]);
        s.bond(inner[k], spoke[k]);
        s.bond(spoke[k], outer[2 * k]);
        s.bond(outer[2 * k], outer[2 * k + 1]);
        s.bond(outer[2 * k + 1], spoke[(k + 1) % 6]);
    }
    return s;
}

// Linear strip of n fused benzene rings: two chains of 2n + 1 atoms joined
// by rungs at even positions.
Skeleton acene(int n)
{
    Skeleton s;
    std::vector<int> top, bottom;
    for (int i = 0; i <= 2 * n; i++)
        top.push_back(s.add(6, true));
    for (int i = 0; i <= 2 * n; i++)
        bottom.push_back(s.add(6, true));
    for (int i = 0; i < 2 * n; i++)
    {
        s.bond(top[i], top[i + 1]);
        s.bond(bottom[i], bottom[i + 1]);
    }
    // Two neighbouring rungs and the chain atoms between them bound one ring. For n = 2 the rungs
    // sit at 0, 2 and 4, giving 10 atoms and 11 bonds.
    for (int i = 0; i <= 2 * n; i += 2)
        s.bond(top[i], bottom[i]);
    return s;
}

// Porphine: four pyrroles joined by four methine bridges, two NH.
Skeleton porphyrin()
{
    Skeleton s;
    int first_alpha[4], last_alpha[4];
    for (int k = 0; k < 4; k++)
    {
        // Rings 0 and 2 carry the NH. Their nitrogens stay out of the matching, which leaves 22 of
        // the 24 atoms to pair up in 11 double bonds.
        bool nh = (k % 2 == 0);
        int n = s.add(7, !nh);
        int a1 = s.add(6, true), b1 = s.add(6, true), b2 = s.add(6, true), a2 = s.add(6, true);
        s.bond(n, a1);
        s.bond(a1, b1);
        s.bond(b1, b2);
        s.bond(b2, a2);
        s.bond(a2, n);
        first_alpha[k] = a1;
        last_alpha[k] = a2;
    }
    for (int k = 0; k < 4; k++)
    {
        int meso = s.add(6, true);
        s.bond(last_alpha[k], meso);
        s.bond(meso, first_alpha[(k + 1) % 4]);
    }
    return s;
}

// The C60 cage as a truncated icosahedron: one atom per directed edge u->v
// of the icosahedron; atoms around one icosahedron vertex form a pentagon,
// and u->v is bonded to v->u.
Skeleton fullerene()
{
    const double phi = (1 + std::sqrt(5.0)) / 2;
    double v[12][3];
    int n = 0;
    for (int a = -1; a <= 1; a += 2)
        for (int b = -1; b <= 1; b += 2)
        {
            // The three cyclic permutations of (0, ±1, ±phi); four sign choices times three give
            // the 12 vertices.
            double p[3][3] = {{0, (double)a, b * phi}, {(double)a, b * phi, 0}, {b * phi, 0, (double)a}};
            for (auto& q : p)
            {
                v[n][0] = q[0];
                v[n][1] = q[1];
                v[n][2] = q[2];
                n++;
            }
        }
    auto adjacent = [&](int i, int j) {
        double d = 0;
        for (int c = 0; c < 3; c++)
            d += (v[i][c] - v[j][c]) * (v[i][c] - v[j][c]);
        // With these coordinates an icosahedron edge has length 2, so the squared distance is 4;
        // the tolerance absorbs rounding.
        return i != j && std::fabs(d - 4) < 1e-6;
    };
    Skeleton s;
    int atom[12][12];
    // Entry [i][j] is the atom at the i end of edge i-j. Twelve vertices with five neighbours each
    // give 60 atoms.
    for (int i = 0; i < 12; i++)
        for (int j = 0; j < 12; j++)
            atom[i][j] = adjacent(i, j) ? s.add(6, true) : -1;
    // Two atoms around u are bonded when their far vertices are neighbours too, which gives five
    // bonds per pentagon and 60 in all.
    for (int u = 0; u < 12; u++)
        for (int a = 0; a < 12; a++)
            for (int b = a + 1; b < 12; b++)
                if (atom[u][a] >= 0 && atom[u][b] >= 0 && adjacent(a, b))
                    s.bond(atom[u][a], atom[u][b]);
    // Taking w above u visits each icosahedron edge once, adding the 30 bonds between pentagons.
    for (int u = 0; u < 12; u++)
        for (int w = u + 1; w < 12; w++)
            if (atom[u][w] >= 0)
                s.bond(atom[u][w], atom[w][u]);
    return s;
}

// Perhydro-cyclopenta[a]phenanthrene: rings 6-6-6-5, all single bonds.
Skeleton steroid()
{
    Skeleton s;
    for (int i = 0; i < 17; i++)
        s.add(6, false);
    // 20 bonds on 17 atoms make 20 - 17 + 1 = 4 rings.
    int bonds[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0},     {4, 6},   {6, 7},   {7, 8},   {8, 9},
                      {9, 5}, {7, 10}, {10, 11}, {11, 12}, {12, 13}, {13, 8}, {12, 14}, {14, 15}, {15, 16}, {16, 13}};
    for (auto& b : bonds)
        s.bond(b[0], b[1]);
    return s;
}

void buildQuery(QueryMolecule& query, const Skeleton& s, const std::vector<int>& orders)
{
    query.clear();
    for (int number : s.numbers)
        query.addAtom(new QueryMolecule::Atom(QueryMolecule::ATOM_NUMBER, number));
    for (size_t b = 0; b < s.bonds.size(); b++)
        query.addBond(s.bonds[b].first, s.bonds[b].second, new QueryMolecule::Bond(QueryMolecule::BOND_ORDER, orders[b]));
}

// A Kekule benzene query with an R-site on one ring atom; R-group 1 holds
// three fused-ring fragments, each attached at its atom 0.
void buildMarkush(QueryMolecule& query, const Skeleton& s, const std::vector<int>& orders)
{
    buildQuery(query, s, orders);
    int site = query.addAtom(new QueryMolecule::Atom(QueryMolecule::ATOM_RSITE, 1));
    query.addBond(0, site, new QueryMolecule::Bond(QueryMolecule::BOND_ORDER, 1));
    Skeleton fragments[] = {acene(1), acene(2), acene(3)};
    for (const Skeleton& f : fragments)
    {
        QueryMolecule* fragment = new QueryMolecule();
        buildQuery(*fragment, f, kekuleOrders(f));
        fragment->addAttachmentPoint(1, 0);
        // The group number must match the 1 given to the R-site atom above.
        query.rgroups.getRGroup(1).fragments.add(fragment);
    }
}

// M is Molecule or QueryMolecule, filled by fill.
template <typename M> void run(const char* name, const Skeleton& s, void (*fill)(M&, const Skeleton&, const std::vector<int>&))
{
    std::vector<int> orders = kekuleOrders(s);
    M mol;
    double seconds = 0;
    int runs = 0;
    int aromatic = 0;
    // Only timed seconds count towards the half second, so the loop runs longer than that by the
    // time spent on refilling.
    while (seconds < 0.5 || runs < 5)
    {
        // aromatize() works on mol itself, so without a refill later runs would start from its
        // result instead of the Kekule form.
        fill(mol, s, orders);
        auto start = std::chrono::steady_clock::now();
        mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        runs++;
    }
    // Counts the bonds of order 4, the aromatic ones, as the last run left them.
    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
        if (mol.getBondOrder(i) == 4)
            aromatic++;
    std::printf("%-34s %3d atoms %3d bonds %3d aromatic  %10.1f /s  %9.4f ms\n", name, s.atoms, (int)s.bonds.size(), aromatic,
                runs / seconds, 1000 * seconds / runs);
}

} // namespace

int main()
{
    run<Molecule>("coronene", coronene(), build);
    run<Molecule>("ten fused benzene rings", acene(10), build);
    run<Molecule>("porphyrin", porphyrin(), build);
    run<Molecule>("C60 cage (Kekule)", fullerene(), build);
    run<Molecule>("saturated steroid-like polycycle", steroid(), build);
    run<QueryMolecule>("Kekule query of two fused rings", acene(2), buildQuery);
    // The printed atom and bond counts come from the skeleton, here the 6 and 6 of acene(1),
    // without the R-site or the fragments.
    run<QueryMolecule>("Markush query, aromatic fragments", acene(1), buildMarkush);
    return 0;
}
