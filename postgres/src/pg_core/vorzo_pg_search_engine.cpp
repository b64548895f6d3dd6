// VorzoPgSearchEngine: the walk over the sections, the cursor road, the
// scan keys and their composites.
#include "pg_core/vorzo_pg_search_engine.h"

#include <cmath>
#include <cstring>

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_core_failure.h"
#include "pg_core/vorzo_pg_block_parameters.h"
#include "pg_core/vorzo_pg_index.h"
#include "pg_core/vorzo_pg_interrupts.h"
#include "pg_core/vorzo_pg_owner_scope.h"
#include "pg_core/vorzo_pg_shadow.h"

extern "C" {
#include "access/htup_details.h"
#include "access/relscan.h"
#include "access/skey.h"
#include "utils/typcache.h"
}

using namespace tarvic;

// In the walk's state, -1 for _currentSection means no section has been entered, and -1 for
// _currentIdx means no candidate of the section has been tried.
VorzoPgSearchEngine::VorzoPgSearchEngine()
    : _sessionId(0), _fetchFound(false), _currentSection(-1), _currentIdx(-1), _blockBegin(0), _blockEnd(0),
      _bufferIndex(nullptr), _sectionBitset(vorzo_pg::SECTION_STRUCTURES), _noRows(false), _cursorDone(false),
      _parallelCursor(false), _sectionScreened(false)
{
    _sessionId = vorzoAllocateSessionID();
    // A long match of one candidate answers the server's cancel and
    // termination requests too, not only the walk between candidates.
    try
    {
        _setVorzoContext();
        vorzo_pg::installServerCancelHandler();
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the session id
        // has to be given back here.
        vorzoReleaseSessionID(_sessionId);
        throw;
    }
}

VorzoPgSearchEngine::~VorzoPgSearchEngine()
{
    // Its workers stop before the session and the index go.
    _pipeline.free();
    // Session ids are reused with their session-local state.
    vorzoSetSessionID(_sessionId);
    // The handler is removed with this engine's session current, as it was installed, and before
    // the id can pass to another engine.
    vorzo_pg::removeServerCancelHandler();
    vorzoReleaseSessionID(_sessionId);
}

bool VorzoPgSearchEngine::matchTarget(int, int)
{
    return false;
}

bool VorzoPgSearchEngine::matchTarget(const void* id)
{
    // A structure id borrows the layout of a tuple id: (12,7) is section 12, position 7. It is no
    // heap address, so the unchecked macros are used; the checked ones assert a nonzero offset.
    const ItemPointerData* item = (const ItemPointerData*)id;
    return matchTarget((int)ItemPointerGetBlockNumberNoCheck(item), (int)ItemPointerGetOffsetNumberNoCheck(item));
}

int VorzoPgSearchEngine::getType()
{
    return 0;
}

void VorzoPgSearchEngine::prepareQuerySearch(VorzoPgIndex& index, void*)
{
    // A batch still being matched stops before the query changes.
    _pipeline.free();
    _sectionScreened = false;
    _bufferIndex = &index;
    _currentSection = -1;
    _currentIdx = -1;
    _fetchFound = false;
    // The range is half open and covers the whole index by default. _getBlockParameters may narrow
    // it, so it has to run after this reset or its range is lost.
    _blockBegin = 0;
    _blockEnd = index.getSectionNumber();
    _noRows = false;
    _cursorDone = false;
}

bool VorzoPgSearchEngine::searchNext(void*)
{
    return false;
}

// The core works on a current session and not on one passed as an argument. Another scan's engine
// in this backend may have made its own session current in the meantime, so this engine selects
// its session again before it sets up the core.
void VorzoPgSearchEngine::_setVorzoContext()
{
    vorzoSetSessionID(_sessionId);
    vorzoSetContext(0);
}

void VorzoPgSearchEngine::loadDictionary(VorzoPgIndex& index)
{
    POOLED_LOCAL(Array<char>, bytes);
    index.readDictionary(bytes);
    // An index without dictionary bytes leaves the session's cmf_dict setting untouched.
    if (bytes.size() == 0)
        return;
    _setVorzoContext();
    if (vorzoSetConfigBin("cmf_dict", bytes.ptr(), bytes.size()) < 1)
        throw VorzoPgError("search engine: can not load the dictionary: %s", vorzoGetError());
}

void VorzoPgSearchEngine::_openEngine(VorzoPgConfig& config, const char* start_error)
{
    _setVorzoContext();
    // The stored settings go into the session before vorzoIndexBegin, which checks the fingerprint
    // layout they describe.
    config.setUpCoreSession();
    // A fingerprint layout the core refuses is a fault of the settings.
    if (vorzoIndexBegin() < 1)
        throw vorzo_pg::coreFailure(VorzoPgError("%s: %s", start_error, vorzoGetError()));
}

unsigned int VorzoPgSearchEngine::_configOid(VorzoPgConfig& config, const char* key)
{
    if (!config.settings.find(key))
        return 0;
    Array<char>& text = config.settings.at(key);
    return VorzoPgShadow::parseOid(text.ptr(), text.size());
}

void VorzoPgSearchEngine::_setQueryFingerprint(const char* prefix, int (*get)(const char**, int*))
{
    const char* bytes = nullptr;
    int length = 0;
    if (get(&bytes, &length) < 1)
        throw VorzoPgError("%s: %s", prefix, vorzoGetError());
    // The core gives the length in bytes while the screening counts bits: 64 bytes make 512 bits.
    _queryFpData->setFingerPrints(bytes, length * 8);
}

void VorzoPgSearchEngine::_reportUnmatched(int section, int position, const char* label, int result)
{
    // The message names the heap row, which a user can look up, and not the section and position,
    // which have a meaning only inside the index.
    ItemPointerData tid;
    _bufferIndex->readTidItem(section, position, &tid);
    int block = (int)ItemPointerGetBlockNumberNoCheck(&tid);
    int offset = (int)ItemPointerGetOffsetNumberNoCheck(&tid);
    // A result of -2 or lower ends the scan with an error. Anything above it is just reported, and
    // control returns so that the caller can go on to the next candidate.
    if (result <= -2)
        throw VorzoPgError("%s with ctid='(%d,%d)'::tid: %s", label, block, offset, vorzoGetError());
    POOLED_LOCAL(Array<char>, message);
    VorzoPgCommon::formatText(message, "%s with ctid='(%d,%d)'::tid: %s", label, block, offset, vorzoGetWarning());
    vorzo_pg::reportWarning("%s", message.ptr());
}

void VorzoPgSearchEngine::setItemPointer(void* result)
{
    // Valid only while the walk stands on a hit, as _fetchForNext leaves it when it returns true.
    _bufferIndex->readTidItem(_currentSection, _currentIdx, result);
}

void VorzoPgSearchEngine::_getBlockParameters(Array<char>& options)
{
    // Parameters that cannot be read or do not fit the index are the
    // option text's fault.
    vorzo_pg::withSqlState(ERRCODE_INVALID_PARAMETER_VALUE, [&] {
        vorzo_pg::parseBlockParameters(options, _bufferIndex->getSectionNumber(), _blockBegin, _blockEnd);
    });
}

// Goes on after _currentIdx, or from the first candidate when it is -1. With candidates 3, 8 and
// 20 of which 8 matches, the first call tries 3 and 8 and stops with _currentIdx at 8; the second
// tries 20, sets -1 and returns false.
bool VorzoPgSearchEngine::_fetchForNext()
{
    int position = _currentIdx == -1 ? _sectionBitset.begin() : _sectionBitset.next(_currentIdx);
    for (; position != _sectionBitset.end(); position = _sectionBitset.next(position))
    {
        // Each match may take long: a cancel ends the scan between them.
        vorzo_pg::checkForInterrupts();
        _currentIdx = position;
        if (matchTarget(_currentSection, position))
            return true;
    }
    _currentIdx = -1;
    return false;
}

// A structure stays a candidate only if it has each bit of the query's fingerprint. That rules
// structures out but proves no match, so the survivors still go through matchTarget. A query
// without bits leaves all present structures as candidates.
void VorzoPgSearchEngine::_screenSection()
{
    VorzoPgFpData& query = _queryFpData.ref();
    _bufferIndex->getSectionBitset(_currentSection, _sectionBitset);
    // Stops at the first query bit after which no candidate is left.
    for (int i = query.bitBegin(); i != query.bitEnd() && _sectionBitset.hasBits(); i = query.bitNext(i))
        _bufferIndex->andWithBitset(_currentSection, query.getBit(i), _sectionBitset);
}

bool VorzoPgSearchEngine::_searchNextSub(void* result)
{
    if (_pipeline.get() != nullptr)
        return _searchNextParallel(result);
    profilingTimerStart(timer, "vorzo_pg.search_sub");
    _queryFpData.ref();
    // The last call returned a hit from this section, and _sectionBitset still holds its
    // candidates, so the walk resumes there without screening again.
    if (_fetchFound)
    {
        if (_fetchForNext())
        {
            setItemPointer(result);
            return true;
        }
        _fetchFound = false;
        // The section is used up. Without this step the loop below would screen it again from its
        // start and return its hits a second time.
        _currentSection++;
    }
    if (_currentSection < 0)
        _currentSection = _blockBegin;
    profilingTimerStart(fp_timer, "vorzo_pg.search_fp");
    for (; _currentSection < _blockEnd; _currentSection++)
    {
        vorzo_pg::checkForInterrupts();
        _screenSection();
        _currentIdx = -1;
        if (_sectionBitset.hasBits() && _fetchForNext())
        {
            profilingTimerStop(fp_timer);
            setItemPointer(result);
            _fetchFound = true;
            return true;
        }
    }
    // _currentSection has reached _blockEnd and _fetchFound is false, so further calls end here
    // too until a new query is prepared.
    return false;
}

bool VorzoPgSearchEngine::_searchNextCursor(void* result)
{
    if (_pipeline.get() != nullptr)
        return _searchNextParallel(result);
    profilingTimerStart(timer, "vorzo_pg.search_cursor");
    // The cursor is freed when its rows run out, so this flag has to stop a later call before it
    // reaches for the cursor.
    if (_cursorDone)
        return false;
    VorzoPgCursor& cursor = _searchCursor.ref();
    ItemPointerData id;
    for (;;)
    {
        vorzo_pg::checkForInterrupts();
        bool row;
        {
            // The braces end the owner's rights right after the row is fetched; the match below
            // runs as the calling user again.
            VorzoPgOwnerScope owner(_bufferIndex->getIndexPtr(), false);
            row = cursor.next();
        }
        if (!row)
        {
            _searchCursor.free();
            _cursorDone = true;
            return false;
        }
        cursor.getId(1, &id);
        // The shadow table's rows may still name a structure that the index marks removed; it is
        // dropped before the costly match.
        if (_bufferIndex->isStructureRemoved(&id))
            continue;
        if (!matchTarget(&id))
            continue;
        // The row's id is a place in the index; the heap tuple id the scan must return is stored
        // at that place.
        _bufferIndex->readTidItem(&id, result);
        return true;
    }
}

void VorzoPgSearchEngine::_openCursor(const VorzoPgBoundStatement& statement)
{
    // A rescan may come while the previous cursor is still open, or after it ran out, so both the
    // cursor and the end flag are reset.
    _searchCursor.free();
    _cursorDone = false;
    VorzoPgOwnerScope owner(_bufferIndex->getIndexPtr());
    _searchCursor.reset(new VorzoPgCursor(statement));
}

int VorzoPgSearchEngine::_scanThreads()
{
    int value = 1;
    if (vorzoGetConfigInt("nthreads", &value) < 1)
        throw VorzoPgError("search engine: can not read the setting nthreads: %s", vorzoGetError());
    return value;
}

void VorzoPgSearchEngine::_startParallel(bool cursor_road, bool reaction, const char* label)
{
    // Leaving _pipeline empty is what keeps _searchNextSub and _searchNextCursor on the
    // one-at-a-time road. An earlier pipeline is already gone, provided the base
    // prepareQuerySearch ran first.
    if (_scanThreads() == 1)
        return;
    // Set before the pipeline is made, because it is given this engine and draws its candidates
    // through nextCandidate, which reads both flags.
    _parallelCursor = cursor_road;
    _sectionScreened = false;
    _pipeline.reset(new VorzoPgMatchPipeline(*this, reaction, _sessionId, label));
}

bool VorzoPgSearchEngine::_searchNextParallel(void* result)
{
    profilingTimerStart(timer, "vorzo_pg.search_parallel");
    int section = 0, position = 0;
    if (!_pipeline->next(section, position))
        return false;
    // The place comes from the pipeline and not from _currentSection and _currentIdx: those belong
    // to the supply of candidates, which runs ahead of the hits while batches fill. setItemPointer
    // would therefore name the wrong row.
    _bufferIndex->readTidItem(section, position, result);
    return true;
}

// Supplies candidates one per call without matching them, and keeps its place in the same members
// as the one-at-a-time walk. With candidates 3 and 8 in section 2, the calls give (2,3) and (2,8),
// and the next one moves on to section 3.
bool VorzoPgSearchEngine::nextCandidate(int& section, int& position)
{
    if (_parallelCursor)
    {
        if (_cursorDone)
            return false;
        ItemPointerData id;
        for (;;)
        {
            bool row;
            {
                VorzoPgOwnerScope owner(_bufferIndex->getIndexPtr(), false);
                row = _searchCursor.ref().next();
            }
            if (!row)
            {
                _searchCursor.free();
                _cursorDone = true;
                return false;
            }
            _searchCursor->getId(1, &id);
            if (_bufferIndex->isStructureRemoved(&id))
                continue;
            section = (int)ItemPointerGetBlockNumberNoCheck(&id);
            position = (int)ItemPointerGetOffsetNumberNoCheck(&id);
            return true;
        }
    }
    if (_currentSection < 0)
        _currentSection = _blockBegin;
    // Leaving a section clears _sectionScreened together with the step, so the next section gets a
    // bitset of its own.
    for (; _currentSection < _blockEnd; _currentSection++, _sectionScreened = false)
    {
        // Screening happens once per section; later calls for the same section go on in the bitset
        // kept from the first.
        if (!_sectionScreened)
        {
            vorzo_pg::checkForInterrupts();
            _screenSection();
            _sectionScreened = true;
            _currentIdx = -1;
        }
        if (!_sectionBitset.hasBits())
            continue;
        int next = _currentIdx == -1 ? _sectionBitset.begin() : _sectionBitset.next(_currentIdx);
        if (next == _sectionBitset.end())
            continue;
        _currentIdx = next;
        section = _currentSection;
        position = next;
        return true;
    }
    return false;
}

int VorzoPgSearchEngine::_keyCount(void* scan)
{
    return ((IndexScanDesc)scan)->numberOfKeys;
}

int VorzoPgSearchEngine::_keyStrategy(void* scan, int key)
{
    return ((IndexScanDesc)scan)->keyData[key].sk_strategy;
}

VorzoPgSearchEngine::Datum VorzoPgSearchEngine::_keyArgument(void* scan, int key)
{
    return ((IndexScanDesc)scan)->keyData[key].sk_argument;
}

bool VorzoPgSearchEngine::_anyKeyNull(void* scan)
{
    IndexScanDesc desc = (IndexScanDesc)scan;
    for (int i = 0; i < desc->numberOfKeys; i++)
        if (desc->keyData[i].sk_flags & SK_ISNULL)
            return true;
    return false;
}

namespace
{
// Carries the input and the results of the guarded read. It is plain data, so a server error that
// jumps out of the read skips no destructor. Only the first columns - 2 bounds are filled, and the
// two strings are server allocations that freeFields releases.
struct CompositeRead
{
    Datum value;
    int columns;
    float bounds[2];
    bool bound_null[2];
    char* query;
    char* options;
};

// Plain server calls only: a server error jumps out of here.
void readCompositeFields(void* p)
{
    CompositeRead* read = (CompositeRead*)p;
    HeapTupleHeader header = DatumGetHeapTupleHeader(read->value);
    TupleDesc desc = lookup_rowtype_tupdesc(HeapTupleHeaderGetTypeId(header), HeapTupleHeaderGetTypMod(header));
    if (desc->natts != read->columns)
    {
        // Copied out first, because the descriptor must be released before elog, which does not
        // return, and may not be read after its release.
        int natts = desc->natts;
        ReleaseTupleDesc(desc);
        elog(ERROR, "internal error: expecting %s columns in query but was %d", read->columns == 2 ? "two" : "four",
             natts);
    }
    // heap_deform_tuple wants a full tuple, so the composite's header is wrapped in one on the
    // stack, with no table and no tuple id of its own.
    HeapTupleData tuple;
    tuple.t_len = HeapTupleHeaderGetDatumLength(header);
    ItemPointerSetInvalid(&tuple.t_self);
    tuple.t_tableOid = InvalidOid;
    tuple.t_data = header;
    Datum* values = (Datum*)palloc(sizeof(Datum) * read->columns);
    bool* nulls = (bool*)palloc(sizeof(bool) * read->columns);
    heap_deform_tuple(&tuple, desc, values, nulls);
    // The last two columns are the query and the options, and what comes before them are float4
    // bounds. With two columns this is 0 and the loop does nothing; with four, columns 0 and 1 are
    // bounds, 2 is the query and 3 the options.
    int first_text = read->columns - 2;
    for (int i = 0; i < first_text; i++)
    {
        read->bound_null[i] = nulls[i];
        read->bounds[i] = nulls[i] ? 0 : DatumGetFloat4(values[i]);
    }
    // A null pointer marks SQL NULL and keeps it apart from an empty query text. The strings are
    // copies, so they outlive the release of the descriptor.
    read->query = nulls[first_text] ? NULL : TextDatumGetCString(values[first_text]);
    read->options = nulls[first_text + 1] ? NULL : TextDatumGetCString(values[first_text + 1]);
    pfree(values);
    pfree(nulls);
    ReleaseTupleDesc(desc);
}

void freeFields(void* p)
{
    CompositeRead* read = (CompositeRead*)p;
    if (read->query != NULL)
        pfree(read->query);
    if (read->options != NULL)
        pfree(read->options);
}
} // namespace

bool VorzoPgSearchEngine::_readComposite(Datum value, int columns, float* bounds, Array<char>& query,
                                         Array<char>& options, Array<char>& message, bool& failed)
{
    CompositeRead read;
    read.value = value;
    read.columns = columns;
    read.bounds[0] = read.bounds[1] = 0;
    read.bound_null[0] = read.bound_null[1] = false;
    read.query = nullptr;
    read.options = nullptr;
    message.reserve(vorzo_pg::GUARD_MESSAGE_SIZE);
    int code = 0;
    failed = !vorzo_pg::runGuarded(readCompositeFields, &read, message, code);
    if (failed)
        return false;
    // Noted before the strings are freed. An empty but non-NULL query still counts as a query.
    bool have_query = read.query != nullptr;
    query.readString(have_query ? read.query : "", true);
    options.readString(read.options != nullptr ? read.options : "", true);
    // Runs zero times for two columns, so a caller reading (query, options) may pass null for
    // bounds, as _setUpScreenedSearch does. For four columns, a NULL bound gives false just as a
    // NULL query does.
    for (int i = 0; i < columns - 2; i++)
    {
        bounds[i] = read.bounds[i];
        if (read.bound_null[i])
            have_query = false;
    }
    POOLED_LOCAL(Array<char>, free_message);
    free_message.reserve(vorzo_pg::GUARD_MESSAGE_SIZE);
    // The strings go back to the server only after query and options hold their own copies. pfree
    // is a server call too, so it also runs under the guard.
    vorzo_pg::runGuarded(freeFields, &read, free_message, code);
    return have_query;
}
