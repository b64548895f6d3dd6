// MoleculeMass: the average molecular weight, the mass of the most abundant
// isotopic composition, the monoisotopic and nominal masses and the mass
// share of each element of a molecule, from the element and isotope table.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/red_black_tree.h"

namespace tarvic
{

class Molecule;

struct MassOptions
{
    MassOptions();
    void reset();

    // Pseudo atoms, template atoms and R-sites are left out (with their
    // hydrogens); when false they make every mass but the nominal one fail.
    bool skipSpecialAtoms;
};

class MoleculeMass
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "mass");

    MoleculeMass();

    MassOptions options;
    // Element number -> relative atomic mass in place of the standard
    // weight, for molecularWeight and massComposition; not owned.
    RedBlackMap<int, double>* elementMassOverrides;

    // Each first restores the hydrogens of aromatic atoms whose count is
    // unknown, which is why the molecule is not const.
    double molecularWeight(Molecule& mol);
    double mostAbundantMass(Molecule& mol);
    double monoisotopicMass(Molecule& mol);
    int nominalMass(Molecule& mol);
    // "C 52.14 H 13.13 O 34.73": carbon, hydrogen, then by symbol;
    // zero-terminated.
    void massComposition(Molecule& mol, Array<char>& str);

private:
    struct _ElemCounter
    {
        int elem;
        double weight;
    };

    static int _cmp(_ElemCounter& ec1, _ElemCounter& ec2, void* context);
    // The common start: repeating units refused, aromatic hydrogens restored.
    void _prepare(Molecule& mol);
    // Whether the atom takes part; a special atom fails unless skipped.
    bool _takesPart(Molecule& mol, int atom, bool always_skip);
};

} // namespace tarvic
