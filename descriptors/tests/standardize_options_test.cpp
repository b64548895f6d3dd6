// StandardizeOptions: the option words, their positions and the option text
// reader (white space, ASCII case folding, words that are no option).
#include "descriptors/standardize_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "molecule/tests/molecule_builder.h"

using namespace tarvic;
using tarvic::test::errorOf;

namespace
{

// Walks the positions upwards, so the result is sorted whatever the order of the words in the
// text: "clear-stereo clear-charges center-molecule" gives {2, 17, 27}, though position 2 is named
// last.
std::vector<int> setFlags(const StandardizeOptions& options)
{
    std::vector<int> positions;
    for (int i = 0; i < StandardizeOptions::COUNT; i++)
        if (options.flag(i))
            positions.push_back(i);
    return positions;
}

// Each call starts from a new StandardizeOptions, so no flag carries over from one case to the
// next.
std::vector<int> parsed(const char* text)
{
    StandardizeOptions options;
    options.parseFromString(text);
    return setFlags(options);
}

} // namespace

TEST(StandardizeOptions, EveryWordSwitchesItsOwnPosition)
{
    EXPECT_EQ(std::vector<int>{}, setFlags(StandardizeOptions()));
    for (int i = 0; i < StandardizeOptions::COUNT; i++)
    {
        SCOPED_TRACE(StandardizeOptions::word(i));
        EXPECT_EQ(std::vector<int>{i}, parsed(StandardizeOptions::word(i)));
    }
    // The loop takes word and position from the same lookup, so it would still pass if two words
    // traded places; these literals pin three positions.
    EXPECT_STREQ("standardize-stereo", StandardizeOptions::word(0));
    EXPECT_STREQ("clear-unusual_valence", StandardizeOptions::word(34));
    EXPECT_STREQ("remove-extra-stereo-bonds", StandardizeOptions::word(41));
}

TEST(StandardizeOptions, TextsAndTheFlagsTheySet)
{
    // A word that matches no option, such as the comma-joined pair, sets nothing and raises no
    // error, and a repeated word leaves its flag on. The literal after \xa0 is split because the
    // hex escape would otherwise take in the "c" of "clear".
    struct Case
    {
        const char* text;
        std::vector<int> flags;
    } cases[] = {
        {"clear-stereo  clear-charges\tcenter-molecule\n", {2, 17, 27}},
        {"clear-unusual_valence", {34}},
        {"clear-unusual-valence", {}},
        {"clear-charges,clear-isotopes", {}},
        {"KEEP-LARGEST-FRAGMENT", {5}},
        {"Standardize-Stereo", {0}},
        {"keep-largest-fragment no-such-option keep-largest-fragment", {5}},
        {"", {}},
        {" \t\r\n\v\f", {}},
        {"\v\fclear-isotopes\f", {35}},
        // Only the six ASCII blanks separate words.
        {"clear-charges\xa0""clear-isotopes", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.flags, parsed(c.text));
    }
}

TEST(StandardizeOptions, ParsingOnlySwitchesOn)
{
    StandardizeOptions options;
    options.parseFromString("clear-charges");
    options.parseFromString("clear-isotopes");
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ((std::vector<int>{27, 35}), setFlags(options));

    options.reset();
    EXPECT_EQ(std::vector<int>{}, setFlags(options));
}

TEST(StandardizeOptions, Errors)
{
    StandardizeOptions options;
    options.parseFromString("clear-stereo");
    EXPECT_EQ("scanner: null input", errorOf([&] { options.parseFromString(nullptr); }));
    EXPECT_EQ(std::vector<int>{17}, setFlags(options));

    // A word too long for the scanner fails after the earlier words counted.
    std::string text = "clear-isotopes " + std::string(1048577, 'x');
    EXPECT_EQ("scanner: Line length is too long. Probably the file format is not correct.",
              errorOf([&] { options.parseFromString(text.c_str()); }));
    // The failed call is not rolled back: 17 is from the first text, 35 from the word before the
    // overlong one.
    EXPECT_EQ((std::vector<int>{17, 35}), setFlags(options));

    // COUNT is one past the last position; the error's wording is left open.
    EXPECT_NE("no error", errorOf([&] { options.flag(StandardizeOptions::COUNT); }));
}
