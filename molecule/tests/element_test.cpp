// Tests of the element table: symbols, periodic data, isotopes and the
// valence, electron and orbital rules.
#include "molecule/element.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "io/scanner.h"

namespace tarvic
{
namespace
{

// Takes a plain function pointer, so callers can pass only lambdas that capture nothing. Just
// Element::Error is caught here; an unrelated exception passes through and fails the calling test.
// When nothing is thrown, the returned "no error" makes the comparison fail with a readable text.
std::string errorOf(void (*call)())
{
    try
    {
        call();
    }
    catch (Element::Error& e)
    {
        return e.message();
    }
    return "no error";
}

// Nine significant digits are enough to tell any two different floats apart, so equal text means
// equal single-precision values. %g drops trailing zeros: an exact 12 prints as "12", while
// 12.0107f prints as "12.0107002" and shows its rounding.
std::string nineDigits(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

// Declared first so that these threads race to build the table: each must
// see it whole.
TEST(ElementTable, ConcurrentFirstUse)
{
    std::vector<std::thread> threads;
    // Sized before the first thread starts and not resized afterwards. Each thread writes just its
    // own slot, so the vector needs no lock.
    std::vector<int> results(8, 0);
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&results, t] {
            // An exception leaving this lambda would call std::terminate and end the whole test
            // program. A wrong number, by contrast, only lowers the sum.
            int sum = 0;
            for (int n = 1; n <= 118; n++)
                sum += Element::fromString(Element::toString(n)) == n ? 1 : 0;
            results[t] = sum;
        });
    // Joining must come before the results are read, or the reads would race with the writes. It
    // must also come before the vector is destroyed, because destroying a joinable std::thread
    // terminates the program.
    for (std::thread& thread : threads)
        thread.join();
    for (int sum : results)
        EXPECT_EQ(118, sum);
}

TEST(ElementSymbols, LookupIsCaseSensitive)
{
    EXPECT_EQ(17, Element::fromString("Cl"));
    // fromString2 and fromTwoChars2 answer -1 for an unknown symbol, whereas fromString and
    // fromChar throw.
    EXPECT_EQ(-1, Element::fromString2("CL"));
    EXPECT_EQ(-1, Element::fromString2("cl"));
    EXPECT_EQ(-1, Element::fromString2("Xx"));
    EXPECT_EQ(-1, Element::fromString2(""));
    EXPECT_EQ(6, Element::fromChar('C'));
    EXPECT_EQ(35, Element::fromTwoChars('B', 'r'));
    EXPECT_EQ(-1, Element::fromTwoChars2('B', 'R'));
    EXPECT_EQ("element: fromString(): element CL not supported", errorOf([] { Element::fromString("CL"); }));
    // A failure in fromChar is reported under the name fromString(), so the expected text has the
    // same prefix as the line above.
    EXPECT_EQ("element: fromString(): element Q not supported", errorOf([] { Element::fromChar('Q'); }));
}

TEST(ElementSymbols, EverySymbolRoundTrips)
{
    for (int n = 1; n <= 118; n++)
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(n, Element::fromString(Element::toString(n)));
    }
    EXPECT_STREQ("Nh", Element::toString(113));
    EXPECT_STREQ("Fl", Element::toString(114));
    EXPECT_STREQ("Mc", Element::toString(115));
    EXPECT_STREQ("Lv", Element::toString(116));
    EXPECT_STREQ("Ts", Element::toString(117));
    EXPECT_STREQ("Og", Element::toString(118));
    // Zero is inside the accepted range of toString although the round-trip loop starts at 1; the
    // nearest refused numbers are -1 and 119.
    EXPECT_STREQ("", Element::toString(0));
    EXPECT_EQ("element: bad element number: 119", errorOf([] { Element::toString(119); }));
    EXPECT_EQ("element: bad element number: -1", errorOf([] { Element::toString(-1); }));
}

TEST(ElementSymbols, ReadTakesASecondLowerCaseLetterOnly)
{
    struct Case
    {
        const char* text;
        int element;
        int next; // the character left for the caller, -1 at the end
    };
    // "Cl2" uses up two characters and leaves the digit. "CO" stops after C because the capital O
    // starts another symbol. The byte 0xe9 must not be classed as a lower-case letter, and it has
    // to come back as 233, not as a negative char that could be mistaken for the end value -1.
    const Case cases[] = {
        {"Cl2", 17, '2'}, {"CO", 6, 'O'}, {"C", 6, -1}, {"Br", 35, -1}, {"N\xe9", 7, 0xe9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        BufferScanner scanner(c.text);
        EXPECT_EQ(c.element, Element::read(scanner));
        // Meaningful only after read() has advanced the scanner; it proves that the character
        // which was examined but not accepted is still there.
        EXPECT_EQ(c.next, scanner.lookNext());
    }

    // Neither X nor Xy is an element, and read() must throw here instead of returning -1 as
    // fromString2 does.
    BufferScanner unknown("Xy");
    EXPECT_THROW(Element::read(unknown), Element::Error);
}

TEST(ElementPeriodic, ShortFormGroupsAndPeriods)
{
    struct Case
    {
        int element;
        int group;
        int period;
    };
    // Groups run from 1 to 8, so the long rows fold back: 26, 27 and 28 share group 8, then 29
    // restarts at 1 and 30 is 2. Helium counts as group 8, and 57 and 71 both stay in group 3.
    // Period 7 cannot be derived from period 6 by adding 32: 72, 78 and 80 expect 4, 8 and 2,
    // while 104 and 112 expect 3.
    const Case cases[] = {
        {1, 1, 1},   {2, 8, 1},   {3, 1, 2},   {5, 3, 2},   {10, 8, 2},  {13, 3, 3},  {18, 8, 3},
        {21, 3, 4},  {22, 4, 4},  {26, 8, 4},  {27, 8, 4},  {28, 8, 4},  {29, 1, 4},  {30, 2, 4},
        {31, 3, 4},  {36, 8, 4},  {47, 1, 5},  {54, 8, 5},  {56, 2, 6},  {57, 3, 6},  {71, 3, 6},
        {72, 4, 6},  {78, 8, 6},  {79, 1, 6},  {80, 2, 6},  {83, 5, 6},  {86, 8, 6},  {87, 1, 7},
        {89, 3, 7},  {103, 3, 7}, {104, 3, 7}, {108, 3, 7}, {112, 3, 7}, {113, 3, 7}, {114, 4, 7},
        {115, 5, 7}, {116, 6, 7}, {117, 7, 7}, {118, 8, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Element::toString(c.element));
        EXPECT_EQ(c.group, Element::group(c.element));
        EXPECT_EQ(c.period, Element::period(c.element));
    }
    // Zero yields group 0 without an error. Past the end the exception is an ArrayError, whereas
    // toString(119) ends in an Element::Error.
    EXPECT_EQ(0, Element::group(0));
    EXPECT_THROW(Element::group(119), ArrayError);
}

TEST(ElementPeriodic, HalogensAndAromaticCapability)
{
    for (int n : {9, 17, 35, 53, 85})
        EXPECT_TRUE(Element::isHalogen(n)) << n;
    // Element 117 sits in group 7 like the five above, yet it is not counted as a halogen, so the
    // group number alone cannot decide this.
    EXPECT_FALSE(Element::isHalogen(117));
    EXPECT_FALSE(Element::isHalogen(0));

    for (int n = 0; n <= 118; n++)
    {
        SCOPED_TRACE(n);
        // The first four ranges span groups 3 to 7 of periods 2 to 5. The last stops at 83,
        // leaving out 84 and 85, so 85 is a halogen that cannot be aromatic. The loop includes 0,
        // which must answer false and not throw.
        bool aromatic = (n >= 5 && n <= 9) || (n >= 13 && n <= 17) || (n >= 31 && n <= 35) ||
                        (n >= 49 && n <= 53) || (n >= 81 && n <= 83);
        EXPECT_EQ(aromatic, Element::canBeAromatic(n));
    }
    EXPECT_EQ(0, Element::tautomerHeteroatoms().size());
}

TEST(ElementIsotopes, ValuesAreSinglePrecision)
{
    // Exact comparison is intended: the weight is held as a float and widened, so 1.00794 becomes
    // 1.0079400539398193. Keeping it as a double would change the result and fail here. The casts
    // below put the expected numbers through the same rounding.
    EXPECT_EQ(1.0079400539398193, Element::getStandardAtomicWeight(1));
    EXPECT_EQ(static_cast<double>(12.0107f), Element::getStandardAtomicWeight(6));
    EXPECT_EQ(static_cast<double>(238.02891f), Element::getStandardAtomicWeight(92));

    // Preset to -1, which is no possible abundance, so the checks can tell a written value from an
    // untouched one.
    double abundance = -1;
    EXPECT_TRUE(Element::getIsotopicComposition(6, 13, abundance));
    EXPECT_EQ(1.0700000524520874, abundance);

    // An isotope on record without a natural share returns true and writes 0, which differs from
    // an isotope that is not on record.
    abundance = -1;
    EXPECT_TRUE(Element::getIsotopicComposition(6, 11, abundance));
    EXPECT_EQ(0.0, abundance);
    EXPECT_EQ("11.0114336", nineDigits(Element::getRelativeIsotopicMass(6, 11)));

    // For a missing isotope the result is false and the output keeps its old value, so a caller
    // must test the result before using the abundance.
    abundance = -1;
    EXPECT_FALSE(Element::getIsotopicComposition(6, 30, abundance));
    EXPECT_EQ(-1, abundance);
    EXPECT_EQ("element: getRelativeIsotopicMass: isotope (C, 30) not found",
              errorOf([] { Element::getRelativeIsotopicMass(6, 30); }));
}

TEST(ElementIsotopes, ReferenceRows)
{
    struct Case
    {
        int element;
        int isotope;
        const char* mass;
        const char* abundance;
    };
    // Isotope -1 selects the element's standard atomic weight, stored with abundance 0: carbon
    // gives 12.0107002 there, but exactly 12 for isotope 12. Abundances are percentages; the two
    // carbon shares, 98.93 and 1.07, add up to 100.
    const Case cases[] = {
        {1, -1, "1.00794005", "0"},    {1, 1, "1.00782502", "99.9885025"}, {1, 2, "2.01410174", "0.0115"},
        {1, 3, "3.01604939", "0"},     {1, 6, "6.04493999", "0"},          {6, -1, "12.0107002", "0"},
        {6, 12, "12", "98.9300003"},   {6, 13, "13.003355", "1.07000005"}, {17, -1, "35.4529991", "0"},
        {17, 35, "34.968853", "75.7799988"}, {17, 37, "36.9659042", "24.2199993"},
        {35, -1, "79.9039993", "0"},   {35, 79, "78.918335", "50.6899986"}, {35, 80, "79.9185333", "0"},
        {35, 81, "80.9162903", "49.3100014"}, {92, -1, "238.028915", "0"},
        {92, 238, "238.050781", "99.274498"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(Element::toString(c.element)) + " " + std::to_string(c.isotope));
        double abundance = -1;
        // ASSERT leaves the test at the first missing row, because the mass lookup that follows
        // would throw for it.
        ASSERT_TRUE(Element::getIsotopicComposition(c.element, c.isotope, abundance));
        EXPECT_EQ(c.mass, nineDigits(Element::getRelativeIsotopicMass(c.element, c.isotope)));
        EXPECT_EQ(c.abundance, nineDigits(abundance));
    }
}

// The elements without a standard atomic weight read it from one isotope.
TEST(ElementIsotopes, StandardWeightKeys)
{
    EXPECT_EQ(Element::getRelativeIsotopicMass(43, 98), Element::getStandardAtomicWeight(43));
    EXPECT_EQ(Element::getRelativeIsotopicMass(61, 145), Element::getStandardAtomicWeight(61));
    EXPECT_EQ(Element::getRelativeIsotopicMass(104, 267), Element::getStandardAtomicWeight(104));
    // Left uninitialised because only the returned flags are examined.
    double abundance;
    // Key -1 exists for elements with a standard weight of their own. 83 and 90 have one, while 43
    // and 84 do not, so the answer cannot be guessed from neighbouring elements.
    EXPECT_FALSE(Element::getIsotopicComposition(43, -1, abundance));
    EXPECT_TRUE(Element::getIsotopicComposition(83, -1, abundance));
    EXPECT_FALSE(Element::getIsotopicComposition(84, -1, abundance));
    EXPECT_TRUE(Element::getIsotopicComposition(90, -1, abundance));
}

// Every mass number on record lies in 1..294 and within the element's lowest
// and highest isotope; every element has at least one and at most 40, and the
// elements 105-118 have only the isotope of their standard-weight key.
TEST(ElementIsotopes, Bounds)
{
    for (int n = 1; n <= 118; n++)
    {
        SCOPED_TRACE(Element::toString(n));
        // The starting values lie outside the scanned range, so the first isotope found replaces
        // both. If none were found, they would remain and the checks below would fail.
        int count = 0, lowest = 10000, highest = 0;
        // Scans well beyond 1..294 so that a stray entry at 0 or above 294 is found and reported.
        // Key -1 is left out because it holds an average weight, not an isotope.
        for (int a = 0; a <= 400; a++)
        {
            double abundance;
            if (!Element::getIsotopicComposition(n, a, abundance))
                continue;
            count++;
            lowest = std::min(lowest, a);
            highest = std::max(highest, a);
        }
        int min, max;
        Element::getMinMaxIsotopeIndex(n, min, max);
        // The stored bounds must equal those found by the full scan, so adding an isotope at
        // either end has to move them too.
        EXPECT_EQ(lowest, min);
        EXPECT_EQ(highest, max);
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 40);
        EXPECT_GE(lowest, 1);
        EXPECT_LE(highest, 294);
        if (n >= 105)
        {
            EXPECT_EQ(1, count);
            EXPECT_EQ(Element::getDefaultIsotope(n), lowest);
        }
    }
    int min, max;
    Element::getMinMaxIsotopeIndex(1, min, max);
    EXPECT_EQ(1, min);
    EXPECT_EQ(6, max);
    Element::getMinMaxIsotopeIndex(118, min, max);
    EXPECT_EQ(294, min);
    EXPECT_EQ(294, max);
}

TEST(ElementIsotopes, DefaultAndMostAbundant)
{
    struct Case
    {
        int element;
        int default_isotope;
        int most_abundant;
    };
    // The default is the mass number nearest the standard weight, not the commonest isotope.
    // Bromine's 79.904 gives 80, although isotope 80 has abundance 0; its most abundant isotope is
    // 79, with 50.69 percent against 49.31 for 81.
    const Case cases[] = {
        {1, 1, 1},     {6, 12, 12},   {17, 35, 35},   {35, 80, 79},    {28, 59, 58},
        {29, 64, 63},  {34, 79, 80},  {52, 128, 130}, {43, 98, 98},    {118, 294, 294},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Element::toString(c.element));
        EXPECT_EQ(c.default_isotope, Element::getDefaultIsotope(c.element));
        EXPECT_EQ(c.most_abundant, Element::getMostAbundantIsotope(c.element));
    }
    for (int n = 1; n <= 118; n++)
        EXPECT_NE(-1, Element::getDefaultIsotope(n)) << n;
}

// One row of input and expected output for calcValence. Rows are filled by position, so reordering
// the fields would silently change their meaning. radical is a code, not an electron count: 2
// stands for one electron, 1 and 3 for two.
struct ValenceCase
{
    const char* symbol;
    int charge;
    int radical;
    int conn;
    bool ok;
    int valence;
    int hyd;
};

void expectValence(const ValenceCase& c)
{
    SCOPED_TRACE(std::string(c.symbol) + " q=" + std::to_string(c.charge) + " r=" + std::to_string(c.radical) +
                 " c=" + std::to_string(c.conn));
    int elem = Element::fromString(c.symbol);
    // -100 is not a result in any row, so an output that calcValence forgets to set is noticed, on
    // failure as well as on success.
    int valence = -100, hyd = -100;
    EXPECT_EQ(c.ok, Element::calcValence(elem, c.charge, c.radical, c.conn, valence, hyd, false));
    EXPECT_EQ(c.valence, valence);
    EXPECT_EQ(c.hyd, hyd);
    // The last argument chooses how failure is reported: false returns it, true throws. Failing
    // rows are therefore run a second time to check the throwing form.
    if (!c.ok)
    {
        EXPECT_THROW(Element::calcValence(elem, c.charge, c.radical, c.conn, valence, hyd, true), Element::Error);
    }
}

// A failing case reports valence = conn and no hydrogens.
TEST(ElementValence, MainGroups)
{
    // Charge and radical electrons use up valence: C at -1 with three bonds gives 3 + 1 = 4 and no
    // hydrogens, and C with radical 2 and four bonds needs 5 and fails. Otherwise the next
    // permitted valence is filled with hydrogens, as when P with four bonds goes to 5 and gains
    // one. Hydrogens are not always valence minus bonds: bare H and Mg report none, while bare Na
    // reports one.
    const ValenceCase cases[] = {
        {"H", 0, 0, 1, true, 1, 0},    {"H", 0, 0, 0, true, 1, 0},    {"H", 1, 0, 0, true, 1, 0},
        {"H", -1, 0, 0, true, 1, 0},   {"H", 0, 0, 2, false, 2, 0},   {"H", 1, 0, 1, false, 1, 0},
        {"Na", 0, 0, 1, true, 1, 0},   {"Na", 1, 0, 0, true, 1, 0},   {"Na", 0, 0, 0, true, 1, 1},
        {"Na", 0, 0, 2, false, 2, 0},  {"Cu", 0, 0, 3, true, 3, 0},
        {"Mg", 0, 0, 1, false, 1, 0},  {"Mg", 0, 0, 2, true, 2, 0},   {"Mg", 2, 0, 0, true, 2, 0},
        {"Mg", 1, 0, 0, false, 0, 0},  {"Mg", 1, 0, 1, false, 1, 0},  {"Mg", 0, 0, 0, true, 2, 0},
        {"B", 0, 0, 3, true, 3, 0},    {"B", 0, 0, 2, true, 3, 1},    {"B", -1, 0, 4, true, 4, 0},
        {"B", -3, 0, 3, false, 3, 0},  {"Al", -3, 0, 6, true, 6, 0},  {"Al", -2, 0, 5, true, 5, 0},
        {"Al", -2, 0, 4, false, 4, 0}, {"Tl", 0, 0, 1, true, 1, 0},   {"Tl", 0, 0, 2, true, 3, 1},
        {"Tl", -1, 0, 2, true, 2, 0},  {"Tl", -1, 0, 4, true, 4, 0},  {"Tl", -3, 0, 6, true, 6, 0},
        {"C", 0, 0, 3, true, 4, 1},    {"C", 0, 0, 4, true, 4, 0},    {"C", 0, 0, 5, false, 5, 0},
        {"C", -1, 0, 3, true, 4, 0},   {"C", 1, 0, 3, true, 4, 0},    {"C", 0, 2, 3, true, 4, 0},
        {"C", 0, 1, 2, true, 4, 0},    {"C", 0, 2, 4, false, 4, 0},
        {"Si", -2, 0, 6, true, 6, 0},  {"Si", -1, 0, 5, true, 5, 0},  {"Si", -1, 0, 4, true, 5, 1},
        {"Ge", -1, 0, 3, true, 4, 0}, {"Ge", -1, 0, 4, false, 4, 0}, {"Sn", 0, 0, 2, true, 2, 0},   {"Sn", 0, 0, 3, true, 4, 1},
        {"N", 0, 0, 3, true, 3, 0},    {"N", 0, 0, 4, false, 4, 0},   {"N", 1, 0, 4, true, 4, 0},
        {"N", -1, 0, 2, true, 3, 0},   {"N", 0, 0, 5, false, 5, 0},   {"N", 2, 0, 1, true, 3, 2},
        {"P", 0, 0, 2, true, 3, 1},    {"P", 0, 0, 5, true, 5, 0},    {"P", 0, 0, 4, true, 5, 1},
        {"P", -1, 0, 2, true, 2, 0},   {"P", -1, 0, 3, false, 3, 0},  {"P", -1, 0, 4, true, 4, 0},
        {"P", -1, 0, 5, true, 6, 1},   {"P", -1, 0, 7, true, 7, 0},
        {"As", 1, 0, 2, true, 4, 2},   {"Sb", 1, 0, 2, true, 2, 0},   {"As", -1, 0, 6, true, 6, 0},
        {"Bi", -2, 0, 5, true, 5, 0},  {"As", 0, 0, 5, true, 5, 0},   {"As", 0, 0, 3, true, 3, 0},
        {"O", 0, 0, 2, true, 2, 0},    {"O", 0, 0, 1, true, 2, 1},    {"O", 1, 0, 3, true, 3, 0},
        {"O", -1, 0, 1, true, 2, 0},   {"O", 0, 0, 3, false, 3, 0},
        {"S", 0, 0, 2, true, 2, 0},    {"S", 0, 0, 3, true, 4, 1},    {"S", 0, 0, 6, true, 6, 0},
        {"S", 1, 0, 3, true, 3, 0},    {"S", 1, 0, 4, true, 5, 1},    {"S", -1, 0, 1, true, 1, 0},
        {"S", -1, 0, 4, true, 5, 1},   {"S", -1, 0, 6, true, 7, 1},   {"S", 0, 0, 7, false, 7, 0},
        {"Te", -1, 0, 5, true, 5, 0},  {"Te", -1, 0, 2, false, 2, 0}, {"Te", 2, 0, 4, true, 4, 0},
        {"Te", 2, 0, 1, true, 2, 1},   {"Te", 0, 0, 3, true, 4, 1},   {"Te", 3, 0, 5, true, 5, 0},
        {"F", 0, 0, 1, true, 1, 0},    {"F", -1, 0, 0, true, 1, 0},   {"F", 0, 0, 2, false, 2, 0},
        {"Cl", 0, 0, 1, true, 1, 0},   {"Cl", 0, 0, 3, true, 3, 0},   {"Cl", 0, 0, 2, false, 2, 0},
        {"Cl", 0, 2, 2, true, 2, 0},   {"Cl", 0, 0, 8, false, 8, 0},  {"Cl", 1, 0, 2, true, 2, 0},
        {"Cl", 1, 0, 3, false, 3, 0},  {"Cl", 1, 0, 4, true, 4, 0},   {"Cl", -1, 0, 0, true, 0, 0},
        {"He", 0, 0, 0, true, 0, 0},   {"Ne", 0, 0, 1, false, 1, 0},  {"Xe", 1, 0, 0, false, 0, 0},
        {"Og", 0, 2, 0, false, 0, 0},
    };
    for (const ValenceCase& c : cases)
        expectValence(c);
}

// Sulfur-like elements at charge +1 test the drawn bonds alone: a radical
// does not move the threshold.
TEST(ElementValence, SulfurCationIgnoresRadicalInThreshold)
{
    // For S with three bonds the threshold picks valence 3, and the radical electron then leaves 3
    // - 1 - 3 = -1 hydrogens, so the case fails. Counting the electron first would have picked 5.
    // Se with two bonds also gets 3, and 3 - 1 - 2 leaves 0.
    const ValenceCase cases[] = {
        {"S", 1, 2, 3, false, 3, 0},
        {"Se", 1, 2, 2, true, 3, 0},
        {"Po", 1, 0, 4, true, 5, 1},
    };
    for (const ValenceCase& c : cases)
        expectValence(c);
}

TEST(ElementValence, UnnamedElementsAreAcceptedAsDrawn)
{
    // Even nine bonds pass for these: the valence simply repeats the bond count and no hydrogens
    // are added. Ts belongs here too, unlike the halogens above it, which have limits.
    for (const char* symbol : {"Fe", "Pt", "U", "Ti", "La", "Rf", "Ts"})
        for (int conn : {0, 1, 4, 9})
            expectValence({symbol, 0, 0, conn, true, conn, 0});
    // The charge of +3 does not enter the valence here, although calcValenceMinusHyd does count it
    // for Fe.
    expectValence({"Fe", 3, 0, 2, true, 2, 0});
}

TEST(ElementValence, FailureMessage)
{
    EXPECT_EQ("element: bad valence on C having 5 drawn bonds, charge 0, and 0 radical electrons", errorOf([] {
                  int valence, hyd;
                  Element::calcValence(6, 0, 0, 5, valence, hyd, true);
              }));
    // The message prints the number of radical electrons, not the code passed in: code 2 appears
    // as 1.
    EXPECT_EQ("element: bad valence on Mg having 1 drawn bonds, charge 1, and 1 radical electrons", errorOf([] {
                  int valence, hyd;
                  Element::calcValence(12, 1, 2, 1, valence, hyd, true);
              }));
}

TEST(ElementValence, AromaticAtoms)
{
    struct Case
    {
        const char* symbol;
        int charge;
        int n_arom;
        int min_conn;
        // -1 means that no valence fits; this function reports that through its result and not by
        // throwing.
        int valence;
    };
    // min_conn is never below n_arom in these rows, and both influence the answer. Neutral P with
    // minimum 4 gives 5 for two aromatic bonds but -1 for three. Members of one group are not
    // interchangeable either: at charge +1 with two aromatic bonds and minimum 3, S gives 5 while
    // Se and Te give 3.
    const Case cases[] = {
        {"C", 0, 2, 2, 4},   {"C", -1, 3, 3, 4},  {"N", 1, 2, 3, 4},   {"N", 0, 2, 2, 3},   {"N", -1, 2, 2, 3},
        {"O", 1, 2, 2, 3},   {"O", 0, 2, 2, 2},   {"S", 0, 2, 2, 2},   {"S", 0, 2, 3, 4},   {"S", 0, 2, 4, 4},
        {"S", 0, 2, 5, 6},   {"S", 0, 3, 4, 4},   {"S", 0, 3, 5, 6},   {"S", 0, 4, 4, 4},   {"S", 0, 4, 6, 6},
        {"S", 1, 2, 2, 3},   {"S", 1, 2, 3, 5},   {"S", 1, 2, 5, -1},  {"S", -1, 2, 2, -1}, {"P", 0, 2, 2, 3},
        {"P", 0, 2, 3, 3},   {"P", 0, 2, 4, 5},   {"P", 0, 3, 3, 3},   {"P", 0, 3, 5, 5},   {"P", 0, 3, 4, -1},
        {"P", 0, 4, 4, 5},   {"P", 1, 2, 3, 4},   {"P", -1, 2, 2, 2},  {"Se", 0, 2, 2, 2},  {"Se", 0, 2, 4, 4},
        {"Se", 1, 2, 3, 3},  {"As", 0, 2, 3, 3},  {"As", 1, 2, 3, -1}, {"Te", 0, 2, 2, 3},  {"Te", 0, 2, 4, 4},
        {"Te", 0, 4, 4, 4},  {"Te", 1, 2, 3, 3},  {"B", 0, 2, 3, 3},   {"B", 0, 2, 2, -1},  {"Si", 1, 2, 3, 4},
        {"Ge", 0, 2, 3, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.symbol) + " q=" + std::to_string(c.charge) + " nA=" + std::to_string(c.n_arom) +
                     " cMin=" + std::to_string(c.min_conn));
        EXPECT_EQ(c.valence, Element::calcValenceOfAromaticAtom(Element::fromString(c.symbol), c.charge, c.n_arom,
                                                                 c.min_conn));
    }
}

TEST(ElementValence, ValenceMinusHydrogens)
{
    struct Case
    {
        const char* symbol;
        int charge;
        int radical;
        int conn;
        int result;
    };
    // The usual result is bonds plus the size of the charge plus radical electrons: bare Fe at +3
    // gives 3, and C with radical 2 and three bonds gives 4. Some charges are not added, as for N
    // at +1, where four bonds stay 4. B at -1 with four bonds also stays 4, but with radical 2 it
    // becomes 4 + 1 + 1 = 6.
    const Case cases[] = {
        {"N", 1, 0, 4, 4},  {"O", -1, 0, 1, 2}, {"O", 1, 0, 3, 3},  {"C", -1, 0, 3, 4}, {"C", 0, 2, 3, 4},
        {"B", -1, 0, 4, 4}, {"B", -1, 2, 4, 6}, {"P", 2, 0, 2, 2},  {"N", -1, 0, 2, 3}, {"S", -1, 0, 1, 1},
        {"S", 2, 0, 2, 4},  {"Cl", 1, 0, 2, 2}, {"Cl", -1, 0, 0, 1}, {"Fe", 3, 0, 0, 3}, {"Tl", -1, 0, 4, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.symbol) + " q=" + std::to_string(c.charge));
        EXPECT_EQ(c.result, Element::calcValenceMinusHyd(Element::fromString(c.symbol), c.charge, c.radical, c.conn));
    }
}

TEST(ElementValence, ElectronsAndOrbitals)
{
    // Pairs of radical code and electron count. The codes 4 and -1 lie outside the known ones and
    // give no electrons instead of an error.
    const int electrons[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 2}, {4, 0}, {-1, 0}};
    for (const auto& e : electrons)
    {
        EXPECT_EQ(e[1], Element::radicalElectrons(e[0])) << e[0];
        // Any nonzero code occupies one orbital, even 4 and -1, which carry no electrons.
        EXPECT_EQ(e[0] != 0 ? 1 : 0, Element::radicalOrbitals(e[0])) << e[0];
    }

    // A positive charge removes an electron: N has 5, and 4 at charge +1.
    EXPECT_EQ(5, Element::electrons(7, 0));
    EXPECT_EQ(4, Element::electrons(7, 1));
    // The flag admits d orbitals, but only S among these gains from it: 1 + 3 + 5 = 9 against 4. O
    // stays at 4, as does Al despite being in period 3.
    EXPECT_EQ(1, Element::orbitals(11, true));
    EXPECT_EQ(2, Element::orbitals(12, true));
    EXPECT_EQ(4, Element::orbitals(13, true));
    EXPECT_EQ(4, Element::orbitals(8, true));
    EXPECT_EQ(9, Element::orbitals(16, true));
    EXPECT_EQ(4, Element::orbitals(16, false));

    // Each electron can form a bond while there are orbitals for all; beyond that the surplus
    // pairs up. N has 5 electrons in 4 orbitals, giving 2 * 4 - 5 = 3. S has 6, giving 6 with nine
    // orbitals but 2 * 4 - 6 = 2 with four.
    EXPECT_EQ(3, Element::getMaximumConnectivity(7, 0, 0, false));
    EXPECT_EQ(6, Element::getMaximumConnectivity(16, 0, 0, true));
    EXPECT_EQ(2, Element::getMaximumConnectivity(16, 0, 0, false));
    EXPECT_EQ(4, Element::getMaximumConnectivity(7, 1, 0, false));
    EXPECT_EQ(4, Element::getMaximumConnectivity(6, 0, 0, false));
    // Radical code 2 takes one electron and one orbital from carbon, so 3 of each remain and allow
    // three bonds.
    EXPECT_EQ(3, Element::getMaximumConnectivity(6, 0, 2, false));
}

} // namespace
} // namespace tarvic
