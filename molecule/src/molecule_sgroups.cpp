// S-group classes with their initial values, and the container's storage.
#include "molecule/src/molecule_sgroups.h"

namespace tarvic
{

// parent_index starts at -1 because 0 is a valid container index, while 0 in id and parent_id
// already means none.
SGroup::SGroup() : type(SG_TYPE_GEN), subtype(0), id(0), parent_id(0), parent_index(-1), bracket_style(0)
{
}

SGroup::~SGroup()
{
}

DataSGroup::DataSGroup()
    : detached(false), relative(false), display_units(false), num_chars(0), display_code(1), tag(' ')
{
    // The base constructor has already set SG_TYPE_GEN, so each subclass puts its own code in the
    // body. Code that reads type can then tell the class without a cast.
    type = SG_TYPE_DAT;
}

DataSGroup::~DataSGroup()
{
}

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

int MoleculeSGroups::getSGroupCount() const
{
    return _sgroups.size();
}

void MoleculeSGroups::registerUnfoldedHydrogen(int /*atom_idx*/, int /*added_hydrogen*/)
{
}

} // namespace tarvic
