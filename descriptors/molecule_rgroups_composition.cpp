// Compositions of a Markush molecule: choice numbering, the odometer walk,
// decoration and the R-groups of produced molecules.
#include "descriptors/molecule_rgroups_composition.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule.h"

namespace tarvic
{

// Numbers the ways to fill the R-sites of a Markush molecule and builds the result for any of
// them. The constructor gives R-sites dense ordinals and works out how many fragments each can
// choose from; iterators count through those choice numbers, and _fragment_coordinates turns a
// number back into an R-group and a fragment slot. Decoration and both R-group builders rest on
// that one translation, so they agree on what a choice means. Counts and limits are taken once, at
// construction, which is why the molecule must not change afterwards.
MoleculeRGroupsComposition::MoleculeRGroupsComposition(BaseMolecule& molecule)
    : _molecule(molecule), _groupSet(molecule.rgroups), _siteCount(0), _groupCount(0)
{
    _siteCount = _molecule.countRSites();
    _groupCount = _groupSet.getRGroupCount();
    _choiceLimits.clear_resize(_siteCount);
    // Indexed directly by R-group number, hence the extra slot. An R-group that no R-site allows
    // keeps a count of zero.
    _groupFragmentCounts.clear_resize(_groupCount + 1);
    _groupFragmentCounts.zerofill();

    POOLED_LOCAL(Array<int>, allowed);
    int site = 0;
    for (int atom = _molecule.vertexBegin(); atom != _molecule.vertexEnd(); atom = _molecule.vertexNext(atom))
    {
        if (!_molecule.isRSite(atom))
            continue;
        // Ordinals follow the vertex walk and have no gaps, while atom indices may; choices,
        // limits and iterators use the ordinal, and only this map leads back to the atom.
        _siteAtoms.insert(site, atom);
        _molecule.getAllowedRGroups(atom, allowed);
        _siteGroups.insert(atom, allowed);

        int total = 0;
        for (int k = 0; k < allowed.size(); k++)
        {
            int r = allowed[k];
            // The count slot is reached first, so that an R-group number
            // beyond the molecule's R-groups fails here instead of growing
            // the molecule's list.
            int& count = _groupFragmentCounts[r];
            count = _groupSet.getRGroup(r).fragments.size();
            total += count;
        }
        // The limit is inclusive: an R-site allowing R1 with 2 fragments and R3 with 3 has total 5
        // and choices 0 to 4. With no fragments it becomes -1, which the iterator takes as nothing
        // to choose.
        _choiceLimits[site] = total - 1;
        site++;
    }
}

MoleculeRGroupsComposition::Attachments& MoleculeRGroupsComposition::attachments()
{
    // Later calls return the same range, so iterators from earlier begin() calls stay valid. The
    // range refers to _choiceLimits rather than copying it, so the limits must be filled before
    // this point.
    if (_range.get() == nullptr)
        _range.reset(new Attachments(_choiceLimits));
    return _range.ref();
}

// Treats the fragments of the allowed R-groups as one list laid end to end in ascending R-group
// number, and subtracts each group's count until the remainder falls inside a group. With R1
// holding 2 fragments and R3 holding 3, choice 3 is past R1, leaves 1, and gives slot 1 of R3.
MoleculeRGroupsComposition::Fragment MoleculeRGroupsComposition::_fragment_coordinates(int site, int choice) const
{
    const RedBlackSet<int>& groups = _siteGroups.get(_siteAtoms.at(site));
    if (groups.size() == 0)
        throw Error("R-site %d allows no R-group", site);

    // A choice beyond the site's limit ends in the last R-group, whose
    // fragment pool refuses the slot.
    Fragment result = {-1, choice};
    for (int node = groups.begin(); node != groups.end(); node = groups.next(node))
    {
        result.group = groups.key(node);
        int count = _groupFragmentCounts[result.group];
        if (result.fragment < count)
            break;
        if (groups.next(node) != groups.end())
            result.fragment -= count;
    }
    return result;
}

BaseMolecule& MoleculeRGroupsComposition::_fragment(int site, int choice) const
{
    Fragment f = _fragment_coordinates(site, choice);
    return *_groupSet.getRGroup(f.group).fragments.at(f.fragment);
}

Molecule* MoleculeRGroupsComposition::decorate(const Array<int>& choices) const
{
    // Held by the AutoPtr until decoration succeeds, so a throw on the way frees the half-built
    // molecule.
    AutoPtr<Molecule> result(new Molecule());
    decorate(choices, result.ref());
    return result.release();
}

Molecule* MoleculeRGroupsComposition::decorate(const AttachmentIter& iterator) const
{
    POOLED_LOCAL(Array<int>, choices);
    iterator.dump(choices);
    return decorate(choices);
}

void MoleculeRGroupsComposition::decorate(const AttachmentIter& iterator, Molecule& molecule) const
{
    POOLED_LOCAL(Array<int>, choices);
    iterator.dump(choices);
    decorate(choices, molecule);
}

// The R-groups of the copies are left behind: the result carries none, and
// copying every fragment for every composition would be wasted.
void MoleculeRGroupsComposition::decorate(const Array<int>& choices, Molecule& molecule) const
{
    POOLED_LOCAL(Array<int>, markush_mapping);
    POOLED_LOCAL(Array<int>, fragment_mapping);

    // The copy renumbers atoms when the Markush molecule has holes, so the
    // R-sites are found through its mapping.
    molecule.clone(_molecule, nullptr, &markush_mapping, MERGE_NO_RGROUPS);

    // The mapping is filled once by the clone, so each round relies on earlier merges leaving the
    // indices of the remaining R-sites as they were.
    for (int i = 0; i < _siteCount; i++)
    {
        BaseMolecule& fragment = _fragment(i, choices[i]);
        int site = markush_mapping[_siteAtoms.at(i)];

        // The attachment atom: the first atom of the fragment's highest
        // attachment order.
        int order = fragment.attachmentPointCount();
        int attachment = fragment.getAttachmentPoint(order, 0);

        molecule.mergeWithMolecule(fragment, &fragment_mapping, MERGE_NO_RGROUPS);
        int copy = fragment_mapping[attachment];
        // Read before the merge, since mergeAtoms may keep the R-site and drop this copy.
        int element = molecule.getAtomNumber(copy);
        // The fragment's own view of its atom: its attachment points count
        // as bonds there, so the radical is the one the fragment means.
        int charge = fragment.getAtomCharge(attachment);
        int isotope = fragment.getAtomIsotope(attachment);
        int radical = fragment.getAtomRadical_NoThrow(attachment, 0);

        int survivor = molecule.mergeAtoms(site, copy);
        if (survivor == -1)
            throw Error("decorate(): cannot attach the fragment at R-site %d", i);
        // When the copy survives instead, it already is the fragment's atom and nothing needs
        // restoring.
        if (survivor == site)
        {
            // The R-site becomes the attachment atom, not just its element:
            // an [O-] stays charged, a 13C keeps its mass.
            molecule.resetAtom(site, element);
            molecule.setAtomCharge(site, charge);
            molecule.setAtomIsotope(site, isotope);
            if (radical > 0)
                molecule.setAtomRadical(site, radical);
        }
    }

    // The merged fragments bring their attachment points along, so these are removed only after
    // the last merge.
    molecule.removeAttachmentPoints();
    molecule.rgroups.clear();
}

// ---- iterators ----

MoleculeRGroupsComposition::AttachmentIter::AttachmentIter(const Array<int>& limits, bool finished)
    : _limits(limits), _finished(finished), _sites(limits.size())
{
    _choices.clear_resize(_sites);
    _choices.zerofill();
    // With no R-sites at all this loop does nothing, and the iterator yields exactly one
    // composition, the empty one.
    for (int i = 0; i < _sites; i++)
        if (_limits[i] < 0)
            _finished = true;
}

bool MoleculeRGroupsComposition::AttachmentIter::operator!=(const AttachmentIter& other) const
{
    // An ended iterator still holds its last choices, so those are not compared once either side
    // has ended; otherwise a loop would never match the end iterator, whose choices are all zero.
    if (_finished || other._finished)
        return _finished != other._finished;
    for (int i = 0; i < _choices.size(); i++)
        if (_choices[i] != other._choices[i])
            return true;
    return false;
}

MoleculeRGroupsComposition::AttachmentIter& MoleculeRGroupsComposition::AttachmentIter::operator++()
{
    next();
    return *this;
}

// Raises the first position still below its limit and resets those before it. With limits {1, 2}
// the walk is {0,0}, {1,0}, {0,1}, {1,1}, {0,2}, {1,2}: six compositions, then false.
bool MoleculeRGroupsComposition::AttachmentIter::next()
{
    for (int i = 0; i < _sites; i++)
        if (_choices[i] < _limits[i])
        {
            _choices[i]++;
            for (int j = 0; j < i; j++)
                _choices[j] = 0;
            return true;
        }
    _finished = true;
    return false;
}

const Array<int>& MoleculeRGroupsComposition::AttachmentIter::operator*() const
{
    return _choices;
}

void MoleculeRGroupsComposition::AttachmentIter::dump(Array<int>& choices) const
{
    choices.copy(_choices);
}

MoleculeRGroupsComposition::Attachments::Attachments(const Array<int>& limits) : _limits(limits), _end(limits, true)
{
}

MoleculeRGroupsComposition::AttachmentIter& MoleculeRGroupsComposition::Attachments::begin()
{
    AutoPtr<AttachmentIter> iterator(new AttachmentIter(_limits, false));
    // The AutoPtr lets go only after the pool has taken the iterator, so a failing add leaks
    // nothing. Every call adds another iterator that lives as long as the range.
    _iterators.add(iterator.get());
    return *iterator.release();
}

const MoleculeRGroupsComposition::AttachmentIter& MoleculeRGroupsComposition::Attachments::end() const
{
    return _end;
}

// ---- R-groups of produced molecules ----

namespace
{

// A copy of a fragment without its attachment points, added to rgroup.
void addFragmentCopy(RGroup& rgroup, BaseMolecule& fragment)
{
    AutoPtr<Molecule> copy(new Molecule());
    copy->clone(fragment, nullptr, nullptr, 0);
    copy->removeAttachmentPoints();
    rgroup.fragments.add(copy.get());
    copy.release();
}

} // namespace

MoleculeRGroupsComposition::MoleculeIter::MoleculeIter(const MoleculeRGroupsComposition& composition,
                                                       const AttachmentIter& attachments)
    : _composition(composition), _attachments(attachments)
{
}

const char* MoleculeRGroupsComposition::MoleculeIter::OPTION(Option option)
{
    switch (option)
    {
    case COMPOSED:
        return "composed";
    case SOURCE:
        return "source";
    case ORDERED:
        return "ordered";
    }
    throw Error("OPTION(): unknown option %d", static_cast<int>(option));
}

MoleculeRGroups* MoleculeRGroupsComposition::MoleculeIter::modifyRGroups(const char* options) const
{
    // "composed" has no test of its own: it ends in the empty set below, like any unknown word.
    if (options != nullptr && std::strcmp(options, OPTION(SOURCE)) == 0)
        return new SourceRGroups(*this);
    if (options != nullptr && std::strcmp(options, OPTION(ORDERED)) == 0)
        return new OrderedRGroups(*this);
    return new MoleculeRGroups();
}

MoleculeRGroupsComposition::MoleculeIter::SourceRGroups::SourceRGroups(const MoleculeIter& iterator)
{
    const MoleculeRGroupsComposition& composition = iterator._composition;
    POOLED_LOCAL(Array<int>, choices);
    iterator._attachments.dump(choices);

    // `used` holds each chosen fragment once, grouped by source R-group; `uses` counts the R-sites
    // that chose it. Choices {3,1}, {1,0}, {3,1} give two R-groups: the first with one copy of
    // R1's slot 0, the second with two copies of R3's slot 1.
    MultiMap<int, int> used;
    RedBlackMap<Fragment, int> uses;
    for (int i = 0; i < choices.size(); i++)
    {
        Fragment f = composition._fragment_coordinates(i, choices[i]);
        int* count = uses.at2(f);
        if (count != nullptr)
        {
            (*count)++;
            continue;
        }
        used.insert(f.group, f.fragment);
        uses.insert(f, 1);
    }

    const RedBlackSet<int>& groups = used.keys();
    for (int g = groups.begin(); g != groups.end(); g = groups.next(g))
    {
        int source = groups.key(g);
        // Asking for the number after the last one makes getRGroup grow the list, which renumbers
        // the used groups without gaps.
        RGroup& target = getRGroup(getRGroupCount() + 1);
        RGroup& origin = composition._groupSet.getRGroup(source);
        const RedBlackSet<int>& fragments = used.get(source);
        for (int f = fragments.begin(); f != fragments.end(); f = fragments.next(f))
        {
            int slot = fragments.key(f);
            int copies = uses.at(Fragment{source, slot});
            for (int k = 0; k < copies; k++)
                addFragmentCopy(target, *origin.fragments.at(slot));
        }
    }
}

MoleculeRGroupsComposition::MoleculeIter::OrderedRGroups::OrderedRGroups(const MoleculeIter& iterator)
{
    const MoleculeRGroupsComposition& composition = iterator._composition;
    POOLED_LOCAL(Array<int>, choices);
    iterator._attachments.dump(choices);

    // R-sites choosing the same fragment still get an R-group each, with separate copies.
    for (int i = 0; i < choices.size(); i++)
        addFragmentCopy(getRGroup(i + 1), composition._fragment(i, choices[i]));
}

} // namespace tarvic
