// The reaction variant of the parallel indexer.
#include "search_core/kolvo_indexing_dispatcher.h"

#include "search_core/kolvo_structure_errors.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

void KolvoIndexingCommandResult::clear()
{
    IndexingCommandResult::clear();
    _indices.clear();
}

// Adds records until entry i exists: with two present, asking for entry 4 adds three.
VorzoIndex& KolvoIndexingCommandResult::getIndex(int i)
{
    while (_indices.size() <= i)
        _indices.push();
    return _indices[i];
}

// Results in arrival order, workers under the creating session's id.
KolvoIndexingDispatcher::KolvoIndexingDispatcher(VorzoCore& core) : IndexingDispatcher(core, 0, true, BATCH_SIZE)
{
}

OsCommandResult* KolvoIndexingDispatcher::_allocateResult()
{
    return new KolvoIndexingCommandResult();
}

void KolvoIndexingDispatcher::_exposeCurrentResult(int index, IndexingCommandResult& result)
{
    // The cast holds because _allocateResult creates no other result type.
    KolvoIndexingCommandResult& reactions = static_cast<KolvoIndexingCommandResult&>(result);
    // The session now points into this result, so the record is readable only while the result
    // lives and is not cleared. The id is set with it, so that kolvoIndexReadPreparedReaction
    // returns a matching pair.
    _core->prepared_kolvo_index = &reactions._indices[index];
    _core->index_record_data_id = reactions._valid_ids[index];
}

RecordErrorTest KolvoIndexingDispatcher::_recordErrorTest() const
{
    // The same test as in the single-record call, so both ways of indexing class an error alike.
    return isReactionRecordError;
}

} // namespace vorzo_core
