// The check of InChI texts in front of the library's reader: the texts the
// library writes pass, malformed ones (among them texts that corrupt the
// library's heap) are refused with the rule they break.
#include "interchange/inchi_library.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvic;

// Guards against a check that is too strict: each text uses a form that must be let through, and a
// rule tightened in checkText shows up here first.
TEST(InchiTextCheckTest, WellFormedTextsPass)
{
    // Layer entries are separated by ';' and matched to the formula's components in order, and
    // atom numbers start again at 1 in each component. In "C2H4O2.Na" the '/c' layer "1-2(3)4;"
    // ends with an empty entry, because sodium is a single atom without bonds. "h2*1H4" is one
    // entry that stands for two components, matching "2CH4". A fixed-H part that starts with "/f"
    // may leave out its formula; the main formula then still sets the limits, as in "/f/h3H",
    // where atom 3 is within 1..4.
    const char* const texts[] = {
        "InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3",
        "InChI=1S/C6H6/c1-2-4-6-5-3-1/h1-6H",
        "InChI=1S/C2H2Cl2/c3-1-2-4/h1-2H/b2-1+",
        "InChI=1S/CH4/h1H4",
        "InChI=1S/CH4/h1H4/i1D",
        "InChI=1S/CH4/i1D4",
        "InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s1",
        "InChI=1S/C2H4O2.Na/c1-2(3)4;/h1H3,(H,3,4);/q;+1/p-1",
        "InChI=1S/2CH4/h2*1H4",
        "InChI=1S/C4H10O2/c1-3(5)4(2)6/h3-6H,1-2H3/t3-,4-/m1/s1",
        "InChI=1S/C6H12O6/c7-1-2-3(8)4(9)5(10)6(11)12-2/h2-11H,1H2/t2-,3-,4+,5-,6?/m1/s1",
        // A lone proton has no formula; hydrogen alone is one atom.
        "InChI=1S/p+1",
        "InChI=1S/H2/h1H",
        // Exchangeable isotopic hydrogen after an empty isotopic layer.
        "InChI=1S/H2O/h1H2/i/hD",
        // A fixed-H part without a formula of its own, and a charged group.
        "InChI=1/C2H4O2/c1-2(3)4/h1H3,(H,3,4)/f/h3H",
        "InChI=1/C2H3O2/c1-2(3)4/h1H3,(H-,3,4)/fC2H3O2/q-1",
        "InChI=1/C2H4O2/c1-2(3)4/h1H3,(H,3,4)/i1+1",
        // Fixed-H parts keep charges ("m") and mark entries with 'h'; the
        // order of their components may change.
        "InChI=1/2C2H4O2.Ca/c2*1-2(3)4;/h2*1H3,(H,3,4);/q;;+2/p-2/f2C2H3O2.Ca/q2*-1;m",
        "InChI=1/ClH.H3N/h1H;1H3/fCl.H4N/h1h;1H/q-1;+1",
        "InChI=1/p+1/fH/q+1",
        "InChI=1S/fH",
        "InChI=1S/CH5N3/c2-1(3)4/h(H5,2,3,4)",
        "InChI=1/C2H6O.CH4/c1-2-3;/h3H,2H2,1H3;1H4/fCH4.C2H6O/o(1,2)",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        // On an unexpected refusal the reason names the rule that fired, which together with the
        // trace of the text locates the fault.
        Array<char> reason;
        EXPECT_TRUE(InchiLibrary::checkText(text, reason)) << reason.ptr();
    }
}

// Each row pairs a text with the rule it breaks. The expected reason carries the offending number
// or character and the allowed range, so a text refused under another rule does not match.
TEST(InchiTextCheckTest, MalformedTextsAreRefused)
{
    struct Case
    {
        const char* text;
        const char* reason;
    };
    // The limits come from the formula. C2H6O has three atoms besides hydrogen, so 4 is outside
    // 1..3; "2CH4" has two components, so "h3*" is one too many. Multipliers count: 600C2 makes
    // 1200 atoms, above 1023. A bond is the same in both directions, so "1-2-3-2" names 2-3 twice.
    // In "c3*1-2" one table would have to fit components of two, two and three atoms. Character 14
    // of the empty-layer row is the second slash, counted from one.
    const Case cases[] = {
        // Texts that corrupt the library's heap.
        {"InChI=1S/CH7.h14/1D", "character 'h' is not allowed in the formula"},
        {"InChI=1S/C6H6/c1-2-4-6-5-3-1;/h1-6H", "the '/c' layer has more entries than the formula has components (1)"},
        // Prefix and formula.
        {"garbage", "the text does not start with \"InChI=1S/\" or \"InChI=1/\""},
        {"", "the text does not start with \"InChI=1S/\" or \"InChI=1/\""},
        {"InChI=1B/CH4", "the text does not start with \"InChI=1S/\" or \"InChI=1/\""},
        {"InChI=1S/", "empty formula"},
        {"InChI=1S/C2..C", "empty formula component 2"},
        {"InChI=1S/0CH4", "formula component 1 has multiplier 0"},
        {"InChI=1S/2", "a formula component has a multiplier and no elements"},
        {"InChI=1S/Xy2", "unknown element \"Xy\" in the formula"},
        {"InChI=1S/5000C", "the formula has more than 1023 components"},
        {"InChI=1S/C2H2Cl25555555551", "the formula has more than 1023 atoms"},
        {"InChI=1S/600C2", "the formula has more than 1023 atoms"},
        {"InChI=1S/CH9000", "the formula has more than 8184 hydrogens"},
        // Layers.
        {"InChI=1S/CH4//h1H4", "empty layer at character 14"},
        {"InChI=1S/CH4/x1", "unknown layer '/x'"},
        {"InChI=1S/CH4/h", "the '/h' layer is empty"},
        {"InChI=1S/CH4/h1H4\n", "character 0x0a is not allowed in the '/h' layer"},
        {"InChI=1S/CH4/h1H4 ", "character ' ' is not allowed in the '/h' layer"},
        // Atom numbers within the component.
        {"InChI=1S/C2H6O/c1-2-4", "atom number 4 in the '/c' layer is outside 1..3"},
        {"InChI=1S/C2H6O/c0-1", "atom number 0 in the '/c' layer is outside 1..3"},
        {"InChI=1S/C2H6O/c1-2-3/h7H", "atom number 7 in the '/h' layer is outside 1..3"},
        {"InChI=1S/C2H6O/c1-2-3/t5+", "atom number 5 in the '/t' layer is outside 1..3"},
        {"InChI=1S/C2H6O/c1-2-3/b1-9+", "atom number 9 in the '/b' layer is outside 1..3"},
        {"InChI=1S/C2H6O/c1-2-3/i4+1", "atom number 4 in the '/i' layer is outside 1..3"},
        {"InChI=1S/CH4.H2O/h1H4;2H2", "atom number 2 in the '/h' layer is outside 1..1"},
        {"InChI=1S/2CH4/h3*1H4", "the '/h' layer has more entries than the formula has components (2)"},
        {"InChI=1/C2H6O.CH4/c1-2-3;/fC2H6O.CH4/h;2H", "atom number 2 in the '/h' layer is outside 1..1"},
        {"InChI=1/C2H6O/c1-2-3/fCH4/h2H", "the fixed-H formula has other atoms than the main formula"},
        {"InChI=1/C2H6O/c1-2-3/fC2H5O7/h2H", "the fixed-H formula has other atoms than the main formula"},
        {"InChI=1/C2H6O/c1-2-3/o(1,2)", "the '/o' layer stands outside a fixed-H part"},
        {"InChI=1/C2H6O.CH4/c1-2-3;/f/o(1,3)", "component number 3 in the '/o' layer is outside 1..2"},
        {"InChI=1/C2H6O/c1-2-3/rCH4/c1-2", "atom number 2 in the '/c' layer is outside 1..1"},
        // Connection table syntax.
        {"InChI=1S/C3H8/c1--2", "empty bond in the connection table"},
        {"InChI=1S/C3H8/c1-2-", "empty bond in the connection table"},
        {"InChI=1S/C3H8/c1-2(3", "unbalanced parentheses in the connection table"},
        {"InChI=1S/C3H8/c1-2)3", "unbalanced parentheses in the connection table"},
        {"InChI=1S/C3H8/c1-2()3", "empty branch in the connection table"},
        {"InChI=1S/C3H8/c(1-2)", "a branch of the connection table does not follow an atom"},
        {"InChI=1S/C3H8/c1-2,3", "a ',' of the connection table stands outside a branch"},
        // Tables the library's reader fails on.
        {"InChI=1S/CH4O/c2/h2H,1H3", "the connection table names 1 of the 2 atoms of its component"},
        {"InChI=1S/C3H8/c1-2-3-2", "the connection table names the bond 2-3 twice"},
        {"InChI=1/C8H7N/c1-2-4-8-7(3-1)5-6-9-6/h1-6,9H", "the connection table names the bond 6-9 twice"},
        {"InChI=1S/C3H8/c1-2-3-3", "atom 3 is bonded to itself in the connection table"},
        {"InChI=1S/2C2H6.C3H8/c3*1-2", "a repeated entry of the '/c' layer stands for components of different sizes"},
        // Other layers' syntax.
        {"InChI=1S/C3H8/h1H3,(H,2,3", "unclosed mobile hydrogen group"},
        {"InChI=1S/C3H8/h1H3(H,2,3)", "bad mobile hydrogen group"},
        {"InChI=1/C8H5NO2/c10-7-5-3-1-2-4-6(5)8(11)9-7/h1-4H,(H,11)/f/h9H", "a mobile hydrogen group lists fewer than two atoms"},
        {"InChI=1S/C3H8/h1", "an entry of the hydrogen layer does not end with 'H' or ')'"},
        {"InChI=1S/C3H8/h(X,1,2)", "character 'X' is not allowed in the '/h' layer"},
        {"InChI=1S/C3H8/b1-2", "bad double-bond stereo"},
        {"InChI=1S/C3H8/t1", "bad tetrahedral stereo"},
        {"InChI=1S/C3H8/i1", "bad isotopic layer"},
        {"InChI=1S/C3H8/q1", "bad charge in the '/q' layer"},
        {"InChI=1S/C3H8/p+", "bad charge in the '/p' layer"},
        {"InChI=1S/C3H8/h*1H", "a repeated entry of the '/h' layer has no count"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new array for each row, so a reason left over from an earlier text cannot meet the
        // comparison below.
        Array<char> reason;
        EXPECT_FALSE(InchiLibrary::checkText(c.text, reason));
        if (reason.size() > 0)
        {
            EXPECT_STREQ(c.reason, reason.ptr());
        }
    }
}
