// TautomerSuperStructure: a copy of a molecule with extra order-less bonds
// between the atoms a tautomeric proton shift could join, so that one
// substructure search over it covers the tautomers of the molecule.
#pragma once

#include "base/array.h"
#include "base/local_variables_pool.h"
#include "molecule/molecule.h"

namespace tarvic
{

// The added ("zeroed") bonds join a carbon next to a heteroatom that carries
// a multiple bond with a hydrogen-bearing or aromatic heteroatom 4 or 5 bonds
// away; any bond order of 0 or 1 may match them. They exist only in the
// graph: they come after every copied bond, getBondOrder and getBondTopology
// answer -1 for them and the molecule's cached atom properties are those of
// the copied bonds alone.
//
// Built once from a molecule and then only read; clear() is refused.
class TautomerSuperStructure : public Molecule
{
public:
    explicit TautomerSuperStructure(Molecule& mol);
    ~TautomerSuperStructure() override;

    // Refused once constructed: the added bonds would lose their meaning.
    void clear() override;

    // The total hydrogen count the molecule had (0 for pseudo atoms, R-sites
    // and template atoms).
    int getAtomTotalH(int idx) override;
    // -1 for an added bond.
    int getBondOrder(int idx) override;
    // -1 for an added bond; for a copied bond its topology in the molecule,
    // where the added bonds close no ring.
    int getBondTopology(int idx) override;
    // An added bond admits exactly the orders 0 and 1.
    bool possibleBondOrder(int idx, int order) override;

    // 0 when some atom ends two or more added bonds of the list, else 1 when
    // the list holds an added bond, else 2. The atom list is not read.
    int getSubgraphType(const Array<int>& vertices, const Array<int>& edges);

    bool isZeroedBond(int idx) const;

    // Molecule atom to superstructure atom.
    const int* getMapping() const;
    // Superstructure atom to molecule atom.
    const Array<int>& getInvMapping() const;

private:
    TautomerSuperStructure(const TautomerSuperStructure&) = delete;
    TautomerSuperStructure& operator=(const TautomerSuperStructure&) = delete;

    // The breadth-first scratch of _findMinDistance, reset after each search
    // for the atoms it reached only.
    struct _Search
    {
        Array<int>& distance;
        Array<int>& parent_edge;
        Array<int>& queue;
        Array<int>& reached;
    };

    void _collectAtomProperties();
    // Appends to `pairs` (carbon, heteroatom) for every heteroatom whose
    // result is 4 or 5, in heteroatom order.
    void _findMinDistance(int carbon, int max_depth, _Search& search, Array<int>& pairs);
    int _pathResult(int carbon, int atom, const _Search& search);
    void _getDoubleBondsCount(int idx, int& double_count, int& arom_count);
    bool _isAcceptingHeteroatom(int idx);
    bool _isEmittingHeteroatom(int idx);
    // Neighbours that are accepting heteroatoms; ok_emitting turns false when
    // an emitting one carries more than one double or triple bond.
    int _hetroatomsCount(int idx, bool& ok_emitting);

    bool _inside_ctor;
    int _copied_bonds;

    LOCAL_POOL_DECLARE();
    Array<int>& _carbons;
    Array<int>& _heteroatoms;
    Array<bool>& _zeroed_bonds;
    Array<int>& _mapping;
    Array<int>& _inv_mapping;
    Array<int>& _total_h;
    Array<int>& _topology;
    Array<char>& _is_heteroatom;
    Array<int>& _added_at_atom;
};

} // namespace tarvic
