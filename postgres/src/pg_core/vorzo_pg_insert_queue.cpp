// VorzoPgInsertQueue: the rows held per index file, the statement depth
// that allows holding them, and their insert through the driver.
#include "pg_core/vorzo_pg_insert_queue.h"

#include <cstring>

#include "base/array.h"
#include "base/obj_array.h"
#include "base/ptr_array.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_core/vorzo_pg_build.h"

using namespace tarvic;
using vorzo_pg::guarded;

namespace
{
struct HeldRow
{
    uint16_t tid[3];
    unsigned int subtransaction;
    int offset;
    int length;
};

// The rows held for one file of one index; the file's configuration says
// once whether its rows may be held.
struct Queue
{
    unsigned int relation = 0;
    unsigned int file = 0;
    bool decided = false;
    bool holds = false;
    Array<HeldRow> rows;
    Array<char> bytes;
};

struct State
{
    PtrArray<Queue> queues;
    int depth = 0;
    // The start of the statement that loaded the library.
    long long loadingStatement = 0;
    bool loaded = false;
    bool flushing = false;
    int held = 0;
    // The depth at the begin of each open subtransaction.
    Array<int> depths;
};

// Made on first use: nothing runs in a static initializer.
State* state = nullptr;

State& current()
{
    if (state == nullptr)
        state = new State();
    return *state;
}

Queue* find(unsigned int relation, unsigned int file, bool make)
{
    State& s = current();
    for (int i = 0; i < s.queues.size(); i++)
    {
        Queue* q = s.queues[i];
        if (q->relation != relation)
            continue;
        if (q->file == file)
            return q;
        // Another file of the relation: a rebuild, whose rows are gone
        // with the old file.
        s.held -= q->rows.size();
        s.queues.remove(i);
        break;
    }
    if (!make)
        return nullptr;
    Queue* q = s.queues.add(new Queue());
    q->relation = relation;
    q->file = file;
    return q;
}

void forget(Queue& q)
{
    current().held -= q.rows.size();
    q.rows.clear();
    q.bytes.clear();
}

// The statement's flag that no rows are held while some are inserted (the
// insert runs statements of its own).
struct Flushing
{
    Flushing()
    {
        current().flushing = true;
    }
    ~Flushing()
    {
        current().flushing = false;
    }
};

void insertHeld(Queue& q, void* indexRelation)
{
    if (q.rows.size() == 0)
        return;
    ObjArray<VorzoPgBuildEngine::StructCache> rows;
    for (int i = 0; i < q.rows.size(); i++)
    {
        VorzoPgBuildEngine::StructCache& row = rows.push();
        memcpy(row.tid, q.rows[i].tid, sizeof(row.tid));
        row.text.reset(new VorzoPgText());
        row.text->initFromBuffer(q.bytes.ptr() + q.rows[i].offset, q.rows[i].length);
    }
    // Taken out before they are inserted: rows whose insert fails fail
    // their statement, and are not inserted again.
    forget(q);
    Flushing flushing;
    VorzoPgBuild driver(indexRelation, nullptr, nullptr, false);
    driver.insertStructures(rows);
    driver.close();
}
} // namespace

namespace VorzoPgInsertQueue
{

bool hold(void* indexRelation, const void* tid, uintptr_t value)
{
    State& s = current();
    if (s.flushing)
        return false;
    if (s.depth <= 0)
    {
        bool loading = false;
        guarded<VorzoPgError>([&] { loading = s.loaded && GetCurrentStatementStartTimestamp() == s.loadingStatement; },
                              "internal error: can not hold a row: %s");
        if (!loading)
            return false;
    }
    Relation index = (Relation)indexRelation;
    Queue* q = find(RelationGetRelid(index), index->rd_node.relNode, true);
    if (!q->decided)
    {
        Flushing flushing;
        VorzoPgBuild driver(indexRelation, nullptr, nullptr, false);
        q->holds = driver.holdsRows();
        q->decided = true;
    }
    if (!q->holds)
        return false;
    VorzoPgText text(value);
    int length = 0;
    const char* bytes = text.getText(length);
    HeldRow& row = q->rows.push();
    memcpy(row.tid, tid, sizeof(row.tid));
    guarded<VorzoPgError>([&] { row.subtransaction = GetCurrentSubTransactionId(); },
                          "internal error: can not hold a row: %s");
    row.offset = q->bytes.size();
    row.length = length;
    if (length > 0)
        q->bytes.concat(bytes, length);
    s.held++;
    if (q->rows.size() >= MAX_ROWS || q->bytes.size() >= MAX_BYTES)
        insertHeld(*q, indexRelation);
    return true;
}

void flush(void* indexRelation)
{
    if (state == nullptr || state->held == 0 || state->flushing)
        return;
    Relation index = (Relation)indexRelation;
    Queue* q = find(RelationGetRelid(index), index->rd_node.relNode, false);
    if (q != nullptr)
        insertHeld(*q, indexRelation);
}

void flushAll()
{
    if (state == nullptr || state->held == 0 || state->flushing)
        return;
    for (int i = 0; i < state->queues.size(); i++)
    {
        Queue& q = *state->queues[i];
        if (q.rows.size() == 0)
            continue;
        Relation index = nullptr;
        guarded<VorzoPgError>([&] { index = try_relation_open((Oid)q.relation, RowExclusiveLock); },
                              "internal error: can not open an index: %s");
        // An index dropped, or rebuilt into another file, took its rows'
        // table rows with it.
        if (index == nullptr || index->rd_node.relNode != q.file)
        {
            forget(q);
            if (index != nullptr)
                guarded<VorzoPgError>([&] { relation_close(index, NoLock); }, "internal error: can not close an index: %s");
            continue;
        }
        try
        {
            insertHeld(q, index);
        }
        catch (...)
        {
            guarded<VorzoPgError>([&] { relation_close(index, NoLock); }, "internal error: can not close an index: %s");
            throw;
        }
        guarded<VorzoPgError>([&] { relation_close(index, NoLock); }, "internal error: can not close an index: %s");
    }
}

void libraryLoaded()
{
    State& s = current();
    s.loadingStatement = GetCurrentStatementStartTimestamp();
    s.loaded = true;
}

bool anyHeldOutside()
{
    return state != nullptr && state->held > 0 && state->depth == 0;
}

void statementBegin()
{
    current().depth++;
}

void statementEnd()
{
    State& s = current();
    if (s.depth > 0)
        s.depth--;
}

void dropAll()
{
    if (state == nullptr)
        return;
    state->queues.clear();
    state->held = 0;
    state->depth = 0;
    state->flushing = false;
    state->depths.clear();
}

void dropFromSubtransaction(unsigned int subtransaction)
{
    if (state == nullptr)
        return;
    // Rows of the subtransaction and of those it began are dropped; the
    // bytes of those kept stay where they are.
    for (int i = 0; i < state->queues.size(); i++)
    {
        Queue& q = *state->queues[i];
        int kept = 0;
        for (int k = 0; k < q.rows.size(); k++)
            if (q.rows[k].subtransaction < subtransaction)
                q.rows[kept++] = q.rows[k];
        state->held -= q.rows.size() - kept;
        q.rows.resize(kept);
    }
}

void subtransactionBegin()
{
    State& s = current();
    s.depths.push(s.depth);
}

void subtransactionAbort()
{
    State& s = current();
    s.flushing = false;
    if (s.depths.size() > 0)
        s.depth = s.depths.pop();
}

void subtransactionCommit()
{
    State& s = current();
    if (s.depths.size() > 0)
        s.depths.pop();
}

bool anyHeld()
{
    return state != nullptr && state->held > 0;
}

} // namespace VorzoPgInsertQueue
