// Evaluation of query atom and bond constraint trees against a target atom or
// bond, with the recursive-SMARTS fragment search and its cache.
#include <string.h>

#include "base/reusable_variables_pool.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule.h"

namespace tarvic
{

namespace
{

using QM = QueryMolecule;

// The frames of a tree walk: a few levels on the call stack, deeper trees
// (which outside input may give) on the heap.
template <typename Frame>
class TreeStack
{
public:
    TreeStack() : _size(0)
    {
    }

    TreeStack(const TreeStack&) = delete;
    TreeStack& operator=(const TreeStack&) = delete;

    bool empty() const
    {
        return _size == 0;
    }

    // The reference holds only until the next push or pop, since the heap part may move or shrink.
    // Callers finish with the frame before they push a child.
    Frame& top()
    {
        return _size <= INLINE ? _inline[_size - 1] : _heap[_size - 1 - INLINE];
    }

    void push(const Frame& frame)
    {
        // Frames 1 to 16 lie in _inline and later ones in _heap, so frame 17 is _heap[0], which is
        // what top computes as 17 - 1 - 16.
        if (_size < INLINE)
            _inline[_size] = frame;
        else
            _heap.push(frame);
        _size++;
    }

    void pop()
    {
        _size--;
        // The size is already reduced here: going from 17 to 16 removes a heap frame, going from
        // 16 to 15 leaves the heap untouched.
        if (_size >= INLINE)
            _heap.pop();
    }

private:
    static const int INLINE = 16;
    Frame _inline[INLINE];
    Array<Frame> _heap;
    int _size;
};

bool isDisabledTrue(unsigned int flags)
{
    return (flags & MoleculeSubstructureMatcher::MATCH_DISABLED_AS_TRUE) != 0;
}

// Walks an AND/OR/NOT tree, stopping AND and OR at the first deciding child;
// a NOT evaluates its child with the switched-off answer inverted. leaf
// answers every other node.
template <typename Node, typename Leaf>
bool evaluateTree(const Node* root, unsigned int flags, Leaf leaf)
{
    // next is the index of the child an AND or OR evaluates next; flags are those the node itself
    // is evaluated under, which may differ from its parent's below a NOT.
    struct Frame
    {
        const Node* node;
        int next;
        unsigned int flags;
    };

    // Relies on the operator types being numbered up to OP_NOT and every leaf type above it. A
    // tree that is a single leaf is answered without building a stack.
    if (root->type > QM::OP_NOT)
        return leaf(root, flags);

    TreeStack<Frame> stack;
    stack.push(Frame{root, 0, flags});
    bool result = false;
    // True when result holds the value of a node just finished, which the frame now on top has yet
    // to take in. If the stack is empty by then, result is the answer for the whole tree.
    bool returning = false;

    while (!stack.empty())
    {
        Frame& frame = stack.top();
        int type = frame.node->type;

        if (returning)
        {
            returning = false;
            if (type == QM::OP_NOT)
            {
                // A NOT has one child, so it is finished as soon as that child answers. For
                // NOT(AND(a, b)) with a false, the AND pops with false without looking at b, and
                // the NOT turns that into true.
                result = !result;
                stack.pop();
                returning = true;
                continue;
            }
            // result already equals the node's own value here, so it is passed up unchanged. The
            // children left out are not evaluated at all, which also spares their fragment
            // searches and any error they would raise.
            if ((type == QM::OP_AND && !result) || (type == QM::OP_OR && result))
            {
                stack.pop();
                returning = true;
                continue;
            }
        }

        const Node* child;
        unsigned int child_flags = frame.flags;
        if (type == QM::OP_NONE)
        {
            result = true;
            stack.pop();
            returning = true;
            continue;
        }
        if (type == QM::OP_NOT)
        {
            child = static_cast<const Node*>(frame.node->children.at(0));
            // Toggling rather than clearing the bit keeps track of nesting: two NOTs restore it.
            // With charge matching off and the bit set at the root, a charge leaf below one NOT
            // answers false, the NOT makes it true, and the constraint still counts as satisfied.
            child_flags ^= MoleculeSubstructureMatcher::MATCH_DISABLED_AS_TRUE;
        }
        else
        {
            // No child decided the node, so an AND is true and an OR is false; the same holds for
            // a node without children.
            if (frame.next >= frame.node->children.size())
            {
                result = (type == QM::OP_AND);
                stack.pop();
                returning = true;
                continue;
            }
            // next is advanced in the stored frame before the child is pushed, so the walk resumes
            // at the following child when this one returns.
            child = static_cast<const Node*>(frame.node->children.at(frame.next++));
        }

        if (child->type >= QM::OP_AND && child->type <= QM::OP_NOT)
            stack.push(Frame{child, 0, child_flags});
        else
        {
            result = (child->type == QM::OP_NONE) ? true : leaf(child, child_flags);
            returning = true;
        }
    }
    return result;
}

// The text may be stored with or without a terminating zero; one trailing zero is not counted.
// Comparing lengths first keeps memcmp within both buffers.
bool sameText(const char* value, const Array<char>& text)
{
    int n = text.size();
    if (n > 0 && text[n - 1] == 0)
        n--;
    return (int)strlen(value) == n && memcmp(value, text.ptr(), n) == 0;
}

// Answers whether the fragment occurs with its first atom placed on target atom t, by running a
// separate matcher on the same target. The answer is remembered per target atom and fragment text,
// so a fragment used in several places of a query is searched once per atom.
bool matchFragment(const QM::Atom& node, BaseMolecule& target, int t,
                   MoleculeSubstructureMatcher::FragmentMatchCache* cache)
{
    if (cache == nullptr)
        throw MoleculeSubstructureMatcher::Error("unexpected 'fragment' constraint");
    QueryMolecule* fragment = node.fragment.get();
    if (fragment == nullptr || fragment->vertexCount() == 0)
        throw MoleculeSubstructureMatcher::Error("empty fragment");

    // The cache key is the fragment's text, zero-terminated.
    POOLED_LOCAL(Array<char>, key);
    const Array<char>& text = fragment->fragment_smarts;
    for (int i = 0; i < text.size() && text[i] != 0; i++)
        key.push(text[i]);
    // A fragment without text has nothing to tell it from another such fragment, so its answer is
    // neither looked up nor stored.
    bool cached = key.size() > 0;
    key.push(0);

    if (cached)
    {
        if (cache->size() < t + 1)
            cache->expand(t + 1);
        const int* value = (*cache)[t].at2(key.ptr());
        if (value != nullptr)
            return *value != 0;
    }

    bool result;
    {
        MoleculeSubstructureMatcher nested(target.asMolecule());
        nested.keepFirstQueryAtom = true;
        nested.setQuery(*fragment);
        // Sharing the cache lets fragments inside this fragment use and add entries during the
        // nested search.
        nested.fragmentCache = cache;
        if (!nested.fix(fragment->vertexBegin(), t))
            result = false;
        else
            result = nested.find();
    }

    if (cached)
    {
        // Only after the nested search returned: an error leaves no entry.
        if (cache->size() < t + 1)
            cache->expand(t + 1);
        // Looked up afresh, because the nested search writes to the same cache and may have grown
        // it or added entries since the first lookup.
        int* value = (*cache)[t].at2(key.ptr());
        if (value != nullptr)
            *value = result ? 1 : 0;
        else
            (*cache)[t].insert(key.ptr(), result ? 1 : 0);
    }
    return result;
}

// Tests one constraint against target atom t. A false given here because a property is unavailable
// becomes true below a NOT, as the walk inverts whatever the leaf answers.
bool matchAtomLeaf(const QM::Atom* node, BaseMolecule& target, int t,
                   MoleculeSubstructureMatcher::FragmentMatchCache* cache, unsigned int flags)
{
    switch (node->type)
    {
    case QM::ATOM_NUMBER:
        return node->valueWithinRange(target.getAtomNumber(t));
    case QM::ATOM_PSEUDO:
        return target.isPseudoAtom(t) && sameText(target.getPseudoAtom(t), node->text_value);
    case QM::ATOM_RSITE:
        return true;
    case QM::ATOM_CHARGE:
        if (!(flags & MoleculeSubstructureMatcher::MATCH_ATOM_CHARGE))
            return isDisabledTrue(flags);
        return node->valueWithinRange(target.getAtomCharge(t));
    case QM::ATOM_ISOTOPE:
        return node->valueWithinRange(target.getAtomIsotope(t));
    case QM::ATOM_RADICAL: {
        if (target.isPseudoAtom(t) || target.isRSite(t))
            return false;
        // -1 stands for a radical that cannot be determined; it fails the constraint even if the
        // allowed range would include -1. Valence and bond order sum below follow the same rule.
        int radical = target.getAtomRadical_NoThrow(t, -1);
        return radical != -1 && node->valueWithinRange(radical);
    }
    case QM::ATOM_VALENCE: {
        if (!(flags & MoleculeSubstructureMatcher::MATCH_ATOM_VALENCE))
            return isDisabledTrue(flags);
        if (target.isPseudoAtom(t) || target.isRSite(t))
            return false;
        int valence = target.getAtomValence_NoThrow(t, -1);
        return valence != -1 && node->valueWithinRange(valence);
    }
    case QM::ATOM_CONNECTIVITY: {
        // Counts explicit neighbours plus implicit hydrogens: a carbon with one drawn neighbour
        // and three implicit hydrogens gives 1 + 3 = 4. Hydrogens that cannot be determined count
        // as 0, and pseudo atoms and R-sites count only their neighbours.
        int conn = target.getVertex(t).degree();
        if (!target.isPseudoAtom(t) && !target.isRSite(t))
            conn += target.asMolecule().getImplicitH_NoThrow(t, 0);
        return node->valueWithinRange(conn);
    }
    case QM::ATOM_BOND_ORDER_SUM: {
        int conn = target.asMolecule().getAtomTotalBondOrder_NoThrow(t, -1);
        return conn != -1 && node->valueWithinRange(conn);
    }
    case QM::ATOM_TOTAL_H:
        if (target.isPseudoAtom(t) || target.isRSite(t) || target.isTemplateAtom(t))
            return false;
        return node->valueWithinRange(target.getAtomTotalH(t));
    case QM::ATOM_SUBSTITUENTS:
    case QM::ATOM_SUBSTITUENTS_AS_DRAWN:
        return node->valueWithinRange(target.getAtomSubstCount(t));
    case QM::ATOM_SSSR_RINGS:
        return node->valueWithinRange(target.vertexCountRelevantRings(t));
    case QM::ATOM_SMALLEST_RING_SIZE:
        return node->valueWithinRange(target.vertexSmallestRingSize(t));
    case QM::ATOM_RING_BONDS:
    case QM::ATOM_RING_BONDS_AS_DRAWN:
        return node->valueWithinRange(target.getAtomRingBondsCount(t));
    case QM::ATOM_UNSATURATION:
        return !target.isSaturatedAtom(t);
    case QM::ATOM_FRAGMENT:
        return matchFragment(*node, target, t, cache);
    case QM::ATOM_AROMATICITY:
        return node->valueWithinRange(target.getAtomAromaticity(t));
    case QM::ATOM_TEMPLATE:
        return target.isTemplateAtom(t) && sameText(target.getTemplateAtom(t), node->text_value);
    case QM::HIGHLIGHTING:
        return node->valueWithinRange(target.isAtomHighlighted(t) ? 1 : 0);
    default:
        // A new atom constraint type needs a case above, or queries that use it fail here once the
        // walk reaches that leaf.
        throw MoleculeSubstructureMatcher::Error("bad query atom type: %d", node->type);
    }
}

// q is the query bond and b the target bond. Without an aromaticity matcher the order test rests
// on possibleBondOrder alone.
bool matchBondLeaf(const QM::Bond* node, BaseMolecule& target, int q, int b, AromaticityMatcher* am,
                   unsigned int flags)
{
    switch (node->type)
    {
    case QM::BOND_ORDER:
        if (!(flags & MoleculeSubstructureMatcher::MATCH_BOND_ORDER))
            return isDisabledTrue(flags);
        if (am != nullptr)
        {
            if (target.getBondOrder(b) == 4)
            {
                // An aromatic bond may be single or double in a Kekule form,
                // which the aromaticity matcher checks for the whole
                // embedding; it is surely only aromatic. Under a NOT (the
                // switched-off bit inverted, callers start with it set) the
                // leaf states what the bond surely is, so that "!-" and "!="
                // match it and "!:" does not.
                if (!isDisabledTrue(flags))
                    return node->value == 4;
                return am->canFixQueryBond(q, true);
            }
            // For a target bond that is not aromatic, the query bond must also be able to take a
            // non-aromatic state before the orders are compared.
            if (!am->canFixQueryBond(q, false))
                return false;
        }
        return target.possibleBondOrder(b, node->value);
    case QM::BOND_TOPOLOGY:
        return target.getEdgeTopology(b) == node->value;
    case QM::HIGHLIGHTING:
        return node->value == (target.isBondHighlighted(b) ? 1 : 0);
    default:
        throw MoleculeSubstructureMatcher::Error("bad query bond type: %d", node->type);
    }
}

} // namespace

bool MoleculeSubstructureMatcher::matchQueryAtom(QueryMolecule::Atom* query, BaseMolecule& target, int super_idx,
                                                 FragmentMatchCache* fragment_cache, unsigned int flags)
{
    // The lambda must pass on node_flags, not the outer flags, since only node_flags carry the
    // effect of the NOTs above the leaf.
    return evaluateTree<QM::Atom>(query, flags, [&](const QM::Atom* node, unsigned int node_flags) {
        return matchAtomLeaf(node, target, super_idx, fragment_cache, node_flags);
    });
}

bool MoleculeSubstructureMatcher::matchQueryBond(QueryMolecule::Bond* query, BaseMolecule& target, int sub_idx,
                                                 int super_idx, AromaticityMatcher* am, unsigned int flags)
{
    return evaluateTree<QM::Bond>(query, flags, [&](const QM::Bond* node, unsigned int node_flags) {
        return matchBondLeaf(node, target, sub_idx, super_idx, am, node_flags);
    });
}

// Takes back, for the bonds around query atom sub_idx, what addBond recorded, so that later
// canFixQueryBond answers do not rest on a mapping the search has abandoned.
void MoleculeSubstructureMatcher::removeAtom(Graph& /*subgraph*/, int sub_idx, AromaticityMatcher* am)
{
    if (am != nullptr)
        am->unfixNeighbourQueryBond(sub_idx);
}

// Here sub_idx and super_idx are bonds, not atoms. The supergraph must be a BaseMolecule, as the
// cast is unchecked, and order 4 marks an aromatic bond just as in matchBondLeaf.
void MoleculeSubstructureMatcher::addBond(Graph& /*subgraph*/, Graph& supergraph, int sub_idx, int super_idx,
                                          AromaticityMatcher* am)
{
    if (am != nullptr)
        am->fixQueryBond(sub_idx, static_cast<BaseMolecule&>(supergraph).getBondOrder(super_idx) == 4);
}

} // namespace tarvic
