// The substructure matcher: installing a query, the search and its
// continuation with the target's hydrogens unfolded when the query needs
// them, the atom and bond callbacks, hydrogen folding and query atom order.
#include "matching/molecule_substructure_matcher.h"

#include <math.h>

#include <algorithm>

#include "base/reusable_variables_pool.h"
#include "graph/graph_affine_matcher.h"
#include "matching/molecule_neighbourhood_counters.h"
#include "molecule/molecule.h"

namespace tarvic
{

namespace
{

using QM = QueryMolecule;

// The callbacks start from every match flag set and clear single bits for atoms or bonds inside a
// pi system, so a cleared bit switches that comparison off.
const unsigned int ALL_FLAGS = 0xFFFFFFFFu;

// No least hydrogen count known yet (counts are never negative).
const int MIN_H_UNKNOWN = -1000;

// The least hydrogen count of a query atom, 0 where it cannot be told.
int queryAtomMinH(QueryMolecule& query, int atom)
{
    // A query atom whose least count cannot be worked out answers 0, and _matchAtoms then skips
    // the hydrogen comparison. A failure here therefore prunes nothing.
    try
    {
        return query.getAtomMinH(atom);
    }
    catch (Exception&)
    {
        return 0;
    }
}

} // namespace

LOCAL_POOL_DEFINE(MoleculeSubstructureMatcher)

MoleculeSubstructureMatcher::MoleculeSubstructureMatcher(BaseMolecule& target)
    : keepFirstQueryAtom(false), aromaticityMatching(true), piSystemMatching(false), equivalenceHandler(nullptr),
      aromaticityOptions(AromaticityOptions::PLAIN), fragmentCache(nullptr), highlightMatches(false),
      noTargetHydrogenUnfolding(false), noQueryHydrogenFolding(false), restoreUnfoldedHydrogens(true), mode3d(0),
      rmsThreshold(0), collectAllEmbeddings(false), uniqueEmbeddings(false), uniqueByBonds(false),
      keepEmbeddings(false), embeddingCallback(nullptr), embeddingCallbackContext(nullptr), _target(target),
      _query(nullptr), _queryCounters(nullptr), _targetCounters(nullptr), _unfoldTargetH(false),
      _hydrogensUnfolded(false), _searchStarted(false), _stoppedInsideExpansion(false), _copyLender(nullptr),
      _copySpoiled(false), LOCAL_POOL_INIT(),
      LOCAL_POOL_BIND(_constrained3dAtoms), LOCAL_POOL_BIND(_unfoldedTargetH), LOCAL_POOL_BIND(_usedTargetH),
      LOCAL_POOL_BIND(_unfoldedOrder), LOCAL_POOL_BIND(_queryMinH)
{
    // An empty _queryMinH means that no count is cached, because _matchAtoms tests the index
    // against its size first.
    _queryMinH.clear();
    _constrained3dAtoms.clear();
    _unfoldedTargetH.clear();
    _unfoldedOrder.clear();
    _usedTargetH.clear_resize(target.vertexEnd());
    _usedTargetH.zerofill();
}

// The lender is held as a bare pointer, so a preparation passed to setQuery must outlive this
// matcher, or at least last until the next setQuery.
MoleculeSubstructureMatcher::~MoleculeSubstructureMatcher()
{
    _giveBackCopy();
}

// The R-group copy goes back to its preparation when no search broke off
// inside it and every expansion step is undone.
void MoleculeSubstructureMatcher::_giveBackCopy()
{
    // A preparation has room for one spare copy. When two matchers borrow from the same
    // preparation, the first to finish fills the slot and the other keeps its own copy, which is
    // deleted with it. A depth other than 0 means expansion steps are still applied, so such a
    // copy would not stand for the plain query.
    if (_copyLender != nullptr && _markush.get() != nullptr && !_copySpoiled && _markush->depth == 0 &&
        _copyLender->spareCopy.get() == nullptr)
        _copyLender->spareCopy.reset(_markush.release());
    _copyLender = nullptr;
    _copySpoiled = false;
}

// The pointers are kept, not the figures, so both objects must live as long as searches run.
// _matchAtoms uses them only when both are set, and passing null for either turns this pruning
// off.
void MoleculeSubstructureMatcher::setNeiCounters(const MoleculeAtomNeighbourhoodCounters* query_counters,
                                                 const MoleculeAtomNeighbourhoodCounters* target_counters)
{
    _queryCounters = query_counters;
    _targetCounters = target_counters;
}

// For a query with R-groups this is the matcher's own copy, not the molecule handed to setQuery.
// The atom indices of the query are the same in both.
QueryMolecule& MoleculeSubstructureMatcher::getQuery()
{
    if (_query == nullptr)
        throw Error("query not set");
    return *_query;
}

// The callbacks are static and find their matcher through userdata, so the matcher must stay at
// its address while the enumerator exists.
void MoleculeSubstructureMatcher::_initEnumerator(EmbeddingEnumerator& enumerator, Graph& subgraph)
{
    enumerator.setSubgraph(subgraph);
    enumerator.cb_match_vertex = _matchAtoms;
    enumerator.cb_match_edge = _matchBonds;
    enumerator.cb_vertex_remove = _removeAtom;
    enumerator.cb_edge_add = _addBond;
    enumerator.cb_embedding = _embedding;
    enumerator.userdata = this;
}

MoleculeSubstructureMatcher::QueryPreparation::QueryPreparation()
    : query(nullptr), noQueryHydrogenFolding(false), unfoldTargetH(false)
{
}

MoleculeSubstructureMatcher::QueryPreparation::~QueryPreparation()
{
}

// The query pointer is cleared first and set last. If a step in between throws, the preparation
// names no query, and _setQuery, which compares this pointer with its own query, passes over it.
void MoleculeSubstructureMatcher::QueryPreparation::prepare(QueryMolecule& source, bool no_query_hydrogen_folding)
{
    query = nullptr;
    spareCopy.reset(nullptr);
    noQueryHydrogenFolding = no_query_hydrogen_folding;
    ignored.clear_resize(source.vertexEnd());
    if (no_query_hydrogen_folding)
        ignored.zerofill();
    else
        markIgnoredQueryHydrogens(source, ignored.ptr(), 0, 1);
    // R-sites are noted as 0 or 1 per atom index, so that installing the query for many targets
    // need not ask the molecule again.
    rSites.clear_resize(source.vertexEnd());
    rSites.zerofill();
    for (int i = source.vertexBegin(); i != source.vertexEnd(); i = source.vertexNext(i))
        if (source.isRSite(i))
            rSites[i] = 1;
    unfoldTargetH = shouldUnfoldTargetHydrogens(source, no_query_hydrogen_folding);
    query = &source;
}

void MoleculeSubstructureMatcher::setQuery(QueryMolecule& query)
{
    _setQuery(query, nullptr);
}

void MoleculeSubstructureMatcher::setQuery(QueryMolecule& query, const QueryPreparation& prepared)
{
    _setQuery(query, &prepared);
}

// The steps build on one another: the former copy goes back, the molecule to search on is chosen,
// its foldable hydrogens and 3D atoms are marked, and only then is the enumerator created and told
// which atoms to leave out. If a step throws, _query stays null and find() refuses to run.
void MoleculeSubstructureMatcher::_setQuery(QueryMolecule& query, const QueryPreparation* prepared)
{
    // Until the new query is fully installed the matcher has none.
    _query = nullptr;
    _searchStarted = false;
    _stoppedInsideExpansion = false;
    _enumerator.free();
    _embeddings.free();
    _aromaticityMatcher.free();
    _piSystemsMatcher.free();
    _checker3d.free();

    // This must come before _markush is reset below, which would delete the former copy. It also
    // lets a preparation that is installed twice in a row lend the same copy again at once.
    _giveBackCopy();
    // A preparation of another query or of another folding setting is not
    // used. The copy a query with R-groups is searched on keeps the query's
    // atom indices and says the same of them.
    if (prepared != nullptr &&
        (prepared->query != &query || prepared->noQueryHydrogenFolding != noQueryHydrogenFolding ||
         prepared->ignored.size() != query.vertexEnd()))
        prepared = nullptr;

    if (query.rgroups.getRGroupCount() > 0)
    {
        if (prepared != nullptr && prepared->spareCopy.get() != nullptr)
            _markush.reset(prepared->spareCopy.release());
        else
            _markush.reset(new MarkushContext(query, _target));
        // The lender is noted even when the copy was newly built, so the first matcher to use a
        // preparation leaves a copy for the next one. Without a preparation it is null and the
        // copy stays with the matcher.
        _copyLender = prepared;
    }
    else
        _markush.reset(nullptr);
    QueryMolecule& effective = _markush.get() != nullptr ? _markush->query : query;
    // The arrays of the preparation are read by atom index of the molecule searched on, so they
    // are dropped if the copy has a different index range.
    if (prepared != nullptr && prepared->ignored.size() != effective.vertexEnd())
        prepared = nullptr;

    // A local copy is needed because keepFirstQueryAtom changes an entry below, while the
    // preparation is const and may serve other matchers.
    POOLED_LOCAL(Array<int>, ignored);
    if (prepared != nullptr)
        ignored.copy(prepared->ignored);
    else
    {
        ignored.clear_resize(effective.vertexEnd());
        if (noQueryHydrogenFolding)
            ignored.zerofill();
        else
            markIgnoredQueryHydrogens(effective, ignored.ptr(), 0, 1);
    }

    // A caller that fixes or starts from the first atom needs it in the mapping even when it is a
    // foldable hydrogen.
    if (keepFirstQueryAtom && effective.vertexBegin() != effective.vertexEnd())
        ignored[effective.vertexBegin()] = 0;

    // These marks are read twice: below, to keep such atoms in the search, and in _matchAtoms, to
    // keep them off hydrogens that unfolding added.
    _constrained3dAtoms.clear_resize(effective.vertexEnd());
    _constrained3dAtoms.zerofill();
    if (effective.constraints_3d.begin() != effective.constraints_3d.end())
    {
        Molecule3dConstraintsChecker checker(effective.constraints_3d);
        checker.markUsedAtoms(_constrained3dAtoms.ptr(), 1);
    }

    // A setting that forbids unfolding and a target that is itself a query come before the stored
    // answer, since the preparation knows nothing of either. _unfoldTargetHydrogens relies on
    // this, as it takes the target as a plain Molecule.
    if (noTargetHydrogenUnfolding || _target.isQueryMolecule())
        _unfoldTargetH = false;
    else if (prepared != nullptr)
        _unfoldTargetH = prepared->unfoldTargetH;
    else
        _unfoldTargetH = shouldUnfoldTargetHydrogens(effective, noQueryHydrogenFolding);

    // Least hydrogen counts are cached only for a query that stays as it is. The R-group copy
    // changes as sites are expanded, so its cache is left empty and _matchAtoms asks the molecule
    // each time.
    if (_markush.get() == nullptr)
    {
        _queryMinH.clear_resize(effective.vertexEnd());
        _queryMinH.fill(MIN_H_UNKNOWN);
    }
    else
        _queryMinH.clear();

    EmbeddingEnumerator& enumerator = _enumerator.create(_target);
    _initEnumerator(enumerator, effective);

    // A folded hydrogen is not mapped to an atom of its own; its neighbour's least hydrogen count
    // stands for it in _matchAtoms. R-sites are left out too, and _embedding passes on to their
    // expansion once the rest is mapped.
    for (int i = effective.vertexBegin(); i != effective.vertexEnd(); i = effective.vertexNext(i))
        if ((ignored[i] != 0 && _constrained3dAtoms[i] == 0) ||
            (prepared != nullptr ? prepared->rSites[i] != 0 : effective.isRSite(i)))
            enumerator.ignoreSubgraphVertex(i);

    _query = &effective;
}

// The array belongs to the enumerator, which setQuery replaces, so a pointer obtained before that
// call must not be used after it.
int* MoleculeSubstructureMatcher::getQueryMapping()
{
    return _enumerator.ref().getSubgraphMapping();
}

int* MoleculeSubstructureMatcher::getTargetMapping()
{
    return _enumerator.ref().getSupergraphMapping();
}

// This and the next two methods act on the enumerator that setQuery creates. They must be called
// after setQuery, and again after each new query.
void MoleculeSubstructureMatcher::ignoreQueryAtom(int idx)
{
    _enumerator.ref().ignoreSubgraphVertex(idx);
}

void MoleculeSubstructureMatcher::ignoreTargetAtom(int idx)
{
    _enumerator.ref().ignoreSupergraphVertex(idx);
}

bool MoleculeSubstructureMatcher::fix(int query_atom, int target_atom)
{
    return _enumerator.ref().fix(query_atom, target_atom);
}

// find() starts a fresh storage and setQuery frees it, so the reference is good only until the
// next of these calls. findNext() goes on with the same storage.
const GraphEmbeddingsStorage& MoleculeSubstructureMatcher::getEmbeddingsStorage() const
{
    return _embeddings.ref();
}

bool MoleculeSubstructureMatcher::needCoords(int mode3d, QueryMolecule& query)
{
    return mode3d != 0 || query.constraints_3d.haveConstraints();
}

// The 3D fit calls this for atoms of both query and target, so both graphs must be molecules.
void MoleculeSubstructureMatcher::getAtomPos(Graph& graph, int atom, Vec3f& pos)
{
    pos.copy(static_cast<BaseMolecule&>(graph).getAtomXyz(atom));
}

// Atoms that are equivalent in the bare graph can still differ in a 3D constraint or at a
// stereocentre. Skipping one for the other could then lose a match.
bool MoleculeSubstructureMatcher::_canUseEquivalenceHeuristic(QueryMolecule& query)
{
    return !query.constraints_3d.haveConstraints() && query.stereocenters.size() == 0;
}

void MoleculeSubstructureMatcher::_createEmbeddingsStorage()
{
    GraphEmbeddingsStorage& storage = _embeddings.recreate();
    storage.unique_by_edges = uniqueByBonds;
    storage.check_uniqueness = uniqueEmbeddings;
    storage.save_edges = keepEmbeddings;
    storage.save_mapping = keepEmbeddings;
}

// ---- target hydrogens ----

void MoleculeSubstructureMatcher::_unfoldTargetHydrogens()
{
    Molecule& mol = _target.asMolecule();
    // The end is taken before unfolding. New hydrogens may lie beyond it or fill freed slots below
    // it, so the loop stops at the old end and also skips marked atoms. For methanol with C at 0,
    // O at 1 and no freed slots, the list becomes 2, 3, 4 for the carbon and 5 for the oxygen.
    int old_end = mol.vertexEnd();
    mol.unfoldHydrogens(&_unfoldedTargetH, -1, true);
    _hydrogensUnfolded = true;

    // The order of addition: atom by atom in index order, each atom's new
    // hydrogens in its neighbour order, which is the order their bonds came.
    _unfoldedOrder.clear();
    for (int v = mol.vertexBegin(); v < old_end; v = mol.vertexNext(v))
    {
        if (_unfoldedTargetH[v] != 0)
            continue;
        const Vertex& vertex = mol.getVertex(v);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            if (_unfoldedTargetH[vertex.neiVertex(j)] != 0)
                _unfoldedOrder.push(vertex.neiVertex(j));
    }
}

// The hydrogens go in the reverse of their order of addition, so that
// unfolding again gives each its former atom index, bond index and place
// among its neighbour's bonds (freed slots are reused newest first), and a
// search can go on with the mappings it holds.
void MoleculeSubstructureMatcher::_removeUnfoldedHydrogens()
{
    // With the list 2, 3, 4, 5 the removal runs 5, 4, 3, 2, so slot 2 is freed last and is the
    // first to be reused.
    POOLED_LOCAL(Array<int>, atoms);
    for (int i = _unfoldedOrder.size() - 1; i >= 0; i--)
        atoms.push(_unfoldedOrder[i]);
    // The flag drops before the removal, so a removal that throws is not tried again on hydrogens
    // that may be partly gone.
    _hydrogensUnfolded = false;
    if (atoms.size() > 0)
        _target.removeAtoms(atoms);
}

// Runs the enumeration and takes the unfolded hydrogens out again, also when
// it fails.
bool MoleculeSubstructureMatcher::_runSearch(bool first)
{
    bool stopped;
    try
    {
        // The two calls report a stop differently: process() by returning 0, processNext() by
        // returning true. Both become one meaning here.
        if (first)
            stopped = _enumerator->process() == 0;
        else
            stopped = _enumerator->processNext();
    }
    catch (...)
    {
        // An interrupted enumeration cannot be continued, and the R-group
        // copy may not be as it was.
        _searchStarted = false;
        // After a break the depth alone does not prove that the copy is whole, so this mark keeps
        // _giveBackCopy from lending it on.
        _copySpoiled = true;
        if (_hydrogensUnfolded && restoreUnfoldedHydrogens)
        {
            // A second failure during the clean-up is swallowed so that the caller receives the
            // first exception, the one that ended the search.
            try
            {
                _removeUnfoldedHydrogens();
            }
            catch (...)
            {
            }
        }
        throw;
    }
    // With restoring off both the hydrogens and the flag stay, and later searches reuse them
    // instead of unfolding again.
    if (_hydrogensUnfolded && restoreUnfoldedHydrogens)
        _removeUnfoldedHydrogens();
    return stopped;
}

bool MoleculeSubstructureMatcher::find()
{
    if (_query == nullptr)
        throw Error("no query");
    QueryMolecule& query = *_query;

    // A query without coordinates is an error of the caller, but a target without them is an
    // ordinary miss and answers false.
    if (mode3d != 0 && !BaseMolecule::hasCoord(query))
        throw Error("cannot do 3D match without XYZ in the query");
    if (mode3d != 0 && !BaseMolecule::hasCoord(_target))
        return false;

    _stoppedInsideExpansion = false;
    _searchStarted = false;

    // With restoring off the hydrogens of an earlier search are still there.
    if (_unfoldTargetH && !_hydrogensUnfolded)
    {
        // The enumerator was created over the target before its hydrogens were added, so it has to
        // be validated after the unfolding and before the search.
        _unfoldTargetHydrogens();
        _enumerator->validate();
    }

    bool stopped;
    try
    {
        _enumerator->setEquivalenceHandler(_canUseEquivalenceHeuristic(query) ? equivalenceHandler : nullptr);

        // The size is taken after unfolding, so that the new hydrogens have entries too.
        _usedTargetH.clear_resize(_target.vertexEnd());
        _usedTargetH.zerofill();

        // A null aromaticity matcher is passed on to the bond and atom callbacks, so a query that
        // does not need one is spared its upkeep.
        if (aromaticityMatching && AromaticityMatcher::isNecessary(query))
            _aromaticityMatcher.recreate(query, _target, aromaticityOptions);
        else
            _aromaticityMatcher.free();

        if (piSystemMatching && !_target.isQueryMolecule())
            _piSystemsMatcher.recreate(_target.asMolecule());
        else
            _piSystemsMatcher.free();

        // Without features the check holds for every embedding.
        if (query.constraints_3d.begin() != query.constraints_3d.end())
            _checker3d.recreate(query.constraints_3d);
        else
            _checker3d.free();
        _createEmbeddingsStorage();
        // This has to follow the creation of the matchers and the 3D checker, because it reads
        // whether each of them exists. One of them, or a 3D mode, is enough to switch it off.
        if (_markush.get() != nullptr)
            _markush->conditionsFirst = _markush->plainSites && mode3d == 0 && _checker3d.get() == nullptr &&
                                        _piSystemsMatcher.get() == nullptr && _aromaticityMatcher.get() == nullptr;
        // The mark is set as the last step of the setup, so after a failed setup findNext()
        // refuses to continue. _runSearch clears it again if the enumeration throws.
        _searchStarted = true;
    }
    catch (...)
    {
        // The hydrogens were added before this block, so a failure in the setup must take them out
        // as well; _runSearch does so only for failures of its own.
        if (_hydrogensUnfolded && restoreUnfoldedHydrogens)
        {
            try
            {
                _removeUnfoldedHydrogens();
            }
            catch (...)
            {
            }
        }
        throw;
    }

    stopped = _runSearch(true);

    // When all embeddings are collected the stored ones decide the result, not whether the
    // enumeration was stopped.
    if (collectAllEmbeddings)
        return !_embeddings->isEmpty();
    return stopped;
}

// This continues the enumeration begun by find() with its mappings, storage and matchers, so the
// target must be as it was then. A stop inside an R-group expansion cannot be resumed and is
// refused.
bool MoleculeSubstructureMatcher::findNext()
{
    if (_query == nullptr)
        throw Error("no query");
    if (!_searchStarted)
        throw Error("findNext() without a search started by find()");
    if (_stoppedInsideExpansion)
        throw Error("findNext() is not supported after a match inside an R-group expansion");

    if (_unfoldTargetH && !_hydrogensUnfolded)
    {
        // The former list is copied because unfolding rewrites it. If the methanol hydrogens were
        // 2, 3, 4, 5 and an atom added since has taken slot 2, the new list differs and the stored
        // mappings would point at wrong atoms.
        POOLED_LOCAL(Array<int>, previous);
        previous.copy(_unfoldedOrder);
        _unfoldTargetHydrogens();
        // The enumerator holds mappings to the former hydrogens.
        if (previous.memcmp(_unfoldedOrder) != 0)
        {
            if (restoreUnfoldedHydrogens)
                _removeUnfoldedHydrogens();
            throw Error("findNext(): the target changed since the last search");
        }
    }
    return _runSearch(false);
}

// ---- enumerator callbacks ----

bool MoleculeSubstructureMatcher::_matchAtoms(Graph& subgraph, Graph& supergraph, const int* core_sub, int sub_idx,
                                              int super_idx, void* userdata)
{
    // The tests all have to pass, and the 3D fit comes last so that it runs only for pairs nothing
    // else has ruled out.
    MoleculeSubstructureMatcher& self = *static_cast<MoleculeSubstructureMatcher*>(userdata);
    QueryMolecule& query = static_cast<QueryMolecule&>(subgraph);
    BaseMolecule& target = static_cast<BaseMolecule&>(supergraph);

    // A query atom used by a 3D constraint may map to atoms the target already had, but not to a
    // hydrogen that unfolding added. Indices beyond either array count as unmarked.
    if (self._unfoldTargetH && sub_idx < self._constrained3dAtoms.size() && self._constrained3dAtoms[sub_idx] != 0 &&
        super_idx < self._unfoldedTargetH.size() && self._unfoldedTargetH[super_idx] != 0)
        return false;

    unsigned int flags = ALL_FLAGS;
    MoleculePiSystemsMatcher* pi = self._piSystemsMatcher.get();
    // Within a pi system the charge and valence of one atom depend on which resonance form is
    // drawn, so they are not compared there.
    if (pi != nullptr && pi->isAtomInPiSystem(super_idx))
        flags &= ~(unsigned int)(MATCH_ATOM_CHARGE | MATCH_ATOM_VALENCE);

    if (!target.isPseudoAtom(super_idx) && !target.isRSite(super_idx) && !target.isTemplateAtom(super_idx))
    {
        int min_h;
        if (sub_idx < self._queryMinH.size())
        {
            // The sentinel differs from every count and from the fallback 0. A count that could
            // not be worked out is therefore cached as 0 and not tried again.
            int& known = self._queryMinH[sub_idx];
            if (known == MIN_H_UNKNOWN)
                known = queryAtomMinH(query, sub_idx);
            min_h = known;
        }
        else
            min_h = queryAtomMinH(query, sub_idx);
        // The target's count is worked out only when the query asks for
        // hydrogens.
        if (min_h > 0)
        {
            // A query atom needing 2 hydrogens is refused by a target atom that can have 1, and
            // also by one whose count fails, since that leaves 0. A negative count rejects
            // nothing.
            int max_h = 0;
            try
            {
                max_h = target.getAtomMaxH(super_idx);
            }
            catch (Exception&)
            {
                max_h = 0;
            }
            if (max_h >= 0 && min_h > max_h)
                return false;
        }
    }

    // Positive numbers group query atoms: equal numbers must fall in one connected component of
    // the target, different numbers in different ones, and 0 asks for nothing. With numbers 1, 1,
    // 2 and atom 0 mapped into target component 0, atom 1 must land in component 0 and atom 2
    // outside it. Atoms not mapped yet are skipped and get tested when their own turn comes.
    const Array<int>& components = query.atom_components;
    if (sub_idx < components.size() && components[sub_idx] > 0)
    {
        int component = components[sub_idx];
        int target_component = target.vertexComponent(super_idx);
        for (int j = query.vertexBegin(); j != query.vertexEnd(); j = query.vertexNext(j))
        {
            if (j == sub_idx || core_sub[j] < 0 || j >= components.size() || components[j] <= 0)
                continue;
            bool same_target_component = target.vertexComponent(core_sub[j]) == target_component;
            if ((components[j] == component) != same_target_component)
                return false;
        }
    }

    if (!matchQueryAtom(&query.getAtom(sub_idx), target, super_idx, self.fragmentCache, flags))
        return false;

    // The numeric order of the stereo types matters: the query's type may meet an equal or higher
    // one in the target, not a lower one.
    if (query.stereocenters.getType(sub_idx) > target.stereocenters.getType(super_idx))
        return false;

    // Bond orders can shift within a pi system, so their sums are compared only when no pi system
    // matcher is in use.
    if (self._queryCounters != nullptr && self._targetCounters != nullptr &&
        !self._queryCounters->testSubstructure(*self._targetCounters, sub_idx, super_idx, pi == nullptr))
        return false;

    if (self.mode3d == 1)
    {
        // The pair under test is not yet in core_sub, so it is added to a copy and the fit judges
        // the mapping as it would be.
        POOLED_LOCAL(Array<int>, mapping);
        mapping.copy(core_sub, subgraph.vertexEnd());
        mapping[sub_idx] = super_idx;

        GraphAffineMatcher fit(subgraph, supergraph, mapping.ptr());
        fit.cb_get_xyz = getAtomPos;
        int n = query.vertexCount();
        if (query.fixed_atoms_3d.size() > 0)
        {
            fit.fixed_vertices = &query.fixed_atoms_3d;
            n = query.fixed_atoms_3d.size();
        }
        // A root mean square r over n atoms corresponds to a root of summed squares of r times
        // sqrt(n): 0.5 over 4 atoms gives 1.0. Here n counts the whole query, or its fixed atoms,
        // even while only part of it is mapped.
        if (!fit.match(self.rmsThreshold * sqrtf((float)n)))
            return false;
    }
    return true;
}

bool MoleculeSubstructureMatcher::_matchBonds(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx,
                                              void* userdata)
{
    MoleculeSubstructureMatcher& self = *static_cast<MoleculeSubstructureMatcher*>(userdata);
    QueryMolecule& query = static_cast<QueryMolecule&>(subgraph);

    unsigned int flags = ALL_FLAGS;
    MoleculePiSystemsMatcher* pi = self._piSystemsMatcher.get();
    // Single and double bonds can trade places within a pi system, so only the bond order is left
    // out; the other bond conditions still hold.
    if (pi != nullptr && pi->isBondInPiSystem(super_idx))
        flags &= ~(unsigned int)MATCH_BOND_ORDER;

    return matchQueryBond(&query.getBond(sub_idx), static_cast<BaseMolecule&>(supergraph), sub_idx, super_idx,
                          self._aromaticityMatcher.get(), flags);
}

// This and _addBond keep the aromaticity matcher in step with the mapping as the search extends it
// and backtracks.
void MoleculeSubstructureMatcher::_removeAtom(Graph& subgraph, int sub_idx, void* userdata)
{
    MoleculeSubstructureMatcher& self = *static_cast<MoleculeSubstructureMatcher*>(userdata);
    removeAtom(subgraph, sub_idx, self._aromaticityMatcher.get());
}

void MoleculeSubstructureMatcher::_addBond(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata)
{
    MoleculeSubstructureMatcher& self = *static_cast<MoleculeSubstructureMatcher*>(userdata);
    addBond(subgraph, supergraph, sub_idx, super_idx, self._aromaticityMatcher.get());
}

int MoleculeSubstructureMatcher::_embedding(Graph& /*subgraph*/, Graph& /*supergraph*/, int* core_sub, int* core_super,
                                            void* userdata)
{
    MoleculeSubstructureMatcher& self = *static_cast<MoleculeSubstructureMatcher*>(userdata);
    // While fewer sites are expanded than the query has, the embedding covers only part of it and
    // the expansion goes on. With 2 sites, depths 0 and 1 take this branch and depth 2 reports a
    // full embedding. The result goes back to the enumerator.
    if (self._markush.get() != nullptr && self._markush->depth != self._markush->sites.size())
        return self._embedding_markush(core_sub, core_super);
    return self._embedding_common(core_sub, core_super);
}

// ---- foldable hydrogens and the unfolding decision ----

void MoleculeSubstructureMatcher::markIgnoredHydrogens(BaseMolecule& mol, int* arr, int value_keep, int value_ignore)
{
    // The array must reach up to vertexEnd(). Only entries of existing atoms are written, so slots
    // of removed atoms keep what they held.
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        arr[i] = value_keep;

    bool is_query = mol.isQueryMolecule();
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        if (mol.getAtomNumber(i) != 1 || !mol.possibleAtomIsotope(i, 0))
            continue;
        // A recursive fragment has to be tested on a real atom, which a hydrogen count on the
        // neighbour cannot replace.
        if (is_query && mol.asQueryMolecule().getAtom(i).hasConstraint(QM::ATOM_FRAGMENT))
            continue;
        const Vertex& vertex = mol.getVertex(i);
        // A lone hydrogen has no neighbour whose count could stand for it, and a bridging one has
        // more than one, so both are kept.
        if (vertex.degree() != 1)
            continue;
        int nei = vertex.neiVertex(vertex.neiBegin());
        // In a hydrogen molecule each atom would otherwise be folded into the other and nothing
        // would be left to map.
        if (mol.getAtomNumber(nei) == 1 && mol.possibleAtomIsotope(nei, 0))
            continue;
        // At a stereocentre, or beside a bond with cis-trans parity, the hydrogen may be one of
        // the substituents that define the arrangement, so it must stay an atom.
        if (mol.stereocenters.exists(nei))
            continue;

        bool cis_trans = false;
        const Vertex& nei_vertex = mol.getVertex(nei);
        for (int j = nei_vertex.neiBegin(); j != nei_vertex.neiEnd(); j = nei_vertex.neiNext(j))
            if (mol.cis_trans.getParity(nei_vertex.neiEdge(j)) != 0)
            {
                cis_trans = true;
                break;
            }
        if (cis_trans)
            continue;
        arr[i] = value_ignore;
    }
}

void MoleculeSubstructureMatcher::markIgnoredQueryHydrogens(QueryMolecule& mol, int* arr, int value_keep,
                                                            int value_ignore)
{
    markIgnoredHydrogens(mol, arr, value_keep, value_ignore);
    if (mol.constraints_3d.begin() != mol.constraints_3d.end())
    {
        Molecule3dConstraintsChecker checker(mol.constraints_3d);
        // The constraint atoms are set back to the keep value after the general marking; in the
        // other order the marking would overwrite them.
        checker.markUsedAtoms(arr, value_keep);
    }
}

bool MoleculeSubstructureMatcher::shouldUnfoldTargetHydrogens(QueryMolecule& query, bool no_query_hydrogen_folding)
{
    return _shouldUnfoldTargetHydrogens(query, false, no_query_hydrogen_folding);
}

namespace
{

// A molecule still to examine: the query, a recursive-SMARTS fragment or an
// R-group fragment, with the fragment flag it is examined under.
struct PendingQuery
{
    QueryMolecule* query;
    bool is_fragment;
};

// Queues every fragment a constraint tree holds.
void queueTreeFragments(const QM::Atom* root, Array<PendingQuery>& pending)
{
    if (!root->hasConstraint(QM::ATOM_FRAGMENT))
        return;
    Array<const QM::Atom*> nodes;
    nodes.push(root);
    while (nodes.size() > 0)
    {
        const QM::Atom* node = nodes.pop();
        // Fragments under a negation are queued like the others, because testing them needs the
        // same target atoms whichever way the result counts.
        if (node->type == QM::ATOM_FRAGMENT)
        {
            if (node->fragment.get() != nullptr)
                pending.push(PendingQuery{node->fragment.get(), true});
        }
        else if (node->type == QM::OP_AND || node->type == QM::OP_OR || node->type == QM::OP_NOT)
        {
            for (int i = 0; i < node->children.size(); i++)
                nodes.push(static_cast<const QM::Atom*>(node->children[i]));
        }
    }
}

// The decision for the atoms of one molecule, without its fragments, which
// are queued instead; the answer is true as soon as one atom needs the
// hydrogens, so the order of examination does not matter.
bool atomsNeedHydrogens(QueryMolecule& query, bool is_fragment, bool no_folding, Array<PendingQuery>& pending)
{
    // True is returned where a query atom may have to map to a hydrogen of its own. False speaks
    // only for the atoms of this molecule, so the caller must still work through what was queued.
    for (int i = query.vertexBegin(); i != query.vertexEnd(); i = query.vertexNext(i))
    {
        if (query.isRSite(i))
            continue;
        if (query.possibleAtomNumberAndIsotope(i, 1, 0))
        {
            const Vertex& vertex = query.getVertex(i);
            if (vertex.degree() == 0)
                return true;
            if (vertex.degree() >= 2)
                continue;
            int nei = vertex.neiVertex(vertex.neiBegin());
            int bond = vertex.neiEdge(vertex.neiBegin());
            // Hydrogen has a single bond and lies in no ring, so an atom held by a multiple or
            // ring bond cannot match one.
            if (query.getBondOrder(bond) > 1 || query.getBondTopology(bond) == 1)
                continue;
            // An explicit hydrogen on a plain carbon is folded and needs no unfolding, but an atom
            // of no definite element in its place may match a hydrogen that must then exist. The
            // stereo and cis-trans cases mirror those in which markIgnoredHydrogens keeps the
            // atom. The first atom of a fragment is the one being tested, so it cannot be folded.
            if (query.getAtomNumber(i) == -1 || (is_fragment && i == query.vertexBegin()) || no_folding ||
                query.stereocenters.exists(nei))
                return true;
            const Vertex& nei_vertex = query.getVertex(nei);
            for (int j = nei_vertex.neiBegin(); j != nei_vertex.neiEnd(); j = nei_vertex.neiNext(j))
                if (query.cis_trans.getParity(nei_vertex.neiEdge(j)) != 0)
                    return true;
        }
        queueTreeFragments(&query.getAtom(i), pending);
    }

    // R-groups are numbered from 1, so the upper end is included. Their fragments inherit the flag
    // of the molecule they belong to, while recursive fragments are always queued with true.
    for (int r = 1; r <= query.rgroups.getRGroupCount(); r++)
    {
        PtrPool<BaseMolecule>& fragments = query.rgroups.getRGroup(r).fragments;
        for (int f = fragments.begin(); f != fragments.end(); f = fragments.next(f))
            pending.push(PendingQuery{&fragments[f]->asQueryMolecule(), is_fragment});
    }
    return false;
}

} // namespace

bool MoleculeSubstructureMatcher::_shouldUnfoldTargetHydrogens(QueryMolecule& query, bool is_fragment,
                                                               bool no_query_hydrogen_folding)
{
    // Fragments nest as deep as the input makes them: a work list, not
    // recursion.
    POOLED_LOCAL(Array<PendingQuery>, pending);
    pending.push(PendingQuery{&query, is_fragment});
    while (pending.size() > 0)
    {
        // The entry is taken by value because the call below may push onto the same list.
        PendingQuery next = pending.pop();
        if (atomsNeedHydrogens(*next.query, next.is_fragment, no_query_hydrogen_folding, pending))
            return true;
    }
    return false;
}

// ---- query atom order ----

namespace
{

// The position in this list is the rank, commonest first: carbon has 0 and bromine 9. The count
// below must follow any change to the list.
const int LABELS_BY_FREQ[] = {6, 1, 8, 7, 15, 9, 16, 14, 17, 35, 53, 85};
const int LABELS_BY_FREQ_COUNT = 12;

int frequencyPosition(int number)
{
    for (int i = 0; i < LABELS_BY_FREQ_COUNT; i++)
        if (LABELS_BY_FREQ[i] == number)
            return i;
    // An element outside the list gets 12 and so ranks as rarer than those listed.
    return LABELS_BY_FREQ_COUNT;
}

int isHetero(int number)
{
    return (number != 0 && number != 6 && number != 1) ? 1 : 0;
}

int hasRingBond(BaseMolecule& mol, int atom)
{
    const Vertex& vertex = mol.getVertex(atom);
    for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        if (mol.getEdgeTopology(vertex.neiEdge(j)) == 1)
            return 1;
    return 0;
}

// The order's comparison steps as one tuple per atom, smaller first:
// pseudo atoms, then template atoms; atoms of a definite element before
// those of number 0; heteroatoms first; ring atoms first; rarer elements
// first; higher degree first.
struct TranspositionKey
{
    int values[7];

    // The first differing value decides, and equal tuples give false in both directions, as the
    // sort requires.
    bool operator<(const TranspositionKey& other) const
    {
        for (int i = 0; i < 7; i++)
            if (values[i] != other.values[i])
                return values[i] < other.values[i];
        return false;
    }
};

// Values that should be high are negated because smaller sorts first. A ring nitrogen of degree 2
// gives {1, 1, 0, -1, -1, -3, -2} and a chain-end carbon {1, 1, 0, 0, 0, 0, -1}, so the nitrogen
// leads at the fourth value.
TranspositionKey transpositionKey(BaseMolecule& mol, int atom)
{
    int number = mol.getAtomNumber(atom);
    return TranspositionKey{{mol.isPseudoAtom(atom) ? 0 : 1, mol.isTemplateAtom(atom) ? 0 : 1, number == 0 ? 1 : 0,
                             -isHetero(number), -hasRingBond(mol, atom), -frequencyPosition(number),
                             -mol.getVertex(atom).degree()}};
}

} // namespace

// The keys are computed once per atom and the sort is stable, so a query
// of many equal atoms (a long chain) is ordered in n log n steps, equal
// atoms in pool order.
void MoleculeSubstructureMatcher::makeTransposition(BaseMolecule& mol, Array<int>& transposition)
{
    transposition.clear();
    Array<TranspositionKey> keys;
    // Keys are stored by atom index, so removed atoms leave unset entries. These are never read,
    // as only indices pushed to transposition are compared.
    keys.clear_resize(mol.vertexEnd());
    for (int i = mol.vertexBegin(); i < mol.vertexEnd(); i = mol.vertexNext(i))
    {
        transposition.push(i);
        keys[i] = transpositionKey(mol, i);
    }
    std::stable_sort(transposition.ptr(), transposition.ptr() + transposition.size(),
                     [&keys](int a, int b) { return keys[a] < keys[b]; });
}

} // namespace tarvic
