// R-group storage and clearing.
#include "molecule/molecule_rgroups.h"

#include "base/auto_ptr.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

RGroup::RGroup() : then_r(0), rest_h(0)
{
}

RGroup::~RGroup()
{
}

void RGroup::clear()
{
    then_r = 0;
    rest_h = 0;
    occurrence_ranges.clear();
    fragments.clear();
}

// Makes deep copies of the fragments. The other group must be a different object, since the own
// fragments are cleared before the other's are read.
void RGroup::copy(RGroup& other)
{
    then_r = other.then_r;
    rest_h = other.rest_h;
    occurrence_ranges.copy(other.occurrence_ranges);
    fragments.clear();

    for (int i = other.fragments.begin(); i != other.fragments.end(); i = other.fragments.next(i))
    {
        BaseMolecule& source = *other.fragments[i];
        AutoPtr<BaseMolecule> fragment(source.neu());
        fragment->clone(source, nullptr, nullptr, 0);
        fragments.add(fragment.get());
        // Ownership is given up only after add() has succeeded; if it throws, the AutoPtr still
        // deletes the fragment.
        fragment.release();
    }
}

// Both ends of a range are included, and an empty list satisfies no count.
bool RGroup::occurrenceSatisfied(int count) const
{
    for (int i = 0; i < occurrence_ranges.size(); i++)
        if (rangeLow(occurrence_ranges[i]) <= count && count <= rangeHigh(occurrence_ranges[i]))
            return true;
    return false;
}

// Puts low in the upper 16 bits and high in the lower: 1..3 becomes 65539. The limit of 32767
// keeps the result within a positive int.
int RGroup::packOccurrenceRange(int low, int high)
{
    if (low < 0 || low > 32767 || high > 65535 || low > high)
        throw MoleculeRGroups::Error("invalid occurrence range %d..%d", low, high);
    return low * 65536 + high;
}

int RGroup::rangeLow(int packed)
{
    return packed >> 16;
}

int RGroup::rangeHigh(int packed)
{
    return packed & 0xFFFF;
}

MoleculeRGroups::MoleculeRGroups()
{
}

MoleculeRGroups::~MoleculeRGroups()
{
}

void MoleculeRGroups::clear()
{
    _rgroups.clear();
}

int MoleculeRGroups::getRGroupCount() const
{
    return _rgroups.size();
}

// Numbers start at 1, and asking for a number beyond the end creates the groups up to it.
RGroup& MoleculeRGroups::getRGroup(int n)
{
    if (_rgroups.size() < n)
        _rgroups.resize(n);
    return _rgroups[n - 1];
}

void MoleculeRGroups::copyRGroupsFromMolecule(MoleculeRGroups& other)
{
    for (int n = 1; n <= other.getRGroupCount(); n++)
    {
        RGroup& source = other.getRGroup(n);
        // A source group without fragments is skipped, so the group of that number here keeps its
        // content.
        if (source.fragments.size() > 0)
            getRGroup(n).copy(source);
    }
}

} // namespace tarvic
