// Toolkit value types that the core keeps in its settings contexts: the
// fingerprint layout and the tautomer rules.
#pragma once

#include "descriptors/molecule_fingerprint.h"
#include "matching/molecule_tautomer.h"

namespace vorzo_core
{

using tarvic::MoleculeFingerprintParameters;
using tarvic::TautomerRule;

} // namespace vorzo_core
