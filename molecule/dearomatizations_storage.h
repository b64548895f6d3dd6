// DearomatizationsStorage: the Kekule forms (or heteroatom states) found for
// the aromatic groups of one molecule, as packed bit strings, with its binary
// form; and the error classes of the dearomatization code.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{

class Output;
class Scanner;

TARVIC_DECLARE_ERROR(DearomatizationException, Exception, "dearomatization");
TARVIC_DECLARE_ERROR(NonUniqueDearomatizationException, DearomatizationException, "non-unique dearomatization");

// What an enumeration records per group.
enum
{
    DEAROMATIZATIONS_NONE = 0,
    DEAROMATIZATIONS_ALL = 1,
    DEAROMATIZATIONS_ONE_PER_STATE = 2,
    DEAROMATIZATIONS_HETEROATOM_STATES = 3
};

class DearomatizationsStorage
{
public:
    TARVIC_DECLARE_ERROR(Error, DearomatizationException, "Dearomatization storage");

    DearomatizationsStorage();

    void clear();
    // Drops the bond and heteroatom lists; the group records stay.
    void clearIndices();
    // Drops the forms only.
    void clearBondsState();

    void setGroupsCount(int groups_count);
    void setGroup(int group, int bonds_count, const int* bonds, int hetero_count, const int* hetero_atoms);
    void addGroupDearomatization(int group, const unsigned char* bits);
    void addGroupHeteroAtomsState(int group, const unsigned char* bits);

    int getGroupsCount() const;
    int getGroupBondsCount(int group) const;
    const int* getGroupBonds(int group) const;
    int getGroupDearomatizationsCount(int group) const;
    unsigned char* getGroupDearomatization(int group, int k);
    int getGroupHeteroAtomsCount(int group) const;
    const int* getGroupHeteroAtoms(int group) const;
    int getGroupHeterAtomsStateCount(int group) const;
    const unsigned char* getGroupHeterAtomsState(int group, int k) const;

    void setDearomatizationParams(int params);
    int getDearomatizationParams() const;

    // Counts and byte totals above 32767 are refused with a storage error.
    void saveBinary(Output& output);
    // The group offsets follow once the bond (or heteroatom) counts are known:
    // constructGroups of the group detection calls updateOffsets.
    void loadBinary(Scanner& scanner);
    // Lays the groups' blocks one after another, in group order.
    void updateOffsets();

    struct Group
    {
        int bonds_count;
        int bonds_offset;
        int forms_count;
        int forms_offset;
        int hetero_count;
        int hetero_offset;
        int states_count;
        int states_offset;
    };

private:
    Array<int> _aromatic_bonds;
    Array<int> _hetero_atoms;
    Array<Group> _groups;
    Array<unsigned char> _forms;
    Array<unsigned char> _hetero_states;
    unsigned char _params;
    // Set by loadBinary until the offsets are laid out.
    bool _offsets_pending;
};

} // namespace tarvic
