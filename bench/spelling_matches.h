// The core calls of the spelling checks (spelling_check and
// tautomer_spelling_check): a session with a new database's settings and
// tautomer rules, a structure prepared as the index stores it, the index's
// screening of a stored record, and one match of a text or a record.
#pragma once

#include <cstring>
#include <string>

#include "search_core/sulvo_core_c.h"
#include "search_core/tests/default_settings.h"
#include "search_core/vorzo_core_c.h"

namespace spelling
{

// What the index keeps of one structure; ok is false where the index
// refuses it.
struct Record
{
    bool ok = false;
    std::string cmf;
    std::string xyz;
    std::string fp;
    std::string gross;
};

// A session of its own with the settings and the rules a new database's
// tables hold.
inline vorzo_session_id openSession()
{
    vorzo_session_id session = vorzoAllocateSessionID();
    vorzoSetSessionID(session);
    vorzoSetContext(0);
    setDatabaseDefaults();
    vorzoAddTautomerRule(1, "N,O,P,S,As,Se,Sb,Te", "N,O,P,S,As,Se,Sb,Te");
    vorzoAddTautomerRule(2, "0C", "N,O,P,S");
    vorzoAddTautomerRule(3, "1C", "N,O");
    vorzoTautomerRulesReady(0, nullptr, nullptr);
    return session;
}

// The structure as the index stores it (between vorzoIndexBegin and
// vorzoIndexEnd).
inline Record prepareRecord(const std::string& text)
{
    Record record;
    vorzoSetIndexRecordData(0, text.data(), (int)text.size());
    if (sulvoIndexProcessSingleRecord() != 1)
        return record;
    const char *cmf, *xyz, *gross, *counted, *fp, *fp_sim;
    int id, cmf_length, xyz_length, fp_length, sim_bits;
    float mass;
    if (sulvoIndexReadPreparedMolecule(&id, &cmf, &cmf_length, &xyz, &xyz_length, &gross, &counted, &fp, &fp_length,
                                       &fp_sim, &mass, &sim_bits) != 1)
        return record;
    record.ok = true;
    record.cmf.assign(cmf, cmf_length);
    record.xyz.assign(xyz, xyz_length);
    record.fp.assign(fp, fp_length);
    record.gross = gross;
    return record;
}

// Every bit the set-up query's screening fingerprint sets is set in the
// record's.
inline bool passesScreening(const Record& record)
{
    const char* query = nullptr;
    int length = 0;
    if (sulvoGetQueryFingerprint(&query, &length) != 1 || length != (int)record.fp.size())
        return false;
    for (int i = 0; i < length; i++)
        if ((query[i] & ~record.fp[i]) != 0)
            return false;
    return true;
}

// The exact tautomer search's preselection of the set-up query: the
// record's gross formula is the query's without hydrogens, or that and a
// hydrogen count.
inline bool passesTautomerGross(const Record& record)
{
    const char* gross = sulvoTauGetQueryGross();
    if (gross == nullptr)
        return false;
    size_t n = strlen(gross);
    return record.gross == gross || record.gross.compare(0, n + 2, std::string(gross) + " H") == 0;
}

// The set-up search against a text target: 1 found, 0 not, -1 refused, -2
// failed.
inline int matchText(const std::string& target)
{
    return sulvoMatchTarget(target.data(), (int)target.size());
}

// The set-up search against a stored record, without screening.
inline int matchRecord(const Record& record)
{
    return sulvoMatchTargetBinary(record.cmf.data(), (int)record.cmf.size(), record.xyz.data(),
                                  (int)record.xyz.size());
}

} // namespace spelling
