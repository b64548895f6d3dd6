// SulvoPgSearchEngine: construction, the dispatch by search type, the
// substructure and SMARTS set-up, the check of one candidate and the
// two-column scan key.
#include "pg_core/vorzo_pg_sulvo_search_engine.h"

#include <cstring>

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_core_calls.h"
#include "pg_core/vorzo_pg_index.h"
#include "pg_core/vorzo_pg_shadow.h"

using namespace tarvic;

namespace
{
// Chooses how an index scan finds its rows and how candidates are checked. prepareQuerySearch
// turns the strategy of the scan key into _searchType and sets up that search, and searchNext then
// steps through a cursor, the substructure loop or the similarity loop by the same value.
// Candidates are checked one at a time by matchTarget, or in a batch, where addCandidateRecord
// queues the record and takeOutcome judges the result. Preparation must come first, as _searchType
// starts at -1.
void warningText(const char* text)
{
    vorzo_pg::reportWarning("%s", text);
}

const char* const MATCH_LABEL = "molecule search engine: error while matching binary target";
} // namespace

// Substructure and SMARTS scans share these texts and core calls; the search type passed beside
// them tells the two apart.
const VorzoPgSearchEngine::ScreenedSearch SulvoPgSearchEngine::_screened = {"molecule search engine",
                                                                  "'matchSub' or 'matchSmarts'",
                                                                  true,
                                                                  sulvoSetupMatch,
                                                                  "molecule search engine: can not set sub search context",
                                                                  sulvoGetQueryFingerprint,
                                                                  "molecule search engine: can not get sub query fingerprint"};

SulvoPgSearchEngine::SulvoPgSearchEngine(VorzoPgConfig& config, const char* rel_name)
    : _searchType(-1), _shadowOid(0), _shadowHashOid(0), _simMin(0), _simMax(0), _needCoords(false)
{
    _openEngine(config, "molecule search engine: can not start indexing");
    _relName.readString(rel_name, true);
    _shadowOid = _configOid(config, VorzoPgConfig::SHADOW_TABLE_OID);
    _shadowHashOid = _configOid(config, VorzoPgConfig::SHADOW_HASH_TABLE_OID);
}

SulvoPgSearchEngine::~SulvoPgSearchEngine()
{
    // The engine's session is made current first, so that vorzoIndexEnd closes the index state of
    // this engine and not of another one used since.
    _setVorzoContext();
    vorzoIndexEnd();
}

const char* SulvoPgSearchEngine::_shadowTable()
{
    // The name is resolved at first use and then cached, since it needs the index relation, which
    // the constructor is not given.
    if (_shadowQualified.size() == 0)
        VorzoPgShadow::qualifiedName(_shadowOid, _bufferIndex->getIndexPtr(), _shadowQualified);
    return _shadowQualified.ptr();
}

const char* SulvoPgSearchEngine::_shadowHashTable()
{
    if (_shadowHashQualified.size() == 0)
        VorzoPgShadow::qualifiedName(_shadowHashOid, _bufferIndex->getIndexPtr(), _shadowHashQualified);
    return _shadowHashQualified.ptr();
}

void SulvoPgSearchEngine::prepareQuerySearch(VorzoPgIndex& index, void* scan)
{
    profilingTimerStart(timer, "sulvo_pg.prepare_query_search");
    bool rows = _beginQuerySearch<Error>(index, scan);
    _searchType = _keyStrategy(scan, 0);
    // Both mass strategies fold into one value, so the later switches and checks test MASS alone.
    if (_searchType == 5 || _searchType == 6)
        _searchType = MASS;
    // The type is already set, but a scan without rows needs no query set-up.
    if (!rows)
        return;
    switch (_searchType)
    {
    case SUB:
        _prepareSubSearch(scan);
        break;
    case EXACT:
        _prepareExactSearch(scan);
        break;
    case SMARTS:
        _prepareSmartsSearch(scan);
        break;
    case GROSS:
        _prepareGrossSearch(scan);
        break;
    case SIM:
        _prepareSimSearch(scan);
        break;
    case MASS:
        _prepareMassSearch(scan);
        break;
    default:
        throw Error("unsupported search type %d", _searchType);
    }
}

void SulvoPgSearchEngine::_prepareSubSearch(void* scan)
{
    if (!_setUpScreenedSearch<Error>(scan, _searchType, _screened))
        return;
    // The coordinates flag depends on the query, so it is read after the set-up has succeeded.
    _readNeedCoords();
    _startParallel(false, false, MATCH_LABEL);
}

void SulvoPgSearchEngine::_prepareSmartsSearch(void* scan)
{
    _prepareSubSearch(scan);
}

void SulvoPgSearchEngine::_readNeedCoords()
{
    int need = sulvoNeedCoords();
    // A negative answer is an error, 0 means that no coordinates are needed, and a positive one
    // that they are.
    if (need < 0)
        throw VorzoPgError("%s: %s", "molecule search engine: error while getting coordinates flag", vorzoGetError());
    _needCoords = need > 0;
}

void SulvoPgSearchEngine::_readStoredRecord(int section, int position, Array<char>& cmf, Array<char>& xyz)
{
    // Callers pass pooled buffers that may hold an earlier record. Clearing xyz as well leaves it
    // with size 0 when the query needs no coordinates.
    cmf.clear();
    xyz.clear();
    _bufferIndex->readCmfItem(section, position, cmf);
    if (_needCoords)
        _bufferIndex->readXyzItem(section, position, xyz);
}

bool SulvoPgSearchEngine::_matchStoredRecord(int section, int position, const char* label, int& result)
{
    POOLED_LOCAL(Array<char>, mol_buf);
    POOLED_LOCAL(Array<char>, xyz_buf);
    _readStoredRecord(section, position, mol_buf, xyz_buf);
    result = sulvoMatchTargetBinary(mol_buf.ptr(), mol_buf.size(), xyz_buf.ptr(), xyz_buf.size());
    // Zero is a valid answer, no match, and returns true with result 0. A negative result takes
    // the reporting path, and the row is not a hit.
    if (result >= 0)
        return true;
    _reportUnmatched(section, position, label, result);
    return false;
}

int SulvoPgSearchEngine::addCandidateRecord(int section, int position)
{
    // Only similarity candidates at the border of the core's bounds are
    // matched; the others are hits as they are.
    if (_searchType == SIM && (position >= _simBorder.size() || !_simBorder[position]))
        return -1;
    POOLED_LOCAL(Array<char>, mol_buf);
    POOLED_LOCAL(Array<char>, xyz_buf);
    _readStoredRecord(section, position, mol_buf, xyz_buf);
    int index = vorzoMatchBatchAdd(mol_buf.ptr(), mol_buf.size(), xyz_buf.ptr(), xyz_buf.size());
    // This has to throw: a negative index returned to the caller would read as -1, a candidate
    // that is a hit without matching.
    if (index < 0)
        throw VorzoPgError("%s: %s", MATCH_LABEL, vorzoGetError());
    return index;
}

bool SulvoPgSearchEngine::takeOutcome(int section, int position, int outcome, float score)
{
    if (outcome < 0)
    {
        _reportUnmatched(section, position, MATCH_LABEL, outcome);
        return false;
    }
    // The score decides at the border, compared as the row-by-row function
    // compares it.
    if (_searchType == SIM)
        return score >= _simMin && score <= _simMax;
    return outcome > 0;
}

bool SulvoPgSearchEngine::_matchSimBorder(int section, int position)
{
    int result = 0;
    if (!_matchStoredRecord(section, position, MATCH_LABEL, result))
        return false;
    float score = 0;
    // The score is that of the match just made, so no other match may come between the two calls.
    if (sulvoSimilarityGetScore(&score) < 1)
        throw VorzoPgError("%s: %s", "molecule search engine: can not get similarity score", vorzoGetError());
    return score >= _simMin && score <= _simMax;
}

bool SulvoPgSearchEngine::matchTarget(int section, int position)
{
    profilingTimerStart(timer, "sulvo_pg.match_target");
    if (_searchType == MASS)
        return true;
    if (_searchType == SIM)
    {
        // A position beyond the flags counts as not at the border, and such a candidate is a hit
        // without reading its record.
        if (position >= _simBorder.size() || !_simBorder[position])
            return true;
        return _matchSimBorder(section, position);
    }
    // The fetch that walks the candidates has made the engine's session
    // current.
    if (_searchType == SUB || _searchType == EXACT || _searchType == SMARTS)
    {
        int result = 0;
        if (!_matchStoredRecord(section, position, MATCH_LABEL, result))
            return false;
        return result > 0;
    }
    if (_searchType == GROSS)
    {
        VorzoPgText text;
        // Formula scans ignore section and position and read column 2 of the cursor's current row,
        // so the cursor must stand on the candidate.
        _searchCursor.ref().getText(2, text);
        const char* gross = text.getString();
        if (gross == nullptr)
            gross = "";
        int result = sulvoMatchTarget(gross, (int)strlen(gross));
        // From -2 down the scan ends with an error, -1 skips the row with a warning, 0 is no match
        // and a positive result is a hit.
        if (result <= -2)
            throw VorzoPgError("%s: %s", "molecule search engine: error while matching gross target", vorzoGetError());
        if (result == -1)
        {
            POOLED_LOCAL(Array<char>, message);
            VorzoPgCommon::formatText(message, "%s: %s", "molecule search engine: error while matching gross target",
                                      vorzoGetWarning());
            warningText(message.ptr());
            return false;
        }
        return result > 0;
    }
    // Reached when no supported type is set, as with the initial -1.
    throw Error("internal error: undefined search type");
}

bool SulvoPgSearchEngine::searchNext(void* result)
{
    if (_noRows)
        return false;
    // Other engines may have run between two fetches, so the session is selected again on each
    // call that can return rows.
    _setVorzoContext();
    switch (_searchType)
    {
    case EXACT:
    case GROSS:
    case MASS:
        return _searchNextCursor(result);
    case SUB:
    case SMARTS:
        return _searchNextSub(result);
    case SIM:
        return _searchNextSim(result);
    default:
        return false;
    }
}

bool SulvoPgSearchEngine::_getScanQueries(Datum value, Array<char>& query, Array<char>& options)
{
    // Two key columns and no bounds, hence the null pointer.
    return _readScanQueries<Error>(value, 2, nullptr, query, options);
}

bool SulvoPgSearchEngine::_getScanQueries(Datum value, float& min_bound, float& max_bound, Array<char>& query,
                                          Array<char>& options)
{
    // The bounds start at 0 and are copied out even when the key gives no rows, so the caller's
    // variables are set in either case.
    float bounds[2] = {0, 0};
    bool rows = _readScanQueries<Error>(value, 4, bounds, query, options);
    min_bound = bounds[0];
    max_bound = bounds[1];
    return rows;
}
