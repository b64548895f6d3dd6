// TautomerHydrogenBudget: what the tautomers of a target can hold, as bounds
// that refuse a tautomer substructure query, or one embedding of it, before
// the chain search tries every chain it could open.
//
// A chain moves one hydrogen from one end to the other and changes the order
// of each of its bonds by one, up and down in turn. So every atom keeps its
// capacity, its hydrogens plus the orders of its bonds beyond single, and the
// molecule keeps its hydrogens and its multiple-bond order (the sum over its
// bonds of the order beyond single): a tautomer puts the same hydrogens and
// the same multiple bonds in other places. Hydrogens count their
// replacements (a charge, a bond to a replacing metal) as the chain tests
// count them, unless only real hydrogens move.
//
// A query bond on a bond the target has aromatic need not keep its written
// order there: a ring the query spells Kekule matches an aromatic ring as
// such. It keeps it (single) only where the query has no bond that can be
// more than single: then a query ring is aromatic in the match only where
// chains gave it the target's double bonds, and those the tautomer has
// single.
#pragma once

#include "base/array.h"

namespace tarvic
{

class BaseMolecule;
class Molecule;

class TautomerHydrogenBudget
{
public:
    TautomerHydrogenBudget();

    // Reads the target (the molecule the search runs on). Bonds of no order
    // (those a ring-chain step may close) are no bonds here; the budget
    // holds only for searches without ring-chain steps.
    void setTarget(Molecule& target, bool force_hydrogens);
    // False where the target has atoms the budget cannot weigh (pseudo,
    // template and R-site atoms, hydrogens kept as atoms, a valence that
    // cannot be found): no bound then refuses anything.
    bool known() const;

    // Reads the query's bonds: the least and most order beyond single each
    // allows. Before the tests below; the query must not change after.
    void setQuery(BaseMolecule& query);

    // The query's bonds need no more multiple-bond order than the target
    // holds (less what its aromatic bonds could take of it).
    bool queryFits() const;
    // The query atom's bonds need no more order beyond single than the
    // target atom's capacity (less what its aromatic bonds could take).
    bool atomFits(int query_atom, int target_atom) const;
    // The hydrogens (with their replacements) each embedded query atom can
    // have in a tautomer where it carries the query's bonds, into least and
    // most per query atom (-1 for atoms the budget does not weigh): its
    // capacity less the most order beyond single its bonds can take (that
    // of its query bonds, for each other bond what the far atom can give),
    // and its capacity less the least its query bonds need. False where no
    // tautomer the chains reach has them: an atom's range misses its
    // hydrogens by more than one (an atom ends one chain at most), or the
    // embedded atoms keep more hydrogens than the target holds. core_sub
    // maps query atoms to target atoms, core_super target atoms to query
    // atoms.
    bool embeddingFits(BaseMolecule& query, BaseMolecule& target, const int* core_sub, const int* core_super,
                       Array<int>& least, Array<int>& most) const;

private:
    TautomerHydrogenBudget(const TautomerHydrogenBudget&) = delete;
    TautomerHydrogenBudget& operator=(const TautomerHydrogenBudget&) = delete;

    // The order beyond single of a target atom's bonds, or -1 where it
    // cannot be told; the number of its aromatic bonds into `aromatic`.
    static int _multipleOrder(Molecule& target, int atom, int& aromatic);
    // What `count` bonds on aromatic bonds can take off a need made of
    // `twos` bonds that need 2 and `ones` that need 1.
    static int _aromaticRelief(int twos, int ones, int count);

    bool _known;
    // Per target atom: -1 for a hydrogen the search ignores, else its
    // capacity, its hydrogens and its aromatic bonds.
    Array<int> _capacity;
    Array<int> _targetHydrogens;
    Array<int> _targetAromatic;
    int _hydrogens;
    int _multipleBonds;
    int _aromaticBonds;

    // Per query bond: the least and most order beyond single its plain
    // orders allow (both 0 for a bond of aromatic order only), and whether
    // it allows aromatic order only; -1 least for a bond to an ignored
    // hydrogen.
    Array<int> _bondLeast;
    Array<int> _bondMost;
    Array<char> _bondAromatic;
    // Per query atom (-1 for a hydrogen the search ignores): the least its
    // bonds need, and how many of them need 2 and 1.
    Array<int> _atomLeast;
    Array<int> _atomTwos;
    Array<int> _atomOnes;
    // The same for the whole query.
    int _queryLeast;
    int _queryTwos;
    int _queryOnes;
    // No query bond can be more than single.
    bool _querySingle;
};

} // namespace tarvic
