// Monomer-template (SCSR) conversions of one molecule: template atoms to
// the full structure and back, superatoms to template groups, and HELM
// monomers to template fragments. The molecule must be a Molecule wherever
// atoms or bonds are made; errors are BaseMolecule::Error ("molecule: ...")
// unless a lower layer's error passes through.
#pragma once

#include "base/array.h"
#include "base/obj_array.h"
#include "base/string_pool.h"

namespace tarvic
{

class BaseMolecule;
class TGroup;

// Expands every template atom, in atom order, into its template's monomer
// as a superatom, its bonds moved onto the atoms of the attachment points
// they name. The template groups and the template attachment records are
// cleared once at least one atom was expanded. Returns 0.
int transformSCSRtoFullCTAB(BaseMolecule& mol);

// Rewrites a full structure in template form: every hit of one of the
// caller's templates (sorted in place, largest first) that matches exactly
// becomes a template atom naming the template, every hit that matches only
// when charges, isotopes and stereo are ignored a superatom with the
// template's texts; the templates used are stored once and the template
// atoms numbered 1, 2, 3, ... along their chains. The molecule's SCSR
// option flags steer the run. A template without fragment, or whose
// fragment has no atom the search can map, is refused before the molecule
// changes. Returns 0.
int transformFullCTABtoSCSR(BaseMolecule& mol, ObjArray<TGroup>& templates);

// Whether some S-group of the molecule lists the atom.
bool isAtomBelongsSGroup(BaseMolecule& mol, int atom);

// Adds a copy of the template (texts, id, a clone of its fragment) to the
// molecule's template groups; returns its index there.
int addTemplate(BaseMolecule& mol, TGroup& tgroup);

// Turns a HELM monomer whose connection points are R-sites into a template
// fragment: one base superatom over the other atoms (label `name`, class
// "AA" for a class text beginning with "PEPTIDE", else the class text,
// natural replacement `natreplace`), each R-site into the cap atom that
// entry r-1 of `r_names` names for its lowest R-group r, wrapped in a
// leaving group of class "LGRP", and one attachment point per R-site
// ("Al", "Br", "Cx", "Dx" for R-groups 1 to 4). `code` is not read.
// Returns 1.
int transformHELMtoSGroups(BaseMolecule& mol, const Array<char>& helm_class, const Array<char>& name,
                           const Array<char>& code, const Array<char>& natreplace, const StringPool& r_names);

// ---- steps the conversions share, open to their own tests ----

// Expands one template atom with template group tg_idx, or with the group
// its template name finds when tg_idx is -1. Returns 0; a malformed
// template is refused before the molecule changes.
int _transformTGroupToSGroup(BaseMolecule& mol, int atom_idx, int tg_idx);

// Collapses the superatom sg_idx of a class beginning with "AA" into a new
// template group (its index into tg_idx) and one template atom, whose index
// is returned. Attachment points missing on the superatom are first derived
// from its crossing bonds ("Al" at the backbone nitrogen, "Br" at a backbone
// carbon, "Cx" elsewhere). -1, the molecule unchanged but for derived
// points, for no such S-group, one that is no superatom, one without points
// or crossing bonds, or another class.
int _transformSGroupToTGroup(BaseMolecule& mol, int sg_idx, int& tg_idx);

// Adds a superatom over the matched atoms (mapping: per atom of the
// template's fragment, its image or a negative value) with the template's
// name, class and natural replacement, and one attachment point, named as
// the template's, per bond from a mapped attachment atom to an outside atom
// whose order equals that of the template's leaving bond. Returns its index;
// a template without exactly one base superatom is refused first.
int _createSGroupFromFragment(BaseMolecule& mol, const Array<int>& atoms, TGroup& tgroup, const Array<int>& mapping);

// Numbers the template atoms 1, 2, 3, ... depth-first along "Al"/"Br"
// chains (side-chain "Cx" bonds left out), chains without a left end
// first, continuing over the chains.
void _fillTemplateSeqIds(BaseMolecule& mol);

} // namespace tarvic
