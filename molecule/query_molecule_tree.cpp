// The constraint trees of query atoms and bonds: builders, evaluation,
// structure walks, copying and simplification, all on explicit stacks.
#include <cstring>

#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{

// Stores what a query demands of an atom or bond as a tree, with AND, OR and NOT as inner nodes
// and single-property constraints as leaves, and answers which property values such a tree implies
// or permits. The static builders take ownership of their arguments and hand back the root to
// keep. The public questions fill an _Evaluation, whose run() walks the operators and asks the
// virtual leaf methods of Atom or Bond. A fragment leaf can pass a question on to the tree of its
// sub-query's first atom. Destructors on one thread share a queue, so deep nesting does not deepen
// the call stack.
bool isOperator(int type)
{
    return type == QueryMolecule::OP_AND || type == QueryMolecule::OP_OR || type == QueryMolecule::OP_NOT;
}

// Destruction of nested trees and sub-queries is flattened: the outermost
// destructor on a thread drains a work list, and the destructors it runs
// only hand their children and sub-queries to that list.
struct DestructionQueue
{
    // The queue owns the pointers pushed here until a drain loop pops and deletes them.
    Array<QueryMolecule::Node*> nodes;
    Array<QueryMolecule*> queries;
};

// Null while no tree is being destroyed on this thread. Otherwise it points at a local variable of
// the outermost destructor, which has to set it back to null before that variable goes out of
// scope.
thread_local DestructionQueue* destruction_queue = nullptr;

// A walk's stack whose first levels live in the object itself: evaluations
// run for every atom pair a search tries, and most trees are a few levels
// deep, so they need no allocation.
template <typename T>
class ShallowStack
{
public:
    ShallowStack() : _size(0)
    {
    }
    ShallowStack(const ShallowStack&) = delete;
    ShallowStack& operator=(const ShallowStack&) = delete;

    int size() const
    {
        return _size;
    }

    void push(const T& value)
    {
        // With INLINE at 16, the first 16 entries fill _inline and the 17th becomes _more[0].
        if (_size < INLINE)
            _inline[_size] = value;
        else
            _more.push(value);
        _size++;
    }

    // Valid until the next push.
    T& top()
    {
        // The stack must not be empty. At _size 17 the top is _more[17 - 1 - 16], which is
        // _more[0]; at _size 16 it is still _inline[15].
        return _size <= INLINE ? _inline[_size - 1] : _more[_size - 1 - INLINE];
    }

    T pop()
    {
        T value = top();
        _size--;
        // _size is already reduced here, so 16 or more means the removed entry was in _more: going
        // from 17 to 16 pops it there, going from 16 to 15 leaves _more alone.
        if (_size >= INLINE)
            _more.pop();
        return value;
    }

private:
    static const int INLINE = 16;
    T _inline[INLINE];
    Array<T> _more;
    int _size;
};

} // namespace

// ---- Node ----

QueryMolecule::Node::Node(int type_) : type(type_)
{
}

QueryMolecule::Node::~Node()
{
    DestructionQueue local;
    // Has to be read before the pointer is set below, as it decides whether this call drains the
    // queue or leaves that to a destructor further up the call stack.
    bool outermost = (destruction_queue == nullptr);

    if (outermost)
        destruction_queue = &local;
    // Taking the children out first leaves clear() no node to destroy, which would otherwise
    // recurse once per tree level.
    for (int i = 0; i < children.size(); i++)
    {
        Node* child = children.release(i);
        if (child != nullptr)
            destruction_queue->nodes.push(child);
    }
    children.clear();
    if (!outermost)
        return;

    // Both lists are tested again on each turn because a single delete can add to either: a node's
    // destructor pushes its children, and an atom's also pushes its sub-query.
    while (local.nodes.size() > 0 || local.queries.size() > 0)
    {
        if (local.nodes.size() > 0)
            delete local.nodes.pop();
        else
            delete local.queries.pop();
    }
    destruction_queue = nullptr;
}

// Runs before the base destructor of the same node. Without a sub-query there is nothing to do
// here, and the base destructor handles the children alone.
QueryMolecule::Atom::~Atom()
{
    if (fragment.get() == nullptr)
        return;
    if (destruction_queue != nullptr)
    {
        // Releasing the sub-query hands it to the queue and leaves the fragment member empty, so
        // it is not deleted a second time when the members are destroyed.
        destruction_queue->queries.push(fragment.release());
        return;
    }
    // The outermost destruction: drain the sub-query here; the base
    // destructor then drains this node's children.
    DestructionQueue local;
    destruction_queue = &local;
    local.queries.push(fragment.release());
    while (local.nodes.size() > 0 || local.queries.size() > 0)
    {
        if (local.nodes.size() > 0)
            delete local.nodes.pop();
        else
            delete local.queries.pop();
    }
    // With the pointer null again, the base destructor that runs next sees itself as the outermost
    // one and sets up its own queue for the children.
    destruction_queue = nullptr;
}

QueryMolecule::Bond::~Bond()
{
}

// The default step of optimize() changes nothing; Atom overrides it to replace one-atom fragments.
void QueryMolecule::Node::_optimize()
{
}

const QueryMolecule::Node* QueryMolecule::Node::_delegate(int /*what1*/, int /*what2*/) const
{
    // Null tells _enter that the leaf answers the question itself.
    return nullptr;
}

// ---- builders ----

QueryMolecule::Node* QueryMolecule::Node::_combine(Node* node1, Node* node2, int op)
{
    // Both arguments belong to this method from here on: each may be deleted, become the root or
    // become a child, so callers may keep just the returned pointer. An empty tree adds nothing
    // under either operator, so NONE combined with x gives x.
    if (node1->type == OP_NONE)
    {
        delete node1;
        return node2;
    }
    if (node2->type == OP_NONE)
    {
        delete node2;
        return node1;
    }
    // Equal operators are merged instead of nested, so AND(a, b) combined with c becomes AND(a, b,
    // c).
    if (node1->type == op)
    {
        if (node2->type == op)
        {
            // Popping from the end reverses the moved children: AND(a, b) with AND(c, d) becomes
            // AND(a, b, d, c). It also empties node2, so deleting it does not take the moved
            // children along.
            while (node2->children.size() > 0)
                node1->children.add(node2->children.pop());
            delete node2;
        }
        else
            node1->children.add(node2);
        return node1;
    }
    if (node2->type == op)
    {
        // node1 lands behind the existing children here, so a combined with AND(b, c) gives AND(b,
        // c, a). Code that depends on child order has to allow for this.
        node2->children.add(node1);
        return node2;
    }

    // _neu() makes an empty node of the same class as node1, so the static casts in und() and
    // oder() stay valid for atoms and bonds alike.
    Node* result = node1->_neu();
    result->type = op;
    result->children.add(node1);
    result->children.add(node2);
    return result;
}

QueryMolecule::Node* QueryMolecule::Node::_und(Node* node1, Node* node2)
{
    return _combine(node1, node2, OP_AND);
}

QueryMolecule::Node* QueryMolecule::Node::_oder(Node* node1, Node* node2)
{
    return _combine(node1, node2, OP_OR);
}

QueryMolecule::Node* QueryMolecule::Node::_nicht(Node* node)
{
    // A double negation cancels out. The child is popped before the NOT node is deleted, since the
    // node would otherwise take it along.
    if (node->type == OP_NOT)
    {
        Node* child = node->children.pop();
        delete node;
        return child;
    }
    Node* result = node->_neu();
    result->type = OP_NOT;
    result->children.add(node);
    return result;
}

// ---- evaluation ----

// One walk answers one of the four questions, on the node or on its
// negation. A NOT flips the negation for its child; De Morgan turns AND and
// OR into each other under a negation. Each frame combines its children's
// answers and stops at the first child that decides.
struct QueryMolecule::Node::_Evaluation
{
    enum Question
    {
        SURE_VALUE,
        SURE_VALUE_BELONGS,
        POSSIBLE_VALUE,
        POSSIBLE_VALUE_PAIR
    };

    enum Mode
    {
        PASS,        // the one child's answer is the answer
        ANY,         // true when some child is true
        EVERY,       // true when every child is true
        AGREE_SOME,  // sure values of the children that have one agree; at least one
        AGREE_ALL    // every child has a sure value and all agree
    };

    // The value carries meaning just for SURE_VALUE, and there only when ok is true.
    struct Answer
    {
        bool ok;
        int value;
    };

    struct Frame
    {
        const Node* node;
        const Node* delegate; // the one tree a fragment leaf answers through
        bool inverted;
        Mode mode;
        // Index of the child to visit next; for a frame with a delegate, 0 means the delegate has
        // not been asked yet.
        int next;
        // Used by the two AGREE modes: whether some child has given a sure value so far, and which
        // one.
        bool has_value;
        int value;
    };

    Question question;
    // The sure questions read what1 alone, POSSIBLE_VALUE also reads value1, and the pair question
    // reads all four. The callers initialise these members by position, so their order matters.
    int what1, value1, what2, value2;
    // Borrowed from the caller for the length of the walk; null for questions that take no list.
    const int* values;
    int count;

    Answer run(const Node* root, bool inverted);

private:
    // Either answers the node at once (returns true) or pushes its frame.
    bool _enter(const Node* node, bool inverted, ShallowStack<Frame>& stack, Answer& answer);
    bool _leaf(const Node* node, bool inverted, Answer& answer);
    // Folds a child's answer into the frame; true when that decides it.
    static bool _fold(Frame& frame, const Answer& child, Answer& answer);
    static Answer _finish(const Frame& frame);
    const char* _name() const;
};

const char* QueryMolecule::Node::_Evaluation::_name() const
{
    // Serves the error message for an empty node under a negation, which is why the names are
    // those of the Inv methods.
    switch (question)
    {
    case SURE_VALUE:
        return "sureValueInv";
    case SURE_VALUE_BELONGS:
        return "sureValueBelongsInv";
    case POSSIBLE_VALUE:
        return "possibleValueInv";
    default:
        return "possibleValuePairInv";
    }
}

// Returns true in all cases, because a leaf pushes no frame; _enter can pass that result straight
// on.
bool QueryMolecule::Node::_Evaluation::_leaf(const Node* node, bool inverted, Answer& answer)
{
    answer.ok = false;
    answer.value = 0;
    if (!inverted)
    {
        switch (question)
        {
        case SURE_VALUE:
            answer.ok = node->_sureValue(what1, answer.value);
            break;
        case SURE_VALUE_BELONGS:
            answer.ok = node->_sureValueBelongs(what1, values, count);
            break;
        case POSSIBLE_VALUE:
            answer.ok = node->_possibleValue(what1, value1);
            break;
        default:
            answer.ok = node->_possibleValuePair(what1, value1, what2, value2);
            break;
        }
        return true;
    }

    // Under a negation only a leaf that is itself the constraint rules a
    // value out: a recursive fragment is sure of its anchor's value, but an
    // atom with that value may still fail the rest of the fragment, so its
    // negation can have the value too ([!$(a=*)] can be aromatic).
    int sure1 = 0, sure2 = 0;
    switch (question)
    {
    // Knowing what an atom is not does not settle what it is, so a negated leaf keeps the ok =
    // false set above.
    case SURE_VALUE:
    case SURE_VALUE_BELONGS:
        break;
    case POSSIBLE_VALUE:
        // With a leaf for charge 1 under a NOT, charge 1 is impossible, while charge 0 stays
        // possible, and so does any value of another property.
        answer.ok = node->type != what1 || !node->_sureValue(what1, sure1) || sure1 != value1;
        break;
    default: {
        bool has1 = node->type == what1 && node->_sureValue(what1, sure1);
        bool has2 = node->type == what2 && node->_sureValue(what2, sure2);

        // The pair stays possible unless the leaf excludes it. The first two branches handle a
        // leaf that matches just one of the two properties. The last is reached with effect when
        // both are the same property: a negated leaf with value 1 then excludes the pair (1, 1)
        // but not (1, 2).
        answer.ok = true;
        if (has1 && node->type != what2 && sure1 == value1)
            answer.ok = false;
        else if (has2 && node->type != what1 && sure2 == value2)
            answer.ok = false;
        else if (has1 && has2 && sure1 == value1 && sure2 == value2)
            answer.ok = false;
        break;
    }
    }
    return true;
}

bool QueryMolecule::Node::_Evaluation::_enter(const Node* node, bool inverted, ShallowStack<Frame>& stack, Answer& answer)
{
    Frame frame = {node, nullptr, inverted, PASS, 0, false, 0};

    if (node->type == OP_NONE)
    {
        if (inverted)
            throw Error("%s(OP_NONE) not implemented", _name());
        // An empty tree restricts nothing: it permits whatever is asked but makes no value sure.
        answer.ok = (question == POSSIBLE_VALUE || question == POSSIBLE_VALUE_PAIR);
        answer.value = 0;
        return true;
    }
    if (node->type == OP_NOT)
    {
        frame.mode = PASS;
        // The frame stores the flipped negation, and run() passes it on when it enters the child.
        // Two nested NOTs therefore restore the original sense.
        frame.inverted = !inverted;
    }
    else if (node->type == OP_AND || node->type == OP_OR)
    {
        bool is_or = (node->type == OP_OR);

        // The test is_or != inverted is true when the node acts as an OR, including an AND under a
        // negation. An OR has a sure value when all branches share it: charge 1 or charge 1 gives
        // 1, but charge 1 or aromatic gives none. For an AND it is enough that one child is sure,
        // so charge 1 and aromatic gives 1.
        if (question == SURE_VALUE)
            frame.mode = (is_or != inverted) ? AGREE_ALL : AGREE_SOME;
        else if (question == SURE_VALUE_BELONGS)
            frame.mode = (is_or != inverted) ? EVERY : ANY;
        else
            frame.mode = (is_or != inverted) ? ANY : EVERY;
    }
    else
    {
        if (inverted || question == SURE_VALUE_BELONGS)
            return _leaf(node, inverted, answer);
        // A fragment leaf answers through its anchor atom's tree, on the
        // same stack, so nested fragments do not nest calls.
        frame.delegate = node->_delegate(what1, question == POSSIBLE_VALUE_PAIR ? what2 : what1);
        if (frame.delegate == nullptr)
            return _leaf(node, inverted, answer);
        frame.mode = PASS;
    }
    stack.push(frame);
    return false;
}

// Leaves answer untouched when it returns false; the caller then goes on with the next child.
bool QueryMolecule::Node::_Evaluation::_fold(Frame& frame, const Answer& child, Answer& answer)
{
    switch (frame.mode)
    {
    case PASS:
        answer = child;
        return true;
    case ANY:
        if (child.ok)
        {
            answer.ok = true;
            return true;
        }
        return false;
    case EVERY:
        if (!child.ok)
        {
            answer.ok = false;
            return true;
        }
        return false;
    default:
        // A child without a sure value ends AGREE_ALL with a failure, while AGREE_SOME skips it.
        if (!child.ok)
        {
            if (frame.mode == AGREE_ALL)
            {
                answer.ok = false;
                return true;
            }
            return false;
        }
        // Two different sure values contradict each other, so charge 1 and charge 2 under one AND
        // yield no sure value rather than the first one found.
        if (frame.has_value && frame.value != child.value)
        {
            answer.ok = false;
            return true;
        }
        frame.has_value = true;
        frame.value = child.value;
        return false;
    }
}

// Reached when the children have run out and none of them decided. ANY then fails and EVERY holds,
// also for an operator without children; the AGREE modes succeed if a value was collected, and a
// PASS frame that got no answer fails.
QueryMolecule::Node::_Evaluation::Answer QueryMolecule::Node::_Evaluation::_finish(const Frame& frame)
{
    Answer answer = {false, 0};

    switch (frame.mode)
    {
    case ANY:
        answer.ok = false;
        break;
    case EVERY:
        answer.ok = true;
        break;
    case AGREE_SOME:
    case AGREE_ALL:
        answer.ok = frame.has_value;
        answer.value = frame.value;
        break;
    default:
        break;
    }
    return answer;
}

QueryMolecule::Node::_Evaluation::Answer QueryMolecule::Node::_Evaluation::run(const Node* root, bool inverted)
{
    // Example: possibleValue(charge, 1) on AND(charge 1, NOT(charge 2)). The AND pushes an EVERY
    // frame, its first leaf says true and decides nothing. The NOT pushes an inverted PASS frame,
    // whose leaf says true because 2 differs from 1. PASS hands that up, the AND has no children
    // left, and _finish returns true.
    ShallowStack<Frame> stack;
    Answer answer = {false, 0};
    bool answered = _enter(root, inverted, stack, answer);

    while (true)
    {
        if (answered)
        {
            // Hand the answer to the frame that asked for it.
            if (stack.size() == 0)
                return answer;
            Answer folded = answer;
            // A decided frame is popped with answered still true, so the next turn offers the
            // result to its parent. The children it has not visited yet are skipped.
            if (_fold(stack.top(), answer, folded))
            {
                answer = folded;
                stack.pop();
            }
            else
                answered = false;
            continue;
        }

        // This reference must not be used after _enter below, as the push there can invalidate it.
        Frame& frame = stack.top();
        const Node* child = nullptr;
        if (frame.delegate != nullptr)
            child = (frame.next++ == 0) ? frame.delegate : nullptr;
        else if (frame.next < frame.node->children.size())
            child = frame.node->children[frame.next++];

        if (child == nullptr)
        {
            answer = _finish(frame);
            stack.pop();
            answered = true;
            continue;
        }
        bool child_inverted = frame.inverted;
        answered = _enter(child, child_inverted, stack, answer);
    }
}

bool QueryMolecule::Node::sureValue(int what, int& value_out) const
{
    _Evaluation eval = {_Evaluation::SURE_VALUE, what, 0, 0, 0, nullptr, 0};
    _Evaluation::Answer answer = eval.run(this, false);
    // value_out is written on success alone, so a caller's earlier value survives a failed
    // question. sureValueInv does the same.
    if (answer.ok)
        value_out = answer.value;
    return answer.ok;
}

bool QueryMolecule::Node::sureValueInv(int what, int& value_out) const
{
    _Evaluation eval = {_Evaluation::SURE_VALUE, what, 0, 0, 0, nullptr, 0};
    // Starting with the negation set answers for NOT(this) without building such a node; the other
    // Inv methods work the same way.
    _Evaluation::Answer answer = eval.run(this, true);
    if (answer.ok)
        value_out = answer.value;
    return answer.ok;
}

bool QueryMolecule::Node::sureValueBelongs(int what, const int* values, int count) const
{
    _Evaluation eval = {_Evaluation::SURE_VALUE_BELONGS, what, 0, 0, 0, values, count};
    return eval.run(this, false).ok;
}

bool QueryMolecule::Node::sureValueBelongsInv(int what, const int* values, int count) const
{
    _Evaluation eval = {_Evaluation::SURE_VALUE_BELONGS, what, 0, 0, 0, values, count};
    return eval.run(this, true).ok;
}

bool QueryMolecule::Node::possibleValue(int what, int value) const
{
    _Evaluation eval = {_Evaluation::POSSIBLE_VALUE, what, value, 0, 0, nullptr, 0};
    return eval.run(this, false).ok;
}

bool QueryMolecule::Node::possibleValueInv(int what, int value) const
{
    _Evaluation eval = {_Evaluation::POSSIBLE_VALUE, what, value, 0, 0, nullptr, 0};
    return eval.run(this, true).ok;
}

bool QueryMolecule::Node::possibleValuePair(int what1, int value1, int what2, int value2) const
{
    _Evaluation eval = {_Evaluation::POSSIBLE_VALUE_PAIR, what1, value1, what2, value2, nullptr, 0};
    return eval.run(this, false).ok;
}

bool QueryMolecule::Node::possibleValuePairInv(int what1, int value1, int what2, int value2) const
{
    _Evaluation eval = {_Evaluation::POSSIBLE_VALUE_PAIR, what1, value1, what2, value2, nullptr, 0};
    return eval.run(this, true).ok;
}

// ---- structure walks ----

bool QueryMolecule::Node::hasConstraint(int what) const
{
    ShallowStack<const Node*> stack;

    stack.push(this);
    while (stack.size() > 0)
    {
        const Node* node = stack.pop();
        // An operator type can be asked for as well. Constraints under a NOT count, while those
        // inside a fragment's sub-query do not, since the walk goes through operators alone.
        if (node->type == what)
            return true;
        if (isOperator(node->type))
            for (int i = node->children.size() - 1; i >= 0; i--)
                stack.push(node->children[i]);
    }
    return false;
}

bool QueryMolecule::Node::hasNoConstraintExcept(int what) const
{
    return hasNoConstraintExcept(what, what);
}

bool QueryMolecule::Node::hasNoConstraintExcept(int what1, int what2) const
{
    ShallowStack<const Node*> stack;

    stack.push(this);
    while (stack.size() > 0)
    {
        const Node* node = stack.pop();
        // Empty nodes are no constraints, so an empty tree gives true.
        if (node->type == OP_NONE)
            continue;
        if (isOperator(node->type))
        {
            for (int i = node->children.size() - 1; i >= 0; i--)
                stack.push(node->children[i]);
            continue;
        }
        // A fragment leaf counts as its own type here, whatever its sub-query contains.
        if (node->type != what1 && node->type != what2)
            return false;
    }
    return true;
}

void QueryMolecule::Node::removeConstraints(int what)
{
    struct Frame
    {
        Node* node;
        int next; // the child being processed; children are walked last to first
    };

    if (type == what)
    {
        // The root cannot be taken out of a parent, so it becomes an empty node and the caller's
        // pointer stays usable.
        type = OP_NONE;
        children.clear();
        return;
    }
    if (!isOperator(type))
        return;

    Array<Frame> stack;
    stack.push(Frame{this, children.size()});
    while (stack.size() > 0)
    {
        Frame& frame = stack.top();

        if (frame.next == 0)
        {
            Node* done = frame.node;
            // An operator that lost its last child would still take part in evaluation, so it
            // becomes empty and is then removed from its parent. One that keeps a single child
            // stays as it is.
            if (done->children.size() == 0)
                done->type = OP_NONE;
            stack.pop();
            if (stack.size() > 0 && done->type == OP_NONE)
            {
                Frame& parent = stack.top();
                // parent.next still names this child, because it was lowered before the child's
                // frame was pushed. Removing charge from AND(charge, NOT(charge)) empties the NOT
                // at index 1, removes it here, then removes index 0, and the root ends up empty.
                parent.node->children.remove(parent.next);
            }
            continue;
        }

        // Going downwards keeps the indexes of unvisited children valid when a child is removed.
        frame.next--;
        Node* child = frame.node->children[frame.next];
        if (child->type == what || child->type == OP_NONE)
            frame.node->children.remove(frame.next);
        else if (isOperator(child->type))
            stack.push(Frame{child, child->children.size()});
    }
}

void QueryMolecule::Node::optimize()
{
    struct Frame
    {
        Node* node;
        int next;
    };

    if (type == OP_NONE)
        return;

    Array<Frame> stack;
    stack.push(Frame{this, 0});
    while (stack.size() > 0)
    {
        Frame& frame = stack.top();
        Node* node = frame.node;

        // Children are finished before their operator, and the sub-queries of fragment leaves are
        // not entered from here.
        if (isOperator(node->type) && frame.next < node->children.size())
        {
            Node* child = node->children[frame.next];
            frame.next++;
            if (child->type != OP_NONE)
                stack.push(Frame{child, 0});
            continue;
        }
        stack.pop();
        node->_optimize();
    }
}

// ---- Atom ----

QueryMolecule::Atom::Atom() : Node(OP_NONE), value_low(0), value_high(0)
{
}

// Throwing from here ends the calling constructor, so no atom with an unaccepted type results from
// the constructors that use this check.
QueryMolecule::Atom* QueryMolecule::Atom::_checkedType(Atom* atom, bool accepted)
{
    if (!accepted)
        throw Error("bad type: %d", atom->type);
    return atom;
}

// A single value is stored as a range with equal ends, which is the form _sureValue and
// hasConstraintWithValue look for.
QueryMolecule::Atom::Atom(int type_, int value) : Node(type_), value_low(value), value_high(value)
{
    // The comparison with ATOM_CHARGE and ATOM_UNSATURATION relies on the order of the enum; a
    // type inserted between them is accepted without further change.
    bool accepted = type_ == ATOM_NUMBER || type_ == ATOM_RSITE || (type_ >= ATOM_CHARGE && type_ <= ATOM_UNSATURATION) ||
                    type_ == ATOM_AROMATICITY || type_ == ATOM_TEMPLATE_SEQID || type_ == HIGHLIGHTING;
    _checkedType(this, accepted);
}

QueryMolecule::Atom::Atom(int type_, int from, int to) : Node(type_), value_low(from), value_high(to)
{
}

QueryMolecule::Atom::Atom(int type_, const char* value) : Node(type_), value_low(0), value_high(0)
{
    _checkedType(this, type_ == ATOM_PSEUDO || type_ == ATOM_TEMPLATE || type_ == ATOM_TEMPLATE_CLASS);
    text_value.readString(value, true);
}

// The new atom takes over the sub-query before the type is checked, so the caller must not delete
// it even when the check throws.
QueryMolecule::Atom::Atom(int type_, QueryMolecule* fragment_) : Node(type_), value_low(0), value_high(0), fragment(fragment_)
{
    _checkedType(this, type_ == ATOM_FRAGMENT);
}

QueryMolecule::Node* QueryMolecule::Atom::_neu() const
{
    return new Atom();
}

QueryMolecule::Atom* QueryMolecule::Atom::child(int idx)
{
    // The cast relies on atom trees containing Atom nodes alone, which holds as long as the
    // builders are not given a mix of atoms and bonds.
    return static_cast<Atom*>(children[idx]);
}

bool QueryMolecule::Atom::valueWithinRange(int value) const
{
    // Both ends are included: a range from 1 to 3 accepts 1 and 3. If the lower end exceeds the
    // upper one, no value matches.
    return value_low <= value && value <= value_high;
}

// The anchor is the first vertex of the sub-query, the atom that stands for the one being tested.
// Null means that this is not a fragment or that its sub-query has no atoms.
const QueryMolecule::Atom* QueryMolecule::Atom::_fragmentAnchor() const
{
    if (type != ATOM_FRAGMENT)
        return nullptr;

    QueryMolecule& sub = fragment.ref();
    if (sub.vertexCount() == 0)
        return nullptr;
    return &sub.getAtom(sub.vertexBegin());
}

const QueryMolecule::Node* QueryMolecule::Atom::_delegate(int what1, int what2) const
{
    // A leaf whose own type is asked about answers itself, even if it is a fragment.
    if (type == what1 || type == what2)
        return nullptr;
    return _fragmentAnchor();
}

bool QueryMolecule::Atom::_sureValue(int what, int& value_out) const
{
    if (type == what)
    {
        // A range such as 1 to 3 restricts the property but fixes no value, so nothing is sure and
        // value_out is left alone.
        if (value_low != value_high)
            return false;
        value_out = value_low;
        return true;
    }
    const Atom* anchor = _fragmentAnchor();
    return anchor != nullptr && anchor->sureValue(what, value_out);
}

bool QueryMolecule::Atom::_sureValueBelongs(int what, const int* values, int count) const
{
    if (type != what)
        return false;
    for (int i = 0; i < count; i++)
        if (!valueWithinRange(values[i]))
            return false;
    return true;
}

bool QueryMolecule::Atom::_possibleValue(int what, int value) const
{
    if (type == what)
        return valueWithinRange(value);
    const Atom* anchor = _fragmentAnchor();
    // A leaf about another property does not restrict this one, so the value is possible unless a
    // fragment's anchor forbids it.
    return anchor == nullptr || anchor->possibleValue(what, value);
}

bool QueryMolecule::Atom::_possibleValuePair(int what1, int value1, int what2, int value2) const
{
    if (type == what1)
        return valueWithinRange(value1);
    if (type == what2)
        return valueWithinRange(value2);
    const Atom* anchor = _fragmentAnchor();
    return anchor == nullptr || anchor->possibleValuePair(what1, value1, what2, value2);
}

bool QueryMolecule::Atom::hasConstraintWithValue(int what, int value) const
{
    Array<const Node*> stack;

    stack.push(this);
    while (stack.size() > 0)
    {
        const Node* node = stack.pop();
        if (node->type == what)
        {
            const Atom* atom = static_cast<const Atom*>(node);
            // Both ends must equal the value: a range from 0 to 2 does not count as a constraint
            // with value 1.
            if (atom->value_low == value && atom->value_high == value)
                return true;
            continue;
        }
        if (isOperator(node->type))
            for (int i = node->children.size() - 1; i >= 0; i--)
                stack.push(node->children[i]);
    }
    return false;
}

QueryMolecule::Atom* QueryMolecule::Atom::_findSureConstraint(int what, int& count)
{
    struct Item
    {
        Atom* atom;
        bool negated;
    };

    // The result of an AND or OR is its last child's non-empty result, so
    // overall it is the last leaf of the code, in tree order, that no NOT
    // covers; leaves under a NOT are still counted.
    Array<Item> stack;
    Atom* result = nullptr;

    stack.push(Item{this, false});
    while (stack.size() > 0)
    {
        Item item = stack.pop();
        Atom* atom = item.atom;

        if (atom->type == OP_NONE)
            continue;
        if (atom->type == OP_AND || atom->type == OP_OR || atom->type == OP_NOT)
        {
            // Once set, the flag holds for the whole subtree; a second NOT further down does not
            // clear it.
            bool negated = item.negated || atom->type == OP_NOT;
            // Pushing in reverse makes the children pop in tree order, which the rule about the
            // last leaf depends on.
            for (int i = atom->children.size() - 1; i >= 0; i--)
                stack.push(Item{atom->child(i), negated});
            continue;
        }
        if (atom->type == what)
        {
            count++;
            if (!item.negated)
                result = atom;
        }
    }
    return result;
}

QueryMolecule::Atom* QueryMolecule::Atom::sureConstraint(int what)
{
    int count = 0;
    Atom* result = _findSureConstraint(what, count);

    // The constraint has to be unique in the tree. AND(charge 1, NOT(charge 2)) counts two and
    // gives null; NOT(charge 1) counts one but leaves the result null.
    return count == 1 ? result : nullptr;
}

// Copies the fields of other into this node and pairs each new child (and
// each atom of a new sub-query) with its source for the caller's work list.
void QueryMolecule::Atom::_copyFields(const Atom& other, Array<const Atom*>& sources, Array<Atom*>& targets)
{
    type = other.type;
    value_low = other.value_low;
    value_high = other.value_high;
    fragment.free();
    if (other.fragment.get() != nullptr)
    {
        fragment.reset(new QueryMolecule());
        // The atoms of the sub-query are queued in the two lists rather than copied in nested
        // calls.
        fragment->_copyFragment(*other.fragment.get(), sources, targets);
    }
    text_value.copy(other.text_value);
    children.clear();
    for (int i = 0; i < other.children.size(); i++)
    {
        Atom* child = static_cast<Atom*>(children.add(new Atom()));
        // Both lists have to grow and shrink in step, since copy() pops one entry from each and
        // treats them as a pair.
        sources.push(static_cast<const Atom*>(other.children[i]));
        targets.push(child);
    }
}

void QueryMolecule::Atom::copy(const Atom& other)
{
    // Built apart first: other may be a part of this tree.
    Atom built;
    Array<const Atom*> sources;
    Array<Atom*> targets;

    built._copyFields(other, sources, targets);
    while (sources.size() > 0)
    {
        const Atom* source = sources.pop();
        Atom* target = targets.pop();
        target->_copyFields(*source, sources, targets);
    }

    // From here on other may already be destroyed, if it was below this node, so the remaining
    // lines read from built alone.
    children.clear();
    type = built.type;
    value_low = built.value_low;
    value_high = built.value_high;
    text_value.copy(built.text_value);
    fragment.free();
    if (built.fragment.get() != nullptr)
        fragment.reset(built.fragment.release());
    for (int i = 0; i < built.children.size(); i++)
        children.add(built.children.release(i));
    built.children.clear();
}

QueryMolecule::Atom* QueryMolecule::Atom::clone() const
{
    // The AutoPtr frees the partly filled atom if copy() throws.
    AutoPtr<Atom> result(new Atom());
    result->copy(*this);
    return result.release();
}

void QueryMolecule::Atom::_optimize()
{
    if (type != ATOM_FRAGMENT)
        return;
    // A sub-query of one atom has no bonds or neighbours to check, so that atom's own tree can
    // replace it. An empty sub-query or a larger one stays a fragment.
    if (fragment.ref().vertexCount() != 1)
        return;

    // Keep the sub-query alive while this node copies its only atom.
    AutoPtr<QueryMolecule> sub(fragment.release());
    copy(sub->getAtom(sub->vertexBegin()));
}

QueryMolecule::Atom* QueryMolecule::Atom::und(Atom* atom1, Atom* atom2)
{
    // Both atoms are handed over, as described for _combine; the cast holds because the result is
    // one of them or comes from Atom::_neu().
    return static_cast<Atom*>(_und(atom1, atom2));
}

QueryMolecule::Atom* QueryMolecule::Atom::oder(Atom* atom1, Atom* atom2)
{
    return static_cast<Atom*>(_oder(atom1, atom2));
}

QueryMolecule::Atom* QueryMolecule::Atom::nicht(Atom* atom)
{
    return static_cast<Atom*>(_nicht(atom));
}

// ---- Bond ----

QueryMolecule::Bond::Bond() : Node(OP_NONE), value(0)
{
}

QueryMolecule::Bond::Bond(int type_, int value_) : Node(type_), value(value_)
{
}

QueryMolecule::Node* QueryMolecule::Bond::_neu() const
{
    // Keeps new operator nodes in a bond tree of class Bond, which child() and the casts below
    // rely on.
    return new Bond();
}

QueryMolecule::Bond* QueryMolecule::Bond::child(int idx)
{
    return static_cast<Bond*>(children[idx]);
}

bool QueryMolecule::Bond::_sureValue(int what, int& value_out) const
{
    if (type != what)
        return false;
    // A bond leaf holds one value instead of a range, so a matching type is enough to be sure.
    value_out = value;
    return true;
}

bool QueryMolecule::Bond::_sureValueBelongs(int /*what*/, const int* /*values*/, int /*count*/) const
{
    throw Error("not implemented");
}

bool QueryMolecule::Bond::_possibleValue(int what, int value_) const
{
    // A leaf about another bond property leaves this one open and permits whatever value is asked.
    return type != what || value_ == value;
}

bool QueryMolecule::Bond::_possibleValuePair(int what1, int value1, int what2, int value2) const
{
    if (type == what1)
        return value1 == value;
    if (type == what2)
        return value2 == value;
    return true;
}

QueryMolecule::Bond* QueryMolecule::Bond::clone() const
{
    // Type, value and children are the state copied for a bond, so the constructor plus the loop
    // below suffice.
    AutoPtr<Bond> result(new Bond(type, value));
    Array<const Bond*> sources;
    Array<Bond*> targets;

    sources.push(this);
    targets.push(result.get());
    while (sources.size() > 0)
    {
        const Bond* source = sources.pop();
        Bond* target = targets.pop();
        for (int i = 0; i < source->children.size(); i++)
        {
            const Bond* child = static_cast<const Bond*>(source->children[i]);
            // Children are attached in source order, so the copy keeps that order even though the
            // work list takes the last pushed pair first.
            Bond* copied = static_cast<Bond*>(target->children.add(new Bond(child->type, child->value)));
            sources.push(child);
            targets.push(copied);
        }
    }
    return result.release();
}

QueryMolecule::Bond* QueryMolecule::Bond::und(Bond* bond1, Bond* bond2)
{
    return static_cast<Bond*>(_und(bond1, bond2));
}

QueryMolecule::Bond* QueryMolecule::Bond::oder(Bond* bond1, Bond* bond2)
{
    return static_cast<Bond*>(_oder(bond1, bond2));
}

QueryMolecule::Bond* QueryMolecule::Bond::nicht(Bond* bond)
{
    return static_cast<Bond*>(_nicht(bond));
}

} // namespace tarvic
