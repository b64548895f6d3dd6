// Test helpers: element types that record their construction, destruction
// and clear() calls, and a way to catch an error's message.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/exception.h"

namespace tarvic
{
namespace test
{

struct ProbeError
{
};

// Each object gets the number of its construction as its id; the n-th
// construction (counted from 1) throws when fail_at is n.
struct Probe
{
    static inline std::vector<int> built;
    static inline std::vector<int> destroyed;
    static inline std::vector<int> cleared;
    static inline int constructions = 0;
    static inline int fail_at = 0;

    static void resetLog()
    {
        built.clear();
        destroyed.clear();
        cleared.clear();
        constructions = 0;
        fail_at = 0;
    }

    static int live()
    {
        return (int)built.size() - (int)destroyed.size();
    }

    Probe() : id(_construct())
    {
    }

    Probe(const Probe& other) : id(_construct()), copied_from(other.id)
    {
    }

    Probe& operator=(const Probe&) = delete;

    virtual ~Probe()
    {
        destroyed.push_back(id);
    }

    void clear()
    {
        cleared.push_back(id);
    }

    int id;
    int copied_from = -1;

private:
    static int _construct()
    {
        constructions++;
        if (constructions == fail_at)
            throw ProbeError();
        built.push_back(constructions - 1);
        return constructions - 1;
    }
};

struct DerivedProbe : Probe
{
    static inline int derived_destroyed = 0;

    ~DerivedProbe() override
    {
        derived_destroyed++;
    }
};

// A record without a user-written constructor: value-initialization zeroes it.
struct PlainRecord
{
    int a;
    double b;
    char c[5];
    long long d;

    bool isZero() const
    {
        for (char ch : c)
            if (ch != 0)
                return false;
        return a == 0 && b == 0 && d == 0;
    }

    void scribble()
    {
        a = -1;
        b = 3.5;
        for (char& ch : c)
            ch = 'x';
        d = 77;
    }

    // Records whether the object was all zeros when handed out.
    static inline std::vector<bool> zero_at_clear;

    void clear()
    {
        zero_at_clear.push_back(isZero());
    }
};

// Fixture for tests over probes: a fresh log per test, and every probe built
// must have been destroyed by the end.
class ProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Probe::resetLog();
    }

    void TearDown() override
    {
        EXPECT_EQ(Probe::live(), 0);
    }
};

// A type that keeps what its constructor was given and cannot be copied, to
// see that constructor arguments arrive unchanged.
struct Binding
{
    Binding(Probe& probe, const int* number, std::string& text) : probe(probe), number(number), text(text)
    {
    }
    Binding(const Binding&) = delete;

    Probe& probe;
    const int* number;
    std::string& text;
};

// The message of the error of class E that f raises; "<no error>" if none.
template <typename E, typename F>
std::string messageOf(F f)
{
    try
    {
        f();
    }
    catch (E& e)
    {
        return e.message();
    }
    return "<no error>";
}

} // namespace test
} // namespace tarvic
