// MoleculeStandardizer: the steps that change charges, valences, isotopes,
// element labels and bond orders of a molecule, and the dative and hydrogen
// bond steps that serve molecules and queries alike.
#include "base/auto_ptr.h"
#include "base/reusable_variables_pool.h"
#include "descriptors/molecule_standardizer.h"
#include "molecule/base_molecule.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{
    enum
    {
        ELEM_H = 1,
        ELEM_C = 6,
        ELEM_N = 7,
        ELEM_O = 8,
        ELEM_F = 9,
        ELEM_P = 15,
        ELEM_S = 16,
        ELEM_CL = 17,
        ELEM_BR = 35,
        ELEM_I = 53
    };

    bool isNobleGas(int element)
    {
        return element == 2 || element == 10 || element == 18 || element == 36 || element == 54 || element == 86;
    }

    // Oxygen neighbours of the atom with no other neighbour get the charge.
    void chargeTerminalOxygens(Molecule& mol, int atom, int charge)
    {
        const Vertex& vertex = mol.getVertex(atom);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int nei = vertex.neiVertex(k);
            if (mol.getAtomNumber(nei) == ELEM_O && mol.getVertex(nei).degree() == 1)
                mol.setAtomCharge(nei, charge);
        }
    }
} // namespace

bool MoleculeStandardizer::_isNonMetalAtom(int element)
{
    return element == ELEM_C || element == ELEM_N || element == ELEM_O || element == ELEM_P || element == ELEM_S || element == 34;
}

bool MoleculeStandardizer::_isMetalAtom(int element)
{
    if (element < 1 || element > 118)
        return false;
    return !_isNonMetalAtom(element) && !Element::isHalogen(element) && !isNobleGas(element);
}

// Formal charges by the element and its bonds, the first rule of the element
// that fits; the present charge is not looked at.
void MoleculeStandardizer::_standardizeCharges(Molecule& mol)
{
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
    {
        int number = mol.getAtomNumber(atom);
        int single = _getNumberOfBonds(mol, atom, 1, false, 0);
        int dbl = _getNumberOfBonds(mol, atom, 2, false, 0);
        int aromatic = _getNumberOfBonds(mol, atom, 4, false, 0);
        int degree = mol.getVertex(atom).degree();

        if (number == ELEM_N)
        {
            int single_to_o = _getNumberOfBonds(mol, atom, 1, true, ELEM_O);
            int double_to_o = _getNumberOfBonds(mol, atom, 2, true, ELEM_O);
            if (single == 4 || (single == 1 && aromatic == 2))
            {
                mol.setAtomCharge(atom, 1);
                if (single_to_o == 1)
                    chargeTerminalOxygens(mol, atom, -1);
            }
            else if (single == 1 && dbl == 2 && double_to_o == 2)
            {
                mol.setAtomCharge(atom, 1);
                const Vertex& vertex = mol.getVertex(atom);
                for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                {
                    int nei = vertex.neiVertex(k);
                    int bond = vertex.neiEdge(k);
                    if (mol.getAtomNumber(nei) == ELEM_O && mol.getVertex(nei).degree() == 1 && mol.getBondOrder(bond) == 2)
                    {
                        mol.setAtomCharge(nei, -1);
                        mol.setBondOrder(bond, 1);
                        break;
                    }
                }
            }
            else if (single == 2 && dbl == 1)
                mol.setAtomCharge(atom, 1);
        }
        else if (number == ELEM_O || number == ELEM_S)
        {
            if (degree == 3 || (degree == 2 && single == 1 && dbl == 1))
                mol.setAtomCharge(atom, 1);
        }
        else if (number == ELEM_F || number == ELEM_CL || number == ELEM_BR || number == ELEM_I)
        {
            if (degree == 0)
                mol.setAtomCharge(atom, -1);
        }
    }
}

// Opposite charges on bonded atoms become a bond order: one unit of charge
// moves per bond and visit, a single bond becomes double and a double one
// triple; a triple bond is left alone, other orders keep theirs.
void MoleculeStandardizer::_neutralizeBondedZwitterions(Molecule& mol)
{
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
    {
        int number = mol.getAtomNumber(atom);
        if (mol.getAtomCharge(atom) == 0 || (number != ELEM_C && number != ELEM_N && number != ELEM_P && number != ELEM_S))
            continue;
        const Vertex& vertex = mol.getVertex(atom);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int nei = vertex.neiVertex(k);
            int bond = vertex.neiEdge(k);
            int charge = mol.getAtomCharge(atom);
            int nei_charge = mol.getAtomCharge(nei);
            int order = mol.getBondOrder(bond);
            if (nei_charge == 0 || order == 3)
                continue;
            if (charge > 0 && nei_charge < 0)
            {
                mol.setAtomCharge(atom, charge - 1);
                mol.setAtomCharge(nei, nei_charge + 1);
            }
            else if (charge < 0 && nei_charge > 0)
            {
                mol.setAtomCharge(atom, charge + 1);
                mol.setAtomCharge(nei, nei_charge - 1);
            }
            else
                continue;
            if (order == 1)
                mol.setBondOrder(bond, 2);
            else if (order == 2)
                mol.setBondOrder(bond, 3);
        }
    }
}

void MoleculeStandardizer::_clearCharges(Molecule& mol)
{
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
        mol.setAtomCharge(atom, 0);
}

// An explicit valence is dropped, so the valence follows from the element's
// rules again. (Writing 0 instead would state a valence of zero, which the
// molfile writer records as such and no drawn atom with bonds can have.)
void MoleculeStandardizer::_clearUnusualValence(Molecule& mol)
{
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
    {
        if (mol.getExplicitValence(atom) > 0)
        {
            mol.resetExplicitValence(atom);
            mol.invalidateHCounters();
        }
    }
}

void MoleculeStandardizer::_clearIsotopes(Molecule& mol)
{
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
        mol.setAtomIsotope(atom, 0);
}

// Elements 2 to 118 other than carbon become plain carbon; hydrogen, pseudo
// atoms, R-sites and template atoms stay.
void MoleculeStandardizer::_makeNonHAtomsCAtoms(Molecule& mol)
{
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
    {
        int number = mol.getAtomNumber(atom);
        if (number >= 2 && number <= 118 && number != ELEM_C)
            mol.resetAtom(atom, ELEM_C);
    }
}

void MoleculeStandardizer::_makeAllBondsSingle(Molecule& mol)
{
    for (int bond = mol.edgeBegin(); bond != mol.edgeEnd(); bond = mol.edgeNext(bond))
        if (mol.getBondOrder(bond) != 1)
            mol.setBondOrder(bond, 1);
}

// ---- dative and hydrogen bonds ----

void MoleculeStandardizer::_setZeroOrder(BaseMolecule& mol, int bond)
{
    if (mol.isQueryMolecule())
    {
        QueryMolecule& query = mol.asQueryMolecule();
        query.resetBond(bond, new QueryMolecule::Bond(QueryMolecule::BOND_ORDER, 0));
    }
    else
        mol.asMolecule().setBondOrder(bond, 0);
}

void MoleculeStandardizer::_clearDativeBonds(BaseMolecule& mol)
{
    POOLED_LOCAL(Array<int>, bonds);
    for (int bond = mol.edgeBegin(); bond != mol.edgeEnd(); bond = mol.edgeNext(bond))
    {
        const Edge& edge = mol.getEdge(bond);
        if (mol.getBondOrder(bond) == 0 && mol.getAtomNumber(edge.beg) != ELEM_H && mol.getAtomNumber(edge.end) != ELEM_H)
            bonds.push(bond);
    }
    if (bonds.size() > 0)
        mol.removeBonds(bonds);
}

void MoleculeStandardizer::_clearHydrogenBonds(BaseMolecule& mol)
{
    POOLED_LOCAL(Array<int>, bonds);
    for (int bond = mol.edgeBegin(); bond != mol.edgeEnd(); bond = mol.edgeNext(bond))
    {
        const Edge& edge = mol.getEdge(bond);
        if (mol.getBondOrder(bond) == 0 && (mol.getAtomNumber(edge.beg) == ELEM_H || mol.getAtomNumber(edge.end) == ELEM_H))
            bonds.push(bond);
    }
    if (bonds.size() > 0)
        mol.removeBonds(bonds);
}

// A single bond from a non-metal to a metal becomes a coordination bond
// exactly when counting it leaves the non-metal without a valence.
void MoleculeStandardizer::_createCoordinationBonds(BaseMolecule& mol)
{
    for (int bond = mol.edgeBegin(); bond != mol.edgeEnd(); bond = mol.edgeNext(bond))
    {
        if (mol.getBondOrder(bond) != 1)
            continue;
        const Edge& edge = mol.getEdge(bond);
        int beg = mol.getAtomNumber(edge.beg);
        int end = mol.getAtomNumber(edge.end);
        if (beg == ELEM_H || end == ELEM_H)
            continue;
        int non_metal;
        if (_isNonMetalAtom(beg) && _isMetalAtom(end))
            non_metal = edge.beg;
        else if (_isMetalAtom(beg) && _isNonMetalAtom(end))
            non_metal = edge.end;
        else
            continue;

        bool valence_found = true;
        try
        {
            mol.getAtomValence(non_metal);
        }
        catch (Exception&)
        {
            valence_found = false;
        }
        if (!valence_found)
            _setZeroOrder(mol, bond);
    }
}

// A hydrogen with two single bonds keeps one: the bond to its first
// neighbour that has no hydrogen bond from this step yet becomes one.
void MoleculeStandardizer::_createHydrogenBonds(BaseMolecule& mol)
{
    POOLED_LOCAL(Array<int>, bonded);
    bonded.clear_resize(mol.vertexEnd());
    bonded.zerofill();
    for (int atom = mol.vertexBegin(); atom != mol.vertexEnd(); atom = mol.vertexNext(atom))
    {
        if (mol.getAtomNumber(atom) != ELEM_H || _getNumberOfBonds(mol, atom, 1, false, 0) != 2)
            continue;
        const Vertex& vertex = mol.getVertex(atom);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int nei = vertex.neiVertex(k);
            if (bonded[nei])
                continue;
            bonded[nei] = 1;
            _setZeroOrder(mol, vertex.neiEdge(k));
            break;
        }
    }
}

} // namespace tarvic
