// MoleculeAtomNeighbourhoodCounters: per heavy atom its element class and
// bonding, alone (radius 0) and summed over its heavy neighbours (radius 1).
// A query atom's figures are lower bounds and a target atom's upper bounds,
// so comparing them prunes atom pairs before a substructure search extends
// a mapping; the same figures order query atoms for the search. A target's
// figures are worked out per atom when first asked for: a search asks only
// for the atoms that already passed the atom match, usually a few.
#pragma once

#include "base/array.h"

namespace tarvic
{

class BaseMolecule;
class Molecule;
class QueryMolecule;

class MoleculeAtomNeighbourhoodCounters
{
public:
    struct CountersPerRadius
    {
        int carbonCount;
        int otherElementCount;
        int nitrogenCount;
        int oxygenCount;
        int ringBondCount;
        int branchCount;
        int bondOrderSum;

        // False when the target record holds less of something the query
        // record needs (ring bonds are not compared).
        bool testSubstructure(const CountersPerRadius& target, bool use_bond_orders) const;
    };

    struct Counters
    {
        // Radius 0, then radius 1.
        CountersPerRadius byRadius[2];

        bool testSubstructure(const Counters& target, bool use_bond_orders) const;
    };

    MoleculeAtomNeighbourhoodCounters();
    ~MoleculeAtomNeighbourhoodCounters();

    MoleculeAtomNeighbourhoodCounters(const MoleculeAtomNeighbourhoodCounters&) = delete;
    MoleculeAtomNeighbourhoodCounters& operator=(const MoleculeAtomNeighbourhoodCounters&) = delete;

    // Target mode: a bond of no plain order (aromatic, zero-order) adds 3.
    // The figures of an atom are computed when first asked for, so mol must
    // stay alive, and keep the heavy atoms and bonds it has now, while
    // these counters are read (added hydrogens take no part anyway).
    void calculate(Molecule& mol);
    // Query mode: a bond of no plain order (aromatic, open) adds 1.
    void calculate(QueryMolecule& mol);

    // False only when both atoms take part and the query atom (of this
    // molecule) needs more than the target atom offers.
    bool testSubstructure(const MoleculeAtomNeighbourhoodCounters& target_counters, int query_atom, int target_atom,
                          bool use_bond_orders) const;

    // The search order of the atoms of mol (the molecule these counters were
    // computed for): the richest atom first, then growing along bonds, one
    // connected component after another.
    void makeTranspositionForSubstructure(BaseMolecule& mol, Array<int>& output) const;

    const Counters& getCounters(int atom) const;
    bool takesPart(int atom) const;

private:
    void _calculate(BaseMolecule& mol, bool query_mode);
    void _calculateLevel0(BaseMolecule& mol, bool query_mode);
    void _calculateNextLevel(BaseMolecule& mol, int radius);
    bool _isAtomInformationStored(int atom) const;

    // Target mode, per atom on first use.
    bool _lazyUsed(int atom) const;
    // Whether a target atom's own element gives at least the element
    // figures c holds (target mode).
    bool _lazyElementCovers(int atom, const CountersPerRadius& c) const;
    void _lazyLevel0(int atom) const;
    void _lazyComplete(int atom) const;
    int _lazyRingBonds(int atom) const;
    void _lazyWithRings(int atom) const;

    struct _SortContext
    {
        const MoleculeAtomNeighbourhoodCounters* counters;
        // Per atom index, 1 for an atom of a definite element.
        const Array<int>* definite;
    };
    static int _countersCmp(int a, int b, void* context);

    enum
    {
        USED_KNOWN = 1,
        USED = 2,
        LEVEL0_DONE = 4,
        LEVEL1_DONE = 8,
        RINGS_DONE = 16
    };

    // Null once every figure is computed (query mode); else the target whose
    // figures _state says are computed so far.
    BaseMolecule* _lazyMol;
    int _lazyEnd;
    mutable Array<Counters> _perAtom;
    // Query mode: 1 for an atom that takes part. Target mode: the bits
    // above per atom.
    mutable Array<int> _usedAtoms;
    // Query mode: 1 for an atom with no neighbour that takes part, whose
    // figures can fail only on the element of a target atom.
    Array<int> _elementOnly;
};

} // namespace tarvic
