// Molecule automorphism search: chemical callbacks over the graph search, the
// first (constitution-only) search, the final stereo-aware search, and the
// detection of stereo made meaningless by symmetry.
#include "molecule/molecule_automorphism_search.h"

#include <algorithm>

#include "base/cancellation_handler.h"
#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "graph/graph_decomposer.h"
#include "graph/spanning_tree.h"
#include "molecule/molecule.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

namespace
{
    enum
    {
        NUMBER_H = 1,
        NUMBER_C = 6,
        NUMBER_O = 8,
        AROMATIC = 1
    };

    // Gives the and/or group mates of a probed centre their type and group
    // back, on every exit from the probe.
    class GroupMatesRestorer
    {
    public:
        // The mates list is held by reference and may still be empty here: _findInvalidStereo
        // fills it after building this object, and whatever it holds when the scope ends gets the
        // type and group back. The list must therefore outlive the restorer.
        GroupMatesRestorer(MoleculeStereocenters& centres, const Array<int>& mates, int type, int group)
            : _centres(centres), _mates(mates), _type(type), _group(group)
        {
        }
        // The destructor may run while an exception unwinds, where a second one leaving it would
        // end the program. Each setType is caught on its own, so a failure for one mate doesn't
        // keep the rest from being restored.
        ~GroupMatesRestorer()
        {
            for (int i = 0; i < _mates.size(); i++)
            {
                try
                {
                    _centres.setType(_mates[i], _type, _group);
                }
                catch (...)
                {
                }
            }
        }

    private:
        MoleculeStereocenters& _centres;
        const Array<int>& _mates;
        int _type;
        int _group;
    };

    // Puts the caller's ignore mask back on every exit from the detection.
    class IgnoreMaskRestorer
    {
    public:
        // Takes a reference to the pointer itself and remembers where it pointed. The mask's
        // contents are not copied, so entries changed meanwhile in the caller's array stay
        // changed.
        IgnoreMaskRestorer(const int*& slot) : _slot(slot), _saved(slot)
        {
        }
        ~IgnoreMaskRestorer()
        {
            _slot = _saved;
        }

    private:
        const int*& _slot;
        const int* _saved;
    };
} // namespace

// The working arrays are references borrowed from _local_pool, which has to exist before them.
// They carry no usable sizes yet: process() sizes them for the molecule at hand, so one object can
// serve several molecules in turn.
MoleculeAutomorphismSearch::MoleculeAutomorphismSearch()
    : AutomorphismSearch(), _undecided_reads_as(0), _first_orbits(_local_pool.getVacant<Array<int>>()),
      _first_orbits_copy(_local_pool.getVacant<Array<int>>()), _hydrogens(_local_pool.getVacant<Array<int>>()),
      _centre_pair_parity(_local_pool.getVacant<Array<int>>()), _neighbour_counts(_local_pool.getVacant<Array<int>>()),
      _component_of(_local_pool.getVacant<Array<int>>()), _centre_state(_local_pool.getVacant<Array<int>>()),
      _bond_state(_local_pool.getVacant<Array<int>>()), _cage_of(_local_pool.getVacant<Array<int>>()), _probe_centre(-1), _probe_bond(-1), _probe_centre_inverted(false),
      _probe_bond_inverted(false), _probe_atom(-1), _cancellation(nullptr), _identity_accepted(true), _any_cis_trans(false), _molecule(nullptr)
{
    // The callbacks are static functions that get their object back by casting the context
    // pointer, so both contexts must be this object. All searches run by process() share these
    // callbacks; what differs between the searches is the state the callbacks read: the centre and
    // bond states, the probe fields and _undecided_reads_as.
    cb_vertex_cmp = _vertex_cmp;
    cb_edge_rank = _edge_rank;
    cb_check_automorphism = _check_automorphism;
    cb_compare_mapped = _compare_mapped;
    cb_automorphism = _automorphismCallback;
    callback_context = this;
    automorphism_context = this;

    find_invalid_stereocenters = false;
    find_invalid_cis_trans = false;
    canonical_final_search = false;
    unique_unknown_aromatic_h = false;

    // The handler is fetched once, at construction, so one installed later goes unnoticed by this
    // object. It may be null, which _throwIfCancelled takes as no cancellation.
    _cancellation = getCancellationHandler();
}

MoleculeAutomorphismSearch::~MoleculeAutomorphismSearch()
{
}

// The stages depend on each other: the first search gives constitutional orbits, the probes use
// them to settle stereo, what is left undetermined becomes valid, the cis/trans candidates are
// tried against those settled states, and the canonical search runs last with nothing
// undetermined. The molecule is changed during the call (types of group mates, trial parities) and
// put back, so it must not be shared with another thread meanwhile.
void MoleculeAutomorphismSearch::process(Molecule& mol)
{
    _molecule = &mol;
    // Hidden copies (see _hideRepeatedCopies) widen the mask for the call.
    IgnoreMaskRestorer mask_restorer(ignore_mask);
    _initialize(mol);

    if (find_invalid_stereocenters || find_invalid_cis_trans)
        _findInvalidStereoByProbes(mol);

    // A centre still undetermined here had no symmetry inverting it, so it counts as valid. When
    // neither find_invalid flag is set, no orbit test or probe has run and every centre and bond
    // with a parity becomes valid by this step.
    MoleculeStereocenters& centres = mol.stereocenters;
    for (int i = centres.begin(); i != centres.end(); i = centres.next(i))
    {
        int atom = centres.getAtomIndex(i);
        if (_centre_state[atom] == UNDETERMINED)
            _centre_state[atom] = 1;
    }
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.cis_trans.getParity(e) != 0 && _bond_state[e] == UNDETERMINED)
            _bond_state[e] = 1;

    // With the probe fields at -1, _compareStereo sets no atom apart and _automorphismCallback
    // records nothing, so the later searches treat the atoms by their settled stereo alone.
    _probe_centre = -1;
    _probe_bond = -1;
    _probe_atom = -1;

    _findAllPossibleCisTrans(mol);

    if (canonical_final_search)
    {
        profilingTimerStart(final_timer, "mol_auto.final_search");
        _runSearch(mol);
        profilingTimerStop(final_timer);
        _spreadStereoToCopies(mol);
    }
}

// Answers from the states process() left behind. An index outside the array and an atom without a
// stereocentre (state -1) are both reported as not invalid; just state 0 gives true. An
// undetermined state means the answer was asked for before process() had finished, hence the
// error.
bool MoleculeAutomorphismSearch::invalidStereocenter(int atom) const
{
    if (atom < 0 || atom >= _centre_state.size())
        return false;
    int state = _centre_state[atom];
    if (state == UNDETERMINED)
        throw Error("Internal error: stereocenters state must be know here");
    return state == 0;
}

// Works as invalidStereocenter does, on bond states. Bonds from cis_trans_candidates go back to
// state -1 after their trial, so they read as not invalid here; their outcome is whether they
// remain in the candidate list.
bool MoleculeAutomorphismSearch::invalidCisTransBond(int bond) const
{
    if (bond < 0 || bond >= _bond_state.size())
        return false;
    int state = _bond_state[bond];
    if (state == UNDETERMINED)
        throw Error("Internal error: stereocenters state must be know here");
    return state == 0;
}

bool MoleculeAutomorphismSearch::_hasStereo(Molecule& mol)
{
    if (mol.stereocenters.size() > 0)
        return true;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.cis_trans.getParity(e) != 0)
            return true;
    return false;
}

// One base search. The identity on the searched atoms is checked first: an
// item whose atoms no automorphism moves is mapped as under it (see
// _checkMovedAtoms). It keeps every bond order, so only stereo can fail it.
void MoleculeAutomorphismSearch::_runSearch(Molecule& mol)
{
    // Taken anew for each search because _findAllPossibleCisTransOneStep adds trial parities
    // between searches. A stale false would make _checkMovedAtoms skip those bonds.
    _any_cis_trans = mol.cis_trans.count() > 0;
    // Stays true without stereo, since the identity can't change a bond order.
    _identity_accepted = true;
    if (_any_cis_trans || mol.stereocenters.size() > 0)
    {
        POOLED_LOCAL(Array<int>, identity);
        identity.clear_resize(mol.vertexEnd());
        // Atoms outside the search keep -1, the mark for unmapped, so the checks treat them as
        // they do in the mappings found by the search.
        identity.fffill();
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            if (_searched(v))
                identity[v] = v;
        _identity_accepted = _checkWholeMapping(mol, identity);
    }
    AutomorphismSearch::process(mol);
}

// ---- preparation and the first search ----

void MoleculeAutomorphismSearch::_initialize(Molecule& mol)
{
    // The hydrogen and neighbour counts are taken under the caller's mask, before
    // _hideRepeatedCopies widens it. Done the other way round, the hidden copies would be counted
    // as unsearched and get no neighbour counts.
    _probe_atom = -1;
    _calculateHydrogensAndDegree(mol);
    _copy_groups.clear();
    if (canonical_final_search)
        _hideRepeatedCopies(mol);
    _first_orbits.clear_resize(mol.vertexEnd());
    _first_orbits.fffill();
    _getFirstApproximation(mol);
}

// Gives each atom a hydrogen total, implicit plus explicit, so that both spellings of one
// structure compare alike, and counts its searched neighbours. The orbit tests later read a
// neighbour count of 1 as a terminal atom.
void MoleculeAutomorphismSearch::_calculateHydrogensAndDegree(Molecule& mol)
{
    _hydrogens.clear_resize(mol.vertexEnd());
    _hydrogens.zerofill();
    _neighbour_counts.clear_resize(mol.vertexEnd());
    _neighbour_counts.zerofill();

    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        // R-sites, pseudoatoms and template atoms have no valence model to ask, so they start from
        // 0. For the others -1 comes back when the count can't be worked out.
        int h;
        if (mol.isRSite(v) || mol.isPseudoAtom(v) || mol.isTemplateAtom(v))
            h = 0;
        else
            h = mol.getImplicitH_NoThrow(v, -1);

        if (h < 0)
        {
            if (mol.getAtomAromaticity(v) == AROMATIC)
            {
                int number = mol.getAtomNumber(v);
                int charge = mol.getAtomCharge(v);
                // A neutral aromatic carbon is settled by its degree: 3 neighbours leave no
                // hydrogen, 2 leave one, and another degree keeps -1. A carbon with two ring
                // neighbours and an explicit hydrogen has degree 3, starts from 0 and reaches 1 in
                // the loop below, the same total as with the hydrogen implicit. With
                // unique_unknown_aromatic_h, atoms of other kinds start from a number taken from
                // their index (atom 0 gets 101, atom 5 gets 106), above the 100 shared by
                // non-aromatic atoms of unknown count.
                if (number == NUMBER_C && charge == 0)
                {
                    int degree = mol.getVertex(v).degree();
                    h = degree == 3 ? 0 : (degree == 2 ? 1 : -1);
                }
                else if (number == NUMBER_O && charge == 0)
                    h = 0;
                else if (unique_unknown_aromatic_h)
                    h = v + 101;
                else
                    h = mol.getImplicitH(v);
            }
            else
                h = 100;
        }

        if (_searched(v))
        {
            const Vertex& vertex = mol.getVertex(v);
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            {
                int nei = vertex.neiVertex(i);
                // The hydrogen is counted before its own mask entry is looked at, so masking
                // explicit hydrogens out of the search doesn't lose them from their atom's total.
                // Isotopes of hydrogen are not counted: they remain neighbours that tell atoms
                // apart.
                if (mol.getAtomNumber(nei) == NUMBER_H && mol.getAtomIsotope(nei) == 0)
                    h++;
                if (_searched(nei))
                    _neighbour_counts[v]++;
            }
        }
        _hydrogens[v] = h;
    }

    // The component number is the last key of _vertex_cmp. Outside the canonical search it keeps
    // atoms of different components apart, so two identical fragments are not mapped onto each
    // other. For the canonical search it stays -1 everywhere and such fragments compare as equal.
    _component_of.clear_resize(mol.vertexEnd());
    _component_of.fffill();
    if (!canonical_final_search)
    {
        GraphDecomposer decomposer(mol);
        decomposer.decompose();
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            _component_of[v] = decomposer.getComponent(v);
    }
}

// Sets the states used from here on: -1 where there is no stereo, UNDETERMINED where there is. It
// then runs a search in which undetermined reads as absent, so the orbits it stores describe the
// constitution without any stereo.
void MoleculeAutomorphismSearch::_getFirstApproximation(Molecule& mol)
{
    MoleculeStereocenters& centres = mol.stereocenters;

    _centre_state.clear_resize(mol.vertexEnd());
    _centre_state.fffill();
    for (int i = centres.begin(); i != centres.end(); i = centres.next(i))
        _centre_state[centres.getAtomIndex(i)] = UNDETERMINED;

    _bond_state.clear_resize(mol.edgeEnd());
    _bond_state.fffill();
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.cis_trans.getParity(e) != 0)
            _bond_state[e] = UNDETERMINED;

    _centre_pair_parity.clear_resize(mol.edgeEnd());
    _centre_pair_parity.zerofill();

    _undecided_reads_as = 0;
    _probe_centre = -1;
    _probe_bond = -1;
    // The first search must not be steered by orbits of an earlier one: with -1 everywhere the
    // first key of _vertex_cmp ties for all atoms.
    _first_orbits.fffill();

    {
        profilingTimerStart(first_timer, "mol_auto.first_search");
        _runSearch(mol);
        profilingTimerStop(first_timer);
    }

    // From now on _vertex_cmp compares these orbits first, so later searches can split them but
    // not join atoms of different orbits. The pair parities below are read from the same orbits
    // and have to come after them.
    getCanonicallyOrderedOrbits(_first_orbits);
    _findCisTransStereoBondParirties(mol);
}

// Two adjacent stereocentres of one group and type: the bond between them
// carries their relative configuration, found with both ends set apart.
void MoleculeAutomorphismSearch::_findCisTransStereoBondParirties(Molecule& mol)
{
    MoleculeStereocenters& centres = mol.stereocenters;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        if (!centres.exists(edge.beg) || !centres.exists(edge.end))
            continue;
        if (centres.getGroup(edge.beg) != centres.getGroup(edge.end))
            continue;
        if (centres.getType(edge.beg) != centres.getType(edge.end))
            continue;

        // Each end is a neighbour of the other. The value -2 gives the partner a rank that no
        // other neighbour shares, even when several lie in one orbit, and it differs from -1,
        // which _validStereocenterByAtom takes as a missing neighbour. The saved orbits go back
        // before the next bond is examined.
        int saved_beg = _first_orbits[edge.beg];
        int saved_end = _first_orbits[edge.end];
        _first_orbits[edge.beg] = -2;
        _first_orbits[edge.end] = -2;

        int pa = 0, pb = 0;
        // Both centres must be told apart by their neighbours' ranks; otherwise the entry stays 0
        // and the bond ranks by its order. The product doesn't depend on which end comes first:
        // parities 1 and 1 give -1, while 1 and -1 give 1, which _edge_rank turns into 6 and 5.
        if (_validStereocenterByAtom(edge.beg, _first_orbits, &pa) == 1 && _validStereocenterByAtom(edge.end, _first_orbits, &pb) == 1)
            _centre_pair_parity[e] = -pa * pb;

        _first_orbits[edge.beg] = saved_beg;
        _first_orbits[edge.end] = saved_end;
    }
}

// ---- callbacks ----

int MoleculeAutomorphismSearch::_getStereo(int state) const
{
    // One set of states serves all searches through this reading. An undetermined item counts as
    // absent in the first search (_undecided_reads_as is 0) and as valid during the probes (1);
    // states 0 and 1 read as themselves.
    if (state == -1)
        return 0;
    if (state == UNDETERMINED)
        return _undecided_reads_as;
    return state;
}

int MoleculeAutomorphismSearch::_compareStereo(Molecule& mol, int v1, int v2) const
{
    // The probed atom differs from every other, so an automorphism has to leave it in place. What
    // remains to be seen is whether such a symmetry swaps its neighbours in a way that inverts it.
    if (_probe_atom != -1)
    {
        int d = (v1 == _probe_atom ? 1 : 0) - (v2 == _probe_atom ? 1 : 0);
        if (d != 0)
            return d;
    }
    int s1 = _getStereo(_centre_state[v1]);
    int s2 = _getStereo(_centre_state[v2]);
    if (s1 != s2)
        return s1 - s2;
    // The type is asked for only when both atoms read as valid centres. Centres reading as absent
    // tie here whatever their type, as a meaningless centre must not tell atoms apart.
    if (s1 == 1)
        return mol.stereocenters.getType(v1) - mol.stereocenters.getType(v2);
    return 0;
}

// The keys run from coarse to fine, and the first difference decides. Atoms that tie on all of
// them may be exchanged as far as the vertex test goes; bonds and stereo configurations are
// checked later, on the mapping. The fields read here must not change while a search is running,
// or the order would contradict itself.
int MoleculeAutomorphismSearch::_vertex_cmp(Graph& graph, int v1, int v2, const void* context)
{
    const MoleculeAutomorphismSearch& self = *static_cast<const MoleculeAutomorphismSearch*>(context);
    Molecule& mol = static_cast<BaseMolecule&>(graph).asMolecule();

    int d = self._first_orbits[v1] - self._first_orbits[v2];
    if (d != 0)
        return d;

    d = Molecule::matchAtomsCmp(graph, graph, v1, v2, nullptr);
    if (d != 0)
        return d;

    // Fewer hydrogens rank higher.
    if (self._hydrogens[v1] < self._hydrogens[v2])
        return 1;
    if (self._hydrogens[v1] > self._hydrogens[v2])
        return -1;

    // The sign is turned, so a valid centre or the probed atom sorts before an atom that has
    // neither. The direction is part of the canonical order.
    d = self._compareStereo(mol, v1, v2);
    if (d != 0)
        return -d;

    d = (mol.isAtomHighlighted(v1) ? 1 : 0) - (mol.isAtomHighlighted(v2) ? 1 : 0);
    if (d != 0)
        return d;

    return self._component_of[v1] - self._component_of[v2];
}

int MoleculeAutomorphismSearch::_edge_rank(Graph& graph, int edge_idx, const void* context)
{
    const MoleculeAutomorphismSearch& self = *static_cast<const MoleculeAutomorphismSearch*>(context);
    Molecule& mol = static_cast<BaseMolecule&>(graph).asMolecule();
    const Edge& edge = mol.getEdge(edge_idx);

    int r;
    int pair_parity = self._centre_pair_parity[edge_idx];
    // The relative configuration counts just while both centres read as valid. When one of them is
    // probed its state is 0, and the bond falls back to its order; otherwise this rank would
    // forbid the very inversion the probe looks for.
    if (pair_parity != 0 && self._getStereo(self._centre_state[edge.beg]) == 1 && self._getStereo(self._centre_state[edge.end]) == 1)
        r = pair_parity == 1 ? 5 : 6;
    else
        r = mol.getBondOrder(edge_idx);

    // Doubling leaves the lowest bit for the highlight: a plain single bond gives 2 and a
    // highlighted one 3. Pair parities give 10 to 13, above the 8 or 9 of an aromatic bond of
    // order 4.
    return 2 * r + (mol.isBondHighlighted(edge_idx) ? 1 : 0);
}

bool MoleculeAutomorphismSearch::_isCisTransBondMappedRigid(Molecule& mol, int bond, const int* mapping) const
{
    // Carries the parity over with the substituents and compares it with the parity stored on the
    // image bond. A bond without an image counts as kept. The bond's state isn't looked at, which
    // lets the callback use this for a bond being probed, whose state is 0.
    int parity = mol.cis_trans.getParity(bond);
    int mapped = MoleculeCisTrans::applyMapping(parity, mol.cis_trans.getSubstituents(bond), mapping, false);
    int image = Graph::findMappedEdge(mol, mol, bond, mapping);
    if (image < 0)
        return true;
    return mapped == mol.cis_trans.getParity(image);
}

void MoleculeAutomorphismSearch::_poll()
{
    _throwIfCancelled();
}

void MoleculeAutomorphismSearch::_throwIfCancelled() const
{
    // The message goes through "%s", so percent signs in it are not read as formats, and a null
    // message becomes an empty one.
    if (_cancellation != nullptr && _cancellation->isCancelled())
    {
        const char* message = _cancellation->cancelledRequestMessage();
        throw TimeoutException("%s", message != nullptr ? message : "");
    }
}

bool MoleculeAutomorphismSearch::_check_automorphism(Graph& graph, const Array<int>& mapping, const void* context)
{
    const MoleculeAutomorphismSearch& self = *static_cast<const MoleculeAutomorphismSearch*>(context);
    Molecule& mol = static_cast<BaseMolecule&>(graph).asMolecule();

    self._throwIfCancelled();

    // Without a list of moved atoms the whole mapping is checked. With one, the items away from
    // the moved atoms are answered by _identity_accepted: if the identity already fails on the
    // stereo, each such mapping is refused too.
    const Array<int>* moved = self._movedVertices();
    if (moved == nullptr)
        return self._checkWholeMapping(mol, mapping);
    return self._identity_accepted && self._checkMovedAtoms(mol, mapping, *moved);
}

// Every bond, cis/trans bond and stereocentre under the mapping.
bool MoleculeAutomorphismSearch::_checkWholeMapping(Molecule& mol, const Array<int>& mapping) const
{
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (!_keepsBondOrder(mol, e, mapping))
            return false;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (!_keepsCisTrans(mol, e, mapping))
            return false;
    return _checkStereocentersAutomorphism(mol, mapping);
}

// The check of a mapping that moves only the given atoms: an item none of
// whose atoms moves is mapped as under the identity, which
// _identity_accepted has answered for the search. Bonds at the moved atoms,
// cis/trans bonds at them or at their neighbours (their substituents are
// the neighbours of their ends), and the stereocentres when one of them or
// a neighbour is a centre.
bool MoleculeAutomorphismSearch::_checkMovedAtoms(Molecule& mol, const Array<int>& mapping, const Array<int>& moved) const
{
    MoleculeStereocenters& centres = mol.stereocenters;
    bool centre_touched = false;
    for (int i = 0; i < moved.size(); i++)
    {
        // Each bond of v is met here. For cis/trans bonds the walk goes one step further, to the
        // bonds of the neighbours: a moved atom may be a substituent of a double bond whose two
        // ends both stay in place, and the exchange of two substituents is what turns such a
        // parity over.
        int v = moved[i];
        if (centres.size() > 0 && centres.exists(v))
            centre_touched = true;
        const Vertex& vertex = mol.getVertex(v);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            if (!_keepsBondOrder(mol, vertex.neiEdge(k), mapping))
                return false;
            int x = vertex.neiVertex(k);
            if (centres.size() > 0 && centres.exists(x))
                centre_touched = true;
            if (!_any_cis_trans)
                continue;
            // The neighbour's bonds include the one to v.
            const Vertex& neighbour = mol.getVertex(x);
            for (int j = neighbour.neiBegin(); j != neighbour.neiEnd(); j = neighbour.neiNext(j))
                if (!_keepsCisTrans(mol, neighbour.neiEdge(j), mapping))
                    return false;
        }
    }
    // Once one centre is touched, all centres are checked under the mapping; there is no partial
    // test for them, since members of an and/or group depend on each other.
    return !centre_touched || _checkStereocentersAutomorphism(mol, mapping);
}

// A bond with an unmapped end has nothing to be compared with and passes. For a mapped bond the
// graph search must already have made sure that the images are bonded, so a missing image is an
// internal error, not a refusal.
bool MoleculeAutomorphismSearch::_keepsBondOrder(Molecule& mol, int e, const Array<int>& mapping) const
{
    const Edge& edge = mol.getEdge(e);
    int beg = mapping[edge.beg];
    int end = mapping[edge.end];
    if (beg < 0 || end < 0)
        return true;
    int image = mol.findEdgeIndex(beg, end);
    if (image < 0)
        throw Error("internal error: this should be checked in AutomorphismSearch");
    return mol.getBondOrder(e) == mol.getBondOrder(image);
}

bool MoleculeAutomorphismSearch::_keepsCisTrans(Molecule& mol, int e, const Array<int>& mapping) const
{
    // A bond that is invalid or being probed reads as 0 and passes without a look at its parity.
    // That is what lets a probe find symmetries that invert the bond; _automorphismCallback then
    // records the inversion.
    if (mol.cis_trans.getParity(e) == 0 || _getStereo(_bond_state[e]) != 1)
        return true;
    const Edge& edge = mol.getEdge(e);
    if (mapping[edge.beg] < 0 || mapping[edge.end] < 0)
        return true;
    return _isCisTransBondMappedRigid(mol, e, mapping.ptr());
}

bool MoleculeAutomorphismSearch::_checkStereocentersAutomorphism(Molecule& mol, const Array<int>& mapping) const
{
    MoleculeStereocenters& centres = mol.stereocenters;
    if (centres.size() == 0)
        return true;

    // The filter follows _getStereo: when undetermined centres read as valid, just those with
    // state 0 are left out; otherwise only those with state 1 take part. The two must stay in
    // step, or the atom comparison and this check would use different sets of centres.
    Filter filter;
    if (_undecided_reads_as == 1)
        filter.init(_centre_state.ptr(), Filter::NEQ, 0);
    else
        filter.init(_centre_state.ptr(), Filter::EQ, 1);

    if (!MoleculeStereocenters::checkSub(centres, centres, mapping.ptr(), false, &filter))
        return false;

    // Both the mapping and its inverse have to pass, so neither side may hold a centre that the
    // other lacks. Unmapped atoms are skipped when inverting and stay -1 in the inverse.
    POOLED_LOCAL(Array<int>, inverse);
    inverse.clear_resize(mapping.size());
    inverse.fffill();
    for (int i = 0; i < mapping.size(); i++)
        if (mapping[i] >= 0)
            inverse[mapping[i]] = i;

    return MoleculeStereocenters::checkSub(centres, centres, inverse.ptr(), false, &filter);
}

// Here inv_mapping gives an atom's position in the labelling. The result is one row of the
// adjacency table in labelling order, whatever order the bonds are stored in. Neighbours outside
// the labelling are dropped, and since positions are distinct the sort has no ties.
void MoleculeAutomorphismSearch::_getSortedNei(Graph& graph, int v, Array<EdgeInfo>& sorted, const Array<int>& inv_mapping) const
{
    sorted.clear();
    const Vertex& vertex = graph.getVertex(v);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int nei = vertex.neiVertex(i);
        if (inv_mapping[nei] < 0)
            continue;
        EdgeInfo& info = sorted.push();
        info.nei_rank = inv_mapping[nei];
        info.edge = vertex.neiEdge(i);
    }
    std::sort(sorted.ptr(), sorted.ptr() + sorted.size(), [](const EdgeInfo& a, const EdgeInfo& b) { return a.nei_rank < b.nei_rank; });
}

int MoleculeAutomorphismSearch::_getMappedBondOrderAndParity(Molecule& mol, int edge, const Array<int>& inv_mapping) const
{
    int order = mol.getBondOrder(edge);
    int parity = mol.cis_trans.getParity(edge);
    if (parity == 0 || _getStereo(_bond_state[edge]) != 1)
        return order;
    // The parity is expressed through labelling positions, not atom indices, so it compares
    // between labellings. A double bond with an active parity gives 200 plus that parity, against
    // 2 for a plain one, so the two can't be confused.
    return 100 * order + MoleculeCisTrans::applyMapping(parity, mol.cis_trans.getSubstituents(edge), inv_mapping.ptr(), true);
}

// Compares two labellings (position to atom) as adjacency tables, row by row: number of
// neighbours, then their positions, then bond codes, and last the stereocentres. The first
// difference decides the sign: neighbour positions 0, 2 against 0, 3 give -1. A result of 0 means
// that both labellings describe the same structure, stereo included.
int MoleculeAutomorphismSearch::_compare_mapped(Graph& graph, const Array<int>& mapping1, const Array<int>& mapping2, const void* context)
{
    const MoleculeAutomorphismSearch& self = *static_cast<const MoleculeAutomorphismSearch*>(context);
    Molecule& mol = static_cast<BaseMolecule&>(graph).asMolecule();

    POOLED_LOCAL(Array<int>, inv1);
    POOLED_LOCAL(Array<int>, inv2);
    inv1.clear_resize(mol.vertexEnd());
    inv1.fffill();
    inv2.clear_resize(mol.vertexEnd());
    inv2.fffill();
    for (int i = 0; i < mapping1.size(); i++)
        inv1[mapping1[i]] = i;
    for (int i = 0; i < mapping2.size(); i++)
        inv2[mapping2[i]] = i;

    POOLED_LOCAL(Array<EdgeInfo>, nei1);
    POOLED_LOCAL(Array<EdgeInfo>, nei2);

    int rows = std::min(mapping1.size(), mapping2.size());
    for (int i = 0; i < rows; i++)
    {
        self._getSortedNei(graph, mapping1[i], nei1, inv1);
        self._getSortedNei(graph, mapping2[i], nei2, inv2);
        if (nei1.size() != nei2.size())
            return nei1.size() > nei2.size() ? 1 : -1;

        for (int j = 0; j < nei1.size(); j++)
        {
            if (nei1[j].nei_rank != nei2[j].nei_rank)
                return nei1[j].nei_rank > nei2[j].nei_rank ? 1 : -1;
            int code1 = self._getMappedBondOrderAndParity(mol, nei1[j].edge, inv1);
            int code2 = self._getMappedBondOrderAndParity(mol, nei2[j].edge, inv2);
            if (code1 != code2)
                return code1 > code2 ? 1 : -1;
        }
    }

    return self._compareMappedStereocenters(mol, mapping1, mapping2, inv1, inv2);
}

int MoleculeAutomorphismSearch::_compareMappedStereocenters(Molecule& mol, const Array<int>& mapping1, const Array<int>& mapping2,
                                                            const Array<int>& inv_mapping1, const Array<int>& inv_mapping2) const
{
    MoleculeStereocenters& centres = mol.stereocenters;
    if (centres.size() == 0)
        return 0;

    // A slot is 2 * group for an and-group and 2 * group + 1 for an or-group, so equal numbers of
    // the two kinds don't collide. With a largest group of 3 there are 8 slots, and or-group 3
    // takes the last one, 7.
    int max_group = 0;
    for (int i = centres.begin(); i != centres.end(); i = centres.next(i))
        max_group = std::max(max_group, centres.getGroup(centres.getAtomIndex(i)));
    int slots = 2 * max_group + 2;

    POOLED_LOCAL(Array<int>, first1);
    POOLED_LOCAL(Array<int>, first2);
    POOLED_LOCAL(Array<int>, flip1);
    POOLED_LOCAL(Array<int>, flip2);
    first1.clear_resize(slots);
    first1.fffill();
    first2.clear_resize(slots);
    first2.fffill();
    flip1.clear_resize(slots);
    flip1.fffill();
    flip2.clear_resize(slots);
    flip2.fffill();

    // Copies the centre's pyramid as positions of the labelling; true when
    // they keep the stored configuration.
    auto rigid_in = [&](int atom, const Array<int>& inv, int& count) {
        int copy[4];
        const int* pyramid = centres.getPyramid(atom);
        count = 0;
        for (int k = 0; k < 4; k++)
        {
            // Neighbours outside the labelling count as missing. Fewer than three left define no
            // configuration, and the centre reads as kept. With exactly three, the gap is moved to
            // the end first, so the loop over count maps the three real neighbours and doesn't use
            // -1 as an index.
            copy[k] = pyramid[k];
            if (copy[k] >= 0 && inv[copy[k]] < 0)
                copy[k] = -1;
            if (copy[k] >= 0)
                count++;
        }
        if (count < 3)
            return true;
        if (count == 3)
            MoleculeStereocenters::moveImplicitHydrogenToEnd(copy);
        for (int k = 0; k < count; k++)
            copy[k] = inv[copy[k]];
        return MoleculeStereocenters::isPyramidMappingRigid(copy);
    };

    int rows = std::min(mapping1.size(), mapping2.size());
    for (int i = 0; i < rows; i++)
    {
        int a = mapping1[i];
        int b = mapping2[i];
        // Centres reading as absent take type 0 and are passed over, like those without a definite
        // configuration. Atoms at one position should already tie in _vertex_cmp, which compares
        // state and type, so a difference in type is an internal error.
        int ta = _getStereo(_centre_state[a]) == 0 ? 0 : centres.getType(a);
        int tb = _getStereo(_centre_state[b]) == 0 ? 0 : centres.getType(b);
        if (ta != tb)
            throw Error("internal: stereocenter types mismatch");
        if (ta <= MoleculeStereocenters::STEREO_ANY)
            continue;

        int na, nb;
        bool ra = rigid_in(a, inv_mapping1, na);
        bool rb = rigid_in(b, inv_mapping2, nb);
        if (na != nb)
            throw Error("internal: stereocenter sizes mismatch");

        // In an and/or group only the relative configuration counts, so every member is read
        // against the group's first one. A group reading inverted, kept becomes kept, inverted,
        // the same as a group that read kept, inverted at once: two labellings that differ by
        // inverting the whole group tie here.
        bool grouped = ta == MoleculeStereocenters::STEREO_AND || ta == MoleculeStereocenters::STEREO_OR;
        int ga = 0, gb = 0;
        if (grouped)
        {
            int extra = ta == MoleculeStereocenters::STEREO_AND ? 0 : 1;
            ga = 2 * centres.getGroup(a) + extra;
            gb = 2 * centres.getGroup(b) + extra;
            // The first centre of a group in labelling order reads rigid;
            // the others read relative to it.
            if (flip1[ga] == -1)
                flip1[ga] = ra ? 0 : 1;
            if (flip2[gb] == -1)
                flip2[gb] = rb ? 0 : 1;
            if (flip1[ga] == 1)
                ra = !ra;
            if (flip2[gb] == 1)
                rb = !rb;
        }

        if (ra && !rb)
            return 1;
        if (rb && !ra)
            return -1;

        if (grouped)
        {
            // Groups are compared by the position of their first centre, not by number, so the
            // numbers themselves have no influence. A group first met at position 4 in both
            // labellings ties whatever it is called, while 4 against 6 gives -2.
            if (first1[ga] == -1)
                first1[ga] = i;
            if (first2[gb] == -1)
                first2[gb] = i;
            if (first1[ga] != first2[gb])
                return first1[ga] - first2[gb];
        }
    }
    return 0;
}

// Tells whether the automorphism keeps the centre's configuration. It says yes where the question
// doesn't arise: the atom or too many of its neighbours are unmapped, or its type ranks below
// STEREO_AND. The centre's state isn't consulted, so this works on the probed centre, which the
// checks in the search leave out.
bool MoleculeAutomorphismSearch::_isStereocenterMappedRigid(MoleculeStereocenters& centres, int pos, const int* mapping)
{
    int atom = centres.getAtomIndex(pos);
    if (mapping[atom] < 0)
        return true;
    const int* pyramid = centres.getPyramid(atom);
    int mapped = 0;
    for (int k = 0; k < 4; k++)
        if (pyramid[k] >= 0 && mapping[pyramid[k]] >= 0)
            mapped++;
    if (mapped < 3)
        return true;
    int type = centres.getType(atom);
    if (type < MoleculeStereocenters::STEREO_AND)
        return true;
    if (centres.getType(mapping[atom]) != type)
        throw Error("internal: stereocenter types mismatch");

    int pyramid_mapping[4];
    MoleculeStereocenters::getPyramidMapping(centres, centres, atom, mapping, pyramid_mapping, false);
    return MoleculeStereocenters::isPyramidMappingRigid(pyramid_mapping);
}

void MoleculeAutomorphismSearch::_automorphismCallback(const int* automorphism, void* context)
{
    // Called for the automorphisms the search reports. The flags are raised here but not lowered,
    // so one inverting automorphism is enough, whatever follows it. The caller must clear the flag
    // before the search of each probe.
    MoleculeAutomorphismSearch& self = *static_cast<MoleculeAutomorphismSearch*>(context);
    Molecule& mol = *self._molecule;

    if (self._probe_centre != -1 && !_isStereocenterMappedRigid(mol.stereocenters, self._probe_centre, automorphism))
        self._probe_centre_inverted = true;
    if (self._probe_bond != -1 && !self._isCisTransBondMappedRigid(mol, self._probe_bond, automorphism))
        self._probe_bond_inverted = true;
}

// ---- orbit tests ----

int MoleculeAutomorphismSearch::_validStereocenterByAtom(int atom, const Array<int>& ranks, int* parity) const
{
    // Decides a centre from its neighbours' ranks: 0 is meaningless, 1 is valid, 2 is undecided.
    // Distinct ranks make it valid. Two equal ranks on terminal atoms make it meaningless, since
    // exchanging those atoms touches nothing else. Equal ranks on larger branches stay undecided,
    // as stereo inside the branches may still tell them apart.
    MoleculeStereocenters& centres = _molecule->stereocenters;
    if (!centres.exists(atom))
        return 2;

    const int* pyramid = centres.getPyramid(atom);
    int rank[4];
    for (int k = 0; k < 4; k++)
        rank[k] = pyramid[k] >= 0 ? ranks[pyramid[k]] : -1;

    bool undecided = false;
    for (int k = 0; k < 4; k++)
    {
        // Missing neighbours have rank -1 and are not compared, so an implicit hydrogen doesn't
        // count as a repeat.
        if (rank[k] == -1)
            continue;
        bool repeated = false;
        for (int j = 0; j < 4; j++)
            if (j != k && rank[j] == rank[k])
                repeated = true;
        if (!repeated)
            continue;
        if (_neighbour_counts[pyramid[k]] == 1)
            return 0;
        undecided = true;
    }
    if (undecided)
        return 2;

    // The ranks stand in for the pyramid, which makes the parity independent of atom numbering.
    // That works only with distinct ranks, so it is computed after the repeats have been excluded;
    // for the other results *parity is left as it was.
    if (parity != nullptr)
        *parity = MoleculeStereocenters::isPyramidMappingRigid(rank) ? 1 : -1;
    return 1;
}

int MoleculeAutomorphismSearch::_validStereocenter(int pos, const Array<int>& ranks, int* parity) const
{
    return _validStereocenterByAtom(_molecule->stereocenters.getAtomIndex(pos), ranks, parity);
}

int MoleculeAutomorphismSearch::_validCisTransBond(int bond, const Array<int>& ranks) const
{
    MoleculeCisTrans& cis_trans = _molecule->cis_trans;
    if (cis_trans.getParity(bond) == 0)
        return 2;
    const int* subst = cis_trans.getSubstituents(bond);
    // Substituents 0 and 1 sit at one end of the bond, 2 and 3 at the other. A missing one (-1)
    // can't equal its partner, so that end passes. Two equal terminal substituents at one end give
    // 0, as with two fluorines on one carbon; two equal larger ones, such as two ethyl groups,
    // give 2 and leave the bond to a probe.
    for (int side = 0; side < 4; side += 2)
    {
        int s0 = subst[side];
        int s1 = subst[side + 1];
        if (s0 >= 0 && s1 >= 0 && ranks[s0] == ranks[s1])
            return _neighbour_counts[s0] == 1 ? 0 : 2;
    }
    return 1;
}

// ---- stereo validity by symmetry ----

void MoleculeAutomorphismSearch::_markValidOrInvalidStereo(bool mark_valid, const Array<int>& ranks, bool* changed)
{
    // One call writes a single kind of verdict, valid or invalid, as mark_valid says; undecided
    // items keep their state. The verdicts come from the ranks and not from the states, so the
    // order in which the items are visited doesn't matter.
    Molecule& mol = *_molecule;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        if (mol.cis_trans.getParity(e) == 0)
            continue;
        int v = _validCisTransBond(e, ranks);
        if (v == 2 || (v == 1) != mark_valid || _bond_state[e] == v)
            continue;
        _bond_state[e] = v;
        if (changed != nullptr)
            *changed = true;
    }

    MoleculeStereocenters& centres = mol.stereocenters;
    for (int i = centres.begin(); i != centres.end(); i = centres.next(i))
    {
        int atom = centres.getAtomIndex(i);
        int v = _validStereocenter(i, ranks, nullptr);
        if (v == 2 || (v == 1) != mark_valid || _centre_state[atom] == v)
            continue;
        _centre_state[atom] = v;
        if (changed != nullptr)
            *changed = true;
    }
}

namespace
{
    // Whether atoms a and b (not bonded to each other) are joined by three
    // paths of ring bonds that share no atom besides a and b: the two
    // bridgeheads of a bridged bicycle. A unit-capacity flow over the atoms,
    // each split into an entry and an exit node; three breadth-first
    // augmentations at most.
    class BridgeFlow
    {
    public:
        BridgeFlow(BaseMolecule& mol, const Array<int>& ring_bond)
        {
            // Atom v becomes node 2 * v for entering and 2 * v + 1 for leaving, joined by an arc
            // of capacity 1, so at most one path can pass through an atom. A ring bond runs from
            // the exit of one end to the entry of the other, in both directions.
            int nodes = 2 * mol.vertexEnd();
            _first.clear_resize(nodes);
            _first.fffill();
            _arcs.clear();
            for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
                _addArc(2 * v, 2 * v + 1);
            for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            {
                if (!ring_bond[e])
                    continue;
                const Edge& edge = mol.getEdge(e);
                _addArc(2 * edge.beg + 1, 2 * edge.end);
                _addArc(2 * edge.end + 1, 2 * edge.beg);
            }
            _parent_arc.clear_resize(nodes);
        }

        bool threeDisjointPaths(int a, int b)
        {
            // The arcs are shared by the queries and still hold the flow of the previous pair, so
            // they are cleared first. Starting at the exit of a and ending at the entry of b keeps
            // those two atoms' own capacity of 1 from limiting the paths: atoms 2 and 5 give nodes
            // 5 and 10. The bridgeheads of norbornane pass all three rounds, while opposite atoms
            // of a cyclohexane ring fail in the third.
            for (int i = 0; i < _arcs.size(); i++)
                _arcs[i].flow = 0;
            int source = 2 * a + 1;
            int sink = 2 * b;
            for (int found = 0; found < 3; found++)
                if (!_augment(source, sink))
                    return false;
            return true;
        }

    private:
        struct Arc
        {
            int to;
            int next;
            int capacity;
            int flow;
        };

        // An arc and its residual twin at the next position.
        void _addArc(int from, int to)
        {
            // The forward arc has to be filled and linked before the second push, which may move
            // the array and leave this reference dangling. Arcs are pushed in pairs from an even
            // index, so the twin of arc i is i ^ 1; pushing a lone arc would break that pairing.
            Arc& forward = _arcs.push();
            forward.to = to;
            forward.next = _first[from];
            forward.capacity = 1;
            forward.flow = 0;
            _first[from] = _arcs.size() - 1;
            Arc& backward = _arcs.push();
            backward.to = from;
            backward.next = _first[to];
            backward.capacity = 0;
            backward.flow = 0;
            _first[to] = _arcs.size() - 1;
        }

        bool _augment(int source, int sink)
        {
            // In _parent_arc, -1 means not reached and -2 marks the source; other values are the
            // arc a node was reached by. The search stops once the sink has a parent.
            _parent_arc.fffill();
            _queue.clear();
            _queue.push(source);
            _parent_arc[source] = -2;
            for (int head = 0; head < _queue.size() && _parent_arc[sink] == -1; head++)
            {
                int node = _queue[head];
                for (int i = _first[node]; i != -1; i = _arcs[i].next)
                {
                    const Arc& arc = _arcs[i];
                    if (arc.flow >= arc.capacity || _parent_arc[arc.to] != -1)
                        continue;
                    _parent_arc[arc.to] = i;
                    _queue.push(arc.to);
                }
            }
            if (_parent_arc[sink] == -1)
                return false;
            for (int node = sink; node != source;)
            {
                // Walks back from the sink, and the twin's target is the node the arc came from.
                // Taking one from the twin's flow brings it to -1, below its capacity of 0, so a
                // later round can undo this step and reroute an earlier path.
                int i = _parent_arc[node];
                _arcs[i].flow++;
                _arcs[i ^ 1].flow--;
                node = _arcs[i ^ 1].to;
            }
            return true;
        }

        Array<int> _first;
        Array<Arc> _arcs;
        Array<int> _parent_arc;
        Array<int> _queue;
    };
} // namespace

// Cages: bridgehead centres whose configurations the rings lock together.
// Two undetermined centres, each with at least three ring bonds, not bonded
// to each other, and joined by three bridges of ring atoms, cannot be
// inverted one without the other (the ring would have to pass through the
// cage); cis and trans forms exist only where a bond joins the two, as in a
// fused ring system. Such centres are probed together: a centre of a cage is
// meaningless when a symmetry inverts it while the other centres of its cage
// follow. Undetermined centres outside cages, even where they share a ring
// system, are probed on their own, which keeps the relative configuration
// of 1,4-disubstituted rings.
void MoleculeAutomorphismSearch::_findCages(Molecule& mol)
{
    // The value -1 means no cage. Only undetermined centres are considered, so the orbit verdicts
    // must be in the states before this runs.
    _cage_of.clear_resize(mol.vertexEnd());
    _cage_of.fffill();

    // A cage needs two undetermined centres; without them the ring bonds
    // are not looked for.
    MoleculeStereocenters& centres = mol.stereocenters;
    int undetermined = 0;
    for (int i = centres.begin(); i != centres.end() && undetermined < 2; i = centres.next(i))
        if (_centre_state[centres.getAtomIndex(i)] == UNDETERMINED)
            undetermined++;
    if (undetermined < 2)
        return;

    POOLED_LOCAL(Array<int>, ring_bond);
    ring_bond.clear_resize(mol.edgeEnd());
    ring_bond.zerofill();
    SpanningTree tree(mol, nullptr, nullptr);
    tree.markAllEdgesInCycles(ring_bond.ptr(), 1);

    POOLED_LOCAL(Array<int>, bridgeheads);
    for (int i = centres.begin(); i != centres.end(); i = centres.next(i))
    {
        int atom = centres.getAtomIndex(i);
        if (_centre_state[atom] != UNDETERMINED)
            continue;
        int ring_bonds = 0;
        const Vertex& vertex = mol.getVertex(atom);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            if (ring_bond[vertex.neiEdge(k)])
                ring_bonds++;
        if (ring_bonds >= 3)
            bridgeheads.push(atom);
    }
    if (bridgeheads.size() < 2)
        return;

    BridgeFlow flow(mol, ring_bond);
    for (int i = 0; i < bridgeheads.size(); i++)
        for (int j = i + 1; j < bridgeheads.size(); j++)
        {
            int a = bridgeheads[i];
            int b = bridgeheads[j];
            if (mol.findEdgeIndex(a, b) >= 0 || !flow.threeDisjointPaths(a, b))
                continue;
            // Joins the two cages (an atom's cage is named by its first atom).
            int cage_a = _cage_of[a] >= 0 ? _cage_of[a] : a;
            int cage_b = _cage_of[b] >= 0 ? _cage_of[b] : b;
            _cage_of[a] = cage_a;
            _cage_of[b] = cage_b;
            if (cage_a == cage_b)
                continue;
            // Two cages that turn out to share an atom become one: with cages 4 and 7 joined, each
            // bridgehead marked 7 is marked 4. Relabelling all of them matters because
            // _findInvalidStereo finds cage mates by comparing this number.
            int keep = std::min(cage_a, cage_b);
            int drop = std::max(cage_a, cage_b);
            for (int k = 0; k < bridgeheads.size(); k++)
                if (_cage_of[bridgeheads[k]] == drop)
                    _cage_of[bridgeheads[k]] = keep;
        }
}

// The items of all components lie in two flat arrays, threaded into one list per component; -1
// ends a list and marks an empty one. reset must be called with the number of components before
// anything is appended.
void MoleculeAutomorphismSearch::ComponentChains::reset(int count)
{
    first.clear_resize(count);
    first.fffill();
    last.clear_resize(count);
    last.fffill();
    next.clear();
    values.clear();
}

void MoleculeAutomorphismSearch::ComponentChains::append(int component, int value)
{
    // Appends at the tail, so a component's items keep the order they were given in. Values for
    // components 0, 1, 0 leave first as 0, 1, last as 2, 1 and next as 2, -1, -1.
    int k = values.size();
    values.push(value);
    next.push(-1);
    if (last[component] == -1)
        first[component] = k;
    else
        next[last[component]] = k;
    last[component] = k;
}

void MoleculeAutomorphismSearch::ComponentItems::collect(Molecule& mol, const GraphDecomposer& decomposer, int count)
{
    atoms.reset(count);
    centres.reset(count);
    bonds.reset(count);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        atoms.append(decomposer.getComponent(v), v);
    // Centres are stored as iteration positions and not as atoms, because the probes need the
    // position for _probe_centre. For a bond one end is enough to find its component, as both ends
    // lie in the same one.
    MoleculeStereocenters& stereocenters = mol.stereocenters;
    for (int i = stereocenters.begin(); i != stereocenters.end(); i = stereocenters.next(i))
        centres.append(decomposer.getComponent(stereocenters.getAtomIndex(i)), i);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.cis_trans.getParity(e) != 0)
            bonds.append(decomposer.getComponent(mol.getEdge(e).beg), e);
}

// Settles what the orbits can decide, then probes the rest one component at a time. While a
// component is probed the others are masked out, so their size and symmetry don't enter its
// searches.
void MoleculeAutomorphismSearch::_findInvalidStereoByProbes(Molecule& mol)
{
    _markValidOrInvalidStereo(true, _first_orbits, nullptr);
    _markValidOrInvalidStereo(false, _first_orbits, nullptr);
    // The orbits settle most molecules' stereo: then no pass would find an
    // item to probe.
    if (!_anyUndetermined(mol))
        return;
    _findCages(mol);

    GraphDecomposer decomposer(mol);
    int count = decomposer.decompose();

    // Per component, in the orders the passes take them: its atoms, its
    // stereocentres (iteration positions) and its bonds with a parity. Only
    // a component that holds an undetermined item is probed: the passes of
    // the others would find nothing to probe.
    ComponentItems items;
    items.collect(mol, decomposer, count);

    // From here ignore_mask points at a pooled local array, so the caller's pointer must be put
    // back on every exit. That pointer is also kept aside, since the mask of each component is
    // built from it.
    IgnoreMaskRestorer restorer(ignore_mask);
    const int* callers_mask = ignore_mask;

    POOLED_LOCAL(Array<int>, component_mask);
    component_mask.clear_resize(mol.vertexEnd());
    component_mask.fill(1);
    ignore_mask = component_mask.ptr();

    for (int c = 0; c < count; c++)
    {
        if (!_hasUndeterminedItem(mol, items, c, callers_mask))
            continue;
        for (int k = items.atoms.first[c]; k != -1; k = items.atoms.next[k])
        {
            int v = items.atoms.values[k];
            component_mask[v] = callers_mask != nullptr ? callers_mask[v] : 0;
        }
        // A centre or bond found meaningless stops blocking symmetries, which may make others
        // meaningless in turn, so the pass is repeated. It ends because a pass that asks for
        // another has turned at least one undetermined item into an invalid one.
        while (_findInvalidStereo(mol, items, c))
            ;
        for (int k = items.atoms.first[c]; k != -1; k = items.atoms.next[k])
            component_mask[items.atoms.values[k]] = 1;
    }
}

bool MoleculeAutomorphismSearch::_anyUndetermined(Molecule& mol) const
{
    MoleculeStereocenters& centres = mol.stereocenters;
    for (int i = centres.begin(); i != centres.end(); i = centres.next(i))
        if (_centre_state[centres.getAtomIndex(i)] == UNDETERMINED)
            return true;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (_bond_state[e] == UNDETERMINED)
            return true;
    return false;
}

// Whether the component has a stereocentre or a bond with a parity that the
// probe passes would take: undetermined, and searched under the caller's
// ignore mask.
bool MoleculeAutomorphismSearch::_hasUndeterminedItem(Molecule& mol, const ComponentItems& items, int c,
                                                       const int* callers_mask) const
{
    MoleculeStereocenters& centres = mol.stereocenters;
    // Asks the caller's mask directly: ignore_mask is the component mask at this point, and it
    // still hides the whole component until the check has passed.
    auto searched = [callers_mask](int v) { return callers_mask == nullptr || callers_mask[v] == 0; };
    for (int k = items.centres.first[c]; k != -1; k = items.centres.next[k])
    {
        int atom = centres.getAtomIndex(items.centres.values[k]);
        if (searched(atom) && _centre_state[atom] == UNDETERMINED)
            return true;
    }
    for (int k = items.bonds.first[c]; k != -1; k = items.bonds.next[k])
    {
        int e = items.bonds.values[k];
        const Edge& edge = mol.getEdge(e);
        if (_bond_state[e] == UNDETERMINED && searched(edge.beg) && searched(edge.end))
            return true;
    }
    return false;
}

bool MoleculeAutomorphismSearch::_findInvalidStereo(Molecule& mol, const ComponentItems& items, int c)
{
    MoleculeStereocenters& centres = mol.stereocenters;
    bool changed = false;

    // The undetermined items other than the probed one read as valid, so a symmetry counts against
    // the probed item only when it keeps the rest.
    _undecided_reads_as = 1;
    _probe_bond = -1;

    POOLED_LOCAL(Array<int>, invalid);
    POOLED_LOCAL(Array<int>, mates);
    POOLED_LOCAL(Array<int>, cage_mates);

    for (int k = items.centres.first[c]; k != -1; k = items.centres.next[k])
    {
        int i = items.centres.values[k];
        int atom = centres.getAtomIndex(i);
        if (!_searched(atom) || _centre_state[atom] != UNDETERMINED)
            continue;

        // State 0 stops the checks from refusing mappings that invert this centre; the callback
        // then notes whether one of them does. _probe_centre is the iteration position, while
        // _probe_atom is the atom that has to stay in place.
        _centre_state[atom] = 0;
        _probe_centre = i;
        _probe_atom = atom;
        _probe_centre_inverted = false;

        // The other undetermined centres of the centre's cage follow it.
        cage_mates.clear();
        if (_cage_of[atom] >= 0)
            for (int j = centres.begin(); j != centres.end(); j = centres.next(j))
            {
                int other = centres.getAtomIndex(j);
                if (other != atom && _cage_of[other] == _cage_of[atom] && _centre_state[other] == UNDETERMINED)
                {
                    cage_mates.push(other);
                    _centre_state[other] = 0;
                }
            }

        // As members of the group, the mates could also be kept by inverting them all together.
        // For this search they are made absolute, so each has to keep its own configuration while
        // the probed centre is inverted. A mate is put on the list before its type changes, so an
        // error in between still restores it.
        int type = centres.getType(atom);
        int group = centres.getGroup(atom);
        mates.clear();
        {
            GroupMatesRestorer restorer(centres, mates, type, group);
            if (type == MoleculeStereocenters::STEREO_AND || type == MoleculeStereocenters::STEREO_OR)
            {
                for (int j = centres.begin(); j != centres.end(); j = centres.next(j))
                {
                    int other = centres.getAtomIndex(j);
                    if (other == atom || centres.getType(other) != type || centres.getGroup(other) != group)
                        continue;
                    mates.push(other);
                    centres.setType(other, MoleculeStereocenters::STEREO_ABS, -1);
                }
            }
            _runSearch(mol);
        }
        // The mates were taken because they were undetermined, so that is the state they go back
        // to; the verdict of this probe concerns the probed centre alone, and each mate gets a
        // probe of its own.
        for (int k = 0; k < cage_mates.size(); k++)
            _centre_state[cage_mates[k]] = UNDETERMINED;

        // A centre that was inverted keeps state 0, so the remaining probes of this pass already
        // treat it as meaningless. One that wasn't inverted returns to undetermined and may be
        // probed again in the next pass.
        if (_probe_centre_inverted)
            invalid.push(atom);
        else
            _centre_state[atom] = UNDETERMINED;
    }

    for (int k = 0; k < invalid.size(); k++)
    {
        _centre_state[invalid[k]] = 0;
        changed = true;
    }
    // The centre probe has to be switched off before the bond probes, or the callback would go on
    // testing the last centre in their searches.
    _probe_centre = -1;
    _probe_atom = -1;

    POOLED_LOCAL(Array<int>, bonds);
    bonds.clear();
    for (int k = items.bonds.first[c]; k != -1; k = items.bonds.next[k])
        bonds.push(items.bonds.values[k]);
    if (_findInvalidStereoCisTrans(mol, bonds))
        changed = true;
    return changed;
}

// The cis/trans probe pass over the given bonds, in their order.
bool MoleculeAutomorphismSearch::_findInvalidStereoCisTrans(Molecule& mol, const Array<int>& bonds)
{
    bool changed = false;
    // Set here as well because _findAllPossibleCisTransOneStep calls this directly, without a
    // centre pass before it.
    _undecided_reads_as = 1;

    POOLED_LOCAL(Array<int>, invalid);
    for (int k = 0; k < bonds.size(); k++)
    {
        int e = bonds[k];
        if (_bond_state[e] != UNDETERMINED || mol.cis_trans.getParity(e) == 0)
            continue;
        const Edge& edge = mol.getEdge(e);
        if (!_searched(edge.beg) || !_searched(edge.end))
            continue;

        // Each bond is probed with the others in the state they had at the start: an invalid one
        // returns to undetermined as well, and the verdicts are written after the loop. The order
        // of the bonds therefore has no influence on the result.
        _bond_state[e] = 0;
        if (_checkCisTransInvalid(mol, e))
            invalid.push(e);
        _bond_state[e] = UNDETERMINED;
    }

    for (int k = 0; k < invalid.size(); k++)
    {
        _bond_state[invalid[k]] = 0;
        changed = true;
    }
    return changed;
}

// Runs one search with the bond's first end set apart, so the symmetries found leave that end in
// place and can't turn the bond around. The bond is meaningless when one of them changes its
// parity.
bool MoleculeAutomorphismSearch::_checkCisTransInvalid(Molecule& mol, int bond)
{
    _probe_bond = bond;
    _probe_bond_inverted = false;
    _probe_atom = mol.getEdge(bond).beg;
    _runSearch(mol);
    _probe_bond = -1;
    _probe_atom = -1;
    return _probe_bond_inverted;
}

void MoleculeAutomorphismSearch::_findAllPossibleCisTrans(Molecule& mol)
{
    if (cis_trans_candidates.size() == 0)
        return;
    int before;
    // The candidates are tried together, so dropping one changes the conditions for those that
    // remain. A step can only shorten the list, so the loop ends, at the latest when the list is
    // empty.
    do
    {
        before = cis_trans_candidates.size();
        _findAllPossibleCisTransOneStep(mol);
    } while (cis_trans_candidates.size() != before);
}

void MoleculeAutomorphismSearch::_findAllPossibleCisTransOneStep(Molecule& mol)
{
    // Takes the candidates' trial parities back and restores the orbits on
    // every exit; the normal path has already done so.
    struct StepRestorer
    {
        MoleculeAutomorphismSearch& self;
        Molecule& mol;
        Array<int>& given;
        bool armed;
        ~StepRestorer()
        {
            if (!armed)
                return;
            for (int k = 0; k < given.size(); k++)
            {
                // This may run while an error unwinds, so a failing setParity is swallowed and the
                // remaining bonds are still put back.
                try
                {
                    mol.cis_trans.setParity(given[k], 0);
                }
                catch (...)
                {
                }
                self._bond_state[given[k]] = -1;
            }
            self._first_orbits.copy(self._first_orbits_copy);
        }
    };

    // The orbits are altered below to tell the candidates apart. They are saved before the
    // restorer is armed, so an error can't copy back an unfilled array.
    _first_orbits_copy.copy(_first_orbits);
    int next = mol.vertexEnd();

    POOLED_LOCAL(Array<int>, given);
    StepRestorer restorer{*this, mol, given, true};

    Array<int>& list = cis_trans_candidates;
    int i = 0;
    while (i < list.size())
    {
        int bond = list[i];
        int subst[4];
        // A bond that can't carry cis/trans stereo leaves the list, and the index stays because
        // the next candidate has moved into its place. For the others this call fills the
        // substituents used by the trial parity.
        if (!MoleculeCisTrans::isGeomStereoBond(mol, bond, subst, false))
        {
            list.remove(i, 1);
            continue;
        }
        if (mol.cis_trans.getParity(bond) != 0)
            throw Error("Possible cis-trans check allowed only for non cis-trans bonds");

        // CIS is just a starting point: the test asks whether a symmetry changes the parity, not
        // which of the two forms is present. The bond is noted in given right after the addition,
        // so the restorer undoes exactly the parities that were added.
        mol.cis_trans.add(bond, subst, MoleculeCisTrans::CIS);
        given.push(bond);
        // The result is stored as the state, so the 2 of an undecided bond has to be what the
        // probe pass recognises as UNDETERMINED. It is computed before this bond's own end gets a
        // new number.
        _bond_state[bond] = _validCisTransBond(bond, _first_orbits);
        // Numbers from vertexEnd upwards give this end a rank of its own, so the probes can't map
        // one candidate bond onto another.
        _first_orbits[mol.getEdge(bond).beg] = next++;
        i++;
    }

    // All bonds are offered, but the pass probes just the undetermined ones. process() has settled
    // the bonds that had a parity beforehand, so only trial bonds are left to probe.
    POOLED_LOCAL(Array<int>, bonds);
    bonds.clear();
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        bonds.push(e);
    _findInvalidStereoCisTrans(mol, bonds);

    i = 0;
    while (i < list.size())
    {
        int bond = list[i];
        // The state is read before it is reset, as it holds the verdict. State 0 drops the
        // candidate; valid and still undetermined ones both stay. The trial parity is taken back
        // in either case, so the molecule ends the step as it began.
        int state = _bond_state[bond];
        _bond_state[bond] = -1;
        mol.cis_trans.setParity(bond, 0);
        if (state == 0)
            list.remove(i, 1);
        else
            i++;
    }

    // Disarmed once all trial parities are gone; the orbits are then copied back here instead of
    // by the destructor.
    restorer.armed = false;
    _first_orbits.copy(_first_orbits_copy);
}

} // namespace tarvic
