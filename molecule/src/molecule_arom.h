// Aromaticity options taken by every aromatizer, dearomatizer and
// aromaticity matcher.
#pragma once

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

} // namespace tarvic
