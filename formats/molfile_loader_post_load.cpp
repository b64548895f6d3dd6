// MolfileLoader: the step after every connection table. It completes what a
// molfile states only implicitly: R-site attachment orders, hydrogen
// counts, stereo care, stereocentres, allene centres, cis-trans bonds, the
// meaning of the chiral flag and the default R-group occurrence.
#include <cstring>

#include "base/reusable_variables_pool.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"
#include "formats/molfile_loader.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{

// These values are compared with the result of stereocenters.getType and passed to setType, so
// they must agree with the numbering used there.
enum
{
    STEREO_AND = 2,
    STEREO_ABS = 4
};

} // namespace

// The steps depend on each other. Hydrogen groups have to be read before the query hydrogen counts
// are built, and wavy bonds have to be marked before cis_trans.build and _checkBondDirections use
// the two flag arrays.
void MolfileLoader::_postLoad()
{
    _setRSiteAttachmentOrders();

    // A code is the count plus one and 0 means that nothing was given: code 1 sets no hydrogens,
    // code 3 sets two.
    if (_target_plain != nullptr)
        for (int i = 0; i < _atom_count; i++)
            if (_h_count_codes[i] > 0)
                _target_plain->setImplicitH(i, _h_count_codes[i] - 1);

    _readImplicitHydrogenGroups();
    if (_target_query != nullptr)
    {
        _setQueryBondStereoCare();
        _setQueryHydrogenCounts();
    }
    _markEitherDirectedBonds();

    _target->stereocenters.buildFromBonds(stereochemistry_options, _sensible_bond_directions.ptr());
    _target->allene_stereo.buildFromBonds(stereochemistry_options.ignore_errors, _sensible_bond_directions.ptr());

    // Without the chiral flag the absolute centres form one "and" group.
    if (!_chiral_flag)
        for (int i = 0; i < _atom_count; i++)
            if (_target->stereocenters.getType(i) == STEREO_ABS)
                _target->stereocenters.setType(i, STEREO_AND, 1);

    // Runs after the chiral flag pass so that the kinds given by the file win. In the reverse
    // order, a centre the file marks as absolute would be turned into "and" group 1.
    _applyStereoGroups();
    _checkBondDirections();
    _target->cis_trans.build(_either_cis_trans_bonds.ptr());

    // An R-group with fragments and no occurrence text allows one or more.
    MoleculeRGroups& rgroups = _target->rgroups;
    for (int n = 1; n <= rgroups.getRGroupCount(); n++)
    {
        RGroup& rgroup = rgroups.getRGroup(n);
        if (rgroup.fragments.size() > 0 && rgroup.occurrence_ranges.size() == 0)
            rgroup.occurrence_ranges.push(RGroup::packOccurrenceRange(1, 65535));
    }

    _target->has_xyz = true;
}

// Orders set by the file stay only when every order the R-site needs is
// set; otherwise all of them are assigned anew.
void MolfileLoader::_setRSiteAttachmentOrders()
{
    POOLED_LOCAL(Array<int>, neighbors);
    for (int atom = _target->vertexBegin(); atom != _target->vertexEnd(); atom = _target->vertexNext(atom))
    {
        if (!_target->isRSite(atom))
            continue;
        const Vertex& vertex = _target->getVertex(atom);
        int degree = vertex.degree();
        if (degree == 0)
            continue;

        bool missing = false;
        // With three neighbours, orders 0, 1 and 2 must all be set. If just 2 is missing, the
        // other two are dropped as well and all three are assigned anew.
        for (int order = 0; order < degree; order++)
            if (_target->getRSiteAttachmentPointByOrder(atom, order) == -1)
                missing = true;
        if (!missing)
            continue;

        neighbors.clear();
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            neighbors.push(vertex.neiVertex(i));

        // Two neighbours go the other way round from three or more: the lower atom index gets
        // order 0. Neighbours 7 and 4 give 4 order 0 and 7 order 1.
        if (degree == 2)
        {
            int low = neighbors[0] < neighbors[1] ? neighbors[0] : neighbors[1];
            int high = neighbors[0] < neighbors[1] ? neighbors[1] : neighbors[0];
            _target->setRSiteAttachmentOrder(atom, low, 0);
            _target->setRSiteAttachmentOrder(atom, high, 1);
            continue;
        }
        // The larger atom index comes first (_asc_cmp_cb sorts descending).
        if (degree > 2)
            neighbors.qsort(_asc_cmp_cb, nullptr);
        // Neighbours 2, 5 and 9 arrive here as 9, 5, 2 and get orders 0, 1 and 2. A single
        // neighbour gets order 0.
        for (int k = 0; k < neighbors.size(); k++)
            _target->setRSiteAttachmentOrder(atom, neighbors[k], k);
    }
}

// Data groups "MRV_IMPLICIT_H" carry an implicit hydrogen count as
// "IMPL_H<n>" for their first atom; they are used up here.
void MolfileLoader::_readImplicitHydrogenGroups()
{
    MoleculeSGroups& sgroups = _target->sgroups;
    for (int i = sgroups.begin(); i != sgroups.end();)
    {
        // The successor is fetched first because the group may be removed at the end of this pass.
        int next = sgroups.next(i);
        SGroup& sgroup = sgroups.getSGroup(i);
        if (sgroup.type != SGroup::SG_TYPE_DAT)
        {
            i = next;
            continue;
        }
        DataSGroup& dsg = static_cast<DataSGroup&>(sgroup);
        if (dsg.data_name.size() < 14 || strncmp(dsg.data_name.ptr(), "MRV_IMPLICIT_H", 14) != 0)
        {
            i = next;
            continue;
        }

        // The terminating zero is not part of the text, so the scanner must not see it.
        int length = dsg.data.size();
        if (length > 0 && dsg.data.top() == 0)
            length--;
        BufferScanner data(length > 0 ? dsg.data.ptr() : "", length);
        // Passes over the six characters of "IMPL_H" without comparing them; "IMPL_H2" then yields
        // 2.
        data.skip(6);
        int count = data.readInt1();
        // A negative count would be stored and reported as a hydrogen count.
        if (count < 0)
            throw Error("invalid implicit hydrogen count: %d", count);

        if (dsg.atoms.size() == 0)
            throw Error("implicit hydrogen group without an atom");
        int atom = dsg.atoms[0];
        // A count code that is already set wins over the group. A plain molecule takes the count
        // at once, because its loop in _postLoad has already run; for a query it is stored as
        // count plus one for _setQueryHydrogenCounts.
        if (_target_plain != nullptr && _h_count_codes[atom] == 0)
            _target_plain->setImplicitH(atom, count);
        else if (_h_count_codes[atom] == 0)
            _h_count_codes[atom] = count + 1;

        _target->removeSGroup(i);
        i = next;
    }
}

void MolfileLoader::_setQueryBondStereoCare()
{
    for (int e = _target->edgeBegin(); e != _target->edgeEnd(); e = _target->edgeNext(e))
    {
        // The test against _bond_count comes first because it guards the index into the flag
        // array. A bond marked as having either configuration gets no stereo care.
        if (e >= _bond_count || _either_cis_trans_bonds[e] != 0)
            continue;
        const Edge& edge = _target->getEdge(e);
        // Care comes from the bond's own flag or from flags on both of its end atoms; one flagged
        // end is not enough.
        bool care = _stereo_care_bond_flags[e] != 0;
        if (edge.beg < _atom_count && edge.end < _atom_count && _stereo_care_atom_flags[edge.beg] != 0 &&
            _stereo_care_atom_flags[edge.end] != 0)
            care = true;
        if (care && MoleculeCisTrans::isGeomStereoBond(*_target, e, nullptr, true))
            _target_query->setBondStereoCare(e, true);
    }
}

void MolfileLoader::_setQueryHydrogenCounts()
{
    for (int i = 0; i < _atom_count; i++)
    {
        int code = _h_count_codes[i];
        if (code <= 0)
            continue;
        int drawn = 0;
        const Vertex& vertex = _target->getVertex(i);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            if (_target->getAtomNumber(vertex.neiVertex(k)) == 1)
                drawn++;

        // The constraint is on the total, so drawn hydrogen neighbours are added in. With one
        // drawn, code 1 asks for exactly 1 hydrogen and code 3 for at least 1 + 3 - 1 = 3, with
        // 100 as the upper end.
        if (code == 1)
            _andQueryAtom(i, new QueryMolecule::Atom(QueryMolecule::ATOM_TOTAL_H, drawn));
        else
            _andQueryAtom(i, new QueryMolecule::Atom(QueryMolecule::ATOM_TOTAL_H, drawn + code - 1, 100));
    }
}

// A wavy bond that is itself a possible cis-trans bond, or that starts at
// one, leaves that double bond without configuration.
void MolfileLoader::_markEitherDirectedBonds()
{
    for (int i = 0; i < _bond_count; i++)
    {
        if (_target->getBondDirection(i) != BOND_EITHER)
            continue;
        if (MoleculeCisTrans::isGeomStereoBond(*_target, i, nullptr, true))
        {
            _either_cis_trans_bonds[i] = 1;
            _sensible_bond_directions[i] = 1;
            continue;
        }
        const Vertex& vertex = _target->getVertex(_target->getEdge(i).beg);
        // Looks at the beginning atom of the wavy bond, not at its end, and marks each possible
        // cis-trans bond found there. If there is none, this method leaves the direction flag of
        // the wavy bond unset.
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int other = vertex.neiEdge(k);
            if (MoleculeCisTrans::isGeomStereoBond(*_target, other, nullptr, true))
            {
                _either_cis_trans_bonds[other] = 1;
                _sensible_bond_directions[i] = 1;
            }
        }
    }
}

void MolfileLoader::_applyStereoGroups()
{
    for (int i = 0; i < _atom_count; i++)
    {
        if (_stereo_group_kinds[i] <= 0)
            continue;
        // A stereo group needs a centre that buildFromBonds has found. Without one, the entry is
        // skipped when errors are ignored and refused otherwise.
        if (!_target->stereocenters.exists(i))
        {
            if (stereochemistry_options.ignore_errors)
                continue;
            throw Error("stereo type specified for atom #%d, but the bond directions does not say that it is a "
                        "stereocenter",
                        i);
        }
        _target->stereocenters.setType(i, _stereo_group_kinds[i], _stereo_group_numbers[i]);
    }
}

void MolfileLoader::_checkBondDirections()
{
    if (stereochemistry_options.ignore_errors)
        return;
    // Runs over the bonds of the file and refuses the first one whose direction no earlier step
    // has accounted for.
    for (int i = 0; i < _bond_count; i++)
        if (_target->getBondDirection(i) > 0 && _sensible_bond_directions[i] == 0)
            throw Error("direction of bond #%d makes no sense", i);
}

} // namespace tarvic
