// Random: a 64-bit linear congruential generator.
#include "math/random.h"

#include <cstdlib>

namespace tarvic
{

// Steps one 64-bit state by a multiply and an add, modulo 2^64, and builds every other draw on the
// 32 bits that next() takes from it. Methods use up different numbers of steps, so adding or
// reordering calls changes all later values.
Random::Random() : _state((uint64_t)(int64_t)rand())
{
}

Random::Random(int seed) : _state((uint64_t)(int64_t)seed)
{
}

void Random::setSeed(uint64_t seed)
{
    _state = seed;
}

unsigned int Random::next()
{
    _state = _state * 6364136223846793005ULL + 1;
    return (unsigned int)(_state >> 16);
}

int Random::next(int n)
{
    if (n > 0)
        return (int)(next() % (unsigned int)n);
    // Negating as unsigned also works for INT_MIN, whose magnitude 2^31 does not fit an int.
    if (n < 0)
        return -(int)(next() % (0u - (unsigned int)n));
    return 0;
}

int Random::nextBounded(int a, int b)
{
    int lo = a < b ? a : b;
    int span = a < b ? b - a : a - b;
    return lo + next(span);
}

int Random::nextLarge(int n)
{
    if (n <= 0)
        return 0;
    // Draws at or above the largest multiple of n below 2^32 would favour
    // the small remainders.
    uint64_t range = 1ULL << 32;
    // For n = 3 the limit is 4294967295, so just one draw value is rejected.
    uint64_t limit = range - range % (uint64_t)n;
    uint64_t draw;
    do
        draw = next();
    while (draw >= limit);
    return (int)(draw % (uint64_t)n);
}

uint64_t Random::nextLong()
{
    uint64_t high = next();
    uint64_t low = next();
    return (high << 32) + low;
}

uint64_t Random::nextLong(uint64_t n)
{
    return nextLong() % n;
}

double Random::nextDouble()
{
    return next() / 4294967296.0;
}

double Random::nextDoubleBounded(double a, double b)
{
    double lo = a < b ? a : b;
    double span = a < b ? b - a : a - b;
    return lo + nextDouble() * span;
}

} // namespace tarvic
