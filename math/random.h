// Random: the toolkit's seeded pseudo-random generator; with a fixed seed
// it gives the same sequence, and with it the same layout, on every run.
#pragma once

#include <cstdint>

namespace tarvic
{

class Random
{
public:
    // Seeded from one call of rand(); srand is never called.
    Random();
    // The seed is sign-extended to 64 bits.
    explicit Random(int seed);

    void setSeed(uint64_t seed);

    // Advances the state and returns its bits 16..47.
    unsigned int next();
    // n > 0: [0, n); n < 0: (n, 0], the unsigned remainder negated;
    // n = 0: 0 without drawing.
    int next(int n);
    // [min, max), or min without drawing when a = b.
    int nextBounded(int a, int b);
    // An unbiased value in [0, n) for n > 0; 0 without drawing otherwise.
    int nextLarge(int n);
    uint64_t nextLong();
    uint64_t nextLong(uint64_t n);
    // [0, 1)
    double nextDouble();
    double nextDoubleBounded(double a, double b);

private:
    uint64_t _state;
};

} // namespace tarvic
