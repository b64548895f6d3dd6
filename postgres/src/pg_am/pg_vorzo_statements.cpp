// The statement and transaction hooks of the library: they mark the
// statements inside which inserts into a molecule index may be held back
// (executor statements and COPY), insert the rows held when a statement
// ends and before a commit, and drop those of an aborted (sub)transaction.
// Installed once per backend, when the library loads.
#include "pg_am/pg_vorzo_am.h"
#include "pg_core/vorzo_pg_insert_queue.h"

extern "C" {
#include "access/xact.h"
#include "executor/executor.h"
#include "nodes/parsenodes.h"
#include "tcop/utility.h"
#include "utils/snapmgr.h"
}

namespace
{
ExecutorStart_hook_type previous_start = nullptr;
ExecutorFinish_hook_type previous_finish = nullptr;
ExecutorEnd_hook_type previous_end = nullptr;
ProcessUtility_hook_type previous_utility = nullptr;

// Inserts the rows held; a failure is the statement's ERROR, raised once
// the library's objects are gone.
void insertHeld()
{
    if (!VorzoPgInsertQueue::anyHeld())
        return;
    vorzo_pg::AmFailure failure;
    auto body = [] { VorzoPgInsertQueue::flushAll(); };
    if (!vorzo_pg::runAmBody(body, failure))
        vorzo_pg::raiseAmFailure(failure, "vorzo_insert");
}

// A statement begins while rows of the one that loaded the library wait:
// they go in first.
void insertEarlierRows()
{
    if (VorzoPgInsertQueue::anyHeldOutside())
        insertHeld();
}

void executorStart(QueryDesc* query, int flags)
{
    insertEarlierRows();
    if (previous_start != nullptr)
        previous_start(query, flags);
    else
        standard_ExecutorStart(query, flags);
    VorzoPgInsertQueue::statementBegin();
}

// After the statement's last rows (data-modifying CTEs run to their end
// here) and its AFTER triggers, which find held rows through their scans.
void executorFinish(QueryDesc* query)
{
    if (previous_finish != nullptr)
        previous_finish(query);
    else
        standard_ExecutorFinish(query);
    insertHeld();
}

void executorEnd(QueryDesc* query)
{
    VorzoPgInsertQueue::statementEnd();
    if (previous_end != nullptr)
        previous_end(query);
    else
        standard_ExecutorEnd(query);
}

void processUtility(PlannedStmt* statement, const char* text, bool read_only, ProcessUtilityContext context,
                    ParamListInfo params, QueryEnvironment* environment, DestReceiver* destination,
                    QueryCompletion* completion)
{
    insertEarlierRows();
    bool copy = statement->utilityStmt != NULL && IsA(statement->utilityStmt, CopyStmt);
    if (copy)
        VorzoPgInsertQueue::statementBegin();
    if (previous_utility != nullptr)
        previous_utility(statement, text, read_only, context, params, environment, destination, completion);
    else
        standard_ProcessUtility(statement, text, read_only, context, params, environment, destination, completion);
    if (copy)
    {
        VorzoPgInsertQueue::statementEnd();
        insertHeld();
    }
}

// Before a commit no snapshot is active, which the shadow-table
// statements of the insert need.
void insertHeldAtCommit()
{
    if (!VorzoPgInsertQueue::anyHeld())
        return;
    bool pushed = !ActiveSnapshotSet();
    if (pushed)
        PushActiveSnapshot(GetTransactionSnapshot());
    insertHeld();
    if (pushed)
        PopActiveSnapshot();
}

void transactionEvent(XactEvent event, void*)
{
    if (event == XACT_EVENT_PRE_COMMIT || event == XACT_EVENT_PRE_PREPARE)
        insertHeldAtCommit();
    else if (event == XACT_EVENT_ABORT || event == XACT_EVENT_PARALLEL_ABORT || event == XACT_EVENT_COMMIT ||
             event == XACT_EVENT_PREPARE)
        VorzoPgInsertQueue::dropAll();
}

void subtransactionEvent(SubXactEvent event, SubTransactionId subtransaction, SubTransactionId, void*)
{
    if (event == SUBXACT_EVENT_START_SUB)
        VorzoPgInsertQueue::subtransactionBegin();
    else if (event == SUBXACT_EVENT_COMMIT_SUB)
        VorzoPgInsertQueue::subtransactionCommit();
    else if (event == SUBXACT_EVENT_ABORT_SUB)
    {
        VorzoPgInsertQueue::dropFromSubtransaction(subtransaction);
        VorzoPgInsertQueue::subtransactionAbort();
    }
}
} // namespace

namespace vorzo_pg
{

void installStatementHooks()
{
    VorzoPgInsertQueue::libraryLoaded();
    previous_start = ExecutorStart_hook;
    ExecutorStart_hook = executorStart;
    previous_finish = ExecutorFinish_hook;
    ExecutorFinish_hook = executorFinish;
    previous_end = ExecutorEnd_hook;
    ExecutorEnd_hook = executorEnd;
    previous_utility = ProcessUtility_hook;
    ProcessUtility_hook = processUtility;
    RegisterXactCallback(transactionEvent, NULL);
    RegisterSubXactCallback(subtransactionEvent, NULL);
}

} // namespace vorzo_pg
