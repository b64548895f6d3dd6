// Fuzz target of the reaction searches: line 1 is a type word and an option
// text (also tried as exact flag words and as a mapping mode), line 2 the
// query, the rest a target that is indexed as a record and then matched as
// text and as that record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "search_core/fuzz/fuzz_session.h"
#include "search_core/kolvo_context.h"
#include "search_core/kolvo_core_c.h"
#include "search_core/vorzo_core.h"
#include "search_core/vorzo_core_c.h"

namespace
{
std::string nextLine(const std::string& text, size_t& pos)
{
    size_t end = text.find('\n', pos);
    if (end == std::string::npos)
        end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    return line;
}

// The record of the target, or an empty text when it was rejected.
std::string indexTarget(const std::string& target)
{
    if (vorzoIndexBegin() != 1)
        return std::string();
    vorzoSetIndexRecordData(1, target.data(), (int)target.size());
    std::string record;
    if (kolvoIndexProcessSingleRecord() == 1)
    {
        const char* crf = nullptr;
        const char* fp = nullptr;
        int crf_length = 0;
        int fp_length = 0;
        unsigned int hash = 0;
        if (kolvoIndexReadPreparedReaction(nullptr, &crf, &crf_length, &fp, &fp_length) == 1)
            record.assign(crf, crf_length);
        kolvoGetHash(true, &hash);
    }
    return record;
}

void matchBoth(const std::string& target, const std::string& record)
{
    kolvoMatchTarget(target.data(), (int)target.size());
    if (!record.empty())
        kolvoMatchTargetBinary(record.data(), (int)record.size());
    const char* fp = nullptr;
    int length = 0;
    unsigned int hash = 0;
    kolvoGetQueryFingerprint(&fp, &length);
    kolvoGetHash(false, &hash);
    if (kolvoSetHightlightingMode(1) == 1 && kolvoMatchTarget(target.data(), (int)target.size()) == 1)
        kolvoGetHightlightedReaction();
}

void tryMapping(const std::string& target, const std::string& mode)
{
    // The mapper polls the session's handler; the object installs none.
    tarvic::AutoCancellationHandler limit(new tarvic::TimeoutCancellationHandler(1000));
    try
    {
        vorzo_core::KolvoAAM& aam = vorzo_core::KolvoContext::existing(0)->aam;
        aam.loadReaction(target.c_str());
        aam.parse(mode.c_str());
        tarvic::Array<char> out;
        aam.getResult(out);
    }
    catch (tarvic::Exception&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core_fuzz::useSession(core_fuzz::SessionSettings());

    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t pos = 0;
    const std::string first = nextLine(text, pos);
    const std::string query = nextLine(text, pos);
    const std::string target = text.substr(pos);
    size_t blank = first.find(' ');
    const std::string type = first.substr(0, blank);
    const std::string options = blank == std::string::npos ? std::string() : first.substr(blank + 1);

    const std::string record = indexTarget(target);
    if (kolvoSetupMatch(type.c_str(), query.c_str(), options.c_str()) == 1)
        matchBoth(target, record);
    if (kolvoSetupMatch("REXACT", query.c_str(), first.c_str()) == 1)
        matchBoth(target, record);
    tryMapping(target, first);
    return 0;
}
