// Exact substructure search with the exact matcher's comparisons.
#include "matching/molecule_exact_substructure_matcher.h"

#include "graph/filter.h"
#include "matching/molecule_exact_matcher.h"
#include "molecule/molecule.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

// The initial flags value of -1 has each bit set, so until the caller narrows it, isotopes and
// stereo are compared and _find() takes its FRAGMENTS branch.
MoleculeExactSubstructureMatcher::MoleculeExactSubstructureMatcher(Molecule& query, Molecule& target)
    : flags(-1), _query(query), _target(target), _enumerator(target)
{
    _enumerator.cb_match_vertex = _matchAtoms;
    _enumerator.cb_match_edge = _matchBonds;
    _enumerator.cb_embedding = _embedding;
    // The static callbacks get the matcher back from this bare pointer, so the object must stay at
    // its address while the enumerator is used.
    _enumerator.userdata = this;
    _enumerator.setSubgraph(query);
}

const int* MoleculeExactSubstructureMatcher::getQueryMapping()
{
    return _enumerator.getSubgraphMapping();
}

void MoleculeExactSubstructureMatcher::ignoreQueryAtom(int idx)
{
    _enumerator.ignoreSubgraphVertex(idx);
}

void MoleculeExactSubstructureMatcher::ignoreTargetAtom(int idx)
{
    _enumerator.ignoreSupergraphVertex(idx);
}

void MoleculeExactSubstructureMatcher::setFirstTargetAtom(int idx)
{
    _enumerator.setFirstImageFrom(idx);
}

bool MoleculeExactSubstructureMatcher::isIgnorableHydrogen(Molecule& mol, int atom, int flags)
{
    if (mol.getAtomNumber(atom) != 1)
        return false;
    const Vertex& vertex = mol.getVertex(atom);
    // The degree test has to come first, since it guarantees the one neighbour that is read next.
    // In H-H each hydrogen has a hydrogen neighbour, so both stay in the search.
    if (vertex.degree() != 1 || mol.getAtomNumber(vertex.neiVertex(vertex.neiBegin())) == 1)
        return false;
    // With the isotope bit set, a hydrogen of isotope 2 is kept and must be matched; with the bit
    // clear it is left out like a plain one.
    return !(mol.getAtomIsotope(atom) != 0 && (flags & MoleculeExactMatcher::CONDITION_ISOTOPES));
}

// The target is decomposed only for a query of several parts: a query of
// one part fails the count check only on a target whose atoms are all
// ignored, where the search finds nothing either.
void MoleculeExactSubstructureMatcher::_collectConnectedComponentsInfo()
{
    // The filters read the enumerator's mappings, so atoms must be ignored before this runs, or
    // they would still count towards the fragments.
    Filter query_filter(_enumerator.getSubgraphMapping(), Filter::NEQ, -3);
    _queryDecomposer.recreate(_query).decompose(&query_filter);
    if (_queryDecomposer->getComponentsCount() < 2)
        return;
    Filter target_filter(_enumerator.getSupergraphMapping(), Filter::NEQ, -3);
    _targetDecomposer.recreate(_target).decompose(&target_filter);
}

bool MoleculeExactSubstructureMatcher::find()
{
    // Hydrogens are left out on both sides, so one drawn only in the query needs no partner in the
    // target. This must precede _find(), whose counts and decompositions depend on the marks.
    for (int i = _query.vertexBegin(); i != _query.vertexEnd(); i = _query.vertexNext(i))
        if (isIgnorableHydrogen(_query, i, flags))
            _enumerator.ignoreSubgraphVertex(i);
    for (int i = _target.vertexBegin(); i != _target.vertexEnd(); i = _target.vertexNext(i))
        if (isIgnorableHydrogen(_target, i, flags))
            _enumerator.ignoreSupergraphVertex(i);
    return _find();
}

bool MoleculeExactSubstructureMatcher::find_withHydrogens()
{
    // Drawn hydrogens take part here, but atoms the caller has ignored stay ignored.
    return _find();
}

bool MoleculeExactSubstructureMatcher::_find()
{
    if (flags & MoleculeExactMatcher::CONDITION_FRAGMENTS)
    {
        // A cheap rejection before the search: a query ring of 6 atoms and 6 bonds can't fit a
        // chain of 6 atoms and 5 bonds.
        if (_enumerator.countUnmappedSupergraphVertices() < _enumerator.countUnmappedSubgraphVertices() ||
            _enumerator.countUnmappedSupergraphEdges() < _enumerator.countUnmappedSubgraphEdges())
            return false;
    }
    else
    {
        _collectConnectedComponentsInfo();
        // The first test also guards the second, because the target decomposer is filled only for
        // two or more query fragments. A query of 2 fragments is refused by a target of 1 but goes
        // on to the search with a target of 3.
        if (_queryDecomposer->getComponentsCount() >= 2 &&
            _targetDecomposer->getComponentsCount() < _queryDecomposer->getComponentsCount())
            return false;
    }
    // _embedding returns 0 to accept an embedding, and the same value from process() means one was
    // found.
    return _enumerator.process() == 0;
}

bool MoleculeExactSubstructureMatcher::findNext()
{
    // Continues from the state that find() or find_withHydrogens() left, without repeating the
    // count checks.
    return _enumerator.processNext();
}

bool MoleculeExactSubstructureMatcher::_matchAtoms(Graph& /*subgraph*/, Graph& /*supergraph*/, const int* /*core_sub*/,
                                                   int sub_idx, int super_idx, void* userdata)
{
    MoleculeExactSubstructureMatcher& self = *static_cast<MoleculeExactSubstructureMatcher*>(userdata);
    // The flags are read anew at each comparison, so changing them between find() and findNext()
    // would mix conditions within one search.
    return MoleculeExactMatcher::matchAtoms(self._query, self._target, sub_idx, super_idx, self.flags);
}

bool MoleculeExactSubstructureMatcher::_matchBonds(Graph& /*subgraph*/, Graph& /*supergraph*/, int sub_idx,
                                                   int super_idx, void* userdata)
{
    MoleculeExactSubstructureMatcher& self = *static_cast<MoleculeExactSubstructureMatcher*>(userdata);
    return MoleculeExactMatcher::matchBonds(self._query, self._target, sub_idx, super_idx, self.flags);
}

int MoleculeExactSubstructureMatcher::_embedding(Graph& /*subgraph*/, Graph& /*supergraph*/, int* core_sub,
                                                 int* core_super, void* userdata)
{
    MoleculeExactSubstructureMatcher& self = *static_cast<MoleculeExactSubstructureMatcher*>(userdata);
    if (self.flags & MoleculeExactMatcher::CONDITION_STEREO)
    {
        // With flags 0x04 (stereo only) this is true; with isotopes compared as well, 0x06, it is
        // false.
        bool reset_h_isotopes = !(self.flags & MoleculeExactMatcher::CONDITION_ISOTOPES);
        if (!MoleculeStereocenters::checkSub(self._query.stereocenters, self._target.stereocenters, core_sub,
                                             reset_h_isotopes))
            return 1;
        // The same check with the roles and the mapping swapped, so the target's stereocentres are
        // held against the query's too.
        if (!MoleculeStereocenters::checkSub(self._target.stereocenters, self._query.stereocenters, core_super,
                                             reset_h_isotopes))
            return 1;
        if (!MoleculeCisTrans::checkSub(self._query, self._target, core_sub))
            return 1;
    }
    return 0;
}

} // namespace tarvic
