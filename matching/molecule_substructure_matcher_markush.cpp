// The full-embedding checks of the substructure matcher and the expansion of
// R-group (Markush) queries: each R-site in turn is left empty or replaced by
// a fragment of an allowed R-group, the grown copy of the query is searched
// with the atoms already placed pinned, and the R-group conditions are
// checked once every site is expanded.
#include <algorithm>

#include "base/reusable_variables_pool.h"
#include "graph/edge_rotation_matcher.h"
#include "graph/filter.h"
#include "graph/graph_decomposer.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule_allene_stereo.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

namespace
{

const unsigned int ALL_FLAGS_OF_MATCH = 0xFFFFFFFFu;

} // namespace

// ---- the expansion state ----

namespace
{

// Stereo that the checks of a full embedding would look at.
bool hasStereo(BaseMolecule& mol)
{
    if (mol.stereocenters.size() > 0 || mol.allene_stereo.size() > 0)
        return true;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.bondStereoCare(e))
            return true;
    return false;
}

} // namespace

LOCAL_POOL_DEFINE(MoleculeSubstructureMatcher::MarkushContext)

MoleculeSubstructureMatcher::MarkushContext::MarkushContext(QueryMolecule& source, BaseMolecule& /*target*/)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(query), LOCAL_POOL_BIND(atomDepth), LOCAL_POOL_BIND(sites), depth(0),
      plainSites(true), conditionsFirst(false)
{
    // The copy keeps the caller's atom indices, so mappings read from the
    // matcher name the caller's atoms.
    query.clear();
    query.clone_KeepIndices(source, 0);

    sites.clear();
    unsigned int bits = 0;
    for (int i = query.vertexBegin(); i != query.vertexEnd(); i = query.vertexNext(i))
        if (query.isRSite(i))
        {
            sites.push(i);
            bits |= query.getRSiteBits(i);
        }

    // Every R-group a site may name exists before the search starts: the
    // list must not grow (and move its R-groups) while they are walked.
    int count = query.rgroups.getRGroupCount();
    plainSites = !hasStereo(query);
    for (int r = 1; r <= count; r++)
    {
        PtrPool<BaseMolecule>& fragments = query.rgroups.getRGroup(r).fragments;
        for (int f = fragments.begin(); f != fragments.end(); f = fragments.next(f))
        {
            BaseMolecule& fragment = *fragments[f];
            if (hasStereo(fragment))
                plainSites = false;
            for (int i = fragment.vertexBegin(); i != fragment.vertexEnd(); i = fragment.vertexNext(i))
                if (fragment.isRSite(i))
                {
                    bits |= fragment.getRSiteBits(i);
                    plainSites = false;
                }
        }
    }
    int highest = 0;
    for (int k = 0; k < 32; k++)
        if (bits & (1u << k))
            highest = k + 1;
    if (highest > count)
        query.rgroups.getRGroup(highest);

    atomDepth.clear_resize(query.vertexEnd());
    atomDepth.fill(-1);
}

MoleculeSubstructureMatcher::MarkushContext::~MarkushContext()
{
}

// What one expansion step changed, for undoing it on every way out.
struct MoleculeSubstructureMatcher::_RGroupStep
{
    _RGroupStep()
        : site(-1), depthGrown(false), hydrogenUsed(false), hydrogenAtom(-1), bondRemoved(false), neighbour(-1),
          stereoSaved(false), stereoType(0), stereoGroup(0), merged(false), sitesAdded(0)
    {
        for (int i = 0; i < 2; i++)
        {
            moved[i] = false;
            movedFrom[i] = -1;
            movedTo[i] = -1;
        }
        for (int i = 0; i < 4; i++)
            stereoPyramid[i] = -1;
    }

    int site;
    bool depthGrown;
    bool hydrogenUsed;
    int hydrogenAtom;
    bool bondRemoved;
    int neighbour;
    AutoPtr<QueryMolecule::Bond> removedBond;
    bool stereoSaved;
    int stereoType;
    int stereoGroup;
    int stereoPyramid[4];
    bool merged;
    bool moved[2];
    int movedFrom[2];
    int movedTo[2];
    int sitesAdded;
};

// ---- full checks ----

bool MoleculeSubstructureMatcher::_isSingleBond(Graph& graph, int edge_idx)
{
    return static_cast<BaseMolecule&>(graph).getBondOrder(edge_idx) == 1;
}

int MoleculeSubstructureMatcher::_embedding_common(int* core_sub, int* core_super)
{
    QueryMolecule& query = *_query;

    if (!MoleculeStereocenters::checkSub(query.stereocenters, _target.stereocenters, core_sub, false))
        return 1;
    if (!MoleculeCisTrans::checkSub(query, _target, core_sub))
        return 1;
    if (!MoleculeAlleneStereo::checkSub(query, _target, core_sub))
        return 1;
    if (_checker3d.get() != nullptr && !_checker3d->check(_target, core_sub))
        return 1;
    if (_aromaticityMatcher.get() != nullptr && !_aromaticityMatcher->match(core_sub, core_super))
        return 1;
    if (_piSystemsMatcher.get() != nullptr && !_piSystemsMatcher->checkEmbedding(query, core_sub))
        return 1;

    if (mode3d == 2)
    {
        // Each connected part of the mapped atoms is fitted on its own.
        Filter mapped(core_sub, Filter::MORE, -1);
        GraphDecomposer decomposer(query);
        int count = decomposer.decompose(&mapped);

        POOLED_LOCAL(Array<int>, part_mapping);
        for (int c = 0; c < count; c++)
        {
            part_mapping.clear_resize(query.vertexEnd());
            part_mapping.fill(-1);
            for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
                if (decomposer.getComponent(v) == c)
                    part_mapping[v] = core_sub[v];

            EdgeRotationMatcher fit(query, _target, part_mapping.ptr());
            fit.cb_get_xyz = getAtomPos;
            fit.cb_can_rotate = _isSingleBond;
            fit.equalize_edges = true;
            if (!fit.match(rmsThreshold, 0.1f))
                return 1;
        }
    }

    if (_markush.get() != nullptr && !_checkRGroupConditions())
        return 1;

    if ((uniqueEmbeddings || keepEmbeddings) && !_embeddings->addEmbedding(_target, query, core_sub))
        return 1;

    if (highlightMatches)
        _target.highlightSubmolecule(query, core_sub, true);

    if (embeddingCallback != nullptr && !embeddingCallback(query, _target, core_sub, core_super, embeddingCallbackContext))
        return 0;

    return collectAllEmbeddings ? 1 : 0;
}

// ---- site expansion ----

int MoleculeSubstructureMatcher::_embedding_markush(int* core_sub, int* core_super)
{
    MarkushContext& m = _markush.ref();
    QueryMolecule& query = m.query;

    // Fragments may bring R-sites of their own, an R-group may reach itself
    // through them, and each site searches one level deeper.
    if (m.depth >= MAX_RGROUP_EXPANSION_DEPTH)
        throw Error("R-group expansion is nested too deeply");

    int site = m.sites[m.depth];
    int attachments = query.getVertex(site).degree();
    if (attachments != 1 && attachments != 2)
        throw Error("unsupported number of attachment points (%d)", attachments);

    int stored_before = _embeddings->count();
    bool saved_collect = collectAllEmbeddings;
    if (keepEmbeddings)
        collectAllEmbeddings = true;

    int answer = 1;
    try
    {
        bool rest_h = true;
        POOLED_LOCAL(Array<int>, allowed);
        query.getAllowedRGroups(site, allowed);

        // At the last site of a plain expansion the R-group conditions
        // depend on the choice alone: a choice that breaks them can give no
        // embedding, so its search is skipped.
        bool conditions_first = m.conditionsFirst && m.depth == m.sites.size() - 1;

        for (int k = 0; k < allowed.size() && answer != 0; k++)
        {
            int r = allowed[k];
            // The list is complete since the context was built, so looking
            // an R-group up again never moves another.
            RGroup& rgroup = query.rgroups.getRGroup(r);
            rest_h = rest_h && rgroup.rest_h > 0;

            PtrPool<BaseMolecule>& fragments = rgroup.fragments;
            // A skipped choice still reports a malformed fragment, as its
            // searches (which find nothing) would have.
            bool skipped = conditions_first && !_rgroupConditionsHoldWith(r);

            for (int f = fragments.begin(); f != fragments.end() && answer != 0; f = fragments.next(f))
            {
                QueryMolecule& fragment = fragments[f]->asQueryMolecule();
                int points = fragment.attachmentPointCount();
                if (points > 2)
                    throw Error("more than two attachment points");
                if (points != attachments)
                    throw Error("number of attachment points must be equal to R-group site degree");
                if (skipped)
                    continue;

                for (int i = 0; answer != 0; i++)
                {
                    int a1 = fragment.getAttachmentPoint(1, i);
                    if (a1 == -1)
                        break;
                    if (attachments == 2)
                    {
                        for (int j = 0; answer != 0; j++)
                        {
                            int a2 = fragment.getAttachmentPoint(2, j);
                            if (a2 == -1)
                                break;
                            if (_attachmentsCanMatch(core_sub, core_super, fragment, a1, a2) &&
                                !_attachRGroupAndContinue(core_sub, core_super, &fragment, true, a1, a2, r, false))
                                answer = 0;
                        }
                    }
                    else if (_attachmentsCanMatch(core_sub, core_super, fragment, a1, -1) &&
                             !_attachRGroupAndContinue(core_sub, core_super, &fragment, false, a1, -1, r, false))
                        answer = 0;
                }
            }
        }

        // A site with two neighbours is never left empty.
        if (answer != 0 && attachments == 1 && (!conditions_first || _rgroupConditionsHoldWith(-1)) &&
            !_attachRGroupAndContinue(core_sub, core_super, nullptr, false, -1, -1, -1, rest_h))
            answer = 0;
    }
    catch (...)
    {
        collectAllEmbeddings = saved_collect;
        throw;
    }
    collectAllEmbeddings = saved_collect;

    if (answer == 0)
        return 0;
    if (!collectAllEmbeddings && keepEmbeddings)
        return _embeddings->count() == stored_before ? 1 : 0;
    return 1;
}

// ---- choices that cannot succeed ----

// Whether the R-group conditions hold once the current (last) site holds
// choice (an R-group number, -1 for empty). They read the choices and the
// R-site atoms, which no expansion step adds or removes here, so the answer
// is the one the full embedding of that choice would get.
bool MoleculeSubstructureMatcher::_rgroupConditionsHoldWith(int choice)
{
    MarkushContext& m = _markush.ref();
    bool one_site = m.sites.size() == 1 && m.depth == 0;
    int key = choice + 1;
    if (one_site && key < m.oneSiteConditions.size() && m.oneSiteConditions[key] >= 0)
        return m.oneSiteConditions[key] != 0;
    int saved = m.sites[m.depth];
    m.sites[m.depth] = choice;
    bool hold;
    try
    {
        hold = _checkRGroupConditions();
    }
    catch (...)
    {
        m.sites[m.depth] = saved;
        throw;
    }
    m.sites[m.depth] = saved;
    if (one_site)
    {
        m.oneSiteConditions.expandFill(key + 1, -1);
        m.oneSiteConditions[key] = hold ? 1 : 0;
    }
    return hold;
}

// False when some attachment atom of the fragment finds no free target atom
// next to the target atom of its site neighbour: the search of that
// expansion would have nowhere to put it. Atoms the search ignores
// (foldable hydrogens, R-sites) and neighbours without a target atom ask
// for nothing. A site whose neighbours do not fit its attachment order is
// left to the expansion step, which reports it.
bool MoleculeSubstructureMatcher::_attachmentsCanMatch(const int* core1, const int* core2, QueryMolecule& fragment,
                                                       int att_idx1, int att_idx2)
{
    MarkushContext& m = _markush.ref();
    QueryMolecule& query = m.query;
    int site = m.sites[m.depth];
    const Vertex& vertex = query.getVertex(site);
    int order0 = query.getRSiteAttachmentPointByOrder(site, 0);
    int nei1 = vertex.neiVertex(vertex.neiBegin());
    int nei2 = -1;

    if (att_idx2 >= 0)
    {
        if (vertex.degree() != 2)
            return true;
        nei2 = vertex.neiVertex(vertex.neiNext(vertex.neiBegin()));
        if (nei1 != order0)
            std::swap(nei1, nei2);
        if (nei1 != order0 || nei2 != query.getRSiteAttachmentPointByOrder(site, 1))
            return true;
    }
    else if (vertex.degree() != 1)
        return true;
    else if (nei1 != order0)
        // The expansion step skips this attachment without a search.
        return false;

    POOLED_LOCAL(Array<int>, foldable);
    foldable.clear_resize(fragment.vertexEnd());
    markIgnoredQueryHydrogens(fragment, foldable.ptr(), 0, 1);

    if (core1[nei1] >= 0 && !_fragmentAtomCanSitNextTo(core2, fragment, foldable, att_idx1, core1[nei1]))
        return false;
    if (nei2 >= 0 && core1[nei2] >= 0 && !_fragmentAtomCanSitNextTo(core2, fragment, foldable, att_idx2, core1[nei2]))
        return false;
    return true;
}

bool MoleculeSubstructureMatcher::_fragmentAtomCanSitNextTo(const int* core2, QueryMolecule& fragment,
                                                            const Array<int>& foldable, int atom, int target_atom)
{
    if (foldable[atom] != 0 || fragment.isRSite(atom))
        return true;
    QueryMolecule::Atom& constraint = fragment.getAtom(atom);
    MoleculePiSystemsMatcher* pi = _piSystemsMatcher.get();
    const Vertex& vertex = _target.getVertex(target_atom);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int t = vertex.neiVertex(i);
        // Only atoms the current embedding leaves free are open to it.
        if (core2[t] != -1 && core2[t] != -2)
            continue;
        unsigned int flags = ALL_FLAGS_OF_MATCH;
        if (pi != nullptr && pi->isAtomInPiSystem(t))
            flags &= ~(unsigned int)(MATCH_ATOM_CHARGE | MATCH_ATOM_VALENCE);
        if (matchQueryAtom(&constraint, _target, t, fragmentCache, flags))
            return true;
    }
    return false;
}

// ---- one expansion step ----

void MoleculeSubstructureMatcher::_undoRGroupStep(_RGroupStep& step, const Array<int>& fragment_mapping)
{
    MarkushContext& m = _markush.ref();
    QueryMolecule& query = m.query;

    if (step.depthGrown)
    {
        m.depth--;
        m.sites[m.depth] = step.site;
        step.depthGrown = false;
    }

    if (step.bondRemoved)
    {
        query.addBond(step.neighbour, step.site, step.removedBond.release());
        step.bondRemoved = false;
        if (step.stereoSaved)
        {
            if (query.stereocenters.exists(step.neighbour))
                query.stereocenters.remove(step.neighbour);
            query.stereocenters.add(step.neighbour, step.stereoType, step.stereoGroup, step.stereoPyramid);
            step.stereoSaved = false;
        }
    }
    if (step.hydrogenUsed)
    {
        _usedTargetH[step.hydrogenAtom]--;
        step.hydrogenUsed = false;
    }

    for (int i = 0; i < 2; i++)
        if (step.moved[i])
        {
            query.flipBond(step.movedFrom[i], step.movedTo[i], step.site);
            step.moved[i] = false;
        }

    if (step.merged)
    {
        POOLED_LOCAL(Array<int>, atoms);
        for (int i = 0; i < fragment_mapping.size(); i++)
            if (fragment_mapping[i] >= 0)
                atoms.push(fragment_mapping[i]);
        std::sort(atoms.ptr(), atoms.ptr() + atoms.size());
        query.removeAtoms(atoms);
        m.sites.resize(m.sites.size() - step.sitesAdded);
        step.sitesAdded = 0;
        step.merged = false;
        if (_aromaticityMatcher.get() != nullptr)
            _aromaticityMatcher->validateQuery();
    }
}

bool MoleculeSubstructureMatcher::_attachRGroupAndContinue(int* core1, int* core2, QueryMolecule* fragment,
                                                           bool two_attachment_points, int att_idx1, int att_idx2,
                                                           int rgroup_idx, bool rest_h)
{
    MarkushContext& m = _markush.ref();
    QueryMolecule& query = m.query;

    _RGroupStep step;
    step.site = m.sites[m.depth];
    int site = step.site;
    POOLED_LOCAL(Array<int>, fragment_mapping);
    bool stop = false;

    try
    {
        bool failed = false;

        if (fragment == nullptr)
        {
            const Vertex& vertex = query.getVertex(site);
            if (vertex.degree() != 1)
                throw Error("RGroup atom has wrong number of attachment points");
            int n = vertex.neiVertex(vertex.neiBegin());
            int bond = vertex.neiEdge(vertex.neiBegin());
            int tn = core1[n];
            if (rest_h)
            {
                // The target atom lends one of its hydrogens to the empty site.
                if (_target.getAtomTotalH(tn) - _usedTargetH[tn] < 1)
                    return true;
                _usedTargetH[tn]++;
                step.hydrogenUsed = true;
                step.hydrogenAtom = tn;
            }
            if (query.stereocenters.exists(n))
            {
                query.stereocenters.get(n, step.stereoType, step.stereoGroup, step.stereoPyramid);
                step.stereoSaved = true;
            }
            step.neighbour = n;
            step.removedBond.reset(query.releaseBond(bond));
            step.bondRemoved = true;
            query.removeBond(bond);
        }
        else
        {
            query.mergeWithMolecule(*fragment, &fragment_mapping, 0);
            step.merged = true;

            const Vertex& vertex = query.getVertex(site);
            int order0 = query.getRSiteAttachmentPointByOrder(site, 0);
            int order1 = query.getRSiteAttachmentPointByOrder(site, 1);
            int nei1 = -1, nei2 = -1;

            if (two_attachment_points)
            {
                if (vertex.degree() != 2)
                    throw Error("RGroup atom has wrong number of attachment points");
                int first = vertex.neiBegin();
                nei1 = vertex.neiVertex(first);
                nei2 = vertex.neiVertex(vertex.neiNext(first));
                if (nei1 != order0)
                    std::swap(nei1, nei2);
                if (nei1 != order0 || nei2 != order1)
                    throw Error("Internal or rgroup query file error!");
            }
            else
            {
                if (vertex.degree() != 1)
                    throw Error("RGroup atom has wrong number of attachment points");
                nei1 = vertex.neiVertex(vertex.neiBegin());
                if (nei1 != order0)
                    failed = true;
            }

            if (!failed)
            {
                int new1 = fragment_mapping[att_idx1];
                query.flipBond(nei1, site, new1);
                step.moved[0] = true;
                step.movedFrom[0] = nei1;
                step.movedTo[0] = new1;
                if (two_attachment_points)
                {
                    int new2 = fragment_mapping[att_idx2];
                    query.flipBond(nei2, site, new2);
                    step.moved[1] = true;
                    step.movedFrom[1] = nei2;
                    step.movedTo[1] = new2;
                }
            }
        }

        EmbeddingEnumerator enumerator(_target);
        _initEnumerator(enumerator, query);

        if (fragment != nullptr)
        {
            m.atomDepth.expandFill(query.vertexEnd(), -1);
            POOLED_LOCAL(Array<int>, foldable);
            foldable.clear_resize(fragment->vertexEnd());
            markIgnoredQueryHydrogens(*fragment, foldable.ptr(), 0, 1);

            for (int i = fragment->vertexBegin(); i != fragment->vertexEnd(); i = fragment->vertexNext(i))
            {
                int copy_atom = fragment_mapping[i];
                m.atomDepth[copy_atom] = m.depth;
                if (foldable[i] != 0)
                    enumerator.ignoreSubgraphVertex(copy_atom);
                else if (fragment->isRSite(i))
                {
                    m.sites.push(copy_atom);
                    step.sitesAdded++;
                    enumerator.ignoreSubgraphVertex(copy_atom);
                }
            }
            if (_aromaticityMatcher.get() != nullptr)
                _aromaticityMatcher->validateQuery();
        }

        for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
            if (m.atomDepth[v] != m.depth && core1[v] == -3)
                enumerator.ignoreSubgraphVertex(v);
        for (int t = _target.vertexBegin(); t != _target.vertexEnd(); t = _target.vertexNext(t))
            if (core2[t] == -3)
                enumerator.ignoreSupergraphVertex(t);

        for (int v = query.vertexBegin(); v != query.vertexEnd() && !failed; v = query.vertexNext(v))
            if (m.atomDepth[v] != m.depth && core1[v] >= 0 && !enumerator.fix(v, core1[v]))
                failed = true;

        m.sites[m.depth] = rgroup_idx;
        m.depth++;
        step.depthGrown = true;

        if (!failed && enumerator.process() == 0)
            stop = true;
    }
    catch (...)
    {
        try
        {
            _undoRGroupStep(step, fragment_mapping);
        }
        catch (...)
        {
        }
        throw;
    }

    // Also after a stop: the copy goes back to its state before the step, and
    // the search cannot be continued from there.
    _undoRGroupStep(step, fragment_mapping);
    if (stop)
        _stoppedInsideExpansion = true;
    return !stop;
}

// ---- R-group conditions ----

bool MoleculeSubstructureMatcher::_checkRGroupConditions()
{
    MarkushContext& m = _markush.ref();
    QueryMolecule& query = m.query;
    int n = query.rgroups.getRGroupCount();

    POOLED_LOCAL(Array<int>, occurrences);
    POOLED_LOCAL(Array<int>, state);
    POOLED_LOCAL(Array<int>, referenced);
    occurrences.clear_resize(n + 1);
    occurrences.zerofill();
    state.clear_resize(n + 1);
    state.zerofill();
    referenced.clear_resize(n + 1);
    referenced.zerofill();

    for (int i = 0; i < m.sites.size(); i++)
        if (m.sites[i] >= 0)
            occurrences[m.sites[i]]++;

    POOLED_LOCAL(Array<int>, allowed);
    for (int i = 1; i <= n; i++)
    {
        RGroup& rgroup = query.rgroups.getRGroup(i);
        if (rgroup.fragments.size() == 0)
        {
            state[i] = -1;
            continue;
        }
        if (rgroup.then_r > 0 && rgroup.then_r <= n)
            referenced[rgroup.then_r] = 1;
        if (!rgroup.occurrenceSatisfied(occurrences[i]))
            continue;

        if (rgroup.rest_h == 1)
        {
            // Every site that allows this R-group holds it or stands empty,
            // which under rest-H means a hydrogen of the target (the
            // expansion has made sure there was one to spare).
            bool passed = true;
            int k = 0;
            for (int v = query.vertexBegin(); v != query.vertexEnd() && passed; v = query.vertexNext(v))
            {
                if (!query.isRSite(v))
                    continue;
                query.getAllowedRGroups(v, allowed);
                int held = m.sites.at(k);
                if (allowed.find(i) != -1 && held != i && held != -1)
                    passed = false;
                else
                    k++;
            }
            if (!passed)
                continue;
        }
        state[i] = 1;
    }

    for (int j = 1; j <= n; j++)
    {
        if (referenced[j] != 0 || state[j] == -1)
            continue;
        int current = j;
        int visited = 0;
        while (true)
        {
            if (state[current] != 1)
                return false;
            if (++visited > n)
                return false;
            int partner = query.rgroups.getRGroup(current).then_r;
            if (partner <= 0)
                break;
            // A partner beyond the list has no fragments to satisfy it.
            if (partner > n)
                return false;
            current = partner;
        }
    }
    return true;
}

} // namespace tarvic
