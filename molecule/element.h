// The periodic and isotope table of the toolkit and the per-group rules that
// give an atom its valence, implicit hydrogens, electrons and orbitals.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/red_black_tree.h"
#include "base/red_black_string_map.h"

namespace tarvic
{

class Scanner;

// Element numbers 1..118; 0 is the empty record. All operations are static and
// read one process-wide table, built on first use and read-only afterwards.
class Element
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "element");

    // Symbols are case-sensitive ("Cl", never "CL" or "cl").
    static int fromString(const char* name);
    // As fromString, but -1 for an unknown symbol.
    static int fromString2(const char* name);
    static int fromChar(char c);
    static int fromTwoChars(char c1, char c2);
    static int fromTwoChars2(char c1, char c2);
    // Reads one character and a second one when the next is an ASCII
    // lower-case letter.
    static int read(Scanner& scanner);
    // The symbol for 0..118 (the empty text for 0).
    static const char* toString(int element);

    // Short-form group 1..8 and period 1..7.
    static int group(int element);
    static int period(int element);
    static bool isHalogen(int element);
    static bool canBeAromatic(int element);
    static const Array<int>& tautomerHeteroatoms();

    // Masses are relative atomic masses; abundances are in percent.
    static double getStandardAtomicWeight(int element);
    static double getRelativeIsotopicMass(int element, int isotope);
    static int getDefaultIsotope(int element);
    static int getMostAbundantIsotope(int element);
    // False, leaving res alone, when there is no such isotope.
    static bool getIsotopicComposition(int element, int isotope, double& res);
    static void getMinMaxIsotopeIndex(int element, int& min, int& max);

    // Valence and implicit hydrogens of an atom with the given charge, radical
    // code and connectivity (sum of drawn bond orders). On a bad valence it
    // raises Error when to_throw is set, else returns false with valence =
    // conn and hyd = 0.
    static bool calcValence(int elem, int charge, int radical, int conn, int& valence, int& hyd, bool to_throw);
    // Valence of an atom in an aromatic ring from its aromatic bond count and
    // its minimal connectivity (aromatic bonds counted as 1), or -1.
    static int calcValenceOfAromaticAtom(int elem, int charge, int n_arom, int min_conn);
    // The part of the valence that is not hydrogen.
    static int calcValenceMinusHyd(int elem, int charge, int radical, int conn);
    static int radicalElectrons(int radical);
    static int radicalOrbitals(int radical);
    static int electrons(int elem, int charge);
    static int orbitals(int elem, bool use_d_orbital);
    static int getMaximumConnectivity(int elem, int charge, int radical, bool use_d_orbital);

    struct _IsotopeKey
    {
        int element;
        int isotope; // mass number; -1 holds the standard atomic weight

        bool operator<(const _IsotopeKey& other) const;
    };

    struct _IsotopeValue
    {
        double mass;
        double abundance;
    };

    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    ~Element();

private:
    struct _Parameters
    {
        char symbol[3];
        int group;
        int period;
        int natural_isotope_index; // standard-weight key: -1 or a mass number
        int default_isotope;
        int most_abundant_isotope;
        int min_isotope_index;
        int max_isotope_index;
        bool can_be_aromatic;
    };

    Element();
    static const Element& _instance();

    void _initAllPeriodic();
    void _initPeriodic(int element, const char* name, int period, int group);
    void _initAllIsotopes();
    void _setStandardAtomicWeightIndex(int element, int index);
    void _addElementIsotope(int element, int isotope, double mass, double abundance);
    void _initDefaultIsotopes();
    void _initAromatic();

    const char* _symbol(int element) const;
    double _relativeIsotopicMass(int element, int isotope) const;
    double _standardAtomicWeight(int element) const;

    RedBlackStringMap<int, true> _map;
    Array<int> _halogens;
    Array<int> _tau_heteroatoms;
    Array<_Parameters> _element_parameters;
    RedBlackMap<_IsotopeKey, _IsotopeValue> _isotope_parameters_map;
};

} // namespace tarvic
