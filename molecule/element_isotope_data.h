// The isotope rows the element table is built from (generated data).
#pragma once

namespace tarvic
{

// One entry of the isotope table: mass number -1 holds the element's standard
// atomic weight. Masses and abundances (in percent) are single-precision
// values, read back widened to double.
struct ElementIsotopeRow
{
    short element;
    short mass_number;
    float mass;
    float abundance;
};

const int ELEMENT_ISOTOPE_DATA_ELEMENTS = 118;

// Per element number, -1 when the element has a standard-weight row, else the
// mass number of the isotope that stands in for its standard atomic weight.
extern const int ELEMENT_STANDARD_WEIGHT_KEYS[ELEMENT_ISOTOPE_DATA_ELEMENTS + 1];

// Rows by element number, each element's standard-weight row first and then
// its isotopes by increasing mass number.
extern const ElementIsotopeRow ELEMENT_ISOTOPE_ROWS[];
extern const int ELEMENT_ISOTOPE_ROW_COUNT;

} // namespace tarvic
