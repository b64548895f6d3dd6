// The progress report of an index build in the server's view of running
// CREATE INDEX and REINDEX commands: the index's own phases and the count
// of rows done. The heap scan reports its blocks itself.
#pragma once

#include <cstdint>

namespace vorzo_pg
{

// The index's own phases, shown as "building index: <name>"; the server
// reports phase 1 ("initializing") before the build starts.
enum BuildPhase
{
    PHASE_INITIALIZING = 1,
    PHASE_BUILDING_RECORDS = 2,
    PHASE_INDEXING_SHADOW_TABLES = 3,
};

// The name of a phase, or null for a number that names none.
const char* buildPhaseName(int64_t phase);

// Calls of the server's reporting routines, which write to this backend's
// own status slot and cannot fail.
void reportBuildPhase(BuildPhase phase);
void reportTuplesTotal(double tuples);
void reportTuplesDone(int64_t tuples);

// Whether the index being built may be swapped in for another index when
// its build is done, as REINDEX CONCURRENTLY swaps its replacement in: the
// command this backend reports for the table says so, and without a
// report (activity tracking off) an index not yet valid may be one.
bool buildMayBeSwapped(unsigned int heap, bool indexValid);

// The progress report of this backend, kept across statements that start
// and end a report of their own (a CREATE INDEX on a shadow table run
// through SPI) and put back after them.
class ProgressKeeper
{
public:
    ProgressKeeper();
    // Starts the kept report again with every value it had.
    void restore();

private:
    int _command;
    unsigned int _target;
    int64_t _params[20];
};

} // namespace vorzo_pg
