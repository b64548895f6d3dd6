// Session, configuration and frame functions of the core's C interface.
#include "search_core/vorzo_core_c.h"

extern "C" const char* vorzoGetVersion(void)
{
    return VORZO_RELEASE_STRING;
}
