// MolfileLayout: the layout before a molfile or rxnfile is written from a
// structure without coordinates, and the marks that make the drawing state
// the structure's stereo and nothing more.
#include "layout/molfile_layout.h"

#include "base/array.h"

#include "layout/molecule_layout.h"
#include "layout/reaction_layout.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule_allene_stereo.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"
#include "reaction/base_reaction.h"

namespace tarvic
{

namespace
{

// A ring this small fixes the configuration of its double bonds: no reader
// takes E or Z from it.
const int SMALLEST_RING_WITH_FREE_DOUBLE_BOND = 8;

// Elements whose bonds identifier programs keep when they cut metals off.
bool isNonMetal(BaseMolecule& mol, int atom)
{
    static const int NON_METALS[] = {1, 2, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18, 33, 34, 35, 36, 52, 53, 54, 85, 86};
    int number = mol.getAtomNumber(atom);
    if (mol.isPseudoAtom(atom) || mol.isRSite(atom) || number <= 0)
        return true;
    for (int element : NON_METALS)
        if (number == element)
            return true;
    return false;
}

// A double bond between atoms of two or three neighbours each, with no
// neighbour in common: what readers take a configuration from. Wider than
// the cis-trans model's own test, which knows configurations of carbon,
// nitrogen, silicon and germanium only: another reader sees one at As=As.
bool couldCarryConfiguration(BaseMolecule& mol, int bond)
{
    if (mol.getBondOrder(bond) != 2)
        return false;
    const Edge& edge = mol.getEdge(bond);
    for (int end : {edge.beg, edge.end})
    {
        int degree = mol.getVertex(end).degree();
        if (degree < 2 || degree > 3 || mol.isRSite(end) || mol.isPseudoAtom(end))
            return false;
    }
    const Vertex& beg = mol.getVertex(edge.beg);
    for (int i = beg.neiBegin(); i != beg.neiEnd(); i = beg.neiNext(i))
    {
        int neighbour = beg.neiVertex(i);
        if (neighbour != edge.end && mol.findEdgeIndex(neighbour, edge.end) != -1)
            return false;
    }
    return true;
}

// Whether the bond closes a ring of fewer than eight atoms without metals:
// a chelate ring through a metal holds nothing for a reader that cuts the
// metal off. A walk of at most six bonds from one end to the other.
bool inSmallRingOfNonMetals(BaseMolecule& mol, int bond, Array<int>& depth)
{
    const Edge& edge = mol.getEdge(bond);
    Array<int> touched;
    Array<int> frontier;
    frontier.push(edge.beg);
    depth[edge.beg] = 0;
    touched.push(edge.beg);
    bool found = false;
    for (int k = 0; k < frontier.size() && !found; k++)
    {
        int atom = frontier[k];
        if (depth[atom] >= SMALLEST_RING_WITH_FREE_DOUBLE_BOND - 2)
            continue;
        const Vertex& vertex = mol.getVertex(atom);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int next = vertex.neiVertex(i);
            if (vertex.neiEdge(i) == bond || depth[next] != -1 || !isNonMetal(mol, next))
                continue;
            if (next == edge.end)
            {
                found = true;
                break;
            }
            depth[next] = depth[atom] + 1;
            touched.push(next);
            frontier.push(next);
        }
    }
    for (int i = 0; i < touched.size(); i++)
        depth[touched[i]] = -1;
    return found;
}

bool needsDrawing(BaseMolecule& mol)
{
    return MolfileLayout::hasStereo(mol) && !BaseMolecule::hasCoord(mol);
}

} // namespace

bool MolfileLayout::hasStereo(BaseMolecule& mol)
{
    return mol.stereocenters.size() > 0 || mol.cis_trans.count() > 0 || mol.allene_stereo.size() > 0;
}

bool MolfileLayout::drawStereo(BaseMolecule& mol)
{
    if (!needsDrawing(mol))
        return false;
    draw(mol);
    return true;
}

bool MolfileLayout::drawStereo(BaseReaction& rxn)
{
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
        if (needsDrawing(rxn.getBaseMolecule(i)))
        {
            draw(rxn);
            return true;
        }
    return false;
}

void MolfileLayout::draw(BaseMolecule& mol)
{
    MoleculeLayout layout(mol, false);
    layout.make();
    markDrawing(mol);
}

void MolfileLayout::draw(BaseReaction& rxn)
{
    ReactionLayout layout(rxn, false);
    layout.make();
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
        markDrawing(rxn.getBaseMolecule(i));
}

void MolfileLayout::markDrawing(BaseMolecule& mol)
{
    mol.clearBondDirections();
    mol.stereocenters.markBonds();
    mol.allene_stereo.markBonds();

    Array<int> depth; // per atom, for the ring walks; -1 when unseen
    depth.clear_resize(mol.vertexEnd());
    depth.fffill();
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        if (mol.cis_trans.getParity(e) != 0 || mol.cis_trans.isIgnored(e))
            continue;
        if (!couldCarryConfiguration(mol, e))
            continue;
        int ring = mol.edgeSmallestRingSize(e);
        if (ring > 0 && ring < SMALLEST_RING_WITH_FREE_DOUBLE_BOND && inSmallRingOfNonMetals(mol, e, depth))
            continue;
        mol.cis_trans.ignore(e);
    }
}

} // namespace tarvic
