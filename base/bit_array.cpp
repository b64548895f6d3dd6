// Bit-array functions on byte buffers.
#include "base/bit_array.h"

#include <array>
#include <cstring>

namespace
{
    typedef unsigned long long qword;

    constexpr std::array<int, 256> makeOnesCount()
    {
        std::array<int, 256> table{};
        for (int b = 0; b < 256; b++)
            for (int v = b; v != 0; v >>= 1)
                table[b] += v & 1;
        return table;
    }

    constexpr std::array<int, 256> makeOneHOIndex()
    {
        std::array<int, 256> table{};
        for (int b = 0; b < 256; b++)
            for (int v = b; v != 0; v >>= 1)
                table[b]++;
        return table;
    }

    constexpr std::array<int, 256> makeOneLOIndex()
    {
        std::array<int, 256> table{};
        for (int b = 0; b < 256; b++)
        {
            int pos = 0;
            while (pos < 8 && !(b & (1 << pos)))
                pos++;
            table[b] = pos;
        }
        return table;
    }

    // Eight bytes as one little-endian word, whatever the buffer's alignment.
    inline qword loadWord(const unsigned char* p)
    {
        qword w;
        memcpy(&w, p, sizeof(w));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        w = __builtin_bswap64(w);
#endif
        return w;
    }

    // The last n (1 to 7) bytes as the low bytes of a word, read one by one so
    // that nothing past them is touched.
    inline qword loadTail(const unsigned char* p, int n)
    {
        qword w = 0;
        for (int k = 0; k < n; k++)
            w |= (qword)p[k] << (8 * k);
        return w;
    }

    // The loop shared by the byte-sized two-buffer counts: whole words first,
    // then the tail with every bit beyond nbytes treated as absent.
    template <typename Combine>
    int countCombined(const unsigned char* a, const unsigned char* b, int nbytes, Combine combine)
    {
        int words = nbytes / 8;
        int tail = nbytes % 8;
        int count = 0;

        for (int i = 0; i < words; i++)
            count += bitGetOnesCountQword(combine(loadWord(a + 8 * i), loadWord(b + 8 * i)));
        if (tail > 0)
        {
            qword mask = (1ULL << (8 * tail)) - 1;
            const unsigned char* ta = a + 8 * words;
            const unsigned char* tb = b + 8 * words;
            count += bitGetOnesCountQword(combine(loadTail(ta, tail), loadTail(tb, tail)) & mask);
        }
        return count;
    }
}

extern "C" {

int bitGetBit(const unsigned char* bitarray, int bitno)
{
    return (bitarray[bitno >> 3] >> (bitno & 7)) & 1;
}

void bitSetBit(unsigned char* bitarray, int bitno, int value)
{
    if (value)
        bitarray[bitno >> 3] |= (unsigned char)(1 << (bitno & 7));
    else
        bitarray[bitno >> 3] &= (unsigned char)~(1 << (bitno & 7));
}

void bitFlipBit(unsigned char* bitarray, int bitno)
{
    bitarray[bitno >> 3] ^= (unsigned char)(1 << (bitno & 7));
}

int bitGetSize(int nbits)
{
    return (nbits + 7) / 8;
}

int bitTestEquality(const unsigned char* a, const unsigned char* b, int nbits)
{
    int whole = nbits / 8;
    int rest = nbits % 8;

    if (whole > 0 && memcmp(a, b, whole) != 0)
        return 0;
    if (rest != 0)
    {
        unsigned char mask = (unsigned char)((1 << rest) - 1);
        if ((a[whole] & mask) != (b[whole] & mask))
            return 0;
    }
    return 1;
}

int bitTestEquality_Array(const unsigned char* a, const unsigned char* b, int bOffset, int nbits)
{
    for (int i = 0; i < nbits; i++)
        if (bitGetBit(a, i) != bitGetBit(b, bOffset + i))
            return 0;
    return 1;
}

int bitTestEqualityByMask(const unsigned char* a, const unsigned char* b, const unsigned char* mask,
                          int nbits)
{
    int whole = nbits / 8;
    int rest = nbits % 8;

    for (int i = 0; i < whole; i++)
        if ((a[i] & mask[i]) != (b[i] & mask[i]))
            return 0;
    if (rest != 0)
    {
        unsigned char m = (unsigned char)(mask[whole] & ((1 << rest) - 1));
        if ((a[whole] & m) != (b[whole] & m))
            return 0;
    }
    return 1;
}

int bitTestOnes(const unsigned char* a, const unsigned char* b, int nbytes)
{
    int words = nbytes / 8;
    int tail = nbytes % 8;

    for (int i = 0; i < words; i++)
    {
        qword wa = loadWord(a + 8 * i);
        if ((loadWord(b + 8 * i) & wa) != wa)
            return 0;
    }
    if (tail > 0)
    {
        qword wa = loadTail(a + 8 * words, tail);
        if ((loadTail(b + 8 * words, tail) & wa) != wa)
            return 0;
    }
    return 1;
}

int bitIsAllZero(const unsigned char* bitarray, int nbytes)
{
    for (int i = 0; i < nbytes; i++)
        if (bitarray[i] != 0)
            return 0;
    return 1;
}

void bitAnd(unsigned char* dst, const unsigned char* src, int nbytes)
{
    for (int i = 0; i < nbytes; i++)
        dst[i] &= src[i];
}

void bitOr(unsigned char* dst, const unsigned char* src, int nbytes)
{
    for (int i = 0; i < nbytes; i++)
        dst[i] |= src[i];
}

int bitGetAandBxorNotC(const unsigned char* a, const unsigned char* b, const unsigned char* c,
                       unsigned char* out, int nbits)
{
    int nbytes = nbits / 8 + (nbits % 8 != 0 ? 1 : 0);

    for (int i = 0; i < nbytes; i++)
        out[i] = (unsigned char)(a[i] & ~(b[i] ^ c[i]));
    return 1;
}

int bitGetOnesCountByte(unsigned char value)
{
    static constexpr std::array<int, 256> onesCount = makeOnesCount();
    return onesCount[value];
}

int bitGetOnesCountDword(unsigned int value)
{
    value = value - ((value >> 1) & 0x55555555u);
    value = (value & 0x33333333u) + ((value >> 2) & 0x33333333u);
    value = (value + (value >> 4)) & 0x0F0F0F0Fu;
    return (int)((value * 0x01010101u) >> 24);
}

int bitGetOnesCountQword(unsigned long long value)
{
    return bitGetOnesCountDword((unsigned int)value) + bitGetOnesCountDword((unsigned int)(value >> 32));
}

int bitGetOnesCount(const unsigned char* bitarray, int nbytes)
{
    int count = 0;
    for (int i = 0; i < nbytes; i++)
        count += bitGetOnesCountByte(bitarray[i]);
    return count;
}

int bitGetOneHOIndex(unsigned char value)
{
    static constexpr std::array<int, 256> oneHOIndex = makeOneHOIndex();
    return oneHOIndex[value];
}

int bitGetOneLOIndex(unsigned char value)
{
    static constexpr std::array<int, 256> oneLOIndex = makeOneLOIndex();
    return oneLOIndex[value];
}

int bitLog2Dword(unsigned int value)
{
    int bits = 0;
    for (; value != 0; value >>= 1)
        bits++;
    return bits;
}

int bitCommonOnes(const unsigned char* a, const unsigned char* b, int nbytes)
{
    return countCombined(a, b, nbytes, [](qword x, qword y) { return x & y; });
}

int bitUniqueOnes(const unsigned char* a, const unsigned char* b, int nbytes)
{
    return countCombined(a, b, nbytes, [](qword x, qword y) { return x & ~y; });
}

int bitDifferentOnes(const unsigned char* a, const unsigned char* b, int nbytes)
{
    return countCombined(a, b, nbytes, [](qword x, qword y) { return x ^ y; });
}

int bitUnionOnes(const unsigned char* a, const unsigned char* b, int nbytes)
{
    return countCombined(a, b, nbytes, [](qword x, qword y) { return x | y; });
}

int bitIdecticalBits(const unsigned char* a, const unsigned char* b, int nbytes)
{
    return countCombined(a, b, nbytes, [](qword x, qword y) { return ~(x ^ y); });
}

}
