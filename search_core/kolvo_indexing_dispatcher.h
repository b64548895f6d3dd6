// The reaction variant of the parallel indexer: results that hold reaction
// records, handed back as the session's current reaction record.
#pragma once

#include "base/reusable_obj_array.h"
#include "search_core/indexing_dispatcher.h"
#include "search_core/kolvo_index.h"

namespace vorzo_core
{

class KolvoIndexingCommandResult : public IndexingCommandResult
{
public:
    void clear() override;
    VorzoIndex& getIndex(int i) override;

    // Record k belongs to entry k of _valid_ids.
    tarvic::ReusableObjArray<KolvoIndex> _indices;
};

class KolvoIndexingDispatcher : public IndexingDispatcher
{
public:
    static const int BATCH_SIZE = 30;

    explicit KolvoIndexingDispatcher(VorzoCore& core);

protected:
    tarvic::OsCommandResult* _allocateResult() override;
    void _exposeCurrentResult(int index, IndexingCommandResult& result) override;
    RecordErrorTest _recordErrorTest() const override;
};

} // namespace vorzo_core
