// VorzoPgExternalBitset: set algebra over its words, the stored form and
// the iterator's byte table. Every loop stops at the words in use.
#include "pg_common/vorzo_pg_external_bitset.h"

#include <cstring>

#include "base/bit_array.h"

using namespace tarvic;

namespace
{
// Shifting this left by n gives a mask of the bits from n up; unshifted it covers a whole word.
const unsigned long long ALL = ~0ULL;

// For each byte value: the number of its set bits, then their positions.
struct ByteTable
{
    // Nine slots hold the count and at most eight positions. Byte 0x0A gives 2, 1, 3; slots past
    // the count are left unset, so readers must stop at the count.
    unsigned char lists[256][9];
};

const ByteTable& byteTable()
{
    // Built once, on first use, also when several threads start at the
    // same time; it allocates nothing, so it cannot fail.
    static const ByteTable table = [] {
        ByteTable t;
        for (int b = 0; b < 256; b++)
        {
            int n = 0;
            for (int i = 0; i < 8; i++)
                if (b & (1 << i))
                    t.lists[b][1 + n++] = (unsigned char)i;
            t.lists[b][0] = (unsigned char)n;
        }
        return t;
    }();
    return table;
}

int wordsFor(int bits)
{
    // Rounds up without adding 63, which could overflow near the largest int: 64 bits need one
    // word, 65 need two, and zero or a negative count needs none.
    return bits <= 0 ? 0 : ((bits - 1) >> 6) + 1;
}
} // namespace

VorzoPgExternalBitset::VorzoPgExternalBitset() : VorzoPgExternalBitset(64)
{
}

// The counter is reached through a pointer, so that the same code serves both an owned bitset and
// one whose counter lies in outside data. _init then sizes the words.
VorzoPgExternalBitset::VorzoPgExternalBitset(int bits)
    : _wordsInUse(&_ownWordsInUse), _ownWordsInUse(0), _bitsNumber(0), _wordsNumber(0), _words(nullptr)
{
    _init(bits);
}

VorzoPgExternalBitset::~VorzoPgExternalBitset()
{
}

// Makes the bitset owned and all clear, whatever it was before: both pointers go back to the
// object's own storage, which drops any outside data deserialize had attached.
void VorzoPgExternalBitset::_init(int bits)
{
    _bitsNumber = bits;
    _wordsNumber = wordsFor(bits);
    _ownWords.clear_resize(_wordsNumber);
    _ownWords.zerofill();
    _words = _ownWords.ptr();
    _ownWordsInUse = 0;
    _wordsInUse = &_ownWordsInUse;
}

const unsigned long long* VorzoPgExternalBitset::serialize(int& size)
{
    size = (_wordsNumber + 2) * 8;
    _serializeBuffer.clear_resize(_wordsNumber + 2);
    // Two header words come before the bits, hence the + 2 in the size. A bitset of 100 bits has
    // two words and is stored in 32 bytes.
    _serializeBuffer[0] = (unsigned long long)(long long)_bitsNumber;
    _serializeBuffer[1] = *_wordsInUse;
    if (_wordsNumber > 0)
        memcpy(_serializeBuffer.ptr() + 2, _words, (size_t)_wordsNumber * 8);
    return _serializeBuffer.ptr();
}

void VorzoPgExternalBitset::deserialize(void* data, int, bool external)
{
    unsigned long long* stored = static_cast<unsigned long long*>(data);
    // Only the low 32 bits of the first stored word are taken as the bit count.
    int bits = (int)(stored[0] & 0xFFFFFFFFULL);
    if (external)
    {
        // From here on every change writes straight into data, counter included, so data must
        // outlive this use of the bitset. The object's own words stay allocated but unused.
        _bitsNumber = bits;
        _wordsNumber = wordsFor(bits);
        _wordsInUse = stored + 1;
        _words = stored + 2;
        return;
    }
    _init(bits);
    if (_wordsNumber > 0)
        memcpy(_words, stored + 2, (size_t)_wordsNumber * 8);
    // Has to follow _init, which sets the counter to 0.
    _ownWordsInUse = stored[1];
}

// Words from the words in use up are zero, so the scan starts below them;
// every operation that sets bits higher raises the words in use first.
void VorzoPgExternalBitset::_recalculateWordsInUse()
{
    // The top word in use is nonzero whenever the counter is exact, and equals, hasBits and orWith
    // build on that. Any operation that can clear bits therefore ends here. With words 5, 0, 0 and
    // a counter of 3, the scan stops at index 0 and stores 1; with no bits left it stores 0.
    int i = (int)*_wordsInUse - 1;
    // A counter above the word count, as stored data may carry, is cut back before any word is
    // read.
    if (i >= _wordsNumber)
        i = _wordsNumber - 1;
    while (i >= 0 && _words[i] == 0)
        i--;
    *_wordsInUse = (unsigned long long)(i + 1);
}

// Only ever raises the counter. Passing -1, as the callers do for an empty other set, compares
// with 0 and changes nothing.
void VorzoPgExternalBitset::_expandTo(int word)
{
    if (*_wordsInUse < (unsigned long long)(word + 1))
        *_wordsInUse = (unsigned long long)(word + 1);
}

void VorzoPgExternalBitset::set(int bit)
{
    int w = _wordIndex(bit);
    _words[w] |= 1ULL << (bit & 63);
    _expandTo(w);
}

void VorzoPgExternalBitset::reset(int bit)
{
    int w = _wordIndex(bit);
    // A bit past the words in use is already clear. A negative bit gives a negative index, which
    // turns into a huge unsigned value and also returns here.
    if ((unsigned long long)w >= *_wordsInUse)
        return;
    _words[w] &= ~(1ULL << (bit & 63));
    _recalculateWordsInUse();
}

void VorzoPgExternalBitset::set(int bit, bool value)
{
    if (value)
        set(bit);
    else
        reset(bit);
}

bool VorzoPgExternalBitset::get(int bit) const
{
    int w = _wordIndex(bit);
    // Negative bits and bits past the words in use read as clear without touching the words.
    return w >= 0 && (unsigned long long)w < *_wordsInUse && (_words[w] & (1ULL << (bit & 63))) != 0;
}

void VorzoPgExternalBitset::flip(int bit)
{
    int w = _wordIndex(bit);
    // The counter goes up before the flip because the recalculation only scans downwards from it;
    // it comes down again if the flip cleared the top bit.
    _expandTo(w);
    _words[w] ^= 1ULL << (bit & 63);
    _recalculateWordsInUse();
}

// Changes the bits from `from` up to but not including `to`; the range must not be empty and the
// caller must have raised the counter. For 60 to 70, f is 0 and l is 1: the first mask covers bits
// 60 to 63 of word 0, and last_bits is 6, so the last mask is 0x3F, bits 64 to 69.
void VorzoPgExternalBitset::_changeRange(int from, int to, bool toggle)
{
    int f = _wordIndex(from);
    int l = _wordIndex(to - 1);
    unsigned long long first = ALL << (from - 64 * f);
    int last_bits = to - 64 * l;
    // A range ending on a word boundary gives last_bits 64, and shifting a 64-bit value by 64 is
    // undefined, so the full mask is chosen instead.
    unsigned long long last = last_bits >= 64 ? ALL : ((1ULL << last_bits) - 1);
    auto apply = [&](int w, unsigned long long mask) {
        if (toggle)
            _words[w] ^= mask;
        else
            _words[w] |= mask;
    };
    // Within one word both ends limit the same mask; two separate toggles would undo each other
    // where the masks overlap.
    if (f == l)
        apply(f, first & last);
    else
    {
        apply(f, first);
        for (int w = f + 1; w < l; w++)
            apply(w, ALL);
        apply(l, last);
    }
}

void VorzoPgExternalBitset::set(int from, int to)
{
    // An empty range must stop here: with `to` at 0, to - 1 would lead to word -1. This also
    // covers set() on a bitset of no bits.
    if (from == to)
        return;
    _expandTo(_wordIndex(to - 1));
    _changeRange(from, to, false);
    _recalculateWordsInUse();
}

void VorzoPgExternalBitset::set()
{
    set(0, _bitsNumber);
}

void VorzoPgExternalBitset::flip(int from, int to)
{
    if (from == to)
        return;
    _expandTo(_wordIndex(to - 1));
    _changeRange(from, to, true);
    // Flipping may empty the top words, so the counter is worked out again.
    _recalculateWordsInUse();
}

void VorzoPgExternalBitset::flip()
{
    flip(0, _bitsNumber);
}

void VorzoPgExternalBitset::clear()
{
    // Words past the counter are zero already, so clearing costs only as much as the words in use.
    for (long long w = (long long)*_wordsInUse - 1; w >= 0; w--)
        _words[w] = 0;
    *_wordsInUse = 0;
}

void VorzoPgExternalBitset::zeroFill()
{
    // Unlike clear, this writes all words and does not rely on the counter being right.
    if (_wordsNumber > 0)
        memset(_words, 0, (size_t)_wordsNumber * 8);
    *_wordsInUse = 0;
}

// Returns the first set bit at or after `from`, or -1 if there is none or `from` is negative.
// Starting at 70 looks at word 1 with its bits 0 to 5 masked off; later words are taken whole.
int VorzoPgExternalBitset::nextSetBit(int from) const
{
    if (from < 0)
        return -1;
    int w = _wordIndex(from);
    int in_use = (int)*_wordsInUse;
    if (w >= in_use)
        return -1;
    unsigned long long word = _words[w] & (ALL << (from & 63));
    while (word == 0)
    {
        if (++w >= in_use)
            return -1;
        word = _words[w];
    }
    return w * 64 + _leastSignificantBitPosition(word);
}

int VorzoPgExternalBitset::bitsNumber() const
{
    // Counts the set bits, byte by byte; bitsCount gives the capacity instead.
    int count = 0;
    int in_use = (int)*_wordsInUse;
    for (int w = 0; w < in_use; w++)
    {
        unsigned long long word = _words[w];
        for (int b = 0; b < 8; b++)
            count += bitGetOnesCountByte((unsigned char)(word >> (8 * b)));
    }
    return count;
}

int VorzoPgExternalBitset::_bitCount(unsigned long long word)
{
    // Sums neighbouring fields in parallel, first in pairs, then in fours, then in bytes. A low
    // byte of 0xFF becomes 0xAA, then 0x44, then 8. The three folds add the eight byte sums into
    // the lowest byte, and the total of at most 64 fits the final 7-bit mask.
    word = (word & 0x5555555555555555ULL) + ((word >> 1) & 0x5555555555555555ULL);
    word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    word = word + (word >> 8);
    word = word + (word >> 16);
    word = word + (word >> 32);
    return (int)(word & 0x7F);
}

int VorzoPgExternalBitset::_leastSignificantBitPosition(unsigned long long word)
{
    if (word == 0)
        return -1;
    unsigned long long half = word & 0xFFFFFFFFULL;
    // Starts at the top position of the chosen 32-bit half and halves the window each round: if
    // the lower part has a bit, the position drops by the width, otherwise the upper part is moved
    // down. For word 8 it goes 31, 15, 7, 3, and the last two rounds only shift, leaving 3.
    int position = 31;
    if (half == 0)
    {
        half = word >> 32;
        position = 63;
    }
    for (int width = 16; width >= 1; width /= 2)
    {
        unsigned long long lower = half & ((1ULL << width) - 1);
        if (lower != 0)
        {
            half = lower;
            position -= width;
        }
        else
            half >>= width;
    }
    return position;
}

void VorzoPgExternalBitset::andWith(const VorzoPgExternalBitset& other)
{
    int in_use = (int)*_wordsInUse;
    int other_in_use = (int)*other._wordsInUse;
    // Words the other set does not use would be ANDed with zero, so they are cleared directly.
    // This must happen before the counter drops, or stale bits would remain above it.
    for (int w = other_in_use; w < in_use; w++)
        _words[w] = 0;
    if (other_in_use < in_use)
        in_use = other_in_use;
    *_wordsInUse = (unsigned long long)in_use;
    for (int w = 0; w < in_use; w++)
        _words[w] &= other._words[w];
    _recalculateWordsInUse();
}

void VorzoPgExternalBitset::orWith(const VorzoPgExternalBitset& other)
{
    _expandTo((int)*other._wordsInUse - 1);
    int in_use = (int)*_wordsInUse;
    // No recalculation is needed, since OR clears nothing and the higher of the two top words
    // stays nonzero.
    for (int w = 0; w < in_use; w++)
        _words[w] |= other._words[w];
}

void VorzoPgExternalBitset::xorWith(const VorzoPgExternalBitset& other)
{
    _expandTo((int)*other._wordsInUse - 1);
    int in_use = (int)*_wordsInUse;
    for (int w = 0; w < in_use; w++)
        _words[w] ^= other._words[w];
    // Equal top words cancel out, so the counter may have to fall, down to 0 when both sets are
    // the same.
    _recalculateWordsInUse();
}

void VorzoPgExternalBitset::andNotWith(const VorzoPgExternalBitset& other)
{
    // Past the other set's words in use there is nothing to remove, so this set's higher words
    // stay as they are.
    int n = (int)(*_wordsInUse < *other._wordsInUse ? *_wordsInUse : *other._wordsInUse);
    for (int w = 0; w < n; w++)
        _words[w] &= ~other._words[w];
    _recalculateWordsInUse();
}

bool VorzoPgExternalBitset::intersects(const VorzoPgExternalBitset& other) const
{
    int n = (int)(*_wordsInUse < *other._wordsInUse ? *_wordsInUse : *other._wordsInUse);
    for (int w = 0; w < n; w++)
        if ((_words[w] & other._words[w]) != 0)
            return true;
    return false;
}

bool VorzoPgExternalBitset::equals(const VorzoPgExternalBitset& other) const
{
    // Counters are exact, so different ones already mean different bits. Capacities are not
    // compared: sets of 64 and 128 bits holding the same bits are equal.
    if (*_wordsInUse != *other._wordsInUse)
        return false;
    int in_use = (int)*_wordsInUse;
    for (int w = 0; w < in_use; w++)
        if (_words[w] != other._words[w])
            return false;
    return true;
}

bool VorzoPgExternalBitset::isSubsetOf(const VorzoPgExternalBitset& other) const
{
    int in_use = (int)*_wordsInUse;
    // A bit here that the other set lacks ends the test. An empty set is a subset of any other.
    for (int w = 0; w < in_use; w++)
        if ((_words[w] & ~other._words[w]) != 0)
            return false;
    return true;
}

bool VorzoPgExternalBitset::isProperSubsetOf(const VorzoPgExternalBitset& other) const
{
    if (!isSubsetOf(other))
        return false;
    // A word of the other set past this set's words in use holds a bit
    // this set lacks.
    if (*other._wordsInUse > *_wordsInUse)
        return true;
    int in_use = (int)*_wordsInUse;
    for (int w = 0; w < in_use; w++)
        if ((other._words[w] & ~_words[w]) != 0)
            return true;
    return false;
}

void VorzoPgExternalBitset::copy(const VorzoPgExternalBitset& other)
{
    // With a different number of words nothing is copied and the caller is not told. Capacities of
    // 100 and 120 bits both take two words, so that copy goes through and takes over the bit count
    // too.
    if (_wordsNumber != other._wordsNumber)
        return;
    _bitsNumber = other._bitsNumber;
    *_wordsInUse = *other._wordsInUse;
    if (_wordsNumber > 0)
        memcpy(_words, other._words, (size_t)_wordsNumber * 8);
}

void VorzoPgExternalBitset::copySubset(const VorzoPgExternalBitset& other)
{
    if (_bitsNumber == other._bitsNumber)
    {
        copy(other);
        return;
    }
    // A target with the smaller capacity is left unchanged, again without a report.
    if (_bitsNumber < other._bitsNumber)
        return;
    _expandTo((int)*other._wordsInUse - 1);
    if (other._wordsNumber > 0)
        memcpy(_words, other._words, (size_t)other._wordsNumber * 8);
}

void VorzoPgExternalBitset::bsOrBs(const VorzoPgExternalBitset& a, const VorzoPgExternalBitset& b)
{
    int n = (int)(*a._wordsInUse > *b._wordsInUse ? *a._wordsInUse : *b._wordsInUse);
    for (int w = 0; w < n; w++)
        _words[w] = a._words[w] | b._words[w];
    // Clears what the old contents had above the result. The loop's limit is the old counter, so
    // the new one is stored only afterwards.
    for (int w = n; w < (int)*_wordsInUse; w++)
        _words[w] = 0;
    *_wordsInUse = (unsigned long long)n;
}

void VorzoPgExternalBitset::bsAndBs(const VorzoPgExternalBitset& a, const VorzoPgExternalBitset& b)
{
    // The result cannot reach past a's words in use, whatever b holds there.
    int n = (int)*a._wordsInUse;
    for (int w = 0; w < n; w++)
        _words[w] = a._words[w] & b._words[w];
    for (int w = n; w < (int)*_wordsInUse; w++)
        _words[w] = 0;
    *_wordsInUse = (unsigned long long)n;
    _recalculateWordsInUse();
}

void VorzoPgExternalBitset::bsAndNotBs(const VorzoPgExternalBitset& a, const VorzoPgExternalBitset& b)
{
    int n = (int)*a._wordsInUse;
    for (int w = 0; w < n; w++)
        _words[w] = a._words[w] & ~b._words[w];
    for (int w = n; w < (int)*_wordsInUse; w++)
        _words[w] = 0;
    *_wordsInUse = (unsigned long long)n;
    // Where b covers a's top words they become zero, so n is only an upper limit for the counter.
    _recalculateWordsInUse();
}

// Takes the counter and the word address once, at construction; words the bitset starts to use
// later are not visited.
VorzoPgExternalBitset::Iterator::Iterator(const VorzoPgExternalBitset& bitset)
    : _wordsInUse((int)*bitset._wordsInUse), _words(bitset._words), _wordIndex(-1), _byteIndex(0), _listPos(0),
      _bytes(nullptr), _list(nullptr), _byteShift(0), _wordShift(0)
{
}

// Goes back to the first set bit and returns it, or -1 for an empty set; next then gives the
// following ones in ascending order.
int VorzoPgExternalBitset::Iterator::begin()
{
    byteTable();
    if (_wordsInUse == 0)
        return -1;
    _wordIndex = -1;
    _list = nullptr;
    _bytes = nullptr;
    return next();
}

int VorzoPgExternalBitset::Iterator::next()
{
    // Serves the rest of the current byte's list first. For byte 0x0A at byte 1 of word 2 the
    // shifts are 8 and 128, so the bits come out as 137 and then 139.
    if (_list != nullptr && _listPos < _list[0])
        return _list[1 + _listPos++] + _byteShift + _wordShift;
    const ByteTable& table = byteTable();
    if (_bytes != nullptr)
    {
        for (int b = _byteIndex + 1; b < 8; b++)
        {
            if (_bytes[b] != 0)
            {
                _byteIndex = b;
                _list = table.lists[_bytes[b]];
                _byteShift = b * 8;
                // The first position is returned right away, so the next call continues with the
                // second.
                _listPos = 1;
                return _list[1] + _byteShift + _wordShift;
            }
        }
    }
    for (;;)
    {
        if (++_wordIndex >= _wordsInUse)
        {
            // Forgetting the byte and its list makes further calls after the end return -1 again.
            _bytes = nullptr;
            _list = nullptr;
            return -1;
        }
        if (_words[_wordIndex] != 0)
            break;
    }
    // The bytes of a word are read in the order of their significance.
    unsigned long long word = _words[_wordIndex];
    _wordShift = _wordIndex * 64;
    _bytes = nullptr;
    for (int b = 0; b < 8; b++)
    {
        unsigned char byte = (unsigned char)(word >> (8 * b));
        if (byte != 0)
        {
            _byteIndex = b;
            _list = table.lists[byte];
            _byteShift = b * 8;
            _listPos = 1;
            _bytes = reinterpret_cast<const unsigned char*>(&_words[_wordIndex]);
            return _list[1] + _byteShift + _wordShift;
        }
    }
    return -1;
}

// Appends the positions of the byte's set bits in ascending order; what the list already holds is
// kept.
void VorzoPgExternalBitset::Iterator::_fillIndexes(unsigned char byte, Array<int>& list)
{
    for (int i = 0; i < 8; i++)
        if (byte & (1 << i))
            list.push(i);
}
