// S-groups of a molecule: the group classes (generic, data, superatom,
// repeating unit, multiple group) and the container every BaseMolecule owns.
#pragma once

#include <array>

#include "base/array.h"
#include "base/exception.h"
#include "base/non_copyable.h"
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

class MoleculeSGroups : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule sgroups");

    MoleculeSGroups();
    ~MoleculeSGroups();

    void clear();
    int getSGroupCount() const;

    // Called by the molecule for every hydrogen it unfolds; extends the
    // groups once they are maintained.
    void registerUnfoldedHydrogen(int atom_idx, int added_hydrogen);

private:
    PtrPool<SGroup> _sgroups;
};

} // namespace tarvic
