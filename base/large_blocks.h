// The count of large blocks the toolkit's arrays have taken, by which the
// end of a call tells whether it worked on a large structure and should give
// its scratch back rather than keep it for the next call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvic
{

// A block of this many bytes or more counts as large: far beyond what the
// arrays of a structure of a few hundred atoms take, reached by those of one
// of thousands of atoms or by a text of hundreds of kilobytes.
const uint64_t LARGE_BLOCK_BYTES = uint64_t(256) << 10;

// std::realloc, counting the block when it is large. Not inline, so that the
// arrays' growth, inlined everywhere, stays as small as a plain call.
void* reallocBlock(void* block, size_t bytes) noexcept;

// The large blocks taken so far in the process; it only grows, so that a
// caller compares it with the figure it read before its work.
uint64_t largeBlockCount() noexcept;

// While one lives, the large blocks its thread takes are not counted. For
// storage whose size the index's format bounds, whatever the structures:
// the compression dictionary, its tables and the copies of its stored form,
// and the arrays of one entry per structure of a section. Such blocks are
// no sign of a large structure, and giving back the rest after every index
// scan would cost each scan far more than it saves. Scopes nest.
class UncountedLargeBlocks
{
public:
    UncountedLargeBlocks() noexcept;
    ~UncountedLargeBlocks();

    UncountedLargeBlocks(const UncountedLargeBlocks&) = delete;
    UncountedLargeBlocks& operator=(const UncountedLargeBlocks&) = delete;
};

} // namespace tarvic
