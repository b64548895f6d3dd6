// MoleculeGrossFormula: the atoms of a molecule counted per element (outside
// and inside its repeating units), written as formula text plainly or in
// Hill order, formula text read back into counts, and count comparisons.
#pragma once

#include <memory>

#include "base/array.h"
#include "base/exception.h"
#include "base/obj_array.h"

namespace tarvic
{

class BaseMolecule;
class Output;
class Scanner;

// The atoms of one part: unit 0 those outside every repeating unit, unit i
// those of the i-th repeating unit with its subscript (no terminating zero).
struct GrossFormulaUnit
{
    Array<char> subscript;
    // Per atom number: slots 1 to 118 the elements (slot 1 also implicit
    // hydrogens), slot 121 the R-sites; 122 slots.
    Array<int> counts;
};

class MoleculeGrossFormula
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule gross formula");

    // Slots of a count array filled by collect; fromString fills 119.
    static const int COUNTS_SIZE = 122;
    static const int RSITE_SLOT = 121;

    // A plain molecule first gets the hydrogens of its aromatic atoms.
    static std::unique_ptr<ObjArray<GrossFormulaUnit>> collect(BaseMolecule& molecule);
    // Every atom once: the sum of all units.
    static void collect(BaseMolecule& molecule, Array<int>& counts);

    // Ascending atom number, hydrogen last; zero-terminated.
    static void toString(const Array<int>& counts, Array<char>& gross, bool add_rsites);
    static void toString(const ObjArray<GrossFormulaUnit>& units, Array<char>& gross, bool add_rsites);
    // Carbon, hydrogen, then by symbol (all by symbol without carbon); each
    // repeating unit as "(...)" and its subscript.
    static void toString_Hill(const ObjArray<GrossFormulaUnit>& units, Array<char>& gross, bool add_rsites);

    static void fromString(Scanner& scanner, Array<int>& counts);
    static void fromString(const char* text, Array<int>& counts);

    // Over elements 1 to 118.
    static bool leq(const Array<int>& a, const Array<int>& b);
    // Only the elements b holds.
    static bool geq(const Array<int>& a, const Array<int>& b);
    static bool equal(const Array<int>& a, const Array<int>& b);

private:
    struct _ElemCounter
    {
        int elem;
        int counter;
    };

    static void _toString(const Array<int>& counts, Output& output, int (*cmp)(_ElemCounter&, _ElemCounter&, void*),
                          bool add_rsites);
    static int _cmp(_ElemCounter& ec1, _ElemCounter& ec2, void* context);
    static int _cmp_hill(_ElemCounter& ec1, _ElemCounter& ec2, void* context);
    static int _cmp_hill_no_carbon(_ElemCounter& ec1, _ElemCounter& ec2, void* context);
};

} // namespace tarvic
