// MoleculePkaModel: acid and basic sites of a molecule with their pKa
// estimates (a table of SMARTS patterns, or mean values keyed by atom local
// fingerprints), the atom descriptors those estimates and the fingerprint's
// chemical similarity part share, and the builder of the fingerprint tables
// from measured data.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{

class BaseMolecule;
class Molecule;

// What the pKa estimate reads; callers fill all three.
struct IonizeOptions
{
    enum
    {
        PKA_MODEL_SIMPLE = 0,
        PKA_MODEL_ADVANCED = 1
    };

    IonizeOptions() : pkaModel(PKA_MODEL_SIMPLE), level(2), minLevel(0)
    {
    }

    // 0 the pattern table, 1 the fingerprint tables.
    int pkaModel;
    // Bond levels of the atom local fingerprint the fingerprint tables use.
    int level;
    // The lowest level a missing fingerprint may fall back to.
    int minLevel;
};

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

    // Appends the acid and basic sites of the molecule and their pKa values
    // to the four lists (the caller empties them); the lists of a kind stay
    // parallel. The pattern model aromatizes a molecule that is not
    // aromatized; the fingerprint model reads its bonds as they are. Loads the
    // chosen model on first use.
    static void estimate_pKa(Molecule& mol, const IonizeOptions& options, Array<int>& acid_sites,
                             Array<int>& basic_sites, Array<float>& acid_pkas, Array<float>& basic_pkas);

    // Appends the 13 features of the atom as decimal texts without
    // separators; nothing for a hydrogen. The array stays zero-terminated.
    static void getAtomLocalKey(Molecule& mol, int idx, Array<char>& key);
    // Replaces the array by the atom's key followed, per depth 1 to level, by
    // "|" and the keys of the atoms first reached at that depth.
    static void getAtomLocalFingerprint(Molecule& mol, int idx, Array<char>& fp, int level);

    // Mean pKa of the atom's fingerprint in the acid (basic) table, falling
    // back to shorter fingerprints down to min_level; 100 (-100) when none is
    // known or the atom is a hydrogen.
    static float getAcidPkaValue(Molecule& mol, int idx, int level, int min_level);
    static float getBasicPkaValue(Molecule& mol, int idx, int level, int min_level);

    // Rebuilds the fingerprint tables from an SD file whose records carry
    // "ACID PKA SITES"/"ACID PKA VALUES" and "BASIC PKA SITES"/"BASIC PKA
    // VALUES", raising the level until every fingerprint's measurements lie
    // within the threshold of their mean. Returns the level reached, or -1
    // when max_level is reached first. Not for use while estimates run.
    static int buildPkaModel(int max_level, float threshold, const char* path);

    // The level the last build reached (-1 none met the threshold, 0 before
    // any build) and the worst deviation of every level it rejected.
    static int getBuiltLevel();
    static void getLevelDeviations(Array<float>& out);

private:
    struct _Model;
    static _Model _model;

    static int _asc_cmp_cb(int a, int b, void* context);

    static void _loadSimplePkaModel();
    static void _estimate_pKa_Simple(Molecule& mol, Array<int>& acid_sites, Array<int>& basic_sites,
                                     Array<float>& acid_pkas, Array<float>& basic_pkas);
    static void _estimate_pKa_Advanced(Molecule& mol, const IonizeOptions& options, Array<int>& acid_sites,
                                       Array<int>& basic_sites, Array<float>& acid_pkas, Array<float>& basic_pkas);
    static float _getPkaValue(Molecule& mol, int idx, int level, int min_level, bool acid);

    static void _removeExtraHydrogens(Molecule& mol);

public:
    // Replaces the fingerprint tables by the built-in ones (what the first
    // estimate with that model does when nothing was built).
    static void _loadAdvancedPkaModel();

    // Folds the source's foldable hydrogens, fills order with its canonical
    // atom order and makes the destination the source's atoms in that order.
    static void _checkCanonicalOrder(Molecule& source, Molecule& destination, Array<int>& order);
};

} // namespace tarvic
