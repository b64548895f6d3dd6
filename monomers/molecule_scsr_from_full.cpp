// A full connection table rewritten in template form: the caller's monomer
// templates are searched largest first, exact hits collapse into template
// atoms, hits that match only by elements (modified monomers) into
// superatoms carrying the template's texts; then the templates used are
// stored and the template atoms numbered along their chains.
#include <string>

#include "base/obj_array.h"
#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "graph/graph_decomposer.h"
#include "interchange/inchi_wrapper.h"
#include "layout/molfile_layout.h"
#include "matching/molecule_exact_substructure_matcher.h"
#include "molecule/molecule.h"
#include "molecule/molecule_tgroups.h"
#include "monomers/molecule_scsr.h"
#include "monomers/molecule_scsr_hits.h"
#include "monomers/molecule_scsr_search.h"
#include "monomers/molecule_scsr_util.h"

namespace tarvic
{

namespace
{

    // The strict search compares charges, valences, radicals, bond orders,
    // isotopes and stereocentres; the relaxed one only elements and labels.
    const int STRICT_FLAGS = 7;
    const int RELAXED_FLAGS = 0;

    // A degree-1 hydrogen on a heavier atom: the search never maps it.
    bool isTerminalHydrogen(BaseMolecule& mol, int atom)
    {
        if (mol.getAtomNumber(atom) != 1)
            return false;
        const Vertex& vertex = mol.getVertex(atom);
        return vertex.degree() == 1 && mol.getAtomNumber(vertex.neiVertex(vertex.neiBegin())) != 1;
    }

    // A template without fragment, or whose fragment the search could only
    // map emptily, would be copied from nothing or search without end; both
    // are refused before the molecule changes.
    void checkTemplates(ObjArray<TGroup>& templates)
    {
        POOLED_LOCAL(Array<int>, leaving);
        POOLED_LOCAL(Array<int>, base);
        POOLED_LOCAL(Array<int>, outside);
        for (int i = 0; i < templates.size(); i++)
        {
            TGroup& tgroup = templates[i];
            std::string name = textString(tgroup.template_name);
            if (tgroup.fragment.get() == nullptr)
                throw BaseMolecule::Error("transformFullCTABtoSCSR(): template %s has no fragment", name.c_str());
            Molecule& fragment = tgroup.fragment->asMolecule();

            splitTemplateSGroups(fragment, leaving, base);
            outside.clear_resize(fragment.vertexEnd());
            outside.zerofill();
            for (int k = 0; k < leaving.size(); k++)
            {
                const Array<int>& atoms = fragment.sgroups.getSGroup(leaving[k]).atoms;
                for (int j = 0; j < atoms.size(); j++)
                    if (isAtomIndex(fragment, atoms[j]))
                        outside[atoms[j]] = 1;
            }
            bool mappable = false;
            for (int v = fragment.vertexBegin(); v != fragment.vertexEnd() && !mappable; v = fragment.vertexNext(v))
                mappable = !outside[v] && !isTerminalHydrogen(fragment, v);
            if (!mappable)
                throw BaseMolecule::Error("transformFullCTABtoSCSR(): template %s has no atom to match", name.c_str());
        }
    }

    bool skipTemplate(BaseMolecule& mol, TGroup& tgroup)
    {
        if (!mol.scsr_skip_chem_and_small_templates)
            return false;
        return startsWith(tgroup.template_class, "CHEM") || startsWith(tgroup.template_class, "LINKER") ||
               tgroup.fragment->vertexCount() < 6;
    }

    // Moves the bonds from the hit's attachment atoms to outside atoms onto
    // the template atom ta under the points' names; hydrogens and a
    // terminal hydroxyl oxygen at a carbon attachment atom join the hit.
    void reconnectHit(Molecule& mol, ScsrTemplateProfile& profile, ScsrHit& hit, int ta)
    {
        for (int j = 0; j < profile.ap_points_atoms.size(); j++)
        {
            int p = profile.ap_points_atoms[j];
            int a = (p >= 0 && p < hit.mapping.size()) ? hit.mapping[p] : -1;
            if (a < 0 || hit.remove_atoms.find(a) == -1)
                continue;

            POOLED_LOCAL(Array<int>, neighbors);
            POOLED_LOCAL(Array<char>, ap_id);
            const Vertex& vertex = mol.getVertex(a);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                if (hit.remove_atoms.find(vertex.neiVertex(k)) == -1)
                    neighbors.push(vertex.neiVertex(k));

            for (int k = 0; k < neighbors.size(); k++)
            {
                int n = neighbors[k];
                if (mol.findEdgeIndex(n, a) == -1)
                    continue;
                if (mol.getAtomNumber(n) == 1 ||
                    (mol.getAtomNumber(n) == 8 && mol.getVertex(n).degree() == 1 && mol.getAtomCharge(n) == 0 &&
                     mol.getAtomNumber(a) == 6))
                {
                    hit.remove_atoms.push(n);
                    continue;
                }
                if (mol.findEdgeIndex(n, ta) == -1)
                    mol.flipBond(n, a, ta);
                mol.setTemplateAtomAttachmentOrder(ta, n, profile.ap_points_ids.at(profile.ap_ids[j]));
                if (!mol.isTemplateAtom(n))
                    continue;
                // The neighbouring monomer keeps its named point, now towards ta.
                int count = mol.getTemplateAtomAttachmentPointsCount(n);
                for (int r = 0; r < count; r++)
                {
                    if (mol.getTemplateAtomAttachmentPoint(n, r) != a)
                        continue;
                    mol.getTemplateAtomAttachmentPointId(n, r, ap_id);
                    mol._flipTemplateAtomAttachmentPoint(n, a, ap_id, ta);
                }
            }
        }
    }

    // A strict hit becomes one template atom at the centroid of its atoms.
    int replaceByTemplateAtom(Molecule& mol, TGroup& tgroup, ScsrTemplateProfile& profile, ScsrHit& hit)
    {
        int ta = mol.addAtom(-1);
        mol.setTemplateAtom(ta, textString(tgroup.template_name).c_str());
        mol.setTemplateAtomClass(ta, textString(tgroup.template_class).c_str());
        reconnectHit(mol, profile, hit, ta);

        Vec2f cp;
        mol.getAtomsCenterPoint(hit.remove_atoms, cp);
        mol.setAtomXyz(ta, cp.x, cp.y, 0);

        POOLED_LOCAL(Array<int>, sgs);
        mol.sgroups.findSGroups(MoleculeSGroups::SG_ATOMS, hit.remove_atoms, sgs);
        for (int i = 0; i < sgs.size(); i++)
        {
            SGroup& sg = mol.sgroups.getSGroup(sgs[i]);
            if (sg.type == SGroup::SG_TYPE_SUP && sg.atoms.size() == hit.remove_atoms.size())
                mol.removeSGroup(sgs[i]);
            else
                sg.atoms.push(ta);
        }
        mol.removeAtoms(hit.remove_atoms);
        return ta;
    }

    // The natural replacement of a reused superatom: the template's, else
    // "class/alias".
    void setNaturalReplacement(Superatom& sa, TGroup& tgroup)
    {
        if (textLength(tgroup.template_natreplace) > 0)
        {
            sa.nat_replace.copy(tgroup.template_natreplace);
            return;
        }
        std::string text = textString(tgroup.template_class) + "/" + textString(tgroup.template_alias);
        sa.nat_replace.readString(text.c_str(), true);
    }

    // A relaxed hit (a modified monomer) becomes a superatom with the
    // template's texts; one of an amino-acid class is made a temporary
    // template atom so that it is numbered with the others. Returns that
    // atom, or -1.
    int replaceBySuperatom(Molecule& mol, TGroup& tgroup, ScsrHit& hit, Array<int>& new_templates,
                           Array<int>& new_template_occurs, Array<int>& ignore_atoms)
    {
        POOLED_LOCAL(Array<int>, sgs);
        mol.sgroups.findSGroups(MoleculeSGroups::SG_ATOMS, hit.remove_atoms, sgs);
        int sg = -1;
        if (sgs.size() == 0)
        {
            bool claimed = false;
            for (int i = 0; i < hit.remove_atoms.size() && !claimed; i++)
                claimed = isAtomBelongsSGroup(mol, hit.remove_atoms[i]);
            if (!claimed)
                sg = _createSGroupFromFragment(mol, hit.remove_atoms, tgroup, hit.mapping);
        }
        for (int i = 0; i < sgs.size(); i++)
        {
            SGroup& group = mol.sgroups.getSGroup(sgs[i]);
            if (group.type != SGroup::SG_TYPE_SUP)
                continue;
            if (group.atoms.size() == hit.remove_atoms.size())
            {
                sg = sgs[i];
                setNaturalReplacement(static_cast<Superatom&>(group), tgroup);
                continue;
            }
            bool holds_template_atom = false;
            for (int k = 0; k < group.atoms.size() && !holds_template_atom; k++)
                holds_template_atom = isAtomIndex(mol, group.atoms[k]) && mol.isTemplateAtom(group.atoms[k]);
            if (!holds_template_atom)
                sg = _createSGroupFromFragment(mol, hit.remove_atoms, tgroup, hit.mapping);
        }

        ignore_atoms.concat(hit.remove_atoms);
        if (sg == -1)
            return -1;
        int tg = -1;
        int ta = _transformSGroupToTGroup(mol, sg, tg);
        if (ta < 0)
            return -1;
        new_templates.push(tg);
        new_template_occurs.push(ta);
        ignore_atoms.push(ta);
        return ta;
    }

    // The stored copy of a template whose monomer has stereo but no drawing
    // gets one: a molfile states stereo only through wedges, so the template
    // would be written without it and every monomer expanded from it read
    // back without its configuration.
    void storeTemplate(Molecule& mol, TGroup& tgroup)
    {
        int idx = addTemplate(mol, tgroup);
        MolfileLayout::drawStereo(mol.tgroups.getTGroup(idx).fragment.ref());
    }

    struct Conversion
    {
        Molecule& mol;
        InchiWrapper& inchi;
        bool aromatized;
        Array<int>& ignore_atoms;
        Array<int>& new_templates;
        Array<int>& new_template_occurs;
    };

    // A fresh matcher for one round: the fenced-off target atoms, the
    // leaving groups and the ignorable hydrogens left out, the resume point
    // set unless from_start.
    void prepareMatcher(Conversion& run, ScsrTemplateProfile& profile, ScsrSearchState& state,
                        MoleculeExactSubstructureMatcher& matcher, bool from_start)
    {
        for (int i = 0; i < run.ignore_atoms.size(); i++)
            if (isAtomIndex(run.mol, run.ignore_atoms[i]))
                matcher.ignoreTargetAtom(run.ignore_atoms[i]);
        for (int i = 0; i < profile.ignore_query_atoms.size(); i++)
            if (isAtomIndex(profile.fragment, profile.ignore_query_atoms[i]))
                matcher.ignoreQueryAtom(profile.ignore_query_atoms[i]);
        state.prepare(matcher, from_start);
        matcher.flags = state.flags();
    }

    // Whether the fragment the search maps (leaving groups and ignorable
    // hydrogens left out) is one connected part.
    bool searchedInOnePart(ScsrTemplateProfile& profile, int flags)
    {
        POOLED_LOCAL(Array<int>, codes);
        Molecule& fragment = profile.fragment;
        codes.clear_resize(fragment.vertexEnd());
        codes.fffill();
        for (int i = 0; i < profile.ignore_query_atoms.size(); i++)
            if (isAtomIndex(fragment, profile.ignore_query_atoms[i]))
                codes[profile.ignore_query_atoms[i]] = -3;
        for (int v = fragment.vertexBegin(); v != fragment.vertexEnd(); v = fragment.vertexNext(v))
            if (MoleculeExactSubstructureMatcher::isIgnorableHydrogen(fragment, v, flags))
                codes[v] = -3;
        Filter filter(codes.ptr(), Filter::NEQ, -3);
        GraphDecomposer parts(fragment);
        parts.decompose(&filter);
        return parts.getComponentsCount() <= 1;
    }

    // The images of the mapped fragment atoms, in fragment order: the atoms
    // of an embedding as the hit test lists them.
    void appendImages(MoleculeExactSubstructureMatcher& matcher, int fragment_end, Array<int>& out)
    {
        const int* mapping = matcher.getQueryMapping();
        for (int q = 0; q < fragment_end; q++)
            if (mapping[q] >= 0)
                out.push(mapping[q]);
    }

    // The strict search of the second pass accepted nothing; its restarts
    // would each fence off the atoms of the last embedding found, every one
    // of them rejected (the molecule no longer changes), until none is
    // left, and the relaxed search reads that fence. Fencing atoms off only
    // drops embeddings from the same order, so one enumeration walked from
    // its end gives the same fence. A query of several parts is counted
    // against the target's parts anew by every restart: it restarts as
    // written.
    void fenceRejected(Conversion& run, ScsrTemplateProfile& profile, ScsrSearchState& state)
    {
        int fragment_end = profile.fragment.vertexEnd();
        POOLED_LOCAL(Array<int>, found);
        if (!searchedInOnePart(profile, state.flags()))
        {
            while (true)
            {
                MoleculeExactSubstructureMatcher matcher(profile.fragment, run.mol);
                prepareMatcher(run, profile, state, matcher, true);
                if (!matcher.find_withHydrogens())
                    return;
                do
                {
                    found.clear();
                    appendImages(matcher, fragment_end, found);
                } while (matcher.findNext());
                run.ignore_atoms.concat(found);
            }
        }

        POOLED_LOCAL(Array<int>, starts);
        POOLED_LOCAL(Array<char>, fenced);
        MoleculeExactSubstructureMatcher matcher(profile.fragment, run.mol);
        prepareMatcher(run, profile, state, matcher, true);
        for (bool more = matcher.find_withHydrogens(); more; more = matcher.findNext())
        {
            starts.push(found.size());
            appendImages(matcher, fragment_end, found);
        }
        fenced.clear_resize(run.mol.vertexEnd());
        fenced.zerofill();
        for (int i = starts.size() - 1; i >= 0; i--)
        {
            int begin = starts[i], end = i + 1 < starts.size() ? starts[i + 1] : found.size();
            bool clear = true;
            for (int k = begin; k < end && clear; k++)
                clear = !fenced[found[k]];
            if (!clear)
                continue;
            for (int k = begin; k < end; k++)
            {
                fenced[found[k]] = 1;
                run.ignore_atoms.push(found[k]);
            }
        }
    }

    // Searches one template until no hit is left; returns the number of
    // strict replacements. The second pass falls back to the relaxed
    // search once the strict one finds nothing, the ignore list kept.
    // After an accepted hit the next round resumes at the hit's first atom:
    // every embedding before it was rejected and stays so (see
    // ScsrSearchState), and a round that accepts nothing ends the search,
    // since its restarts could only reject the same embeddings again.
    int searchTemplate(Conversion& run, TGroup& tgroup, bool second_pass)
    {
        POOLED_LOCAL(ScsrTemplateProfile, profile);
        POOLED_LOCAL(ScsrHit, hit);
        POOLED_LOCAL(ScsrSearchState, state);
        POOLED_LOCAL(ScsrHitSurroundings, around);
        profile.build(tgroup, run.aromatized);
        run.ignore_atoms.clear();
        // Any atom removal renormalises every cis-trans bond of the molecule,
        // which a fragment with cis-trans bonds would read.
        bool resumable = profile.fragment.cis_trans.count() == 0;

        int count = 0;
        state.start(run.mol, profile.fragment, STRICT_FLAGS);
        while (true)
        {
            MoleculeExactSubstructureMatcher matcher(profile.fragment, run.mol);
            prepareMatcher(run, profile, state, matcher, false);

            bool accepted = false;
            bool found = matcher.find_withHydrogens();
            while (found && !accepted)
            {
                accepted = profile.testHit(run.mol, matcher.getQueryMapping(), run.inchi, second_pass, hit);
                if (!accepted)
                    found = matcher.findNext();
            }

            if (!accepted)
            {
                if (!second_pass || state.flags() == RELAXED_FLAGS)
                    return count;
                fenceRejected(run, profile, state);
                state.start(run.mol, profile.fragment, RELAXED_FLAGS);
                continue;
            }

            int first_atom = hit.remove_atoms[0];
            around.record(run.mol, hit.remove_atoms, state.flags());
            int ta;
            if (state.flags() == STRICT_FLAGS)
            {
                // A template atom never belongs to a later hit of this
                // template, even where its fragment holds template atoms.
                ta = replaceByTemplateAtom(run.mol, tgroup, profile, hit);
                run.ignore_atoms.push(ta);
                count++;
            }
            else
                ta = replaceBySuperatom(run.mol, tgroup, hit, run.new_templates, run.new_template_occurs,
                                        run.ignore_atoms);
            state.afterEdit(run.mol, around, first_atom, ta, resumable);
        }
    }

    void searchAll(Conversion& run, ObjArray<TGroup>& templates, bool second_pass, Array<int>& added_templates)
    {
        for (int i = 0; i < templates.size(); i++)
        {
            if (skipTemplate(run.mol, templates[i]))
                continue;
            if (searchTemplate(run, templates[i], second_pass) > 0 && added_templates.find(i) == -1)
                added_templates.push(i);
        }
    }

    // Template atoms bonded to an ordinary atom outside every superatom
    // (not a hydrogen, not a terminal hydroxyl oxygen) go back to full
    // structure; templates no template atom names any more are dropped.
    void expandTemplatesAtPlainAtoms(Molecule& mol)
    {
        POOLED_LOCAL(Array<int>, superatoms);
        POOLED_LOCAL(Array<int>, in_superatom);
        POOLED_LOCAL(Array<int>, tinds);
        POOLED_LOCAL(Array<int>, rem_templ);
        POOLED_LOCAL(Array<char>, ta_desc);

        mol.sgroups.findSGroups(MoleculeSGroups::SG_TYPE, SGroup::SG_TYPE_SUP, superatoms);
        in_superatom.clear_resize(mol.vertexEnd());
        in_superatom.zerofill();
        for (int i = 0; i < superatoms.size(); i++)
        {
            const Array<int>& atoms = mol.sgroups.getSGroup(superatoms[i]).atoms;
            for (int k = 0; k < atoms.size(); k++)
                if (isAtomIndex(mol, atoms[k]))
                    in_superatom[atoms[k]] = 1;
        }
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            if (!mol.isTemplateAtom(v))
                continue;
            const Vertex& vertex = mol.getVertex(v);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            {
                int n = vertex.neiVertex(k);
                bool hydroxyl = mol.getAtomNumber(n) == 8 && mol.getVertex(n).degree() == 1 && mol.getAtomCharge(n) == 0;
                if (!mol.isTemplateAtom(n) && mol.getAtomNumber(n) != 1 && !hydroxyl && !in_superatom[n])
                {
                    tinds.push(v);
                    break;
                }
            }
        }
        for (int i = 0; i < tinds.size(); i++)
            _transformTGroupToSGroup(mol, tinds[i], -1);

        for (int t = mol.tgroups.begin(); t != mol.tgroups.end(); t = mol.tgroups.next(t))
        {
            std::string name = textString(mol.tgroups.getTGroup(t).template_name);
            bool named = false;
            for (int v = mol.vertexBegin(); v != mol.vertexEnd() && !named; v = mol.vertexNext(v))
            {
                if (!mol.isTemplateAtom(v))
                    continue;
                mol.getAtomDescription(v, ta_desc);
                named = textString(ta_desc) == name;
            }
            if (!named)
                rem_templ.push(t);
        }
        for (int i = 0; i < rem_templ.size(); i++)
            mol.tgroups.remove(rem_templ[i]);
    }

} // namespace

int transformFullCTABtoSCSR(BaseMolecule& base, ObjArray<TGroup>& templates)
{
    Molecule& mol = base.asMolecule();
    checkTemplates(templates);

    InchiWrapper inchi;
    inchi.setOptions("/SNon");
    AromaticityOptions options(AromaticityOptions::PLAIN);
    bool aromatized = mol.aromatize(options);
    // Larger monomers are tried before the sub-structures they contain.
    templates.qsort(TGroup::cmp, nullptr);

    POOLED_LOCAL(Array<int>, ignore_atoms);
    POOLED_LOCAL(Array<int>, added_templates);
    POOLED_LOCAL(Array<int>, new_templates);
    POOLED_LOCAL(Array<int>, new_template_occurs);
    Conversion run = {mol, inchi, aromatized, ignore_atoms, new_templates, new_template_occurs};

    searchAll(run, templates, false, added_templates);
    if (!mol.scsr_first_pass_only)
    {
        new_templates.clear();
        new_template_occurs.clear();
        searchAll(run, templates, true, added_templates);
    }

    for (int i = 0; i < added_templates.size(); i++)
        storeTemplate(mol, templates[added_templates[i]]);
    if (mol.scsr_first_pass_only)
        return 0;

    if (added_templates.size() + new_templates.size() > 0)
        _fillTemplateSeqIds(mol);
    // Modified monomers go back to superatoms, with their sequence ids.
    for (int k = 0; k < new_templates.size(); k++)
    {
        // A later template whose fragment holds template atoms may have
        // taken the atom in since.
        int ta = new_template_occurs[k];
        if (isAtomIndex(mol, ta) && mol.isTemplateAtom(ta))
            _transformTGroupToSGroup(mol, ta, new_templates[k]);
        mol.tgroups.remove(new_templates[k]);
    }
    if (mol.scsr_expand_templates_at_plain_atoms)
        expandTemplatesAtPlainAtoms(mol);
    if (aromatized)
        mol.dearomatize(options);
    return 0;
}

// ---- a matched fragment as superatom, S-group membership, templates ----

int _createSGroupFromFragment(BaseMolecule& mol, const Array<int>& atoms, TGroup& tgroup, const Array<int>& mapping)
{
    POOLED_LOCAL(Molecule, fragment);
    POOLED_LOCAL(Array<int>, sgs);
    POOLED_LOCAL(Array<int>, base_sgs);
    POOLED_LOCAL(Array<int>, tg_atoms);
    POOLED_LOCAL(Array<int>, lvgroups);
    POOLED_LOCAL(Array<int>, ap_ids);
    POOLED_LOCAL(StringPool, ap_points_ids);

    fragment.clone_KeepIndices(tgroup.fragment->asMolecule(), 0);
    splitTemplateSGroups(fragment, sgs, base_sgs);
    if (base_sgs.size() == 0)
        throw BaseMolecule::Error("_createSGroupFromFragment(): wrong template structure found (no base SGroup detected)");
    if (base_sgs.size() > 1)
        throw BaseMolecule::Error(
            "_createSGroupFromFragment(): wrong template structure found (more then one base SGroup detected)");
    SGroup& base = fragment.sgroups.getSGroup(base_sgs[0]);
    if (base.type != SGroup::SG_TYPE_SUP)
        throw BaseMolecule::Error(
            "_createSGroupFromFragment(): wrong template structure found (base SGroup is not Superatom type)");

    ObjPool<Superatom::_AttachmentPoint>& points = static_cast<Superatom&>(base).attachment_points;
    for (int j = points.begin(); j != points.end(); j = points.next(j))
    {
        tg_atoms.push(points[j].atom);
        lvgroups.push(points[j].leaving_atom);
        ap_ids.push(ap_points_ids.add(textString(points[j].point_id).c_str()));
    }

    Molecule& target = mol.asMolecule();
    int idx = mol.sgroups.addSGroup("SUP");
    Superatom& sa = static_cast<Superatom&>(mol.sgroups.getSGroup(idx));
    sa.atoms.copy(atoms);
    sa.label.copy(tgroup.template_name);
    sa.class_name.copy(tgroup.template_class);
    sa.nat_replace.copy(tgroup.template_natreplace);

    for (int i = 0; i < atoms.size(); i++)
    {
        int a = atoms[i];
        const Vertex& vertex = mol.getVertex(a);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int n = vertex.neiVertex(k);
            if (atoms.find(n) != -1)
                continue;
            for (int j = 0; j < tg_atoms.size(); j++)
            {
                int t = (tg_atoms[j] >= 0 && tg_atoms[j] < mapping.size()) ? mapping[tg_atoms[j]] : -1;
                if (t != a)
                    continue;
                int leaving_bond = fragment.findEdgeIndex(tg_atoms[j], lvgroups[j]);
                if (fragment.getBondOrder(leaving_bond) != target.getBondOrder(vertex.neiEdge(k)))
                    continue;
                sa.bonds.push(vertex.neiEdge(k));
                Superatom::_AttachmentPoint& point = sa.attachment_points.at(sa.attachment_points.add());
                point.atom = a;
                point.leaving_atom = n;
                point.point_id.readString(ap_points_ids.at(ap_ids[j]), true);
            }
        }
    }
    return idx;
}

bool isAtomBelongsSGroup(BaseMolecule& mol, int atom)
{
    POOLED_LOCAL(Array<int>, sgs);
    POOLED_LOCAL(Array<int>, atoms);
    atoms.push(atom);
    mol.sgroups.findSGroups(MoleculeSGroups::SG_ATOMS, atoms, sgs);
    return sgs.size() > 0;
}

int addTemplate(BaseMolecule& mol, TGroup& tgroup)
{
    int idx = mol.tgroups.addTGroup();
    mol.tgroups.getTGroup(idx).copy(tgroup);
    return idx;
}

} // namespace tarvic
