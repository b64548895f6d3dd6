// VorzoPgExternalBitset: bits, ranges, set algebra, the stored form with
// its in-place view, and the iterator.
#include <gtest/gtest.h>

#include <vector>

#include "pg_common/vorzo_pg_external_bitset.h"

namespace
{
// Collects the bits with begin and next, the plain walk that serves as the reference for the
// iterator.
std::vector<int> bitsOf(const VorzoPgExternalBitset& b)
{
    std::vector<int> out;
    for (int i = b.begin(); i != b.end(); i = b.next(i))
        out.push_back(i);
    return out;
}

// Collects the same bits through the Iterator, which signals its end with -1.
std::vector<int> iterated(const VorzoPgExternalBitset& b)
{
    std::vector<int> out;
    VorzoPgExternalBitset::Iterator it(b);
    for (int i = it.begin(); i != -1; i = it.next())
        out.push_back(i);
    return out;
}

void setAll(VorzoPgExternalBitset& b, const std::vector<int>& bits)
{
    for (int i : bits)
        b.set(i);
}
} // namespace

TEST(ExternalBitset, NewSetAndSingleBits)
{
    // 64 bits go to a word, so 64000 bits need 1000 words. The words in use run up to the last
    // word that holds a bit, hence 0 for a new set.
    VorzoPgExternalBitset b(64000);
    EXPECT_EQ(1000, b.wordsCount());
    EXPECT_EQ(0, b.wordsInUse());
    EXPECT_EQ(-1, b.begin());
    EXPECT_FALSE(b.hasBits());
    EXPECT_EQ(0, b.bitsNumber());

    // Bits 63 and 64 are the last of word 0 and the first of word 1, so next has to cross a word
    // boundary.
    b.set(63);
    b.set(64);
    EXPECT_EQ(2, b.wordsInUse());
    EXPECT_EQ(63, b.begin());
    EXPECT_EQ(64, b.next(63));
    EXPECT_EQ(-1, b.next(64));
    // A negative start gives -1, not the first set bit.
    EXPECT_EQ(-1, b.nextSetBit(-5));

    b.reset(64);
    EXPECT_EQ(1, b.wordsInUse());
    // Bit 6400 belongs to word 100, past the words in use. Clearing it must not raise the counter.
    b.reset(6400);
    EXPECT_EQ(1, b.wordsInUse());
    EXPECT_FALSE(b.get(6400));
    // Bit 200 lies in word 3, so four words are in use. Flipping it back must drop the counter
    // past the empty words 1 to 3, down to 1.
    b.flip(200);
    EXPECT_TRUE(b.get(200));
    EXPECT_EQ(4, b.wordsInUse());
    b.flip(200);
    EXPECT_EQ(1, b.wordsInUse());
    EXPECT_EQ(0, VorzoPgExternalBitset(0).wordsCount());
}

TEST(ExternalBitset, Ranges)
{
    VorzoPgExternalBitset b(64000);
    // The upper bound is exclusive, so 5 to 5 is an empty range and changes nothing.
    b.set(5, 5);
    EXPECT_EQ(0, b.wordsInUse());
    // Exactly one full word: bit 64 is excluded, so word 1 must stay out of use.
    b.set(0, 64);
    EXPECT_EQ(64, b.bitsNumber());
    EXPECT_EQ(1, b.wordsInUse());
    b.flip(0, 64);
    EXPECT_EQ(0, b.bitsNumber());
    EXPECT_EQ(0, b.wordsInUse());
    // Bits 60 to 129 are 130 - 60 = 70 bits, with a partial word at both ends; bit 129 lies in
    // word 2, so three words are in use.
    b.set(60, 130);
    EXPECT_EQ(70, b.bitsNumber());
    EXPECT_EQ(60, b.begin());
    EXPECT_EQ(3, b.wordsInUse());
    // Turns off bits 62 to 65. The search includes its start, so from 61 it finds 61 itself, and
    // from 62 it finds 66.
    b.flip(62, 66);
    EXPECT_EQ(61, b.nextSetBit(61));
    EXPECT_EQ(66, b.nextSetBit(62));
    b.clear();
    EXPECT_EQ(0, b.wordsInUse());
    EXPECT_EQ(-1, b.begin());

    VorzoPgExternalBitset all(64000);
    all.flip();
    EXPECT_EQ(64000, all.bitsNumber());
    EXPECT_TRUE(all.get(63999));
    EXPECT_EQ(1000, all.wordsInUse());
    all.zeroFill();
    EXPECT_EQ(0, all.wordsInUse());
    // 100 is not a multiple of 64: the 28 spare bits of the second word must stay clear, or the
    // count would be 128.
    VorzoPgExternalBitset odd(100);
    odd.set();
    EXPECT_EQ(100, odd.bitsNumber());
}

TEST(ExternalBitset, SetAlgebra)
{
    VorzoPgExternalBitset a(64000), b(64000);
    // The bits lie in words 0, 1 and 78. Dropping 5000 must shrink the words in use from 79 to 2,
    // not just clear the word.
    setAll(a, {1, 70, 5000});
    setAll(b, {1, 70});
    a.andWith(b);
    EXPECT_EQ(std::vector<int>({1, 70}), bitsOf(a));
    EXPECT_EQ(2, a.wordsInUse());

    setAll(a, {5000});
    a.andNotWith(b);
    EXPECT_EQ(std::vector<int>({5000}), bitsOf(a));
    a.orWith(b);
    EXPECT_EQ(std::vector<int>({1, 70, 5000}), bitsOf(a));
    a.xorWith(b);
    EXPECT_EQ(std::vector<int>({5000}), bitsOf(a));
    EXPECT_FALSE(a.intersects(b));
    EXPECT_TRUE(b.isSubsetOf(b));
    EXPECT_FALSE(b.isProperSubsetOf(b));

    // The other set's extra bit may lie past this set's words in use.
    VorzoPgExternalBitset c(64000);
    setAll(c, {1});
    EXPECT_TRUE(c.isProperSubsetOf(b));
    VorzoPgExternalBitset d(64000);
    setAll(d, {1, 2, 70});
    EXPECT_TRUE(b.isProperSubsetOf(d));
    EXPECT_FALSE(b.isSubsetOf(c));

    VorzoPgExternalBitset r(64000);
    // An old bit in the target shows that the two-operand forms overwrite it instead of merging:
    // 9000 must be gone from the result.
    setAll(r, {9000});
    r.bsOrBs(a, c);
    EXPECT_EQ(std::vector<int>({1, 5000}), bitsOf(r));
    r.bsAndBs(b, c);
    EXPECT_EQ(std::vector<int>({1}), bitsOf(r));
    r.bsAndNotBs(b, c);
    EXPECT_EQ(std::vector<int>({70}), bitsOf(r));

    VorzoPgExternalBitset copy(64000);
    copy.copy(b);
    EXPECT_TRUE(copy.equals(b));
    // copy from a set of another size leaves the target empty here. copySubset takes a narrower
    // source, but leaves a narrower target unchanged.
    VorzoPgExternalBitset other(128);
    other.copy(b);
    EXPECT_EQ(-1, other.begin());
    VorzoPgExternalBitset wide(64000);
    VorzoPgExternalBitset narrow(128);
    setAll(narrow, {3, 100});
    wide.copySubset(narrow);
    EXPECT_EQ(std::vector<int>({3, 100}), bitsOf(wide));
    narrow.copySubset(b);
    EXPECT_EQ(std::vector<int>({3, 100}), bitsOf(narrow));
}

TEST(ExternalBitset, LowestBitAndCounts)
{
    EXPECT_EQ(-1, VorzoPgExternalBitset::_leastSignificantBitPosition(0));
    EXPECT_EQ(0, VorzoPgExternalBitset::_leastSignificantBitPosition(1));
    EXPECT_EQ(63, VorzoPgExternalBitset::_leastSignificantBitPosition(1ULL << 63));
    for (int i = 0; i < 64; i++)
    {
        SCOPED_TRACE(i);
        // The top bit is set as well, so the lower of the two has to win.
        EXPECT_EQ(i, VorzoPgExternalBitset::_leastSignificantBitPosition((1ULL << i) | (1ULL << 63)));
    }
    EXPECT_EQ(64, VorzoPgExternalBitset::_bitCount(~0ULL));
    EXPECT_EQ(3, VorzoPgExternalBitset::_bitCount(0x8000000000000101ULL));
}

TEST(ExternalBitset, StoredFormAndPageView)
{
    VorzoPgExternalBitset b(64000);
    // Bit 63999 is the last one, so all 1000 words are in use and stored.
    setAll(b, {0, 9, 63, 64, 63999});
    int size = 0;
    const unsigned long long* stored = b.serialize(size);
    // Two header words, the number of bits and the words in use, precede the data: (2 + 1000) * 8
    // = 8016 bytes.
    EXPECT_EQ(8016, size);
    EXPECT_EQ(64000ULL, stored[0]);
    EXPECT_EQ(1000ULL, stored[1]);

    std::vector<unsigned long long> page(stored, stored + size / 8);
    VorzoPgExternalBitset copy;
    copy.deserialize(page.data(), size, false);
    EXPECT_TRUE(copy.equals(b));
    // Bit 100 is bit 36 of word 1, which lies at page[3]. Neither the source set nor the page may
    // change, since false asks for a copy.
    copy.set(100);
    EXPECT_FALSE(b.get(100));
    EXPECT_EQ(0ULL, page[2 + 1] & (1ULL << 36));

    // The in-place view changes the page's words and counter.
    page[1] = 1;
    for (size_t i = 3; i < page.size(); i++)
        page[i] = 0;
    VorzoPgExternalBitset view;
    view.deserialize(page.data(), size, true);
    EXPECT_EQ(std::vector<int>({0, 9, 63}), bitsOf(view));
    // Bit 640 lies in word 10, so writing through the view raises the page's counter to 11 and
    // fills page[12]. The page has to outlive the view.
    view.set(640);
    EXPECT_EQ(11ULL, page[1]);
    EXPECT_NE(0ULL, page[2 + 10]);
}

TEST(ExternalBitset, IteratorMatchesTheWalk)
{
    VorzoPgExternalBitset b(64000);
    setAll(b, {0, 9, 63, 64});
    EXPECT_EQ(std::vector<int>({0, 9, 63, 64}), iterated(b));
    EXPECT_TRUE(iterated(VorzoPgExternalBitset(64000)).empty());

    VorzoPgExternalBitset dense(64000);
    for (int i = 0; i < 64000; i += 3)
        dense.set(i);
    // Adds 7 and 8 between the multiples 6 and 9, giving the iterator a run of adjacent bits.
    dense.set(7, 9);
    EXPECT_EQ(bitsOf(dense), iterated(dense));
    tarvic::Array<int> list;
    // 0xA1 has bits 0, 5 and 7 set, so three positions are listed and the last is 7.
    VorzoPgExternalBitset::Iterator::_fillIndexes(0xA1, list);
    EXPECT_EQ(3, list.size());
    EXPECT_EQ(7, list[2]);
}
