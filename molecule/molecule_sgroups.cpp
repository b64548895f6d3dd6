// S-group classes with their initial values, and the container's storage.
#include "molecule/molecule_sgroups.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "io/scanner.h"

namespace tarvic
{

namespace
{
    // The position of a name is its type code, so the order must follow the SG_TYPE_ enum of
    // SGroup: "SUP" stands at position 2, the value of SG_TYPE_SUP. A new type goes to the same
    // place in both lists.
    const char* const type_names[] = {"GEN", "DAT", "SUP", "SRU", "MUL", "MON", "MER", "COP",
                                      "CRO", "MOD", "GRA", "COM", "MIX", "FOR", "ANY"};
    const int type_count = static_cast<int>(sizeof(type_names) / sizeof(type_names[0]));

    // Works on the byte value alone, independent of the locale; bytes outside A to Z, parts of
    // multi-byte characters included, come back unchanged.
    char asciiLower(char c)
    {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }

    // Both pointers must be non-null, zero-terminated strings; callers replace or reject null
    // before they get here.
    bool equalsIgnoreCase(const char* a, const char* b)
    {
        for (; *a != 0 && *b != 0; a++, b++)
            if (asciiLower(*a) != asciiLower(*b))
                return false;
        // At least one string has ended here. They are equal when both have, so "SUP" does not
        // equal "SUPER".
        return *a == *b;
    }

    // The field holds the value as a substring, ASCII letters compared
    // without case; the field's terminating zero, if stored, is not text.
    bool containsIgnoreCase(const Array<char>& field, const char* value)
    {
        int len = field.size();
        while (len > 0 && field[len - 1] == 0)
            len--;
        // An empty field matches nothing, not even an empty value. A filled field does match an
        // empty value, because the loop below then succeeds at start 0 with vlen 0.
        if (len == 0)
            return false;
        int vlen = static_cast<int>(std::strlen(value));
        // The bound keeps every read inside the field: with a field of 3 characters and a value of
        // 2, starts 0 and 1 are tried; a value longer than the field gives no round at all.
        for (int start = 0; start + vlen <= len; start++)
        {
            int k = 0;
            while (k < vlen && asciiLower(field[start + k]) == asciiLower(value[k]))
                k++;
            if (k == vlen)
                return true;
        }
        return false;
    }

    // Ties a property's text name to its code and to the kind of value it takes.
    struct PropertyRow
    {
        const char* name;
        int code;
        int kind;
    };

    // The kind decides which typed findSGroups receives the condition, so it must agree with the
    // codes that overload accepts; a text property listed as PROPERTY_INT would end in an error
    // for a valid name.
    const PropertyRow property_table[] = {
        {"SG_TYPE", MoleculeSGroups::SG_TYPE, MoleculeSGroups::PROPERTY_INT},
        {"SG_CLASS", MoleculeSGroups::SG_CLASS, MoleculeSGroups::PROPERTY_STRING},
        {"SG_LABEL", MoleculeSGroups::SG_LABEL, MoleculeSGroups::PROPERTY_STRING},
        {"SG_DISPLAY_OPTION", MoleculeSGroups::SG_DISPLAY_OPTION, MoleculeSGroups::PROPERTY_INT},
        {"SG_BRACKET_STYLE", MoleculeSGroups::SG_BRACKET_STYLE, MoleculeSGroups::PROPERTY_INT},
        {"SG_DATA", MoleculeSGroups::SG_DATA, MoleculeSGroups::PROPERTY_STRING},
        {"SG_DATA_NAME", MoleculeSGroups::SG_DATA_NAME, MoleculeSGroups::PROPERTY_STRING},
        {"SG_DATA_TYPE", MoleculeSGroups::SG_DATA_TYPE, MoleculeSGroups::PROPERTY_STRING},
        {"SG_DATA_DESCRIPTION", MoleculeSGroups::SG_DATA_DESCRIPTION, MoleculeSGroups::PROPERTY_STRING},
        {"SG_DATA_DISPLAY", MoleculeSGroups::SG_DATA_DISPLAY, MoleculeSGroups::PROPERTY_STRING},
        {"SG_DATA_LOCATION", MoleculeSGroups::SG_DATA_LOCATION, MoleculeSGroups::PROPERTY_STRING},
        {"SG_DATA_TAG", MoleculeSGroups::SG_DATA_TAG, MoleculeSGroups::PROPERTY_STRING},
        {"SG_QUERY_CODE", MoleculeSGroups::SG_QUERY_CODE, MoleculeSGroups::PROPERTY_STRING},
        {"SG_QUERY_OPER", MoleculeSGroups::SG_QUERY_OPER, MoleculeSGroups::PROPERTY_STRING},
        {"SG_PARENT", MoleculeSGroups::SG_PARENT, MoleculeSGroups::PROPERTY_INT},
        {"SG_CHILD", MoleculeSGroups::SG_CHILD, MoleculeSGroups::PROPERTY_INT},
        {"SG_ATOMS", MoleculeSGroups::SG_ATOMS, MoleculeSGroups::PROPERTY_INT_ARRAY},
        {"SG_BONDS", MoleculeSGroups::SG_BONDS, MoleculeSGroups::PROPERTY_INT_ARRAY},
    };
} // namespace

// The result points into the static name table, so the caller must not free it.
const char* SGroup::typeToString(int type)
{
    return (type >= 0 && type < type_count) ? type_names[type] : nullptr;
}

// A null name gives -1, like an unknown one. The code returned is the position in type_names.
int SGroup::getType(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < type_count; i++)
        if (equalsIgnoreCase(type_names[i], name))
            return i;
    return -1;
}

// parent_index starts at -1 because 0 is a usable container index, whereas 0 in id and parent_id
// means that no number was given.
SGroup::SGroup() : type(SG_TYPE_GEN), subtype(0), id(0), parent_id(0), parent_index(-1), bracket_style(0)
{
}

SGroup::~SGroup()
{
}

DataSGroup::DataSGroup()
    : detached(false), relative(false), display_units(false), num_chars(0), display_code(1), tag(' ')
{
    // type is a member of the base class, whose constructor has just set it to GEN, so it is
    // overwritten here. The searches cast to the subclass on the strength of this code alone.
    type = SG_TYPE_DAT;
}

DataSGroup::~DataSGroup()
{
}

// Type, ids and parent links also stay those of this group. A field added to DataSGroup has to be
// added here as well, or copies lose it.
void DataSGroup::copyFields(const DataSGroup& other)
{
    description.copy(other.description);
    data_name.copy(other.data_name);
    data_type.copy(other.data_type);
    query_code.copy(other.query_code);
    query_oper.copy(other.query_oper);
    data.copy(other.data);
    display_pos = other.display_pos;
    detached = other.detached;
    relative = other.relative;
    display_units = other.display_units;
    num_chars = other.num_chars;
    display_code = other.display_code;
    tag = other.tag;
}

// With -1 for "not set", a search for display option 0 finds the superatoms explicitly marked as
// expanded and passes over the others.
Superatom::Superatom() : display_option(-1), seq_id(-1)
{
    type = SG_TYPE_SUP;
}

Superatom::~Superatom()
{
}

RepeatingUnit::RepeatingUnit() : connectivity(0)
{
    type = SG_TYPE_SRU;
}

RepeatingUnit::~RepeatingUnit()
{
}

MultipleGroup::MultipleGroup() : multiplier(1)
{
    type = SG_TYPE_MUL;
}

MultipleGroup::~MultipleGroup()
{
}

// ---- Tree ----

Tree::Tree(int label_) : label(label_)
{
}

// Destroys the deepest nodes first, so a long parent chain does not nest
// destructor calls; only a last child is ever popped, so the pointers on the
// stack stay valid.
Tree::~Tree()
{
    // A destructor is noexcept by default, so an exception from a stack push would end the program
    // if it left this body.
    try
    {
        Array<Tree*> stack;
        stack.push(this);
        while (stack.size() > 0)
        {
            Tree* node = stack.top();
            // A childless node is destroyed by popping it from its parent's children, which now
            // lie on top of the stack. The starting node has no parent there and is just taken off
            // the stack, which ends the loop.
            if (node->children.size() == 0)
            {
                stack.pop();
                if (stack.size() > 0)
                    stack.top()->children.pop();
            }
            else
                stack.push(&node->children.top());
        }
    }
    catch (...)
    {
        // Out of memory for the stack: the members' own destructors free
        // what is left.
    }
}

Tree* Tree::_find(int wanted)
{
    Array<Tree*> stack;
    stack.push(this);
    while (stack.size() > 0)
    {
        Tree* node = stack.top();
        stack.pop();
        if (node->label == wanted)
            return node;
        // Pushed from last to first, so that the first child is taken off next. This gives the
        // pre-order, and with repeated labels the first node in that order is found.
        for (int i = node->children.size() - 1; i >= 0; i--)
            stack.push(&node->children[i]);
    }
    return nullptr;
}

Tree& Tree::_insert(int new_label)
{
    return children.push(new_label);
}

// The parent is looked up from this node downwards, this node included, so a label equal to this
// node's own puts the new node directly under it.
Tree& Tree::insert(int new_label, int parent_label)
{
    Tree* parent = _find(parent_label);
    if (parent == nullptr)
        parent = &_insert(parent_label);
    return parent->_insert(new_label);
}

// ---- the container ----

MoleculeSGroups::MoleculeSGroups()
{
}

MoleculeSGroups::~MoleculeSGroups()
{
}

void MoleculeSGroups::clear()
{
    _sgroups.clear();
}

void MoleculeSGroups::clear(int type)
{
    for (int i = _sgroups.begin(); i != _sgroups.end(); i = _sgroups.next(i))
        if (_sgroups[i]->type == type)
            _sgroups.remove(i);
}

void MoleculeSGroups::remove(int index)
{
    _sgroups.remove(index);
}

int MoleculeSGroups::begin() const
{
    return _sgroups.begin();
}

int MoleculeSGroups::end() const
{
    return _sgroups.end();
}

int MoleculeSGroups::next(int index) const
{
    return _sgroups.next(index);
}

// Returns the index of the new group in the pool. The four subclasses set their own type code, so
// the casts elsewhere in this class can go by the code.
int MoleculeSGroups::addSGroup(int type)
{
    SGroup* sg;
    switch (type)
    {
    case SGroup::SG_TYPE_DAT:
        sg = new DataSGroup();
        break;
    case SGroup::SG_TYPE_SUP:
        sg = new Superatom();
        break;
    case SGroup::SG_TYPE_SRU:
        sg = new RepeatingUnit();
        break;
    case SGroup::SG_TYPE_MUL:
        sg = new MultipleGroup();
        break;
    default:
        sg = new SGroup();
        // The plain constructor leaves GEN, so the requested code is written here; this overload
        // does not check it against the name table.
        sg->type = type;
        break;
    }
    // Until the pool has taken the pointer, this method owns the group and has to delete it when
    // adding fails. The virtual destructor lets that happen through the base pointer.
    try
    {
        return _sgroups.add(sg);
    }
    catch (...)
    {
        delete sg;
        throw;
    }
}

int MoleculeSGroups::addSGroup(const char* type_name)
{
    int type = SGroup::getType(type_name);
    // A null name also arrives here as -1; the message then gets an empty text, as a null must not
    // reach %s.
    if (type == -1)
        throw Error("Unknown SGroup type = %s", type_name == nullptr ? "" : type_name);
    return addSGroup(type);
}

SGroup& MoleculeSGroups::getSGroup(int index)
{
    if (!_sgroups.hasElement(index))
        throw Error("Sgroup with index %d is not found", index);
    return *_sgroups.at(index);
}

bool MoleculeSGroups::hasSGroup(int index) const
{
    return _sgroups.hasElement(index);
}

// index counts the groups of this type alone and is not a container index. With the types SUP,
// DAT, SUP in slot order, index 1 of SUP is the third group. A negative or too large index ends in
// the error.
SGroup& MoleculeSGroups::getSGroup(int index, int type)
{
    int k = 0;
    for (int i = _sgroups.begin(); i != _sgroups.end(); i = _sgroups.next(i))
    {
        if (_sgroups[i]->type != type)
            continue;
        if (k == index)
            return *_sgroups[i];
        k++;
    }
    throw Error("Sgroup index %d or type %d wrong", index, type);
}

int MoleculeSGroups::getSGroupCount() const
{
    return _sgroups.size();
}

int MoleculeSGroups::getSGroupCount(int type) const
{
    int count = 0;
    for (int i = _sgroups.begin(); i != _sgroups.end(); i = _sgroups.next(i))
        if (_sgroups[i]->type == type)
            count++;
    return count;
}

// Repeating units alone decide this; monomer, mer or copolymer groups do not count.
bool MoleculeSGroups::isPolimer() const
{
    return getSGroupCount(SGroup::SG_TYPE_SRU) > 0;
}

bool MoleculeSGroups::getParentAtoms(int index, Array<int>& atoms)
{
    return getParentAtoms(getSGroup(index), atoms);
}

// Walks the chain upwards first, so the outermost ancestor's atoms come first;
// a chain longer than the number of groups must pass some group twice.
bool MoleculeSGroups::getParentAtoms(SGroup& sgroup, Array<int>& atoms)
{
    // Without a parent the caller's list stays as it was. Otherwise atoms are appended to what it
    // holds, and an atom listed by several ancestors is repeated.
    if (sgroup.parent_index < 0)
        return false;

    POOLED_LOCAL(Array<int>, chain);
    for (int parent = sgroup.parent_index; parent >= 0; parent = getSGroup(parent).parent_index)
    {
        // Tested before each push. With two groups that are each other's parent, the chain takes
        // both, and the third step finds 2 >= 2 and raises the error before any atom has been
        // appended.
        if (chain.size() >= _sgroups.size())
            throw Error("parent chain of S-groups is cyclic at index %d", parent);
        chain.push(parent);
    }
    for (int k = chain.size() - 1; k >= 0; k--)
        atoms.concat(getSGroup(chain[k]).atoms);
    return true;
}

// A group without a parent passes -1, so it hangs under the node labelled -1: the root, if the
// tree was made with that label, or else a node created below it.
void MoleculeSGroups::buildTree(Tree& tree)
{
    for (int i = _sgroups.begin(); i != _sgroups.end(); i = _sgroups.next(i))
        tree.insert(i, _sgroups[i]->parent_index);
}

// An atom can belong to several groups, nested ones for instance, so the walk goes on after the
// first hit.
void MoleculeSGroups::registerUnfoldedHydrogen(int atom_idx, int added_hydrogen)
{
    for (int i = _sgroups.begin(); i != _sgroups.end(); i = _sgroups.next(i))
    {
        SGroup& sg = *_sgroups[i];
        if (sg.atoms.find(atom_idx) != -1)
            sg.atoms.push(added_hydrogen);
    }
}

// ---- condition search ----

void MoleculeSGroups::parseCondition(const char* property, const char* value, int& code, int& kind, int& int_value,
                                     Array<int>& indices)
{
    const PropertyRow* row = nullptr;
    for (const PropertyRow& candidate : property_table)
        if (property != nullptr && equalsIgnoreCase(candidate.name, property))
            row = &candidate;
    if (row == nullptr)
        throw Error("unsupported condition property: %s", property == nullptr ? "" : property);

    code = row->code;
    kind = row->kind;
    // The outputs are reset before the null test. A missing value therefore means 0 for an integer
    // property, which is GEN for SG_TYPE, and an empty list for atoms or bonds, which every group
    // satisfies.
    int_value = 0;
    indices.clear();
    if (value == nullptr)
        return;

    // SG_TYPE is listed as an integer property but its value is a name, so it must be handled
    // before the general integer branch: "SRU" gives 3.
    if (code == SG_TYPE)
    {
        // A name outside the table leaves 0, the GEN code.
        int type = SGroup::getType(value);
        if (type != -1)
            int_value = type;
    }
    else if (kind == PROPERTY_INT)
    {
        BufferScanner scanner(value);
        int_value = scanner.readInt();
    }
    else if (kind == PROPERTY_INT_ARRAY)
    {
        BufferScanner scanner(value);
        while (!scanner.isEOF())
            indices.push(scanner.readInt1());
    }
}

void MoleculeSGroups::findSGroups(const char* property, const char* value, Array<int>& result)
{
    // The typed searches append, so the clearing has to happen here; it comes before parsing, and
    // a rejected condition leaves an empty result.
    result.clear();
    POOLED_LOCAL(Array<int>, indices);

    int code = 0;
    int kind = 0;
    int int_value = 0;
    parseCondition(property, value, code, kind, int_value, indices);

    if (kind == PROPERTY_INT)
        findSGroups(code, int_value, result);
    else if (kind == PROPERTY_STRING)
        findSGroups(code, value == nullptr ? "" : value, result);
    else
        findSGroups(code, indices, result);
}

// Type is tested before the cast, since only a Superatom has display_option. SG_PARENT compares
// with parent_id, the number from the file, and not with a container index.
bool MoleculeSGroups::_matchesInt(SGroup& sg, int property, int value)
{
    switch (property)
    {
    case SG_TYPE:
        return sg.type == value;
    case SG_DISPLAY_OPTION:
        return sg.type == SGroup::SG_TYPE_SUP && static_cast<Superatom&>(sg).display_option == value;
    case SG_BRACKET_STYLE:
        return sg.bracket_style == value;
    case SG_PARENT:
        return sg.parent_id == value;
    }
    return false;
}

void MoleculeSGroups::findSGroups(int property, int value, Array<int>& result)
{
    if (property == SG_CHILD)
    {
        // The value is a group's index; its parent is the answer.
        if (value >= 0 && value < _sgroups.end() && _sgroups.hasElement(value) && _sgroups[value]->parent_id != 0)
        {
            int parent = _findSGroupById(_sgroups[value]->parent_id);
            if (parent != -1)
                result.push(parent);
        }
        return;
    }
    // Checked ahead of the loop, so a wrong code is reported even when there are no groups.
    if (property != SG_TYPE && property != SG_DISPLAY_OPTION && property != SG_BRACKET_STYLE && property != SG_PARENT)
        throw Error("Unknown or incomaptible value Sgroup property: %d", property);

    for (int i = _sgroups.begin(); i != _sgroups.end(); i = _sgroups.next(i))
        if (_matchesInt(*_sgroups[i], property, value))
            result.push(i);
}

// SG_CLASS applies to superatoms, SG_LABEL to a superatom's label or a repeating unit's subscript,
// and the remaining codes to data groups. A group of another type does not match.
bool MoleculeSGroups::_matchesText(SGroup& sg, int property, const char* value)
{
    if (property == SG_CLASS)
        return sg.type == SGroup::SG_TYPE_SUP && containsIgnoreCase(static_cast<Superatom&>(sg).class_name, value);
    if (property == SG_LABEL)
    {
        if (sg.type == SGroup::SG_TYPE_SUP)
            return containsIgnoreCase(static_cast<Superatom&>(sg).label, value);
        if (sg.type == SGroup::SG_TYPE_SRU)
            return containsIgnoreCase(static_cast<RepeatingUnit&>(sg).subscript, value);
        return false;
    }
    if (sg.type != SGroup::SG_TYPE_DAT)
        return false;

    DataSGroup& dsg = static_cast<DataSGroup&>(sg);
    switch (property)
    {
    case SG_DATA:
        return containsIgnoreCase(dsg.data, value);
    case SG_DATA_NAME:
        return containsIgnoreCase(dsg.data_name, value);
    case SG_DATA_TYPE:
        return containsIgnoreCase(dsg.data_type, value);
    case SG_DATA_DESCRIPTION:
        return containsIgnoreCase(dsg.description, value);
    case SG_DATA_DISPLAY:
        // The two state words must be given in full, in either case; a part such as "detach"
        // matches nothing.
        return (equalsIgnoreCase(value, "detached") && dsg.detached) || (equalsIgnoreCase(value, "attached") && !dsg.detached);
    case SG_DATA_LOCATION:
        return (equalsIgnoreCase(value, "relative") && dsg.relative) || (equalsIgnoreCase(value, "absolute") && !dsg.relative);
    case SG_DATA_TAG:
        // The tag is a single character and is compared with case, unlike the text fields.
        return std::strlen(value) == 1 && value[0] == dsg.tag;
    case SG_QUERY_CODE:
        return containsIgnoreCase(dsg.query_code, value);
    case SG_QUERY_OPER:
        return containsIgnoreCase(dsg.query_oper, value);
    }
    return false;
}

void MoleculeSGroups::findSGroups(int property, const char* value, Array<int>& result)
{
    // The range test leans on the enum order: the text properties run from SG_CLASS (2) to
    // SG_QUERY_OPER (14), and the two integer ones among them, 4 and 5, are taken out.
    if (property < SG_CLASS || property > SG_QUERY_OPER || property == SG_DISPLAY_OPTION || property == SG_BRACKET_STYLE)
        throw Error("Unknown or incomaptible value Sgroup property: %d", property);
    if (value == nullptr)
        value = "";

    for (int i = _sgroups.begin(); i != _sgroups.end(); i = _sgroups.next(i))
        if (_matchesText(*_sgroups[i], property, value))
            result.push(i);
}

void MoleculeSGroups::findSGroups(int property, const Array<int>& indices, Array<int>& result)
{
    if (property != SG_ATOMS && property != SG_BONDS)
        throw Error("Unknown or incomaptible value Sgroup property: %d", property);

    for (int i = _sgroups.begin(); i != _sgroups.end(); i = _sgroups.next(i))
    {
        SGroup& sg = *_sgroups[i];
        if (_cmpIndices(property == SG_ATOMS ? sg.atoms : sg.bonds, indices))
            result.push(i);
    }
}

// Id 0 means "no number", so callers exclude it first. When several groups share an id, the first
// in slot order wins.
int MoleculeSGroups::_findSGroupById(int id)
{
    for (int i = _sgroups.begin(); i != _sgroups.end(); i = _sgroups.next(i))
        if (_sgroups[i]->id == id)
            return i;
    return -1;
}

// A subset test: list may hold more, and order and repeats do not matter. Wanted {3, 3} is met by
// a list holding one 3, and an empty wanted by any list.
bool MoleculeSGroups::_cmpIndices(const Array<int>& list, const Array<int>& wanted)
{
    for (int i = 0; i < wanted.size(); i++)
        if (list.find(wanted[i]) == -1)
            return false;
    return true;
}

} // namespace tarvic
