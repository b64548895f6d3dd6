/*
 * Keeps the aromatic groups of a molecule with their Kekule forms and heteroatom states, all
 * groups sharing a few flat arrays in which each has an offset and a count. Forms and states are
 * bit strings padded to whole bytes, and those of one group must be adjacent. The mode has to be
 * set before setGroup, which stores heteroatoms in one mode only. The binary form holds counts and
 * raw bytes but no bonds, so after loadBinary the groups must be set again and updateOffsets
 * called before the bytes can be found.
 */
#include "molecule/dearomatizations_storage.h"

#include "base/bit_array.h"
#include "io/output.h"
#include "io/scanner.h"

namespace tarvic
{

namespace
{
    const int MAX_PACKED_COUNT = 32767;

    void writeCount(Output& output, int value, const char* what)
    {
        // Counts travel as signed shorts. Without this check 40000 would be cast to -25536, and
        // the loader refuses negative counts.
        if (value < 0 || value > MAX_PACKED_COUNT)
            throw DearomatizationsStorage::Error("DearomatizationsStorage::saveBinary: %s %d does not fit the binary form", what,
                                                 value);
        output.writePackedShort(static_cast<short>(value));
    }
} // namespace

DearomatizationsStorage::DearomatizationsStorage() : _params(DEAROMATIZATIONS_NONE), _offsets_pending(false)
{
}

void DearomatizationsStorage::clear()
{
    _hetero_states.clear();
    _groups.clear();
    clearIndices();
    clearBondsState();
    _params = DEAROMATIZATIONS_NONE;
    _offsets_pending = false;
}

void DearomatizationsStorage::clearIndices()
{
    _aromatic_bonds.clear();
    _hetero_atoms.clear();
}

// Drops the forms only. Bonds, heteroatoms and heteroatom states remain, so the forms can be built
// anew from them.
void DearomatizationsStorage::clearBondsState()
{
    _forms.clear();
    for (int i = 0; i < _groups.size(); i++)
    {
        _groups[i].forms_count = 0;
        _groups[i].forms_offset = 0;
    }
}

// Zeroes every group, including those that existed before, so it has to come before any counts are
// filled in.
void DearomatizationsStorage::setGroupsCount(int groups_count)
{
    _groups.resize(groups_count);
    for (int i = 0; i < groups_count; i++)
        _groups[i] = Group{0, 0, 0, 0, 0, 0, 0, 0};
}

// Appends the bonds to the shared array and leaves the counts of forms and states alone, so counts
// read by loadBinary survive. Setting a group again points it to a new block; the old entries stay
// until clearIndices.
void DearomatizationsStorage::setGroup(int group, int bonds_count, const int* bonds, int hetero_count, const int* hetero_atoms)
{
    Group& g = _groups[group];
    g.bonds_count = bonds_count;
    g.bonds_offset = _aromatic_bonds.size();
    _aromatic_bonds.concat(bonds, bonds_count);
    if (_params == DEAROMATIZATIONS_HETEROATOM_STATES)
    {
        g.hetero_count = hetero_count;
        g.hetero_offset = _hetero_atoms.size();
        _hetero_atoms.concat(hetero_atoms, hetero_count);
    }
    else
    {
        // A zero count tells users of the group that it has no heteroatoms to look at in this
        // mode.
        g.hetero_count = 0;
        g.hetero_offset = _hetero_atoms.size();
    }
}

void DearomatizationsStorage::addGroupDearomatization(int group, const unsigned char* bits)
{
    Group& g = _groups[group];
    int n = bitGetSize(g.bonds_count);
    // A group's forms may only grow at the end of the array. With 2-byte forms, 3 of them and
    // offset 4, the block ends at 10; once another group has added 2 bytes the size is 12, and 12
    // - 6 is not 4, so it throws.
    if (g.forms_count != 0 && g.forms_offset != _forms.size() - n * g.forms_count)
        throw Error("Dearomatizations::addGroupDearomatization: unable to add dearomatization");
    if (g.forms_count == 0)
        g.forms_offset = _forms.size();
    _forms.concat(bits, n);
    g.forms_count++;
}

// Same rule as for forms, but the size comes from the heteroatom count, so setGroup must have run
// first.
void DearomatizationsStorage::addGroupHeteroAtomsState(int group, const unsigned char* bits)
{
    Group& g = _groups[group];
    int n = bitGetSize(g.hetero_count);
    if (g.states_count != 0 && g.states_offset != _hetero_states.size() - n * g.states_count)
        throw Error("Dearomatizations::addGroupHeteroAtomsState: unable to add heteroatoms state");
    if (g.states_count == 0)
        g.states_offset = _hetero_states.size();
    _hetero_states.concat(bits, n);
    g.states_count++;
}

int DearomatizationsStorage::getGroupsCount() const
{
    return _groups.size();
}

int DearomatizationsStorage::getGroupBondsCount(int group) const
{
    return _groups[group].bonds_count;
}

const int* DearomatizationsStorage::getGroupBonds(int group) const
{
    int offset = _groups[group].bonds_offset;
    // An empty group at the end has its offset equal to the size and gives null. An empty group
    // elsewhere points at the next group's bonds, so the count must be consulted before reading.
    if (offset >= _aromatic_bonds.size())
        return nullptr;
    return _aromatic_bonds.ptr() + offset;
}

int DearomatizationsStorage::getGroupDearomatizationsCount(int group) const
{
    return _groups[group].forms_count;
}

// Gives write access to the form, which the matcher uses to flip bonds in place. The pointer holds
// only until forms are added or cleared, and k must be below the group's form count: beyond it the
// offset runs into whatever follows. With offset 4, 10 bonds and k = 3 it is 4 + 3 * 2 = 10.
unsigned char* DearomatizationsStorage::getGroupDearomatization(int group, int k)
{
    const Group& g = _groups[group];
    int offset = g.forms_offset + k * bitGetSize(g.bonds_count);
    if (offset >= _forms.size())
        return nullptr;
    return _forms.ptr() + offset;
}

int DearomatizationsStorage::getGroupHeteroAtomsCount(int group) const
{
    return _groups[group].hetero_count;
}

const int* DearomatizationsStorage::getGroupHeteroAtoms(int group) const
{
    int offset = _groups[group].hetero_offset;
    if (offset >= _hetero_atoms.size())
        return nullptr;
    return _hetero_atoms.ptr() + offset;
}

int DearomatizationsStorage::getGroupHeterAtomsStateCount(int group) const
{
    return _groups[group].states_count;
}

const unsigned char* DearomatizationsStorage::getGroupHeterAtomsState(int group, int k) const
{
    const Group& g = _groups[group];
    int offset = g.states_offset + k * bitGetSize(g.hetero_count);
    if (offset >= _hetero_states.size())
        return nullptr;
    return _hetero_states.ptr() + offset;
}

void DearomatizationsStorage::setDearomatizationParams(int params)
{
    _params = static_cast<unsigned char>(params);
}

int DearomatizationsStorage::getDearomatizationParams() const
{
    return _params;
}

// Writes the mode byte, the group count, one item count per group, the byte total and the raw
// bytes. Only one kind is saved: states in the heteroatom mode, forms otherwise. The checks run
// while writing, so a throw can leave a partial record in the output.
void DearomatizationsStorage::saveBinary(Output& output)
{
    bool states = (_params == DEAROMATIZATIONS_HETEROATOM_STATES);
    output.writeByte(_params);
    writeCount(output, _groups.size(), "group count");
    // The blocks must follow each other in group order without gaps, which
    // is what the loader assumes. A group without items has no block, so its
    // offset is not looked at.
    int expected = 0;
    for (int i = 0; i < _groups.size(); i++)
    {
        const Group& g = _groups[i];
        int count = states ? g.states_count : g.forms_count;
        int offset = states ? g.states_offset : g.forms_offset;
        if (count > 0)
        {
            if (offset != expected)
                throw Error(states ? "DearomatizationsStorage::saveBinary: invalid data order #2"
                                   : "DearomatizationsStorage::saveBinary: invalid data order #1");
            // With groups of 6 and 10 bonds holding 2 and 3 forms, the expected offset goes from 0
            // to 2 and then to 2 + 3 * 2 = 8.
            expected = offset + count * bitGetSize(states ? g.hetero_count : g.bonds_count);
        }
        writeCount(output, count, "item count");
    }
    const Array<unsigned char>& bytes = states ? _hetero_states : _forms;
    writeCount(output, bytes.size(), "byte total");
    if (bytes.size() > 0)
        output.write(bytes.ptr(), bytes.size());
}

// Replaces all contents. The counts must be read after setGroupsCount, which zeroes them.
void DearomatizationsStorage::loadBinary(Scanner& scanner)
{
    clear();
    _params = scanner.readByte();
    bool states = (_params == DEAROMATIZATIONS_HETEROATOM_STATES);
    int groups_count = scanner.readPackedShort();
    if (groups_count < 0)
        throw Error("DearomatizationsStorage::loadBinary: negative group count");
    setGroupsCount(groups_count);
    for (int i = 0; i < groups_count; i++)
    {
        int count = scanner.readPackedShort();
        if (count < 0)
            throw Error("DearomatizationsStorage::loadBinary: negative item count");
        if (states)
            _groups[i].states_count = count;
        else
            _groups[i].forms_count = count;
    }
    int total = scanner.readPackedShort();
    if (total < 0)
        throw Error("DearomatizationsStorage::loadBinary: negative byte total");
    Array<unsigned char>& bytes = states ? _hetero_states : _forms;
    bytes.resize(total);
    if (total > 0)
        scanner.read(total, bytes.ptr());
    // Offsets cannot be computed yet: they depend on the bond and heteroatom counts, which are not
    // in the data and are still zero.
    _offsets_pending = true;
}

// Rebuilds the offsets after a load, once setGroup has restored the sizes of all groups.
void DearomatizationsStorage::updateOffsets()
{
    // Storage filled by the add methods already has its offsets, and its blocks may lie in another
    // order than the groups, so recomputing them here could point groups at each other's bytes.
    if (!_offsets_pending)
        return;
    _offsets_pending = false;
    int forms_offset = 0;
    int states_offset = 0;
    for (int i = 0; i < _groups.size(); i++)
    {
        Group& g = _groups[i];
        g.forms_offset = forms_offset;
        forms_offset += g.forms_count * bitGetSize(g.bonds_count);
        g.states_offset = states_offset;
        states_offset += g.states_count * bitGetSize(g.hetero_count);
    }
}

} // namespace tarvic
