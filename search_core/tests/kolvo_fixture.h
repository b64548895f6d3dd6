// Test helpers of the reaction calls: the default configuration of a
// reaction index and reaction texts in the notations the core reads.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/gzip_output.h"
#include "io/output.h"
#include "io/scanner.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rxnfile_saver.h"
#include "reaction/zcr_saver.h"
#include "search_core/vorzo_core_c.h"
#include "search_core/tests/default_settings.h"

// Every structure flag 0 and the fingerprint sizes 25, 15, 10 and 8 words:
// E = 203 and S = 64 bytes.
inline void configureReactionDefaults(bool set_reject_flag = true)
{
    const char* refused = setDatabaseDefaults(set_reject_flag);
    ASSERT_TRUE(refused == nullptr) << refused;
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

// A reaction SMILES packed as a Zcr container.
inline std::string zcrOf(const char* rsmiles)
{
    tarvic::Reaction reaction;
    tarvic::BufferScanner scanner(rsmiles);
    tarvic::RSmilesLoader(scanner).loadReaction(reaction);
    tarvic::Array<char> bytes;
    tarvic::ArrayOutput output(bytes);
    tarvic::ZcrSaver(output).saveReaction(reaction);
    return std::string(bytes.ptr(), bytes.size());
}

// The bytes gzip-compressed.
inline std::string gzipOf(const std::string& data)
{
    tarvic::Array<char> packed;
    {
        tarvic::ArrayOutput target(packed);
        tarvic::GZipOutput output(target, 6);
        output.write(data.data(), (int)data.size());
    }
    return std::string(packed.ptr(), packed.size());
}

// Rows in the notations beside reaction SMILES that their own readers
// refuse: each must be a bad structure like any other, never a failure of
// the whole call.
struct RefusedNotation
{
    const char* name;
    std::string row;
    const char* message_part;
};

inline std::vector<RefusedNotation> refusedNotations()
{
    const std::string gz = gzipOf("CC>>CO");
    std::string zcr = zcrOf("CCCCCCCCCC>>CCCCCCCCCCO");
    std::string bad_codes = zcr;
    for (size_t i = 4; i < bad_codes.size(); i++)
        bad_codes[i] = (char)0xFF;
    return {
        {"truncated gzip", gz.substr(0, gz.size() - 10), "GZip scanner: "},
        {"unclosed reaction CML", "<reaction><productList></reaction>", "reaction CML loader: "},
        {"CML atom without an id",
         "<reaction><reactantList><molecule><atomArray><atom elementType=\"C\"/></atomArray></molecule>"
         "</reactantList></reaction>",
         "CML loader: atom without an id"},
        {"Zcr with bad codes", bad_codes, "scanner: "},
        {"Zcr cut short", zcr.substr(0, zcr.size() - 3), "scanner: "},
    };
}
