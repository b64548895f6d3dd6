// VorzoPgInsertQueue: the rows that one statement (a COPY, a multi-row
// INSERT or UPDATE) inserts into a molecule index, held back until the
// statement ends, or until a few thousand wait, and then prepared together
// on the core's worker threads and stored in the order they came. A single
// insert cannot use the workers; a statement of many rows can.
//
// Rows are held back only inside a statement whose end the library sees:
// the statement hooks (installed when the library loads) mark its begin
// and end, and its end inserts every row held; the statement that loads
// the library holds them until its commit. Every reader of an index in
// the backend (a scan, a statistics call, VACUUM) first inserts the rows
// held for it, so a trigger or a function of the same statement finds
// them; the commit inserts whatever is left. Rows of a (sub)transaction
// that aborts are dropped with it: their table rows are dead. A bad row is
// reported (WARNING, or ERROR under reject_invalid_structures) when its
// record is built, inside the statement that inserted it, with the texts
// of a single insert; a cancel fails that statement.
#pragma once

#include <cstdint>

namespace VorzoPgInsertQueue
{

// Holds the row back when the statement allows it; false when it must be
// inserted at once. tid points to the row's heap tuple id, value is the
// indexed column's value.
bool hold(void* indexRelation, const void* tid, uintptr_t value);

// Inserts the rows held for the index relation.
void flush(void* indexRelation);

// Inserts every row held (at the end of a statement and before a commit).
void flushAll();

// The library was loaded by the statement now running: its hooks did not
// see it begin, so its rows are held until the commit (which, outside a
// transaction block, ends the statement), the begin of the next statement
// or a reader of the index.
void libraryLoaded();

// The statement hooks mark statements through these: a statement begins,
// ends (its rows are inserted by the caller through flushAll) or is left
// by an error.
void statementBegin();
void statementEnd();

// Rows held by an aborted (sub)transaction are dropped; called by the
// transaction callbacks.
void dropAll();
void dropFromSubtransaction(unsigned int subtransaction);
void subtransactionBegin();
void subtransactionAbort();
void subtransactionCommit();

// Whether any row is held; whether rows are held while no statement of
// the hooks runs (those of the statement that loaded the library).
bool anyHeld();
bool anyHeldOutside();

// Rows held at most before they are inserted together.
const int MAX_ROWS = 2000;
const int MAX_BYTES = 8 << 20;

} // namespace VorzoPgInsertQueue
