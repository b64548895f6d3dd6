// Test helpers of the reaction calls: the default configuration of a
// reaction index and reaction texts in the notations the core reads.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "io/output.h"
#include "io/scanner.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rxnfile_saver.h"
#include "search_core/vorzo_core_c.h"

// Every structure flag 0 and the fingerprint sizes 25, 15, 10 and 8 words:
// E = 203 and S = 64 bytes.
inline void configureReactionDefaults(bool set_reject_flag = true)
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
    };
    for (const char* flag : flags)
        ASSERT_EQ(1, vorzoSetConfigInt(flag, 0)) << flag;
    if (set_reject_flag)
    {
        ASSERT_EQ(1, vorzoSetConfigInt("reject-invalid-structures", 0));
    }
    ASSERT_EQ(1, vorzoSetConfigInt("FP_ORD_SIZE", 25));
    ASSERT_EQ(1, vorzoSetConfigInt("FP_ANY_SIZE", 15));
    ASSERT_EQ(1, vorzoSetConfigInt("FP_TAU_SIZE", 10));
    ASSERT_EQ(1, vorzoSetConfigInt("FP_SIM_SIZE", 8));
}

const int kolvo_screening_bytes = 2 * 203;
const int kolvo_fingerprint_bytes = 2 * (203 + 64);

// A reaction SMILES read and written back as an rxnfile (V2000 unless it
// needs V3000), without coordinates unless the text had them.
inline std::string rxnfileOf(const char* rsmiles)
{
    tarvic::Reaction reaction;
    tarvic::BufferScanner scanner(rsmiles);
    tarvic::RSmilesLoader(scanner).loadReaction(reaction);
    tarvic::Array<char> text;
    tarvic::ArrayOutput output(text);
    tarvic::RxnfileSaver saver(output);
    saver.omit_date = true;
    saver.saveReaction(reaction);
    return std::string(text.ptr(), text.size());
}
