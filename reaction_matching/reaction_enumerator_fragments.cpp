// ReactionEnumeratorState: the monomer fragments. Each accepted embedding
// adds its monomer to the fragment molecule with the template's mapping
// numbers, marks what the template replaces, records where the remaining
// pieces attach to the product, and marks pieces that hang only on removed
// atoms; the marked parts are deleted when the product is assembled.
#include "reaction_matching/reaction_enumerator_state.h"

#include "base/reusable_variables_pool.h"
#include "graph/dfs_walk.h"
#include "reaction/query_reaction.h"

namespace tarvic
{

namespace
{

const int ELEM_H = 1;

// Breadth-first search from one atom to another over atoms not marked.
bool joined(Molecule& molecule, const Array<unsigned char>& removed, int from, int to)
{
    if (removed[from] != 0 || removed[to] != 0)
        return false;
    if (from == to)
        return true;
    POOLED_LOCAL(Array<char>, seen);
    seen.clear_resize(molecule.vertexEnd());
    seen.zerofill();
    POOLED_LOCAL(Array<int>, queue);
    queue.push(from);
    seen[from] = 1;
    for (int head = 0; head < queue.size(); head++)
    {
        const Vertex& vertex = molecule.getVertex(queue[head]);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int n = vertex.neiVertex(j);
            if (seen[n] != 0 || removed[n] != 0)
                continue;
            if (n == to)
                return true;
            seen[n] = 1;
            queue.push(n);
        }
    }
    return false;
}

} // namespace

void ReactionEnumeratorState::_findFragAtoms(Array<unsigned char>& unfrag_mon_atoms, QueryMolecule& reactant,
                                             Molecule& fragment, int* core_sub)
{
    for (int v = reactant.vertexBegin(); v != reactant.vertexEnd(); v = reactant.vertexNext(v))
    {
        int k = core_sub[v];
        if (_is_rg_exist)
        {
            if (!reactant.isRSite(v))
                unfrag_mon_atoms[k] = 1;
        }
        else if (reactant.getVertex(v).degree() == fragment.getVertex(k).degree())
            unfrag_mon_atoms[k] = 1;
    }
}

// An R-group the template uses twice marks one substituent with two
// attachment points: the monomer atoms under its two R-sites must still be
// joined once the covered atoms are gone.
bool ReactionEnumeratorState::_checkFragment(QueryMolecule& reactant, Molecule& fragment,
                                             Array<unsigned char>& unfrag_mon_atoms, int* core_sub)
{
    if (!_is_rg_exist)
        return true;

    POOLED_LOCAL(Array<int>, groups);
    POOLED_LOCAL(Array<int>, atoms);
    for (int v = reactant.vertexBegin(); v != reactant.vertexEnd(); v = reactant.vertexNext(v))
        if (reactant.isRSite(v))
        {
            groups.push(reactant.getSingleAllowedRGroup(v));
            atoms.push(core_sub[v]);
        }

    for (int i = 0; i < groups.size(); i++)
    {
        if (groups.find(groups[i]) != i)
            continue;
        if (groups.count(groups[i]) != 2)
            continue;
        int other = groups.find(i + 1, groups.size(), groups[i]);
        if (!joined(fragment, unfrag_mon_atoms, atoms[i], atoms[other]))
            return false;
    }
    return true;
}

bool ReactionEnumeratorState::_addFragment(Molecule& fragment, QueryMolecule& reactant, Array<int>& rp_mapping,
                                           int* core_sub, int* core_super, bool lasting)
{
    POOLED_LOCAL(Array<unsigned char>, unfrag_mon_atoms);
    unfrag_mon_atoms.clear_resize(fragment.vertexEnd());
    unfrag_mon_atoms.zerofill();
    _findFragAtoms(unfrag_mon_atoms, reactant, fragment, core_sub);

    if (!_checkFragment(reactant, fragment, unfrag_mon_atoms, core_sub))
        return false;

    Array<int>& aam = _reaction.getAAMArray(_reactant_idx);

    POOLED_LOCAL(Array<int>, frag_mapping);
    if (!_is_frag_search)
    {
        if (lasting && _borrowed_fragments == nullptr && _fragments.vertexEnd() == 0 &&
            fragment.vertexCount() == fragment.vertexEnd())
        {
            // Merged into nothing, a compact fragment keeps its atom numbers:
            // it is read in place until the fragments change.
            _borrowed_fragments = &fragment;
            for (int k = 0; k < fragment.vertexEnd(); k++)
                frag_mapping.push(k);
        }
        else
        {
            _ownFragments();
            _fragments.mergeWithMolecule(fragment, &frag_mapping, 0);
        }
        for (int k = 0; k < fragment.vertexEnd(); k++)
            _fragments_aam_array.push(0);
    }
    else
    {
        // The monomer is a copy of the fragments themselves, with hydrogens
        // unfolded for this search beyond them; a template atom on such a
        // hydrogen has no fragment atom, and the embedding is refused.
        int fragment_atoms = _fragmentsRead().vertexEnd();
        for (int v = reactant.vertexBegin(); v != reactant.vertexEnd(); v = reactant.vertexNext(v))
            if (core_sub[v] >= fragment_atoms)
                return false;
        for (int k = 0; k < fragment_atoms; k++)
            frag_mapping.push(k);
    }
    Molecule& fragments = _fragmentsRead();

    // Two reactant templates never share a numbered atom.
    for (int v = reactant.vertexBegin(); v != reactant.vertexEnd(); v = reactant.vertexNext(v))
    {
        int x = frag_mapping[core_sub[v]];
        if (_fragments_aam_array[x] != 0)
            return false;
        _fragments_aam_array[x] = v < aam.size() ? aam[v] : 0;
    }

    _is_needless_atom.expandFill(fragments.vertexEnd(), 0);
    _is_needless_bond.expandFill(fragments.edgeEnd(), 0);
    for (int k = 0; k < unfrag_mon_atoms.size(); k++)
        if (unfrag_mon_atoms[k] != 0)
            _is_needless_atom[frag_mapping[k]] = 1;

    // A bond with one completely covered end goes with that atom.
    for (int e = reactant.edgeBegin(); e != reactant.edgeEnd(); e = reactant.edgeNext(e))
    {
        const Edge& edge = reactant.getEdge(e);
        int b = edge.beg, c = edge.end;
        if (fragment.findEdgeIndex(core_sub[b], core_sub[c]) == -1)
            continue;
        int fb = frag_mapping[core_sub[b]], fc = frag_mapping[core_sub[c]];
        int bond = fragments.findEdgeIndex(fb, fc);
        if (bond == -1)
            continue;
        bool needless;
        if (_is_rg_exist)
            needless = reactant.isRSite(b) && reactant.isRSite(c);
        else
            needless = reactant.getVertex(b).degree() != fragments.getVertex(fb).degree() &&
                       reactant.getVertex(c).degree() != fragments.getVertex(fc).degree();
        if (needless)
            _is_needless_bond[bond] = 1;
    }

    POOLED_LOCAL(Array<int>, is_needless_att_point);
    is_needless_att_point.clear_resize(fragments.vertexEnd());
    is_needless_att_point.fffill();
    for (int v = reactant.vertexBegin(); v != reactant.vertexEnd(); v = reactant.vertexNext(v))
    {
        if (_is_rg_exist && !reactant.isRSite(v))
            continue;
        int x = frag_mapping[core_sub[v]];
        if (!_is_rg_exist && reactant.getVertex(v).degree() == fragments.getVertex(x).degree())
            continue;
        int p = rp_mapping[v];
        if (p == -1)
        {
            // A partly covered atom must carry a mapping number.
            if (!_is_rg_exist && (v >= aam.size() || aam[v] == 0))
                throw Error("Incorrect AAM");
            is_needless_att_point[x] = 1;
            continue;
        }
        is_needless_att_point[x] = 0;
        Array<int>& points = _att_points[p];
        points.push(x);
        if (_is_rg_exist && points.size() == 2)
            _orderAttachmentPair(points, reactant, v, frag_mapping, core_super, aam);
    }

    _checkFragmentNecessity(is_needless_att_point);
    return true;
}

// The attachment whose R-site hangs on the lower mapping number comes first.
// When the first entry came from an earlier reactant template the pair keeps
// the order it was recorded in.
void ReactionEnumeratorState::_orderAttachmentPair(Array<int>& points, QueryMolecule& reactant, int rsite,
                                                   Array<int>& frag_mapping, int* core_super, Array<int>& aam)
{
    int monomer_atom = frag_mapping.find(points[0]);
    if (monomer_atom == -1)
        return;
    int old_rsite = core_super[monomer_atom];
    if (old_rsite < 0 || !reactant.isRSite(old_rsite))
        return;
    const Vertex& new_vertex = reactant.getVertex(rsite);
    const Vertex& old_vertex = reactant.getVertex(old_rsite);
    if (new_vertex.degree() == 0 || old_vertex.degree() == 0)
        return;
    int n_new = new_vertex.neiVertex(new_vertex.neiBegin());
    int n_old = old_vertex.neiVertex(old_vertex.neiBegin());
    if (n_old >= aam.size() || n_new >= aam.size())
        throw Error("Incorrect AAM");
    if (aam[n_old] > aam[n_new])
        points.swap(0, 1);
}

// A substituent that hangs only on atoms the reaction removes goes too; one
// that also touches an attachment point the product needs stays.
void ReactionEnumeratorState::_checkFragmentNecessity(Array<int>& is_needless_att_point)
{
    Molecule& fragments = _fragmentsRead();
    POOLED_LOCAL(Array<int>, ranks);
    ranks.clear_resize(fragments.vertexEnd());
    ranks.fill(1);
    for (int v = fragments.vertexBegin(); v != fragments.vertexEnd(); v = fragments.vertexNext(v))
    {
        if (is_needless_att_point[v] != 1 || _is_needless_atom[v] != 0)
            continue;
        ranks[v] = 0;
        DfsWalk walk(fragments);
        walk.ignored_vertices = _is_needless_atom.ptr();
        walk.vertex_ranks = ranks.ptr();
        walk.walk();
        ranks[v] = 1;

        const Array<DfsWalk::SeqElem>& steps = walk.getSequence();
        int end = 1;
        while (end < steps.size() && steps[end].parent_vertex != -1)
            end++;
        bool needed = false;
        for (int k = 0; k < end && !needed; k++)
            needed = is_needless_att_point[steps[k].vertex] == 0;
        if (needed)
            continue;
        for (int k = 0; k < end; k++)
            _is_needless_atom[steps[k].vertex] = 1;
    }
}

void ReactionEnumeratorState::_cleanFragments()
{
    POOLED_LOCAL(Array<int>, removed);
    if (_is_rg_exist)
    {
        // Fragment hydrogens survive only where they attach a piece or sit
        // on a kept stereocentre.
        for (int v = _fragments.vertexBegin(); v != _fragments.vertexEnd(); v = _fragments.vertexNext(v))
        {
            if (_fragments.getAtomNumber(v) != ELEM_H || _is_needless_atom[v] != 0)
                continue;
            const Vertex& vertex = _fragments.getVertex(v);
            if (vertex.degree() == 0)
                continue;
            bool attaching = false;
            for (int p = 0; p < _att_points.size() && !attaching; p++)
                attaching = _att_points[p].find(v) != -1;
            if (attaching)
                continue;
            int n = vertex.neiVertex(vertex.neiBegin());
            if (_fragments.stereocenters.exists(n) && _is_needless_atom[n] == 0)
                continue;
            removed.push(v);
        }
    }
    for (int v = _fragments.vertexBegin(); v != _fragments.vertexEnd(); v = _fragments.vertexNext(v))
        if (_is_needless_atom[v] != 0)
            removed.push(v);
    _fragments.removeAtoms(removed);

    POOLED_LOCAL(Array<int>, bonds);
    for (int e = 0; e < _is_needless_bond.size(); e++)
        if (_is_needless_bond[e] != 0 && _fragments.hasEdge(e))
            bonds.push(e);
    _fragments.removeBonds(bonds);
}

} // namespace tarvic
