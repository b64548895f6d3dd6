// The SQLSTATEs of the kinds of core failures.
#include "pg_core/vorzo_pg_core_failure.h"

#include "pg_am/pg_vorzo_server.h"
#include "search_core/vorzo_core_c.h"

namespace vorzo_pg
{

// coreFailure puts the result into the error it returns, so a core call that met a missing file
// leaves as 58P01.
int coreFailureCode()
{
    switch (vorzoGetErrorKind())
    {
    case VORZO_ERROR_INPUT:
        return ERRCODE_INVALID_TEXT_REPRESENTATION;
    case VORZO_ERROR_OPTION:
        return ERRCODE_INVALID_PARAMETER_VALUE;
    case VORZO_ERROR_NO_FILE:
        return ERRCODE_UNDEFINED_FILE;
    case VORZO_ERROR_NOT_A_FILE:
        return ERRCODE_WRONG_OBJECT_TYPE;
    case VORZO_ERROR_NO_ACCESS:
        return ERRCODE_INSUFFICIENT_PRIVILEGE;
    // A kind without a case of its own ends here and is reported as internal.
    default:
        return 0;
    }
}

} // namespace vorzo_pg
