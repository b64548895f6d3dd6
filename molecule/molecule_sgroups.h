// S-groups of a molecule: the group classes (generic, data, superatom,
// repeating unit, multiple group) and the container every BaseMolecule owns.
#pragma once

#include <array>

#include "base/array.h"
#include "base/exception.h"
#include "base/non_copyable.h"
#include "base/obj_array.h"
#include "base/pool.h"
#include "math/vec2f.h"

namespace tarvic
{

class SGroup : public NonCopyable
{
public:
    // Type codes; codes 1 to 4 always belong to the matching subclass.
    enum
    {
        SG_TYPE_GEN = 0,
        SG_TYPE_DAT,
        SG_TYPE_SUP,
        SG_TYPE_SRU,
        SG_TYPE_MUL,
        SG_TYPE_MON,
        SG_TYPE_MER,
        SG_TYPE_COP,
        SG_TYPE_CRO,
        SG_TYPE_MOD,
        SG_TYPE_GRA,
        SG_TYPE_COM,
        SG_TYPE_MIX,
        SG_TYPE_FOR,
        SG_TYPE_ANY
    };

    SGroup();
    virtual ~SGroup();

    // The name of a type code, or null for a code outside the table.
    static const char* typeToString(int type);
    // The code whose name equals `name` ignoring ASCII case, or -1.
    static int getType(const char* name);

    int type;
    int subtype;      // 0 none, 1 alternating, 2 random, 3 block
    int id;           // the number read from a file; 0 for none
    int parent_id;    // the parent's id; 0 for none
    int parent_index; // container index of the parent; -1 for none
    Array<int> atoms;
    Array<int> bonds;
    int bracket_style;
    Array<std::array<Vec2f, 2>> brackets; // segments by their two end points
};

class DataSGroup : public SGroup
{
public:
    DataSGroup();
    ~DataSGroup() override;

    // Copies the data fields (not the atoms, bonds or brackets).
    void copyFields(const DataSGroup& other);

    Array<char> description;
    Array<char> data_name;
    Array<char> data_type;
    Array<char> query_code;
    Array<char> query_oper;
    Array<char> data;
    Vec2f display_pos;
    bool detached;
    bool relative;
    bool display_units;
    int num_chars; // 0 shows every character
    int display_code;
    char tag;
};

class Superatom : public SGroup
{
public:
    Superatom();
    ~Superatom() override;

    struct _AttachmentPoint
    {
        int atom;
        int leaving_atom; // -1 for none
        Array<char> point_id;
    };

    struct _BondConnection
    {
        int bond;
        Vec2f bond_dir;
    };

    Array<char> label;
    Array<char> class_name;
    int display_option; // -1 not set, 0 expanded
    int seq_id;         // -1 not set
    Array<char> nat_replace;
    ObjPool<_AttachmentPoint> attachment_points;
    Array<_BondConnection> bond_connections;
};

class RepeatingUnit : public SGroup
{
public:
    RepeatingUnit();
    ~RepeatingUnit() override;

    int connectivity; // 0 not set, 1 head-to-head, 2 head-to-tail, 3 either/unknown
    Array<char> subscript;
};

class MultipleGroup : public SGroup
{
public:
    MultipleGroup();
    ~MultipleGroup() override;

    Array<int> parent_atoms;
    int multiplier;
};

// A node of a labelled tree; MoleculeSGroups::buildTree fills one with S-group
// indices as labels. Searching and destroying walk explicit stacks, since the
// depth comes from file data.
class Tree : public NonCopyable
{
public:
    explicit Tree(int label);
    ~Tree();

    // Adds a node `label` under the node `parent_label`, which is first
    // created under this node when the tree has none; returns the new node.
    Tree& insert(int label, int parent_label);

    int label;
    ObjArray<Tree> children;

protected:
    // Pre-order search; null when no node carries the label.
    Tree* _find(int label);
    Tree& _insert(int label);
};

class MoleculeSGroups : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule sgroups");

    // Property codes of the condition search.
    enum
    {
        SG_TYPE = 1,
        SG_CLASS,
        SG_LABEL,
        SG_DISPLAY_OPTION,
        SG_BRACKET_STYLE,
        SG_DATA,
        SG_DATA_NAME,
        SG_DATA_TYPE,
        SG_DATA_DESCRIPTION,
        SG_DATA_DISPLAY,
        SG_DATA_LOCATION,
        SG_DATA_TAG,
        SG_QUERY_CODE,
        SG_QUERY_OPER,
        SG_PARENT,
        SG_CHILD,
        SG_ATOMS,
        SG_BONDS
    };

    // Value kinds of a condition.
    enum
    {
        PROPERTY_INT = 0,
        PROPERTY_STRING,
        PROPERTY_INT_ARRAY
    };

    MoleculeSGroups();
    ~MoleculeSGroups();

    void clear();
    // Removes every S-group of the type.
    void clear(int type);
    void remove(int index);

    int begin() const;
    int end() const;
    int next(int index) const;

    // Codes 1 to 4 make the matching subclass; any other code a plain SGroup
    // carrying that code.
    int addSGroup(int type);
    int addSGroup(const char* type_name);

    SGroup& getSGroup(int index);
    bool hasSGroup(int index) const;
    // The index-th S-group (from 0, in slot order) of the type.
    SGroup& getSGroup(int index, int type);

    int getSGroupCount() const;
    int getSGroupCount(int type) const;
    bool isPolimer() const;

    // Appends the atoms of every ancestor, the outermost first; false when
    // the group has no parent. A cyclic parent chain raises an error.
    bool getParentAtoms(int index, Array<int>& atoms);
    bool getParentAtoms(SGroup& sgroup, Array<int>& atoms);

    void buildTree(Tree& tree);

    // Adds the hydrogen to every S-group holding the atom.
    void registerUnfoldedHydrogen(int atom_idx, int added_hydrogen);

    // Clears result, then fills it with the groups meeting the condition.
    void findSGroups(const char* property, const char* value, Array<int>& result);
    // The typed searches append; each accepts only its own property codes.
    void findSGroups(int property, int value, Array<int>& result);
    void findSGroups(int property, const char* value, Array<int>& result);
    void findSGroups(int property, const Array<int>& indices, Array<int>& result);

    static void parseCondition(const char* property, const char* value, int& code, int& kind, int& int_value,
                               Array<int>& indices);

private:
    int _findSGroupById(int id);
    static bool _cmpIndices(const Array<int>& list, const Array<int>& wanted);
    bool _matchesInt(SGroup& sg, int property, int value);
    bool _matchesText(SGroup& sg, int property, const char* value);

    PtrPool<SGroup> _sgroups;
};

} // namespace tarvic
