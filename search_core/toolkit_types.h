// Toolkit value types that the core keeps in its settings contexts: the
// fingerprint layout and one tautomer rule. The rule lives here until the
// matching module's own joins the build; its fields and their meaning are
// those the tautomer matcher reads.
#pragma once

#include "base/array.h"
#include "descriptors/molecule_fingerprint.h"

namespace vorzo_core
{

using tarvic::MoleculeFingerprintParameters;

// One tautomer rule: the element numbers allowed at each chain end and the
// aromaticity each end needs (1 aromatic, 0 not aromatic, -1 either).
class TautomerRule
{
public:
    tarvic::Array<int> firstEndElements;
    tarvic::Array<int> secondEndElements;
    int firstEndAromaticity = 0;
    int secondEndAromaticity = 0;
};

} // namespace vorzo_core
