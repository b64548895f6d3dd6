// Tautomer matcher: the option words, the set-up of one search and the
// highlighting of its result.
#include "matching/molecule_tautomer_matcher.h"

#include <climits>

#include "base/reusable_variables_pool.h"
#include "graph/embedding_enumerator.h"
#include "matching/molecule_substructure_matcher.h"
#include "matching/molecule_tautomer_utils.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{
    bool isAsciiSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }

    // Changes a to z alone and does not depend on the locale.
    char asciiUpper(char c)
    {
        return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    }

    // The word is not zero-terminated, so its size decides the end. Only the word is raised to
    // upper case, which means text must be given in capitals: "tau" equals "TAU", while "TAUX"
    // fails because one character is left over.
    bool wordIs(const Array<char>& word, const char* text)
    {
        int i = 0;
        for (; text[i] != 0; i++)
            if (i >= word.size() || asciiUpper(word[i]) != text[i])
                return false;
        return i == word.size();
    }

    bool wordStartsWith(const Array<char>& word, const char* text)
    {
        for (int i = 0; text[i] != 0; i++)
            if (i >= word.size() || asciiUpper(word[i]) != text[i])
                return false;
        return true;
    }
} // namespace

MoleculeTautomerMatcher::MoleculeTautomerMatcher(Molecule& target, bool substructure)
    : highlight(false), aromaticityOptions(AromaticityOptions::PLAIN), _substructure(substructure), _forceHydrogens(false),
      _ringChain(false), _method(BASIC), _rulesMask(0), _rules(nullptr), _target(target), _searchTarget(nullptr),
      _budgetForcedHydrogens(-1)
{
    // A substructure search runs on a superstructure built from the target, and _highlight()
    // carries its result back. The components of the searched molecule are worked out once here
    // and serve all later queries.
    if (substructure)
        _searchTarget = &_superstructure.create(target);
    else
        _searchTarget = &target;
    _targetComponents.create(*_searchTarget);
    _targetComponents->decompose();
}

MoleculeTautomerMatcher::~MoleculeTautomerMatcher()
{
    // The context undoes its edits of the query copy, so it goes first.
    _context.reset(nullptr);
}

// Keeps the pointer and not a copy, so the list must stay alive for as long as find() may use it.
// With null, find() falls back on an empty list.
void MoleculeTautomerMatcher::setRulesList(const PtrArray<TautomerRule>* rules)
{
    _rules = rules;
}

// The values are only stored here; find() copies them into the context of the next search.
void MoleculeTautomerMatcher::setRules(int rules_mask, bool force_hydrogens, bool ring_chain, TautomerMethod method)
{
    _rulesMask = rules_mask;
    _forceHydrogens = force_hydrogens;
    _ringChain = ring_chain;
    _method = method;
}

void MoleculeTautomerMatcher::setQuery(BaseMolecule& query)
{
    // The old context refers to the old query copy and undoes its edits there when destroyed, so
    // it has to go before the copy is replaced.
    _context.reset(nullptr);
    if (_substructure)
        _query.reset(new QueryMolecule());
    else
        _query.reset(new Molecule());
    _query->clone(query, nullptr, nullptr, 0);
    // The copy numbers its atoms without gaps; its own decomposition is the
    // one the search reads, whatever gaps the given query had.
    _queryComponents.free();
    _queryComponents.create(_query.ref());
    _queryComponents->decompose();
    if (_substructure)
        _budget.setQuery(_query.ref());
}

// Returns true when a match exists. Cheap refusals come first: the count of non-hydrogen atoms,
// the skeleton, the hydrogen budget. What passes them gets a fresh context and a chain search,
// whose result stays in that context for _highlight() and getQueryMapping().
bool MoleculeTautomerMatcher::find()
{
    if (_query.get() == nullptr)
        throw Error("no query set");
    if (!_substructure && countNonHydrogens(_query.ref()) != countNonHydrogens(*_searchTarget))
        return false;
    // Without ring-chain steps a chain changes hydrogens and bond orders
    // only: an exact match maps the atoms the search keeps one to one,
    // element to element and bond to bond. Where the skeletons differ the
    // chain search would try every chain before it gives up.
    if (!_substructure && !_ringChain && !skeletonEmbeds(_query.ref(), *_searchTarget, true))
        return false;

    // A tautomer keeps the target's hydrogens and multiple bonds: a query
    // that needs more multiple bonds than that matches in none.
    const TautomerHydrogenBudget* budget = nullptr;
    if (_substructure && !_ringChain)
    {
        // The target side of the budget depends on the forced-hydrogens flag, so it is rebuilt
        // only when the flag differs from the last build. The starting value -1 equals neither 0
        // nor 1 and forces the first build.
        if (_budgetForcedHydrogens != (_forceHydrogens ? 1 : 0))
        {
            _budget.setTarget(_searchTarget->asMolecule(), _forceHydrogens);
            _budgetForcedHydrogens = _forceHydrogens ? 1 : 0;
        }
        if (_budget.known())
        {
            if (!_budget.queryFits())
                return false;
            budget = &_budget;
        }
    }

    const PtrArray<TautomerRule>& rules = _rules != nullptr ? *_rules : _noRules;
    // Emptied as a step of its own: in reset(new ...) the new context would be built before the
    // old one had undone its edits of the same query copy.
    _context.reset(nullptr);
    _context.reset(new TautomerSearchContext(_query.ref(), *_searchTarget, _queryComponents.ref(), _targetComponents.ref(), rules,
                                             aromaticityOptions));
    TautomerSearchContext& context = _context.ref();
    context.forceHydrogens = _forceHydrogens;
    context.ringChain = _ringChain;
    context.ruleMask = _rulesMask;
    context.method = _method;
    context.substructure = _substructure;
    // The callback is set only if a rule bit is on and there are rules to test; otherwise it stays
    // null.
    context.ruleCallback = (_rulesMask != 0 && rules.size() > 0) ? _checkRules : nullptr;
    context.hydrogenBudget = budget;

    TautomerMatcher matcher(context);
    // findMatch() answers true when the search ran to its end without a match, hence the reversed
    // result.
    if (matcher.findMatch())
        return false;
    if (highlight)
        _highlight();
    return true;
}

namespace
{
    const int KEEP = -1, IGNORE = -3;

    // An element the query atom names (none: any) on the target atom's.
    bool sameSkeletonAtom(Graph& subgraph, Graph& supergraph, const int* /*core_sub*/, int sub_idx, int super_idx,
                          void* /*userdata*/)
    {
        int number = static_cast<BaseMolecule&>(subgraph).getAtomNumber(sub_idx);
        return number == -1 || number == static_cast<BaseMolecule&>(supergraph).getAtomNumber(super_idx);
    }

    // Returning 0 ends the enumeration, and process() then gives 0, which skeletonEmbeds() reads
    // as success.
    int stopAtFirstEmbedding(Graph& /*subgraph*/, Graph& /*supergraph*/, int* /*core_sub*/, int* /*core_super*/,
                             void* /*userdata*/)
    {
        return 0;
    }

    // The bonds between atoms the search does not ignore.
    int countKeptBonds(BaseMolecule& molecule, const Array<int>& ignored)
    {
        int count = 0;
        for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
        {
            const Edge& edge = molecule.getEdge(e);
            if (ignored[edge.beg] != IGNORE && ignored[edge.end] != IGNORE)
                count++;
        }
        return count;
    }
} // namespace

// Tests whether the query's atoms and bonds fit into the target by element and connection alone;
// no bond callback is set, so orders are not compared. With whole set, the kept bonds must also be
// equal in number: an open chain of six carbons has 5 bonds and would embed in a six-membered ring
// with 6, but is refused.
bool MoleculeTautomerMatcher::skeletonEmbeds(BaseMolecule& query, BaseMolecule& target, bool whole)
{
    POOLED_LOCAL(Array<int>, query_ignored);
    POOLED_LOCAL(Array<int>, target_ignored);
    query_ignored.clear_resize(query.vertexEnd());
    target_ignored.clear_resize(target.vertexEnd());
    MoleculeSubstructureMatcher::markIgnoredHydrogens(query, query_ignored.ptr(), KEEP, IGNORE);
    MoleculeSubstructureMatcher::markIgnoredHydrogens(target, target_ignored.ptr(), KEEP, IGNORE);
    if (whole && countKeptBonds(query, query_ignored) != countKeptBonds(target, target_ignored))
        return false;

    EmbeddingEnumerator enumerator(target);
    enumerator.setSubgraph(query);
    for (int i = query.vertexBegin(); i != query.vertexEnd(); i = query.vertexNext(i))
        if (query_ignored[i] == IGNORE)
            enumerator.ignoreSubgraphVertex(i);
    for (int i = target.vertexBegin(); i != target.vertexEnd(); i = target.vertexNext(i))
        if (target_ignored[i] == IGNORE)
            enumerator.ignoreSupergraphVertex(i);
    enumerator.cb_match_vertex = sameSkeletonAtom;
    enumerator.cb_embedding = stopAtFirstEmbedding;
    return enumerator.process() == 0;
}

void MoleculeTautomerMatcher::_highlight()
{
    TautomerSearchContext& context = _context.ref();
    _target.unhighlightAll();
    if (!_substructure)
    {
        MoleculeTautomerUtils::highlightChains(_query.ref(), _target, context.targetChainNumbers, nullptr);
        return;
    }
    // The chain numbers and the mapping use the superstructure's atom numbers. The marks are
    // therefore made there first and then carried over to the given target through the inverse
    // mapping.
    TautomerSuperStructure& superstructure = _superstructure.ref();
    superstructure.unhighlightAll();
    MoleculeTautomerUtils::highlightChains(_query.ref(), superstructure, context.targetChainNumbers, context.targetMapping.ptr());
    _target.highlightSubmolecule(superstructure, superstructure.getInvMapping().ptr(), false);
}

// The pointer leads into the current context, so it becomes invalid when setQuery() or a later
// search replaces that context.
const int* MoleculeTautomerMatcher::getQueryMapping()
{
    if (_context.get() == nullptr)
        throw Error("no search has run");
    return _context->queryMapping.ptr();
}

// A chain passes if one and the same enabled rule accepts its ends in both molecules. Each check
// also gets the ring state of the other molecule's ends, so an end that must be aromatic may be so
// in either molecule.
bool MoleculeTautomerMatcher::_checkRules(TautomerSearchContext& context, int first_query, int first_target, int last_query,
                                          int last_target)
{
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;
    for (int i = 0; i < context.rules.size(); i++)
    {
        const TautomerRule* rule = context.rules[i];
        // The rule at index i is switched by bit i, so index 2 needs mask value 4. Empty slots in
        // the list are skipped.
        if (rule == nullptr || !(context.ruleMask & (1u << (i % 32))))
            continue;
        if (!rule->check(query, first_query, last_query, TautomerRule::atomInAromaticRing(target, first_target) ? 1 : 0,
                         TautomerRule::atomInAromaticRing(target, last_target) ? 1 : 0))
            continue;
        if (rule->check(target, first_target, last_target, TautomerRule::atomInAromaticRing(query, first_query) ? 1 : 0,
                        TautomerRule::atomInAromaticRing(query, last_query) ? 1 : 0))
            return true;
    }
    return false;
}

// Goes by atomic number, so hydrogen isotopes are left out of the count as well, while atoms
// without a plain element are included.
int MoleculeTautomerMatcher::countNonHydrogens(BaseMolecule& molecule)
{
    int count = 0;
    for (int i = molecule.vertexBegin(); i != molecule.vertexEnd(); i = molecule.vertexNext(i))
        if (molecule.getAtomNumber(i) != 1)
            count++;
    return count;
}

// Reads words separated by white space, in any order and in either case. The outputs are reset
// first, so an empty text gives the basic method with no rules; if several words name a method,
// the last one wins. An unknown word throws, and the outputs then keep what the words before it
// set.
void MoleculeTautomerMatcher::parseConditions(const char* text, int& rules_mask, bool& force_hydrogens, bool& ring_chain,
                                              TautomerMethod& method)
{
    if (text == nullptr)
        throw Error("zero pointer passed to parseConditions()");

    rules_mask = 0;
    force_hydrogens = false;
    ring_chain = false;
    method = BASIC;

    Array<char> word;
    const char* p = text;
    while (true)
    {
        while (*p != 0 && isAsciiSpace(*p))
            p++;
        if (*p == 0)
            break;
        word.clear();
        while (*p != 0 && !isAsciiSpace(*p))
            word.push(*p++);
        if (word.size() == 0)
            throw Error("internal error on token reading");

        if (wordIs(word, "TAU"))
            continue;
        if (wordStartsWith(word, "INCHI"))
        {
            method = INCHI;
            continue;
        }
        if (wordStartsWith(word, "RSMARTS"))
        {
            method = RSMARTS;
            continue;
        }
        if (wordIs(word, "HYD"))
        {
            force_hydrogens = true;
            continue;
        }
        if (wordIs(word, "R-C"))
        {
            ring_chain = true;
            continue;
        }
        if (wordIs(word, "R*"))
        {
            // Sets bits 0 to 23, the same as naming R1 to R24.
            rules_mask = 0xFFFFFF;
            continue;
        }
        if (word.size() >= 2 && asciiUpper(word[0]) == 'R' && word[1] >= '0' && word[1] <= '9')
        {
            // Leading digits only; a number past 32 is refused however long.
            int n = 0;
            // Stopping once n exceeds 32 keeps long numbers from overflowing: "R399" reads 3, then
            // 39, and ends there to be refused below.
            for (int i = 1; i < word.size() && word[i] >= '0' && word[i] <= '9' && n <= 32; i++)
                n = n * 10 + (word[i] - '0');
            if (n >= 1 && n <= 32)
            {
                // R3 sets bit 2, value 4. R32 needs bit 31, which is why the shift is done on an
                // unsigned value.
                rules_mask |= (int)(1u << (n - 1));
                continue;
            }
        }
        // The word needs a closing zero before it can be printed as a C string.
        word.push(0);
        throw Error("parseConditions(): unknown token %s", word.ptr());
    }
}

} // namespace tarvic
