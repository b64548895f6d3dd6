/*
 * Checks a bitset kept in 64-bit words, together with its count of words in use, which ends at the
 * highest non-empty word. Most tests do an operation on the bitset and the same one on a plain
 * vector of bools, then compare the two through expectMatches. That comparison also proves the
 * count exact, which matters because searches, comparisons and combinations stop at it. The
 * remaining tests pin down index errors, differing lengths, and the iterator, including its first
 * use by several threads at once.
 */
#include "base/d_bitset.h"

#include <gtest/gtest.h>

#include "base/tests/expect_error.h"

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace tarvic;

namespace
{
    // One bool for each bit; the vector's size stands for the length of the bitset.
    typedef std::vector<bool> Model;

    std::vector<int> setBits(const Dbitset& bits)
    {
        std::vector<int> result;
        // nextSetBit includes its start, so the search goes on from i + 1. After a hit on the last
        // bit that start equals the length, and the answer must be -1, not an error.
        for (int i = bits.nextSetBit(0); i >= 0; i = bits.nextSetBit(i + 1))
            result.push_back(i);
        return result;
    }

    std::vector<int> setBits(const Model& model)
    {
        std::vector<int> result;
        for (int i = 0; i < (int)model.size(); i++)
            if (model[i])
                result.push_back(i);
        return result;
    }

    // Collects the bits through the iterator, to compare with the nextSetBit walk. begin() has to
    // come first, and -1 from either call ends the walk.
    std::vector<int> iterated(const Dbitset& bits)
    {
        std::vector<int> result;
        Dbitset::Iterator it(bits);
        for (int i = it.begin(); i >= 0; i = it.next())
            result.push_back(i);
        return result;
    }

    // Only sets bits and never clears one, so the bitset has to be empty beforehand for the two to
    // match.
    void fill(Dbitset& bits, const Model& model)
    {
        for (int i = 0; i < (int)model.size(); i++)
            if (model[i])
                bits.set(i);
    }

    // The bitset holds exactly the model's bits and its words-in-use count is
    // exact: equals compares the count with that of a bitset built bit by bit.
    void expectMatches(const Dbitset& bits, const Model& model)
    {
        std::vector<int> expected = setBits(model);
        EXPECT_EQ(expected, setBits(bits));
        EXPECT_EQ((int)expected.size(), bits.bitsNumber());
        EXPECT_EQ(expected.empty(), bits.isEmpty());
        Dbitset reference((int)model.size());
        fill(reference, model);
        EXPECT_TRUE(bits.equals(reference)) << "words in use not exact";
        EXPECT_TRUE(reference.equals(bits));
    }

    // Random contents, often confined to low words so that the words in use
    // of the operands differ.
    Model randomModel(std::mt19937& rng, int length)
    {
        Model model(length, false);
        // Leaves early because a remainder by a length of zero is undefined.
        if (length == 0)
            return model;
        int limit = length;
        // One case in four is empty, one is confined to a random prefix, and the other two may use
        // the full length.
        switch (rng() % 4)
        {
        case 0:
            limit = 0;
            break;
        case 1:
            limit = 1 + (int)(rng() % length);
            break;
        default:
            break;
        }
        // A density of 1 sets every bit below the limit, since any number modulo 1 is 0; a density
        // of 8 sets about one in eight.
        int density = 1 + (int)(rng() % 8);
        for (int i = 0; i < limit; i++)
            model[i] = rng() % density == 0;
        return model;
    }
}

TEST(DbitsetTest, EmptyLengths)
{
    Dbitset none(0);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(0, none.size());
    EXPECT_EQ(0, none.bitsNumber());
    EXPECT_EQ(-1, none.nextSetBit(0));
    // Setting or flipping everything in a bitset of length 0 touches no bit and raises no error.
    none.set();
    none.flip();
    EXPECT_TRUE(none.isEmpty());

    // The default length is one word, whose last bit is 63.
    Dbitset standard;
    EXPECT_EQ(64, standard.size());
    standard.set(63);
    EXPECT_TRUE(standard.get(63));
}

TEST(DbitsetTest, RangeSet)
{
    Dbitset bits(128);
    // The end of a range is exclusive. Bits 60 to 63 fall in the first word and 64 to 69 in the
    // second, so both words are filled in part.
    bits.set(60, 70);
    Model model(128, false);
    for (int i = 60; i < 70; i++)
        model[i] = true;
    expectMatches(bits, model);

    Dbitset full(64);
    // A range that covers a whole word needs a mask of 64 ones, which a plain shift by 64 can't
    // produce because that shift is undefined.
    full.set(0, 64);
    EXPECT_EQ(64, full.bitsNumber());
    full.set(5, 5);
    EXPECT_EQ(64, full.bitsNumber());

    Dbitset untouched(64);
    // An empty range must not raise the words-in-use count either, or the bitset would no longer
    // pass as empty.
    untouched.set(5, 5);
    EXPECT_TRUE(untouched.isEmpty());
}

TEST(DbitsetTest, RangesAcrossWords)
{
    struct Case
    {
        // The ranges meet word edges in different ways: 63..65 takes one bit from each of two
        // words, 64..128 exactly the second word, 1..191 two partial words around a whole one, and
        // 99..100 the last bit of a length that ends inside a word.
        int length, from, to;
    } cases[] = {
        {200, 0, 200}, {200, 3, 3}, {200, 63, 65}, {200, 64, 128}, {200, 1, 191}, {256, 0, 256}, {100, 99, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        Model model(c.length, false);
        for (int i = c.from; i < c.to; i++)
            model[i] = true;

        Dbitset set(c.length);
        set.set(c.from, c.to);
        expectMatches(set, model);

        // flip over a pattern of every third bit
        Dbitset flipped(c.length);
        Model flipModel(c.length, false);
        // With a pattern beneath it, a range flip has to clear some bits and set others, which an
        // empty bitset would not show.
        for (int i = 0; i < c.length; i += 3)
            flipModel[i] = true;
        fill(flipped, flipModel);
        flipped.flip(c.from, c.to);
        for (int i = c.from; i < c.to; i++)
            flipModel[i] = !flipModel[i];
        expectMatches(flipped, flipModel);

        // flipping back lowers the count again
        flipped.flip(c.from, c.to);
        for (int i = c.from; i < c.to; i++)
            flipModel[i] = !flipModel[i];
        expectMatches(flipped, flipModel);
    }
}

TEST(DbitsetTest, FlipWholeLengthStopsAtLength)
{
    // 100 bits occupy two words with room for 128. The 28 spare bits must stay clear, or the count
    // of set bits would come out as 128.
    Dbitset bits(100);
    bits.flip();
    EXPECT_EQ(100, bits.bitsNumber());
    EXPECT_EQ(99, setBits(bits).back());
    EXPECT_EQ(-1, bits.nextSetBit(100));
    bits.flip();
    EXPECT_TRUE(bits.isEmpty());
    bits.set();
    EXPECT_EQ(100, bits.bitsNumber());
}

TEST(DbitsetTest, SingleBits)
{
    Dbitset bits(192);
    // Bit 130 is bit 2 of the third word. Resetting it empties that word and the ones below are
    // empty too, so the count has to fall from 3 to 0.
    bits.set(130);
    EXPECT_TRUE(bits.get(130));
    bits.reset(130);
    EXPECT_TRUE(bits.isEmpty());
    // reset beyond the words in use changes nothing
    bits.set(3);
    bits.reset(130);
    expectMatches(bits, [] { Model m(192, false); m[3] = true; return m; }());

    // The second argument chooses between setting and clearing, so after these two calls 65 is set
    // and 3 is not.
    bits.set(65, true);
    bits.set(3, false);
    EXPECT_EQ(std::vector<int>({65}), setBits(bits));
    bits.flip(65);
    EXPECT_TRUE(bits.isEmpty());
    bits.flip(191);
    EXPECT_TRUE(bits.get(191));
    EXPECT_EQ(1, bits.bitsNumber());
    // get beyond the words in use reads no word, even beyond the held words
    bits.flip(191);
    // Bit 100000 would lie in word 1562 while only three words are held. No word is in use, so the
    // answer is false before any word is read.
    EXPECT_FALSE(bits.get(100000));
}

TEST(DbitsetTest, NextSetBit)
{
    Dbitset bits(192);
    bits.set(3);
    bits.set(65);
    EXPECT_EQ(3, bits.nextSetBit(0));
    EXPECT_EQ(65, bits.nextSetBit(4));
    // The start itself counts as a hit. From 66 on nothing is left, and a start far past the
    // length also gives -1.
    EXPECT_EQ(65, bits.nextSetBit(65));
    EXPECT_EQ(-1, bits.nextSetBit(66));
    EXPECT_EQ(-1, bits.nextSetBit(1000));
}

TEST(DbitsetTest, IndexErrors)
{
    // Ten bits need one word, and the index check works on words, not on the length: 63 is still
    // accepted, while 64 falls in word 1 and is refused. The range 0..65 fails for the same
    // reason, as its last bit is 64.
    Dbitset bits(10);
    // Any bit of the one held word is accepted.
    bits.set(20);
    EXPECT_TRUE(bits.get(20));
    bits.flip(63);
    EXPECT_TRUE(bits.get(63));

    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"set(64)", [&] { bits.set(64); }, "array: invalid index 1 (size=1)"},
        {"flip(64)", [&] { bits.flip(64); }, "array: invalid index 1 (size=1)"},
        {"set(-1)", [&] { bits.set(-1); }, "array: invalid index -1 (size=1)"},
        {"get(-1)", [&] { bits.get(-1); }, "array: invalid index -1 (size=1)"},
        {"reset(-1)", [&] { bits.reset(-1); }, "array: invalid index -1 (size=1)"},
        {"nextSetBit(-1)", [&] { bits.nextSetBit(-1); }, "array: invalid index -1 (size=1)"},
        {"set(0, 65)", [&] { bits.set(0, 65); }, "array: invalid index 1 (size=1)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_TARVIC_ERROR(c.call(), ArrayError, c.message);
    }

    // An operand with fewer words than the operation reads.
    Dbitset longer(200), shorter(64);
    // Bit 150 puts three words of longer in use. Word 0 is compared without trouble, and the first
    // word that shorter lacks is word 1, which the message names.
    longer.set(150);
    EXPECT_TARVIC_ERROR(longer.isSubsetOf(shorter), ArrayError, "array: invalid index 1 (size=1)");
}

TEST(DbitsetTest, ResizeAndZeroFill)
{
    Dbitset bits(70);
    bits.set(5);
    bits.set(69);
    // Growing keeps the bits already set and makes room for new ones, up to 299.
    bits.resize(300);
    EXPECT_EQ(300, bits.size());
    EXPECT_EQ(std::vector<int>({5, 69}), setBits(bits));
    bits.set(299);
    EXPECT_EQ(3, bits.bitsNumber());

    // Only the length is checked after shrinking; zeroFill clears the contents before any bit is
    // read again.
    bits.resize(10);
    EXPECT_EQ(10, bits.size());
    bits.zeroFill();
    EXPECT_TRUE(bits.isEmpty());
    EXPECT_EQ(-1, bits.nextSetBit(0));
    bits.set(9);
    EXPECT_EQ(1, bits.bitsNumber());
}

TEST(DbitsetTest, Copy)
{
    Dbitset source(300);
    source.set(1);
    source.set(250);

    Dbitset target(64);
    target.set(7);
    // A copy takes over the source's length as well as its bits, so the target grows from 64 to
    // 300 and its old bit 7 is gone.
    target.copy(source);
    EXPECT_EQ(300, target.size());
    EXPECT_TRUE(target.equals(source));
    EXPECT_EQ(std::vector<int>({1, 250}), setBits(target));
    target.set(299);
    // The target has words of its own: a bit set there after the copy doesn't show in the source.
    EXPECT_FALSE(source.get(299));
}

TEST(DbitsetTest, CopySubset)
{
    Dbitset longSource(300);
    longSource.set(2);
    Dbitset shortTarget(100);
    shortTarget.set(80);
    // A source longer than the target is not copied at all: bit 80 stays and bit 2 doesn't arrive.
    shortTarget.copySubset(longSource);
    EXPECT_EQ(std::vector<int>({80}), setBits(shortTarget));

    Dbitset shortSource(100);
    shortSource.set(70);
    Dbitset longTarget(300);
    longTarget.set(10);
    longTarget.set(200);
    // A shorter source replaces only as many words as it has. Its two words cover bits 0 to 127,
    // so 10 disappears and 70 arrives, while 200 in the fourth word is kept.
    longTarget.copySubset(shortSource);
    Model model(300, false);
    model[70] = true;
    model[200] = true;
    expectMatches(longTarget, model);

    // When the copied words are the only non-empty ones, the count drops.
    Dbitset empty(100);
    Dbitset target(300);
    // Bit 100 lies in the second word, which the two empty words of the source overwrite, so no
    // word remains in use.
    target.set(100);
    target.copySubset(empty);
    EXPECT_TRUE(target.isEmpty());

    Dbitset equalLength(100);
    equalLength.set(99);
    Dbitset same(100);
    same.copySubset(equalLength);
    EXPECT_EQ(std::vector<int>({99}), setBits(same));
}

TEST(DbitsetTest, ComparisonsAcrossLengthsAndProperSubsets)
{
    Dbitset a(64), b(640);
    a.set(5);
    b.set(5);
    // Equality depends on the set bits alone: lengths 64 and 640 still compare equal.
    EXPECT_TRUE(a.equals(b));

    Dbitset small(128), big(128);
    small.set(3);
    big.set(3);
    // Equal sets are subsets of each other but not proper ones; big needs the additional bit 4.
    EXPECT_FALSE(small.isProperSubsetOf(big));
    big.set(4);
    EXPECT_TRUE(small.isProperSubsetOf(big));
    EXPECT_FALSE(big.isProperSubsetOf(small));
    // Bits of the other above this bitset's words in use are not examined.
    Dbitset onlyHigh(128);
    onlyHigh.set(3);
    onlyHigh.set(100);
    EXPECT_FALSE(small.isProperSubsetOf(onlyHigh));
}

TEST(DbitsetTest, CombiningWithEmpty)
{
    Dbitset bits(200), empty(200);
    bits.set(10);
    bits.set(150);
    bits.orWith(empty);
    EXPECT_EQ(std::vector<int>({10, 150}), setBits(bits));
    bits.andWith(empty);
    // The intersection empties all the words, so the count must fall to 0 instead of staying at
    // the 3 words used before.
    expectMatches(bits, Model(200, false));
}

TEST(DbitsetTest, OrOfOperandsWithDifferentWordsInUse)
{
    Dbitset a(256), b(256), target(256);
    a.set(130);
    b.set(1);
    // The target starts with four words in use and the operands use three and one. Bit 250 has to
    // vanish and the count must come down to 3.
    target.set(250);
    target.bsOrBs(a, b);
    Model model(256, false);
    model[1] = model[130] = true;
    expectMatches(target, model);
}

TEST(DbitsetTest, RandomizedAgainstBoolVector)
{
    // The fixed seed makes each run repeat the same rounds, so the round number in a failure is
    // enough to find it again.
    std::mt19937 rng(4242);
    // The lengths lie on and around word edges. Their number has to agree with the modulus 8 that
    // picks one for each round.
    const int lengths[] = {0, 1, 63, 64, 65, 128, 130, 300};

    for (int round = 0; round < 3000; round++)
    {
        int length = lengths[round % 8];
        Model ma = randomModel(rng, length), mb = randomModel(rng, length), mc = randomModel(rng, length);
        Dbitset a(length), b(length), c(length);
        fill(a, ma);
        fill(b, mb);
        fill(c, mc);
        int op = (int)(rng() % 12);
        SCOPED_TRACE("round " + std::to_string(round) + " op " + std::to_string(op));

        // The expected answers are worked out bit by bit: a single bit of a that b lacks makes
        // subset false and comp true, and one shared bit makes inter true.
        bool subset = true, comp = false, inter = false;
        for (int i = 0; i < length; i++)
        {
            subset = subset && (!ma[i] || mb[i]);
            comp = comp || (ma[i] && !mb[i]);
            inter = inter || (ma[i] && mb[i]);
        }

        Model expected(length, false);
        switch (op)
        {
        case 0:
            a.andWith(b);
            for (int i = 0; i < length; i++)
                expected[i] = ma[i] && mb[i];
            expectMatches(a, expected);
            break;
        case 1:
            a.orWith(b);
            for (int i = 0; i < length; i++)
                expected[i] = ma[i] || mb[i];
            expectMatches(a, expected);
            break;
        case 2:
            a.xorWith(b);
            for (int i = 0; i < length; i++)
                expected[i] = ma[i] != mb[i];
            expectMatches(a, expected);
            break;
        case 3:
            a.andNotWith(b);
            for (int i = 0; i < length; i++)
                expected[i] = ma[i] && !mb[i];
            expectMatches(a, expected);
            break;
        case 4:
        case 5:
        case 6:
        {
            // Into a third bitset, or into one of the operands itself.
            int into = (int)(rng() % 3);
            // When the target is also an operand, each operand word must be read before it is
            // overwritten. The expected bits come from the models, which the operation can't
            // change. The third bitset starts with random bits, and those must not survive.
            Dbitset& target = into == 0 ? c : (into == 1 ? a : b);
            for (int i = 0; i < length; i++)
                expected[i] = op == 4 ? (ma[i] || mb[i]) : (op == 5 ? (ma[i] && mb[i]) : (ma[i] && !mb[i]));
            if (op == 4)
                target.bsOrBs(a, b);
            else if (op == 5)
                target.bsAndBs(a, b);
            else
                target.bsAndNotBs(a, b);
            expectMatches(target, expected);
            break;
        }
        case 7:
            EXPECT_EQ(subset, a.isSubsetOf(b));
            break;
        case 8:
            EXPECT_EQ(comp, a.complements(b));
            break;
        case 9:
            EXPECT_EQ(inter, a.intersects(b));
            // Intersection is symmetric, so both directions must agree even when the operands use
            // different numbers of words.
            EXPECT_EQ(inter, b.intersects(a));
            break;
        case 10:
        {
            // The start may lie up to 69 past the length, where the expected answer stays -1. For
            // length 0 it stays 0.
            int from = length > 0 ? (int)(rng() % (length + 70)) : 0;
            int next = -1;
            for (int i = from; i < length; i++)
                if (ma[i])
                {
                    next = i;
                    break;
                }
            EXPECT_EQ(next, a.nextSetBit(from));
            break;
        }
        default:
            EXPECT_EQ((int)setBits(ma).size(), a.bitsNumber());
            EXPECT_EQ(setBits(ma), iterated(a));
            break;
        }
    }
}

TEST(DbitsetIteratorTest, WalksSetBits)
{
    Dbitset bits(256);
    // These bits cover the first position, a byte edge at 7 and 8, a word edge at 63 and 64, and a
    // wholly empty word before 200.
    const std::vector<int> expected = {0, 7, 8, 63, 64, 200};
    for (int i : expected)
        bits.set(i);
    Dbitset::Iterator it(bits);
    std::vector<int> seen;
    for (int i = it.begin(); i >= 0; i = it.next())
        seen.push_back(i);
    EXPECT_EQ(expected, seen);
    // Once at its end, the iterator keeps returning -1.
    EXPECT_EQ(-1, it.next());

    Dbitset empty(256);
    Dbitset::Iterator none(empty);
    EXPECT_EQ(-1, none.begin());

    Dbitset full(130);
    // With all 130 bits set the walk crosses two full words and must stop after two bits of the
    // third.
    full.set();
    std::vector<int> all(130);
    for (int i = 0; i < 130; i++)
        all[i] = i;
    EXPECT_EQ(all, iterated(full));
}

TEST(DbitsetIteratorTest, FillIndexes)
{
    Array<int> list;
    // 0xA5 is 10100101 in binary, so the positions counted from the lowest bit are 0, 2, 5 and 7.
    Dbitset::Iterator::_fillIndexes(0xA5, list);
    ASSERT_EQ(4, list.size());
    const int expected[] = {0, 2, 5, 7};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(expected[i], list[i]);
}

// Workers of a parallel build start iterating at the same time; the shared
// table must be ready without a race.
TEST(DbitsetIteratorTest, ThreadsStartingAtOnce)
{
    Dbitset bits(1000);
    std::vector<int> expected;
    for (int i = 0; i < 1000; i += 7)
    {
        bits.set(i);
        expected.push_back(i);
    }

    std::atomic<int> waiting(8);
    std::atomic<int> failures(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&] {
            // The countdown holds the threads back until all eight are running, so that they
            // create their iterators at nearly the same moment.
            waiting--;
            while (waiting.load() > 0)
                std::this_thread::yield();
            // The threads only read the bitset and the expected list, so these need no lock.
            // Mismatches go into an atomic counter that is checked after the joins.
            if (iterated(bits) != expected)
                failures++;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, failures.load());
}
