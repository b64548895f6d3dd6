// The access method's callbacks end a failure through the entry frame.
#include "pg_am/pg_vorzo_am.h"

namespace vorzo_pg
{

void raiseAmFailure(const AmFailure& failure, const char* entry)
{
    // The frame reports a pending cancel as the server does.
    raiseEntryError(failure, entry);
}

} // namespace vorzo_pg
