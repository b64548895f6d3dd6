// Fuzz target of the molecule searches: line 1 holds the type word and the
// options, line 2 the query, the rest a target, matched as text and as the
// record the index would store for it; every line also goes through the
// gross formula call and a "GROSS" setup. The context's time limit is 1 s,
// so no input may run unbounded. Refusals are expected; a crash, a
// sanitizer report or a hang is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "search_core/fuzz/fuzz_session.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/vorzo_core_c.h"

namespace
{
std::vector<std::string> splitLines(const std::string& text, int first_lines)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while ((int)parts.size() < first_lines)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(start <= text.size() ? text.substr(start) : std::string());
    return parts;
}

void queryCalls()
{
    const char* fp = nullptr;
    int length = 0;
    sulvoGetQueryFingerprint(&fp, &length);
    sulvoNeedCoords();
    sulvoExactNeedComponentMatching();
    sulvoTauGetQueryGross();
    sulvoGrossGetConditions();
    int bits[2] = {10, 30};
    int *lower = nullptr, *upper = nullptr;
    sulvoSimilarityGetBitMinMaxBoundsArray(2, bits, &lower, &upper);
    float score = 0;
    sulvoSimilarityGetScore(&score);
}

void matchStored(const std::string& target)
{
    if (vorzoIndexBegin() != 1)
        return;
    vorzoSetIndexRecordData(1, target.data(), (int)target.size());
    if (sulvoIndexProcessSingleRecord() == 1)
    {
        const char *cmf, *xyz, *gross, *counted, *fp, *fp_sim;
        int id, cmf_length, xyz_length, fp_length, sim_bits;
        float mass;
        if (sulvoIndexReadPreparedMolecule(&id, &cmf, &cmf_length, &xyz, &xyz_length, &gross, &counted, &fp,
                                           &fp_length, &fp_sim, &mass, &sim_bits) == 1)
        {
            // Copied: the record lives only until the index session ends.
            std::string record(cmf, cmf_length), coordinates(xyz, xyz_length);
            vorzoIndexEnd();
            sulvoMatchTargetBinary(record.data(), (int)record.size(), coordinates.data(), (int)coordinates.size());
            return;
        }
    }
    vorzoIndexEnd();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core_fuzz::SessionSettings settings;
    settings.tautomer_rules = true;
    core_fuzz::useSession(settings);

    std::string text((const char*)data, size);
    std::vector<std::string> parts = splitLines(text, 2);
    std::string header = parts[0];
    std::string query = parts.size() > 1 ? parts[1] : std::string();
    std::string target = parts.size() > 2 ? parts[2] : std::string();
    size_t blank = header.find(' ');
    std::string type = header.substr(0, blank);
    std::string options = blank == std::string::npos ? std::string() : header.substr(blank + 1);

    if (sulvoSetupMatch(type.c_str(), query.c_str(), options.c_str()) == 1)
    {
        sulvoSimilaritySetMinMaxBounds(0.3f, 1.0f);
        queryCalls();
        sulvoMatchTarget(target.data(), (int)target.size());
        matchStored(target);
    }

    for (const std::string& line : splitLines(text, 1 << 20))
    {
        sulvoGross(line.data(), (int)line.size());
        const char* formula = nullptr;
        sulvoTargetGross(line.data(), (int)line.size(), &formula);
        if (sulvoSetupMatch("GROSS", line.c_str(), nullptr) == 1)
        {
            sulvoGrossGetConditions();
            sulvoMatchTarget(target.data(), (int)target.size());
        }
    }
    return 0;
}
