// AromaticityMatcher: lets query single and double ring bonds match aromatic
// target bonds during substructure search, keeps per query bond whether it
// was matched as aromatic, and checks at a full embedding that the orders the
// query asks for fit together in one Kekule form of the matched target part.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

class BaseMolecule;
class QueryMolecule;

class AromaticityMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "AromaticityMatcher");

    // States of a query bond.
    enum
    {
        QUERY_BOND_FREE = 0,
        QUERY_BOND_AROMATIC = 1,
        QUERY_BOND_NOT_AROMATIC = 2
    };

    // The query and the target must outlive the matcher.
    AromaticityMatcher(QueryMolecule& query, BaseMolecule& target, const AromaticityOptions& options);

    AromaticityMatcher(const AromaticityMatcher&) = delete;
    AromaticityMatcher& operator=(const AromaticityMatcher&) = delete;

    // Some bond that can be aromatic may also be single or double, in the
    // query or in one of its R-group fragments.
    static bool isNecessary(QueryMolecule& query);

    // Extends the states to bonds added to the query since (as free).
    void validateQuery();

    bool canFixQueryBond(int query_bond_idx, bool aromatic);
    void fixQueryBond(int query_bond_idx, bool aromatic);
    void unfixQueryBond(int query_bond_idx);
    void unfixNeighbourQueryBond(int query_atom_idx);

    // query_to_target: per query atom its target atom, negative when
    // unmapped; target_to_query: per target atom its query atom.
    bool match(const int* query_to_target, const int* target_to_query);

private:
    static bool _isNecessaryIn(QueryMolecule& query);
    bool _quickAnswer();
    void _computeExternalConnectivity(const Array<int>& mapping, const Array<int>& base_edges_mask,
                                      Array<int>& external_conn);
    void _markAromaticCycles(Array<int>& is_edge_in_aromatic_cycle);
    int _findQueryBond(int copy_bond, const Array<int>& mapping, const int* target_to_query);

    QueryMolecule& _query;
    BaseMolecule& _target;
    AromaticityOptions _options;

    LOCAL_POOL_DECLARE();
    Array<int>& _bond_states;

    AutoPtr<BaseMolecule> _submolecule;
};

} // namespace tarvic
