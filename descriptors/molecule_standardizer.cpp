// MoleculeStandardizer: the two drivers, the wrappers of the molecule
// classes, the one-line steps and the bond counter the steps share.
#include "descriptors/molecule_standardizer.h"

#include "descriptors/standardize_options.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(MoleculeStandardizer)

MoleculeStandardizer::MoleculeStandardizer() : LOCAL_POOL_INIT()
{
}

// Each step sees the result of the ones before it, so the sequence is part of the behaviour:
// moving a step can change the outcome whenever several flags are set together.
bool MoleculeStandardizer::standardize(Molecule& mol, const StandardizeOptions& options)
{
    if (options.standardize_stereo)
        _standardizeStereo(mol);
    // This runs well before clear_charges. With both flags set the charges assigned here are
    // zeroed again, but bond orders changed on the way stay changed: a nitrogen with one single
    // bond and two double bonds to oxygen keeps the N-O bond that was made single.
    if (options.standardize_charges)
        _standardizeCharges(mol);
    if (options.center_molecule)
        _centerMolecule(mol);
    // The fragment steps work one after another on whatever is left, so setting several of them
    // combines their removals instead of choosing one.
    if (options.remove_single_atom_fragments)
        _removeSingleAtomFragments(mol);
    if (options.keep_smallest_fragment)
        _keepSmallestFragment(mol);
    if (options.keep_largest_fragment)
        _keepLargestFragment(mol);
    if (options.remove_largest_fragment)
        _removeLargestFragment(mol);
    if (options.make_non_h_atoms_c_atoms)
        _makeNonHAtomsCAtoms(mol);
    // This step and the next throw for a plain molecule, so setting either flag ends the run here
    // and no later step is reached.
    if (options.make_non_h_atoms_a_atoms)
        _makeNonHAtomsAAtoms(mol);
    if (options.make_non_c_h_atoms_q_atoms)
        _makeNonCHAtomsQAtoms(mol);
    // Every order other than 1 is overwritten, including 0, so the dative and hydrogen bond
    // removals further down no longer find the zero-order bonds that were present at the start.
    if (options.make_all_bonds_single)
        _makeAllBondsSingle(mol);
    // The coordinates are gone for everything below, including the straightening steps and
    // set_stereo_from_coordinates.
    if (options.clear_coordinates)
        _clearCoordinates(mol);
    if (options.fix_coordinate_dimension)
        _fixCoordinateDimension(mol);
    if (options.straighten_triple_bonds)
        _straightenTripleBonds(mol);
    if (options.straighten_allenes)
        _straightenAllenes(mol);
    // Later steps still run after this one, on an emptied molecule.
    if (options.clear_molecule)
        _clearMolecule(mol);
    if (options.remove_molecule)
        _removeMolecule(mol);
    if (options.clear_stereo)
        _clearStereo(mol);
    if (options.clear_enhanced_stereo)
        _clearEnhancedStereo(mol);
    if (options.clear_unknown_stereo)
        _clearUnknownStereo(mol);
    if (options.clear_unknown_atom_stereo)
        _clearUnknownAtomStereo(mol);
    if (options.clear_unknown_cis_trans_bond_stereo)
        _clearUnknownCisTransBondStereo(mol);
    if (options.clear_cis_trans_bond_stereo)
        _clearCisTransBondStereo(mol);
    if (options.set_stereo_from_coordinates)
        _setStereoFromCoordinates(mol);
    if (options.reposition_stereo_bonds)
        _repositionStereoBonds(mol);
    if (options.reposition_axial_stereo_bonds)
        _repositionAxialStereoBonds(mol);
    if (options.fix_direction_of_wedge_bonds)
        _fixDirectionOfWedgeBonds(mol);
    // Zeroing the charges here leaves neutralize_bonded_zwitterions nothing to do, since that step
    // needs opposite charges on bonded atoms.
    if (options.clear_charges)
        _clearCharges(mol);
    if (options.clear_pi_bonds)
        _clearPiBonds(mol);
    if (options.clear_highlight_colors)
        _clearHighlightColors(mol);
    if (options.clear_query_info)
        _clearQueryInfo(mol);
    if (options.clear_atom_labels)
        _clearAtomLabels(mol);
    if (options.clear_bond_labels)
        _clearBondLabels(mol);
    // This can raise bond orders after make_all_bonds_single: a single bond between C+ and N-
    // becomes double and both charges become 0.
    if (options.neutralize_bonded_zwitterions)
        _neutralizeBondedZwitterions(mol);
    // Explicit valences are dropped ahead of create_coordination_bonds, whose decision depends on
    // whether a valence can be found for the non-metal atom.
    if (options.clear_unusual_valence)
        _clearUnusualValence(mol);
    if (options.clear_isotopes)
        _clearIsotopes(mol);
    // Both removals must precede the two create steps. Created coordination and hydrogen bonds
    // also have order 0, so in the reverse order they would be deleted at once.
    if (options.clear_dative_bonds)
        _clearDativeBonds(mol);
    if (options.clear_hydrogen_bonds)
        _clearHydrogenBonds(mol);
    if (options.localize_markush_r_atoms_on_rings)
        _localizeMarkushRAtomsOnRings(mol);
    if (options.create_coordination_bonds)
        _createCoordinationBonds(mol);
    // Making coordination bonds first matters for a hydrogen-free pair only, as that step skips
    // bonds to hydrogen; this one starts from hydrogens with exactly two single bonds.
    if (options.create_hydrogen_bonds)
        _createHydrogenBonds(mol);
    if (options.remove_extra_stereo_bonds)
        _removeExtraStereoBonds(mol);
    // There is no false result: a failing step reports through an exception.
    return true;
}

// Flag 41 (remove-extra-stereo-bonds) is not consulted for a query.
bool MoleculeStandardizer::standardize(QueryMolecule& query, const StandardizeOptions& options)
{
    // The query overloads of this step and the next throw, so either flag stops the run before
    // anything in the query has changed.
    if (options.standardize_stereo)
        _standardizeStereo(query);
    if (options.standardize_charges)
        _standardizeCharges(query);
    if (options.center_molecule)
        _centerMolecule(query);
    if (options.remove_single_atom_fragments)
        _removeSingleAtomFragments(query);
    if (options.keep_smallest_fragment)
        _keepSmallestFragment(query);
    if (options.keep_largest_fragment)
        _keepLargestFragment(query);
    if (options.remove_largest_fragment)
        _removeLargestFragment(query);
    if (options.make_non_h_atoms_c_atoms)
        _makeNonHAtomsCAtoms(query);
    // Unlike for a plain molecule, this step and the next are meant for queries, and overload
    // resolution on the argument type picks their query versions.
    if (options.make_non_h_atoms_a_atoms)
        _makeNonHAtomsAAtoms(query);
    if (options.make_non_c_h_atoms_q_atoms)
        _makeNonCHAtomsQAtoms(query);
    if (options.make_all_bonds_single)
        _makeAllBondsSingle(query);
    if (options.clear_coordinates)
        _clearCoordinates(query);
    if (options.fix_coordinate_dimension)
        _fixCoordinateDimension(query);
    if (options.straighten_triple_bonds)
        _straightenTripleBonds(query);
    if (options.straighten_allenes)
        _straightenAllenes(query);
    if (options.clear_molecule)
        _clearMolecule(query);
    if (options.remove_molecule)
        _removeMolecule(query);
    if (options.clear_stereo)
        _clearStereo(query);
    if (options.clear_enhanced_stereo)
        _clearEnhancedStereo(query);
    if (options.clear_unknown_stereo)
        _clearUnknownStereo(query);
    if (options.clear_unknown_atom_stereo)
        _clearUnknownAtomStereo(query);
    if (options.clear_unknown_cis_trans_bond_stereo)
        _clearUnknownCisTransBondStereo(query);
    if (options.clear_cis_trans_bond_stereo)
        _clearCisTransBondStereo(query);
    if (options.set_stereo_from_coordinates)
        _setStereoFromCoordinates(query);
    if (options.reposition_stereo_bonds)
        _repositionStereoBonds(query);
    if (options.reposition_axial_stereo_bonds)
        _repositionAxialStereoBonds(query);
    if (options.fix_direction_of_wedge_bonds)
        _fixDirectionOfWedgeBonds(query);
    if (options.clear_charges)
        _clearCharges(query);
    if (options.clear_pi_bonds)
        _clearPiBonds(query);
    if (options.clear_highlight_colors)
        _clearHighlightColors(query);
    if (options.clear_query_info)
        _clearQueryInfo(query);
    if (options.clear_atom_labels)
        _clearAtomLabels(query);
    if (options.clear_bond_labels)
        _clearBondLabels(query);
    // The query overload throws, and by this point the selected earlier steps have already altered
    // the query.
    if (options.neutralize_bonded_zwitterions)
        _neutralizeBondedZwitterions(query);
    if (options.clear_unusual_valence)
        _clearUnusualValence(query);
    if (options.clear_isotopes)
        _clearIsotopes(query);
    // As for molecules, existing zero-order bonds are removed before new ones are created, so the
    // created ones survive.
    if (options.clear_dative_bonds)
        _clearDativeBonds(query);
    if (options.clear_hydrogen_bonds)
        _clearHydrogenBonds(query);
    if (options.localize_markush_r_atoms_on_rings)
        _localizeMarkushRAtomsOnRings(query);
    if (options.create_coordination_bonds)
        _createCoordinationBonds(query);
    if (options.create_hydrogen_bonds)
        _createHydrogenBonds(query);
    return true;
}

// The wrappers of the molecule classes live here, above the molecule
// library, so that library does not depend on this one.
bool Molecule::standardize(const StandardizeOptions& options)
{
    // The revision is updated before the steps run because a step may throw after others have
    // already modified the molecule; updating it afterwards would miss those partial changes.
    // Calling MoleculeStandardizer directly bypasses this update.
    updateEditRevision();
    return MoleculeStandardizer::standardize(*this, options);
}

bool QueryMolecule::standardize(const StandardizeOptions& options)
{
    // As in the molecule wrapper, updating first also covers a run that an exception cuts short.
    updateEditRevision();
    return MoleculeStandardizer::standardize(*this, options);
}

// Counts by walking the atom's neighbour list, so the cost grows with its degree and an isolated
// atom gives 0. The element argument is ignored unless element_filter is true; callers without a
// filter pass 0.
int MoleculeStandardizer::_getNumberOfBonds(BaseMolecule& mol, int atom, int bond_order, bool element_filter, int element)
{
    int count = 0;
    const Vertex& vertex = mol.getVertex(atom);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        // The order must match exactly. For a nitrogen with a single bond to carbon and two double
        // bonds to oxygen, order 2 filtered to oxygen gives 2, order 1 unfiltered gives 1, and
        // order 1 filtered to oxygen gives 0.
        if (mol.getBondOrder(vertex.neiEdge(i)) != bond_order)
            continue;
        if (element_filter && mol.getAtomNumber(vertex.neiVertex(i)) != element)
            continue;
        count++;
    }
    return count;
}

// ---- the one-line steps ----

void MoleculeStandardizer::_clearCoordinates(BaseMolecule& mol)
{
    mol.clearXyz();
}

void MoleculeStandardizer::_fixCoordinateDimension(BaseMolecule& /*mol*/)
{
    // Selecting this option always raises an error, for molecules and queries alike, because both
    // drivers share this BaseMolecule version.
    throw Error("This option is not used for Tarvic");
}

void MoleculeStandardizer::_clearMolecule(BaseMolecule& mol)
{
    mol.clear();
}

void MoleculeStandardizer::_removeMolecule(BaseMolecule& /*mol*/)
{
    throw Error("Not implemented yet");
}

void MoleculeStandardizer::_clearPiBonds(BaseMolecule& /*mol*/)
{
    throw Error("This option is not used for Tarvic");
}

void MoleculeStandardizer::_clearHighlightColors(BaseMolecule& mol)
{
    mol.unhighlightAll();
}

void MoleculeStandardizer::_clearQueryInfo(BaseMolecule& /*mol*/)
{
    throw Error("This option is not used for Tarvic");
}

void MoleculeStandardizer::_makeNonHAtomsAAtoms(Molecule& /*mol*/)
{
    // The overload exists so that both drivers can name the same step; for a plain molecule the
    // flag is rejected, not silently ignored.
    throw Error("This option is available only for QueryMolecule object");
}

void MoleculeStandardizer::_makeNonCHAtomsQAtoms(Molecule& /*mol*/)
{
    throw Error("This option is available only for QueryMolecule object");
}

void MoleculeStandardizer::_clearAtomLabels(Molecule& /*mol*/)
{
    throw Error("This option is available only for QueryMolecule object?");
}

void MoleculeStandardizer::_clearAtomLabels(QueryMolecule& /*query*/)
{
    throw Error("This option is available only for QueryMolecule object?");
}

void MoleculeStandardizer::_clearBondLabels(Molecule& /*mol*/)
{
    throw Error("This option is available only for QueryMolecule object?");
}

void MoleculeStandardizer::_clearBondLabels(QueryMolecule& /*query*/)
{
    throw Error("This option is available only for QueryMolecule object?");
}

void MoleculeStandardizer::_localizeMarkushRAtomsOnRings(Molecule& /*mol*/)
{
    throw Error("This option is available only for QueryMolecule object?");
}

void MoleculeStandardizer::_localizeMarkushRAtomsOnRings(QueryMolecule& /*query*/)
{
}

void MoleculeStandardizer::_standardizeStereo(QueryMolecule& /*query*/)
{
    // A query with this flag is refused outright, whereas the Molecule overload does the work.
    throw Error("This option is not available for QueryMolecule object");
}

void MoleculeStandardizer::_standardizeCharges(QueryMolecule& /*query*/)
{
    throw Error("This option is not available for QueryMolecule object");
}

void MoleculeStandardizer::_neutralizeBondedZwitterions(QueryMolecule& /*query*/)
{
    // The charge shifting of the Molecule overload writes plain atom charges and bond orders; a
    // query is rejected instead of being partly rewritten by this step.
    throw Error("This option is not available for QueryMolecule object");
}

} // namespace tarvic
