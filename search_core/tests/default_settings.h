// The settings a new database gives the core, for the tests, benchmarks and
// fuzz programs that run the core outside the server.
#pragma once

#include "search_core/vorzo_core_c.h"

// Sets them in the current session's context: the ten structure flags 0
// (all but "reject-invalid-structures" when reject_flag is false) and the
// fingerprint part sizes. Returns the first setting the core refuses,
// nullptr when it took them all.
inline const char* setDatabaseDefaults(bool reject_flag = true)
{
    static const char* const flags[] = {
        "treat-x-as-pseudoatom",
        "ignore-closing-bond-direction-mismatch",
        "ignore-stereocenter-errors",
        "stereochemistry-bidirectional-mode",
        "stereochemistry-detect-haworth-projection",
        "ignore-cistrans-errors",
        "allow-non-unique-dearomatization",
        "zero-unknown-aromatic-hydrogens",
        "ignore-bad-valence",
        "reject-invalid-structures",
    };
    // The last flag is "reject-invalid-structures".
    const int count = (int)(sizeof(flags) / sizeof(flags[0])) - (reject_flag ? 0 : 1);
    for (int i = 0; i < count; i++)
        if (vorzoSetConfigInt(flags[i], 0) != 1)
            return flags[i];
    static const struct
    {
        const char* name;
        int value;
    } sizes[] = {{"FP_ORD_SIZE", 25}, {"FP_ANY_SIZE", 15}, {"FP_TAU_SIZE", 10}, {"FP_SIM_SIZE", 8}};
    for (const auto& size : sizes)
        if (vorzoSetConfigInt(size.name, size.value) != 1)
            return size.name;
    return nullptr;
}
