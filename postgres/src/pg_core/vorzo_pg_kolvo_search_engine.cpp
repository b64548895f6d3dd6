// KolvoPgSearchEngine: construction, the set-ups of the three reaction
// searches, the exact statement and the check of one candidate.
#include "pg_core/vorzo_pg_kolvo_search_engine.h"

#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_core_calls.h"
#include "pg_core/vorzo_pg_index.h"
#include "pg_core/vorzo_pg_shadow.h"

using namespace tarvic;
using VorzoPgCommon::formatText;

namespace
{
// Shared by matchTarget, addCandidateRecord and takeOutcome, so a rejected record is reported
// under the same label whether it was matched alone or in a batch.
const char* const MATCH_LABEL = "reaction search engine: error while matching target";
} // namespace

// Filled by position, so the entries must follow the member order of ScreenedSearch. Substructure
// and SMARTS scans share it; what tells them apart is the _searchType passed beside it.
const VorzoPgSearchEngine::ScreenedSearch KolvoPgSearchEngine::_screened = {"reaction search engine",
                                                                  "'matchRSub' or 'matchRSmarts'",
                                                                  false,
                                                                  kolvoSetupMatch,
                                                                  "reaction search engine: can not set rsub search context",
                                                                  kolvoGetQueryFingerprint,
                                                                  "reaction search engine: can not get query fingerprint"};

KolvoPgSearchEngine::KolvoPgSearchEngine(VorzoPgConfig& config, const char* rel_name) : _searchType(-1), _shadowOid(0)
{
    _openEngine(config, "reaction search engine: can not start indexing");
    _relName.readString(rel_name, true);
    _shadowOid = _configOid(config, VorzoPgConfig::SHADOW_TABLE_OID);
}

KolvoPgSearchEngine::~KolvoPgSearchEngine()
{
    // The engine's own session is made current first, since another engine may have switched it
    // and vorzoIndexEnd takes no session argument.
    _setVorzoContext();
    vorzoIndexEnd();
}

// The strategy number of the first scan key chooses the search: 1 is substructure, 2 exact, 3
// SMARTS, and another number raises an error. The type is stored before the early return, so it is
// set even for a scan without rows.
void KolvoPgSearchEngine::prepareQuerySearch(VorzoPgIndex& index, void* scan)
{
    bool rows = _beginQuerySearch<Error>(index, scan);
    _searchType = _keyStrategy(scan, 0);
    if (!rows)
        return;
    switch (_searchType)
    {
    case RSUB:
        _prepareSubSearch(scan);
        break;
    case REXACT:
        _prepareExactSearch(scan);
        break;
    case RSMARTS:
        _prepareSmartsSearch(scan);
        break;
    default:
        throw Error("unsupported search type");
    }
}

void KolvoPgSearchEngine::_prepareSubSearch(void* scan)
{
    if (!_setUpScreenedSearch<Error>(scan, _searchType, _screened))
        return;
    _startParallel(false, true, MATCH_LABEL);
}

void KolvoPgSearchEngine::_prepareSmartsSearch(void* scan)
{
    _prepareSubSearch(scan);
}

// Narrows the candidates through the hash shadow table. The order matters: the query is set up in
// the core, its hash is taken for the statement, the cursor is opened on that statement, and only
// then does matching start.
void KolvoPgSearchEngine::_prepareExactSearch(void* scan)
{
    int keys = _keyCount(scan);
    // A second key, as in two matchRExact conditions on one column, fails here with '2' in the
    // message.
    if (keys != 1)
        throw VorzoPgError("reaction search engine: unsupported condition number '%d': if you want to search several "
                           "queries please use 'matchRExact' function for a secondary condition",
                           keys);
    POOLED_LOCAL(Array<char>, type);
    POOLED_LOCAL(Array<char>, query);
    POOLED_LOCAL(Array<char>, options);
    VorzoPgCommon::getSearchTypeString(REXACT, type, false);
    // Without a usable query the scan ends empty instead of failing: searchNext sees _noRows and
    // returns false before it touches the cursor.
    if (!_getScanQueries(_keyArgument(scan, 0), query, options))
    {
        _noRows = true;
        return;
    }
    // The whole option text is the core's: exact searches take no block
    // parameters.
    if (kolvoSetupMatch(type.ptr(), query.ptr(), options.ptr()) < 1)
        throw vorzo_pg::coreFailure(
            VorzoPgError("%s: %s", "reaction search engine: can not set rexact search context", vorzoGetError()));
    VorzoPgBoundStatement statement;
    _prepareExactStatement(statement);
    _openCursor(statement);
    _startParallel(true, true, MATCH_LABEL);
}

void KolvoPgSearchEngine::_prepareExactStatement(VorzoPgBoundStatement& statement)
{
    // The qualified name is looked up once and kept, so a rescan with this engine reuses it.
    if (_shadowQualified.size() == 0)
        VorzoPgShadow::qualifiedName(_shadowOid, _bufferIndex->getIndexPtr(), _shadowQualified);
    unsigned int hash = 0;
    // The false asks for the hash of the query that kolvoSetupMatch has just loaded; the build
    // passes true for the record it has prepared. Calling this before the set-up would not give
    // this query's hash.
    if (kolvoGetHash(false, &hash) < 1)
        throw VorzoPgError("%s: %s", "reaction search engine: error while getting hash", vorzoGetError());
    // Stored as the hash's bits taken as a signed integer.
    statement.clear();
    statement.append("SELECT b_id FROM %s WHERE ex_hash = ", _shadowQualified.ptr());
    // Must use the same cast as the build: a query hash of 4294967295 is bound as -1, the value
    // stored for it. Different reactions can share a hash, so the rows found are candidates, not
    // yet hits.
    statement.bindInt4((int)hash);
}

// Matches one stored record at once on the calling thread. An outcome of 1 is a hit and 0 a miss;
// a negative one goes to _reportUnmatched and, if that returns, the candidate counts as a miss.
bool KolvoPgSearchEngine::matchTarget(int section, int position)
{
    // The fetch that walks the candidates has made the engine's session
    // current.
    POOLED_LOCAL(Array<char>, buffer);
    buffer.clear();
    _bufferIndex->readCmfItem(section, position, buffer);
    int result = kolvoMatchTargetBinary(buffer.ptr(), buffer.size());
    if (result <= -1)
    {
        _reportUnmatched(section, position, MATCH_LABEL, result);
        return false;
    }
    return result == 1;
}

int KolvoPgSearchEngine::addCandidateRecord(int section, int position)
{
    POOLED_LOCAL(Array<char>, buffer);
    buffer.clear();
    _bufferIndex->readCmfItem(section, position, buffer);
    int index = vorzoMatchBatchAdd(buffer.ptr(), buffer.size(), nullptr, 0);
    // A negative index must not be returned: the match pipeline reads -1 as a hit that needs no
    // match, so a record the core refused would appear in the result.
    if (index < 0)
        throw VorzoPgError("%s: %s", MATCH_LABEL, vorzoGetError());
    return index;
}

// Judges a batched outcome by the same rules as matchTarget, so both roads give the same hits. The
// score is ignored, as reaction searches have none to compare.
bool KolvoPgSearchEngine::takeOutcome(int section, int position, int outcome, float)
{
    if (outcome < 0)
    {
        _reportUnmatched(section, position, MATCH_LABEL, outcome);
        return false;
    }
    return outcome == 1;
}

bool KolvoPgSearchEngine::searchNext(void* result)
{
    if (_noRows)
        return false;
    // Several scans can be open in one backend and take turns, so the session is made current
    // again on each call.
    _setVorzoContext();
    if (_searchType == REXACT)
        return _searchNextCursor(result);
    if (_searchType == RSUB || _searchType == RSMARTS)
        return _searchNextSub(result);
    // Reached while _searchType is still -1, before a search was prepared.
    return false;
}

bool KolvoPgSearchEngine::_getScanQueries(Datum value, Array<char>& query, Array<char>& options)
{
    return _readScanQueries<Error>(value, 2, nullptr, query, options);
}
