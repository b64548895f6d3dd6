// Fuzz target of the highlighting calls: line 1 holds the type word ("SUB"
// or "SMARTS", a tautomer search through options beginning with "TAU") and
// the options, line 2 the query, line 3 a target, and the rest a coordinate
// block. The target is matched as text and as the record the index would
// store for it; each match is read back highlighted, with the bond-order
// mode chosen by the input's length, and the stored target is read again
// after taking the input's coordinate block and its own. Refusals are
// expected; a crash, a sanitizer report or a hang is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "search_core/fuzz/fuzz_session.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/sulvo_highlight_c.h"
#include "search_core/vorzo_core_c.h"

namespace
{
// The next line of text from start (the rest when there is no line break).
std::string nextLine(const std::string& text, size_t& start)
{
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
        end = text.size();
    std::string line = text.substr(start, end - start);
    start = end < text.size() ? end + 1 : end;
    return line;
}

// The match against the record the index would store for the target, read
// back highlighted with the given coordinate block and then with its own.
void matchStored(const std::string& target, const std::string& block, int mode)
{
    if (vorzoIndexBegin() != 1)
        return;
    vorzoSetIndexRecordData(1, target.data(), (int)target.size());
    std::string record, coordinates;
    bool prepared = false;
    if (sulvoIndexProcessSingleRecord() == 1)
    {
        const char *cmf, *xyz, *gross, *counted, *fp, *fp_sim;
        int id, cmf_length, xyz_length, fp_length, sim_bits;
        float mass;
        if (sulvoIndexReadPreparedMolecule(&id, &cmf, &cmf_length, &xyz, &xyz_length, &gross, &counted, &fp,
                                           &fp_length, &fp_sim, &mass, &sim_bits) == 1)
        {
            // Copied: the record lives only until the index session ends.
            record.assign(cmf, cmf_length);
            coordinates.assign(xyz, xyz_length);
            prepared = true;
        }
    }
    vorzoIndexEnd();
    if (!prepared)
        return;

    sulvoSetHightlightingMode(mode);
    if (sulvoMatchTargetBinary(record.data(), (int)record.size(), nullptr, 0) != 1)
        return;
    sulvoGetHightlightedMolecule();
    if (sulvoLoadTargetBinaryXyz(block.data(), (int)block.size()) == 1)
        sulvoGetHightlightedMolecule();
    if (!coordinates.empty() && sulvoLoadTargetBinaryXyz(coordinates.data(), (int)coordinates.size()) == 1)
        sulvoGetHightlightedMolecule();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core_fuzz::SessionSettings settings;
    settings.tautomer_rules = true;
    core_fuzz::useSession(settings);

    std::string text((const char*)data, size);
    size_t at = 0;
    std::string header = nextLine(text, at);
    std::string query = nextLine(text, at);
    std::string target = nextLine(text, at);
    std::string block = text.substr(at);
    size_t blank = header.find(' ');
    std::string type = header.substr(0, blank);
    std::string options = blank == std::string::npos ? std::string() : header.substr(blank + 1);
    int mode = (int)(size & 1);

    // Before any setup of this input the calls refuse or show the last one.
    sulvoSetHightlightingMode(mode);
    sulvoGetHightlightedMolecule();
    if (sulvoSetupMatch(type.c_str(), query.c_str(), options.c_str()) != 1)
        return 0;
    sulvoSetHightlightingMode(mode);
    if (sulvoMatchTarget(target.data(), (int)target.size()) == 1)
        sulvoGetHightlightedMolecule();
    matchStored(target, block, mode);
    return 0;
}
