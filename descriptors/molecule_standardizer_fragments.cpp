// MoleculeStandardizer: the steps that remove fragments or lone atoms and
// those that move atoms (centring, straightening triple bonds and allenes).
#include <cmath>

#include "base/reusable_variables_pool.h"
#include "descriptors/molecule_standardizer.h"
#include "math/vec3f.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

namespace
{
    const float PI_FLOAT = 3.1415927f;
    const float LINEAR_TOLERANCE = 1e-6f;
} // namespace

// The middle of the bounding box goes to the origin, z included. The box
// starts at the first atom, so drawings anywhere are centred alike.
void MoleculeStandardizer::_centerMolecule(BaseMolecule& mol)
{
    if (!BaseMolecule::hasCoord(mol))
        throw Error("Atoms coordinates are not defined");

    int first = mol.vertexBegin();
    Vec3f low = mol.getAtomXyz(first);
    Vec3f high = low;
    for (int atom = mol.vertexNext(first); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
    {
        const Vec3f& p = mol.getAtomXyz(atom);
        low.min(p);
        high.max(p);
    }
    Vec3f centre;
    centre.sum(low, high);
    centre.scale(0.5f);
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
    {
        Vec3f p;
        p.diff(mol.getAtomXyz(atom), centre);
        mol.setAtomXyz(atom, p);
    }
}

void MoleculeStandardizer::_removeSingleAtomFragments(BaseMolecule& mol)
{
    POOLED_LOCAL(Array<int>, atoms);
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
        if (mol.getVertex(atom).degree() == 0 && mol.getAtomNumber(atom) != 1)
            atoms.push(atom);
    if (atoms.size() > 0)
        mol.removeAtoms(atoms);
}

void MoleculeStandardizer::_removeFragmentAtoms(BaseMolecule& mol, int fragment, bool keep)
{
    POOLED_LOCAL(Array<int>, atoms);
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
        if ((mol.vertexComponent(atom) == fragment) != keep)
            atoms.push(atom);
    if (atoms.size() > 0)
        mol.removeAtoms(atoms);
}

namespace
{
    // The fragment with the fewest (or most) atoms; the first of equal ones,
    // which holds the lowest atom index, wins. -1 when there is nothing to
    // choose between.
    int chooseFragment(BaseMolecule& mol, bool largest)
    {
        if (mol.vertexCount() <= 1)
            return -1;
        int count = mol.countComponents();
        if (count <= 1)
            return -1;
        POOLED_LOCAL(Array<int>, sizes);
        sizes.clear_resize(count);
        sizes.zerofill();
        for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
            sizes[mol.vertexComponent(atom)]++;

        int chosen = 0;
        int best = largest ? 0 : mol.vertexCount();
        for (int c = 0; c < count; c++)
            if (largest ? sizes[c] > best : sizes[c] < best)
            {
                best = sizes[c];
                chosen = c;
            }
        return chosen;
    }
} // namespace

void MoleculeStandardizer::_keepSmallestFragment(BaseMolecule& mol)
{
    int fragment = chooseFragment(mol, false);
    if (fragment >= 0)
        _removeFragmentAtoms(mol, fragment, true);
}

void MoleculeStandardizer::_keepLargestFragment(BaseMolecule& mol)
{
    int fragment = chooseFragment(mol, true);
    if (fragment >= 0)
        _removeFragmentAtoms(mol, fragment, true);
}

void MoleculeStandardizer::_removeLargestFragment(BaseMolecule& mol)
{
    int fragment = chooseFragment(mol, true);
    if (fragment >= 0)
        _removeFragmentAtoms(mol, fragment, false);
}

void MoleculeStandardizer::_straightenTripleBonds(BaseMolecule& mol)
{
    if (!BaseMolecule::hasCoord(mol) || mol.vertexCount() < 2)
        throw Error("Atoms coordinates are not defined or too few atoms");
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
        if (mol.getVertex(atom).degree() == 2 && _getNumberOfBonds(mol, atom, 3, false, 0) == 1 && !isFragmentLinear(mol, atom))
            _linearizeFragment(mol, atom);
}

void MoleculeStandardizer::_straightenAllenes(BaseMolecule& mol)
{
    if (!BaseMolecule::hasCoord(mol) || mol.vertexCount() < 3)
        throw Error("Atoms coordinates are not defined or too few atoms");
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
        if (mol.getAtomNumber(atom) == 6 && mol.getVertex(atom).degree() == 2 && _getNumberOfBonds(mol, atom, 2, true, 6) == 2 &&
            !isFragmentLinear(mol, atom))
            _linearizeFragment(mol, atom);
}

// Linear when the two bonds point in opposite directions within 1e-6
// radians. An atom on the very spot of a neighbour has no direction there
// and counts as not linear, so it moves to the midpoint (where it already is
// when both neighbours share its spot).
bool MoleculeStandardizer::isFragmentLinear(BaseMolecule& mol, int atom)
{
    if (!BaseMolecule::hasCoord(mol))
        throw Error("Atoms coordinates are not defined");

    const Vertex& vertex = mol.getVertex(atom);
    int first = vertex.neiBegin();
    if (first == vertex.neiEnd() || vertex.neiNext(first) == vertex.neiEnd())
        return false;
    const Vec3f& p = mol.getAtomXyz(atom);
    Vec3f u, w;
    u.diff(mol.getAtomXyz(vertex.neiVertex(first)), p);
    w.diff(mol.getAtomXyz(vertex.neiVertex(vertex.neiNext(first))), p);
    if (u.length() < LINEAR_TOLERANCE || w.length() < LINEAR_TOLERANCE || !u.normalize() || !w.normalize())
        return false;
    float angle = 0;
    if (!Vec3f::angle(u, w, angle))
        return false;
    return std::fabs(angle - PI_FLOAT) <= LINEAR_TOLERANCE;
}

void MoleculeStandardizer::_linearizeFragment(BaseMolecule& mol, int atom)
{
    const Vertex& vertex = mol.getVertex(atom);
    int first = vertex.neiBegin();
    const Vec3f& q = mol.getAtomXyz(vertex.neiVertex(first));
    const Vec3f& r = mol.getAtomXyz(vertex.neiVertex(vertex.neiNext(first)));
    Vec3f middle;
    middle.sum(q, r);
    middle.scale(0.5f);
    mol.setAtomXyz(atom, middle);
}

} // namespace tarvic
