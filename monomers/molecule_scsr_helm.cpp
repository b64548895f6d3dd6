// A HELM monomer (R-sites as connection points, caps named apart) into the
// form of a template fragment: base superatom, capped leaving groups and
// named attachment points.
#include <cstring>
#include <string>

#include "base/reusable_variables_pool.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "monomers/molecule_scsr.h"
#include "monomers/molecule_scsr_util.h"

namespace tarvic
{

namespace
{

    // The point id of the lowest R-group allowed on an R-site; none from
    // R-group 5 on.
    const char* pointIdOfRGroup(int rgroup)
    {
        // R-groups count from 1 and the table from 0, so R-group 2 reads ids[1], "Br". Numbers
        // below 1 fail the range test too and get the empty string.
        static const char* const ids[] = {"Al", "Br", "Cx", "Dx"};
        return (rgroup >= 1 && rgroup <= 4) ? ids[rgroup - 1] : "";
    }

    void setText(Array<char>& dst, const char* text)
    {
        dst.readString(text, true);
    }

} // namespace

// Puts the atoms that are not R-sites into one base superatom, then walks the R-sites and turns
// each into its cap atom, with a leaving-group superatom and an attachment point of its own. It
// edits mol directly: an error thrown inside the loop leaves the base superatom and the sites
// already converted in place.
int transformHELMtoSGroups(BaseMolecule& mol, const Array<char>& helm_class, const Array<char>& name,
                           const Array<char>& /*code*/, const Array<char>& natreplace, const StringPool& r_names)
{
    Molecule& target = mol.asMolecule();
    if (mol.countRSites() > r_names.size())
        throw BaseMolecule::Error("transformHELMtoSGroups: inconsistent number of R-sites and R-groups");

    // This list is complete before any R-site is rewritten, so a cap atom is not taken for a base
    // atom in the searches below.
    POOLED_LOCAL(Array<int>, base_atoms);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (!mol.isRSite(v))
            base_atoms.push(v);
    if (base_atoms.size() == 0)
        throw BaseMolecule::Error("transformHELMtoSGroups: atoms for base S-group are not found");

    int base_idx = mol.sgroups.addSGroup("SUP");
    Superatom& base = static_cast<Superatom&>(mol.sgroups.getSGroup(base_idx));
    base.atoms.copy(base_atoms);
    copyText(base.label, name);
    // "PEPTIDE" has seven characters, so the length test admits just the classes long enough to
    // hold the prefix. Shorter ones are copied as they stand.
    if (textLength(helm_class) > 6 && startsWith(helm_class, "PEPTIDE"))
        setText(base.class_name, "AA");
    else
        copyText(base.class_name, helm_class);
    copyText(base.nat_replace, natreplace);

    POOLED_LOCAL(Array<int>, rgroups);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        if (!mol.isRSite(v))
            continue;
        mol.getAllowedRGroups(v, rgroups);
        // The first entry decides when a site allows several. Cap names are stored from 0, so
        // R-group 1 takes r_names.at(0).
        int rgroup = rgroups[0];
        std::string cap = r_names.at(rgroup - 1);
        // Both are checked before this R-site changes anything.
        int element = Element::fromString(cap.c_str());
        // With several base neighbours the last one visited becomes the attachment atom, though
        // the bonds to all of them are recorded further down.
        int attachment = -1;
        const Vertex& vertex = mol.getVertex(v);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            if (base_atoms.find(vertex.neiVertex(j)) != -1)
                attachment = vertex.neiVertex(j);
        if (attachment == -1)
            throw BaseMolecule::Error("internal error: attachment point was not found");

        int lgrp_idx = mol.sgroups.addSGroup("SUP");
        Superatom& leaving = static_cast<Superatom&>(mol.sgroups.getSGroup(lgrp_idx));
        leaving.atoms.push(v);
        // Only the label becomes "OH"; the atom itself is set from the cap name, here oxygen.
        setText(leaving.label, cap == "O" ? "OH" : cap.c_str());
        setText(leaving.class_name, "LGRP");

        target.resetAtom(v, element);

        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int n = vertex.neiVertex(j);
            // A bond to anything outside the base, such as another R-site, does not cross the base
            // border and goes into neither bond list.
            if (base_atoms.find(n) == -1)
                continue;
            base.bonds.push(vertex.neiEdge(j));
            leaving.bonds.push(vertex.neiEdge(j));
        }

        Superatom::_AttachmentPoint& point = base.attachment_points.at(base.attachment_points.add());
        point.atom = attachment;
        point.leaving_atom = v;
        setText(point.point_id, pointIdOfRGroup(rgroup));
    }
    return 1;
}

} // namespace tarvic
