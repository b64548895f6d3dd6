// Checks of the index page format.
#include "pg_common/vorzo_pg_page_format.h"

#include <cstdint>
#include <cstring>

#include "pg_common/vorzo_pg_buffer.h"

namespace vorzo_pg
{

// Finds a page's tuple data by following the line pointer behind the page header to the tuple,
// then the tuple's own info word to its size. Each value is range-checked before it is used for
// the next read, so damaged bytes end in an Error.
int tupleDataOffset(const char* page, int block, int& length)
{
    uint32_t line_pointer;
    memcpy(&line_pointer, page + PAGE_HEADER_SIZE, 4);
    int offset = (int)(line_pointer & 0x7FFF);
    if (offset == 0)
    {
        // No item: a zero line pointer stands for a tuple of no bytes.
        length = -8;
        throw VorzoPgBuffer::Error("internal error: corrupted block %d data len is %d", block, length);
    }
    // The 8 byte tuple header must fit in the page before its info word at offset + 6 is read.
    if (offset < PAGE_HEADER_SIZE + 4 || offset > PAGE_SIZE - 8)
        throw VorzoPgBuffer::Error("internal error: corrupted block %d: tuple of %d bytes at offset %d lies outside the page",
                                   block, 0, offset);
    uint16_t info;
    memcpy(&info, page + offset + 6, 2);
    int size = info & 0x1FFF;
    if (offset + size > PAGE_SIZE)
        throw VorzoPgBuffer::Error("internal error: corrupted block %d: tuple of %d bytes at offset %d lies outside the page",
                                   block, size, offset);
    // The top bit tells of a null bitmap, which moves the data from 8 to 16. A size of 40 without
    // it gives 32 data bytes.
    int data_offset = (info & 0x8000) ? 16 : 8;
    length = size - data_offset;
    if (length < 0)
        throw VorzoPgBuffer::Error("internal error: corrupted block %d data len is %d", block, length);
    return offset + data_offset;
}

} // namespace vorzo_pg
