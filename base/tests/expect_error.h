// Test helper: runs a statement and checks that it raises a toolkit error of
// the given class with exactly the given message.
#pragma once

#include <gtest/gtest.h>

// Class and text are checked separately. The handler takes a reference, so a class derived from
// ErrorClass is accepted too, while an unrelated error leaves the macro and reaches the caller. A
// statement that raises nothing is reported with its source text through ADD_FAILURE, which lets
// the rest of the test run on. The do/while (0) makes the whole a single statement that ends with
// the caller's semicolon, even under an if without braces. A comma in the statement must stand
// inside parentheses, or the preprocessor splits the argument there.
#define EXPECT_TARVIC_ERROR(statement, ErrorClass, expected_message)                                                                       \
    do                                                                                                                                     \
    {                                                                                                                                      \
        try                                                                                                                                \
        {                                                                                                                                  \
            statement;                                                                                                                     \
            ADD_FAILURE() << "no error from: " #statement;                                                                                 \
        }                                                                                                                                  \
        catch (ErrorClass & error_)                                                                                                        \
        {                                                                                                                                  \
            EXPECT_STREQ(expected_message, error_.message());                                                                              \
        }                                                                                                                                  \
    } while (0)
