// MoleculePkaModel: the local chemical description of one atom that the
// acidity estimates and the fingerprint's chemical similarity part share.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{

class BaseMolecule;

class MoleculePkaModel
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Molecule Pka Model");

    // Positions of the atom feature set.
    enum
    {
        FEATURE_NUMBER = 0,
        FEATURE_VALENCE = 1,
        FEATURE_CHARGE = 2,
        FEATURE_RADICAL = 3,
        FEATURE_ISOTOPE = 4,
        FEATURE_AROMATICITY = 5,
        FEATURE_LONE_PAIRS = 6,
        FEATURE_CONNECTIVITY = 7,
        FEATURE_SINGLE_BONDS = 8,
        FEATURE_DOUBLE_BONDS = 9,
        FEATURE_AROMATIC_BONDS = 10,
        FEATURE_TRIPLE_BONDS = 11,
        FEATURE_ZERO_BONDS = 12,
        FEATURE_COUNT = 13
    };

    // Replaces `features` by the 13 features of the atom, read through the
    // molecule's own rules: element, valence, charge, radical, isotope,
    // aromaticity (1 aromatic, 2 aliphatic), lone pairs (-1 when the
    // vacant-orbital rule gives none), connectivity, and the single, double,
    // aromatic, triple and zero-order bonds at the atom. False, with the
    // list untouched, for a hydrogen; pseudo atoms, R-sites and template
    // atoms are refused. Reads no shared state, so any number of threads
    // may call it.
    static bool getAtomLocalFeatureSet(BaseMolecule& mol, int idx, Array<int>& features);
};

} // namespace tarvic
