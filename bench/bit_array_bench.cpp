// Rate of fingerprint screening: bitCommonOnes over 1024-bit fingerprints,
// in candidate pairs per second.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "base/bit_array.h"

int main()
{
    const int nbytes = 1024 / 8;
    const int candidates = 20000;

    // The fixed seed gives every run the same fingerprints.
    std::mt19937 rng(1);
    std::vector<unsigned char> query(nbytes), targets((size_t)nbytes * candidates);
    // ANDing two draws sets each bit with probability 1/4, so about 256 of the 1024 bits.
    for (unsigned char& b : query)
        b = (unsigned char)(rng() & rng());
    for (unsigned char& b : targets)
        b = (unsigned char)(rng() & rng());

    typedef std::chrono::steady_clock Clock;
    // Printing the checksum keeps the compiler from dropping the calls; it grows with the number
    // of passes.
    long long pairs = 0, checksum = 0;
    Clock::time_point start = Clock::now();
    double seconds = 0;
    while (seconds < 1.0)
    {
        for (int i = 0; i < candidates; i++)
            checksum += bitCommonOnes(query.data(), targets.data() + (size_t)nbytes * i, nbytes);
        pairs += candidates;
        // The clock is read once per pass of 20,000 pairs, so its cost hardly counts.
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    printf("bitCommonOnes, 1024-bit fingerprints: %.0f candidate pairs per second (checksum %lld)\n",
           pairs / seconds, checksum);
    return 0;
}
