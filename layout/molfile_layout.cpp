// MolfileLayout: the layout before a molfile or rxnfile is written from a
// structure without coordinates, and the marks that make the drawing state
// the structure's stereo and nothing more.
#include "layout/molfile_layout.h"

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

    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        if (mol.cis_trans.getParity(e) != 0 || mol.cis_trans.isIgnored(e))
            continue;
        int substituents[4];
        if (!MoleculeCisTrans::isGeomStereoBond(mol, e, substituents, false))
            continue;
        int ring = mol.edgeSmallestRingSize(e);
        if (ring > 0 && ring < SMALLEST_RING_WITH_FREE_DOUBLE_BOND)
            continue;
        mol.cis_trans.ignore(e);
    }
}

} // namespace tarvic
