// The element table: symbols, periods, groups, aromatic capability, halogens
// and isotopes, built once on first use.
#include "molecule/element.h"

#include <cmath>
#include <cstring>
#include <exception>

#include "io/scanner.h"
#include "molecule/element_isotope_data.h"

namespace tarvic
{

namespace
{

// Turns the symbol list and the generated isotope rows into one process-wide table and serves the
// static lookups from it. The public static methods reach the table through _instance, which
// builds it on demand, while the private helpers work on the object itself, so the constructor can
// use them as well. Default isotopes are derived last among the isotope data, because they need
// both the standard-weight keys and the rows. A failure during construction leaves no table
// behind, and the next lookup tries to build it again.
const int ELEMENT_MAX = ELEMENT_ISOTOPE_DATA_ELEMENTS;

const char* const SYMBOLS[ELEMENT_MAX + 1] = {
    "",   "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",
    "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As",
    "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn",
    "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho",
    "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po",
    "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md",
    "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og",
};

// Last element number of each period.
const int PERIOD_ENDS[] = {2, 10, 18, 36, 54, 86, 118};

// Period and IUPAC group (1..18) of an element; the lanthanides and actinides
// get group 3.
void periodAndIupacGroup(int element, int& period, int& group)
{
    // Walks the period ends until the element fits, keeping the first element of that period in
    // start. Element 17 passes 2 and 10, so start is 11, period 3, pos 6 and length 8, which gives
    // group 17. The element must not exceed 118, or the loop would read past the last period end.
    int start = 1;
    period = 1;
    while (element > PERIOD_ENDS[period - 1])
        start = PERIOD_ENDS[period++ - 1] + 1;
    int pos = element - start;
    int length = PERIOD_ENDS[period - 1] - start + 1;

    // The row length tells which columns exist. Rows of 8 skip the ten d-block columns after the
    // second element: carbon has pos 3 and gets 14. In rows of 32, pos 2 to 16 collapse into group
    // 3, and hafnium (72, pos 17) resumes at 4.
    if (length == 2)
        group = (pos == 0) ? 1 : 18;
    else if (length == 8)
        group = (pos < 2) ? pos + 1 : pos + 11;
    else if (length == 18)
        group = pos + 1;
    else if (pos < 2)
        group = pos + 1;
    else if (pos <= 16)
        group = 3;
    else
        group = pos - 13;
}

// Short-form group: IUPAC 1-7 stay, 8-10 give 8, 11-18 lose 10; the
// lanthanides, actinides and elements 104-112 are all group 3.
int shortGroup(int element, int iupac_group)
{
    // Must come before the tests on the IUPAC group, which would put element 104 in group 4.
    // Further down, copper (11) becomes 1 and zinc (12) becomes 2, so the valence rules that
    // switch on this number must also check the element.
    if ((element >= 57 && element <= 71) || (element >= 89 && element <= 112))
        return 3;
    if (iupac_group <= 7)
        return iupac_group;
    if (iupac_group <= 10)
        return 8;
    return iupac_group - 10;
}

} // namespace

bool Element::_IsotopeKey::operator<(const _IsotopeKey& other) const
{
    if (element != other.element)
        return element < other.element;
    return isotope < other.isotope;
}

Element::Element()
{
    // Zero-filling gives record 0 its empty values and makes can_be_aromatic false by default,
    // since _initAromatic only sets it to true.
    _element_parameters.resize(ELEMENT_MAX + 1);
    _element_parameters.zerofill();

    _initAllPeriodic();
    _initAllIsotopes();
    _initAromatic();

    const int halogens[] = {9, 17, 35, 53, 85};
    for (int element : halogens)
        _halogens.push(element);
}

Element::~Element()
{
}

// The table is a function-local static rather than a namespace-scope object:
// it is built on the first call, under the language's thread-safe
// initialisation, so no static initializer of another file can see it
// unbuilt, and a failure reaches that caller as an Element::Error instead of
// escaping while the library loads (which would end the server backend).
const Element& Element::_instance()
{
    try
    {
        // If the constructor throws, the language leaves the static uninitialised and the next
        // call runs the constructor again.
        static const Element instance;
        return instance;
    }
    catch (Error&)
    {
        throw;
    }
    catch (Exception& e)
    {
        throw Error("%s", e.message());
    }
    catch (std::exception& e)
    {
        throw Error("%s", e.what());
    }
}

void Element::_initAllPeriodic()
{
    for (int element = 1; element <= ELEMENT_MAX; element++)
    {
        int period, iupac_group;
        periodAndIupacGroup(element, period, iupac_group);
        _initPeriodic(element, SYMBOLS[element], period, shortGroup(element, iupac_group));
    }
}

void Element::_initPeriodic(int element, const char* name, int period, int group)
{
    _Parameters& parameters = _element_parameters[element];
    // strncpy writes no terminator when the source fills the count, as "Cl" does here with two
    // characters, so the last byte is set by hand.
    strncpy(parameters.symbol, name, sizeof(parameters.symbol) - 1);
    parameters.symbol[sizeof(parameters.symbol) - 1] = 0;
    parameters.period = period;
    parameters.group = group;
    _map.insert(name, element);
}

void Element::_initAllIsotopes()
{
    // One row pointer moves forward across all elements, so the rows must be sorted by element
    // number. A row placed after those of a higher element would stop the pointer for good, and
    // nothing behind it would be loaded.
    const ElementIsotopeRow* row = ELEMENT_ISOTOPE_ROWS;
    const ElementIsotopeRow* rows_end = ELEMENT_ISOTOPE_ROWS + ELEMENT_ISOTOPE_ROW_COUNT;
    for (int element = 1; element <= ELEMENT_MAX; element++)
    {
        _setStandardAtomicWeightIndex(element, ELEMENT_STANDARD_WEIGHT_KEYS[element]);
        for (; row != rows_end && row->element == element; row++)
            _addElementIsotope(element, row->mass_number, row->mass, row->abundance);
    }
    _initDefaultIsotopes();
}

void Element::_setStandardAtomicWeightIndex(int element, int index)
{
    _element_parameters[element].natural_isotope_index = index;
}

void Element::_addElementIsotope(int element, int isotope, double mass, double abundance)
{
    _IsotopeValue value = {mass, abundance};
    _isotope_parameters_map.insert({element, isotope}, value);
}

// The default isotope is the one whose mass lies closest to the standard
// atomic weight (the first of equally close ones), unless the element has a
// standard-weight key; the most abundant one is the first of the highest
// non-zero abundance, else the default isotope.
void Element::_initDefaultIsotopes()
{
    Array<double> best_abundance;
    Array<double> best_mass;
    Array<char> has_best;
    best_abundance.clear_resize(ELEMENT_MAX + 1);
    best_abundance.fill(0.0);
    best_mass.clear_resize(ELEMENT_MAX + 1);
    best_mass.fill(0.0);
    has_best.clear_resize(ELEMENT_MAX + 1);
    has_best.zerofill();

    for (int element = 1; element <= ELEMENT_MAX; element++)
    {
        _Parameters& parameters = _element_parameters[element];
        parameters.default_isotope = -1;
        parameters.most_abundant_isotope = -1;
        // Starts the range inverted, so that the first isotope found replaces both bounds.
        parameters.min_isotope_index = 10000;
        parameters.max_isotope_index = 0;
    }

    for (int i = _isotope_parameters_map.begin(); i != _isotope_parameters_map.end(); i = _isotope_parameters_map.next(i))
    {
        const _IsotopeKey& key = _isotope_parameters_map.key(i);
        // The standard-weight row is no isotope. Let through, it would lie at distance 0 from the
        // weight and win as the default, and it would pull the minimum down to -1.
        if (key.isotope == -1)
            continue;
        const _IsotopeValue& value = _isotope_parameters_map.value(i);
        _Parameters& parameters = _element_parameters[key.element];

        double weight = _standardAtomicWeight(key.element);
        // The large starting distance lets the first isotope in. With a weight of 35.45, masses
        // 34.97 and 36.97 lie 0.48 and 1.52 away, so the first one stays the default.
        double best_distance = has_best[key.element] ? std::fabs(best_mass[key.element] - weight) : 1000000.0;
        if (std::fabs(value.mass - weight) < best_distance)
        {
            has_best[key.element] = 1;
            best_mass[key.element] = value.mass;
            parameters.default_isotope = key.isotope;
        }

        if (key.isotope < parameters.min_isotope_index)
            parameters.min_isotope_index = key.isotope;
        if (key.isotope > parameters.max_isotope_index)
            parameters.max_isotope_index = key.isotope;

        if (value.abundance > best_abundance[key.element])
        {
            best_abundance[key.element] = value.abundance;
            parameters.most_abundant_isotope = key.isotope;
        }
    }

    for (int element = 1; element <= ELEMENT_MAX; element++)
    {
        _Parameters& parameters = _element_parameters[element];
        // The default must be final before the next test, which falls back on it for elements
        // whose isotopes all have zero abundance.
        if (parameters.natural_isotope_index != -1)
            parameters.default_isotope = parameters.natural_isotope_index;
        if (parameters.most_abundant_isotope == -1)
            parameters.most_abundant_isotope = parameters.default_isotope;
    }

    for (int element = 1; element <= ELEMENT_MAX; element++)
        if (_element_parameters[element].default_isotope == -1)
            throw Error("default isotope is not set on element #%d", element);
}

void Element::_initAromatic()
{
    // Both ends of a range are included. The last range stops at bismuth, so elements 84 and 85
    // stay non-aromatic, unlike their lighter group members.
    static const int ranges[][2] = {{5, 9}, {13, 17}, {31, 35}, {49, 53}, {81, 83}};
    for (const auto& range : ranges)
        for (int element = range[0]; element <= range[1]; element++)
            _element_parameters[element].can_be_aromatic = true;
}

const char* Element::_symbol(int element) const
{
    if (element < 0 || element > ELEMENT_MAX)
        throw Error("bad element number: %d", element);
    return _element_parameters[element].symbol;
}

double Element::_relativeIsotopicMass(int element, int isotope) const
{
    // The key -1 is valid here and yields the standard atomic weight where the element has such a
    // row.
    const _IsotopeValue* value = _isotope_parameters_map.at2({element, isotope});
    if (value == nullptr)
        throw Error("getRelativeIsotopicMass: isotope (%s, %d) not found", _symbol(element), isotope);
    return value->mass;
}

double Element::_standardAtomicWeight(int element) const
{
    // A key of -1 selects the weight row, a mass number the isotope standing in for it.
    // _initDefaultIsotopes calls this during construction, so it must not go through _instance:
    // re-entering the initialisation of a static is undefined behaviour.
    return _relativeIsotopicMass(element, _element_parameters[element].natural_isotope_index);
}

int Element::fromString(const char* name)
{
    int element = fromString2(name);
    if (element == -1)
        throw Error("fromString(): element %s not supported", name);
    return element;
}

int Element::fromString2(const char* name)
{
    const int* element = _instance()._map.at2(name);
    return element == nullptr ? -1 : *element;
}

int Element::fromChar(char c)
{
    const char name[2] = {c, 0};
    return fromString(name);
}

int Element::fromTwoChars(char c1, char c2)
{
    const char name[3] = {c1, c2, 0};
    return fromString(name);
}

int Element::fromTwoChars2(char c1, char c2)
{
    const char name[3] = {c1, c2, 0};
    return fromString2(name);
}

int Element::read(Scanner& scanner)
{
    char c1 = scanner.readChar();
    // Looks ahead without consuming, so "CC" gives carbon and leaves the second C for the next
    // read. A lower-case letter is taken whatever it is: an unknown pair raises Error and does not
    // fall back to the first letter.
    int next = scanner.lookNext();
    if (next >= 'a' && next <= 'z')
        return fromTwoChars(c1, scanner.readChar());
    return fromChar(c1);
}

const char* Element::toString(int element)
{
    return _instance()._symbol(element);
}

int Element::group(int element)
{
    // The number indexes the table directly, so callers must pass 0 to 118. Element 0 gives group
    // 0, which matches none of the valence rules.
    return _instance()._element_parameters[element].group;
}

int Element::period(int element)
{
    return _instance()._element_parameters[element].period;
}

bool Element::isHalogen(int element)
{
    return _instance()._halogens.find(element) != -1;
}

bool Element::canBeAromatic(int element)
{
    return _instance()._element_parameters[element].can_be_aromatic;
}

const Array<int>& Element::tautomerHeteroatoms()
{
    return _instance()._tau_heteroatoms;
}

double Element::getStandardAtomicWeight(int element)
{
    return _instance()._standardAtomicWeight(element);
}

double Element::getRelativeIsotopicMass(int element, int isotope)
{
    return _instance()._relativeIsotopicMass(element, isotope);
}

int Element::getDefaultIsotope(int element)
{
    return _instance()._element_parameters[element].default_isotope;
}

int Element::getMostAbundantIsotope(int element)
{
    return _instance()._element_parameters[element].most_abundant_isotope;
}

bool Element::getIsotopicComposition(int element, int isotope, double& res)
{
    // A true result with res at 0 means the isotope is listed without natural abundance, which
    // differs from an unknown isotope.
    const _IsotopeValue* value = _instance()._isotope_parameters_map.at2({element, isotope});
    if (value == nullptr)
        return false;
    res = value->abundance;
    return true;
}

void Element::getMinMaxIsotopeIndex(int element, int& min, int& max)
{
    // These are the outer bounds of the listed mass numbers; a number between them need not have a
    // row.
    const _Parameters& parameters = _instance()._element_parameters[element];
    min = parameters.min_isotope_index;
    max = parameters.max_isotope_index;
}

} // namespace tarvic
