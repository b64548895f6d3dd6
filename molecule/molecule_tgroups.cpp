// Template-group storage and clearing.
#include "molecule/molecule_tgroups.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

// Readers always set the id; 0 only keeps it defined until then.
TGroup::TGroup() : template_id(0)
{
}

TGroup::~TGroup()
{
}

void TGroup::clear()
{
}

// The source must be a different template: this object's fragment is replaced before other's is
// read for the clone.
void TGroup::copy(TGroup& other)
{
    template_class.copy(other.template_class);
    template_name.copy(other.template_name);
    template_alias.copy(other.template_alias);
    template_comment.copy(other.template_comment);
    template_natreplace.copy(other.template_natreplace);
    template_id = other.template_id;

    fragment.reset(other.fragment->neu());
    fragment->clone(other.fragment.ref(), nullptr, nullptr, 0);
}

namespace
{
    // Weight (atoms other than hydrogen listed in the groups that are no
    // leaving groups) and leaving-group count of a template's fragment.
    void templateMeasures(BaseMolecule& fragment, int& weight, int& leaving_count)
    {
        POOLED_LOCAL(Array<int>, lgrps);
        POOLED_LOCAL(Array<int>, bgrps);

        MoleculeSGroups& sgroups = fragment.sgroups;
        sgroups.findSGroups(MoleculeSGroups::SG_CLASS, "LGRP", lgrps);
        // Every group outside the "LGRP" class counts here, whatever its type.
        for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
            if (lgrps.find(i) == -1)
                bgrps.push(i);

        weight = 0;
        for (int k = 0; k < bgrps.size(); k++)
        {
            const Array<int>& atoms = sgroups.getSGroup(bgrps[k]).atoms;
            // The sum runs over group listings, so an atom listed in two of these groups adds 2 to
            // the weight.
            for (int j = 0; j < atoms.size(); j++)
                if (fragment.getAtomNumber(atoms[j]) != 1)
                    weight++;
        }
        leaving_count = lgrps.size();
    }

    bool isAminoAcidClass(const Array<char>& template_class)
    {
        // Trailing zeros are dropped before the length test: a stored "AA" of size 3 gives length
        // 2 and passes, a stored "A" gives 1 and fails. Longer classes that start with "AA" pass
        // too.
        int len = template_class.size();
        while (len > 0 && template_class[len - 1] == 0)
            len--;
        return len > 1 && template_class[0] == 'A' && template_class[1] == 'A';
    }
} // namespace

// Ties between two amino-acid templates or two others answer 0, so the order
// is a consistent one for sorting.
int TGroup::cmp(TGroup& t1, TGroup& t2, void* /*context*/)
{
    // Both null tests come before the measuring, which dereferences the fragments.
    if (t1.fragment.get() == nullptr)
        return -1;
    if (t2.fragment.get() == nullptr)
        return 1;

    int weight1, weight2, leaving1, leaving2;
    templateMeasures(t1.fragment.ref(), weight1, leaving1);
    templateMeasures(t2.fragment.ref(), weight2, leaving2);

    // A negative result puts t1 first: weights 12 and 8 give 8 - 12 = -4, so the heavier t1 leads.
    if (weight1 != weight2)
        return weight2 - weight1;
    if (leaving1 != leaving2)
        return leaving2 - leaving1;
    // Sizes include the terminating zero, so "A" against "Ala" gives 2 - 4 = -2. An absent alias
    // has size 0 and precedes any present one.
    if (t1.template_alias.size() != t2.template_alias.size())
        return t1.template_alias.size() - t2.template_alias.size();

    bool aa1 = isAminoAcidClass(t1.template_class);
    bool aa2 = isAminoAcidClass(t2.template_class);
    if (aa1 && !aa2)
        return -1;
    if (aa2 && !aa1)
        return 1;
    return 0;
}

MoleculeTGroups::MoleculeTGroups()
{
}

MoleculeTGroups::~MoleculeTGroups()
{
}

void MoleculeTGroups::clear()
{
    _tgroups.clear();
}

} // namespace tarvic

namespace tarvic
{

int MoleculeTGroups::begin() const
{
    return _tgroups.begin();
}

int MoleculeTGroups::end() const
{
    return _tgroups.end();
}

int MoleculeTGroups::next(int index) const
{
    return _tgroups.next(index);
}

int MoleculeTGroups::addTGroup()
{
    // The AutoPtr owns the template until the pool has taken the pointer, so an exception from add
    // does not leak it. Releasing it afterwards leaves the pool as the one owner.
    AutoPtr<TGroup> tgroup(new TGroup());
    int index = _tgroups.add(tgroup.get());
    tgroup.release();
    return index;
}

TGroup& MoleculeTGroups::getTGroup(int index)
{
    return *_tgroups.at(index);
}

void MoleculeTGroups::remove(int index)
{
    _tgroups.remove(index);
}

int MoleculeTGroups::getTGroupCount() const
{
    return _tgroups.size();
}

void MoleculeTGroups::copyTGroupsFromMolecule(MoleculeTGroups& other)
{
    // Copies join the templates already here, and their indices may differ from those in other.
    // Each source template needs a fragment, as TGroup::copy dereferences it.
    for (int i = other.begin(); i != other.end(); i = other.next(i))
    {
        int index = addTGroup();
        getTGroup(index).copy(other.getTGroup(i));
    }
}

int MoleculeTGroups::findTGroup(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int i = begin(); i != end(); i = next(i))
    {
        const Array<char>& stored = _tgroups[i]->template_name;
        // The compared length includes the stored terminating zero, which makes the match exact:
        // stored "Ala" has size 4, so "Alanine" differs at the fourth character. The size test
        // skips absent names, since strncmp over zero characters returns 0 and would match any
        // name.
        if (stored.size() > 0 && std::strncmp(stored.ptr(), name, stored.size()) == 0)
            return i;
    }
    return -1;
}

} // namespace tarvic
