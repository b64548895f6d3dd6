// MoleculeTautomerUtils: the hydrogen-replacement counts of tautomer search
// and the highlighting of a tautomer match.
#pragma once

#include "base/array.h"

namespace tarvic
{

class BaseMolecule;

class MoleculeTautomerUtils
{
public:
    // Per atom slot: the orders of its non-aromatic bonds to the metals that
    // may stand in for a mobile hydrogen, plus its absolute charge (an
    // unfixed query charge adds nothing).
    static void countHReplacements(BaseMolecule& mol, Array<int>& counts);

    // Highlights in `second` the atoms with a chain number above 0 and the
    // bonds between consecutive chain numbers; with a map (second's atoms to
    // first's, -1 for none) also the mapped atoms and the bonds whose mapped
    // ends are bonded in `first`. Query bonds of no fixed order that may be
    // single are never highlighted.
    static void highlightChains(BaseMolecule& first, BaseMolecule& second, const Array<int>& chains, const int* map);

    // Lithium to caesium and beryllium to barium.
    static bool _isRepMetal(int element);
};

} // namespace tarvic
