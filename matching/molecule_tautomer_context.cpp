// Tautomer search: the chain-end rules, the search context and one level of
// the search (embedding what is left of the query, opening chains in exact
// mode, handing embeddings to the chain checker in substructure mode).
#include <cstdlib>

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "graph/embedding_enumerator.h"
#include "matching/molecule_exact_matcher.h"
#include "matching/molecule_substructure_matcher.h"
#include "matching/molecule_tautomer.h"
#include "matching/molecule_tautomer_utils.h"
#include "matching/tautomer_hydrogen_budget.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{
    const unsigned int ALL_MATCH_FLAGS = 0xFFFFFFFFu;

    // A bond without an order of its own (-1) that could still be single. matchBondsTau() refuses
    // it outright, while matchBondsTauSub() counts it as order 0.
    bool isCandidateBond(BaseMolecule& mol, int bond)
    {
        return mol.getBondOrder(bond) == -1 && mol.possibleBondOrder(bond, 1);
    }

    bool isSpecialAtom(BaseMolecule& mol, int atom)
    {
        return mol.isPseudoAtom(atom) || mol.isTemplateAtom(atom) || mol.isRSite(atom);
    }
} // namespace

// ---- rules ----

TautomerRule::TautomerRule() : firstEndAromaticity(-1), secondEndAromaticity(-1)
{
}

// An absent atom (negative index) counts as aromatic, so _checkRules() can pass in a missing chain
// end and gets hint 1 for it.
bool TautomerRule::atomInAromaticRing(BaseMolecule& molecule, int atom)
{
    return atom < 0 || molecule.getAtomAromaticity(atom) == 1;
}

// Tests one atom against one end of a rule. Aromaticity -1 leaves the ring state open. With 1 the
// atom passes if it is aromatic itself or if the hint says so for the other molecule; with 0 the
// hint has no say and the atom must not be aromatic.
bool TautomerRule::_accepts(BaseMolecule& molecule, int atom, const Array<int>& elements, int aromaticity, char hint)
{
    if (elements.find(molecule.getAtomNumber(atom)) < 0)
        return false;
    bool aromatic = atomInAromaticRing(molecule, atom);
    switch (aromaticity)
    {
    case -1: return true;
    case 1: return aromatic || hint == 1;
    case 0: return !aromatic;
    default: return false;
    }
}

// A rule has no fixed direction, so a chain fits when its ends match in either order. An end of -1
// is absent: with one absent the other may fit either side of the rule, and with both absent the
// rule accepts.
bool TautomerRule::check(BaseMolecule& molecule, int first, int last, char other_arom_first, char other_arom_last) const
{
    if (first == -1 && last == -1)
        return true;
    if (first == -1 || last == -1)
    {
        int atom = first == -1 ? last : first;
        return _accepts(molecule, atom, firstEndElements, firstEndAromaticity, other_arom_first) ||
               _accepts(molecule, atom, secondEndElements, secondEndAromaticity, other_arom_first);
    }
    return (_accepts(molecule, first, firstEndElements, firstEndAromaticity, other_arom_first) &&
            _accepts(molecule, last, secondEndElements, secondEndAromaticity, other_arom_last)) ||
           (_accepts(molecule, first, secondEndElements, secondEndAromaticity, other_arom_first) &&
            _accepts(molecule, last, firstEndElements, firstEndAromaticity, other_arom_last));
}

// ---- context ----

TautomerSearchContext::TautomerSearchContext(BaseMolecule& query_, BaseMolecule& target_, GraphDecomposer& query_components,
                                             GraphDecomposer& target_components, const PtrArray<TautomerRule>& rules_,
                                             const AromaticityOptions& options)
    : query(query_), target(target_), queryComponents(query_components), targetComponents(target_components), rules(rules_),
      forceHydrogens(false), ringChain(false), ruleMask(0), method(BASIC), substructure(false), ruleCallback(nullptr),
      chainLimit(0), hydrogenBudget(nullptr), aromaticityOptions(options), initialQuerySize(0), pairsSincePoll(0)
{
    // Bigger targets are allowed fewer chains. 40 atoms and 41 bonds make 81, so one chain; 41 to
    // 80 allows two; up to 40 the limit is 0, which findMatch() reads as no limit.
    int size = target.vertexCount() + target.edgeCount();
    chainLimit = size > 80 ? 1 : (size > 40 ? 2 : 0);
    queryEditDepth.clear_resize(query.vertexEnd());
    queryEditDepth.zerofill();
    // The search reads the target as a molecule throughout.
    target.asMolecule();
}

// Built on first use and then shared by all levels of the search. A bond fixed in it narrows what
// later calls may fix, so a branch that is given up has to unfix its bonds.
DearomatizationMatcher& TautomerSearchContext::dearomatizationMatcher()
{
    if (_dearomatizationMatcher.get() == nullptr)
    {
        dearomatizer.recreate(target.asMolecule(), nullptr, aromaticityOptions);
        dearomatizer->enumerateDearomatizations(dearomatizations);
        _dearomatizationMatcher.create(dearomatizations, target, nullptr);
    }
    return _dearomatizationMatcher.ref();
}

// Works as dearomatizationMatcher() does but on its own forms and with its own fixed bonds, so
// fixing a bond in one leaves the answers of the other alone.
DearomatizationMatcher& TautomerSearchContext::formMatcher()
{
    if (_formMatcher.get() == nullptr)
    {
        formDearomatizer.recreate(target.asMolecule(), nullptr, aromaticityOptions);
        formDearomatizer->enumerateDearomatizations(formDearomatizations);
        _formMatcher.create(formDearomatizations, target, nullptr);
    }
    return _formMatcher.ref();
}

// A search stopped by an error or a match leaves its release edits standing;
// the query copy gets its bonds and atoms back here.
TautomerSearchContext::~TautomerSearchContext()
{
    // An exception must not leave the destructor. If the undoing fails part way, the bond trees
    // saved in the edits still listed are deleted here; those of popped edits have gone back to
    // the query through resetBond().
    try
    {
        undoReleaseEdits(0);
    }
    catch (...)
    {
        for (int i = 0; i < releaseEdits.size(); i++)
            delete releaseEdits[i].savedTree;
    }
}

// Rolls the query back to the time when releaseEdits held count entries: with 5 listed and count
// 3, the fifth and then the fourth are undone. An edit is a replaced bond tree, an added bond or
// an added atom, told apart by which field is set.
void TautomerSearchContext::undoReleaseEdits(int count)
{
    // Newest first: bonds go before the atoms they join.
    while (releaseEdits.size() > count)
    {
        ReleaseEdit edit = releaseEdits.top();
        QueryMolecule& q = query.asQueryMolecule();
        if (edit.savedTree != nullptr)
        {
            int bond = chainQueryBonds[edit.position];
            q.resetBond(bond, edit.savedTree);
            editQueryAtom(q.getEdge(bond).beg, -1);
            editQueryAtom(q.getEdge(bond).end, -1);
        }
        else if (edit.addedBond >= 0)
        {
            // The ends must be read while the bond still exists.
            editQueryAtom(q.getEdge(edit.addedBond).beg, -1);
            editQueryAtom(q.getEdge(edit.addedBond).end, -1);
            q.removeBond(edit.addedBond);
            chainQueryBonds[edit.position] = -1;
        }
        else if (edit.addedAtom >= 0)
        {
            q.removeAtom(edit.addedAtom);
            forgetQueryAtom(edit.addedAtom);
            queryMapping[edit.addedAtom] = -1;
            // The target atom gets back its saved value rather than a plain -1, so that another
            // mark it may have carried is not lost.
            targetMapping[edit.addedAtomTarget] = edit.targetMappingBefore;
            chainQueryAtoms[edit.position] = -1;
        }
        releaseEdits.pop();
    }
}

int TautomerSearchContext::queryReplacements(int atom) const
{
    return forceHydrogens ? 0 : queryHReplacements[atom];
}

int TautomerSearchContext::targetReplacements(int atom) const
{
    return forceHydrogens ? 0 : targetHReplacements[atom];
}

int TautomerSearchContext::queryHydrogens(int atom)
{
    return query.getAtomTotalH(atom) + queryReplacements(atom);
}

int TautomerSearchContext::targetHydrogens(int atom)
{
    return target.getAtomTotalH(atom) + targetReplacements(atom);
}

bool TautomerSearchContext::_pristine(int atom) const
{
    return atom < queryEditDepth.size() && queryEditDepth[atom] == 0;
}

// Asks the atom's own limits first, then the budget of the current embedding. A cached limit of -2
// has not been read yet, and a maximum of -1 means no maximum. Untouched atoms use caches that
// outlast the edits; edited atoms use caches that are cleared with each edit.
bool TautomerSearchContext::queryAllowsH(int atom, int hydrogens)
{
    bool pristine = _pristine(atom);
    Array<int>& min_h = pristine ? _pristineMinH : queryMinH;
    Array<int>& max_h = pristine ? _pristineMaxH : queryMaxH;
    if (atom >= min_h.size())
    {
        min_h.expandFill(query.vertexEnd(), -2);
        max_h.expandFill(query.vertexEnd(), -2);
    }
    if (min_h[atom] == -2)
    {
        min_h[atom] = query.getAtomMinH(atom);
        max_h[atom] = query.getAtomMaxH(atom);
    }
    // As BaseMolecule::possibleAtomTotalH.
    if (hydrogens < min_h[atom])
        return false;
    if (max_h[atom] != -1 && max_h[atom] < hydrogens)
        return false;
    // The budget's bounds include replacements, so these are added before the test: 1 hydrogen and
    // 1 replacement are tested as 2. A negative lower bound means that no bounds are set for the
    // atom.
    if (atom < hydrogenLeast.size() && hydrogenLeast[atom] >= 0)
    {
        int budgeted = hydrogens + queryReplacements(atom);
        return budgeted >= hydrogenLeast[atom] && budgeted <= hydrogenMost[atom];
    }
    return true;
}

// Charges -8 to 8 are cached in one word per atom, charge c in bit c + 8: -8 is bit 0, 0 is bit 8
// and 8 is bit 16. Bit 17 marks the word as filled, so an atom that allows none of them is not
// worked out again. Charges outside the range are asked of the query directly.
bool TautomerSearchContext::queryAllowsCharge(int atom, int charge)
{
    const unsigned int FILLED = 1u << 17;
    if (charge < -8 || charge > 8)
        return query.possibleAtomCharge(atom, charge);
    Array<unsigned int>& charges = _pristine(atom) ? _pristineCharges : queryCharges;
    if (atom >= charges.size())
        charges.expandFill(query.vertexEnd(), 0);
    if (!(charges[atom] & FILLED))
    {
        unsigned int bits = FILLED;
        for (int c = -8; c <= 8; c++)
            if (query.possibleAtomCharge(atom, c))
                bits |= 1u << (c + 8);
        charges[atom] = bits;
    }
    return (charges[atom] >> (charge + 8)) & 1;
}

// Drops the cached limits and moves the edit depth, by -1 on an undo. At depth zero the atom is
// back in its first state and may use the lasting caches again. An index past the end of
// queryEditDepth has no depth and is not taken as untouched.
void TautomerSearchContext::editQueryAtom(int atom, int change)
{
    forgetQueryAtom(atom);
    if (atom < queryEditDepth.size())
        queryEditDepth[atom] += change;
}

void TautomerSearchContext::forgetQueryAtom(int atom)
{
    if (atom < queryMinH.size())
        queryMinH[atom] = queryMaxH[atom] = -2;
    if (atom < queryCharges.size())
        queryCharges[atom] = 0;
}

// True for neighbours along a chain, such as numbers 3 and 4, but not 3 and 5; zero counts as
// being in no chain. The bond checks outside the chains skip such pairs.
bool TautomerSearchContext::consecutiveInChain(int target_a, int target_b) const
{
    int a = targetChainNumbers[target_a];
    int b = targetChainNumbers[target_b];
    return a > 0 && b > 0 && abs(a - b) == 1;
}

// A cancelled request leaves through the enumerator's timeout exception; release edits still
// standing are then undone by the context's destructor.
void TautomerSearchContext::checkCancellation()
{
    // As often as the embedding enumerator looks.
    if (++pairsSincePoll < 100)
        return;
    pairsSincePoll = 0;
    CancellationHandler* handler = getCancellationHandler();
    if (handler != nullptr && handler->isCancelled())
    {
        const char* message = handler->cancelledRequestMessage();
        throw EmbeddingEnumerator::TimeoutException("%s", message != nullptr ? message : "");
    }
}

// The six arrays share one index, the position in the chain, and so grow together: position 4
// needs a size of 5. New entries start at -1, nothing recorded.
void TautomerSearchContext::ensureChainRecords(int number)
{
    Array<int>* records[] = {&chainQueryBonds, &chainTargetBonds, &chainBondTypes, &chainQueryAtoms, &chainTargetAtoms,
                             &chainBondChanges};
    for (Array<int>* record : records)
        record->expandFill(number + 1, -1);
}

// ---- one level ----

TautomerMatcher::TautomerMatcher(TautomerSearchContext& context_)
    : context(context_), startChainNumber(0), lastQueryAtom(-1), lastTargetAtom(-1), fixedBond(-1), chainCount(0)
{
    // The first level sets up the state that all levels share; the other constructor takes it as
    // it stands. In both mappings -1 is a free atom, -3 a hydrogen left out of the search, and
    // zero or more the partner atom.
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;
    context.targetChainNumbers.clear_resize(target.vertexEnd());
    context.targetChainNumbers.zerofill();
    context.queryMapping.clear_resize(query.vertexEnd());
    context.targetMapping.clear_resize(target.vertexEnd());
    // Taken before the search can add atoms to the query, so that _preliminaryEmbedding() copies
    // the mapping of the given atoms alone.
    context.initialQuerySize = query.vertexEnd();
    MoleculeSubstructureMatcher::markIgnoredHydrogens(query, context.queryMapping.ptr(), -1, -3);
    MoleculeSubstructureMatcher::markIgnoredHydrogens(target, context.targetMapping.ptr(), -1, -3);
    MoleculeTautomerUtils::countHReplacements(query, context.queryHReplacements);
    MoleculeTautomerUtils::countHReplacements(target, context.targetHReplacements);
}

// A deeper level counts one more chain as laid: chain_count 0 gives chainCount 1, and with a limit
// of 1 findMatch() then opens no further chain.
TautomerMatcher::TautomerMatcher(TautomerSearchContext& context_, int start_chain_number, int chain_count)
    : context(context_), startChainNumber(start_chain_number), lastQueryAtom(-1), lastTargetAtom(-1), fixedBond(-1),
      chainCount(chain_count + 1)
{
}

TautomerMatcher::~TautomerMatcher()
{
}

// Returns false when a match is found and true when the search should go on. Exact mode first
// tries to embed what the chains have left unmapped and, if that fails and the limit allows, opens
// another chain. Substructure mode embeds the query under loose bond rules and lets the chain
// checker judge each embedding.
bool TautomerMatcher::findMatch()
{
    if (!_checkInterPathBonds())
        return true;

    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;
    EmbeddingEnumerator enumerator(target);
    enumerator.setSubgraph(query);
    enumerator.userdata = this;

    for (int i = query.vertexBegin(); i != query.vertexEnd(); i = query.vertexNext(i))
        if (context.queryMapping[i] == -3)
            enumerator.ignoreSubgraphVertex(i);
    for (int i = target.vertexBegin(); i != target.vertexEnd(); i = target.vertexNext(i))
        if (context.targetMapping[i] == -3)
            enumerator.ignoreSupergraphVertex(i);
    // Pairs laid by chains are pinned, so the enumerator extends them instead of choosing anew.
    // The bonds among them were tested above in _checkInterPathBonds().
    for (int i = query.vertexBegin(); i != query.vertexEnd(); i = query.vertexNext(i))
        if (context.queryMapping[i] >= 0)
            enumerator.unsafeFix(i, context.queryMapping[i]);

    if (context.substructure)
    {
        enumerator.cb_match_vertex = _matchAtoms;
        enumerator.cb_match_edge = _matchBondsSub;
        enumerator.cb_embedding = _preliminaryEmbedding;
        return enumerator.process() != 0;
    }

    enumerator.cb_match_vertex = _matchAtomsEx;
    enumerator.cb_match_edge = matchBondsTau;
    enumerator.cb_embedding = _remainderEmbedding;
    if (enumerator.process() == 0)
        return false;
    if (context.chainLimit != 0 && chainCount >= context.chainLimit)
        return true;
    return _openChains();
}

// Tries every feasible starting pair of a new chain.
bool TautomerMatcher::_openChains()
{
    int query_atom = -1, target_atom = -1, h_difference = 0;
    // Only the first chain may take a step where one molecule has no bond.
    bool bonded_only = (startChainNumber == 0) ? !context.ringChain : true;
    while (nextPair(query_atom, target_atom, h_difference, query_atom, target_atom))
    {
        TautomerChainFinder finder(context, h_difference, startChainNumber, chainCount);
        finder.addPair(query_atom, target_atom, bonded_only, -1, 0);
        // False means that the match is complete. The finder is then not restored, so the mappings
        // and chain numbers stay in the context as the result.
        if (!finder.enumeratePaths())
            return false;
        finder.restore();
    }
    return true;
}

// The target atom gets the current number, which then goes up: at 3 it gets 3 and the next one 4.
// Only the latest pair is remembered, so one restore() takes back one addPair() and cannot reach
// further.
void TautomerMatcher::addPair(int query_atom, int target_atom, int target_bond, int order)
{
    context.queryMapping[query_atom] = target_atom;
    context.targetMapping[target_atom] = query_atom;
    context.targetChainNumbers[target_atom] = startChainNumber++;
    lastQueryAtom = query_atom;
    lastTargetAtom = target_atom;
    if (target_bond >= 0)
    {
        context.dearomatizationMatcher().fixBond(target_bond, order);
        fixedBond = target_bond;
    }
}

void TautomerMatcher::restore()
{
    context.queryMapping[lastQueryAtom] = -1;
    context.targetMapping[lastTargetAtom] = -1;
    context.targetChainNumbers[lastTargetAtom] = 0;
    startChainNumber--;
    if (fixedBond >= 0)
        context.dearomatizationMatcher().unfixBond(fixedBond);
    fixedBond = -1;
}

// Walks all pairs with the query atom outermost. A negative previous_query starts at the
// beginning; otherwise the walk resumes at the target atom after previous_target. When no pair is
// left, the output atoms keep their values.
bool TautomerMatcher::nextPair(int& query_atom, int& target_atom, int& h_difference, int previous_query, int previous_target)
{
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;
    int q = previous_query < 0 ? query.vertexBegin() : previous_query;
    int t = previous_query < 0 ? target.vertexBegin() : target.vertexNext(previous_target);
    for (; q != query.vertexEnd(); q = query.vertexNext(q), t = target.vertexBegin())
        for (; t != target.vertexEnd(); t = target.vertexNext(t))
            if (isFeasiblePair(q, t, h_difference))
            {
                query_atom = q;
                target_atom = t;
                return true;
            }
    return false;
}

// A chain may start at two free atoms of one element that differ by exactly one hydrogen, the one
// the tautomers have in different places. Query 1 and target 0 give +1, 0 and 1 give -1; equal
// counts or a difference of 2 are refused.
bool TautomerMatcher::isFeasiblePair(int query_atom, int target_atom, int& h_difference)
{
    if (context.queryMapping[query_atom] != -1 || context.targetMapping[target_atom] != -1)
        return false;
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;
    if (!matchAtomsTau(query, target, query_atom, target_atom))
        return false;
    if (context.forceHydrogens && query.getAtomCharge(query_atom) != target.getAtomCharge(target_atom))
        return false;
    h_difference = context.queryHydrogens(query_atom) - context.targetHydrogens(target_atom);
    return h_difference == 1 || h_difference == -1;
}

bool TautomerMatcher::matchAtomsTau(BaseMolecule& query, BaseMolecule& target, int query_atom, int target_atom)
{
    if (isSpecialAtom(query, query_atom) || isSpecialAtom(target, target_atom))
        return false;
    if (query.getAtomNumber(query_atom) != target.getAtomNumber(target_atom))
        return false;
    return query.possibleAtomIsotope(query_atom, target.getAtomIsotope(target_atom));
}

// ---- enumerator callbacks ----

bool TautomerMatcher::_matchAtomsEx(Graph& subgraph, Graph& supergraph, const int* /*core_sub*/, int sub_idx, int super_idx,
                                    void* /*userdata*/)
{
    return MoleculeExactMatcher::matchAtoms(static_cast<BaseMolecule&>(subgraph).asMolecule(),
                                            static_cast<BaseMolecule&>(supergraph), sub_idx, super_idx, -1);
}

bool TautomerMatcher::_matchAtoms(Graph& subgraph, Graph& supergraph, const int* /*core_sub*/, int sub_idx, int super_idx,
                                  void* userdata)
{
    QueryMolecule& query = static_cast<BaseMolecule&>(subgraph).asQueryMolecule();
    BaseMolecule& target = static_cast<BaseMolecule&>(supergraph);
    const TautomerHydrogenBudget* budget = static_cast<TautomerMatcher*>(userdata)->context.hydrogenBudget;
    if (budget != nullptr && !budget->atomFits(sub_idx, super_idx))
        return false;
    if (!MoleculeSubstructureMatcher::matchQueryAtom(&query.getAtom(sub_idx), target, super_idx, nullptr, ALL_MATCH_FLAGS))
        return false;

    // No stereocenter counts as type 0. A query centre therefore needs a target centre of at least
    // its own type value, while a query atom without one accepts any target atom here.
    int query_type = query.stereocenters.exists(sub_idx) ? query.stereocenters.getType(sub_idx) : 0;
    int target_type = target.stereocenters.exists(super_idx) ? target.stereocenters.getType(super_idx) : 0;
    if (query_type > target_type)
        return false;
    if (query_type > 0 && !isSpecialAtom(target, super_idx) && query.getAtomMinH(sub_idx) > target.getAtomMaxH(super_idx))
        return false;
    return true;
}

// The bond test outside the chains: orders must agree, except that a single or double query bond
// may lie on an aromatic target bond if a dearomatized form can still have that order there. The
// bond is only asked about, not fixed.
bool TautomerMatcher::matchBondsTau(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata)
{
    BaseMolecule& query = static_cast<BaseMolecule&>(subgraph);
    BaseMolecule& target = static_cast<BaseMolecule&>(supergraph);
    if (isCandidateBond(target, super_idx))
        return false;
    int query_order = query.getBondOrder(sub_idx);
    int target_order = target.getBondOrder(super_idx);
    if (query_order == target_order)
        return true;
    if (target_order == 4 && (query_order == 1 || query_order == 2))
        return static_cast<TautomerMatcher*>(userdata)->context.dearomatizationMatcher().isAbleToFixBond(super_idx, query_order);
    return false;
}

// Lets through differences that a chain might explain and leaves the proof to the chain checker. A
// double query bond on a single target bond passes, a triple on a single does not; a single on a
// candidate bond passes as 1 against 0.
bool TautomerMatcher::matchBondsTauSub(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* /*userdata*/)
{
    QueryMolecule& query = static_cast<BaseMolecule&>(subgraph).asQueryMolecule();
    BaseMolecule& target = static_cast<BaseMolecule&>(supergraph);
    if (MoleculeSubstructureMatcher::matchQueryBond(&query.getBond(sub_idx), target, sub_idx, super_idx, nullptr,
                                                    ALL_MATCH_FLAGS))
        return true;

    int q = query.getBondOrder(sub_idx);
    int t = isCandidateBond(target, super_idx) ? 0 : target.getBondOrder(super_idx);
    // Equal orders at this point mean that matchQueryBond() refused the bond for some other
    // reason, which shifting bond orders cannot change.
    if (q < 0 || q == t)
        return false;
    if (t == 4)
        return true;
    if (q == 4)
        return false;
    return abs(q - t) == 1;
}

// Without ring-chain steps no chain runs along a bond of no order, so a query
// bond of a set order on one is a difference no chain explains.
bool TautomerMatcher::_matchBondsSub(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata)
{
    TautomerSearchContext& context = static_cast<TautomerMatcher*>(userdata)->context;
    if (!context.ringChain && isCandidateBond(context.target, super_idx) && context.query.getBondOrder(sub_idx) > 0)
        return false;
    return matchBondsTauSub(subgraph, supergraph, sub_idx, super_idx, userdata);
}

int TautomerMatcher::_remainderEmbedding(Graph& /*subgraph*/, Graph& /*supergraph*/, int* core_sub, int* core_super,
                                         void* userdata)
{
    TautomerMatcher& self = *static_cast<TautomerMatcher*>(userdata);
    TautomerSearchContext& context = self.context;
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;

    // The enumerator finds a target bond for each query bond; this loop looks the other way and
    // refuses target bonds between mapped atoms that the query lacks. Bonds with both ends in
    // chains were judged in _checkInterPathBonds().
    for (int e = target.edgeBegin(); e != target.edgeEnd(); e = target.edgeNext(e))
    {
        const Edge& edge = target.getEdge(e);
        int a = core_super[edge.beg], b = core_super[edge.end];
        if (a < 0 || b < 0)
            continue;
        if (context.targetChainNumbers[edge.beg] > 0 && context.targetChainNumbers[edge.end] > 0)
            continue;
        if (query.findEdgeIndex(a, b) == -1)
            return 1;
    }
    if (!fixBondsNotInChains(context, core_sub, core_super))
        return 1;

    // Stored only after the last test, so a refused embedding leaves the shared mappings as they
    // were for _openChains(). Returning 0 stops the enumerator.
    context.queryMapping.copy(core_sub, query.vertexEnd());
    context.targetMapping.copy(core_super, target.vertexEnd());
    return 0;
}

// matchBondsTau() asks about each aromatic bond alone, but in a benzene ring two neighbouring
// bonds can each be double and yet not both in one form. Here the orders are fixed one after
// another, so each test takes the earlier ones into account. On refusal this call's bonds are
// released; on success they stay fixed.
bool TautomerMatcher::fixBondsNotInChains(TautomerSearchContext& context, const int* /*core_sub*/, const int* core_super)
{
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;
    DearomatizationMatcher& matcher = context.dearomatizationMatcher();
    POOLED_LOCAL(Array<int>, fixed);

    for (int e = target.edgeBegin(); e != target.edgeEnd(); e = target.edgeNext(e))
    {
        if (target.getBondOrder(e) != 4)
            continue;
        const Edge& edge = target.getEdge(e);
        if (context.consecutiveInChain(edge.beg, edge.end))
            continue;
        int a = core_super[edge.beg], b = core_super[edge.end];
        if (a < 0 || b < 0)
            continue;
        int query_bond = query.findEdgeIndex(a, b);
        if (query_bond < 0)
            continue;
        int order = query.getBondOrder(query_bond);
        if (order != 1 && order != 2)
            continue;
        if (!matcher.isAbleToFixBond(e, order) || !matcher.fixBond(e, order))
        {
            for (int i = 0; i < fixed.size(); i++)
                matcher.unfixBond(fixed[i]);
            return false;
        }
        fixed.push(e);
    }
    return true;
}

int TautomerMatcher::_preliminaryEmbedding(Graph& /*subgraph*/, Graph& /*supergraph*/, int* core_sub, int* core_super,
                                           void* userdata)
{
    TautomerMatcher& self = *static_cast<TautomerMatcher*>(userdata);
    TautomerSearchContext& context = self.context;
    // The bound arrays passed here are the ones queryAllowsH() reads, so this step has to come
    // before the checker runs on the embedding.
    if (context.hydrogenBudget != nullptr &&
        !context.hydrogenBudget->embeddingFits(context.query, context.target, core_sub, core_super,
                                               context.hydrogenLeast, context.hydrogenMost))
        return 1;
    POOLED_LOCAL(Array<int>, core1);
    POOLED_LOCAL(Array<int>, core2);
    // The checker gets copies, which keeps the enumerator's own arrays fit for the search for the
    // next embedding.
    core1.copy(core_sub, context.initialQuerySize);
    core2.copy(core_super, context.target.vertexEnd());
    TautomerChainChecker checker(context, core1, core2, self.startChainNumber);
    return checker.check() ? 1 : 0;
}

// Checks the bonds between atoms already mapped, leaving out neighbours along a chain. False ends
// the level at once, since embedding the remaining atoms cannot change a bond between pinned ones.
bool TautomerMatcher::_checkInterPathBonds()
{
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;

    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        const Edge& edge = query.getEdge(e);
        int a = context.queryMapping[edge.beg], b = context.queryMapping[edge.end];
        if (a < 0 || b < 0 || context.consecutiveInChain(a, b))
            continue;
        int target_bond = target.findEdgeIndex(a, b);
        if (target_bond < 0 || !matchBondsTau(query, target, e, target_bond, this))
            return false;
    }
    // In substructure mode the target may have bonds that the query lacks, so the reverse check is
    // for exact mode.
    if (context.substructure)
        return true;

    for (int e = target.edgeBegin(); e != target.edgeEnd(); e = target.edgeNext(e))
    {
        const Edge& edge = target.getEdge(e);
        int a = context.targetMapping[edge.beg], b = context.targetMapping[edge.end];
        if (a < 0 || b < 0 || context.consecutiveInChain(edge.beg, edge.end))
            continue;
        int query_bond = query.findEdgeIndex(a, b);
        if (query_bond < 0 || !matchBondsTau(query, target, query_bond, e, this))
            return false;
    }
    return true;
}

} // namespace tarvic
