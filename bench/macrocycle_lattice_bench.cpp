// Time and memory of the macrocycle lattice layout: rings of 12 to 100
// atoms, every atom turning with a wanted angle of 120 degrees, with no,
// one and three trans bonds. Prints milliseconds per ring, the rating of
// the drawing (below 1000: no wrong-side turn, no touching bonds) and the
// process's peak memory after each ring size.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "layout/molecule_layout_macrocycles_lattice.h"

using namespace tarvic;

typedef std::chrono::steady_clock Clock;
typedef MoleculeLayoutMacrocyclesLattice Lattice;

namespace
{

void fillRing(Lattice& lattice, int trans_bonds)
{
    const int n = lattice.length;
    for (int i = 0; i < n; i++)
    {
        lattice.setVertexEdgeParallel(i, false);
        lattice.setTargetAngle(i, 2.0943952f);
    }
    for (int k = 0; k < trans_bonds; k++)
        lattice.setEdgeStereo(k * n / trans_bonds, 2);
}

// The rating of the drawn ring, every atom a vertex of the polygon.
float rateDrawing(Lattice& lattice)
{
    const int n = lattice.length;
    Lattice::CycleLayout layout;
    lattice.initCycleLayout(layout);
    layout.point.clear_resize(n + 1);
    layout.rotate.clear_resize(n + 1);
    for (int i = 0; i <= n; i++)
    {
        const Vec2f& prev = lattice.getPos((i - 1 + n) % n);
        const Vec2f& here = lattice.getPos(i % n);
        const Vec2f& next = lattice.getPos((i + 1) % n);
        layout.point[i] = here;
        layout.rotate[i] = Vec2f::cross(here - prev, next - here) >= 0 ? 1 : -1;
    }
    return lattice.rating(layout);
}

double peakMegabytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? atoi(argv[1]) : 3;
    const int sizes[] = {12, 20, 30, 60, 100};
    printf("%6s %6s %10s %12s %10s\n", "atoms", "trans", "ms/ring", "rating", "peak MB");
    for (int n : sizes)
        for (int trans : {0, 1, 3})
        {
            double total_ms = 0;
            float rating = 0;
            for (int round = 0; round < rounds; round++)
            {
                Lattice lattice(n);
                fillRing(lattice, trans);
                Clock::time_point start = Clock::now();
                lattice.doLayout();
                total_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                rating = rateDrawing(lattice);
            }
            printf("%6d %6d %10.1f %12.4f %10.1f\n", n, trans, total_ms / rounds, rating, peakMegabytes());
        }
    return 0;
}
