// Template atoms to the full structure (each monomer a superatom), and one
// superatom back to a template group and a template atom, with the backbone
// tests that name derived attachment points.
#include "monomers/molecule_scsr.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "monomers/molecule_scsr_util.h"

namespace tarvic
{

namespace
{

    bool hasBond(BaseMolecule& mol, int a, int b)
    {
        return mol.findEdgeIndex(a, b) != -1;
    }

    // Re-points every record of template atom `atom` attached at `from`, or
    // only the first of them, to `to` under the record's own name.
    void repointTemplateRecords(BaseMolecule& mol, int atom, int from, int to, bool first_only)
    {
        POOLED_LOCAL(Array<char>, name);
        int count = mol.getTemplateAtomAttachmentPointsCount(atom);
        for (int k = 0; k < count; k++)
        {
            if (mol.getTemplateAtomAttachmentPoint(atom, k) != from)
                continue;
            mol.getTemplateAtomAttachmentPointId(atom, k, name);
            mol._flipTemplateAtomAttachmentPoint(atom, from, name, to);
            if (first_only)
                return;
        }
    }

    // The monomer's superatom is refused before anything is copied: a
    // half-expanded template atom would lose its bonds.
    Superatom& checkedBaseSuperatom(BaseMolecule& fragment, const Array<int>& base)
    {
        if (base.size() == 0)
            throw BaseMolecule::Error("transformTGroupToSGroup(): wrong template structure found (no base SGroup detected)");
        if (base.size() > 1)
            throw BaseMolecule::Error(
                "transformTGroupToSGroup(): wrong template structure found (more then one base SGroup detected)");
        SGroup& sgroup = fragment.sgroups.getSGroup(base[0]);
        if (sgroup.type != SGroup::SG_TYPE_SUP)
            throw BaseMolecule::Error(
                "transformTGroupToSGroup(): wrong template structure found (base SGroup is not Superatom type)");
        return static_cast<Superatom&>(sgroup);
    }

    bool hasPointId(Superatom& superatom, const Array<char>& id)
    {
        ObjPool<Superatom::_AttachmentPoint>& points = superatom.attachment_points;
        for (int j = points.begin(); j != points.end(); j = points.next(j))
            if (points[j].point_id.memcmp(id) == 0)
                return true;
        return false;
    }

    // Every connection the template atom records must have its point in the
    // template, or its bond would vanish with the template atom.
    void checkRecordsHavePoints(BaseMolecule& mol, int atom_idx, Superatom& base)
    {
        POOLED_LOCAL(Array<char>, id);
        int count = mol.getTemplateAtomAttachmentPointsCount(atom_idx);
        for (int k = 0; k < count; k++)
        {
            mol.getTemplateAtomAttachmentPointId(atom_idx, k, id);
            if (!hasPointId(base, id))
                throw BaseMolecule::Error(
                    "transformTGroupToSGroup(): wrong template structure found (attachment point %s not found)",
                    textString(id).c_str());
        }
    }

    // Moves the connection of outside atom o from template atom ta onto the
    // monomer atom t; a bond that arrives is listed as a crossing bond of
    // the monomer's superatom, with o as leaving atom of t's points.
    void reconnectPoint(Molecule& mol, Superatom& superatom, int o, int ta, int t)
    {
        if (hasBond(mol, o, ta))
            mol.flipBond(o, ta, t);
        else if (mol.isTemplateAtom(o))
        {
            POOLED_LOCAL(Array<char>, name);
            int count = mol.getTemplateAtomAttachmentPointsCount(o);
            for (int k = 0; k < count; k++)
            {
                if (mol.getTemplateAtomAttachmentPoint(o, k) != ta)
                    continue;
                if (!hasBond(mol, o, t))
                    mol.addBond(o, t, 1);
                mol.getTemplateAtomAttachmentPointId(o, k, name);
                mol._flipTemplateAtomAttachmentPoint(o, ta, name, t);
            }
        }
        if (mol.isTemplateAtom(o))
            repointTemplateRecords(mol, o, ta, t, true);

        int bond = mol.findEdgeIndex(o, t);
        if (bond == -1)
            return;
        superatom.bonds.push(bond);
        ObjPool<Superatom::_AttachmentPoint>& points = superatom.attachment_points;
        for (int j = points.begin(); j != points.end(); j = points.next(j))
            if (points[j].atom == t)
                points[j].leaving_atom = o;
    }

    // The shift that puts the template's own drawing of its monomer around
    // the template atom: the centre of the monomer's atoms onto the atom's
    // position. False when the fragment has no drawing (no coordinates, or
    // every monomer atom on one point), which would only stack the atoms.
    bool drawingShift(BaseMolecule& fragment, const Array<int>& base_atoms, const Vec3f& position, Vec3f& shift)
    {
        const float SAME_POINT = 1e-4f;
        if (!fragment.has_xyz)
            return false;
        Vec3f centre(0, 0, 0), first(0, 0, 0);
        int count = 0;
        bool spread = false;
        for (int i = 0; i < base_atoms.size(); i++)
        {
            if (!isAtomIndex(fragment, base_atoms[i]))
                continue;
            const Vec3f& p = fragment.getAtomXyz(base_atoms[i]);
            if (count == 0)
                first = p;
            else if (Vec3f::dist(p, first) > SAME_POINT)
                spread = true;
            centre.add(p);
            count++;
        }
        if (!spread)
            return false;
        centre.scale(1.0f / count);
        shift.diff(position, centre);
        return true;
    }

    // Whether `atom` (of element `element`) lies in the first embedding of
    // the amino-acid backbone found among the superatom's atoms.
    bool isBackboneAtom(BaseMolecule& mol, Superatom& superatom, int atom, int element)
    {
        if (mol.getAtomNumber(atom) != element)
            return false;

        POOLED_LOCAL(QueryMolecule, backbone);
        BufferScanner scanner("[#7]-[#6]-[#6]=O");
        SmilesLoader loader(scanner);
        loader.loadSMARTS(backbone);

        POOLED_LOCAL(Array<int>, inside);
        inside.clear_resize(mol.vertexEnd());
        inside.zerofill();
        for (int i = 0; i < superatom.atoms.size(); i++)
            if (isAtomIndex(mol, superatom.atoms[i]))
                inside[superatom.atoms[i]] = 1;

        MoleculeSubstructureMatcher matcher(mol.asMolecule());
        matcher.setQuery(backbone);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            if (!inside[v])
                matcher.ignoreTargetAtom(v);
        if (!matcher.find())
            return false;

        const int* mapping = matcher.getQueryMapping();
        for (int q = backbone.vertexBegin(); q != backbone.vertexEnd(); q = backbone.vertexNext(q))
            if (mapping[q] == atom)
                return true;
        return false;
    }

    bool isNTerminus(BaseMolecule& mol, Superatom& superatom, int atom)
    {
        return isBackboneAtom(mol, superatom, atom, 7);
    }

    bool isCTerminus(BaseMolecule& mol, Superatom& superatom, int atom)
    {
        return isBackboneAtom(mol, superatom, atom, 6);
    }

    // One attachment point per crossing bond with exactly one end inside,
    // in the order of the superatom's bond list.
    void deriveAttachmentPoints(BaseMolecule& mol, Superatom& superatom)
    {
        for (int i = 0; i < superatom.bonds.size(); i++)
        {
            int bond = superatom.bonds[i];
            if (bond < 0 || bond >= mol.edgeEnd() || !mol.hasEdge(bond))
                continue;
            const Edge& edge = mol.getEdge(bond);
            bool beg_inside = superatom.atoms.find(edge.beg) != -1;
            bool end_inside = superatom.atoms.find(edge.end) != -1;
            if (beg_inside == end_inside)
                continue;
            int inner = beg_inside ? edge.beg : edge.end;
            int outer = beg_inside ? edge.end : edge.beg;

            const char* name = "Cx";
            if (isNTerminus(mol, superatom, inner))
                name = "Al";
            else if (isCTerminus(mol, superatom, inner))
                name = "Br";
            Superatom::_AttachmentPoint& point = superatom.attachment_points.at(superatom.attachment_points.add());
            point.atom = inner;
            point.leaving_atom = outer;
            point.point_id.readString(name, true);
        }
    }

    // Keeps, of the fragment's S-groups, only the copy of the converted
    // superatom: the last group over all its atoms with as many atoms, the
    // same label and as many attachment points.
    void keepOnlySuperatomCopy(BaseMolecule& fragment, Superatom& original, const Array<int>& mapping)
    {
        POOLED_LOCAL(Array<int>, mapped);
        POOLED_LOCAL(Array<int>, holding);
        for (int i = 0; i < original.atoms.size(); i++)
        {
            int a = original.atoms[i];
            if (a >= 0 && a < mapping.size() && mapping[a] >= 0)
                mapped.push(mapping[a]);
        }
        fragment.sgroups.findSGroups(MoleculeSGroups::SG_ATOMS, mapped, holding);

        int keep = -1;
        for (int i = 0; i < holding.size(); i++)
        {
            SGroup& sg = fragment.sgroups.getSGroup(holding[i]);
            if (sg.type != SGroup::SG_TYPE_SUP)
                continue;
            Superatom& copy = static_cast<Superatom&>(sg);
            if (copy.atoms.size() == original.atoms.size() && sameText(copy.label, original.label) &&
                copy.attachment_points.size() == original.attachment_points.size())
                keep = holding[i];
        }
        MoleculeSGroups& groups = fragment.sgroups;
        for (int i = groups.begin(); i != groups.end();)
        {
            int next = groups.next(i);
            if (i != keep)
                fragment.removeSGroup(i);
            i = next;
        }
    }

} // namespace

int transformSCSRtoFullCTAB(BaseMolecule& mol)
{
    POOLED_LOCAL(Array<int>, template_atoms);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.isTemplateAtom(v))
            template_atoms.push(v);

    // Atom indices stay valid while atoms come and go.
    for (int i = 0; i < template_atoms.size(); i++)
        _transformTGroupToSGroup(mol, template_atoms[i], -1);

    if (template_atoms.size() > 0)
    {
        mol.tgroups.clear();
        mol.template_att_points.clear();
    }
    return 0;
}

int _transformTGroupToSGroup(BaseMolecule& mol, int atom_idx, int tg_idx)
{
    if (!isAtomIndex(mol, atom_idx))
        throw BaseMolecule::Error("transformTGroupToSGroup(): no atom #%d", atom_idx);
    if (tg_idx == -1)
        tg_idx = mol.tgroups.findTGroup(mol.getTemplateAtom(atom_idx));
    TGroup& tgroup = mol.tgroups.getTGroup(tg_idx);
    Molecule& target = mol.asMolecule();
    if (tgroup.fragment.get() == nullptr)
        throw BaseMolecule::Error("transformTGroupToSGroup(): template %s has no fragment",
                                  textString(tgroup.template_name).c_str());

    POOLED_LOCAL(Molecule, fragment);
    fragment.clone_KeepIndices(tgroup.fragment->asMolecule(), 0);

    POOLED_LOCAL(Array<int>, leaving_groups);
    POOLED_LOCAL(Array<int>, base_groups);
    splitTemplateSGroups(fragment, leaving_groups, base_groups);
    Superatom& base = checkedBaseSuperatom(fragment, base_groups);
    int base_idx = base_groups[0];
    checkRecordsHavePoints(mol, atom_idx, base);

    // The points the template atom uses: outside atom, point atom, leaving
    // atom, in the order of the template's points.
    POOLED_LOCAL(Array<int>, outside_atoms);
    POOLED_LOCAL(Array<int>, point_atoms);
    POOLED_LOCAL(Array<int>, leaving_atoms);
    ObjPool<Superatom::_AttachmentPoint>& points = base.attachment_points;
    for (int j = points.begin(); j != points.end(); j = points.next(j))
    {
        int outside = mol.getTemplateAtomAttachmentPointById(atom_idx, points[j].point_id);
        if (outside == -1)
            continue;
        outside_atoms.push(outside);
        point_atoms.push(points[j].atom);
        leaving_atoms.push(points[j].leaving_atom);
    }

    // A used point's leaving group goes; a free end keeps its end group.
    for (int i = 0; i < leaving_atoms.size(); i++)
        for (int k = 0; k < leaving_groups.size(); k++)
        {
            int g = leaving_groups[k];
            if (g == -1 || !fragment.sgroups.hasSGroup(g) || fragment.sgroups.getSGroup(g).atoms.find(leaving_atoms[i]) == -1)
                continue;
            fragment.removeSGroupWithBasis(g);
            leaving_groups[k] = -1;
        }
    if (!fragment.sgroups.hasSGroup(base_idx))
        throw BaseMolecule::Error("transformTGroupToSGroup(): wrong template structure found (no base SGroup detected)");
    for (int i = 0; i < point_atoms.size(); i++)
        if (!isAtomIndex(fragment, point_atoms[i]))
            throw BaseMolecule::Error(
                "transformTGroupToSGroup(): wrong template structure found (attachment point without atom)");

    // From here on the molecule changes. In a drawn molecule the monomer
    // takes its template's drawing around the template atom: stacked on one
    // point, a wedge in it would make the drawing unreadable, and without
    // one its stereocentres would be lost once written. A molecule without
    // coordinates keeps none.
    bool drawn = mol.has_xyz;
    Vec3f position = mol.getAtomXyz(atom_idx);
    Vec3f shift;
    bool by_drawing = drawn && drawingShift(fragment, fragment.sgroups.getSGroup(base_idx).atoms, position, shift);
    POOLED_LOCAL(Array<int>, mapping);
    mol.mergeWithMolecule(fragment, &mapping, 0);
    mol.has_xyz = drawn;
    for (int v = fragment.vertexBegin(); v != fragment.vertexEnd(); v = fragment.vertexNext(v))
    {
        Vec3f p = position;
        if (by_drawing)
            p.sum(fragment.getAtomXyz(v), shift);
        mol.setAtomXyz(mapping[v], p);
    }

    POOLED_LOCAL(Array<int>, added_atoms);
    const Array<int>& base_atoms = fragment.sgroups.getSGroup(base_idx).atoms;
    for (int i = 0; i < base_atoms.size(); i++)
        if (base_atoms[i] >= 0 && base_atoms[i] < mapping.size() && mapping[base_atoms[i]] >= 0)
            added_atoms.push(mapping[base_atoms[i]]);

    POOLED_LOCAL(Array<int>, sgs);
    mol.sgroups.findSGroups(MoleculeSGroups::SG_ATOMS, added_atoms, sgs);
    if (sgs.size() == 1 && mol.sgroups.getSGroup(sgs[0]).type == SGroup::SG_TYPE_SUP)
    {
        Superatom& monomer = static_cast<Superatom&>(mol.sgroups.getSGroup(sgs[0]));
        monomer.seq_id = mol.getTemplateAtomSeqid(atom_idx);
        monomer.nat_replace.copy(tgroup.template_natreplace);
        for (int i = 0; i < outside_atoms.size(); i++)
            reconnectPoint(target, monomer, outside_atoms[i], atom_idx, mapping[point_atoms[i]]);
    }

    // Groups around the template atom (a repeating unit) now cover the
    // expanded monomer.
    POOLED_LOCAL(Array<int>, single);
    single.push(atom_idx);
    sgs.clear();
    mol.sgroups.findSGroups(MoleculeSGroups::SG_ATOMS, single, sgs);
    for (int i = 0; i < sgs.size(); i++)
        mol.sgroups.getSGroup(sgs[i]).atoms.concat(added_atoms);

    mol.removeAtom(atom_idx);
    return 0;
}

int _transformSGroupToTGroup(BaseMolecule& mol, int sg_idx, int& tg_idx)
{
    if (sg_idx < 0 || sg_idx >= mol.sgroups.end() || !mol.sgroups.hasSGroup(sg_idx))
        return -1;
    // Only superatoms stand for monomers; another group is left alone.
    SGroup& sgroup = mol.sgroups.getSGroup(sg_idx);
    if (sgroup.type != SGroup::SG_TYPE_SUP)
        return -1;
    Superatom& superatom = static_cast<Superatom&>(sgroup);
    if (superatom.attachment_points.size() == 0 && superatom.bonds.size() == 0)
        return -1;
    Molecule& target = mol.asMolecule();

    if (superatom.attachment_points.size() == 0)
        deriveAttachmentPoints(mol, superatom);

    POOLED_LOCAL(Array<int>, point_atoms);
    POOLED_LOCAL(StringPool, point_names);
    POOLED_LOCAL(Array<int>, name_ids);
    ObjPool<Superatom::_AttachmentPoint>& points = superatom.attachment_points;
    for (int j = points.begin(); j != points.end(); j = points.next(j))
    {
        point_atoms.push(points[j].atom);
        name_ids.push(point_names.add(textString(points[j].point_id).c_str()));
    }

    if (!startsWith(superatom.class_name, "AA"))
        return -1;

    // The superatom's atoms, each once, kept before the group goes.
    POOLED_LOCAL(Array<int>, atoms);
    for (int i = 0; i < superatom.atoms.size(); i++)
        if (isAtomIndex(mol, superatom.atoms[i]) && atoms.find(superatom.atoms[i]) == -1)
            atoms.push(superatom.atoms[i]);
    int atom_count = superatom.atoms.size();
    if (atoms.size() == 0)
        return -1;

    tg_idx = mol.tgroups.addTGroup();
    TGroup& tgroup = mol.tgroups.getTGroup(tg_idx);
    tgroup.template_id = tg_idx;
    tgroup.template_class.copy(superatom.class_name);
    if (textLength(superatom.label) > 0)
        tgroup.template_name.copy(superatom.label);
    tgroup.template_alias.clear();
    tgroup.template_comment.clear();
    if (textLength(superatom.nat_replace) > 0)
        tgroup.template_natreplace.copy(superatom.nat_replace);

    POOLED_LOCAL(Array<int>, mapping);
    tgroup.fragment.reset(mol.neu());
    tgroup.fragment->makeSubmolecule(mol, atoms, &mapping, MERGE_NO_TGROUPS | MERGE_NO_TEMPLATE_ATT_POINTS);
    keepOnlySuperatomCopy(tgroup.fragment.ref(), superatom, mapping);

    int ta = target.addAtom(-1);
    target.setTemplateAtom(ta, textString(tgroup.template_name).c_str());
    target.setTemplateAtomClass(ta, textString(tgroup.template_class).c_str());

    POOLED_LOCAL(Array<int>, neighbours);
    for (int k = 0; k < point_atoms.size(); k++)
    {
        int a = point_atoms[k];
        if (atoms.find(a) == -1)
            continue;
        neighbours.clear();
        const Vertex& vertex = mol.getVertex(a);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            if (atoms.find(vertex.neiVertex(j)) == -1)
                neighbours.push(vertex.neiVertex(j));
        for (int j = 0; j < neighbours.size(); j++)
        {
            int n = neighbours[j];
            // A neighbour bonded to two point atoms keeps one bond; the
            // other goes with the superatom's atoms.
            if (!hasBond(mol, n, ta))
                mol.flipBond(n, a, ta);
            mol.setTemplateAtomAttachmentOrder(ta, n, point_names.at(name_ids[k]));
            if (mol.isTemplateAtom(n))
                repointTemplateRecords(mol, n, a, ta, false);
        }
    }

    Vec2f center;
    mol.getAtomsCenterPoint(atoms, center);
    mol.setAtomXyz(ta, center.x, center.y, 0);

    POOLED_LOCAL(Array<int>, holding);
    mol.sgroups.findSGroups(MoleculeSGroups::SG_ATOMS, atoms, holding);
    for (int i = 0; i < holding.size(); i++)
    {
        SGroup& sg = mol.sgroups.getSGroup(holding[i]);
        if (sg.type == SGroup::SG_TYPE_SUP && sg.atoms.size() == atom_count)
            mol.removeSGroup(holding[i]);
        else
            sg.atoms.push(ta);
    }

    mol.removeAtoms(atoms);
    return ta;
}

} // namespace tarvic
