// MoleculeRGroupsComposition: the compositions of a Markush molecule (one
// fragment of an allowed R-group chosen at every R-site), walked with an
// odometer-like iterator, the molecule each composition stands for, and the
// R-groups a produced molecule carries.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/multi_map.h"
#include "base/pool.h"
#include "base/red_black_tree.h"
#include "molecule/molecule_rgroups.h"

namespace tarvic
{

class BaseMolecule;
class Molecule;

class MoleculeRGroupsComposition
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule rgroups composition");

    // The choice at an R-site as an R-group number and a fragment slot in
    // that R-group; ordered by R-group, then fragment.
    struct Fragment
    {
        int group;
        int fragment;

        bool operator<(const Fragment& other) const
        {
            if (group != other.group)
                return group < other.group;
            return fragment < other.fragment;
        }
    };

    // One composition: a choice number per R-site, by R-site ordinal.
    // Position 0 changes fastest; starting from all zeros, every composition
    // is visited once and the last has every position at its limit.
    class AttachmentIter
    {
    public:
        // Starts at all zeros; an R-site without fragments leaves nothing
        // to choose, so such an iterator starts ended.
        AttachmentIter(const Array<int>& limits, bool finished);

        AttachmentIter(const AttachmentIter&) = delete;
        AttachmentIter& operator=(const AttachmentIter&) = delete;

        // Two ended iterators are equal, an ended and a running one differ;
        // running ones differ where their choices do.
        bool operator!=(const AttachmentIter& other) const;
        AttachmentIter& operator++();
        // Steps to the next composition; false (and ended) after the last.
        bool next();
        const Array<int>& operator*() const;
        void dump(Array<int>& choices) const;

    private:
        const Array<int>& _limits;
        Array<int> _choices;
        bool _finished;
        int _sites;
    };

    // The range of a composition's iterators: it owns every iterator it
    // hands out and its end iterator.
    class Attachments
    {
    public:
        explicit Attachments(const Array<int>& limits);

        Attachments(const Attachments&) = delete;
        Attachments& operator=(const Attachments&) = delete;

        // A new iterator at the first composition, valid while the range is.
        AttachmentIter& begin();
        const AttachmentIter& end() const;

    private:
        const Array<int>& _limits;
        PtrPool<AttachmentIter> _iterators;
        AttachmentIter _end;
    };

    // The molecule an iterator's current choices stand for, as far as its
    // R-groups go.
    class MoleculeIter
    {
    public:
        enum Option
        {
            COMPOSED = 0, // no R-groups
            SOURCE = 1,   // one R-group per source R-group used
            ORDERED = 2   // one R-group per R-site
        };

        MoleculeIter(const MoleculeRGroupsComposition& composition, const AttachmentIter& attachments);

        // The R-groups for the option word ("composed", "source" or
        // "ordered", case-sensitive; any other text, the empty one and null
        // give none); owned by the caller.
        MoleculeRGroups* modifyRGroups(const char* options) const;

        static const char* OPTION(Option option);

        // The used fragments of each used source R-group, renumbered from 1
        // in ascending source number, one copy per R-site that chose it.
        class SourceRGroups : public MoleculeRGroups
        {
        public:
            explicit SourceRGroups(const MoleculeIter& iterator);
        };

        // R-group i + 1 holds the fragment chosen at R-site i.
        class OrderedRGroups : public MoleculeRGroups
        {
        public:
            explicit OrderedRGroups(const MoleculeIter& iterator);
        };

    private:
        const MoleculeRGroupsComposition& _composition;
        const AttachmentIter& _attachments;
    };

    // The molecule and its R-groups must outlive the composition unchanged.
    explicit MoleculeRGroupsComposition(BaseMolecule& molecule);

    MoleculeRGroupsComposition(const MoleculeRGroupsComposition&) = delete;
    MoleculeRGroupsComposition& operator=(const MoleculeRGroupsComposition&) = delete;

    // The range of compositions, made on first use.
    Attachments& attachments();

    // The Markush molecule with every R-site replaced by its chosen
    // fragment, without R-groups or attachment points. The forms returning
    // a molecule hand it to the caller, and keep none on failure.
    Molecule* decorate(const Array<int>& choices) const;
    void decorate(const Array<int>& choices, Molecule& molecule) const;
    Molecule* decorate(const AttachmentIter& iterator) const;
    void decorate(const AttachmentIter& iterator, Molecule& molecule) const;

    int siteCount() const
    {
        return _siteCount;
    }

    // The largest choice number at each R-site, by ordinal.
    const Array<int>& choiceLimits() const
    {
        return _choiceLimits;
    }

private:
    BaseMolecule& _fragment(int site, int choice) const;
    Fragment _fragment_coordinates(int site, int choice) const;

    BaseMolecule& _molecule;
    MoleculeRGroups& _groupSet;
    Array<int> _choiceLimits;
    Array<int> _groupFragmentCounts;
    MultiMap<int, int> _siteGroups;
    RedBlackMap<int, int> _siteAtoms;
    AutoPtr<Attachments> _range;
    int _siteCount;
    int _groupCount;
};

} // namespace tarvic
