// Reaction: plain molecules in reaction roles.
#include "reaction/reaction.h"

#include "base/reusable_variables_pool.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/molecule_dearomatizer.h"

namespace tarvic
{

// Supplies the molecule type and the per-molecule loops for a reaction of plain molecules, on top
// of the indexing and iteration inherited from BaseReaction. New members come in through
// _addBaseMolecule, and the loops reach them again through getMolecule, which narrows the base
// molecule. The loops walk begin(), next() and end(), because indices may have gaps.
Reaction::Reaction()
{
}

Reaction::~Reaction()
{
}

BaseReaction* Reaction::neu()
{
    return new Reaction();
}

void Reaction::clear()
{
    BaseReaction::clear();
}

Reaction& Reaction::asReaction()
{
    return *this;
}

int Reaction::_addBaseMolecule(int side)
{
    Molecule* mol = new Molecule();
    int idx = _poolMolecule(mol);
    // Needs the index from _poolMolecule, so the molecule is pooled before it gets its side.
    _addedBaseMolecule(idx, side, *mol);
    return idx;
}

Molecule& Reaction::getMolecule(int idx)
{
    return getBaseMolecule(idx).asMolecule();
}

bool Reaction::aromatize(const AromaticityOptions& options)
{
    bool changed = false;
    for (int i = begin(); i != end(); i = next(i))
        if (MoleculeAromatizer::aromatizeBonds(getMolecule(i), options))
            changed = true;
    return changed;
}

bool Reaction::dearomatize(const AromaticityOptions& options)
{
    // Starts true, so a reaction without molecules reports success.
    bool all = true;
    for (int i = begin(); i != end(); i = next(i))
        if (!MoleculeDearomatizer::dearomatizeMolecule(getMolecule(i), options))
            all = false;
    return all;
}

void Reaction::saveBondOrders(Reaction& reaction, ObjArray<Array<int>>& orders)
{
    // Indexed by pool index, not by rank: molecules at 0 and 2 use entries 0 and 2, and entry 1 is
    // not written.
    orders.expand(reaction.end());
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
        Molecule::saveBondOrders(reaction.getMolecule(i), orders[i]);
}

void Reaction::loadBondOrders(Reaction& reaction, ObjArray<Array<int>>& orders)
{
    // Expects an entry in orders for each current index, as saveBondOrders leaves it; a molecule
    // added in between has none.
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
        Molecule::loadBondOrders(reaction.getMolecule(i), orders[i]);
}

void Reaction::checkForConsistency(Reaction& reaction)
{
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
        Molecule::checkForConsistency(reaction.getMolecule(i));
}

void Reaction::unfoldHydrogens()
{
    POOLED_LOCAL(Array<int>, markers);
    for (int i = begin(); i != end(); i = next(i))
        getMolecule(i).unfoldHydrogens(&markers, -1);
}

} // namespace tarvic
