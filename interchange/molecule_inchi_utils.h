// MoleculeInChIUtils: what the layers and the canonical numbering of the
// toolkit's own layered identifier share: the label order of the elements,
// a small stable sort, the comparison of hydrogen counts, the geometric sense
// of a stereo double bond, and the pair type that hands a candidate
// numbering to the layers.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{

class Molecule;

class MoleculeInChIUtils
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "InChI utility");

    // A candidate numbering: numbering[i] is the atom at position i; inverse
    // is indexed by atom and holds its position, -1 for none. Owns neither.
    struct Mapping
    {
        Mapping(const Array<int>& numbering_, const Array<int>& inverse_) : numbering(numbering_), inverse(inverse_)
        {
        }
        const Array<int>& numbering;
        const Array<int>& inverse;
    };

    // Element numbers 1..118, carbon first, then by ascending symbol bytes.
    static const Array<int>& getLexSortedAtomLables();
    // Indexed by element number 0..118: the position in the label order, -1
    // for element 0.
    static const Array<int>& getLexSortedAtomLablesRanks();

    // Insertion sort, ascending, stable; the key of value v is (*keys)[v]
    // when keys is given, v itself otherwise.
    static void stableSmallSort(Array<int>& values, const Array<int>* keys);

    // b - a with a count of 0 taken as 256 on both sides.
    static int compareHydrogens(int a, int b);

    // -1 when the larger-indexed substituents of the stereo bond lie on the
    // same side by the coordinates, +1 otherwise (opposite or undecided).
    static int getParityInChI(Molecule& mol, int bond);

private:
    static void _ensureLabelsInitialized();
    static void _initializeAtomLabels();
    static int _compareAtomLabels(int& a, int& b, void* context);

    static Array<int> _atom_lables_sorted;
    static Array<int> _atom_lables_ranks;
};

} // namespace tarvic
