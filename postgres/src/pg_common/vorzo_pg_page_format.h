// Checks of the index page format, which comes from disk: where a page's
// single tuple and its data lie. Calls no server function.
#pragma once

namespace vorzo_pg
{

const int PAGE_SIZE = 8192;
const int PAGE_HEADER_SIZE = 24;

// The offset in the page of the data of its first tuple and, in length, the
// data's size. Raises VorzoPgBuffer::Error when the line pointer or the
// tuple lies outside the page, or the page holds no tuple (length -8).
int tupleDataOffset(const char* page, int block, int& length);

} // namespace vorzo_pg
