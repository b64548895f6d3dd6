// The errors that mean a molecule handed to the core is itself bad (it
// cannot be read, or its structure is invalid), told apart from every other
// failure by the molecule calls: a match rejects such a target, a setup
// refuses such a query and indexing skips such a row.
#pragma once

#include "base/exception.h"

namespace vorzo_core
{

// The reader, valence, stereo and aromaticity errors of loading a molecule
// and working on it; never an error that a stop of the session caused
// (isCancellation).
bool isMoleculeStructureError(const tarvic::Exception& e);

// The same set with the compact-record writer's error, for the preparation
// of an index record.
bool isMoleculeRecordError(const tarvic::Exception& e);

// Runs body and returns its result; a molecule structure error it raises is
// handed to rejected, whose result is returned instead. Every other error
// passes on with its own type.
template <typename Body, typename Rejected>
auto withMoleculeRejection(Body&& body, Rejected&& rejected) -> decltype(body())
{
    try
    {
        return body();
    }
    catch (tarvic::Exception& e)
    {
        if (!isMoleculeStructureError(e))
            throw;
        return rejected(e);
    }
}

// For the calls that match one target: body's result, or, where it raises a
// molecule structure error, rejected with the error's message as the
// session's warning text (the target is rejected, the search goes on).
template <typename Session, typename Body>
int withWarnedRejection(Session& self, int rejected, Body&& body)
{
    return withMoleculeRejection(body, [&self, rejected](tarvic::Exception& e) {
        self.setWarning(e.message());
        return rejected;
    });
}

} // namespace vorzo_core
