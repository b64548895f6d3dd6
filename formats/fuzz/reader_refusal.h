// What a text reader's fuzz target accepts as a refusal: any toolkit error
// except one of a container or holder (an index out of range, a stack
// underflow, a missing key). Those mean the reader let malformed text reach
// its working storage instead of naming what is wrong, and the server layer
// would report them as its own failure rather than as bad input.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "base/exception.h"
#include "base/string_pool.h"

namespace reader_refusal
{

using namespace tarvic;

template <typename... Classes> bool isOneOf(const Exception& e)
{
    return ((dynamic_cast<const Classes*>(&e) != nullptr) || ...);
}

// Aborts the fuzz run when the refusal e is a container's error.
inline void check(const Exception& e)
{
    if (isOneOf<ArrayError, PtrArrayError, QueueError, CyclicArrayError, PoolError, PtrPoolError, RedBlackTreeError,
                DbitsetError, AutoPtrError, ObjError, NullableError, StringPool::Error>(e))
    {
        fprintf(stderr, "reader refused the text with a container error: %s\n", e.message());
        abort();
    }
}

} // namespace reader_refusal
