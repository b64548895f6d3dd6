// MoleculeStandardizer: the stereo steps (stereocentres, cis-trans bonds,
// allene centres and wedge marks).
#include "base/reusable_variables_pool.h"
#include "descriptors/molecule_standardizer.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule.h"
#include "molecule/molecule_allene_stereo.h"
#include "molecule/molecule_automorphism_search.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

namespace
{
    const int STEREO_ANY = MoleculeStereocenters::STEREO_ANY;

    // Keeps the entry of a stereocentre but gives it no stereo meaning.
    void voidCentre(MoleculeStereocenters& centres, int atom)
    {
        // The entry stays in the map with type 0. Steps that ask only exists(), such as
        // _fixDirectionOfWedgeBonds and _removeExtraStereoBonds, therefore still treat the atom as
        // a stereocentre.
        centres.setType(atom, 0, 0);
    }

    // The atoms of every stereocentre, in index order; steps that change
    // the map walk this copy.
    void listCentres(MoleculeStereocenters& centres, Array<int>& atoms)
    {
        // The caller hands in a pooled array, which may still hold atoms from an earlier use.
        atoms.clear();
        for (int i = centres.begin(); i != centres.end(); i = centres.next(i))
            atoms.push(centres.getAtomIndex(i));
    }

    // Callers run this before they touch the molecule, so an error about coordinates leaves it
    // unchanged.
    void requireCoordinates(BaseMolecule& mol)
    {
        if (!BaseMolecule::hasCoord(mol))
            throw MoleculeStandardizer::Error("Atoms coordinates are not defined");
    }
} // namespace

// Every possible stereo element is made explicit (centres of type any,
// cis-trans bonds marked either) and those symmetry makes meaningless lose
// their meaning.
void MoleculeStandardizer::_standardizeStereo(Molecule& mol)
{
    POOLED_LOCAL(Array<int>, ignored);
    // Sized by the end index rather than the atom count, because the array is indexed by atom and
    // the walk may skip indices. Without the zero fill, old values in the pooled array could mark
    // atoms that are to take part in the search.
    ignored.clear_resize(mol.vertexEnd());
    ignored.zerofill();
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (mol.convertableToImplicitHydrogen(i))
            ignored[i] = 1;

    MoleculeAutomorphismSearch search;
    search.find_invalid_stereocenters = true;
    search.find_invalid_cis_trans = true;
    search.find_canonical = false;
    search.ignore_mask = ignored.ptr();
    // Double bonds without a parity are tested too: those left in the list
    // afterwards could carry a configuration of their own.
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.cis_trans.getParity(e) == 0 && MoleculeCisTrans::isGeomStereoBond(mol, e, nullptr, false))
            search.cis_trans_candidates.push(e);
    // The search edits the candidate list as well as reading it, so the mask, the switches and the
    // candidates must be in place before this call, and the list is read back only after it.
    search.process(mol);

    // The remaining candidates become flags by bond index, so the bond loop below needs no search
    // through the list. If bonds 3 and 7 remain, places 3 and 7 hold 1 and the others 0.
    POOLED_LOCAL(Array<int>, possible_bonds);
    possible_bonds.clear_resize(mol.edgeEnd());
    possible_bonds.zerofill();
    for (int i = 0; i < search.cis_trans_candidates.size(); i++)
        possible_bonds[search.cis_trans_candidates[i]] = 1;

    MoleculeStereocenters& centres = mol.stereocenters;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        // A centre that passes both tests keeps the type it already has; only a missing one is
        // added. If either test fails, an existing entry is voided and a missing one stays
        // missing.
        if (centres.isPossibleStereocenter(i) && !search.invalidStereocenter(i))
        {
            if (!centres.exists(i))
                centres.add(i, STEREO_ANY, 0, false);
        }
        else if (centres.exists(i))
            voidCentre(centres, i);
    }

    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        // A bond that is not invalid and already has a parity passes both branches untouched, so
        // known configurations survive.
        if (search.invalidCisTransBond(e))
        {
            if (mol.cis_trans.getParity(e) > 0)
                mol.cis_trans.setParity(e, 0);
        }
        else if (mol.cis_trans.getParity(e) == 0 && possible_bonds[e] && mol.cis_trans.registerBondAndSubstituents(e))
        {
            // Registration stands last in the condition because it changes cis_trans, and so runs
            // just for unset candidates. The parity is set to 0 after it, so the bond ends up
            // registered but without a configuration, whatever registration stored.
            mol.setBondDirection(e, BOND_EITHER);
            mol.cis_trans.setParity(e, 0);
        }
    }
}

// The bond marks have to go together with the centres: _setStereoFromCoordinates builds centres
// from the bonds, so marks left behind could bring them back.
void MoleculeStandardizer::_clearStereo(BaseMolecule& mol)
{
    mol.stereocenters.clear();
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.getBondDirection(e) > 0)
            mol.setBondDirection(e, 0);
    if (mol.cis_trans.exists())
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            if (mol.cis_trans.getParity(e) > 0)
                mol.cis_trans.setParity(e, 0);
    mol.allene_stereo.clear();
}

void MoleculeStandardizer::_clearEnhancedStereo(BaseMolecule& mol)
{
    POOLED_LOCAL(Array<int>, atoms);
    listCentres(mol.stereocenters, atoms);
    for (int i = 0; i < atoms.size(); i++)
        voidCentre(mol.stereocenters, atoms[i]);
}

// Either marks go here whether or not a cis-trans bond is registered.
// _clearUnknownCisTransBondStereo is narrower: it needs a registered bond and takes the mark only
// where the parity is 0.
void MoleculeStandardizer::_clearUnknownStereo(BaseMolecule& mol)
{
    _clearUnknownAtomStereo(mol);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.getBondDirection(e) == BOND_EITHER)
            mol.setBondDirection(e, 0);
}

void MoleculeStandardizer::_clearUnknownAtomStereo(BaseMolecule& mol)
{
    POOLED_LOCAL(Array<int>, atoms);
    listCentres(mol.stereocenters, atoms);
    for (int i = 0; i < atoms.size(); i++)
        if (mol.stereocenters.getType(atoms[i]) == STEREO_ANY)
            voidCentre(mol.stereocenters, atoms[i]);
}

// A molecule with no registered bond keeps its either marks.
void MoleculeStandardizer::_clearUnknownCisTransBondStereo(BaseMolecule& mol)
{
    if (!mol.cis_trans.exists())
        return;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.cis_trans.getParity(e) == 0 && mol.getBondDirection(e) == BOND_EITHER)
            mol.setBondDirection(e, 0);
}

// A known configuration becomes an unknown one, not none: a bond of parity 1 ends with parity 0
// and an either mark. It then meets the test in _clearUnknownCisTransBondStereo, which would take
// the mark off, so the order of these two steps decides whether the mark survives.
void MoleculeStandardizer::_clearCisTransBondStereo(BaseMolecule& mol)
{
    if (!mol.cis_trans.exists())
        return;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.cis_trans.getParity(e) > 0)
        {
            mol.setBondDirection(e, BOND_EITHER);
            mol.cis_trans.setParity(e, 0);
        }
}

void MoleculeStandardizer::_setStereoFromCoordinates(BaseMolecule& mol)
{
    requireCoordinates(mol);

    // Old results go first so that nothing stale mixes with what is built below. Bond directions
    // stay, since the buildFromBonds calls work from the bonds.
    mol.stereocenters.clear();
    mol.cis_trans.clear();
    mol.allene_stereo.clear();

    StereocentersOptions options;
    POOLED_LOCAL(Array<int>, sensible_bonds);
    // One zeroed entry for each bond index. Both buildFromBonds calls get the same array, so the
    // allene pass can see what the stereocentre pass wrote.
    sensible_bonds.clear_resize(mol.edgeEnd());
    sensible_bonds.zerofill();

    mol.stereocenters.buildFromBonds(options, sensible_bonds.ptr());
    mol.allene_stereo.buildFromBonds(options.ignore_errors, sensible_bonds.ptr());
    mol.cis_trans.build(nullptr);
    // The 3D geometry is a fallback, tried only when the bonds gave no centre at all. A single
    // centre found from the bonds is enough to skip it.
    if (mol.stereocenters.size() == 0)
        mol.stereocenters.buildFrom3dCoordinates(options);
}

void MoleculeStandardizer::_repositionStereoBonds(BaseMolecule& mol)
{
    requireCoordinates(mol);
    mol.stereocenters.markBonds();
}

void MoleculeStandardizer::_repositionAxialStereoBonds(BaseMolecule& mol)
{
    requireCoordinates(mol);
    mol.allene_stereo.markBonds();
}

// A wedge that leads from a ring stereocentre into the ring moves to a chain
// bond of the centre; wedges at atoms without a stereocentre go.
void MoleculeStandardizer::_fixDirectionOfWedgeBonds(BaseMolecule& mol)
{
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
    {
        const Vertex& vertex = mol.getVertex(atom);
        if (!mol.stereocenters.exists(atom))
        {
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                if (mol.getBondDirection2(atom, vertex.neiVertex(k)) != 0)
                    mol.setBondDirection(vertex.neiEdge(k), 0);
            continue;
        }
        if (!mol.vertexInRing(atom))
            continue;

        int ring_bond = -1;
        int direction = 0;
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int nei = vertex.neiVertex(k);
            // The test is on the neighbour atom, not on the bond, so a bond that joins two
            // separate rings counts as a ring bond too. The first marked one is taken; further
            // ones keep their marks.
            if (mol.vertexInRing(nei) && mol.getBondDirection2(atom, nei) != 0)
            {
                ring_bond = vertex.neiEdge(k);
                direction = mol.getBondDirection2(atom, nei);
                break;
            }
        }
        if (ring_bond < 0)
            continue;
        int chain_bond = -1;
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int nei = vertex.neiVertex(k);
            // The target must be unmarked, or its own wedge would be overwritten. When no such
            // bond exists, the ring wedge stays where it is, because nothing is cleared until a
            // target has been found.
            if (!mol.vertexInRing(nei) && mol.getBondDirection2(atom, nei) == 0)
            {
                chain_bond = vertex.neiEdge(k);
                break;
            }
        }
        if (chain_bond < 0)
            continue;
        mol.setBondDirection(ring_bond, 0);
        mol.setBondDirection(chain_bond, direction);
    }
}

// Exactly one wedge stays at each stereocentre, and none at other atoms.
void MoleculeStandardizer::_removeExtraStereoBonds(BaseMolecule& mol)
{
    requireCoordinates(mol);
    MoleculeStereocenters& centres = mol.stereocenters;

    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
    {
        // Dropping an impossible centre first makes the next test see an ordinary atom, so its
        // wedges go in the same pass. The walk is over atoms, so removing map entries does not
        // disturb it.
        if (centres.exists(atom) && !centres.isPossibleStereocenter(atom))
            centres.remove(atom);
        if (centres.exists(atom))
            continue;
        const Vertex& vertex = mol.getVertex(atom);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            if (mol.getBondDirection2(atom, vertex.neiVertex(k)) != 0)
                mol.setBondDirection(vertex.neiEdge(k), 0);
    }

    POOLED_LOCAL(Array<int>, wedged);
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
    {
        if (!centres.exists(atom))
            continue;
        wedged.clear();
        const Vertex& vertex = mol.getVertex(atom);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            if (mol.getBondDirection2(atom, vertex.neiVertex(k)) != 0)
                wedged.push(vertex.neiVertex(k));
        // A centre with one wedge is done, and a centre with none is not given one here.
        if (wedged.size() < 2)
            continue;
        // The sort puts the neighbour whose wedge stays at place 0, and the loop clears from place
        // 1 on. With wedges to a ring carbon, a chain carbon and a chain oxygen, the order is
        // oxygen, chain carbon, ring carbon, so the oxygen keeps its wedge.
        wedged.qsort(_asc_cmp_cb, &mol);
        for (int i = 1; i < wedged.size(); i++)
            mol.setBondDirection(mol.findEdgeIndex(atom, wedged[i]), 0);
    }
}

// A negative result puts a first. The tests rank strictly: chain before ring, then hydrogen last,
// then carbon after other elements. A chain hydrogen thus beats a ring oxygen, because the ring
// test decides before the element is looked at. The context must be the molecule the indices
// belong to.
int MoleculeStandardizer::_asc_cmp_cb(int& a, int& b, void* context)
{
    BaseMolecule& mol = *static_cast<BaseMolecule*>(context);
    bool ring_a = mol.vertexInRing(a);
    bool ring_b = mol.vertexInRing(b);
    if (ring_a != ring_b)
        return ring_a ? 1 : -1;
    bool h_a = mol.getAtomNumber(a) == 1;
    bool h_b = mol.getAtomNumber(b) == 1;
    if (h_a != h_b)
        return h_a ? 1 : -1;
    bool c_a = mol.getAtomNumber(a) == 6;
    bool c_b = mol.getAtomNumber(b) == 6;
    if (c_a != c_b)
        return c_a ? 1 : -1;
    // Equal rank, as for two chain carbons: this order does not settle which of them keeps its
    // wedge.
    return 0;
}

} // namespace tarvic
