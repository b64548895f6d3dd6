// The core's calls that the index engines make: sessions, configuration,
// the index session, parallel indexing, molecule and reaction records and
// the search calls.
#pragma once

#include "search_core/kolvo_core_c.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/vorzo_core_c.h"
