// ScsrTemplateProfile: what the conversion to template form reads from one
// monomer template before searching it (the fragment copy, its leaving
// groups and attachment points), and the test that decides whether one
// embedding of that fragment is a monomer of the template.
#pragma once

#include "base/array.h"
#include "base/string_pool.h"
#include "molecule/molecule.h"

namespace tarvic
{

class InchiWrapper;
class TGroup;

// The lists one hit test fills for the replacement that follows it.
struct ScsrHit
{
    void clear();

    // Per fragment atom, its image in the molecule; negative when unmapped.
    Array<int> mapping;
    // The mapped fragment atoms in ascending order, and their images: the
    // atoms of the hit.
    Array<int> query_atoms;
    Array<int> remove_atoms;
    // Images of the mapped attachment atoms, in profile order.
    Array<int> att_atoms;
};

class ScsrTemplateProfile
{
public:
    void clear();

    // Copies the template's fragment with its indices, lists its leaving
    // groups, other S-groups and attachment points, and aromatizes the copy
    // when `aromatize` is set. A base S-group that is not a superatom is
    // refused.
    void build(TGroup& tgroup, bool aromatize);

    // Whether the embedding `query_mapping` (per fragment atom) of the
    // fragment in mol is a monomer: every bond leaving the hit starts at a
    // distinct attachment atom with the template's leaving-bond order, the
    // InChI texts (stereo layers off) of hit and fragment agree once the
    // hit's charges (and with neutralize_isotopes its isotopes) are
    // cleared, and the degrees fit. Fills `hit` in any case.
    bool testHit(Molecule& mol, const int* query_mapping, InchiWrapper& inchi, bool neutralize_isotopes, ScsrHit& hit);

    Molecule fragment;
    Array<int> sgs;
    Array<int> base_sgs;
    // One entry per attachment point of the base superatoms: its atom, its
    // leaving atom and the handle of its id in ap_points_ids.
    Array<int> ap_points_atoms;
    Array<int> ap_lgrp_atoms;
    Array<int> ap_ids;
    StringPool ap_points_ids;
    // The atoms of the leaving groups, kept out of the search.
    Array<int> ignore_query_atoms;

private:
    int _imageOf(const ScsrHit& hit, int fragment_atom) const;
    bool _borderFits(Molecule& mol, const ScsrHit& hit);
    bool _sameInchi(Molecule& mol, InchiWrapper& inchi, bool neutralize_isotopes, const ScsrHit& hit);
    bool _attachmentNeighboursFit(Molecule& mol, const ScsrHit& hit);
    bool _degreesFit(Molecule& mol, const ScsrHit& hit);
};

} // namespace tarvic
