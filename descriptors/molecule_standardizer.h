// MoleculeStandardizer: rewrites a molecule or a query in place into a
// standard form, running the steps its options select in their fixed order:
// stereo, charges and bonds, fragments and coordinates, and the constraint
// tree rewrites of queries.
#pragma once

#include "base/exception.h"
#include "base/local_variables_pool.h"

namespace tarvic
{

class BaseMolecule;
class Molecule;
class QueryMolecule;
class StandardizeOptions;

class MoleculeStandardizer
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Molecule Standardizer");

    MoleculeStandardizer();

    // Run the step of every set flag, 0 to 41 for a molecule and 0 to 40 for
    // a query, each over the whole structure; true, or an error from the
    // failing step (what ran before it stays changed).
    static bool standardize(Molecule& mol, const StandardizeOptions& options);
    static bool standardize(QueryMolecule& query, const StandardizeOptions& options);

    // Whether an atom of degree 2 lies on the straight line between its two
    // neighbours. An atom within 1e-6 of a neighbour is not linear.
    static bool isFragmentLinear(BaseMolecule& mol, int atom);

    // The atom's bonds of the given order; with the element filter only those
    // whose other end has the given element number.
    static int _getNumberOfBonds(BaseMolecule& mol, int atom, int bond_order, bool element_filter, int element);

    // The order of two neighbour atoms of a stereocentre for the wedge that
    // remove-extra-stereo-bonds keeps: chain before ring, then not hydrogen
    // before hydrogen, then not carbon before carbon; the context is the
    // molecule.
    static int _asc_cmp_cb(int& a, int& b, void* context);

    static bool _isNonMetalAtom(int element);
    static bool _isMetalAtom(int element);

protected:
    // Stereo.
    static void _standardizeStereo(Molecule& mol);
    static void _standardizeStereo(QueryMolecule& query);
    static void _clearStereo(BaseMolecule& mol);
    static void _clearEnhancedStereo(BaseMolecule& mol);
    static void _clearUnknownStereo(BaseMolecule& mol);
    static void _clearUnknownAtomStereo(BaseMolecule& mol);
    static void _clearUnknownCisTransBondStereo(BaseMolecule& mol);
    static void _clearCisTransBondStereo(BaseMolecule& mol);
    static void _setStereoFromCoordinates(BaseMolecule& mol);
    static void _repositionStereoBonds(BaseMolecule& mol);
    static void _repositionAxialStereoBonds(BaseMolecule& mol);
    static void _fixDirectionOfWedgeBonds(BaseMolecule& mol);
    static void _removeExtraStereoBonds(BaseMolecule& mol);

    // Charges, valences, isotopes, labels and bonds.
    static void _standardizeCharges(Molecule& mol);
    static void _standardizeCharges(QueryMolecule& query);
    static void _neutralizeBondedZwitterions(Molecule& mol);
    static void _neutralizeBondedZwitterions(QueryMolecule& query);
    static void _clearCharges(Molecule& mol);
    static void _clearCharges(QueryMolecule& query);
    static void _clearUnusualValence(Molecule& mol);
    static void _clearUnusualValence(QueryMolecule& query);
    static void _clearIsotopes(Molecule& mol);
    static void _clearIsotopes(QueryMolecule& query);
    static void _makeNonHAtomsCAtoms(Molecule& mol);
    static void _makeNonHAtomsCAtoms(QueryMolecule& query);
    static void _makeNonHAtomsAAtoms(Molecule& mol);
    static void _makeNonHAtomsAAtoms(QueryMolecule& query);
    static void _makeNonCHAtomsQAtoms(Molecule& mol);
    static void _makeNonCHAtomsQAtoms(QueryMolecule& query);
    static void _makeAllBondsSingle(Molecule& mol);
    static void _makeAllBondsSingle(QueryMolecule& query);
    static void _clearAtomLabels(Molecule& mol);
    static void _clearAtomLabels(QueryMolecule& query);
    static void _clearBondLabels(Molecule& mol);
    static void _clearBondLabels(QueryMolecule& query);
    static void _localizeMarkushRAtomsOnRings(Molecule& mol);
    static void _localizeMarkushRAtomsOnRings(QueryMolecule& query);
    static void _clearDativeBonds(BaseMolecule& mol);
    static void _clearHydrogenBonds(BaseMolecule& mol);
    static void _createCoordinationBonds(BaseMolecule& mol);
    static void _createHydrogenBonds(BaseMolecule& mol);

    // Fragments and coordinates.
    static void _centerMolecule(BaseMolecule& mol);
    static void _removeSingleAtomFragments(BaseMolecule& mol);
    static void _keepSmallestFragment(BaseMolecule& mol);
    static void _keepLargestFragment(BaseMolecule& mol);
    static void _removeLargestFragment(BaseMolecule& mol);
    static void _straightenTripleBonds(BaseMolecule& mol);
    static void _straightenAllenes(BaseMolecule& mol);
    static void _linearizeFragment(BaseMolecule& mol, int atom);

    // The one-line steps.
    static void _clearCoordinates(BaseMolecule& mol);
    static void _fixCoordinateDimension(BaseMolecule& mol);
    static void _clearMolecule(BaseMolecule& mol);
    static void _removeMolecule(BaseMolecule& mol);
    static void _clearPiBonds(BaseMolecule& mol);
    static void _clearHighlightColors(BaseMolecule& mol);
    static void _clearQueryInfo(BaseMolecule& mol);

    // Makes a bond of the molecule a zero-order bond, on a query through its
    // constraint.
    static void _setZeroOrder(BaseMolecule& mol, int bond);
    // The atoms outside (keep) or inside (!keep) one fragment, removed.
    static void _removeFragmentAtoms(BaseMolecule& mol, int fragment, bool keep);

    LOCAL_POOL_DECLARE();
};

} // namespace tarvic
