// The template profile and the hit test of the conversion to template form.
// The cheap border check runs before the two sub-structure copies and their
// InChI texts; every list is the size of one monomer.
#include "monomers/molecule_scsr_hits.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "interchange/inchi_wrapper.h"
#include "molecule/molecule_tgroups.h"
#include "monomers/molecule_scsr_util.h"

namespace tarvic
{

void ScsrHit::clear()
{
    mapping.clear();
    query_atoms.clear();
    remove_atoms.clear();
    att_atoms.clear();
}

void ScsrTemplateProfile::clear()
{
    fragment.clear();
    sgs.clear();
    base_sgs.clear();
    ap_points_atoms.clear();
    ap_lgrp_atoms.clear();
    ap_ids.clear();
    ap_points_ids.clear();
    ignore_query_atoms.clear();
}

// Must run before testHit, which reads the fragment copy and the attachment lists filled here. The
// lists are read from the copy's own S-groups, so their atom numbers refer to the copy.
void ScsrTemplateProfile::build(TGroup& tgroup, bool aromatize)
{
    clear();
    // Keeping the indices, gaps included, lets atom numbers of the template's fragment serve for
    // the copy as well.
    fragment.clone_KeepIndices(tgroup.fragment->asMolecule(), 0);

    splitTemplateSGroups(fragment, sgs, base_sgs);
    for (int i = 0; i < base_sgs.size(); i++)
    {
        SGroup& sg = fragment.sgroups.getSGroup(base_sgs[i]);
        if (sg.type != SGroup::SG_TYPE_SUP)
            throw BaseMolecule::Error("Wrong template structure was found (base SGroup is not Superatom type)");
        ObjPool<Superatom::_AttachmentPoint>& points = static_cast<Superatom&>(sg).attachment_points;
        for (int j = points.begin(); j != points.end(); j = points.next(j))
        {
            // These three lists grow together, so one index j describes one attachment point in
            // all of them. An atom that carries two points appears twice.
            ap_points_atoms.push(points[j].atom);
            ap_lgrp_atoms.push(points[j].leaving_atom);
            ap_ids.push(ap_points_ids.add(textString(points[j].point_id).c_str()));
        }
    }
    for (int i = 0; i < sgs.size(); i++)
        ignore_query_atoms.concat(fragment.sgroups.getSGroup(sgs[i]).atoms);

    if (aromatize)
        fragment.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

// Returns -1 both for an atom number outside the mapping, such as a negative one, and for an atom
// that has no image, so callers need a single test.
int ScsrTemplateProfile::_imageOf(const ScsrHit& hit, int fragment_atom) const
{
    if (fragment_atom < 0 || fragment_atom >= hit.mapping.size())
        return -1;
    return hit.mapping[fragment_atom];
}

// Fills the lists of the hit first and then runs the four tests on them. The tests take the hit as
// const, so its lists are the same whichever test refuses it.
bool ScsrTemplateProfile::testHit(Molecule& mol, const int* query_mapping, InchiWrapper& inchi, bool neutralize_isotopes,
                                  ScsrHit& hit)
{
    hit.clear();
    // query_mapping must hold at least fragment.vertexEnd() entries, with a negative value for
    // index gaps as well as for unmatched atoms.
    hit.mapping.copy(query_mapping, fragment.vertexEnd());
    for (int q = 0; q < hit.mapping.size(); q++)
        if (hit.mapping[q] >= 0)
        {
            // Pushed in pairs, so query_atoms[k] maps to remove_atoms[k], which _degreesFit relies
            // on. A mapping of 7, -1, 3 gives query atoms 0, 2 and hit atoms 7, 3.
            hit.query_atoms.push(q);
            hit.remove_atoms.push(hit.mapping[q]);
        }
    for (int j = 0; j < ap_points_atoms.size(); j++)
    {
        int image = _imageOf(hit, ap_points_atoms[j]);
        // Unmapped attachment atoms are skipped, so att_atoms can be shorter than ap_points_atoms
        // and must not be indexed by attachment point.
        if (image >= 0)
            hit.att_atoms.push(image);
    }

    return _borderFits(mol, hit) && _sameInchi(mol, inchi, neutralize_isotopes, hit) &&
           _attachmentNeighboursFit(mol, hit) && _degreesFit(mol, hit);
}

// Every bond leaving the hit starts at its own attachment atom, one per
// attachment atom, with the order of the template's leaving bond.
bool ScsrTemplateProfile::_borderFits(Molecule& mol, const ScsrHit& hit)
{
    // external counts the bonds that leave the hit; attached counts the hit atoms whose first such
    // bond was matched to an attachment point. The two agree only if no atom has a second outside
    // bond and no bond starts elsewhere.
    int external = 0;
    int attached = 0;
    bool mismatch = false;
    for (int i = 0; i < hit.remove_atoms.size(); i++)
    {
        int a = hit.remove_atoms[i];
        bool first = true;
        const Vertex& vertex = mol.getVertex(a);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int n = vertex.neiVertex(k);
            if (hit.remove_atoms.find(n) != -1)
                continue;
            external++;
            // A further outside bond of the same atom raises external alone. An attachment atom
            // with two of them ends at external 2 and attached 1, and the hit is refused.
            if (!first)
                continue;
            first = false;
            for (int j = 0; j < ap_points_atoms.size(); j++)
            {
                if (_imageOf(hit, ap_points_atoms[j]) != a)
                    continue;
                attached++;
                // The bond from the attachment atom to its leaving atom in the template stands for
                // the bond that joins this monomer to its neighbour, so their orders must be
                // equal.
                int leaving_bond = fragment.findEdgeIndex(ap_points_atoms[j], ap_lgrp_atoms[j]);
                if (fragment.getBondOrder(leaving_bond) != mol.getBondOrder(vertex.neiEdge(k)))
                    mismatch = true;
                break;
            }
        }
    }
    // Fewer outside bonds than attachment points are accepted, as at the end of a chain where one
    // point has no neighbour.
    return external <= ap_points_atoms.size() && external <= attached && !mismatch;
}

// The InChI texts of the hit (charges cleared when it has any, isotopes too
// when asked) and of the fragment's matched atoms, stereo layers left out.
bool ScsrTemplateProfile::_sameInchi(Molecule& mol, InchiWrapper& inchi, bool neutralize_isotopes, const ScsrHit& hit)
{
    POOLED_LOCAL(Molecule, target);
    POOLED_LOCAL(Molecule, query);
    POOLED_LOCAL(Array<char>, inchi_target);
    POOLED_LOCAL(Array<char>, inchi_query);

    // Both copies hold matched atoms only, so the template's unmatched leaving groups and the
    // molecule's atoms beyond the border have no part in the comparison.
    target.makeSubmolecule(mol, hit.remove_atoms, nullptr, 0);
    query.makeSubmolecule(fragment, hit.query_atoms, nullptr, 0);

    bool charged = false;
    bool isotopic = false;
    // Read from mol because remove_atoms holds its indices; the copy is walked by its own indices
    // below.
    for (int i = 0; i < hit.remove_atoms.size(); i++)
    {
        charged = charged || mol.getAtomCharge(hit.remove_atoms[i]) != 0;
        isotopic = isotopic || mol.getAtomIsotope(hit.remove_atoms[i]) != 0;
    }
    for (int v = target.vertexBegin(); v != target.vertexEnd(); v = target.vertexNext(v))
    {
        // The changes go to the temporary copy; mol keeps its charges and isotopes even when the
        // hit is accepted.
        if (charged && target.getAtomCharge(v) != 0)
            target.setAtomCharge(v, 0);
        if (neutralize_isotopes && isotopic && target.getAtomIsotope(v) != 0)
            target.setAtomIsotope(v, 0);
    }

    inchi.saveMoleculeIntoInchi(target, inchi_target);
    inchi.saveMoleculeIntoInchi(query, inchi_query);
    return inchi_target.memcmp(inchi_query) == 0;
}

// No two attachment atoms bonded to each other or to one outside atom.
bool ScsrTemplateProfile::_attachmentNeighboursFit(Molecule& mol, const ScsrHit& hit)
{
    POOLED_LOCAL(Array<int>, ap_neibs);
    for (int j = 0; j < ap_points_atoms.size(); j++)
    {
        const Vertex& vertex = mol.getVertex(_imageOf(hit, ap_points_atoms[j]));
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int n = vertex.neiVertex(k);
            // The first test catches a bond between two attachment atoms, the second an outside
            // atom already met from an earlier attachment point. Neighbours inside the hit are not
            // collected, so two attachment atoms may share one of those.
            if (hit.att_atoms.find(n) != -1 || ap_neibs.find(n) != -1)
                return false;
            if (hit.remove_atoms.find(n) == -1)
                ap_neibs.push(n);
        }
    }
    return true;
}

// Attachment atoms keep the template's degree unless their leaving atom is
// a hydrogen (drawn or implicit); other atoms always keep it.
bool ScsrTemplateProfile::_degreesFit(Molecule& mol, const ScsrHit& hit)
{
    for (int j = 0; j < ap_points_atoms.size(); j++)
    {
        int a = ap_points_atoms[j];
        // With a drawn hydrogen as leaving atom, a template nitrogen may have degree 2 where the
        // molecule's nitrogen, its hydrogen implicit, has degree 1; that passes. With an oxygen as
        // leaving atom the same difference refuses the hit.
        if (mol.getVertex(_imageOf(hit, a)).degree() != fragment.getVertex(a).degree() &&
            fragment.getAtomNumber(ap_lgrp_atoms[j]) != 1)
            return false;
    }
    for (int k = 0; k < hit.query_atoms.size(); k++)
    {
        int q = hit.query_atoms[k];
        // Attachment atoms were judged in the loop above, where the hydrogen exception applies;
        // here any difference in degree refuses the hit.
        if (ap_points_atoms.find(q) != -1)
            continue;
        if (mol.getVertex(hit.remove_atoms[k]).degree() != fragment.getVertex(q).degree())
            return false;
    }
    return true;
}

} // namespace tarvic
