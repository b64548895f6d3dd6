// SulvoPgSearchEngine: similarity scans. Per section, the stored bit counts
// and the fingerprint slices give every present structure's number of bits
// in common with the query; the core turns each bit count into the least
// and greatest number of common bits that keep the score within the
// bounds, and the structures within their own bounds are the hits.
#include <cmath>

#include "base/large_blocks.h"
#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_core_calls.h"
#include "pg_core/vorzo_pg_index.h"
#include "pg_core/vorzo_pg_interrupts.h"
#include "pg_core/vorzo_pg_sulvo_search_engine.h"

using namespace tarvic;

void SulvoPgSearchEngine::checkSimBounds(float min_bound, float max_bound)
{
    // A NaN compares false both ways: it is refused like a crossed range.
    if (!(min_bound <= max_bound))
    {
        Error error("min bound %f can not be greater then max bound %f", min_bound, max_bound);
        error.setCode(ERRCODE_INVALID_PARAMETER_VALUE);
        throw error;
    }
}

void SulvoPgSearchEngine::_prepareSimSearch(void* scan)
{
    POOLED_LOCAL(Array<char>, search_type);
    POOLED_LOCAL(Array<char>, query);
    POOLED_LOCAL(Array<char>, options);
    VorzoPgCommon::getSearchTypeString(SIM, search_type, true);
    int keys = _keyCount(scan);
    if (keys != 1)
        throw VorzoPgError("molecule search engine: unsupported condition number '%d': if you want to search several "
                           "queries please use 'matchSim'  for a secondary condition",
                           keys);
    float min_bound = 0, max_bound = 0;
    if (!_getScanQueries(_keyArgument(scan, 0), min_bound, max_bound, query, options))
    {
        _noRows = true;
        return;
    }
    // The bounds first, as the row-by-row match checks them before it reads
    // the query: both plans fail alike on a bad range with a bad query.
    checkSimBounds(min_bound, max_bound);
    _getBlockParameters(options);
    if (sulvoSetupMatch(search_type.ptr(), query.ptr(), options.ptr()) < 1)
        throw vorzo_pg::coreFailure(
            VorzoPgError("%s: %s", "molecule search engine: can not set sim search context", vorzoGetError()));
    _simMin = min_bound;
    _simMax = max_bound;
    if (sulvoSimilaritySetMinMaxBounds(min_bound, max_bound) < 1)
        throw VorzoPgError("%s: %s", "molecule search engine: can not get similarity min max bounds", vorzoGetError());
    _setQueryFingerprint("molecule search engine: can not get query fingerprint", sulvoGetQueryFingerprint);
    _readNeedCoords();
    _startParallel(false, false, "molecule search engine: error while matching binary target");
}

void SulvoPgSearchEngine::_screenSection()
{
    if (_searchType != SIM)
    {
        VorzoPgSearchEngine::_screenSection();
        return;
    }
    VorzoPgFpData& query = _queryFpData.ref();
    _bufferIndex->getSectionBitset(_currentSection, _sectionBitset);
    int query_bits = query.bitEnd() - query.bitBegin();
    // A query without bits has no hits at all.
    if (query_bits == 0)
    {
        _sectionBitset.zeroFill();
        return;
    }
    int remaining = _sectionBitset.bitsNumber();
    if (remaining == 0)
        return;
    // Arrays of one entry per structure of the section, the core's bounds
    // among them: their size is bounded by the section's, whatever the
    // structures, and no sign of a large one.
    UncountedLargeBlocks uncounted;
    POOLED_LOCAL(Array<int>, bits_count);
    POOLED_LOCAL(Array<int>, common_ones);
    VorzoPgExternalBitset slice(vorzo_pg::SECTION_STRUCTURES);
    _bufferIndex->getSectionBitsCount(_currentSection, bits_count);
    int* lower = nullptr;
    int* upper = nullptr;
    if (sulvoSimilarityGetBitMinMaxBoundsArray(bits_count.size(), bits_count.ptr(), &lower, &upper) < 1)
        throw VorzoPgError("%s: %s", "molecule search engine: error while getting similarity bounds array",
                           vorzoGetError());
    common_ones.clear_resize(bits_count.size());
    common_ones.zerofill();
    // The core's integer bounds come from a float quotient that can round a
    // score exactly at a bound to the wrong side: a count one bit outside
    // them stays a candidate, and its score decides (_matchSimBorder).
    auto low = [&](int s) { return (long long)lower[s] - 1; };
    auto high = [&](int s) { return (long long)upper[s] + 1; };
    int handled = 0;
    for (int i = query.bitBegin(); i != query.bitEnd() && remaining > 0; i = query.bitNext(i))
    {
        slice.copy(_sectionBitset);
        _bufferIndex->andWithBitset(_currentSection, query.getBit(i), slice);
        for (int s = slice.begin(); s != slice.end() && remaining > 0; s = slice.next(s))
        {
            if (s >= common_ones.size())
                throw VorzoPgError("internal error: structure %d of section %d has no bit count", s, _currentSection);
            common_ones[s]++;
            // handled does not count this bit yet: one common bit more than
            // the rest of the query could give is let through here, and the
            // final pass is exact.
            if (common_ones[s] > high(s) || (long long)common_ones[s] + query_bits - handled < low(s))
            {
                _sectionBitset.reset(s);
                remaining--;
            }
        }
        handled++;
    }
    _simBorder.clear_resize(bits_count.size());
    _simBorder.zerofill();
    for (int s = _sectionBitset.begin(); s != _sectionBitset.end() && remaining > 0; s = _sectionBitset.next(s))
    {
        if (s >= common_ones.size())
            throw VorzoPgError("internal error: structure %d of section %d has no bit count", s, _currentSection);
        if (common_ones[s] > high(s) || common_ones[s] < low(s))
        {
            _sectionBitset.reset(s);
            remaining--;
        }
        else if (common_ones[s] > upper[s] || common_ones[s] < lower[s])
            _simBorder[s] = 1;
    }
}

bool SulvoPgSearchEngine::_searchNextSim(void* result)
{
    if (_pipeline.get() != nullptr)
        return _searchNextParallel(result);
    profilingTimerStart(timer, "sulvo_pg.search_sim");
    if (_fetchFound)
    {
        if (_fetchForNext())
        {
            setItemPointer(result);
            return true;
        }
        _fetchFound = false;
        _currentSection++;
    }
    if (_currentSection < 0)
        _currentSection = _blockBegin;
    for (; _currentSection < _blockEnd; _currentSection++)
    {
        vorzo_pg::checkForInterrupts();
        _currentIdx = -1;
        _screenSection();
        if (_sectionBitset.hasBits() && _fetchForNext())
        {
            profilingTimerStop(timer);
            setItemPointer(result);
            _fetchFound = true;
            return true;
        }
    }
    return false;
}
