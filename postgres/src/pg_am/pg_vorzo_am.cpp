// The access method's callbacks end a failure through the entry frame.
#include "pg_am/pg_vorzo_am.h"

namespace vorzo_pg
{

void raiseAmFailure(const AmFailure& failure, const char* entry)
{
    // A cancel that stopped the work is the server's to report.
    CHECK_FOR_INTERRUPTS();
    raiseEntryError(failure, entry);
}

} // namespace vorzo_pg
