// The errors that mean a molecule handed to the core is itself bad (it
// cannot be read, or its structure is invalid), told apart from every other
// failure by the molecule calls.
#pragma once

#include "base/exception.h"

namespace vorzo_core
{

// The reader, valence, stereo, aromaticity and timeout errors of loading
// and checking a molecule.
bool isMoleculeStructureError(const tarvic::Exception& e);

} // namespace vorzo_core
