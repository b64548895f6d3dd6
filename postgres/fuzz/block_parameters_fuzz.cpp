// Option texts of screened scans through the block-parameter reader: the
// first two bytes choose the section count (1 to 20000), the rest is the
// text. A text either fails with a toolkit error or leaves a section range
// inside the index and an option text no longer than it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/array.h"
#include "base/exception.h"
#include "pg_core/vorzo_pg_block_parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    int sections = 1 + (int)((data[0] | (data[1] << 8)) % 20000);
    tarvic::Array<char> options;
    options.copy((const char*)data + 2, (int)size - 2);
    options.push(0);
    int length = (int)strlen(options.ptr());
    int begin = 0, end = sections;
    try
    {
        vorzo_pg::parseBlockParameters(options, sections, begin, end);
    }
    catch (tarvic::Exception&)
    {
        return 0;
    }
    if (begin < 0 || begin > end || end > sections || (int)strlen(options.ptr()) > length)
        abort();
    return 0;
}
