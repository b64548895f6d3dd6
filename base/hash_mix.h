// A 64-bit finalising mix: every input bit reaches every output bit, for
// keys summed or combined from many small values.
#pragma once

namespace tarvic
{

inline unsigned long long mixHash64(unsigned long long x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

} // namespace tarvic
