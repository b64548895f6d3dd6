// Toolkit value types that the core keeps in its settings contexts: the
// fingerprint layout and one tautomer rule. They live here until the
// descriptor and matching modules that own them join the build; the fields
// and their meaning are those the fingerprint builder and the tautomer
// matcher read.
#pragma once

#include "base/array.h"

namespace vorzo_core
{

// Layout of a molecule fingerprint: an optional 3-byte extra part, then the
// ordinary, similarity, tautomer and any parts, each a number of 8-byte
// words.
struct MoleculeFingerprintParameters
{
    bool extraPart = false;
    bool chemicalSimilarity = false;
    int ordinaryWords = 0;
    int anyWords = 0;
    int tautomerWords = 0;
    int similarityWords = 0;

    int fingerprintSizeExt() const
    {
        return extraPart ? 3 : 0;
    }
    int fingerprintSize() const
    {
        return fingerprintSizeExt() + 8 * (ordinaryWords + anyWords + tautomerWords + similarityWords);
    }
    int fingerprintSizeExtOrd() const
    {
        return fingerprintSizeExt() + 8 * ordinaryWords;
    }
    int fingerprintSizeSim() const
    {
        return 8 * similarityWords;
    }
    int fingerprintSizeExtOrdSim() const
    {
        return fingerprintSizeExtOrd() + fingerprintSizeSim();
    }
};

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
