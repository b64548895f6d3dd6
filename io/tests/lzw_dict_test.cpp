// Tests of the LZW dictionary: codes, limits and the stored forms.
#include "io/lzw_dict.h"

#include <gtest/gtest.h>

#include <string>

#include "io/tests/io_test_util.h"

using namespace tarvic;

namespace
{

// An alphabet size of -1 marks a dictionary that is not initialised; the width field holds 16 all
// the same.
const char FRESH_UNINITIALISED[] = "FF FF FF FF 00 00 00 00 00 00 00 00 10 00 00 00 00 00 00 00";
// Without entries the next code is already 257, because 256, the alphabet size itself, is left
// out.
const char FRESH_256_16[] = "00 01 00 00 01 01 00 00 00 00 00 00 10 00 00 00 00 00 00 00";
// ABABA coded into a fresh (256, 16) dictionary: 257 = (65, 'B'),
// 258 = (66, 'A'), 259 = (257, 'A').
const char WORKED[] = "00 01 00 00 04 01 00 00 03 00 00 00 10 00 00 00 "
                      "41 00 00 00 42 42 00 00 00 41 01 01 00 00 41 03 00 00 00";
// The chain records of the worked example, one per hash.
const char WORKED_CHAINS[] = "41 42 00 00 00 00 00 00 FF FF FF FF "
                             "42 41 00 00 01 00 00 00 FF FF FF FF "
                             "01 40 00 00 02 00 00 00 FF FF FF FF";

// Not a pure query: save also clears the modified flag, so a test must look at the flag before it
// calls this.
std::string saved(LzwDict& dict, bool full = false)
{
    Array<char> buf;
    ArrayOutput out(buf);
    if (full)
        dict.saveFull(out);
    else
        dict.save(out);
    return hexOf(bytesOf(buf));
}

void load(LzwDict& dict, const std::string& hex)
{
    std::string bytes = hexBytes(hex.c_str());
    BufferScanner in(bytes.data(), (int)bytes.size());
    dict.load(in);
}

// The caller of addElem supplies the hash, which must belong to the same pair or later searches
// look in the wrong chain. A failed ASSERT leaves only this helper, and the test goes on.
void add(LzwDict& dict, int prefix, unsigned char symbol)
{
    int hash = dict.hashFunction(prefix, symbol);
    ASSERT_EQ(dict.dictSearch(prefix, symbol, hash), -1);
    ASSERT_TRUE(dict.addElem(prefix, symbol, hash));
}

// The order fixes the codes: the pairs become 257, 258 and 259, and the third needs the first as
// its prefix.
void addWorkedEntries(LzwDict& dict)
{
    add(dict, 65, 'B');
    add(dict, 66, 'A');
    add(dict, 257, 'A');
}

// The worked bytes with `count` bytes at `offset` replaced.
std::string patched(int offset, const char* hex)
{
    // The header has four 4-byte fields: alphabet size at 0, next code at 4, entry count at 8 and
    // width at 12. Entries of five bytes, prefix then symbol, start at 16, 21 and 26, and the
    // count is repeated at 31, for 35 bytes in all.
    std::string bytes = hexBytes(WORKED);
    std::string with = hexBytes(hex);
    // As many bytes are replaced as are put in, so the total length and the later offsets stay the
    // same.
    bytes.replace(offset, with.size(), with);
    return hexOf(bytes);
}

} // namespace

TEST(LzwDict, FreshDictionariesSaveAndLoad)
{
    LzwDict fresh;
    EXPECT_FALSE(fresh.isInitialized());
    EXPECT_EQ(saved(fresh), FRESH_UNINITIALISED);

    LzwDict loaded(256, 16);
    // Loading replaces the whole state, so even a dictionary in use becomes uninitialised.
    load(loaded, FRESH_UNINITIALISED);
    EXPECT_FALSE(loaded.isInitialized());
    EXPECT_EQ(loaded.getSize(), 0);
    EXPECT_EQ(saved(loaded), FRESH_UNINITIALISED);

    LzwDict dict(256, 16);
    // A newly made dictionary counts as modified although it is empty; saving it clears the flag.
    EXPECT_TRUE(dict.isModified());
    EXPECT_EQ(saved(dict), FRESH_256_16);
    EXPECT_FALSE(dict.isModified());
    load(fresh, FRESH_256_16);
    EXPECT_TRUE(fresh.isInitialized());
    EXPECT_EQ(fresh.getAlphabetSize(), 256);
    EXPECT_EQ(fresh.getBitCodeSize(), 16);
}

TEST(LzwDict, ScratchArraysOfAnEarlierDictionaryDoNotShow)
{
    {
        LzwDict dict(256, 16);
        addWorkedEntries(dict);
    }
    // Entries of the destroyed dictionary must not turn up here, neither in the size nor in the
    // saved bytes.
    LzwDict fresh;
    EXPECT_EQ(fresh.getSize(), 0);
    EXPECT_EQ(saved(fresh), FRESH_UNINITIALISED);
}

TEST(LzwDict, CodeWidthLimits)
{
    LzwDict dict;
    // Widths from 8 to 16 are accepted, so 7 and 17 are the nearest refused values.
    const int bad[] = {7, 17, 0, -1};
    for (int width : bad)
    {
        SCOPED_TRACE(width);
        EXPECT_EQ(errorOf<LzwDict::Error>([&] { dict.init(256, width); }), "LZW dictionary: unexpected bit code size");
        EXPECT_FALSE(dict.isInitialized());
    }
    // At 8 bits the first entry code 257 is already past the maximum code.
    dict.init(256, 8);
    EXPECT_FALSE(dict.addElem(65, 'B', dict.hashFunction(65, 'B')));
    EXPECT_EQ(dict.getSize(), 0);
}

TEST(LzwDict, FillsUpToTheLastCode)
{
    LzwDict dict(256, 16);
    // 65279 distinct pairs: every literal prefix first, then entry prefixes.
    int added = 0;
    for (int prefix = 0; added < 65279; prefix++)
    {
        for (int symbol = 0; symbol < 256 && added < 65279; symbol++)
        {
            // The pairs are distinct by construction, so no search is needed before adding.
            ASSERT_TRUE(dict.addElem(prefix, (unsigned char)symbol, dict.hashFunction(prefix, (unsigned char)symbol)));
            added++;
        }
    }
    EXPECT_EQ(dict.getSize(), 65279);
    // Counted from zero the last pair is number 65278 = 254 * 256 + 254, so its prefix and its
    // symbol are both 254. Its code is 257 + 65278 = 65535, the largest that fits 16 bits.
    int last_prefix = 65278 / 256;
    unsigned char last_symbol = 65278 % 256;
    EXPECT_EQ(dict.dictSearch(last_prefix, last_symbol, dict.hashFunction(last_prefix, last_symbol)), 65535);

    dict.resetModified();
    std::string before = saved(dict);
    // A full dictionary must refuse before it changes anything: the flag, the saved bytes and the
    // last entry are compared afterwards.
    EXPECT_FALSE(dict.addElem(7, 7, dict.hashFunction(7, 7)));
    EXPECT_FALSE(dict.isModified());
    EXPECT_EQ(saved(dict), before);
    EXPECT_EQ(dict.getPrefix(65535), last_prefix);
}

TEST(LzwDict, WorkedExampleSavesAndLoads)
{
    LzwDict dict(256, 16);
    addWorkedEntries(dict);
    // The value equals the symbol shifted left by eight, XOR the prefix: 0x4100 ^ 0x0101 = 0x4001.
    // In the same way (65, 'B') gives 0x4241.
    EXPECT_EQ(dict.hashFunction(257, 'A'), 0x4001);
    EXPECT_EQ(saved(dict), WORKED);
    // The full form is the short one with chain records after it. Each record holds a hash, the
    // entry indexes on that chain and a closing -1; an index is the code less 257.
    EXPECT_EQ(saved(dict, true), std::string(WORKED) + " " + WORKED_CHAINS);

    LzwDict short_form;
    load(short_form, WORKED);
    EXPECT_FALSE(short_form.isModified());
    EXPECT_EQ(short_form.getSize(), 3);
    // Loaded entries decode, but no chain finds them.
    EXPECT_EQ(short_form.dictSearch(65, 'B', 0x4241), -1);
    EXPECT_EQ(short_form.getPrefix(259), 257);
    EXPECT_EQ(short_form.getChar(259), 'A');
    EXPECT_EQ(saved(short_form), WORKED);
    // Code 300 maps to entry index 300 - 257 = 43, and it is the array's own bounds check that
    // refuses it.
    EXPECT_EQ(errorOf<ArrayError>([&] { short_form.getChar(300); }), "array: invalid index 43 (size=3)");
    // An encoder meeting a loaded pair adds it anew.
    add(short_form, 65, 'B');
    // The pair now has two codes. Searches find 260, while 257 still decodes data written earlier.
    EXPECT_EQ(short_form.dictSearch(65, 'B', 0x4241), 260);

    LzwDict full_form;
    load(full_form, std::string(WORKED) + " " + WORKED_CHAINS);
    // With the chains restored the original codes are found again, so an encoder can go on using
    // them.
    EXPECT_EQ(full_form.dictSearch(257, 'A', 0x4001), 259);
    EXPECT_EQ(full_form.dictSearch(65, 'B', 0x4241), 257);
    EXPECT_EQ(saved(full_form, true), std::string(WORKED) + " " + WORKED_CHAINS);
}

// The string of a code by its prefixes, first byte first.
std::string walked(LzwDict& dict, int code)
{
    std::string reversed;
    // Following the prefixes gives the last byte first, hence the reversal. Code 259 yields A,
    // then 257 yields B, and its prefix 65 is a literal that ends the loop: ABA. The loop ends
    // because a prefix is a smaller code than its entry.
    while (code > dict.getAlphabetSize())
    {
        reversed += (char)dict.getChar(code);
        code = dict.getPrefix(code);
    }
    reversed += (char)code;
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string expanded(LzwDict& dict, int code)
{
    const unsigned char* bytes = nullptr;
    int length = 0;
    // A refusal becomes a visible text, so that it can be compared like any expansion.
    if (!dict.getExpansion(code, bytes, length))
        return "(none)";
    return std::string((const char*)bytes, length);
}

TEST(LzwDict, ExpansionsAreTheStringsOfTheCodesAndFollowChanges)
{
    LzwDict dict(256, 16);
    addWorkedEntries(dict);
    EXPECT_EQ("AB", expanded(dict, 257));
    EXPECT_EQ("BA", expanded(dict, 258));
    EXPECT_EQ("ABA", expanded(dict, 259));
    // Literals, code A and codes past the entries are no entries.
    for (int code : {65, 256, 260, -3})
        EXPECT_EQ("(none)", expanded(dict, code)) << code;
    // An entry added after the table was made is in the next table.
    add(dict, 259, 'B');
    // 260 is the entry (259, 'B'), that is ABA followed by B.
    EXPECT_EQ("ABAB", expanded(dict, 260));

    // The strings of every entry of a loaded dictionary.
    LzwDict loaded;
    load(loaded, saved(dict));
    // The walk over the prefixes serves as an independent check of the table, here for a
    // dictionary loaded without chains.
    for (int code = 257; code <= 260; code++)
        EXPECT_EQ(walked(loaded, code), expanded(loaded, code)) << code;
    // The table has already been used for 257, so this shows that reset drops it too.
    loaded.reset();
    EXPECT_EQ("(none)", expanded(loaded, 257));
}

TEST(LzwDict, ExpansionsTooLargeForTheTableAreLeftToTheWalk)
{
    // Each entry one byte longer than the last: 65279 strings of 2 to 65280
    // bytes, two thousand million bytes in all.
    LzwDict dict(256, 16);
    int prefix = 'a';
    for (int i = 0; i < 65279; i++)
    {
        ASSERT_TRUE(dict.addElem(prefix, 'a', dict.hashFunction(prefix, 'a')));
        // This is the code just added, so the next entry extends it by one more byte.
        prefix = 257 + i;
    }
    // Even the shortest string, two bytes long, is refused: expansion is given up for the
    // dictionary as a whole and not just for its long entries.
    EXPECT_EQ("(none)", expanded(dict, 257));
    EXPECT_EQ(std::string(65280, 'a'), walked(dict, 65535));
}

TEST(LzwDict, SaveFullOfAShortFormLoadFindsAnEmptyChain)
{
    LzwDict dict;
    load(dict, WORKED);
    // The short form brings entries but no chains, so saveFull comes upon -1 where it needs the
    // index of an entry.
    EXPECT_EQ(errorOf<ArrayError>([&] { saved(dict, true); }), "array: invalid index -1 (size=65536)");
}

TEST(LzwDict, NotInitialisedLookups)
{
    LzwDict dict(256, 16);
    addWorkedEntries(dict);
    // Code 257 was valid until here, so the errors below come from the missing initialisation and
    // not from a bad index.
    dict.reset();
    EXPECT_FALSE(dict.isInitialized());
    EXPECT_EQ(errorOf<LzwDict::Error>([&] { dict.getChar(257); }), "LZW dictionary: getChar(): not initialized");
    EXPECT_EQ(errorOf<LzwDict::Error>([&] { dict.getPrefix(257); }), "LZW dictionary: getPrefix(): not initialized");

    // What reset leaves behind saves and loads, still not initialised.
    std::string after_reset = saved(dict);
    // Eleven characters are four hexadecimal pairs with three blanks, the alphabet size of -1. The
    // remaining fields are checked only by the round trip.
    EXPECT_EQ(after_reset.substr(0, 11), "FF FF FF FF");
    LzwDict loaded;
    load(loaded, after_reset);
    EXPECT_FALSE(loaded.isInitialized());
    EXPECT_EQ(saved(loaded), after_reset);
}

TEST(LzwDict, RefusesDataNoSaveWrites)
{
    const char* invalid = "LZW dictionary: load(): invalid dictionary data";
    const char* width = "LZW dictionary: unexpected bit code size";
    // A prefix must be a literal or an earlier entry: the third entry is 259 and can't name 259,
    // nor can the first name 258, and 256 is no code. The next code must be 257 plus the count,
    // and the codes must fit the width. The huge count agrees with its next code in wrapped 32-bit
    // arithmetic, but its data ends after the header, so it has to be refused before entries are
    // read. In the chains an index may occur once only, must be below 3 here, and the hash below
    // 65536.
    struct Case
    {
        const char* name;
        std::string hex;
        const char* message;
    } cases[] = {
        {"prefix is its own code", patched(26, "03 01 00 00"), invalid},
        {"prefix is a later code", patched(16, "02 01 00 00"), invalid},
        {"prefix is the alphabet size", patched(21, "00 01 00 00"), invalid},
        {"prefix is negative", patched(16, "FF FF FF FF"), invalid},
        {"entry counter differs", patched(31, "04 00 00 00"), invalid},
        {"next code differs", patched(4, "05 01 00 00"), invalid},
        {"alphabet size 0", patched(0, "00 00 00 00"), invalid},
        {"alphabet size too large", patched(0, "01 00 01 00"), invalid},
        {"codes past the width", patched(12, "08 00 00 00"), invalid},
        {"huge entry count", "00 01 00 00 00 01 00 80 FF FF FF 7F 10 00 00 00", invalid},
        {"negative count, not initialised", "FF FF FF FF 00 00 00 00 FF FF FF FF 10 00 00 00 00 00 00 00", invalid},
        {"index twice in a chain", std::string(WORKED) + " 41 42 00 00 00 00 00 00 00 00 00 00 FF FF FF FF", invalid},
        {"index twice over two chains",
         std::string(WORKED) + " 41 42 00 00 00 00 00 00 FF FF FF FF 42 41 00 00 00 00 00 00 FF FF FF FF", invalid},
        {"chain index past the entries", std::string(WORKED) + " 41 42 00 00 03 00 00 00 FF FF FF FF", invalid},
        {"chain head -1", std::string(WORKED) + " 41 42 00 00 FF FF FF FF", invalid},
        {"hash past the table", std::string(WORKED) + " 00 00 01 00 00 00 00 00 FF FF FF FF", invalid},
        {"width 17", patched(12, "11 00 00 00"), width},
        {"width 7", patched(12, "07 00 00 00"), width},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LzwDict dict(256, 16);
        // The dictionary is filled first, so the checks after the failed load show that its former
        // entries are gone as well.
        addWorkedEntries(dict);
        EXPECT_EQ(errorOf<LzwDict::Error>([&] { load(dict, c.hex); }), c.message);
        // Nothing of the refused data stays to be looked up.
        EXPECT_FALSE(dict.isInitialized());
        EXPECT_EQ(dict.getSize(), 0);
    }
}

TEST(LzwDict, TruncatedDataRaisesTheScannersError)
{
    // The stored form has 35 bytes. The cuts fall before the first field, inside it, right after
    // the header, inside the first prefix, before the repeated count and inside that count.
    const int lengths[] = {0, 3, 16, 19, 31, 34};
    std::string worked = hexBytes(WORKED);
    std::string full = hexBytes((std::string(WORKED) + " " + WORKED_CHAINS).c_str());
    for (int len : lengths)
    {
        SCOPED_TRACE(len);
        LzwDict dict;
        BufferScanner in(worked.data(), len);
        EXPECT_EQ(errorOf<Scanner::Error>([&] { dict.load(in); }), "scanner: BufferScanner::read() error");
        EXPECT_FALSE(dict.isInitialized());
    }
    LzwDict dict;
    // The short form at the front is complete, but a chain record that has begun must also end:
    // the cut falls inside the closing -1 of the last one.
    BufferScanner in(full.data(), (int)full.size() - 2);
    EXPECT_EQ(errorOf<Scanner::Error>([&] { dict.load(in); }), "scanner: BufferScanner::read() error");
}
