// MolfileLayout: the layout before a molfile or rxnfile is written from a
// structure without coordinates, and the marks that make the drawing state
// the structure's stereo and nothing more.
#include "layout/molfile_layout.h"

#include "base/array.h"
#include "base/cancellation_handler.h"
#include "base/exception.h"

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

// A molecule drawn alone keeps the layout's own iteration limit; one of a
// reaction gets the reaction layout's.
const int OWN_LIMIT = -1;

void layOut(BaseMolecule& mol, bool smart, int max_iterations)
{
    MoleculeLayout layout(mol, smart);
    if (max_iterations != OWN_LIMIT)
        layout.max_iterations = max_iterations;
    layout.make();
}

// markDrawing's count of the stereo elements the drawing misstates; a
// drawing whose wedges cannot be placed at all counts as worse than any.
const int UNMARKABLE = 1 << 30;

int markedFaults(BaseMolecule& mol)
{
    try
    {
        return MolfileLayout::markDrawing(mol);
    }
    catch (MoleculeStereocenters::Error&)
    {
        return UNMARKABLE;
    }
}

// The molecule, laid out by the standard layout already, marked. The
// standard layout puts every ring on a regular polygon, which draws a trans
// double bond of a ring of eight to thirty atoms cis, and it can lay two
// bonds of a bridgehead in one line, where readers part on the wedge; the
// smart layout draws rings with the configurations of their double bonds
// and bridges apart. Where the standard drawing misstates some stereo
// element the smart one is taken, unless it misstates as many or fails,
// when the standard one is made again; a drawing that cannot be marked at
// all raises the marking's error. True when the molecule was laid out
// again.
bool markOrRedraw(BaseMolecule& mol, int max_iterations)
{
    int standard = markedFaults(mol);
    if (standard == 0)
        return false;
    try
    {
        layOut(mol, true, max_iterations);
        if (markedFaults(mol) < standard)
            return true;
    }
    catch (Exception&)
    {
        // The standard drawing stands where the smart layout fails, unless
        // the call has been cancelled meanwhile.
        CancellationHandler* handler = getCancellationHandler();
        if (handler != nullptr && handler->isCancelled())
            throw;
    }
    layOut(mol, false, max_iterations);
    MolfileLayout::markDrawing(mol);
    return true;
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
    layOut(mol, false, OWN_LIMIT);
    markOrRedraw(mol, OWN_LIMIT);
}

void MolfileLayout::draw(BaseReaction& rxn)
{
    ReactionLayout layout(rxn, false);
    layout.make();
    bool redrawn = false;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
        if (markOrRedraw(rxn.getBaseMolecule(i), layout.max_iterations))
            redrawn = true;
    if (!redrawn)
        return;
    // A molecule laid out again sits at the origin: the line is arranged
    // again.
    ReactionLayout arrangement(rxn, false);
    arrangement.keep_molecule_layouts = true;
    arrangement.make();
}

int MolfileLayout::markDrawing(BaseMolecule& mol)
{
    mol.clearBondDirections();
    int faults = mol.stereocenters.markBondsReadably();
    mol.allene_stereo.markBonds();

    Array<int> depth; // per atom, for the ring walks; -1 when unseen
    depth.clear_resize(mol.vertexEnd());
    depth.fffill();
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        if (mol.cis_trans.getParity(e) != 0)
        {
            if (!mol.cis_trans.isDrawingReadable(e))
                faults++;
            continue;
        }
        if (mol.cis_trans.isIgnored(e) || !couldCarryConfiguration(mol, e))
            continue;
        int ring = mol.edgeSmallestRingSize(e);
        if (ring > 0 && ring < SMALLEST_RING_WITH_FREE_DOUBLE_BOND && inSmallRingOfNonMetals(mol, e, depth))
            continue;
        mol.cis_trans.ignore(e);
    }
    return faults;
}

} // namespace tarvic
