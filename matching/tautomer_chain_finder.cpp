// Tautomer chain finder of the exact search: one chain grown pair by pair
// while the bond orders alternate, handed to a new level once the hydrogen
// difference is made good. Each pair is one level of the search, kept on an
// explicit stack.
#include "base/obj_array.h"
#include "base/reusable_variables_pool.h"
#include "matching/molecule_tautomer.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

TautomerChainFinder::TautomerChainFinder(TautomerSearchContext& context_, int h_difference, int start_chain_number,
                                         int chain_count)
    : context(context_), lastQueryAtom(-1), lastTargetAtom(-1), fixedBond(-1), pathLength(0), hDifference(h_difference),
      bondedOnly(!context_.ringChain), pathNumber(start_chain_number + 2), startQueryAtom(-1), startTargetAtom(-1),
      chainCount(chain_count), _paired(false)
{
}

TautomerChainFinder::TautomerChainFinder(TautomerChainFinder& other) : context(other.context)
{
    _copyLevel(other);
}

// The deeper copy a stack level holds before it has a level to copy.
TautomerChainFinder::TautomerChainFinder(TautomerChainFinder& other, _Blank) : context(other.context)
{
}

TautomerChainFinder::~TautomerChainFinder()
{
}

void TautomerChainFinder::addPair(int query_atom, int target_atom, bool bonded_only, int target_bond, int order)
{
    context.checkCancellation();
    _paired = true;

    context.queryMapping[query_atom] = target_atom;
    context.targetMapping[target_atom] = query_atom;
    context.targetChainNumbers[target_atom] = pathNumber++;
    lastQueryAtom = query_atom;
    lastTargetAtom = target_atom;
    bondedOnly = bonded_only;
    if (pathLength == 0)
    {
        startQueryAtom = query_atom;
        startTargetAtom = target_atom;
    }
    if (target_bond >= 0)
    {
        context.dearomatizationMatcher().fixBond(target_bond, order);
        fixedBond = target_bond;
    }
}

void TautomerChainFinder::restore()
{
    if (!_paired)
        return;
    _paired = false;
    context.queryMapping[lastQueryAtom] = -1;
    context.targetMapping[lastTargetAtom] = -1;
    context.targetChainNumbers[lastTargetAtom] = 0;
    pathNumber--;
    if (fixedBond >= 0)
        context.dearomatizationMatcher().unfixBond(fixedBond);
    fixedBond = -1;
}

// Candidates from the last pair: neighbours on both sides, or, for a step
// that may leave the bonds, every atom on the side that gains a bond.
bool TautomerChainFinder::nextPair(int& query_atom, int& target_atom, int& query_iter, int& target_iter)
{
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;
    bool query_all = !bondedOnly && hDifference == 1;
    bool target_all = !bondedOnly && hDifference != 1;
    const Vertex& qv = query.getVertex(lastQueryAtom);
    const Vertex& tv = target.getVertex(lastTargetAtom);

    auto q_begin = [&] { return query_all ? query.vertexBegin() : qv.neiBegin(); };
    auto q_end = [&] { return query_all ? query.vertexEnd() : qv.neiEnd(); };
    auto q_next = [&](int i) { return query_all ? query.vertexNext(i) : qv.neiNext(i); };
    auto t_begin = [&] { return target_all ? target.vertexBegin() : tv.neiBegin(); };
    auto t_end = [&] { return target_all ? target.vertexEnd() : tv.neiEnd(); };
    auto t_next = [&](int i) { return target_all ? target.vertexNext(i) : tv.neiNext(i); };

    if (query_iter == -1)
    {
        query_iter = q_begin();
        target_iter = t_begin();
    }
    else
        target_iter = t_next(target_iter);

    for (; query_iter != q_end(); query_iter = q_next(query_iter), target_iter = t_begin())
    {
        int q = query_all ? query_iter : qv.neiVertex(query_iter);
        if (context.queryMapping[q] != -1)
            continue;
        for (; target_iter != t_end(); target_iter = t_next(target_iter))
        {
            int t = target_all ? target_iter : tv.neiVertex(target_iter);
            if (context.targetMapping[t] == -1 && TautomerMatcher::matchAtomsTau(query, target, q, t))
            {
                query_atom = q;
                target_atom = t;
                return true;
            }
        }
    }
    return false;
}

int TautomerChainFinder::isFeasiblePair(int query_atom, int target_atom, bool& bonded_only, int& target_bond, int& order)
{
    BaseMolecule& query = context.query;
    BaseMolecule& target = context.target;

    if (context.queryComponents.getComponent(query_atom) != context.queryComponents.getComponent(lastQueryAtom) ||
        context.targetComponents.getComponent(target_atom) != context.targetComponents.getComponent(lastTargetAtom))
        return 0;

    bonded_only = bondedOnly;
    target_bond = -1;
    order = 0;

    int q = 0;
    int query_bond = query.findEdgeIndex(lastQueryAtom, query_atom);
    if (query_bond < 0)
        bonded_only = true;
    else
    {
        q = query.getBondOrder(query_bond);
        if (q == 4 || q == 3)
            return 0;
    }

    int t = 0;
    int bond = target.findEdgeIndex(lastTargetAtom, target_atom);
    if (bond < 0)
        bonded_only = true;
    else
    {
        t = target.getBondOrder(bond);
        if (t == -1 && target.possibleBondOrder(bond, 1))
        {
            if (bondedOnly || q == 0)
                return 0;
            bonded_only = true;
            t = 0;
        }
        else if (t == 3)
            return 0;
    }

    if (t == 4)
    {
        int needed = q + hDifference;
        if ((needed != 1 && needed != 2) || !context.dearomatizationMatcher().isAbleToFixBond(bond, needed))
            return 0;
        target_bond = bond;
        order = needed;
    }
    else if (t != q + hDifference)
        return 0;

    int query_h = context.queryHydrogens(query_atom);
    int target_h = context.targetHydrogens(target_atom);
    if (query_h == target_h)
        return context.queryAllowsCharge(query_atom, target.getAtomCharge(target_atom)) ? 1 : 0;

    // A chain holds an odd number of atoms, three or more.
    if (pathLength % 2 == 1 && query_h - hDifference == target_h &&
        (context.ruleCallback == nullptr ||
         context.ruleCallback(context, startQueryAtom, startTargetAtom, query_atom, target_atom)))
        return -1;
    return 0;
}

// The copy one level deeper than other, as the copy constructor makes it.
void TautomerChainFinder::_copyLevel(const TautomerChainFinder& other)
{
    lastQueryAtom = other.lastQueryAtom;
    lastTargetAtom = other.lastTargetAtom;
    fixedBond = -1;
    pathLength = other.pathLength + 1;
    hDifference = -other.hDifference;
    bondedOnly = other.bondedOnly;
    pathNumber = other.pathNumber;
    startQueryAtom = other.startQueryAtom;
    startTargetAtom = other.startTargetAtom;
    chainCount = other.chainCount;
    _paired = false;
}

// A level's candidate iterators and its deeper copy, as the locals of a
// recursive call would hold them; the deeper copy is the finder of the
// level above it on the stack.
struct TautomerChainFinder::_Level
{
    // The copy takes its values from the level's finder before each use,
    // so any finder of the chain builds it.
    explicit _Level(TautomerChainFinder& any) : deeper(any, _Blank()), queryIter(-1), targetIter(-1)
    {
    }

    TautomerChainFinder deeper;
    int queryIter;
    int targetIter;
};

// The chain's growth, one level of the stack per pair.
bool TautomerChainFinder::enumeratePaths()
{
    POOLED_LOCAL(ObjArray<_Level>, levels);
    levels.push(*this);
    // The top level and its finder: this one at the bottom, else the deeper
    // copy of the level below. Both move when the array grows.
    _Level* level = &levels.top();
    TautomerChainFinder* self = this;
    while (true)
    {
        bool matched = false;
        TautomerChainFinder* deeper = self->_nextDeeper(*level, matched);
        if (matched)
        {
            levels.clear();
            return false;
        }
        if (deeper != nullptr)
        {
            levels.push(*this);
            level = &levels.top();
            // The levels lie side by side: the one below is at level - 1.
            self = &(level - 1)->deeper;
            continue;
        }
        levels.pop();
        int depth = levels.size();
        if (depth == 0)
            return true;
        level = &levels.top();
        level->deeper.restore();
        self = depth == 1 ? this : &(level - 1)->deeper;
    }
}

// The loop of one level: resumes the candidates where they stopped.
TautomerChainFinder* TautomerChainFinder::_nextDeeper(_Level& level, bool& matched)
{
    int query_atom, target_atom;
    while (nextPair(query_atom, target_atom, level.queryIter, level.targetIter))
    {
        bool bonded_only;
        int bond, order;
        int feasibility = isFeasiblePair(query_atom, target_atom, bonded_only, bond, order);
        if (feasibility == 1)
        {
            level.deeper._copyLevel(*this);
            level.deeper.addPair(query_atom, target_atom, bonded_only, bond, order);
            return &level.deeper;
        }
        if (feasibility == -1)
        {
            // The chain ends here and the rest of the match runs as a call:
            // the calls nest one per chain, and a target opens few chains
            // (the context's chain limit on large ones, three atoms a chain).
            TautomerMatcher matcher(context, pathNumber, chainCount);
            matcher.addPair(query_atom, target_atom, bond, order);
            if (!matcher.findMatch())
            {
                matched = true;
                return nullptr;
            }
            matcher.restore();
        }
    }
    return nullptr;
}

} // namespace tarvic
