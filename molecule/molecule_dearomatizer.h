// MoleculeDearomatizer: rewrites a molecule's aromatic groups with their best
// Kekule form, or uses the forms with the fewest added hydrogens only to
// restore the implicit hydrogen counts that aromatic atoms lack.
#pragma once

#include "base/array.h"
#include "base/obj_array.h"

namespace tarvic
{

class Molecule;
class DearomatizationMatcher;
class DearomatizationsStorage;
struct AromaticityOptions;

class MoleculeDearomatizer
{
public:
    // True when every aromatic group got a form. A group none of whose
    // forms passes the options' re-aromatization check takes a form that
    // adds no hydrogen, found without the check.
    static bool dearomatizeMolecule(Molecule& molecule, const AromaticityOptions& options);
    // True when hydrogens were computed and every group had a form; false
    // when no aromatic atom lacked its count.
    static bool restoreHydrogens(Molecule& molecule, const AromaticityOptions& options);
    // The extended method with the re-aromatization check; unique makes an
    // error of a group whose fewest hydrogens can be placed in more than one
    // way.
    static bool restoreHydrogens(Molecule& molecule, bool unique);
    // Per atom slot, the order sum of the drawn bonds of an atom of an
    // aromatic group with its aromatic bonds taken from a Kekule form (no
    // hydrogens, no attachment listings); -1 for atoms of no group. True
    // when every group had a form.
    static bool kekuleConnectivity(Molecule& molecule, Array<int>& connectivity);
    // The Kekule forms of the molecule's aromatic bonds, at most limit of
    // them, for a search that must try each: bonds receives the aromatic
    // bonds of the groups that have a form, and each form the order (1 or
    // 2) of each of them, in that order. The aromatic atoms must have their
    // hydrogen counts; the molecule is left as it is.
    static void enumerateForms(Molecule& molecule, const AromaticityOptions& options, int limit, Array<int>& bonds,
                               ObjArray<Array<char>>& forms);
    // The Kekule forms of chosen aromatic bonds part by part, for a caller
    // that weighs each part's forms on their own: part (indexed by bond)
    // names the part, 0 to parts - 1, of each aromatic bond to enumerate, -1
    // for one left out, and each part must hold whole groups. bonds[p]
    // receives the part's bonds and forms[p] their orders in each of at
    // most limit forms, as enumerateForms gives them; a part that holds a
    // group without a form gets neither. The aromatic atoms must have their
    // hydrogen counts; the molecule is left as it is.
    static void enumerateFormsByPart(Molecule& molecule, const AromaticityOptions& options, int limit,
                                     const Array<int>& part, int parts, ObjArray<Array<int>>& bonds,
                                     ObjArray<ObjArray<Array<char>>>& forms);

    MoleculeDearomatizer(Molecule& molecule, DearomatizationsStorage& storage);

    void dearomatizeGroup(int group, int form);
    void restoreHydrogens(int group, int form);

private:
    static void _dearomatizeOne(Molecule& molecule, const AromaticityOptions& options, bool& result);
    static void _enumerate(Molecule& molecule, const AromaticityOptions& options, DearomatizationsStorage& storage);
    static void _enumerateUncheckedIfNeeded(Molecule& molecule, const AromaticityOptions& options,
                                            DearomatizationsStorage& checked, DearomatizationsStorage& unchecked);
    static void _walkForms(DearomatizationMatcher& matcher, const Array<int>& bonds, int limit,
                           ObjArray<Array<char>>& forms);
    static bool _formConnectivity(Molecule& molecule, const AromaticityOptions& options, Array<int>& connectivity);
    int _getUncheckedForm(int group);
    void _addFormConnectivity(DearomatizationsStorage& storage, int group, int form, Array<int>& connectivity);
    int _getFewestHydrogensForm(DearomatizationsStorage& storage, int group, bool require_unique, int& added);
    int _getBestDearomatization(int group);
    int _countDoubleBonds(int group, int form);

    DearomatizationsStorage& _storage;
    Molecule& _molecule;
    Array<int> _connectivity;
};

} // namespace tarvic
