// BaseMolecule structural edits: copying and merging with the carry-over of
// every kind of attached data, the S-group carry-over, removal of atoms, bonds
// and S-groups, bond flips and the collapse of multiple groups.
#include "molecule/base_molecule.h"

#include <algorithm>

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{
    // A negative index, one past the end and a stored -1 all count as not mapped, so callers can
    // pass raw indices straight from a list. It serves atom and bond mappings alike.
    bool isMapped(const Array<int>& mapping, int idx)
    {
        return idx >= 0 && idx < mapping.size() && mapping[idx] >= 0;
    }

    // A negative index passes through unchanged, so a "none" mark survives the mapping, while an
    // index past the end gives -1. With the mapping {4, -1, 7}, 2 gives 7, 1 gives -1, 9 gives -1
    // and -2 stays -2.
    int mapIfPresent(const Array<int>& mapping, int idx)
    {
        if (idx < 0)
            return idx;
        return idx < mapping.size() ? mapping[idx] : -1;
    }

    // An index the removal mapping marks as gone; indices outside its range
    // name nothing of this molecule and are kept.
    bool isRemoved(const int* mapping, int size, int idx)
    {
        return idx >= 0 && idx < size && mapping[idx] == -1;
    }

    // Every child of the group takes the group's own parent, both by index
    // and, when the group has an id, by id.
    void handChildrenToParent(MoleculeSGroups& sgroups, int idx)
    {
        SGroup& sg = sgroups.getSGroup(idx);
        // A group that names itself as its parent hands its children -1. Without this case they
        // would go on pointing at the group that is about to go.
        int new_parent_index = (sg.parent_index == idx) ? -1 : sg.parent_index;

        for (int j = sgroups.begin(); j != sgroups.end(); j = sgroups.next(j))
        {
            if (j == idx)
                continue;
            SGroup& child = sgroups.getSGroup(j);
            if (child.parent_index == idx)
                child.parent_index = new_parent_index;
            // Id 0 stands for "no id". Without this test, the removal of a group without an id
            // would rewrite the parent_id of every group whose parent_id is 0.
            if (sg.id != 0 && child.parent_id == sg.id)
                child.parent_id = sg.parent_id;
        }
    }
} // namespace

// ---- copying and merging ----

void BaseMolecule::mergeWithSubmolecule(BaseMolecule& mol, const Array<int>& vertices, const Array<int>* edges,
                                        Array<int>* mapping_out, int skip_flags)
{
    POOLED_LOCAL(Array<int>, tmp_mapping);
    POOLED_LOCAL(Array<int>, edge_mapping);
    // The caller's array is used directly when there is one, so it ends up holding the
    // source-to-target atom mapping. The pooled array stands in otherwise.
    Array<int>& mapping = (mapping_out != nullptr) ? *mapping_out : tmp_mapping;

    // Each step of a copy is linear, and a large molecule is copied often:
    // the steps poll the session's handler when about 65,000 atoms were
    // copied since the last poll.
    static thread_local int copied = 0;
    pollCancellation(copied, vertices.size(), 1 << 16, "molecule copy");
    // The graph part must come first. It receives both mappings to fill, and the attached-data
    // step below reads them and looks up the new bonds in this molecule.
    _mergeWithSubgraph(mol, vertices, edges, &mapping, &edge_mapping);
    pollCancellation(copied, vertices.size(), 1 << 16, "molecule copy");
    _mergeWithSubmolecule_Sub(mol, vertices, edges, mapping, edge_mapping, skip_flags);
}

// Carries over everything but the graph itself. The atoms and bonds must already exist in this
// molecule and both mappings must be ready, whether _mergeWithSubgraph made them or
// clone_KeepIndices set them to the identity.
void BaseMolecule::_mergeWithSubmolecule_Sub(BaseMolecule& mol, const Array<int>& vertices, const Array<int>* edges,
                                             Array<int>& mapping, Array<int>& edge_mapping, int skip_flags)
{
    // The mapped source atoms and the source bonds between them, ascending:
    // every step below walks these instead of the whole source, so that a
    // small part of a large molecule costs its own size.
    POOLED_LOCAL(Array<int>, part_atoms);
    POOLED_LOCAL(Array<int>, part_bonds);
    // The comparison is strict, so a repeated atom clears the flag just as a wrong order does. A
    // list that is already ascending skips the sort and the duplicate pass.
    bool ascending = true;
    for (int i = 0; i < vertices.size(); i++)
        if (isMapped(mapping, vertices[i]))
        {
            ascending = ascending && (part_atoms.size() == 0 || part_atoms.top() < vertices[i]);
            part_atoms.push(vertices[i]);
        }
    if (!ascending)
    {
        std::sort(part_atoms.ptr(), part_atoms.ptr() + part_atoms.size());
        // Compacts in place: kept is both the write position and the count so far. Vertices 5, 2,
        // 5 sort to 2, 5, 5 and shrink to 2, 5.
        int kept = 0;
        for (int i = 0; i < part_atoms.size(); i++)
            if (kept == 0 || part_atoms[kept - 1] != part_atoms[i])
                part_atoms[kept++] = part_atoms[i];
        part_atoms.resize(kept);
    }
    Graph::collectEdgesAmong(mol, part_atoms, mapping, part_bonds);

    // The graph already holds the merged atoms here, so emptiness before the merge has to be
    // worked out from the counts. With 3 merged atoms, a vertex count of 3 means the target was
    // empty, and a count of 7 means it had 4 atoms of its own.
    int merged_atoms = 0;
    for (int i = 0; i < vertices.size(); i++)
        if (isMapped(mapping, vertices[i]))
            merged_atoms++;
    bool target_was_empty = (vertexCount() == merged_atoms);

    // Coordinates
    _xyz.expandFill(vertexEnd(), Vec3f(0, 0, 0));
    if (skip_flags & MERGE_NO_XYZ)
        _xyz.fill(Vec3f(0, 0, 0));
    else
    {
        // An empty target takes the source's flag as it is, so its own earlier value has no say.
        // Otherwise coordinates on either side are enough to set it.
        has_xyz = target_was_empty ? mol.has_xyz : (has_xyz || mol.has_xyz);
        for (int k = 0; k < part_atoms.size(); k++)
        {
            int i = part_atoms[k];
            // The source's array may be shorter than its atom range. Such an atom leaves the
            // target slot as it is.
            if (i < mol._xyz.size())
                _xyz[mapping[i]] = mol._xyz[i];
        }
    }

    // Reaction values
    aam_numbers.expandFill(vertexEnd(), 0);
    inversion.expandFill(vertexEnd(), 0);
    exact_change.expandFill(vertexEnd(), 0);
    reacting_center.expandFill(edgeEnd(), 0);
    // Zeros are written explicitly where the source has no value, because expandFill does not
    // touch slots that existed before. Without that, an atom placed on a reused index would keep
    // the number of an earlier atom.
    for (int k = 0; k < part_atoms.size(); k++)
    {
        int i = part_atoms[k];
        aam_numbers[mapping[i]] = i < mol.aam_numbers.size() ? mol.aam_numbers[i] : 0;
        inversion[mapping[i]] = i < mol.inversion.size() ? mol.inversion[i] : 0;
        exact_change[mapping[i]] = i < mol.exact_change.size() ? mol.exact_change[i] : 0;
    }
    for (int k = 0; k < part_bonds.size(); k++)
    {
        int i = part_bonds[k];
        const Edge& edge = mol.getEdge(i);
        // The bond is found through its mapped ends. When the caller gave a bond list, two mapped
        // atoms may have a bond in the source and none here, hence the test for -1.
        int idx = findEdgeIndex(mapping[edge.beg], mapping[edge.end]);
        if (idx != -1)
            reacting_center[idx] = i < mol.reacting_center.size() ? mol.reacting_center[i] : 0;
    }

    // Wedges are copied only by a whole-molecule copy; otherwise the stereo
    // holders write the ones they need.
    _bond_directions.expandFill(mol.edgeEnd(), 0);
    if (vertexCount() == mol.vertexCount() && edgeCount() == mol.edgeCount())
    {
        for (int k = 0; k < part_bonds.size(); k++)
        {
            int i = part_bonds[k];
            int direction = mol.getBondDirection(i);
            const Edge& edge = mol.getEdge(i);
            if (direction == 0)
                continue;
            int idx = findEdgeIndex(mapping[edge.beg], mapping[edge.end]);
            if (idx != -1)
                setBondDirection(idx, direction);
        }
    }

    if (!(skip_flags & MERGE_NO_RGROUPS))
    {
        // R-groups are taken over from the whole source, whichever atoms were selected. Only the
        // attachment orders below depend on the mapping.
        rgroups.copyRGroupsFromMolecule(mol.rgroups);
        for (int i = 0; i < vertices.size(); i++)
        {
            int v = vertices[i];
            if (!mol.isRSite(v) || !isMapped(mapping, v) || v >= mol._rsite_attachment_orders.size())
                continue;
            const Array<int>& orders = mol._rsite_attachment_orders[v];
            // The position j is the order itself, so an uncarried neighbour leaves its number
            // unused and the later ones do not move up. Orders {8, 3, 5} with atom 3 left out set
            // orders 0 and 2 only.
            for (int j = 0; j < orders.size(); j++)
                if (isMapped(mapping, orders[j]))
                    setRSiteAttachmentOrder(mapping[v], mapping[orders[j]], j);
        }
    }

    if (!(skip_flags & MERGE_NO_ATTACHMENT_POINTS))
    {
        // Attachment point orders count from 1, while the lists that hold them are indexed from 0.
        for (int order = 1; order <= mol.attachmentPointCount(); order++)
        {
            const Array<int>& atoms = mol._attachment_points[order - 1];
            for (int j = 0; j < atoms.size(); j++)
                if (isMapped(mapping, atoms[j]))
                    addAttachmentPoint(order, mapping[atoms[j]]);
        }
    }

    if (!(skip_flags & MERGE_NO_TGROUPS))
        tgroups.copyTGroupsFromMolecule(mol.tgroups);

    if (!(skip_flags & MERGE_NO_TEMPLATE_ATT_POINTS))
    {
        POOLED_LOCAL(Array<char>, att_id);
        for (int i = 0; i < vertices.size(); i++)
        {
            int v = vertices[i];
            if (!mol.isTemplateAtom(v))
                continue;
            int count = mol._countTemplateRecords(v);
            for (int k = 0; k < count; k++)
            {
                // A record ties two atoms together, so it is carried only when the attached atom
                // came along too.
                int attached = mol.getTemplateAtomAttachmentPoint(v, k);
                if (!isMapped(mapping, attached))
                    continue;
                mol.getTemplateAtomAttachmentPointId(v, k, att_id);
                att_id.push(0); // a C string even when stored without its zero
                setTemplateAtomAttachmentOrder(mapping[v], mapping[attached], att_id.ptr());
            }
        }
    }

    // Runs after the graph step because group bonds are translated through edge_mapping. The other
    // bond data in this method is looked up by the mapped ends instead.
    mergeSGroupsWithSubmolecule(mol, mapping, edge_mapping);
    // What highlightSubmolecule(mol, mapping, false) does, over the part.
    for (int k = 0; k < part_atoms.size(); k++)
        if (mol.isAtomHighlighted(part_atoms[k]))
            highlightAtom(mapping[part_atoms[k]]);
    for (int k = 0; k < part_bonds.size(); k++)
    {
        if (!mol.isBondHighlighted(part_bonds[k]))
            continue;
        const Edge& edge = mol.getEdge(part_bonds[k]);
        int idx = findEdgeIndex(mapping[edge.beg], mapping[edge.end]);
        if (idx >= 0)
            highlightBond(idx);
    }

    // The subclass data first: the stereo holders ask the target's atoms.
    // Without a bond list the subclasses take every bond between mapped
    // atoms: the part's bonds, listed.
    _mergeWithSubmolecule(mol, vertices, edges != nullptr ? edges : &part_bonds, mapping, skip_flags);

    // With the skip flag the whole collection is emptied, which includes centres the target had
    // before the merge. The cis-trans flag below works the same way.
    if (skip_flags & MERGE_NO_STEREOCENTERS)
        stereocenters.clear();
    else
        stereocenters.buildOnSubmolecule(mol.stereocenters, mapping.ptr(), &part_atoms);

    if (skip_flags & MERGE_NO_CIS_TRANS)
        cis_trans.clear();
    else
        cis_trans.buildOnSubmolecule(mol, mapping.ptr(), &part_bonds);

    // No skip flag governs allene stereo, so it is carried over on every merge.
    allene_stereo.buildOnSubmolecule(mol.allene_stereo, mapping.ptr());

    // This hook gets the caller's edges pointer unchanged, so it may be null. The hook further up
    // receives the listed bonds of the part in that case.
    _postMergeWithSubmolecule(mol, vertices, edges, mapping, skip_flags);
    updateEditRevision();
}

// Replaces the content of this molecule. The source must be another object, since clear() runs
// before anything is read from it.
void BaseMolecule::makeSubmolecule(BaseMolecule& mol, const Array<int>& vertices, Array<int>* mapping_out, int skip_flags)
{
    clear();
    mergeWithSubmolecule(mol, vertices, nullptr, mapping_out, skip_flags);
}

// Turns the filter into an ascending atom list and hands it to the list version. A vertices_out
// array from the caller is emptied first and then holds the selected source atoms.
void BaseMolecule::makeSubmolecule(BaseMolecule& mol, const Filter& filter, Array<int>* vertices_out, Array<int>* mapping_out,
                                   int skip_flags)
{
    POOLED_LOCAL(Array<int>, tmp_vertices);
    Array<int>& vertices = (vertices_out != nullptr) ? *vertices_out : tmp_vertices;

    vertices.clear();
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (filter.valid(i))
            vertices.push(i);
    makeSubmolecule(mol, vertices, mapping_out, skip_flags);
}

// Copies only the bonds listed in edges, whereas makeSubmolecule passes no list and so gets every
// bond between the chosen atoms.
void BaseMolecule::makeEdgeSubmolecule(BaseMolecule& mol, const Array<int>& vertices, const Array<int>& edges,
                                       Array<int>* mapping_out, int skip_flags)
{
    clear();
    mergeWithSubmolecule(mol, vertices, &edges, mapping_out, skip_flags);
}

// Copies every atom through makeSubmolecule, so the target is cleared first. Indices in the copy
// need not match the source; mapping_out tells where each atom went. Use clone_KeepIndices when
// the indices themselves must stay valid.
void BaseMolecule::clone(BaseMolecule& mol, Array<int>* vertices_out, Array<int>* mapping_out, int skip_flags)
{
    POOLED_LOCAL(Array<int>, tmp_vertices);
    Array<int>& vertices = (vertices_out != nullptr) ? *vertices_out : tmp_vertices;

    vertices.clear();
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        vertices.push(i);
    makeSubmolecule(mol, vertices, mapping_out, skip_flags);
    name.copy(mol.name);
}

// Copies with the same atom and bond indices, gaps included, by giving the shared merge step
// identity mappings in place of those a subgraph merge would produce.
void BaseMolecule::clone_KeepIndices(BaseMolecule& mol, int skip_flags)
{
    POOLED_LOCAL(Array<int>, mapping);
    POOLED_LOCAL(Array<int>, edge_mapping);
    POOLED_LOCAL(Array<int>, vertices);

    // Unused indices stay -1. A source whose live atoms are 0, 2 and 3 gives {0, -1, 2, 3}, and
    // the bond mapping below is built the same way.
    mapping.clear_resize(mol.vertexEnd());
    mapping.fill(-1);
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        mapping[i] = i;
        vertices.push(i);
    }
    edge_mapping.clear_resize(mol.edgeEnd());
    edge_mapping.fill(-1);
    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
        edge_mapping[i] = i;

    // The graph has to be in place before the attached data, which is sized by vertexEnd() and
    // edgeEnd() and finds its bonds by lookup. The atom counts then agree, so the merge step
    // treats the target as having been empty.
    _cloneGraph_KeepIndices(mol);
    _mergeWithSubmolecule_Sub(mol, vertices, nullptr, mapping, edge_mapping, skip_flags);
    name.copy(mol.name);
}

// Adds the whole source to what this molecule already holds. Nothing is cleared, and the name is
// not copied here.
void BaseMolecule::mergeWithMolecule(BaseMolecule& mol, Array<int>* mapping_out, int skip_flags)
{
    POOLED_LOCAL(Array<int>, vertices);
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        vertices.push(i);
    mergeWithSubmolecule(mol, vertices, nullptr, mapping_out, skip_flags);
}

// ---- S-group carry-over ----

void BaseMolecule::mergeSGroupsWithSubmolecule(BaseMolecule& mol, Array<int>& mapping)
{
    POOLED_LOCAL(Array<int>, edge_mapping);
    // Every entry starts as -1, so a bond that buildEdgeMapping does not set counts as not mapped.
    edge_mapping.clear_resize(mol.edgeEnd());
    edge_mapping.fill(-1);
    buildEdgeMapping(mol, mapping, &edge_mapping);
    mergeSGroupsWithSubmolecule(mol, mapping, edge_mapping);
}

// Parent indices are mapped once every group is carried: a parent that was
// not carried leaves its child a root.
void BaseMolecule::mergeSGroupsWithSubmolecule(BaseMolecule& mol, Array<int>& mapping, Array<int>& edge_mapping)
{
    POOLED_LOCAL(Array<int>, index_map);
    POOLED_LOCAL(Array<int>, carried);
    POOLED_LOCAL(Array<int>, parent_atoms);

    MoleculeSGroups& source_groups = mol.sgroups;
    // Translates source group indices to target ones. Groups that are not carried keep -1, which
    // later turns their children into roots.
    index_map.clear_resize(source_groups.end());
    index_map.fill(-1);

    for (int i = source_groups.begin(); i != source_groups.end(); i = source_groups.next(i))
    {
        SGroup& source = source_groups.getSGroup(i);
        // The target group is created before it is known whether anything of the source group was
        // carried. It is taken out again below when nothing was.
        int idx = sgroups.addSGroup(source.type);
        SGroup& target = sgroups.getSGroup(idx);

        target.parent_index = source.parent_index;
        target.parent_id = source.parent_id;
        target.subtype = source.subtype;
        target.brackets.copy(source.brackets);

        // One mapped parent atom, member atom or member bond is enough to carry the group. Parent
        // atoms count here although they are not added to target.atoms.
        bool merged = false;
        parent_atoms.clear();
        if (source_groups.getParentAtoms(source, parent_atoms))
            for (int j = 0; j < parent_atoms.size() && !merged; j++)
                merged = isMapped(mapping, parent_atoms[j]);

        for (int j = 0; j < source.atoms.size(); j++)
        {
            if (!isMapped(mapping, source.atoms[j]))
                continue;
            target.atoms.push(mapping[source.atoms[j]]);
            merged = true;
        }
        for (int j = 0; j < source.bonds.size(); j++)
        {
            int bond = source.bonds[j];
            if (!isMapped(edge_mapping, bond))
                continue;
            // The two mappings must agree: a carried bond needs both of its ends carried. A
            // mismatch means the caller passed an inconsistent pair, and it is reported instead of
            // being stored.
            const Edge& edge = mol.getEdge(bond);
            if (!isMapped(mapping, edge.beg) || !isMapped(mapping, edge.end))
                throw Error("internal: edge is not mapped");
            target.bonds.push(edge_mapping[bond]);
            merged = true;
        }

        if (!merged)
        {
            // The group is removed directly and not through removeSGroup. Groups carried so far
            // still hold source indices in parent_index, and removeSGroup would compare those with
            // target indices and redirect unrelated groups.
            sgroups.remove(idx);
            continue;
        }
        updateEditRevision();
        _mergeSGroupFields(source, target, mapping, edge_mapping);
        index_map[i] = idx;
        carried.push(idx);
    }

    // Only groups added by this call are touched, since the target's own groups already hold
    // target indices. If source groups 0 and 2 landed at 5 and 6 and group 1 was dropped, a child
    // of 2 now gets parent 6 and a child of 1 gets -1.
    for (int k = 0; k < carried.size(); k++)
    {
        SGroup& target = sgroups.getSGroup(carried[k]);
        target.parent_index = mapIfPresent(index_map, target.parent_index);
        // mapIfPresent lets negative values through, so any of them below -1 is brought to the one
        // value that means "no parent".
        if (target.parent_index < -1)
            target.parent_index = -1;
    }
}

// Copies the fields that belong to one group type. The casts rely on the target having been
// created with the source's type. A type without a branch here carries only the common fields set
// by the caller.
void BaseMolecule::_mergeSGroupFields(SGroup& source, SGroup& target, const Array<int>& mapping, const Array<int>& edge_mapping)
{
    if (source.type == SGroup::SG_TYPE_DAT)
    {
        DataSGroup& from = static_cast<DataSGroup&>(source);
        DataSGroup& to = static_cast<DataSGroup&>(target);
        to.copyFields(from);
    }
    else if (source.type == SGroup::SG_TYPE_SUP)
    {
        Superatom& from = static_cast<Superatom&>(source);
        Superatom& to = static_cast<Superatom&>(target);
        for (int j = 0; j < from.bond_connections.size(); j++)
        {
            // The record is copied whole and only its bond is replaced, so its other fields go
            // over unchanged. A connection whose bond was not carried is dropped.
            const Superatom::_BondConnection& connection = from.bond_connections[j];
            if (!isMapped(edge_mapping, connection.bond))
                continue;
            Superatom::_BondConnection copy = connection;
            copy.bond = edge_mapping[connection.bond];
            to.bond_connections.push(copy);
        }
        to.label.copy(from.label);
        to.class_name.copy(from.class_name);
        to.nat_replace.copy(from.nat_replace);
        to.display_option = from.display_option;
        for (int j = from.attachment_points.begin(); j != from.attachment_points.end(); j = from.attachment_points.next(j))
        {
            // Every attachment point is carried, even when its atom was not; the missing atom or
            // leaving atom then becomes -1. Atom removal works differently and deletes a point
            // that loses its atom.
            const Superatom::_AttachmentPoint& point = from.attachment_points[j];
            Superatom::_AttachmentPoint& copy = to.attachment_points.at(to.attachment_points.add());
            copy.atom = mapIfPresent(mapping, point.atom);
            copy.leaving_atom = mapIfPresent(mapping, point.leaving_atom);
            copy.point_id.copy(point.point_id);
        }
    }
    else if (source.type == SGroup::SG_TYPE_SRU)
    {
        RepeatingUnit& from = static_cast<RepeatingUnit&>(source);
        RepeatingUnit& to = static_cast<RepeatingUnit&>(target);
        to.connectivity = from.connectivity;
        to.subscript.copy(from.subscript);
    }
    else if (source.type == SGroup::SG_TYPE_MUL)
    {
        MultipleGroup& from = static_cast<MultipleGroup&>(source);
        MultipleGroup& to = static_cast<MultipleGroup&>(target);
        // The multiplier is copied as it is even when only part of the group was carried. With
        // multiplier 3, 2 parent atoms and only 2 of 6 atoms carried, collapse() finds 2 instead
        // of 6 and throws.
        to.multiplier = from.multiplier;
        for (int j = 0; j < from.parent_atoms.size(); j++)
            if (isMapped(mapping, from.parent_atoms[j]))
                to.parent_atoms.push(mapping[from.parent_atoms[j]]);
    }
}

// ---- removal ----

void BaseMolecule::removeAtoms(const Array<int>& indices)
{
    // The indices must name existing atoms, each once, because the last loop removes one vertex
    // per entry. The mapping holds the atom's own index for those that stay and -1 for those that
    // go.
    POOLED_LOCAL(Array<int>, mapping);
    mapping.clear_resize(vertexEnd());
    mapping.fill(-1);
    for (int i = vertexBegin(); i != vertexEnd(); i = vertexNext(i))
        mapping[i] = i;
    for (int i = 0; i < indices.size(); i++)
        mapping[indices[i]] = -1;

    // The groups are cleaned while the graph is intact: whether a listed bond goes is decided from
    // its two end atoms, and those can no longer be read once the vertices are removed.
    _removeAtomsFromSGroups(mapping.ptr());

    stereocenters.removeAtoms(indices);
    cis_trans.removeAtoms(mapping.ptr());
    allene_stereo.removeAtoms(indices);

    for (int i = 0; i < indices.size(); i++)
    {
        int idx = indices[i];
        unhighlightAtom(idx);
        const Vertex& vertex = getVertex(idx);
        // The bonds of a removed atom go with it, so their highlighting and wedges are cleared
        // while they can still be reached through the vertex.
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int edge = vertex.neiEdge(j);
            unhighlightBond(edge);
            if (getBondDirection(edge) > 0)
                setBondDirection(edge, 0);
        }
    }

    // Attachment listings are cleaned before the subclass hook, which may
    // count them into connectivity.
    _removeAtomsFromAttachments(indices, mapping.ptr());
    // The subclass is told while the atoms and their bonds still exist; the vertices go only after
    // this.
    _removeAtoms(indices, mapping.ptr());

    for (int i = 0; i < indices.size(); i++)
        removeVertex(indices[i]);

    updateEditRevision();
}

void BaseMolecule::removeAtom(int idx)
{
    POOLED_LOCAL(Array<int>, indices);
    indices.push(idx);
    removeAtoms(indices);
}

void BaseMolecule::removeAtoms(const Filter& filter)
{
    // The atoms are collected before any is removed, so the filter judges each one against the
    // unchanged molecule.
    POOLED_LOCAL(Array<int>, indices);
    for (int i = vertexBegin(); i != vertexEnd(); i = vertexNext(i))
        if (filter.valid(i))
            indices.push(i);
    removeAtoms(indices);
}

// Takes removed atoms, and the bonds that touch them, out of every S-group, then drops the groups
// left without atoms. It needs the bonds still in the graph and the mapping built by removeAtoms.
void BaseMolecule::_removeAtomsFromSGroups(const int* mapping)
{
    int size = vertexEnd();

    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        SGroup& sg = sgroups.getSGroup(i);

        // Walks backwards, so that taking out entry j does not shift entries still to be checked.
        // The other lists in this method are walked the same way.
        for (int j = sg.atoms.size() - 1; j >= 0; j--)
            if (isRemoved(mapping, size, sg.atoms[j]))
            {
                sg.atoms.remove(j, 1);
                updateEditRevision();
            }
        for (int j = sg.bonds.size() - 1; j >= 0; j--)
        {
            // An entry that names no existing bond has no ends to test, so it is skipped and stays
            // in the list.
            if (!hasEdge(sg.bonds[j]))
                continue;
            const Edge& edge = getEdge(sg.bonds[j]);
            if (isRemoved(mapping, size, edge.beg) || isRemoved(mapping, size, edge.end))
            {
                sg.bonds.remove(j, 1);
                updateEditRevision();
            }
        }

        if (sg.type == SGroup::SG_TYPE_SUP)
        {
            Superatom& sup = static_cast<Superatom&>(sg);
            for (int j = sup.bond_connections.size() - 1; j >= 0; j--)
            {
                int bond = sup.bond_connections[j].bond;
                if (bond < 0 || !hasEdge(bond))
                    continue;
                const Edge& edge = getEdge(bond);
                if (isRemoved(mapping, size, edge.beg) || isRemoved(mapping, size, edge.end))
                {
                    sup.bond_connections.remove(j, 1);
                    updateEditRevision();
                }
            }
            for (int j = sup.attachment_points.begin(); j != sup.attachment_points.end(); j = sup.attachment_points.next(j))
            {
                Superatom::_AttachmentPoint& point = sup.attachment_points[j];
                // A point without its own atom has no meaning and is deleted. Losing only the
                // leaving atom keeps the point and marks that atom as -1.
                if (isRemoved(mapping, size, point.atom))
                {
                    sup.attachment_points.remove(j);
                    updateEditRevision();
                }
                else if (isRemoved(mapping, size, point.leaving_atom))
                {
                    point.leaving_atom = -1;
                    updateEditRevision();
                }
            }
        }
        else if (sg.type == SGroup::SG_TYPE_MUL)
        {
            MultipleGroup& mul = static_cast<MultipleGroup&>(sg);
            for (int j = mul.parent_atoms.size() - 1; j >= 0; j--)
                if (isRemoved(mapping, size, mul.parent_atoms[j]))
                {
                    mul.parent_atoms.remove(j, 1);
                    updateEditRevision();
                }
        }

        // removeSGroup passes the children on to the group's parent before the group goes. The
        // test looks only at the current list, so a group that listed no atoms to begin with is
        // dropped here as well.
        if (sg.atoms.size() == 0)
            removeSGroup(i);
    }
}

// Attachment points, R-site orders and template records must not name a
// removed atom: an atom that later takes the freed index would inherit them.
void BaseMolecule::_removeAtomsFromAttachments(const Array<int>& indices, const int* mapping)
{
    int size = vertexEnd();

    for (int order = 0; order < _attachment_points.size(); order++)
    {
        Array<int>& atoms = _attachment_points[order];
        // After a removal j stays put, because the atom moved into the slot has not been tested
        // yet. With {4, 7, 9} and atoms 4 and 9 going, 9 moves to slot 0, is found removed too,
        // and 7 replaces it, which leaves {7}.
        for (int j = 0; j < atoms.size();)
        {
            if (!isRemoved(mapping, size, atoms[j]))
            {
                j++;
                continue;
            }
            // The last atom takes the place of the removed one.
            atoms[j] = atoms.top();
            atoms.pop();
            updateEditRevision();
        }
    }

    for (int i = 0; i < indices.size(); i++)
        if (indices[i] < _rsite_attachment_orders.size())
            _rsite_attachment_orders[indices[i]].clear();
    // A removed neighbour becomes -1 and keeps its slot, since the position in the list is the
    // attachment order. Dropping 3 from {8, 3, 5} gives {8, -1, 5}, so atom 5 keeps order 2.
    for (int i = 0; i < _rsite_attachment_orders.size(); i++)
    {
        Array<int>& orders = _rsite_attachment_orders[i];
        for (int j = 0; j < orders.size(); j++)
            if (isRemoved(mapping, size, orders[j]))
                orders[j] = -1;
    }

    for (int i = template_att_points.begin(); i != template_att_points.end(); i = template_att_points.next(i))
    {
        const TemplateAttPoint& record = template_att_points.at(i);
        if (isRemoved(mapping, size, record.template_atom) || isRemoved(mapping, size, record.attached_atom))
            template_att_points.remove(i);
    }
}

// The indices must name existing bonds, each once. S-groups, the subclass and the stereo data are
// updated first, while the ends of the bonds can still be read, and the edges go last.
void BaseMolecule::removeBonds(const Array<int>& indices)
{
    POOLED_LOCAL(Array<int>, mapping);
    mapping.clear_resize(edgeEnd());
    mapping.fill(-1);
    for (int i = edgeBegin(); i != edgeEnd(); i = edgeNext(i))
        mapping[i] = i;
    for (int i = 0; i < indices.size(); i++)
        mapping[indices[i]] = -1;

    _removeBondsFromSGroups(mapping.ptr());
    _removeBonds(indices);

    stereocenters.removeBonds(indices);
    allene_stereo.removeBonds(indices);
    _updateCisTransOnBondRemoval(indices);

    for (int i = 0; i < indices.size(); i++)
    {
        int idx = indices[i];
        unhighlightBond(idx);
        if (getBondDirection(idx) > 0)
            setBondDirection(idx, 0);
        removeEdge(idx);
    }

    updateEditRevision();
}

// Clears the parity of the removed bonds and then repairs the remaining cis-trans bonds that lose
// a substituent. It has to run before removeEdge, since it reads the ends of the bonds being
// removed.
void BaseMolecule::_updateCisTransOnBondRemoval(const Array<int>& indices)
{
    for (int i = 0; i < indices.size(); i++)
        if (cis_trans.getParity(indices[i]) != 0)
            cis_trans.setParity(indices[i], 0);

    for (int b = edgeBegin(); b != edgeEnd(); b = edgeNext(b))
    {
        if (cis_trans.getParity(b) == 0 || indices.find(b) != -1)
            continue;

        const Edge& bond = getEdge(b);
        // Worked on as a copy, because the stored entry is rewritten by add() below. Slots 0 and 1
        // belong to the beginning of the bond, slots 2 and 3 to its end.
        int subst[4];
        const int* stored = cis_trans.getSubstituents(b);
        for (int k = 0; k < 4; k++)
            subst[k] = stored[k];

        bool changed = false;
        for (int i = 0; i < indices.size(); i++)
        {
            const Edge& removed = getEdge(indices[i]);
            for (int side = 0; side < 2; side++)
            {
                // Gives -1 when the removed bond does not touch this end. For a double bond 4-5
                // with substituents {1, 2, 7, 8}, removing bond 5-7 matches on side 1 with far = 7
                // and leaves {1, 2, -1, 8}.
                int far = removed.findOtherEnd(side == 0 ? bond.beg : bond.end);
                if (far == -1)
                    continue;
                for (int k = 2 * side; k < 2 * side + 2; k++)
                    if (subst[k] == far)
                    {
                        subst[k] = -1;
                        changed = true;
                    }
            }
        }
        if (!changed)
            continue;

        // Parity and the ignored mark are read before add() rewrites the entry, and the mark is
        // set again afterwards so that it lasts.
        int parity = cis_trans.getParity(b);
        bool ignored = cis_trans.isIgnored(b);
        bool swapped = false;
        // When the remaining substituents cannot be sorted, the bond loses its parity. When
        // sorting swapped them, 3 - parity exchanges the two values: 1 becomes 2 and 2 becomes 1.
        if (!MoleculeCisTrans::sortSubstituents(*this, subst, &swapped))
            parity = 0;
        else if (swapped)
            parity = 3 - parity;
        cis_trans.add(b, subst, parity);
        if (ignored)
            cis_trans.ignore(b);
    }
}

void BaseMolecule::removeBond(int idx)
{
    POOLED_LOCAL(Array<int>, indices);
    indices.push(idx);
    removeBonds(indices);
}

// Bonds are matched by index alone, so a connection with bond -1 is left in place. Unlike atom
// removal, this does not drop a group whose bond list becomes empty.
void BaseMolecule::_removeBondsFromSGroups(const int* mapping)
{
    int size = edgeEnd();

    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        SGroup& sg = sgroups.getSGroup(i);
        for (int j = sg.bonds.size() - 1; j >= 0; j--)
            if (isRemoved(mapping, size, sg.bonds[j]))
            {
                sg.bonds.remove(j, 1);
                updateEditRevision();
            }
        if (sg.type != SGroup::SG_TYPE_SUP)
            continue;
        Superatom& sup = static_cast<Superatom&>(sg);
        for (int j = sup.bond_connections.size() - 1; j >= 0; j--)
            if (isRemoved(mapping, size, sup.bond_connections[j].bond))
            {
                sup.bond_connections.remove(j, 1);
                updateEditRevision();
            }
    }
}

void BaseMolecule::removeSGroup(int idx)
{
    // The children are redirected first, because the group's parent and id must still be readable
    // for that.
    handChildrenToParent(sgroups, idx);
    sgroups.remove(idx);
}

// Removes the group together with its atoms. There is no direct removal of the group: removeAtoms
// empties its atom list and then drops it, along with any other group that loses its last atom.
void BaseMolecule::removeSGroupWithBasis(int idx)
{
    POOLED_LOCAL(Array<int>, atoms);

    handChildrenToParent(sgroups, idx);
    // An atom listed twice is removed once.
    const Array<int>& listed = sgroups.getSGroup(idx).atoms;
    // The atoms go into a separate array because removeAtoms shrinks the group's own list while it
    // works through the indices it was given.
    for (int i = 0; i < listed.size(); i++)
        if (atoms.find(listed[i]) == -1)
            atoms.push(listed[i]);
    removeAtoms(atoms);
}

// ---- bond flips ----

void BaseMolecule::flipBond(int atom_parent, int atom_from, int atom_to)
{
    // The stereo data is updated while the old bond is still in the graph.
    stereocenters.flipBond(atom_parent, atom_from, atom_to);
    cis_trans.flipBond(atom_parent, atom_from, atom_to);

    // The index is kept because the groups below still refer to the old bond by it after the edge
    // is gone. The new bond is added before the old one is removed, so the two indices differ.
    int src_bond = findEdgeIndex(atom_parent, atom_from);
    _flipBond(atom_parent, atom_from, atom_to);
    removeEdge(src_bond);

    int new_bond = findEdgeIndex(atom_parent, atom_to);
    // Any wedge value at the new bond's index is cleared, so the flipped bond starts without a
    // direction.
    setBondDirection(new_bond, 0);

    const Edge& edge = getEdge(new_bond);
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        SGroup& sg = sgroups.getSGroup(i);
        int pos = sg.bonds.find(src_bond);
        if (pos != -1)
            sg.bonds[pos] = new_bond;

        if (sg.type != SGroup::SG_TYPE_SUP)
            continue;
        Superatom& sup = static_cast<Superatom&>(sg);
        for (int j = 0; j < sup.bond_connections.size(); j++)
            if (sup.bond_connections[j].bond == src_bond)
                sup.bond_connections[j].bond = new_bond;

        for (int j = sup.attachment_points.begin(); j != sup.attachment_points.end(); j = sup.attachment_points.next(j))
        {
            Superatom::_AttachmentPoint& point = sup.attachment_points[j];
            // Only points whose atom is an end of the new bond are rewritten. The end inside the
            // group becomes the atom and the other the leaving atom: a group {3, 4} and a new bond
            // 4-9 give atom 4 and leaving atom 9. If both ends are inside, the bond's beginning is
            // taken; if neither is, both fields become -1.
            if (point.atom != edge.beg && point.atom != edge.end)
                continue;
            if (sg.atoms.find(edge.beg) != -1)
            {
                point.atom = edge.beg;
                point.leaving_atom = edge.end;
            }
            else if (sg.atoms.find(edge.end) != -1)
            {
                point.atom = edge.end;
                point.leaving_atom = edge.beg;
            }
            else
            {
                point.atom = -1;
                point.leaving_atom = -1;
            }
        }
    }

    updateEditRevision();
}

// ---- atom fusion ----

bool BaseMolecule::_atomHasStereo(int atom, int& cis_trans_bond)
{
    // Reports the first bond that qualifies, or -1. Such a bond need not have a parity set, which
    // is why _dropAtomStereo checks the parity before clearing it.
    cis_trans_bond = -1;
    const Vertex& vertex = getVertex(atom);
    for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        if (MoleculeCisTrans::isGeomStereoBond(*this, vertex.neiEdge(j), nullptr, false))
        {
            cis_trans_bond = vertex.neiEdge(j);
            break;
        }
    return stereocenters.exists(atom) || cis_trans_bond != -1;
}

void BaseMolecule::_dropAtomStereo(int atom, int cis_trans_bond)
{
    if (stereocenters.exists(atom))
        stereocenters.remove(atom);
    if (cis_trans_bond != -1 && cis_trans.getParity(cis_trans_bond) != 0)
        cis_trans.setParity(cis_trans_bond, 0);
}

// Fuses two atoms and returns the one that stays, or -1 when the fusion is refused. If both or
// neither have stereo, atom1 stays and any stereo is dropped; if just one has it, that atom stays
// with its stereo. Refusals come before any change to atoms, bonds or stereo.
int BaseMolecule::mergeAtoms(int atom1, int atom2)
{
    updateEditRevision();

    int bond1 = -1;
    int bond2 = -1;
    bool stereo1 = _atomHasStereo(atom1, bond1);
    bool stereo2 = _atomHasStereo(atom2, bond2);

    if (stereo1 == stereo2)
    {
        _dropAtomStereo(atom1, bond1);
        _dropAtomStereo(atom2, bond2);

        // The neighbours are listed first because each flip takes a bond away from atom2 and so
        // changes the adjacency being walked.
        POOLED_LOCAL(Array<int>, neighbors);
        const Vertex& vertex = getVertex(atom2);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            neighbors.push(vertex.neiVertex(j));
        // A neighbour already bonded to atom1 keeps only that bond.
        for (int i = 0; i < neighbors.size(); i++)
            if (findEdgeIndex(neighbors[i], atom1) == -1)
                flipBond(neighbors[i], atom2, atom1);
        removeAtom(atom2);
        return atom1;
    }

    int kept = stereo1 ? atom1 : atom2;
    int gone = stereo1 ? atom2 : atom1;
    int kept_bond = stereo1 ? bond1 : bond2;

    const Vertex& gone_vertex = getVertex(gone);
    // The surviving atom keeps its stereo, so it can take over at most one neighbour.
    if (gone_vertex.degree() > 1)
        return -1;
    // A -1 in the last pyramid slot marks a centre with three listed neighbours, which has room
    // for one more. A full pyramid refuses the fusion.
    if (stereocenters.exists(kept) && stereocenters.getPyramid(kept)[3] != -1)
        return -1;
    // Degree 2 means the stereo bond plus one substituent, so this end of the bond has exactly one
    // place open.
    if (kept_bond != -1 && getVertex(kept).degree() != 2)
        return -1;

    // An atom without neighbours just goes away.
    if (gone_vertex.degree() == 1)
    {
        int neighbor = gone_vertex.neiVertex(gone_vertex.neiBegin());
        // If the neighbour is already bonded to the surviving atom, no flip is made and its bond
        // to the other atom goes away with that atom.
        if (findEdgeIndex(neighbor, kept) == -1)
            flipBond(neighbor, gone, kept);
    }
    removeAtom(gone);
    return kept;
}

// ---- multiple groups ----

void BaseMolecule::collapse(BaseMolecule& bm)
{
    // Each group is collapsed with fresh maps. A group that fails the checks ends the call with an
    // exception, and groups collapsed before it stay collapsed.
    for (int i = bm.sgroups.begin(); i != bm.sgroups.end(); i = bm.sgroups.next(i))
        if (bm.sgroups.getSGroup(i).type == SGroup::SG_TYPE_MUL)
            collapse(bm, i);
}

void BaseMolecule::collapse(BaseMolecule& bm, int id)
{
    using IntMap = RedBlackMap<int, int>;
    POOLED_LOCAL(IntMap, atom_map);
    POOLED_LOCAL(IntMap, bond_map_inv);
    collapse(bm, id, atom_map, bond_map_inv);
}

// Reduces a multiple group to its first copy and reattaches outside bonds to it. On return
// atom_map leads from each group atom to its atom in the first copy, and bond_map_inv from each
// added bond to the bond it replaces.
void BaseMolecule::collapse(BaseMolecule& bm, int id, RedBlackMap<int, int>& atom_map, RedBlackMap<int, int>& bond_map_inv)
{
    SGroup& sg = bm.sgroups.getSGroup(id);
    if (sg.type != SGroup::SG_TYPE_MUL)
        throw Error("The group is wrong type");

    MultipleGroup& group = static_cast<MultipleGroup&>(sg);
    // Only the number of parent atoms is used, as the size of one copy. A group of multiplier 3
    // with 2 parent atoms must list 6 atoms; once collapsed it lists 2, which is how a second call
    // is recognised. With no parent atoms the list must be empty, so the modulo below is not
    // reached.
    int copy_size = group.parent_atoms.size();
    if (group.atoms.size() != group.multiplier * copy_size)
        throw Error("The group is already collapsed or invalid");

    POOLED_LOCAL(Array<int>, to_remove);
    // The list must run copy after copy, in the same order within each. For {1, 2, 5, 6, 7, 8} and
    // a copy size of 2, atoms 5 and 7 map to 1, 6 and 8 map to 2, and 5, 6, 7 and 8 are to be
    // removed.
    for (int j = 0; j < group.atoms.size(); j++)
    {
        int atom = group.atoms[j];
        int image = group.atoms[j % copy_size];
        int* known = atom_map.at2(atom);
        // The map may arrive with entries from the caller, and an atom may be listed twice. Both
        // are accepted as long as the image is the same; a conflict throws before the molecule is
        // changed.
        if (known != nullptr)
        {
            if (*known != image)
                throw Error("Invalid mapping in MultipleGroup::collapse");
        }
        else
            atom_map.insert(atom, image);
        if (j >= copy_size)
            to_remove.push(atom);
    }

    // Topologies as they were before any bond was added.
    POOLED_LOCAL(Array<int>, topologies);
    bool concrete = !bm.isQueryMolecule();
    if (concrete)
    {
        topologies.clear_resize(bm.edgeEnd());
        for (int i = bm.edgeBegin(); i != bm.edgeEnd(); i = bm.edgeNext(i))
            topologies[i] = bm.getEdgeTopology(i);
    }

    // The end is read anew each step: added bonds are visited but never
    // qualify, as both their ends map to themselves or lie outside.
    for (int i = bm.edgeBegin(); i != bm.edgeEnd(); i = bm.edgeNext(i))
    {
        const Edge& edge = bm.getEdge(i);
        bool beg_in = atom_map.find(edge.beg);
        bool end_in = atom_map.find(edge.end);
        // A bond with both ends in the group needs no replacement: inside the first copy it stays,
        // and if it touches a later copy it goes with that atom. A bond wholly outside is not
        // affected.
        if (beg_in == end_in)
            continue;

        // In the chain 0-1-2-5-6-7-8-9 with the group above, bond 8-9 has inner 8, outer 9 and
        // image 2, so 2-9 is added. Bond 0-1 already ends in the first copy and is left alone.
        // After the removal the chain reads 0-1-2-9.
        int inner = beg_in ? edge.beg : edge.end;
        int outer = beg_in ? edge.end : edge.beg;
        int image = atom_map.at(inner);
        if (image == inner)
            continue;

        // The old bond goes with its atom below.
        int new_bond;
        if (bm.isQueryMolecule())
        {
            QueryMolecule& query = bm.asQueryMolecule();
            // The query condition is cloned because the original belongs to bond i, which is
            // removed later.
            new_bond = query.addBond(image, outer, query.getBond(i).clone());
        }
        else if (Molecule* mol = dynamic_cast<Molecule*>(&bm))
            new_bond = mol->addBond(image, outer, mol->getBondOrder(i));
        else
        {
            // Any other molecule class adds the bond through its flip hook.
            bm._flipBond(outer, inner, image);
            new_bond = bm.findEdgeIndex(outer, image);
        }
        if (concrete && i < topologies.size())
            bm.setEdgeTopology(new_bond, topologies[i]);
        // An entry already present for this bond is kept, so the first replaced bond recorded is
        // the one reported.
        if (!bond_map_inv.find(new_bond))
            bond_map_inv.insert(new_bond, i);
    }

    // The atoms go only after the bond walk, which still had to read the order or query of the old
    // bonds. Each removal also shortens this group's atom list, which ends as the first copy,
    // while the multiplier keeps its value.
    for (int i = 0; i < to_remove.size(); i++)
        bm.removeAtom(to_remove[i]);
}

} // namespace tarvic
