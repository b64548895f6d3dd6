// Helpers of the stream tests: the message of an expected error, and a
// temporary directory per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "base/array.h"

namespace tarvic
{

// Runs f and returns the message of the E it raises.
template <typename E, typename F>
std::string errorOf(F f)
{
    try
    {
        f();
    }
    catch (E& e)
    {
        return e.message();
    }
    return "(no error)";
}

inline std::string bytesOf(const Array<char>& a)
{
    return std::string(a.ptr() == nullptr ? "" : a.ptr(), a.size());
}

// Bytes from hexadecimal pairs separated by blanks: "00 41 ff".
inline std::string hexBytes(const char* hex)
{
    std::string out;
    while (*hex != '\0')
    {
        if (*hex == ' ')
        {
            hex++;
            continue;
        }
        out += (char)strtol(std::string(hex, 2).c_str(), nullptr, 16);
        hex += 2;
    }
    return out;
}

// The bytes as hexadecimal pairs separated by blanks.
inline std::string hexOf(const std::string& bytes)
{
    std::string out;
    char pair[4];
    for (unsigned char c : bytes)
    {
        snprintf(pair, sizeof(pair), "%02X", c);
        if (!out.empty())
            out += ' ';
        out += pair;
    }
    return out;
}

class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/io_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        _dir = tmpl;
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + _dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    // Writes data to the file of that path and returns the path.
    std::string writePath(const std::string& path, const std::string& data)
    {
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f == nullptr)
            return path;
        if (!data.empty())
        {
            EXPECT_EQ(fwrite(data.data(), data.size(), 1, f), 1u);
        }
        fclose(f);
        return path;
    }

    std::string writeFile(const char* name, const std::string& data)
    {
        return writePath(_dir + "/" + name, data);
    }

    // A file with the text "keep" whose path is exactly 1023 characters long,
    // through directories of short names.
    std::string existingPathOf1023()
    {
        std::string path = _dir;
        while (path.size() + 1 + 200 < 1023)
        {
            path += "/" + std::string(199, 'd');
            EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        path += "/" + std::string(1023 - path.size() - 1, 'f');
        EXPECT_EQ(path.size(), 1023u);
        return writePath(path, "keep");
    }

    std::string _dir;
};

} // namespace tarvic
