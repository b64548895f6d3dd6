#include "base/bit_array.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <random>

namespace
{
    // An exact-size heap block, so that the address sanitizer reports any
    // read past its end.
    struct Buffer
    {
        explicit Buffer(int n) : size(n), bytes(new unsigned char[n > 0 ? n : 1]())
        {
        }
        Buffer(std::initializer_list<unsigned char> init) : Buffer((int)init.size())
        {
            int i = 0;
            for (unsigned char b : init)
                bytes[i++] = b;
        }
        unsigned char* get() const
        {
            return size > 0 ? bytes.get() : nullptr;
        }
        int size;
        std::unique_ptr<unsigned char[]> bytes;
    };

    Buffer randomBuffer(std::mt19937& rng, int n)
    {
        Buffer buf(n);
        for (int i = 0; i < n; i++)
            buf.bytes[i] = (unsigned char)rng();
        return buf;
    }

    int countBitByBit(const unsigned char* a, const unsigned char* b, int nbytes)
    {
        int count = 0;
        for (int i = 0; i < nbytes * 8; i++)
            count += bitGetBit(a, i) & bitGetBit(b, i);
        return count;
    }
}

TEST(BitArrayTest, Sizes)
{
    struct Case
    {
        int nbits;
        int bytes;
    } cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {1024, 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nbits);
        EXPECT_EQ(c.bytes, bitGetSize(c.nbits));
    }
}

TEST(BitArrayTest, SingleBits)
{
    Buffer buf(2);
    bitSetBit(buf.get(), 9, 1);
    EXPECT_EQ(0, buf.bytes[0]);
    EXPECT_EQ(2, buf.bytes[1]);
    EXPECT_EQ(1, bitGetBit(buf.get(), 9));
    EXPECT_EQ(0, bitGetBit(buf.get(), 8));
    bitFlipBit(buf.get(), 9);
    EXPECT_EQ(0, buf.bytes[1]);
    bitFlipBit(buf.get(), 15);
    EXPECT_EQ(0x80, buf.bytes[1]);
    bitSetBit(buf.get(), 15, 0);
    EXPECT_EQ(0, buf.bytes[1]);
}

TEST(BitArrayTest, ByteIndexTables)
{
    struct Case
    {
        unsigned char value;
        int ones;
        int high;
        int low;
    } cases[] = {
        {0, 0, 0, 8}, {1, 1, 1, 0}, {2, 1, 2, 1}, {0x81, 2, 8, 0}, {128, 1, 8, 7}, {0x60, 2, 7, 5}, {255, 8, 8, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.ones, bitGetOnesCountByte(c.value));
        EXPECT_EQ(c.high, bitGetOneHOIndex(c.value));
        EXPECT_EQ(c.low, bitGetOneLOIndex(c.value));
    }
}

TEST(BitArrayTest, Log2Dword)
{
    struct Case
    {
        unsigned int value;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {255, 8}, {256, 9}, {2147483647u, 31}, {2147483648u, 32}, {0xFFFFFFFFu, 32}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.expected, bitLog2Dword(c.value));
    }
}

TEST(BitArrayTest, ParallelCountsMatchBitByBit)
{
    std::mt19937_64 rng(7);
    for (int round = 0; round < 1000; round++)
    {
        unsigned long long x = rng();
        // Also sparse and dense words.
        if (round % 3 == 1)
            x &= rng() & rng();
        else if (round % 3 == 2)
            x |= rng() | rng();
        int expected = 0;
        for (int i = 0; i < 64; i++)
            expected += (x >> i) & 1;
        SCOPED_TRACE(x);
        ASSERT_EQ(expected, bitGetOnesCountQword(x));
    }
    EXPECT_EQ(64, bitGetOnesCountQword(~0ULL));
    EXPECT_EQ(32, bitGetOnesCountDword(0xFFFFFFFFu));
    EXPECT_EQ(0, bitGetOnesCountQword(0));
}

TEST(BitArrayTest, TwoBufferCountsOverEveryTailLength)
{
    std::mt19937 rng(99);
    for (int nbytes = 0; nbytes <= 19; nbytes++)
    {
        SCOPED_TRACE(nbytes);
        Buffer a = randomBuffer(rng, nbytes);
        Buffer b = randomBuffer(rng, nbytes);
        int common = 0, unique = 0, different = 0, unionOnes = 0, identical = 0, ones = 0;
        bool subset = true;
        for (int i = 0; i < nbytes * 8; i++)
        {
            int x = bitGetBit(a.get(), i), y = bitGetBit(b.get(), i);
            common += x & y;
            unique += x & !y;
            different += x ^ y;
            unionOnes += x | y;
            identical += x == y;
            ones += x;
            subset = subset && (!x || y);
        }
        EXPECT_EQ(common, bitCommonOnes(a.get(), b.get(), nbytes));
        EXPECT_EQ(unique, bitUniqueOnes(a.get(), b.get(), nbytes));
        EXPECT_EQ(different, bitDifferentOnes(a.get(), b.get(), nbytes));
        EXPECT_EQ(unionOnes, bitUnionOnes(a.get(), b.get(), nbytes));
        EXPECT_EQ(identical, bitIdecticalBits(a.get(), b.get(), nbytes));
        EXPECT_EQ(ones, bitGetOnesCount(a.get(), nbytes));
        EXPECT_EQ(subset ? 1 : 0, bitTestOnes(a.get(), b.get(), nbytes));
    }
}

TEST(BitArrayTest, CommonOnesAgreesWithBitByBitCount)
{
    std::mt19937 rng(2024);
    for (int round = 0; round < 50; round++)
    {
        int nbytes = 128 + round % 9;
        Buffer a = randomBuffer(rng, nbytes);
        Buffer b = randomBuffer(rng, nbytes);
        SCOPED_TRACE(round);
        EXPECT_EQ(countBitByBit(a.get(), b.get(), nbytes), bitCommonOnes(a.get(), b.get(), nbytes));
    }
}

TEST(BitArrayTest, ElevenBytesCountOneWordAndTail)
{
    // All ones in the 11 bytes; anything read after them would be out of the block.
    Buffer a(11), b(11);
    for (int i = 0; i < 11; i++)
        a.bytes[i] = b.bytes[i] = 0xFF;
    EXPECT_EQ(88, bitCommonOnes(a.get(), b.get(), 11));
    b.bytes[10] = 0x0F;
    EXPECT_EQ(84, bitCommonOnes(a.get(), b.get(), 11));
}

TEST(BitArrayTest, EmptyBuffers)
{
    Buffer a(0), b(0);
    EXPECT_EQ(1, bitTestOnes(a.get(), b.get(), 0));
    EXPECT_EQ(0, bitCommonOnes(a.get(), b.get(), 0));
    EXPECT_EQ(0, bitIdecticalBits(a.get(), b.get(), 0));
    EXPECT_EQ(1, bitIsAllZero(a.get(), 0));
}

TEST(BitArrayTest, IdenticalBitsOfEqualBuffers)
{
    Buffer a{0x12, 0xFF, 0x00}, b{0x12, 0xFF, 0x00};
    EXPECT_EQ(24, bitIdecticalBits(a.get(), b.get(), 3));
}

TEST(BitArrayTest, TestOnesFindsMissingBitInWordAndTail)
{
    Buffer sub{1, 0, 0, 0, 0, 0, 0, 0x80, 0, 4};
    Buffer super{1, 2, 0, 0, 0, 0, 0, 0x80, 8, 4};
    EXPECT_EQ(1, bitTestOnes(sub.get(), super.get(), 10));
    EXPECT_EQ(0, bitTestOnes(super.get(), sub.get(), 10));
    // The missing bit is in the tail.
    Buffer super2{1, 0, 0, 0, 0, 0, 0, 0x80, 0, 0};
    EXPECT_EQ(0, bitTestOnes(sub.get(), super2.get(), 10));
    EXPECT_EQ(1, bitTestOnes(sub.get(), super2.get(), 9));
}

TEST(BitArrayTest, TestEqualityReadsOnlyTheBitsAsked)
{
    Buffer a{0xAB, 0x05}, b{0xAB, 0xF5};
    // Bits 4 to 7 of the second byte differ and lie beyond 12 bits.
    EXPECT_EQ(1, bitTestEquality(a.get(), b.get(), 12));
    EXPECT_EQ(0, bitTestEquality(a.get(), b.get(), 13));
    // 16 bits: two whole bytes, no third byte read.
    EXPECT_EQ(0, bitTestEquality(a.get(), b.get(), 16));
    b.bytes[1] = 0x05;
    EXPECT_EQ(1, bitTestEquality(a.get(), b.get(), 16));
    EXPECT_EQ(1, bitTestEquality(a.get(), b.get(), 0));
}

TEST(BitArrayTest, TestEqualityByMask)
{
    Buffer a{0xF0, 0x13}, b{0x0F, 0x03}, mask{0x00, 0x0F};
    EXPECT_EQ(1, bitTestEqualityByMask(a.get(), b.get(), mask.get(), 16));
    mask.bytes[0] = 0x01;
    EXPECT_EQ(0, bitTestEqualityByMask(a.get(), b.get(), mask.get(), 16));
    // Only the low 4 bits of the partial byte count, whatever the mask says above them.
    Buffer c{0x0F, 0x13}, d{0x0F, 0xE3}, m{0xFF, 0xFF};
    EXPECT_EQ(1, bitTestEqualityByMask(c.get(), d.get(), m.get(), 12));
    EXPECT_EQ(0, bitTestEqualityByMask(c.get(), d.get(), m.get(), 13));
}

TEST(BitArrayTest, TestEqualityWithOffset)
{
    Buffer a{0x0B}, b{0x58, 0x00};
    // b holds a's low 4 bits (1011) at bit 3.
    EXPECT_EQ(1, bitTestEquality_Array(a.get(), b.get(), 3, 4));
    EXPECT_EQ(0, bitTestEquality_Array(a.get(), b.get(), 2, 4));
}

TEST(BitArrayTest, BufferAlgebra)
{
    Buffer dst{0xF0, 0x0F}, src{0x3C, 0x3C};
    bitAnd(dst.get(), src.get(), 2);
    EXPECT_EQ(0x30, dst.bytes[0]);
    EXPECT_EQ(0x0C, dst.bytes[1]);
    bitOr(dst.get(), src.get(), 1);
    EXPECT_EQ(0x3C, dst.bytes[0]);
    EXPECT_EQ(0x0C, dst.bytes[1]);
    EXPECT_EQ(0, bitIsAllZero(dst.get(), 2));
}

TEST(BitArrayTest, AandBxorNotCWritesWholeBytes)
{
    Buffer a{0xFF, 0xFF}, b{0x0F, 0xF0}, c{0x0F, 0x00}, out(2);
    // 10 bits: the partial second byte is computed whole.
    EXPECT_EQ(1, bitGetAandBxorNotC(a.get(), b.get(), c.get(), out.get(), 10));
    EXPECT_EQ(0xFF, out.bytes[0]);
    EXPECT_EQ(0x0F, out.bytes[1]);
}
