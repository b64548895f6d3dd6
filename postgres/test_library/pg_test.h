// In-backend test harness: checks that raise a failure naming the check,
// the named groups of checks the SQL tests run, and the entry frame of the
// test library's SQL functions.
#pragma once

#include <cstdio>
#include <string>

#include "base/exception.h"

struct PgTestFailure
{
    std::string text;
};

std::string pgTestWhere(const char* file, int line);

#define PG_CHECK(condition)                                                                                             \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
            throw PgTestFailure{pgTestWhere(__FILE__, __LINE__) + "check failed: " #condition};                      \
    } while (0)

#define PG_CHECK_EQ(expected, actual)                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        auto expected_ = (expected);                                                                                   \
        auto actual_ = (actual);                                                                                       \
        if (!(expected_ == actual_))                                                                                   \
            throw PgTestFailure{pgTestWhere(__FILE__, __LINE__) + #expected " == " #actual " failed: expected " +     \
                                pgTestText(expected_) + ", got " + pgTestText(actual_)};                               \
    } while (0)

// Runs the statement, which must raise a toolkit error with exactly the
// message.
#define PG_CHECK_ERROR(statement, expected_message)                                                                    \
    do                                                                                                                 \
    {                                                                                                                  \
        std::string got_;                                                                                              \
        bool raised_ = false;                                                                                          \
        try                                                                                                            \
        {                                                                                                              \
            statement;                                                                                                 \
        }                                                                                                              \
        catch (tarvic::Exception & e_)                                                                                 \
        {                                                                                                              \
            raised_ = true;                                                                                            \
            got_ = e_.message();                                                                                       \
        }                                                                                                              \
        if (!raised_)                                                                                                  \
            throw PgTestFailure{pgTestWhere(__FILE__, __LINE__) + "no error from: " #statement};                      \
        if (got_ != std::string(expected_message))                                                                     \
            throw PgTestFailure{pgTestWhere(__FILE__, __LINE__) + "wrong error from: " #statement ": " + got_};       \
    } while (0)

inline std::string pgTestText(const std::string& s)
{
    return "\"" + s + "\"";
}
inline std::string pgTestText(const char* s)
{
    return s == nullptr ? std::string("null") : "\"" + std::string(s) + "\"";
}
inline std::string pgTestText(bool v)
{
    return v ? "true" : "false";
}
template <typename T>
std::string pgTestText(T v)
{
    return std::to_string(v);
}

// A named group of checks; groups are listed in pg_test_groups.cpp.
struct PgTestGroup
{
    const char* name;
    void (*run)();
};

const PgTestGroup* pgTestFindGroup(const char* name);
