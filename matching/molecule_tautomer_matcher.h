// MoleculeTautomerMatcher: whether a query matches a target up to the
// movement of hydrogens along chains of alternating bonds, as the whole
// target (exact mode) or as a part of it (substructure mode, on the target's
// tautomer superstructure).
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/obj.h"
#include "base/ptr_array.h"
#include "graph/graph_decomposer.h"
#include "matching/molecule_tautomer.h"
#include "matching/tautomer_hydrogen_budget.h"
#include "matching/tautomer_superstructure.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

class BaseMolecule;
class Molecule;

class MoleculeTautomerMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule tautomer matcher");

    MoleculeTautomerMatcher(Molecule& target, bool substructure);
    ~MoleculeTautomerMatcher();

    // The rules stay the caller's and must outlive the matcher.
    void setRulesList(const PtrArray<TautomerRule>* rules);
    // Bit n-1 of the mask enables rule n (taken modulo 32).
    void setRules(int rules_mask, bool force_hydrogens, bool ring_chain, TautomerMethod method);
    // Copies the query (a query molecule in substructure mode, a molecule in
    // exact mode), replacing the one set before; before find.
    void setQuery(BaseMolecule& query);

    bool find();
    // Query atom to search-target atom, after a successful find.
    const int* getQueryMapping();

    // The option words: TAU, INCHI..., RSMARTS..., HYD, R-C, R*, R1 to R32.
    static void parseConditions(const char* text, int& rules_mask, bool& force_hydrogens, bool& ring_chain,
                                TautomerMethod& method);
    static int countNonHydrogens(BaseMolecule& molecule);
    // Whether the query's heavy atoms embed in the target's, element on
    // element where the query atom names one, bond on bond of any order;
    // with whole, both have as many such bonds too, so that the embedding
    // maps one skeleton onto the other. A tautomer that only moves
    // hydrogens keeps the skeleton, so a pair this refuses matches in no
    // form, and the test is far cheaper than the chains a search tries
    // before it gives up.
    static bool skeletonEmbeds(BaseMolecule& query, BaseMolecule& target, bool whole);

    // A successful find highlights the matched chains and atoms in the
    // target; a failed one leaves its highlighting alone.
    bool highlight;
    AromaticityOptions aromaticityOptions;

private:
    MoleculeTautomerMatcher(const MoleculeTautomerMatcher&) = delete;
    MoleculeTautomerMatcher& operator=(const MoleculeTautomerMatcher&) = delete;

    static bool _checkRules(TautomerSearchContext& context, int first_query, int first_target, int last_query,
                            int last_target);
    void _highlight();

    bool _substructure;
    bool _forceHydrogens;
    bool _ringChain;
    TautomerMethod _method;
    int _rulesMask;
    const PtrArray<TautomerRule>* _rules;
    PtrArray<TautomerRule> _noRules;
    AutoPtr<TautomerSearchContext> _context;
    Molecule& _target;
    AutoPtr<BaseMolecule> _query;
    Obj<TautomerSuperStructure> _superstructure;
    BaseMolecule* _searchTarget;
    Obj<GraphDecomposer> _queryComponents;
    Obj<GraphDecomposer> _targetComponents;
    // The search target's budget, read on the first substructure find for
    // the hydrogen setting it was read under (-1: not read).
    TautomerHydrogenBudget _budget;
    int _budgetForcedHydrogens;
};

} // namespace tarvic
