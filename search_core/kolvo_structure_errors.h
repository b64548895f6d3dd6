// The errors that mean a reaction handed to the core is itself bad (it
// cannot be read, or its structure is invalid), told apart from every other
// failure by the reaction calls: a match rejects such a target, a setup
// refuses such a query and indexing skips such a row.
#pragma once

#include "base/exception.h"

namespace vorzo_core
{

// The reader, valence, stereo and aromaticity errors of loading and
// matching a reaction; never an error that a stop of the session caused
// (isCancellation).
bool isReactionStructureError(const tarvic::Exception& e);

// The same set with the compact-record writers' errors, for the
// preparation of an index record.
bool isReactionRecordError(const tarvic::Exception& e);

// Runs body and returns its result; a reaction structure error it raises is
// handed to rejected, whose result is returned instead. Every other error
// passes on with its own type.
template <typename Body, typename Rejected>
auto withReactionRejection(Body&& body, Rejected&& rejected) -> decltype(body())
{
    try
    {
        return body();
    }
    catch (tarvic::Exception& e)
    {
        if (!isReactionStructureError(e))
            throw;
        return rejected(e);
    }
}

} // namespace vorzo_core
