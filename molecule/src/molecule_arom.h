// Aromaticity options taken by every aromatizer, dearomatizer and
// aromaticity matcher.
#pragma once

#include "base/array.h"

namespace tarvic
{

struct AromaticityOptions
{
    enum Method
    {
        PLAIN = 0,
        // Also lets a ring carbon keep an exocyclic double bond to N, O or S,
        // and a ring sulfur one to O.
        EXTENDED = 1
    };

    AromaticityOptions(Method method);

    Method method;
    // A Kekule form is accepted only when aromatizing it again makes every
    // ring bond aromatic.
    bool rearomatize_check;
    // More than one Kekule form of an aromatic group is an error.
    bool require_unique;
};

// The per-bond can-be-aromatic flags of a query: true when the bond may
// match an aromatic target bond. Bonds beyond the array count as false.
class QueryMoleculeAromaticity
{
public:
    void clear();
    void setCanBeAromatic(int bond, bool value);
    bool canBeAromatic(int bond) const;

    Array<bool> can_bond_be_aromatic;
};

} // namespace tarvic
