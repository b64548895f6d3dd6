// MoleculeStandardizer: the steps of a query molecule that build or edit
// constraint trees.
#include "base/auto_ptr.h"
#include "descriptors/molecule_standardizer.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{
    using QAtom = QueryMolecule::Atom;
    using QBond = QueryMolecule::Bond;

    // The atom's tree with every leaf of the code removed, ANDed with the
    // leaf code = value: the atom then demands that value and nothing else
    // about the code.
    void replaceLeaves(QueryMolecule& query, int atom, int code, int value)
    {
        query.getAtom(atom).removeConstraints(code);
        AutoPtr<QAtom> leaf(new QAtom(code, value));
        AutoPtr<QAtom> tree(query.releaseAtom(atom));
        query.resetAtom(atom, QAtom::und(tree.release(), leaf.release()));
    }

    QAtom* notElement(int element)
    {
        return QAtom::nicht(new QAtom(QueryMolecule::ATOM_NUMBER, element));
    }
} // namespace

void MoleculeStandardizer::_makeNonHAtomsCAtoms(QueryMolecule& query)
{
    for (int atom = query.vertexBegin(); atom != query.vertexEnd(); atom = query.vertexNext(atom))
    {
        int number = query.getAtomNumber(atom);
        if (number != 1 && number != 6)
            query.resetAtom(atom, new QAtom(QueryMolecule::ATOM_NUMBER, 6));
    }
}

void MoleculeStandardizer::_makeNonHAtomsAAtoms(QueryMolecule& query)
{
    for (int atom = query.vertexBegin(); atom != query.vertexEnd(); atom = query.vertexNext(atom))
        if (query.getAtomNumber(atom) != 1)
            query.resetAtom(atom, notElement(1));
}

void MoleculeStandardizer::_makeNonCHAtomsQAtoms(QueryMolecule& query)
{
    for (int atom = query.vertexBegin(); atom != query.vertexEnd(); atom = query.vertexNext(atom))
    {
        int number = query.getAtomNumber(atom);
        if (number == 1 || number == 6)
            continue;
        AutoPtr<QAtom> not_h(notElement(1));
        AutoPtr<QAtom> not_c(notElement(6));
        query.resetAtom(atom, QAtom::und(not_h.release(), not_c.release()));
    }
}

void MoleculeStandardizer::_makeAllBondsSingle(QueryMolecule& query)
{
    for (int bond = query.edgeBegin(); bond != query.edgeEnd(); bond = query.edgeNext(bond))
        if (query.getBondOrder(bond) != 1)
            query.resetBond(bond, new QBond(QueryMolecule::BOND_ORDER, 1));
}

void MoleculeStandardizer::_clearCharges(QueryMolecule& query)
{
    for (int atom = query.vertexBegin(); atom != query.vertexEnd(); atom = query.vertexNext(atom))
        replaceLeaves(query, atom, QueryMolecule::ATOM_CHARGE, 0);
}

// The old valence leaves go first, as with the charge: ANDing valence = 0
// onto a demanded valence would leave an atom that matches nothing.
void MoleculeStandardizer::_clearUnusualValence(QueryMolecule& query)
{
    for (int atom = query.vertexBegin(); atom != query.vertexEnd(); atom = query.vertexNext(atom))
        replaceLeaves(query, atom, QueryMolecule::ATOM_VALENCE, 0);
}

// The old isotope leaves go first: an atom that demanded carbon 13 demands
// isotope 0 afterwards, which a plain carbon has.
void MoleculeStandardizer::_clearIsotopes(QueryMolecule& query)
{
    for (int atom = query.vertexBegin(); atom != query.vertexEnd(); atom = query.vertexNext(atom))
        replaceLeaves(query, atom, QueryMolecule::ATOM_ISOTOPE, 0);
}

} // namespace tarvic
