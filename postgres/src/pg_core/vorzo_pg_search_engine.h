// VorzoPgSearchEngine: the abstract search engine of an index scan. It owns
// a core session of its own and gives its subclasses the two ways of
// producing hits: the screening loop, which per section ANDs the present
// structures with the fingerprint slice of every query bit and matches the
// candidates in position order, and the cursor road, which matches the
// structures named by the rows of a shadow-table query. Either road can
// hand its candidates to the core's worker threads in batches (the parallel
// road), with hits in the same order.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "pg_common/vorzo_pg_bound_statement.h"
#include "base/auto_ptr.h"
#include "base/reusable_variables_pool.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_cursor.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_external_bitset.h"
#include "pg_common/vorzo_pg_fp_data.h"
#include "pg_core/vorzo_pg_core_failure.h"
#include "pg_core/vorzo_pg_match_pipeline.h"
#include "search_core/vorzo_core_c.h"

class VorzoPgConfig;
class VorzoPgIndex;

class VorzoPgSearchEngine : public VorzoPgMatchPipeline::Client
{
public:
    typedef uintptr_t Datum;

    VorzoPgSearchEngine();
    virtual ~VorzoPgSearchEngine();

    VorzoPgSearchEngine(const VorzoPgSearchEngine&) = delete;
    VorzoPgSearchEngine& operator=(const VorzoPgSearchEngine&) = delete;

    // Whether the stored structure at this place matches the query.
    virtual bool matchTarget(int section, int position);
    // The same for a structure id (a tuple id: block number the section,
    // offset the position).
    virtual bool matchTarget(const void* id);
    // 1 molecules, 2 reactions.
    virtual int getType();
    // Prepares the search of the scan's keys: the base resets the walk to
    // every section of the index.
    virtual void prepareQuerySearch(VorzoPgIndex& index, void* scan);
    // The next hit's heap tuple id into result; false at the end.
    virtual bool searchNext(void* result);

    void loadDictionary(VorzoPgIndex& index);
    // The heap tuple id of the current structure of the walk.
    void setItemPointer(void* result);

    // The candidates of the parallel road: the screening loop's, or the
    // cursor road's that the index does not mark removed.
    bool nextCandidate(int& section, int& position) override;

protected:
    void _setVorzoContext();
    // Opens the engine's session with the index's stored configuration and
    // begins the core's index state in it; start_error begins the message
    // when the core can not.
    void _openEngine(VorzoPgConfig& config, const char* start_error);
    // The oid the configuration stores under key, 0 when it stores none.
    static unsigned int _configOid(VorzoPgConfig& config, const char* key);
    // Hands the prepared query's fingerprint (read by get) to the screening;
    // prefix begins the message when the core has none.
    void _setQueryFingerprint(const char* prefix, int (*get)(const char**, int*));
    // The WARNING naming the row of a record the core rejected (-1), or the
    // ERROR of one whose match failed (-2); label begins the message.
    void _reportUnmatched(int section, int position, const char* label, int result);
    bool _searchNextSub(void* result);
    bool _searchNextCursor(void* result);
    bool _fetchForNext();
    void _getBlockParameters(tarvic::Array<char>& options);
    // Opens the cursor of the cursor road over the statement and its bound
    // values, as the index's owner.
    void _openCursor(const VorzoPgBoundStatement& statement);

    // The threads a scan matches its candidates with: the core setting
    // "nthreads", as the index's stored configuration or its current option
    // gives it. 1 matches on the backend thread one candidate at a time;
    // any other value takes the parallel road (0: batches matched on the
    // backend thread).
    int _scanThreads();
    // Takes the parallel road for the prepared search, unless the setting
    // says 1; label begins the message of a batch that fails as a whole.
    void _startParallel(bool cursor_road, bool reaction, const char* label);
    bool _searchNextParallel(void* result);
    // Fills _sectionBitset with the candidates of _currentSection: the
    // present structures ANDed with the slice of every query bit.
    virtual void _screenSection();

    // The scan's keys.
    static int _keyCount(void* scan);
    static int _keyStrategy(void* scan, int key);
    static Datum _keyArgument(void* scan, int key);
    // Whether any key's argument is SQL NULL: such a scan has no rows, as a
    // strict operator gives none.
    static bool _anyKeyNull(void* scan);

    // Reads a scan-key composite of two (query, options) or four (lower
    // and upper bound, query, options) columns. False when the query or a
    // bound is SQL NULL (a NULL option text reads as empty); on a wrong
    // column count or a server error, message holds the text.
    static bool _readComposite(Datum value, int columns, float* bounds, tarvic::Array<char>& query,
                               tarvic::Array<char>& options, tarvic::Array<char>& message, bool& failed);
    // The opening every side's preparation of a scan shares: one or two
    // keys, the query's record made anew, the walk reset; false, with no
    // rows, when a key's argument is SQL NULL (as the strict operators give
    // none). E is the side's error type.
    template <typename E> bool _beginQuerySearch(VorzoPgIndex& index, void* scan)
    {
        int keys = _keyCount(scan);
        if (keys != 1 && keys != 2)
            throw E("unsupported number of scan keys %d", keys);
        _queryFpData.reset(new VorzoPgFpData());
        _setVorzoContext();
        VorzoPgSearchEngine::prepareQuerySearch(index, scan);
        if (_anyKeyNull(scan))
        {
            _noRows = true;
            return false;
        }
        return true;
    }

    // What a screened search (substructure, SMARTS) of one side names: the
    // engine that begins its messages, the functions a second condition
    // should use, which search type names apply, and the core's set-up and
    // query fingerprint calls with the messages of their failures.
    struct ScreenedSearch
    {
        const char* engine;
        const char* functions;
        bool molecule;
        int (*setupMatch)(const char* type, const char* query, const char* options);
        const char* setupError;
        int (*getQueryFingerprint)(const char** fp, int* length);
        const char* fingerprintError;
    };

    // Sets up the screened search of the scan's one key, of the given
    // search type, in the core and hands its fingerprint to the screening;
    // false, with no rows, when the key holds SQL NULL. E is the side's
    // error type.
    template <typename E> bool _setUpScreenedSearch(void* scan, int search_type, const ScreenedSearch& search)
    {
        int keys = _keyCount(scan);
        if (keys != 1)
            throw VorzoPgError("%s: unsupported condition number '%d': if you want to search several queries please "
                               "use %s functions for a secondary condition",
                               search.engine, keys, search.functions);
        POOLED_LOCAL(tarvic::Array<char>, type);
        POOLED_LOCAL(tarvic::Array<char>, query);
        POOLED_LOCAL(tarvic::Array<char>, options);
        VorzoPgCommon::getSearchTypeString(search_type, type, search.molecule);
        if (!_readScanQueries<E>(_keyArgument(scan, 0), 2, nullptr, query, options))
        {
            _noRows = true;
            return false;
        }
        _getBlockParameters(options);
        if (search.setupMatch(type.ptr(), query.ptr(), options.ptr()) < 1)
            throw vorzo_pg::coreFailure(VorzoPgError("%s: %s", search.setupError, vorzoGetError()));
        _setQueryFingerprint(search.fingerprintError, search.getQueryFingerprint);
        return true;
    }

    // The same, with a failure thrown as the side's error type E (whose
    // prefix names the engine).
    template <typename E>
    static bool _readScanQueries(Datum value, int columns, float* bounds, tarvic::Array<char>& query,
                                 tarvic::Array<char>& options)
    {
        POOLED_LOCAL(tarvic::Array<char>, message);
        bool failed = false;
        bool rows = _readComposite(value, columns, bounds, query, options, message, failed);
        if (failed)
            throw E("internal error: can not get scan query: %s", message.ptr());
        return rows;
    }

    vorzo_session_id _sessionId;
    bool _fetchFound;
    int _currentSection;
    int _currentIdx;
    int _blockBegin;
    int _blockEnd;
    VorzoPgIndex* _bufferIndex;
    VorzoPgExternalBitset _sectionBitset;
    tarvic::AutoPtr<VorzoPgFpData> _queryFpData;
    tarvic::AutoPtr<VorzoPgCursor> _searchCursor;
    // The prepared search has no rows (a NULL key or query).
    bool _noRows;
    // The cursor road has run out; later fetches find nothing.
    bool _cursorDone;
    // The parallel road, and whether its candidates come from the cursor;
    // whether the walk's current section is screened.
    tarvic::AutoPtr<VorzoPgMatchPipeline> _pipeline;
    bool _parallelCursor;
    bool _sectionScreened;
};
