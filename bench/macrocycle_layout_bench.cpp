// Time and memory of the older macrocycle layout: doLayout on rings of 20,
// 50 and 104 atoms, every atom turning with a wanted angle of 120 degrees,
// with no cis bond and with every third bond cis. Prints milliseconds per
// call, the process's peak memory before the first call, after it and after
// ten calls of the same ring, and its resident memory after them (the cost
// table is made for each call, sized to the ring, and freed when it ends).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "layout/molecule_layout_macrocycles.h"

using namespace tarvic;

typedef std::chrono::steady_clock Clock;

namespace
{

double peakMegabytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// VmRSS from /proc/self/status, or -1 where it cannot be read.
double residentMegabytes()
{
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    double kb = -1;
    while (fgets(line, sizeof(line), status) != nullptr)
        if (sscanf(line, "VmRSS: %lf", &kb) == 1)
            break;
    fclose(status);
    return kb < 0 ? -1 : kb / 1024.0;
}

double layOut(int n, bool cis)
{
    MoleculeLayoutMacrocycles layout(n);
    for (int i = 0; i < n; i++)
    {
        layout.setVertexEdgeParallel(i, false);
        layout.set_target_angle(i, 2.0943952f);
        if (cis && i % 3 == 0)
            layout.setEdgeStereo(i, 1);
    }
    Clock::time_point start = Clock::now();
    layout.doLayout();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? atoi(argv[1]) : 10;
    printf("peak memory before the first call: %.1f MB\n", peakMegabytes());
    const int sizes[] = {20, 50, 104};
    printf("%6s %5s %12s %12s %16s %18s %16s\n", "atoms", "cis", "first ms", "mean ms", "peak MB after 1",
           "peak MB after all", "resident MB");
    for (int n : sizes)
        for (bool cis : {false, true})
        {
            double first = layOut(n, cis);
            double after_first = peakMegabytes();
            double total = first;
            for (int round = 1; round < rounds; round++)
                total += layOut(n, cis);
            printf("%6d %5s %12.1f %12.1f %16.1f %18.1f %16.1f\n", n, cis ? "1/3" : "none", first, total / rounds,
                   after_first, peakMegabytes(), residentMegabytes());
        }
    return 0;
}
