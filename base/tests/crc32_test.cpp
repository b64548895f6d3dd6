#include "base/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

using namespace tarvic;

namespace
{
    // Computed by another translation unit's dynamic initializer: correct only
    // when the table is ready before any dynamic initialization runs.
    const unsigned int early_checksum = CRC32::get("123456789");
}

TEST(CRC32Test, KnownValues)
{
    struct Case
    {
        const char* text;
        unsigned int expected;
    } cases[] = {
        {"", 0},
        {"123456789", 0xCBF43926u},
        {"abc", 0x352441C2u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, CRC32::get(c.text));
        EXPECT_EQ(c.expected, CRC32::get(c.text, (int)std::string(c.text).size()));
    }
    EXPECT_EQ(0u, CRC32::get("abc", 0));
    EXPECT_EQ(0u, CRC32::get("abc", -3));
}

TEST(CRC32Test, TableReadyBeforeDynamicInitialization)
{
    EXPECT_EQ(0xCBF43926u, early_checksum);
}

TEST(CRC32Test, Reflect)
{
    EXPECT_EQ(128u, _Reflect(1, 8));
    EXPECT_EQ(1u, _Reflect(0x80000000u, 32));
    // Bits above the reflected width are dropped.
    EXPECT_EQ(0x80u, _Reflect(0x101, 8));
}

TEST(CRC32Test, AgreesWithZlibOnRandomBytes)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; round++)
    {
        std::vector<char> buf(rng() % 300);
        for (char& c : buf)
            c = (char)(rng() & 0xFF);
        SCOPED_TRACE(round);
        unsigned long expected = crc32(0L, (const Bytef*)buf.data(), (uInt)buf.size());
        EXPECT_EQ(expected, CRC32::get(buf.data(), (int)buf.size()));

        // The NUL-terminated form stops at the first zero byte.
        std::string text(buf.begin(), buf.end());
        text = text.c_str();
        EXPECT_EQ(CRC32::get(text.data(), (int)text.size()), CRC32::get(text.c_str()));
    }
}
