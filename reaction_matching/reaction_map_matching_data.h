// ReactionMapMatchingData: for a reaction that carries mapping numbers, which
// atoms and bonds of the molecules on the other side correspond to an atom
// or a bond. A reactant atom and a product atom correspond when they carry
// the same positive number; a reactant bond and a product bond when their
// ends correspond pairwise. The tables are built once and do not follow
// later changes of the reaction.
#pragma once

#include "base/array.h"
#include "base/local_variables_pool.h"

namespace tarvic
{

class BaseReaction;

class ReactionMapMatchingData
{
public:
    explicit ReactionMapMatchingData(BaseReaction& reaction);
    ~ReactionMapMatchingData();

    ReactionMapMatchingData(const ReactionMapMatchingData&) = delete;
    ReactionMapMatchingData& operator=(const ReactionMapMatchingData&) = delete;

    void createAtomMatchingData();
    // Rebuilds the atom table too.
    void createBondMatchingData();

    // Whether atom (bond) of molecule mol corresponds to some atom (bond) of
    // opposite_mol; out, when given, receives their indexes in the order
    // they were found (pool order, then index order).
    bool getAtomMap(int mol, int opposite_mol, int atom, Array<int>* out) const;
    bool getBondMap(int mol, int opposite_mol, int bond, Array<int>* out) const;

    // Whether the atom corresponds to an atom of any molecule.
    bool hasAtomPartner(int mol, int atom) const;

    // Walks over the molecules of the other side of mol: the products for a
    // reactant, the reactants for a product or a catalyst.
    int beginMap(int mol) const;
    int nextMap(int mol, int prev) const;
    int endMap() const;
    // The same, over those holding a partner of the atom (bond).
    int beginAtomMap(int mol, int atom) const;
    int nextAtomMap(int mol, int prev, int atom) const;
    int endAtomMap() const;
    int beginBondMap(int mol, int bond) const;
    int nextBondMap(int mol, int prev, int bond) const;
    int endBondMap() const;

    // Global ids: the atoms (bonds) of all molecules in pool order, each
    // molecule taking as many ids as its atom (bond) index end.
    int _getVertexId(int mol, int atom) const;
    int _getEdgeId(int mol, int bond) const;

private:
    int _oppositeSide(int mol) const;
    // The first id of every pool index, and one past the last at the end.
    void _computeOffsets(bool bonds, Array<int>& offsets) const;
    // Turns a list of (from, to) id pairs into per-id lists, keeping the
    // order of the pairs within each list.
    static void _buildTable(int ids, const Array<int>& pairs, Array<int>& starts, Array<int>& entries);
    static bool _lookup(const Array<int>& starts, const Array<int>& entries, const Array<int>& offsets, int id,
                        int opposite_mol, Array<int>* out);

    BaseReaction& _reaction;

    // The tables as lists laid end to end: the list of id x runs from
    // starts[x] to starts[x + 1] in entries.
    LOCAL_POOL_DECLARE();
    Array<int>& _vertex_offsets;
    Array<int>& _edge_offsets;
    Array<int>& _atom_starts;
    Array<int>& _atom_entries;
    Array<int>& _bond_starts;
    Array<int>& _bond_entries;
};

} // namespace tarvic
