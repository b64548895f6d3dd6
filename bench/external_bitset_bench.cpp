// External bitset benchmark: andWith plus bitsNumber, nextSetBit walks and
// iterator walks per second on 64000-bit sets at 1 %, 10 % and 50 %
// density, and with 10 and 1000 words in use.
#include <chrono>
#include <cstdio>

#include "pg_common/vorzo_pg_external_bitset.h"

using Clock = std::chrono::steady_clock;

namespace
{
// Sets roughly percent of the first words * 64 bits and leaves the rest clear, so 10 words touch
// only bits 0 to 639 of a 64000-bit set. The same seed gives the same bits on each run. The draw
// uses the upper half of the state because the low bits of such a generator repeat after short
// periods.
void fill(VorzoPgExternalBitset& b, int words, int percent, unsigned int seed)
{
    unsigned int state = seed;
    for (int i = 0; i < words * 64; i++)
    {
        state = state * 1103515245u + 12345u;
        if ((int)((state >> 16) % 100) < percent)
            b.set(i);
    }
}

template <typename F>
double rate(F&& op, long long& sink)
{
    int n = 0;
    auto start = Clock::now();
    double seconds = 0;
    do
    {
        // A hundred calls per clock reading keep the cost of the clock out of the rate.
        for (int i = 0; i < 100; i++)
            sink += op();
        n += 100;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 0.3);
    return n / seconds;
}
} // namespace

int main()
{
    long long sink = 0;
    printf("%-8s %-10s %16s %16s %16s\n", "words", "density", "andWith+count/s", "nextSetBit walk/s", "iterator walk/s");
    const int word_counts[] = {10, 1000};
    const int densities[] = {1, 10, 50};
    for (int words : word_counts)
        for (int percent : densities)
        {
            VorzoPgExternalBitset a(64000), b(64000), work(64000);
            fill(a, words, percent, 1);
            // The second set is denser where the first is sparser: 1, 10 and 50 percent give 100,
            // 95 and 75 here, as the halving is integer division.
            fill(b, words, 100 - percent / 2, 2);
            // After the first pass the intersection no longer changes, so
            // every pass does the same work.
            work.copy(a);
            double and_rate = rate(
                [&] {
                    work.andWith(b);
                    return work.bitsNumber();
                },
                sink);
            double walk_rate = rate(
                [&] {
                    int n = 0;
                    for (int i = a.begin(); i != a.end(); i = a.next(i))
                        n++;
                    return n;
                },
                sink);
            double iter_rate = rate(
                [&] {
                    int n = 0;
                    VorzoPgExternalBitset::Iterator it(a);
                    // The iterator ends its walk with -1, whereas the loop above compares with
                    // end().
                    for (int i = it.begin(); i != -1; i = it.next())
                        n++;
                    return n;
                },
                sink);
            printf("%-8d %-10d %16.0f %16.0f %16.0f\n", words, percent, and_rate, walk_rate, iter_rate);
        }
    // Printing the sum makes the counted results observable, so the compiler cannot drop the
    // measured work.
    printf("(checksum %lld)\n", sink);
    return 0;
}
