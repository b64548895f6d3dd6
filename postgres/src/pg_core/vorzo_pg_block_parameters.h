// The block parameters of a screened scan's option text: "B_ID n" alone, or
// "B_ID n B_COUNT m;" before the options, restrict the scan to a share of
// the index's sections, so that a client can run one query as m scans in
// parallel. Calls no server function.
#pragma once

#include "base/array.h"

namespace vorzo_pg
{

// Reads and removes the block parameters of options (a zero-terminated
// text) for an index of section_count sections and narrows [begin, end)
// to the chosen share; a text without them is left as it is. Errors are
// VorzoPgError, or the reader's error for a key without an integer.
void parseBlockParameters(tarvic::Array<char>& options, int section_count, int& begin, int& end);

} // namespace vorzo_pg
