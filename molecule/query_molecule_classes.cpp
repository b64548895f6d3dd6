// Recognition of the standard query atom and bond classes (any atom, halogen,
// heteroatom, metal, element lists; single or double, any bond) that writers
// print in their compact forms.
#include "base/reusable_variables_pool.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{

const int kHalogens[] = {9, 17, 35, 53, 85};
const int kHalogensAndH[] = {9, 17, 35, 53, 85, 1};
const int kCarbonAndH[] = {6, 1};
const int kHAndCarbon[] = {1, 6};
const int kCarbon[] = {6};
const int kNonMetals[] = {6, 7, 8, 9, 15, 16, 17, 34, 35, 53, 85, 2, 10, 18, 36, 54, 86};
const int kNonMetalsAndH[] = {6, 7, 8, 9, 15, 16, 17, 34, 35, 53, 85, 2, 10, 18, 36, 54, 86, 1};

// Length and order both count. The halogens listed as 17, 9, 35, 53, 85 do not equal kHalogens, so
// parseQueryAtom reports them as QUERY_ATOM_LIST instead of QUERY_ATOM_X. Reordering one of the
// tables above changes which trees are recognised.
template <int N>
bool listIs(const Array<int>& list, const int (&expected)[N])
{
    if (list.size() != N)
        return false;
    for (int i = 0; i < N; i++)
        if (list[i] != expected[i])
            return false;
    return true;
}

// The type test has to come before the downcast. A leaf with a range, value_low below value_high,
// is refused, so callers can take value_low as the whole value.
bool isElementLeaf(const QueryMolecule::Node& node)
{
    if (node.type != QueryMolecule::ATOM_NUMBER)
        return false;
    const QueryMolecule::Atom& atom = static_cast<const QueryMolecule::Atom&>(node);
    return atom.value_low == atom.value_high;
}

// An AND or OR of a single child stands for that child.
const QueryMolecule::Bond& lookThrough(const QueryMolecule::Bond& bond)
{
    // The result points into the caller's tree and lives no longer than it. The walk stops at an
    // operator with no children or with several.
    const QueryMolecule::Bond* node = &bond;
    while ((node->type == QueryMolecule::OP_AND || node->type == QueryMolecule::OP_OR) && node->children.size() == 1)
        node = static_cast<const QueryMolecule::Bond*>(node->children[0]);
    return *node;
}

bool isOrderLeaf(const QueryMolecule::Node& node, int order)
{
    return node.type == QueryMolecule::BOND_ORDER && static_cast<const QueryMolecule::Bond&>(node).value == order;
}

} // namespace

bool QueryMolecule::isKnownAttr(const Atom& atom)
{
    // A range such as charge 0 to 1 is not a known attribute, nor is an operator over one, such as
    // NOT of a charge; stripKnownAttrs counts both as other parts.
    switch (atom.type)
    {
    case ATOM_CHARGE:
    case ATOM_ISOTOPE:
    case ATOM_RADICAL:
    case ATOM_VALENCE:
    case ATOM_TOTAL_H:
    case ATOM_SUBSTITUENTS:
    case ATOM_SUBSTITUENTS_AS_DRAWN:
    case ATOM_RING_BONDS:
    case ATOM_RING_BONDS_AS_DRAWN:
    case ATOM_UNSATURATION:
        return atom.value_low == atom.value_high;
    default:
        return false;
    }
}

// Returns a pointer into the given tree, not a copy. AND(element 7, charge 1) gives the element 7
// leaf. Only direct children are examined, so a nested AND counts as one part even if it holds
// nothing but attributes.
const QueryMolecule::Atom* QueryMolecule::stripKnownAttrs(const Atom& atom)
{
    if (atom.type != OP_AND)
        return &atom;

    const Atom* rest = nullptr;
    for (int i = 0; i < atom.children.size(); i++)
    {
        const Atom* child = static_cast<const Atom*>(atom.children[i]);
        if (isKnownAttr(*child))
            continue;
        if (rest != nullptr)
            return nullptr;
        rest = child;
    }
    // With nothing but known attributes the whole AND is returned, which keeps null reserved for
    // the case of several other parts.
    return rest == nullptr ? &atom : rest;
}

bool QueryMolecule::isNotAtom(const Atom& atom, int number)
{
    if (atom.type != OP_NOT || atom.children.size() != 1)
        return false;
    const Atom& child = *static_cast<const Atom*>(atom.children[0]);
    return isElementLeaf(child) && child.value_low == number;
}

// A false result can leave list partly filled, because elements are pushed before a later child is
// refused.
bool QueryMolecule::collectAtomList(const Atom& atom, Array<int>& list, bool& not_list)
{
    list.clear();
    if (atom.type == OP_NOT)
    {
        not_list = true;
        const Atom& child = *static_cast<const Atom*>(atom.children[0]);
        if (!isElementLeaf(child))
            return false;
        list.push(child.value_low);
        return true;
    }
    if (atom.type == OP_OR)
    {
        not_list = false;
        for (int i = 0; i < atom.children.size(); i++)
        {
            const Atom& child = *static_cast<const Atom*>(atom.children[i]);
            if (!isElementLeaf(child))
                return false;
            list.push(child.value_low);
        }
        return true;
    }
    if (atom.type == OP_AND)
    {
        not_list = true;
        for (int i = 0; i < atom.children.size(); i++)
        {
            const Atom& child = *static_cast<const Atom*>(atom.children[i]);
            if (child.type != OP_NOT || child.children.size() != 1 || !isElementLeaf(*child.children[0]))
                return false;
            list.push(static_cast<const Atom*>(child.children[0])->value_low);
        }
        return true;
    }
    // Other root types, a plain element leaf included, end here with an empty list and not_list
    // unchanged. parseQueryAtom relies on the empty list to return -1 for them.
    return true;
}

int QueryMolecule::parseQueryAtom(QueryMolecule& query, int atom, Array<int>& list)
{
    const Atom& tree = query.getAtom(atom);
    const Atom* stripped = stripKnownAttrs(tree);

    // This return and the next leave list as the caller passed it. Attributes are set aside only
    // for the not-hydrogen test: AND(NOT 1, charge 1) is QUERY_ATOM_A, while AND(OR of halogens,
    // charge 1) goes whole to collectAtomList and yields -1.
    if (tree.type == OP_NONE)
        return QUERY_ATOM_AH;
    if (stripped != nullptr && isNotAtom(*stripped, 1))
        return QUERY_ATOM_A;

    bool not_list = false;
    if (!collectAtomList(tree, list, not_list))
    {
        // A NOT over an element list.
        bool inner_not = false;
        // NOT(OR(6, 1)) fails the first call, since its child is no element leaf; this second call
        // collects 6, 1 from the OR, and the result is QUERY_ATOM_Q. A double negation sets
        // inner_not and is refused.
        if (tree.type != OP_NOT || !collectAtomList(*static_cast<const Atom*>(tree.children[0]), list, inner_not) || inner_not)
            return -1;
    }
    if (list.size() == 0)
        return -1;
    if (tree.type == OP_NOT)
        not_list = true;

    if (!not_list && listIs(list, kHalogens))
        return QUERY_ATOM_X;
    if (!not_list && listIs(list, kHalogensAndH))
        return QUERY_ATOM_XH;
    if (not_list && (listIs(list, kCarbonAndH) || listIs(list, kHAndCarbon)))
        return QUERY_ATOM_Q;
    if (not_list && listIs(list, kCarbon))
        return QUERY_ATOM_QH;
    // Hydrogen is not in kNonMetals, so excluding that list still lets hydrogen match; the table
    // with 1 appended gives the metal class without hydrogen.
    if (not_list && listIs(list, kNonMetals))
        return QUERY_ATOM_MH;
    if (not_list && listIs(list, kNonMetalsAndH))
        return QUERY_ATOM_M;
    return not_list ? QUERY_ATOM_NOTLIST : QUERY_ATOM_LIST;
}

bool QueryMolecule::queryAtomIsRegular(QueryMolecule& query, int atom)
{
    const Atom* stripped = stripKnownAttrs(query.getAtom(atom));
    // Null means several parts besides the attributes. Only the leaf type is tested, so an element
    // range also passes.
    return stripped != nullptr && stripped->type == ATOM_NUMBER;
}

bool QueryMolecule::queryAtomIsSpecial(QueryMolecule& query, int atom)
{
    POOLED_LOCAL(Array<int>, list);

    switch (parseQueryAtom(query, atom, list))
    {
    case QUERY_ATOM_X:
    case QUERY_ATOM_Q:
    case QUERY_ATOM_M:
    case QUERY_ATOM_AH:
    case QUERY_ATOM_XH:
    case QUERY_ATOM_QH:
    case QUERY_ATOM_MH:
        return true;
    default:
        return false;
    }
}

// The two leaves may stand in either order: OR(2, 1) answers true for orders 1 and 2.
bool QueryMolecule::isOrBond(const Bond& bond, int order1, int order2)
{
    const Bond& node = lookThrough(bond);

    if (node.type != OP_OR || node.children.size() != 2)
        return false;
    const Node& first = *node.children[0];
    const Node& second = *node.children[1];
    return (isOrderLeaf(first, order1) && isOrderLeaf(second, order2)) ||
           (isOrderLeaf(first, order2) && isOrderLeaf(second, order1));
}

// Recognises AND(NOT 4, OR(1, 2)) with the NOT first; the same terms swapped are not matched.
bool QueryMolecule::isSingleOrDouble(const Bond& bond)
{
    const Bond& node = lookThrough(bond);

    if (node.type != OP_AND || node.children.size() != 2)
        return false;
    const Bond& first = *static_cast<const Bond*>(node.children[0]);
    const Bond& second = *static_cast<const Bond*>(node.children[1]);
    return first.type == OP_NOT && first.children.size() == 1 && isOrderLeaf(*first.children[0], 4) &&
           isOrBond(second, 1, 2);
}

int QueryMolecule::getQueryBondType(const Bond& bond)
{
    if (!bond.hasConstraint(BOND_ORDER))
        return QUERY_BOND_ANY;

    // The topology leaf is removed from a clone, so the caller's tree stays intact. AND(topology,
    // OR(1, 2)) becomes AND(OR(1, 2)), which lookThrough reduces to the OR. The clone must outlive
    // tested, which points to it.
    AutoPtr<Bond> stripped;
    const Bond* tested = &bond;
    int topology;
    if (bond.sureValue(BOND_TOPOLOGY, topology))
    {
        stripped.reset(bond.clone());
        stripped->removeConstraints(BOND_TOPOLOGY);
        tested = stripped.get();
    }

    if (isSingleOrDouble(*tested) || isOrBond(*tested, 1, 2))
        return QUERY_BOND_SINGLE_OR_DOUBLE;
    if (isOrBond(*tested, 1, 4))
        return QUERY_BOND_SINGLE_OR_AROMATIC;
    if (isOrBond(*tested, 2, 4))
        return QUERY_BOND_DOUBLE_OR_AROMATIC;
    return -1;
}

// Through nested ANDs, the parts that are not topology leaves are the order
// terms; a second one is a conflict.
const QueryMolecule::Bond* QueryMolecule::getBondOrderTerm(const Bond& bond, bool& conflict)
{
    // On this path conflict is not written, so the caller must set it to false beforehand. A value
    // of true on entry also makes the AND path return null.
    if (bond.type != OP_AND)
        return bond.type == BOND_TOPOLOGY ? nullptr : &bond;

    Array<const Bond*> stack;
    const Bond* term = nullptr;

    stack.push(&bond);
    while (stack.size() > 0)
    {
        const Bond* node = stack.pop();
        if (node->type == OP_AND)
        {
            // Pushed in reverse so that children are popped from left to right.
            for (int i = node->children.size() - 1; i >= 0; i--)
                stack.push(static_cast<const Bond*>(node->children[i]));
            continue;
        }
        if (node->type == BOND_TOPOLOGY)
            continue;
        // AND(topology, AND(order 1, NOT order 2)) has two order terms: the first is stored in
        // term, the second ends the walk with conflict set. Null without conflict means that only
        // topology leaves were found.
        if (term != nullptr || conflict)
        {
            conflict = true;
            return nullptr;
        }
        term = node;
    }
    return conflict ? nullptr : term;
}

} // namespace tarvic
