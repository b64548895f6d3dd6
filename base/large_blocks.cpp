// The arrays' reallocation and the process-wide count of large blocks.
#include "base/large_blocks.h"

#include <atomic>
#include <cstdlib>

namespace tarvic
{

namespace
{
// Constant-initialised: valid before any static constructor runs.
std::atomic<uint64_t> large_blocks(0);
} // namespace

void* reallocBlock(void* block, size_t bytes) noexcept
{
    void* grown = std::realloc(block, bytes);
    if (grown != nullptr && bytes >= LARGE_BLOCK_BYTES)
        large_blocks.fetch_add(1, std::memory_order_relaxed);
    return grown;
}

uint64_t largeBlockCount() noexcept
{
    return large_blocks.load(std::memory_order_relaxed);
}

} // namespace tarvic
