// Tautomer chain checker of the substructure search: chains along a relaxed
// embedding that explain every bond whose order differs, the query edits a
// chain leaving the covered part needs (each undone on a path that does not
// accept), and the final re-match of the aromatized query with every atom
// pinned. Each pair is one level of the search, kept on an explicit stack.
#include <algorithm>
#include <cstdlib>

#include "base/auto_ptr.h"
#include "base/obj_array.h"
#include "base/reusable_variables_pool.h"
#include "graph/embedding_enumerator.h"
#include "matching/molecule_substructure_matcher.h"
#include "matching/molecule_tautomer.h"
#include "molecule/aromaticity_matcher.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{
    const unsigned int ALL_MATCH_FLAGS = 0xFFFFFFFFu;

    bool isCandidateBond(BaseMolecule& mol, int bond)
    {
        return mol.getBondOrder(bond) == -1 && mol.possibleBondOrder(bond, 1);
    }
} // namespace

TautomerChainChecker::TautomerChainChecker(TautomerSearchContext& context_, const Array<int>& core1_, const Array<int>& core2_,
                                           int start_chain_number)
    : context(context_), pathLength(0), hDifference(0), releasedLength(0), releasedHDifference(0),
      bondedOnly(!context_.ringChain), queryBondSeen(false), nonAromaticSeen(false), pathNumber(start_chain_number + 2),
      core1(core1_), core2(core2_), bondsToExplain(0), lastQueryAtom(-1), lastTargetAtom(-1), stepQueryBond(-1),
      stepTargetBond(-1), stepBondType(0), startQueryAtom(-1), startTargetAtom(-1), _nextSlot(-2), _fixedBond(-1),
      _editsBefore(0), _released(false), _freeStartAfter(-1), _chainForced(false)
{
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;

    context.unexplainedBonds.clear();
    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        int q = query.getBondOrder(e);
        if (q == -1)
            continue;
        const Edge& edge = query.getEdge(e);
        int a = core1[edge.beg], b = core1[edge.end];
        if (a < 0 || b < 0)
            continue;
        if (context.targetChainNumbers[a] > 0 && context.targetChainNumbers[b] > 0)
            continue;
        int bond = target.findEdgeIndex(a, b);
        if (bond < 0)
            continue;
        int t = isCandidateBond(target, bond) ? 0 : target.getBondOrder(bond);
        if (q != t && q != 4 && t != 4)
        {
            bondsToExplain++;
            context.unexplainedBonds.push(a);
            context.unexplainedBonds.push(b);
        }
    }

    context.queryMapping.copy(core1.ptr(), context.initialQuerySize);
    context.targetMapping.copy(core2.ptr(), target.vertexEnd());
}

TautomerChainChecker::TautomerChainChecker(TautomerChainChecker& other)
    : context(other.context), core1(other.core1), core2(other.core2)
{
    _copyLevel(other);
}

// The copy a stack level holds before it has a level to copy.
TautomerChainChecker::TautomerChainChecker(TautomerChainChecker& other, _Blank)
    : context(other.context), core1(other.core1), core2(other.core2)
{
}

TautomerChainChecker::~TautomerChainChecker()
{
}

int TautomerChainChecker::_queryImage(int target_atom) const
{
    return context.targetMapping[target_atom];
}

int TautomerChainChecker::_targetBondOrder(int bond) const
{
    return isCandidateBond(context.target, bond) ? 0 : context.target.getBondOrder(bond);
}

// The copy of other that the search takes one level down, as the copy
// constructor makes it.
void TautomerChainChecker::_copyLevel(const TautomerChainChecker& other)
{
    pathLength = other.pathLength;
    hDifference = -other.hDifference;
    releasedLength = 0;
    releasedHDifference = 0;
    bondedOnly = other.bondedOnly;
    queryBondSeen = other.queryBondSeen;
    nonAromaticSeen = other.nonAromaticSeen;
    pathNumber = other.pathNumber;
    bondsToExplain = other.bondsToExplain;
    lastQueryAtom = -1;
    lastTargetAtom = -1;
    stepQueryBond = -1;
    stepTargetBond = -1;
    stepBondType = 0;
    startQueryAtom = other.startQueryAtom;
    startTargetAtom = other.startTargetAtom;
    _nextSlot = -2;
    _fixedBond = -1;
    _editsBefore = 0;
    _released = false;
    _freeStartAfter = other._freeStartAfter;
    _chainForced = other._chainForced;
}

// A level's candidates: the children are its own objects, as the locals of
// a recursive call would be; the child being searched is the checker of the
// level above it on the stack.
struct TautomerChainChecker::_Level
{
    enum Phase
    {
        NEXT_PAIR,
        TRY_CONTINUE,
        TRY_RELEASE
    };

    // The copies take their values from the level's checker before each
    // use, so any checker of the search builds them.
    explicit _Level(TautomerChainChecker& any)
        : next(any, _Blank()), release(any, _Blank()), phase(NEXT_PAIR), queryAtom(-1), targetAtom(-1), bits(0),
          releasing(false), forcedStart(-2)
    {
    }

    // The child being searched.
    TautomerChainChecker& searched()
    {
        return releasing ? release : next;
    }

    TautomerChainChecker next;
    TautomerChainChecker release;
    Phase phase;
    int queryAtom;
    int targetAtom;
    int bits;
    // The child being searched is `release` (else `next`).
    bool releasing;
    // The atom the level's chain must start at (-1 any, -2 not asked yet).
    int forcedStart;
};

// The search of the chains, one level of the stack per chain pair.
bool TautomerChainChecker::check()
{
    // Another embedding: the walk's distances to it are found again.
    context.walkDistancesValid = false;
    _Verdict verdict = _enter();
    if (verdict != _SEARCH)
        return verdict == _REJECT;

    POOLED_LOCAL(ObjArray<_Level>, levels);
    levels.push(*this);
    // The top level and its checker: this one at the bottom, else the child
    // the level below is searching. Both move when the array grows.
    _Level* level = &levels.top();
    TautomerChainChecker* self = this;
    while (true)
    {
        TautomerChainChecker* child = self->_nextChild(*level);
        if (child == nullptr)
        {
            // No candidate explains the embedding below this level.
            levels.pop();
            int depth = levels.size();
            if (depth == 0)
                return true;
            level = &levels.top();
            _undoChild(*level);
            // The levels lie side by side: the one below is at level - 1.
            self = depth == 1 ? this : &(level - 1)->searched();
            continue;
        }
        verdict = child->_enter();
        if (verdict == _ACCEPT)
        {
            levels.clear();
            return false;
        }
        if (verdict == _REJECT)
        {
            _undoChild(*level);
            continue;
        }
        // The child searches from a level of its own.
        levels.push(*this);
        level = &levels.top();
        self = &(level - 1)->searched();
    }
}

// The tests of a level before its candidates: a reject or accept decides at
// once, otherwise the level searches.
TautomerChainChecker::_Verdict TautomerChainChecker::_enter()
{
    if (!_checkInterPathBonds())
        return _REJECT;
    if (!_unexplainedBondsOpen() || !_queryBondReachable())
        return _REJECT;

    if (bondsToExplain == 0 && pathLength == 0 && _hydrogensInBudget() && _queryHydrogensHeld() &&
        (_matchAromatizedQuery() || _matchTautomer()))
    {
        // The maps already hold the embedding and the atoms releases added.
        context.queryMapping.expandFill(context.query.vertexEnd(), -1);
        return _ACCEPT;
    }
    _nextSlot = -2;
    return _SEARCH;
}

// The loop of one level: resumes the candidates where they stopped, the
// continuing copy of a pair tried before its releasing copy.
TautomerChainChecker* TautomerChainChecker::_nextChild(_Level& level)
{
    while (true)
    {
        if (level.phase == _Level::NEXT_PAIR && pathLength == 0)
        {
            // No chain open: each feasible starting pair opens one, after a
            // gap in the chain numbers.
            int h_difference;
            if (!_nextChainStart(level))
                return nullptr;
            if (!isFeasibleStartingPair(level.queryAtom, level.targetAtom, h_difference))
                continue;
            TautomerChainChecker& next = level.next;
            next._copyLevel(*this);
            next._chainForced = level.forcedStart >= 0;
            next.pathNumber++;
            next.addPair(level.queryAtom, level.targetAtom);
            next.pathLength = 1;
            // The first step's bond makes good the start's difference:
            // query order plus the difference gives the target order.
            next.hDifference = h_difference;
            level.releasing = false;
            return &next;
        }
        if (level.phase == _Level::NEXT_PAIR)
        {
            if (!nextPair(level.queryAtom, level.targetAtom))
                return nullptr;
            level.next._copyLevel(*this);
            level.release._copyLevel(*this);
            level.bits = isFeasiblePair(level.queryAtom, level.targetAtom, level.next, level.release);
            level.phase = _Level::TRY_CONTINUE;
        }
        if (level.phase == _Level::TRY_CONTINUE)
        {
            level.phase = _Level::TRY_RELEASE;
            if (level.bits & 1)
            {
                level.next.addPair(level.queryAtom, level.targetAtom);
                level.releasing = false;
                return &level.next;
            }
        }
        // TRY_RELEASE
        level.phase = _Level::NEXT_PAIR;
        if (level.bits & 2)
        {
            TautomerChainChecker& release = level.release;
            release.addPair(level.queryAtom, level.targetAtom);
            if (!_chainForced && context.hydrogenLeast.size() > 0)
                release._freeStartAfter = startTargetAtom;
            if (release.releaseChain())
            {
                level.releasing = true;
                return &release;
            }
            release.restoreChain();
            release.restore();
        }
    }
}

// After a child rejected: its release undone, then its pair.
void TautomerChainChecker::_undoChild(_Level& level)
{
    if (level.releasing)
    {
        level.release.restoreChain();
        level.release.restore();
    }
    else
        level.next.restore();
}

// Only a chain step explains a bond whose order differs, and a step goes
// from the open chain's last atom to an atom in no chain. A bond not yet
// explained with an end in a chain, other than the open chain's last atom,
// can never be explained, and no search below accepts without it.
bool TautomerChainChecker::_unexplainedBondsOpen() const
{
    if (bondsToExplain == 0)
        return true;
    const Array<int>& bonds = context.unexplainedBonds;
    int open_end = pathLength > 0 ? lastTargetAtom : -1;
    for (int i = 0; i < bonds.size(); i += 2)
    {
        int a = bonds[i], b = bonds[i + 1];
        bool in_a = context.targetChainNumbers[a] > 0;
        bool in_b = context.targetChainNumbers[b] > 0;
        if (!in_a && !in_b)
            continue;
        if (in_a && in_b)
        {
            // Explained by the step between them, or never.
            if (!context.consecutiveInChain(a, b))
                return false;
            continue;
        }
        if ((in_a ? a : b) != open_end)
            return false;
    }
    return true;
}

// An open chain ends only after a step along a query bond, and a step goes
// to an atom in no chain: from outside the embedding the chain must still
// reach an embedded atom through atoms in no chain, or no search below it
// accepts. A breadth-first walk over the atoms a step could take.
bool TautomerChainChecker::_queryBondReachable()
{
    if (pathLength == 0 || queryBondSeen || core2[lastTargetAtom] >= 0)
        return true;
    BaseMolecule& target = context.target;
    int atoms = target.vertexEnd();
    Array<int>& seen = context.walkSeen;
    Array<int>& queue = context.walkQueue;
    Array<int>& first = context.walkFirst;
    Array<int>& steps = context.walkSteps;
    if (seen.size() < atoms)
    {
        // The target's neighbours of each atom, pseudo and template atoms
        // left out (they never take part in a step), packed one atom after
        // another: the walk runs millions of times over a large target.
        seen.expandFill(atoms, 0);
        queue.clear_resize(atoms);
        first.clear_resize(atoms + 1);
        steps.clear();
        for (int v = 0; v < atoms; v++)
        {
            first[v] = steps.size();
            if (!target.hasVertex(v))
                continue;
            const Vertex& vertex = target.getVertex(v);
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            {
                int t = vertex.neiVertex(i);
                if (!target.isPseudoAtom(t) && !target.isTemplateAtom(t))
                    steps.push(t);
            }
        }
        first[atoms] = steps.size();
    }
    if (++context.walkMark == 0)
    {
        seen.zerofill();
        context.walkMark = 1;
    }
    if (context.targetChainNumbers.size() < atoms || core2.size() < atoms)
        throw Error("reachability walk: maps shorter than the target");
    const int mark = context.walkMark;
    int* marks = seen.ptr();
    int* waiting = queue.ptr();
    const int* begin = first.ptr();
    const int* next = steps.ptr();
    const int* chains = context.targetChainNumbers.ptr();
    const int* embedded = core2.ptr();

    // Per atom, the steps to the nearest embedded atom with no chain in the
    // way (-1 none), once per embedding. Most walks end along such a path:
    // it is followed first, as long as no chain stands on it.
    Array<int>& distances = context.walkDistances;
    if (!context.walkDistancesValid)
    {
        distances.clear_resize(atoms);
        distances.fffill();
        int* d = distances.ptr();
        int tail = 0;
        for (int v = 0; v < atoms; v++)
            if (embedded[v] >= 0 && target.hasVertex(v))
            {
                d[v] = 0;
                waiting[tail++] = v;
            }
        for (int head = 0; head < tail; head++)
        {
            int v = waiting[head];
            for (int k = begin[v]; k < begin[v + 1]; k++)
            {
                int t = next[k];
                if (d[t] >= 0 || embedded[t] == -3)
                    continue;
                d[t] = d[v] + 1;
                waiting[tail++] = t;
            }
        }
        context.walkDistancesValid = true;
    }
    const int* distance = distances.ptr();
    for (int v = lastTargetAtom, left = distance[v]; left > 0;)
    {
        int step = -1;
        for (int k = begin[v]; k < begin[v + 1] && step < 0; k++)
        {
            int t = next[k];
            if (distance[t] == left - 1 && chains[t] <= 0 && embedded[t] != -3)
                step = t;
        }
        if (step < 0)
            break;
        if (embedded[step] >= 0)
            return true;
        v = step;
        left--;
    }

    int tail = 0;
    waiting[tail++] = lastTargetAtom;
    marks[lastTargetAtom] = mark;
    for (int head = 0; head < tail; head++)
    {
        int v = waiting[head];
        for (int k = begin[v]; k < begin[v + 1]; k++)
        {
            int t = next[k];
            if (marks[t] == mark || chains[t] > 0 || embedded[t] == -3)
                continue;
            if (embedded[t] >= 0)
                return true;
            marks[t] = mark;
            waiting[tail++] = t;
        }
    }
    return false;
}

// The chains tested the hydrogens of their own atoms against the budget; an
// embedded atom in no chain keeps the target's.
bool TautomerChainChecker::_hydrogensInBudget()
{
    const Array<int>& least = context.hydrogenLeast;
    for (int q = 0; q < least.size() && q < context.initialQuerySize; q++)
    {
        int t = core1[q];
        if (least[q] < 0 || t < 0 || context.targetChainNumbers[t] > 0)
            continue;
        int hydrogens = context.targetHydrogens(t);
        if (hydrogens < least[q] || hydrogens > context.hydrogenMost[q])
            return false;
    }
    return true;
}

// A hydrogen the query draws as an atom is, as in the plain search, a
// least hydrogen count of its neighbour, which the re-matches do not weigh
// (the embedding ignores the drawn atoms). The chains tested the counts of
// their own atoms; an embedded atom in no chain keeps the target's (with
// their replacements, as the chains count them).
bool TautomerChainChecker::_queryHydrogensHeld()
{
    BaseMolecule& query = context.query;
    for (int q = query.vertexBegin(); q != query.vertexEnd() && q < context.initialQuerySize; q = query.vertexNext(q))
    {
        int t = core1[q];
        if (t < 0 || context.targetChainNumbers[t] > 0)
            continue;
        if (query.getAtomMinH(q) > context.targetHydrogens(t) - context.queryReplacements(q))
            return false;
    }
    return true;
}

// The atoms of the embedding whose hydrogens the budget changes must each
// end a chain, and a set of chains that explains the embedding is found in
// any order, from either end of each chain. So while such an atom is in no
// chain, the next chain starts at the lowest of them and nowhere else; after
// them each chain starts past the start of the one before. The order holds
// only where the budget does: ring-chain searches keep every order, as the
// first chain alone may take a step without a bond.
bool TautomerChainChecker::_nextChainStart(_Level& level)
{
    if (context.hydrogenLeast.size() == 0)
        return nextStartingPair(level.queryAtom, level.targetAtom);
    if (level.forcedStart == -2)
    {
        level.forcedStart = _neededChainEnd();
        if (level.forcedStart >= 0)
        {
            level.targetAtom = level.forcedStart;
            level.queryAtom = core2[level.forcedStart];
            return true;
        }
        level.targetAtom = _freeStartAfter;
    }
    if (level.forcedStart >= 0)
        return false;
    return nextStartingPair(level.queryAtom, level.targetAtom);
}

// The lowest embedded target atom in no chain whose hydrogens lie outside
// the budget's range for its query atom; -1 where there is none.
int TautomerChainChecker::_neededChainEnd()
{
    const Array<int>& least = context.hydrogenLeast;
    int found = -1;
    for (int q = 0; q < least.size() && q < context.initialQuerySize; q++)
    {
        int t = core1[q];
        if (least[q] < 0 || t < 0 || context.targetChainNumbers[t] > 0 || (found >= 0 && t > found))
            continue;
        int hydrogens = context.targetHydrogens(t);
        if (hydrogens < least[q] || hydrogens > context.hydrogenMost[q])
            found = t;
    }
    return found;
}

bool TautomerChainChecker::nextStartingPair(int& query_atom, int& target_atom)
{
    BaseMolecule& target = context.target;
    int t = target_atom < 0 ? target.vertexBegin() : target.vertexNext(target_atom);
    for (; t != target.vertexEnd(); t = target.vertexNext(t))
    {
        int image = core2[t];
        if (image == -3 || context.targetChainNumbers[t] > 0)
            continue;
        if (image >= 0)
            query_atom = image;
        else if (image == -1 || image == -2)
            query_atom = -1;
        else
            throw Error("some strange situation");
        target_atom = t;
        return true;
    }
    return false;
}

bool TautomerChainChecker::isFeasibleStartingPair(int query_atom, int target_atom, int& h_difference)
{
    if (query_atom == -1)
    {
        h_difference = 0;
        return true;
    }
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;
    if (!TautomerMatcher::matchAtomsTau(query, target, query_atom, target_atom))
        return false;
    if (context.forceHydrogens && !context.queryAllowsCharge(query_atom, target.getAtomCharge(target_atom)))
        return false;
    int t = context.targetHydrogens(target_atom);
    int r = context.queryReplacements(query_atom);
    bool up = context.queryAllowsH(query_atom, t - r + 1);
    bool down = context.queryAllowsH(query_atom, t - r - 1);
    if (!up && !down)
        return false;
    h_difference = (up && down) ? 0 : (up ? 1 : -1);
    return true;
}

bool TautomerChainChecker::nextPair(int& query_atom, int& target_atom)
{
    BaseMolecule& target = context.target;
    const Vertex& vertex = target.getVertex(lastTargetAtom);
    int slot = (_nextSlot == -2) ? vertex.neiBegin() : vertex.neiNext(_nextSlot);
    for (; slot != vertex.neiEnd(); slot = vertex.neiNext(slot))
    {
        int t = vertex.neiVertex(slot);
        int image = core2[t];
        if (context.targetChainNumbers[t] > 0 || image == -3)
            continue;
        _nextSlot = slot;
        target_atom = t;
        query_atom = image >= 0 ? image : -1;
        return true;
    }
    _nextSlot = -2;
    return false;
}

int TautomerChainChecker::isFeasiblePair(int x, int y, TautomerChainChecker& next, TautomerChainChecker& release)
{
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;
    DearomatizationMatcher& matcher = context.dearomatizationMatcher();

    // 1. components and atom kinds
    if (x != -1 && lastQueryAtom != -1 &&
        context.queryComponents.getComponent(x) != context.queryComponents.getComponent(lastQueryAtom))
        return 0;
    if (context.targetComponents.getComponent(y) != context.targetComponents.getComponent(lastTargetAtom))
        return 0;
    if (target.isPseudoAtom(y) || target.isTemplateAtom(y))
        return 0;

    // 2. the two bonds of the step
    int d = hDifference;
    bool no_bond = bondedOnly;
    int target_bond = target.findEdgeIndex(lastTargetAtom, y);
    int t = target.getBondOrder(target_bond);
    bool zeroed = isCandidateBond(target, target_bond);
    if (zeroed)
    {
        if (bondedOnly)
            return 0;
        no_bond = true;
        t = 0;
    }
    int query_bond = -1, q = 0;
    if (lastQueryAtom != -1 && x != -1)
    {
        query_bond = query.findEdgeIndex(lastQueryAtom, x);
        if (query_bond >= 0)
        {
            q = query.getBondOrder(query_bond);
            if (q == -1)
                return 0;
        }
    }

    // 3.
    if (q == 4 || q == 3 || t == 3)
        return 0;

    // 4. degree test: the unexplained bonds at the last atoms must agree.
    if (lastQueryAtom != -1 && pathLength != 1)
    {
        const Vertex& qv = query.getVertex(lastQueryAtom);
        int query_degree = qv.degree() + (q == 0 ? 1 : 0);
        for (int i = qv.neiBegin(); i != qv.neiEnd(); i = qv.neiNext(i))
        {
            int image = context.queryMapping[qv.neiVertex(i)];
            if (image >= 0 && context.consecutiveInChain(image, lastTargetAtom))
                query_degree--;
        }
        const Vertex& tv = target.getVertex(lastTargetAtom);
        int target_degree = tv.degree() + (t == 0 ? 1 : 0);
        for (int i = tv.neiBegin(); i != tv.neiEnd(); i = tv.neiNext(i))
            if (context.consecutiveInChain(tv.neiVertex(i), lastTargetAtom) || isCandidateBond(target, tv.neiEdge(i)))
                target_degree--;
        if (query_degree > target_degree || target_degree - query_degree > 1)
            return 0;
    }

    // 5. and 6. a step without a query bond
    bool has_query_bond = query_bond >= 0;
    if (!has_query_bond && t == 1 && d == 1)
    {
        if (no_bond)
            return 0;
        no_bond = true;
    }
    if (no_bond && !bondedOnly)
    {
        if (t > 1)
            return 0;
        if (t == 1)
        {
            if (d == 0)
                d = 1;
            if (d != 1)
                return 0;
        }
    }

    // 7.
    bool counts = has_query_bond && t != 4;
    bool query_bond_seen = queryBondSeen || has_query_bond;
    bool non_aromatic_seen = nonAromaticSeen || t != 4;

    // 8. the order change the step makes
    int fixed_order = -1;
    if (q != 0)
    {
        if (t == 4)
        {
            if (d == 0)
            {
                d = (q == 1) ? 1 : -1;
                fixed_order = (q == 1) ? 2 : 1;
            }
            else
            {
                fixed_order = q + d;
                if (fixed_order != 1 && fixed_order != 2)
                    return 0;
            }
            if (!matcher.isAbleToFixBond(target_bond, fixed_order))
                return 0;
        }
        else if (d == 0)
        {
            d = t - q;
            if (d != 1 && d != -1)
                return 0;
        }
        else if (q + d != t)
            return 0;
    }

    // A step no query bond describes changes its bond all the same: an
    // aromatic one must have, in a Kekule form that keeps the fixes so far,
    // the order from which the difference leaves it single or double.
    if (q == 0 && t == 4 && d != 0 && !matcher.isAbleToFixBond(target_bond, d == 1 ? 2 : 1))
        return 0;

    // 9.
    int type = fixed_order > 0 ? fixed_order : t;

    // 10. and 11. whether the chain goes on (bit 1) or may end (bit 2) here
    int bits = 0;
    bool may_end = query_bond_seen && non_aromatic_seen && pathLength % 2 == 0;
    if (x == -1)
    {
        bits |= 1;
        // An end outside the query gives only a hydrogen it has.
        if (may_end && context.targetHydrogens(y) + d >= 0 &&
            (context.ruleCallback == nullptr || context.ruleCallback(context, startQueryAtom, startTargetAtom, -1, y)))
            bits |= 2;
    }
    else
    {
        if (!TautomerMatcher::matchAtomsTau(query, target, x, y))
            return 0;
        int t2 = context.targetHydrogens(y);
        int r1 = context.queryReplacements(x);
        bool end_h = (d != 0) ? context.queryAllowsH(x, t2 + d - r1)
                              : (context.queryAllowsH(x, t2 + 1 - r1) || context.queryAllowsH(x, t2 - 1 - r1));
        if (may_end && end_h &&
            (context.ruleCallback == nullptr || context.ruleCallback(context, startQueryAtom, startTargetAtom, x, y)))
            bits |= 2;
        if (context.queryAllowsH(x, t2 - r1) && context.queryAllowsCharge(x, target.getAtomCharge(y)))
            bits |= 1;
    }

    // 12. the two copies
    if (bits & 1)
    {
        next.pathLength = pathLength + 1;
        next.hDifference = -d;
        next.bondedOnly = no_bond;
        next.queryBondSeen = query_bond_seen;
        next.nonAromaticSeen = non_aromatic_seen;
        next.stepQueryBond = query_bond;
        next.stepTargetBond = target_bond;
        next.stepBondType = type;
        next.bondsToExplain = bondsToExplain - (counts ? 1 : 0);
    }
    if (bits & 2)
    {
        release.releasedLength = pathLength + 1;
        release.pathLength = 0;
        release.hDifference = 0;
        release.releasedHDifference = -d;
        release.queryBondSeen = false;
        release.nonAromaticSeen = false;
        release.bondedOnly = true;
        release.stepQueryBond = query_bond;
        release.stepTargetBond = target_bond;
        release.stepBondType = type;
        release.bondsToExplain = bondsToExplain - (counts ? 1 : 0);
    }
    return bits;
}

void TautomerChainChecker::addPair(int query_atom, int target_atom)
{
    context.checkCancellation();

    context.targetChainNumbers[target_atom] = pathNumber;
    context.ensureChainRecords(pathNumber);
    context.chainQueryAtoms[pathNumber] = query_atom;
    context.chainTargetAtoms[pathNumber] = target_atom;
    context.chainQueryBonds[pathNumber] = stepQueryBond;
    context.chainTargetBonds[pathNumber] = stepTargetBond;
    context.chainBondTypes[pathNumber] = stepBondType;
    pathNumber++;

    lastQueryAtom = query_atom;
    lastTargetAtom = target_atom;
    if (pathLength == 0 && releasedLength == 0)
    {
        startQueryAtom = query_atom;
        startTargetAtom = target_atom;
    }
    if (stepBondType > 0 && stepBondType != 4 && stepTargetBond >= 0)
    {
        context.dearomatizationMatcher().fixBond(stepTargetBond, stepBondType);
        _fixedBond = stepTargetBond;
    }
    _nextSlot = -2;
}

void TautomerChainChecker::restore()
{
    context.targetChainNumbers[lastTargetAtom] = 0;
    pathNumber--;
    if (_fixedBond >= 0)
        context.dearomatizationMatcher().unfixBond(_fixedBond);
    _fixedBond = -1;
}

bool TautomerChainChecker::releaseChain()
{
    if (releasedHDifference == 0)
        throw Error("unknown hydrogen difference");
    // The search after the release would reject at once: the edits are
    // not worth making.
    if (!_unexplainedBondsOpen() || !_releasedChainHolds())
        return false;

    QueryMolecule& query = context.query.asQueryMolecule();
    BaseMolecule& target = context.target;
    Array<TautomerSearchContext::ReleaseEdit>& edits = context.releaseEdits;
    _released = true;
    _editsBefore = edits.size();
    if (edits.size() == 0 && context.hydrogenBudget != nullptr && !context.pristineQuery.get())
    {
        context.pristineQuery.create();
        context.pristineQuery->clone(query, nullptr, &context.pristineAtoms, 0);
        context.pristineAromatized = false;
    }

    // Brings a chain atom into the query when it lies outside the
    // embedding: a new query atom of its element (and charge).
    auto queryAtomAt = [&](int position) {
        int q = context.chainQueryAtoms[position];
        if (q >= 0)
            return q;
        int t = context.chainTargetAtoms[position];
        QueryMolecule::Atom* atom = new QueryMolecule::Atom(QueryMolecule::ATOM_NUMBER, target.getAtomNumber(t));
        int charge = target.getAtomCharge(t);
        if (charge != 0)
            atom = QueryMolecule::Atom::und(atom, new QueryMolecule::Atom(QueryMolecule::ATOM_CHARGE, charge));
        q = query.addAtom(atom);
        edits.push(TautomerSearchContext::ReleaseEdit{position, nullptr, -1, q, t, context.targetMapping[t]});
        context.queryMapping.expandFill(q + 1, -1);
        context.queryMapping[q] = t;
        context.targetMapping[t] = q;
        context.chainQueryAtoms[position] = q;
        return q;
    };

    int difference = releasedHDifference;
    int first = pathNumber - releasedLength;
    for (int position = pathNumber - 1; position > first; position--, difference = -difference)
    {
        int query_bond = context.chainQueryBonds[position];
        int type = context.chainBondTypes[position];
        context.chainBondChanges[position] = difference;

        // A query bond along an aromatic bond takes the Kekule order the
        // step fixed. The bond added for a step outside the query stays
        // aromatic, as the target has it (_releasedChainHolds found the
        // order the step needs in the Kekule forms): a Kekule order would
        // match the aromatic bond only where the query closes an aromatic
        // ring around it, which a chain that passes through a ring outside
        // the query (a pyrrole on to its NH, a thiophene) never does.
        if (type == 4 && query_bond >= 0)
            type = (difference == 1) ? 1 : 2;

        if (query_bond >= 0)
        {
            // The old tree is kept whole, so that an undo gives back exactly
            // the bond the caller wrote.
            QueryMolecule::Bond* order = new QueryMolecule::Bond(QueryMolecule::BOND_ORDER, type);
            edits.push(TautomerSearchContext::ReleaseEdit{position, query.releaseBond(query_bond), -1, -1, -1, 0});
            query.resetBond(query_bond, order);
            context.editQueryAtom(query.getEdge(query_bond).beg, 1);
            context.editQueryAtom(query.getEdge(query_bond).end, 1);
        }
        else if (type >= 1)
        {
            if (!context.ringChain && type == 1 && difference == -1)
                return false;
            int a = queryAtomAt(position - 1);
            int b = queryAtomAt(position);
            int added = query.addBond(a, b, new QueryMolecule::Bond(QueryMolecule::BOND_ORDER, type));
            context.editQueryAtom(a, 1);
            context.editQueryAtom(b, 1);
            edits.push(TautomerSearchContext::ReleaseEdit{position, nullptr, added, -1, -1, 0});
            context.chainQueryBonds[position] = -2 - added;
        }
    }
    return true;
}

// A chain moves a hydrogen from one end to the other and changes each of
// its bonds by one: the tautomer's order of a bond is the target's plus the
// difference the release reads at the step. Steps along query bonds were
// tested so as they were taken, as were the others once the chain's
// difference was known; a chain that starts outside the query knows it only
// from its first query bond on. So here each step no query bond describes
// must leave its bond an order of 1 to 3 (an aromatic one single or double,
// from an order the Kekule forms allow), and a start outside the query must
// give only a hydrogen it has.
bool TautomerChainChecker::_releasedChainHolds()
{
    BaseMolecule& target = context.target;
    DearomatizationMatcher& matcher = context.dearomatizationMatcher();
    int first = pathNumber - releasedLength;
    int difference = releasedHDifference;
    for (int position = pathNumber - 1; position > first; position--, difference = -difference)
    {
        int bond = context.chainTargetBonds[position];
        if (context.chainQueryBonds[position] >= 0 || bond < 0 || isCandidateBond(target, bond))
            continue;
        int order = target.getBondOrder(bond);
        if (order == 4)
        {
            if (!matcher.isAbleToFixBond(bond, difference == 1 ? 1 : 2))
                return false;
        }
        else if (order + difference < 1 || order + difference > 3)
            return false;
    }
    int start = context.chainTargetAtoms[first];
    return context.chainQueryAtoms[first] >= 0 || context.targetHydrogens(start) + difference >= 0;
}

void TautomerChainChecker::restoreChain()
{
    if (!_released)
        return;
    _released = false;
    context.undoReleaseEdits(_editsBefore);
}

bool TautomerChainChecker::_checkInterPathBonds()
{
    if (lastQueryAtom < 0)
        return true;
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;
    const Vertex& vertex = query.getVertex(lastQueryAtom);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int image = context.queryMapping[vertex.neiVertex(i)];
        if (image < 0 || context.targetChainNumbers[image] <= 0 || context.consecutiveInChain(image, lastTargetAtom))
            continue;
        int query_bond = vertex.neiEdge(i);
        int target_bond = target.findEdgeIndex(lastTargetAtom, image);
        if (target_bond < 0)
            return false;
        QueryMolecule& q = query.asQueryMolecule();
        if (MoleculeSubstructureMatcher::matchQueryBond(&q.getBond(query_bond), target, query_bond, target_bond, nullptr,
                                                        ALL_MATCH_FLAGS))
            continue;
        int order = q.getBondOrder(query_bond);
        if (order == 4 || target.getBondOrder(target_bond) != 4 || (order != 1 && order != 2) ||
            !context.dearomatizationMatcher().isAbleToFixBond(target_bond, order))
            return false;
    }
    return true;
}

bool TautomerChainChecker::_matchAromatizedQuery()
{
    QueryMolecule& query = context.query.asQueryMolecule();
    BaseMolecule& target = context.target;

    POOLED_LOCAL(QueryMolecule, aromatized);
    POOLED_LOCAL(Array<int>, mapping);
    aromatized.clone(query, nullptr, &mapping, 0);
    QueryMoleculeAromatizer::aromatizeBonds(aromatized, context.aromaticityOptions);

    AromaticityMatcher aromaticity(aromatized, target, context.aromaticityOptions);
    EmbeddingEnumerator enumerator(target);
    _setUpReMatch(enumerator, aromatized, aromaticity);

    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
        if (v < context.queryMapping.size() && context.queryMapping[v] == -3)
            enumerator.ignoreSubgraphVertex(mapping[v]);
    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
    {
        int image = v < context.queryMapping.size() ? context.queryMapping[v] : -1;
        if (image >= 0 && !enumerator.fix(mapping[v], image))
            return false;
    }
    return enumerator.process() == 0;
}

// The re-match above compares the edited query with the target as it is
// drawn: a query bond on an aromatic bond matches only where the query
// closes an aromatic ring around it. Where the chains leave such a ring
// partly aromatic, or not at all, in the tautomer (a quinoid ring whose
// hydrogen went to a carbonyl outside the query, a thiophene whose carbon
// took one), that tautomer is built here: a Kekule form of the target that
// keeps every fix of the search and gives the chains' aromatic steps the
// orders they need, with each chain's bonds changed and its ends'
// hydrogens moved; aromatized as the target was, it must hold the query
// as it was given, atom for atom under the embedding. Only where the
// budget holds; chains that move a replaced hydrogen (a charge, a bond to
// a metal) make no tautomer drawn with hydrogens alone.
bool TautomerChainChecker::_matchTautomer()
{
    if (context.hydrogenBudget == nullptr || !context.pristineQuery.get() || context.releaseEdits.size() == 0)
        return false;
    QueryMolecule& pristine = context.pristineQuery.ref();
    if (pristine.stereocenters.size() > 0 || pristine.cis_trans.count() > 0 || pristine.rgroups.getRGroupCount() > 0)
        return false;
    BaseMolecule& target = context.target;

    // The target atom of each atom of the pristine copy (-3 ignored).
    POOLED_LOCAL(Array<int>, pristine_target);
    pristine_target.clear_resize(pristine.vertexEnd());
    pristine_target.fill(-1);
    const Array<int>& pristine_atoms = context.pristineAtoms;
    for (int q = 0; q < pristine_atoms.size() && q < context.initialQuerySize; q++)
        if (pristine_atoms[q] >= 0)
            pristine_target[pristine_atoms[q]] = context.queryMapping[q];
    auto pristineTargetBond = [&](int e) {
        const Edge& edge = pristine.getEdge(e);
        int a = pristine_target[edge.beg], b = pristine_target[edge.end];
        return (a >= 0 && b >= 0) ? target.findEdgeIndex(a, b) : -1;
    };

    // Each step of a chain changes its bond by the difference its release
    // read, and its two atoms' hydrogens the other way: the ends move one,
    // the inner atoms none.
    POOLED_LOCAL(Array<int>, bond_change);
    bond_change.clear_resize(target.edgeEnd());
    bond_change.zerofill();
    bool aromatic_seen = false;
    for (int v = target.vertexBegin(); v != target.vertexEnd(); v = target.vertexNext(v))
    {
        int number = context.targetChainNumbers[v];
        if (number <= 1)
            continue;
        int previous = context.chainTargetAtoms[number - 1];
        if (previous < 0 || context.targetChainNumbers[previous] != number - 1)
            continue;
        int bond = context.chainTargetBonds[number];
        if (bond < 0 || isCandidateBond(target, bond))
            return false;
        bond_change[bond] = context.chainBondChanges[number];
        aromatic_seen = aromatic_seen || target.getBondOrder(bond) == 4;
    }
    for (int e = pristine.edgeBegin(); e != pristine.edgeEnd() && !aromatic_seen; e = pristine.edgeNext(e))
    {
        int bond = pristineTargetBond(e);
        aromatic_seen = bond >= 0 && target.getBondOrder(bond) == 4;
    }
    // Without an aromatic bond under the query or the chains the re-match
    // has compared the tautomer as it is.
    if (!aromatic_seen)
        return false;

    if (!context.pristineAromatized)
    {
        QueryMoleculeAromatizer::aromatizeBonds(pristine, context.aromaticityOptions);
        context.pristineAromatized = true;
    }
    // An aromatic ring of the target that no chain touches keeps its atoms,
    // hydrogens and outer bonds, and stays aromatic in the tautomer: a
    // query bond of one plain order that cannot be aromatic finds no bond
    // of its order there.
    POOLED_LOCAL(Array<char>, stays_aromatic);
    stays_aromatic.clear_resize(target.edgeEnd());
    stays_aromatic.zerofill();
    for (int r = 0; r < target.sssrCount(); r++)
    {
        List<int>& edges = target.sssrEdges(r);
        List<int>& vertices = target.sssrVertices(r);
        bool untouched = true;
        for (int i = edges.begin(); i != edges.end() && untouched; i = edges.next(i))
            untouched = target.getBondOrder(edges[i]) == 4;
        for (int i = vertices.begin(); i != vertices.end() && untouched; i = vertices.next(i))
            untouched = context.targetChainNumbers[vertices[i]] <= 0;
        for (int i = edges.begin(); i != edges.end() && untouched; i = edges.next(i))
            stays_aromatic[edges[i]] = 1;
    }
    for (int e = pristine.edgeBegin(); e != pristine.edgeEnd(); e = pristine.edgeNext(e))
    {
        int bond = pristineTargetBond(e);
        int order = pristine.getBondOrder(e);
        if (bond >= 0 && stays_aromatic[bond] && order >= 1 && order <= 3 && !pristine.aromaticity.canBeAromatic(e))
            return false;
    }

    TautomerSearchContext::TautomerForm& form = _tautomerForm(bond_change);
    if (!form.built)
        return false;
    Molecule& tautomer = form.molecule;
    // The atoms, and the bonds of one plain order that cannot be aromatic,
    // before the enumerator.
    for (int p = pristine.vertexBegin(); p != pristine.vertexEnd(); p = pristine.vertexNext(p))
    {
        int image = pristine_target[p];
        if (image != -3 && (image < 0 || form.atoms[image] < 0 ||
                            !MoleculeSubstructureMatcher::matchQueryAtom(&pristine.getAtom(p), tautomer, form.atoms[image],
                                                                         nullptr, ALL_MATCH_FLAGS)))
            return false;
    }
    for (int e = pristine.edgeBegin(); e != pristine.edgeEnd(); e = pristine.edgeNext(e))
    {
        int bond = pristineTargetBond(e);
        int order = pristine.getBondOrder(e);
        if (bond < 0 || order < 1 || order > 3 || pristine.aromaticity.canBeAromatic(e))
            continue;
        const Edge& edge = target.getEdge(bond);
        int image = tautomer.findEdgeIndex(form.atoms[edge.beg], form.atoms[edge.end]);
        if (image < 0 || tautomer.getBondOrder(image) != order)
            return false;
    }
    AromaticityMatcher aromaticity(pristine, tautomer, context.aromaticityOptions);
    EmbeddingEnumerator enumerator(tautomer);
    _setUpReMatch(enumerator, pristine, aromaticity);
    for (int p = pristine.vertexBegin(); p != pristine.vertexEnd(); p = pristine.vertexNext(p))
        if (pristine_target[p] == -3)
            enumerator.ignoreSubgraphVertex(p);
    for (int p = pristine.vertexBegin(); p != pristine.vertexEnd(); p = pristine.vertexNext(p))
    {
        int image = pristine_target[p];
        if (image == -3)
            continue;
        if (!enumerator.fix(p, form.atoms[image]))
            return false;
    }
    return enumerator.process() == 0;
}

// The tautomer of the chains whose bond changes are given, from the
// context's store or built into it; past the store's bound (forms of 2^16
// atoms in all: a polycyclic target meets a few hundred chain sets) into
// the scratch form, built again when asked again.
TautomerSearchContext::TautomerForm& TautomerChainChecker::_tautomerForm(const Array<int>& bond_change)
{
    const long STORED_ATOMS = 1L << 16;
    BaseMolecule& target = context.target;
    POOLED_LOCAL(Array<int>, changes);
    changes.clear();
    for (int e = target.edgeBegin(); e != target.edgeEnd(); e = target.edgeNext(e))
        if (bond_change[e] != 0)
            changes.push(e * 2 + (bond_change[e] > 0 ? 1 : 0));
    PtrArray<TautomerSearchContext::TautomerForm>& forms = context.tautomerForms;
    for (int i = 0; i < forms.size(); i++)
        if (forms[i]->changes.size() == changes.size() &&
            std::equal(changes.ptr(), changes.ptr() + changes.size(), forms[i]->changes.ptr()))
            return *forms[i];
    TautomerSearchContext::TautomerForm* place = nullptr;
    if ((forms.size() + 1L) * target.vertexCount() <= STORED_ATOMS)
    {
        AutoPtr<TautomerSearchContext::TautomerForm> added(new TautomerSearchContext::TautomerForm());
        forms.add(added.get());
        place = added.release();
    }
    else
    {
        if (context.scratchForm.get() == nullptr)
            context.scratchForm.create();
        place = context.scratchForm.get();
    }
    TautomerSearchContext::TautomerForm& form = *place;
    form.changes.copy(changes);
    form.built = false;
    form.molecule.clear();
    form.atoms.clear_resize(target.vertexEnd());
    form.atoms.fill(-1);

    POOLED_LOCAL(Array<int>, h_change);
    h_change.clear_resize(target.vertexEnd());
    h_change.zerofill();
    for (int e = target.edgeBegin(); e != target.edgeEnd(); e = target.edgeNext(e))
    {
        h_change[target.getEdge(e).beg] -= bond_change[e];
        h_change[target.getEdge(e).end] -= bond_change[e];
    }

    // The aromatic systems of the target (atoms joined by aromatic bonds)
    // that hold a chain atom change in the tautomer; the others keep their
    // aromatic bonds as they are.
    POOLED_LOCAL(Array<int>, system);
    POOLED_LOCAL(Array<char>, touched);
    system.clear_resize(target.vertexEnd());
    for (int v = 0; v < system.size(); v++)
        system[v] = v;
    auto root = [&](int v) {
        while (system[v] != v)
            v = system[v] = system[system[v]];
        return v;
    };
    for (int e = target.edgeBegin(); e != target.edgeEnd(); e = target.edgeNext(e))
        if (target.getBondOrder(e) == 4)
            system[root(target.getEdge(e).beg)] = root(target.getEdge(e).end);
    touched.clear_resize(target.vertexEnd());
    touched.zerofill();
    for (int v = target.vertexBegin(); v != target.vertexEnd(); v = target.vertexNext(v))
        if (context.targetChainNumbers[v] > 0)
            touched[root(v)] = 1;

    // The Kekule form of those: the orders the chains' aromatic steps need
    // (those along query bonds the search fixed to them), then any order
    // the forms leave. Bonds fixed here are released after.
    DearomatizationMatcher& matcher = context.formMatcher();
    POOLED_LOCAL(Array<int>, kekule);
    POOLED_LOCAL(Array<int>, fixed);
    kekule.clear_resize(target.edgeEnd());
    kekule.zerofill();
    fixed.clear();
    auto settle = [&](int bond, int order) {
        bool single = matcher.isAbleToFixBond(bond, 1), dbl = matcher.isAbleToFixBond(bond, 2);
        if (order == 0)
            order = single ? 1 : 2;
        if (order == 1 ? !single : !dbl)
            return false;
        if (single && dbl)
        {
            matcher.fixBond(bond, order);
            fixed.push(bond);
        }
        kekule[bond] = order;
        return true;
    };
    bool built = true;
    for (int e = target.edgeBegin(); e != target.edgeEnd() && built; e = target.edgeNext(e))
        if (bond_change[e] != 0 && target.getBondOrder(e) == 4)
            built = settle(e, bond_change[e] == 1 ? 1 : 2);
    for (int e = target.edgeBegin(); e != target.edgeEnd() && built; e = target.edgeNext(e))
        if (target.getBondOrder(e) == 4 && kekule[e] == 0)
        {
            if (touched[root(target.getEdge(e).beg)])
                built = settle(e, 0);
            else
                kekule[e] = 4;
        }
    for (int i = fixed.size() - 1; i >= 0; i--)
        matcher.unfixBond(fixed[i]);

    Molecule& tautomer = form.molecule;
    for (int v = target.vertexBegin(); v != target.vertexEnd() && built; v = target.vertexNext(v))
    {
        // A hydrogen drawn as an atom that the search ignores is one of its
        // neighbour's hydrogens, which getAtomTotalH counts: the tautomer
        // has it there only, or the neighbour would carry it twice, and
        // keep it where a chain takes it away.
        if (core2[v] == -3)
            continue;
        int hydrogens = target.getAtomTotalH(v) + h_change[v];
        if (hydrogens < 0 || (h_change[v] != 0 && (context.targetReplacements(v) != 0 || target.getAtomCharge(v) != 0)))
        {
            built = false;
            break;
        }
        int a = tautomer.addAtom(target.getAtomNumber(v));
        tautomer.setAtomCharge(a, target.getAtomCharge(v));
        tautomer.setAtomIsotope(a, target.getAtomIsotope(v));
        tautomer.setAtomRadical(a, target.getAtomRadical(v));
        tautomer.setImplicitH(a, hydrogens);
        form.atoms[v] = a;
    }
    for (int e = target.edgeBegin(); e != target.edgeEnd() && built; e = target.edgeNext(e))
    {
        const Edge& edge = target.getEdge(e);
        if (isCandidateBond(target, e) || form.atoms[edge.beg] < 0 || form.atoms[edge.end] < 0)
            continue;
        // A bond of an untouched aromatic system stays aromatic; any other
        // takes its (Kekule) order plus the chains' change.
        int order = target.getBondOrder(e);
        if (order == 4)
            order = kekule[e];
        bool kept_aromatic = order == 4 && bond_change[e] == 0;
        if (!kept_aromatic)
            order += bond_change[e];
        if (!kept_aromatic && (order < 1 || order > 3))
            built = false;
        else
            tautomer.addBond(form.atoms[edge.beg], form.atoms[edge.end], order);
    }
    if (built)
    {
        try
        {
            tautomer.aromatize(context.aromaticityOptions);
        }
        catch (Exception&)
        {
            // A form the aromatizer cannot read is no tautomer to match.
            built = false;
        }
    }
    form.built = built;
    return form;
}

// A re-match of the query: its bonds matched through the aromaticity
// matcher, its embeddings handed to the callbacks below.
void TautomerChainChecker::_setUpReMatch(EmbeddingEnumerator& enumerator, Graph& query, AromaticityMatcher& aromaticity)
{
    enumerator.setSubgraph(query);
    enumerator.userdata = &aromaticity;
    enumerator.cb_match_edge = _matchAromBonds;
    enumerator.cb_vertex_remove = _removeAtom;
    enumerator.cb_edge_add = _addBond;
    enumerator.cb_embedding = _embedding;
}

bool TautomerChainChecker::_matchAromBonds(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata)
{
    QueryMolecule& query = static_cast<BaseMolecule&>(subgraph).asQueryMolecule();
    return MoleculeSubstructureMatcher::matchQueryBond(&query.getBond(sub_idx), static_cast<BaseMolecule&>(supergraph), sub_idx,
                                                       super_idx, static_cast<AromaticityMatcher*>(userdata), ALL_MATCH_FLAGS);
}

void TautomerChainChecker::_removeAtom(Graph& subgraph, int sub_idx, void* userdata)
{
    MoleculeSubstructureMatcher::removeAtom(subgraph, sub_idx, static_cast<AromaticityMatcher*>(userdata));
}

void TautomerChainChecker::_addBond(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata)
{
    MoleculeSubstructureMatcher::addBond(subgraph, supergraph, sub_idx, super_idx, static_cast<AromaticityMatcher*>(userdata));
}

int TautomerChainChecker::_embedding(Graph& subgraph, Graph& supergraph, int* core_sub, int* core_super, void* userdata)
{
    BaseMolecule& query = static_cast<BaseMolecule&>(subgraph);
    BaseMolecule& target = static_cast<BaseMolecule&>(supergraph);
    if (!MoleculeStereocenters::checkSub(query.stereocenters, target.stereocenters, core_sub, false))
        return 1;
    if (!MoleculeCisTrans::checkSub(query, target, core_sub))
        return 1;
    if (!static_cast<AromaticityMatcher*>(userdata)->match(core_sub, core_super))
        return 1;
    return 0;
}

} // namespace tarvic
