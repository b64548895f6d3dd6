// VorzoPgSearch: the engine made at the first use, fetches and rescans.
#include "pg_core/vorzo_pg_search.h"


#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_kolvo_search_engine.h"
#include "pg_core/vorzo_pg_sulvo_search_engine.h"

using namespace tarvic;
using vorzo_pg::guarded;

namespace
{
// A server error raised inside elog would jump over C++ destructors, which is why the call goes
// through guarded with this class's error type. The format must hold exactly one %s, as text is
// its one argument.
void debug(const char* format, const char* text)
{
    guarded<VorzoPgSearch::Error>([&] { elog(DEBUG1, format, text); }, "internal error: can not report: %s");
}
} // namespace

// Makes no engine and reads no configuration yet: _initSearch leaves that to the first next() or
// prepareRescan(), whichever comes first.
VorzoPgSearch::VorzoPgSearch(void* index_relation) : _initSearch(true), _scanDesc(nullptr), _bufferIndex(index_relation)
{
    VorzoPgWrapper name;
    debug("vorzo: search: start searching for idx '%s'", name.getRelName(RelationGetRelid((Relation)index_relation)));
    _bufferIndex.setStrategy(VorzoPgIndex::READING_STRATEGY);
}

VorzoPgSearch::~VorzoPgSearch()
{
    // The engine goes first, then the accessor with every page it holds.
    _fetchEngine.free();
}

void VorzoPgSearch::_initScanSearch()
{
    _initSearch = false;
    VorzoPgWrapper name_holder;
    Relation index = (Relation)_bufferIndex.getIndexPtr();
    const char* name = name_holder.getRelName(RelationGetRelid(index));
    Array<char> rel_name;
    rel_name.readString(name != nullptr ? name : "", true);

    VorzoPgConfig config;
    _bufferIndex.readConfigParameters(config);
    _bufferIndex.checkRecordForm(config);
    config.fillStoredDefaults();
    // The threads a scan matches with follow the index's current option
    // (ALTER INDEX ... SET (nthreads = n)), else what the build stored.
    const VorzoPgIndexOptions* options = (const VorzoPgIndexOptions*)index->rd_options;
    // Zero is a real choice here and overrides the stored value; a negative option leaves it
    // alone. With 4 stored and the option at 0, the engine gets 0. The override has to come after
    // the stored values are read and before the engine is made from config.
    if (options != nullptr && options->nthreads >= 0)
    {
        Array<char> threads;
        VorzoPgConfig::_toString(options->nthreads, threads);
        config.setParameter("nthreads", threads.ptr(), threads.size());
    }
    _bufferIndex.readMetaInfo();
    _bufferIndex.setStrategy(VorzoPgIndex::READING_STRATEGY);
    int type = _bufferIndex.getIndexType();
    if (type == 1)
        _fetchEngine.reset(new SulvoPgSearchEngine(config, rel_name.ptr()));
    else if (type == 2)
        _fetchEngine.reset(new KolvoPgSearchEngine(config, rel_name.ptr()));
    else
        throw Error("unknown index type %d", type);
    // Uses the scan that next() or prepareRescan() stored in _scanDesc just before calling here;
    // the constructor leaves it null.
    _fetchEngine->prepareQuerySearch(_bufferIndex, _scanDesc);
    _fetchEngine->loadDictionary(_bufferIndex);
}

bool VorzoPgSearch::next(void* scan, void* result)
{
    _scanDesc = scan;
    if (_initSearch)
        _initScanSearch();
    return _fetchEngine->searchNext(result);
}

void VorzoPgSearch::prepareRescan(void* scan)
{
    _scanDesc = scan;
    // The first-time set-up already prepares the query, so it is not prepared twice. Later rescans
    // keep the engine, with its session and dictionary, and replace just the query.
    if (_initSearch)
        _initScanSearch();
    else
        _fetchEngine->prepareQuerySearch(_bufferIndex, scan);
}
