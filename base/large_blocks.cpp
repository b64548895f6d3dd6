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
// The calling thread's open UncountedLargeBlocks scopes; constant-initialised
// as well.
thread_local int uncounted_scopes = 0;
} // namespace

void* reallocBlock(void* block, size_t bytes) noexcept
{
    void* grown = std::realloc(block, bytes);
    if (grown != nullptr && bytes >= LARGE_BLOCK_BYTES && uncounted_scopes == 0)
        large_blocks.fetch_add(1, std::memory_order_relaxed);
    return grown;
}

uint64_t largeBlockCount() noexcept
{
    return large_blocks.load(std::memory_order_relaxed);
}

UncountedLargeBlocks::UncountedLargeBlocks() noexcept
{
    uncounted_scopes++;
}

UncountedLargeBlocks::~UncountedLargeBlocks()
{
    uncounted_scopes--;
}

} // namespace tarvic
