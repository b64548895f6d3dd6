// Dynamic bitset over 64-bit words and its iterator over the set bits.
#include "base/d_bitset.h"

#include <cstring>

#include "base/obj_array.h"

using namespace tarvic;

namespace
{
    // List b holds, ascending, the positions of the bits set in the byte b.
    ObjArray<Array<int>> all_indexes;

    // Pushing in ascending b puts each list at the index equal to its byte value, which is how
    // _nextInWord looks it up.
    void fillAllIndexes()
    {
        try
        {
            for (int b = 0; b < 256; b++)
                Dbitset::Iterator::_fillIndexes((unsigned char)b, all_indexes.push());
        }
        catch (...)
        {
            // Without this a retry would append after the leftovers, and byte values would no
            // longer match list positions.
            all_indexes.clear();
            throw;
        }
    }

    // Fills the table exactly once, also when several threads start
    // iterating at the same time; a failed fill is retried by the next call.
    void ensureAllIndexes()
    {
        // The guarded initialization of a local static makes concurrent callers wait; when it
        // throws, the variable stays uninitialized, which is what allows the retry.
        static const bool filled = (fillAllIndexes(), true);
        (void)filled;
    }

    // The table is normally filled while the library loads. A failure there
    // (out of memory) must not escape a static initializer; begin then fills
    // it, and reports the failure to its caller.
    struct AllIndexesInitializer
    {
        // all_indexes is defined earlier in this file, so it is already constructed here.
        AllIndexesInitializer()
        {
            try
            {
                ensureAllIndexes();
            }
            catch (...)
            {
            }
        }
    } all_indexes_initializer;
}

Dbitset::Dbitset() : Dbitset(64)
{
}

Dbitset::Dbitset(int nbits) : _wordsInUse(0), _length(0), _wordsCount(0)
{
    // Sets _wordsCount, which the next line needs; zeroing the words then makes the starting
    // _wordsInUse of 0 true.
    _setWordsCount(nbits);
    _words.resize(_wordsCount);
    _words.zerofill();
}

Dbitset::~Dbitset()
{
}

void Dbitset::_setWordsCount(int nbits)
{
    _length = nbits;
    // Rounds up to whole words: 64 bits give (63 >> 6) + 1 = 1 word, 65 give 2, and 0 bits give -1
    // + 1 = 0.
    _wordsCount = _wordIndex(nbits - 1) + 1;
}

int Dbitset::_wordIndex(int bit)
{
    return bit >> 6;
}

// 2 to the power n modulo 2 to the power 64: a shift by 64 or more gives 0,
// which a single shift on the processor would not.
unsigned long long Dbitset::_shiftOne(int n)
{
    unsigned long long result = 1;

    // For n = 64 one round leaves n = 1, so the final shift pushes the bit out and gives 0;
    // _changeRange subtracts 1 from that to get a full mask.
    while (n > 63)
    {
        result <<= 63;
        n -= 63;
    }
    return result << n;
}

int Dbitset::_bitCount(unsigned long long word)
{
    word = (word & 0x5555555555555555ULL) + ((word >> 1) & 0x5555555555555555ULL);
    word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    // Folds the eight byte counts into the lowest byte. The total is at most 64, so 7 bits hold
    // it, and the mask drops the partial sums left above.
    word += word >> 8;
    word += word >> 16;
    word += word >> 32;
    return (int)(word & 0x7F);
}

int Dbitset::_leastSignificantBitPosition(unsigned long long word)
{
    if (word == 0)
        return -1;

    // Halving search from the top position. For word 8 the position goes 63, 31, 15, 7, 3; at half
    // 2 the low bits are empty, so the word shifts down to 2 and the answer stays 3.
    int pos = 63;
    for (int half = 32; half >= 2; half /= 2)
    {
        if (word & ((1ULL << half) - 1))
            pos -= half;
        else
            word >>= half;
    }
    if (word & 1)
        pos -= 1;
    return pos;
}

void Dbitset::_recalculateWordsInUse()
{
    // Scans from the last held word, not from the old count, so it can raise the count as well as
    // lower it.
    int i = _wordsCount - 1;
    while (i >= 0 && _words[i] == 0)
        i--;
    _wordsInUse = i + 1;
}

void Dbitset::_expandTo(int wordIndex)
{
    if (_wordsInUse < wordIndex + 1)
        _wordsInUse = wordIndex + 1;
}

int Dbitset::size() const
{
    return _length;
}

bool Dbitset::isEmpty() const
{
    return _wordsInUse == 0;
}

void Dbitset::resize(int nbits)
{
    int oldCount = _wordsCount;
    int newCount = _wordIndex(nbits - 1) + 1;

    _words.resize(newCount);
    // Growing from 64 to 130 bits goes from 1 word to 3; words 1 and 2 are zeroed to keep the rule
    // that words above _wordsInUse are zero.
    for (int i = oldCount; i < newCount; i++)
        _words[i] = 0;
    _setWordsCount(nbits);
}

void Dbitset::copy(const Dbitset& other)
{
    if (_wordsCount != other._wordsCount)
        _words.resize(other._wordsCount);
    _length = other._length;
    _wordsCount = other._wordsCount;
    _wordsInUse = other._wordsInUse;
    // Copies the zero words too, so old bits of this bitset above the new _wordsInUse cannot
    // survive.
    if (_wordsCount > 0)
        memcpy(_words.ptr(), other._words.ptr(), sizeof(unsigned long long) * _wordsCount);
}

void Dbitset::copySubset(const Dbitset& other)
{
    if (_length == other._length)
    {
        copy(other);
        return;
    }
    if (_length < other._length)
        return;
    for (int i = 0; i < other._wordsCount; i++)
        _words[i] = other._words[i];
    _recalculateWordsInUse();
}

void Dbitset::set(int i)
{
    int w = _wordIndex(i);
    // The bounds test happens here, before the count is raised, so a rejected bit leaves
    // _wordsInUse as it was.
    _words[w] |= 1ULL << (i & 63);
    _expandTo(w);
}

void Dbitset::set(int i, bool value)
{
    if (value)
        set(i);
    else
        reset(i);
}

void Dbitset::reset(int i)
{
    int w = _wordIndex(i);
    // Words from _wordsInUse up are zero already; a bit past the held words is therefore ignored
    // and raises no error.
    if (w >= _wordsInUse)
        return;
    _words[w] &= ~(1ULL << (i & 63));
    _recalculateWordsInUse();
}

void Dbitset::flip(int i)
{
    int w = _wordIndex(i);
    _words[w] ^= 1ULL << (i & 63);
    _expandTo(w);
    // The flip may have cleared the last bit of the top word, so the count has to be able to drop
    // again.
    _recalculateWordsInUse();
}

bool Dbitset::get(int i) const
{
    int w = _wordIndex(i);
    if (w >= _wordsInUse)
        return false;
    return (_words[w] & (1ULL << (i & 63))) != 0;
}

int Dbitset::nextSetBit(int from) const
{
    int w = _wordIndex(from);
    if (w >= _wordsInUse)
        return -1;

    // Drops the bits below from in the first word only: for from = 70 that is word 1 without its
    // lowest 6 bits.
    unsigned long long word = _words[w] & (~0ULL << (from & 63));
    while (word == 0)
    {
        if (++w == _wordsInUse)
            return -1;
        word = _words[w];
    }
    return w * 64 + _leastSignificantBitPosition(word);
}

// Sets or toggles the bits of [from, to): the first and last words take
// their masks, the words between become all ones or are inverted.
void Dbitset::_changeRange(int from, int to, bool toggle)
{
    int first = _wordIndex(from);
    int last = _wordIndex(to - 1);
    // For [60, 130) the first mask covers bits 60 to 63 of word 0, word 1 is taken whole, and the
    // last mask is 2^2 - 1, bits 128 and 129.
    unsigned long long firstMask = ~0ULL << (from - first * 64);
    unsigned long long lastMask = _shiftOne(to - last * 64) - 1;
    auto apply = [&](int w, unsigned long long mask) {
        if (toggle)
            _words[w] ^= mask;
        else
            _words[w] |= mask;
    };

    // Both masks must be combined when one word holds the range: [3, 6) gives bits 3 to 5, while
    // toggling with each mask in turn would flip the wrong bits.
    if (first == last)
    {
        apply(first, firstMask & lastMask);
        return;
    }
    apply(first, firstMask);
    for (int i = first + 1; i < last; i++)
        apply(i, ~0ULL);
    apply(last, lastMask);
}

void Dbitset::set(int from, int to)
{
    // An empty range must stop here, because _changeRange takes to - 1 as the last bit and relies
    // on from < to.
    if (from >= to)
        return;
    _changeRange(from, to, false);
    _recalculateWordsInUse();
}

void Dbitset::flip(int from, int to)
{
    if (from >= to)
        return;
    _changeRange(from, to, true);
    _expandTo(_wordIndex(to - 1));
    _recalculateWordsInUse();
}

void Dbitset::set()
{
    set(0, _length);
}

void Dbitset::flip()
{
    flip(0, _length);
}

void Dbitset::clear()
{
    // Only the words in use need zeroing, so the cost follows the highest set bit, not the length.
    while (_wordsInUse > 0)
    {
        _words[_wordsInUse - 1] = 0;
        _wordsInUse--;
    }
}

void Dbitset::zeroFill()
{
    // Clears the whole array without relying on _wordsInUse, which resize may have left above the
    // word count.
    _words.zerofill();
    _recalculateWordsInUse();
}

int Dbitset::bitsNumber() const
{
    int count = 0;
    for (int i = 0; i < _wordsInUse; i++)
        count += _bitCount(_words[i]);
    return count;
}

bool Dbitset::intersects(const Dbitset& other) const
{
    // Above the smaller count one operand has only zero words, so no common bit can lie there.
    int n = _wordsInUse < other._wordsInUse ? _wordsInUse : other._wordsInUse;
    for (int i = n - 1; i >= 0; i--)
        if (_words[i] & other._words[i])
            return true;
    return false;
}

bool Dbitset::complements(const Dbitset& other) const
{
    // Once this loop passes, the words in use here lie within the other's, so the second loop can
    // compare word by word.
    for (int i = other._wordsInUse; i < _wordsInUse; i++)
        if (_words[i] != 0)
            return true;
    for (int i = _wordsInUse - 1; i >= 0; i--)
        if (_words[i] & ~other._words[i])
            return true;
    return false;
}

bool Dbitset::isSubsetOf(const Dbitset& other) const
{
    for (int i = 0; i < _wordsInUse; i++)
        if (_words[i] & ~other._words[i])
            return false;
    return true;
}

bool Dbitset::isProperSubsetOf(const Dbitset& other) const
{
    bool proper = false;
    for (int i = 0; i < _wordsInUse; i++)
    {
        if (_words[i] & ~other._words[i])
            return false;
        if (other._words[i] & ~_words[i])
            proper = true;
    }
    return proper;
}

bool Dbitset::equals(const Dbitset& other) const
{
    if (_wordsInUse != other._wordsInUse)
        return false;
    for (int i = 0; i < _wordsInUse; i++)
        if (_words[i] != other._words[i])
            return false;
    return true;
}

void Dbitset::andWith(const Dbitset& other)
{
    // Zeroes each word as the count drops past it, keeping the words above the count zero.
    while (_wordsInUse > other._wordsInUse)
        _words[--_wordsInUse] = 0;
    for (int i = 0; i < _wordsInUse; i++)
        _words[i] &= other._words[i];
    _recalculateWordsInUse();
}

void Dbitset::orWith(const Dbitset& other)
{
    // An OR cannot clear a top word, so the larger of the two counts is already exact and no scan
    // follows.
    if (_wordsInUse < other._wordsInUse)
        _wordsInUse = other._wordsInUse;
    for (int i = 0; i < _wordsInUse; i++)
        _words[i] |= other._words[i];
}

void Dbitset::xorWith(const Dbitset& other)
{
    int n = _wordsInUse > other._wordsInUse ? _wordsInUse : other._wordsInUse;
    for (int i = 0; i < n; i++)
        _words[i] ^= other._words[i];
    // Equal top words cancel to zero, so the count may have to drop.
    _recalculateWordsInUse();
}

void Dbitset::andNotWith(const Dbitset& other)
{
    int n = _wordsInUse < other._wordsInUse ? _wordsInUse : other._wordsInUse;
    for (int i = n - 1; i >= 0; i--)
        _words[i] &= ~other._words[i];
    _recalculateWordsInUse();
}

void Dbitset::bsOrBs(const Dbitset& a, const Dbitset& b)
{
    // The old count is kept because words from n up to it still hold this bitset's former bits and
    // must be zeroed.
    int former = _wordsInUse;
    int n = a._wordsInUse > b._wordsInUse ? a._wordsInUse : b._wordsInUse;

    for (int k = 0; k < n; k++)
        _words[k] = a._words[k] | b._words[k];
    for (int k = n; k < former; k++)
        _words[k] = 0;
    _wordsInUse = n;
}

void Dbitset::bsAndBs(const Dbitset& a, const Dbitset& b)
{
    int former = _wordsInUse;
    // The count of a bounds the result, since an AND has no bits where a has none.
    int n = a._wordsInUse;

    for (int k = 0; k < n; k++)
        _words[k] = a._words[k] & b._words[k];
    for (int k = n; k < former; k++)
        _words[k] = 0;
    _recalculateWordsInUse();
}

void Dbitset::bsAndNotBs(const Dbitset& a, const Dbitset& b)
{
    int former = _wordsInUse;
    int n = a._wordsInUse;

    for (int k = 0; k < n; k++)
        _words[k] = a._words[k] & ~b._words[k];
    for (int k = n; k < former; k++)
        _words[k] = 0;
    _recalculateWordsInUse();
}

Dbitset::Iterator::Iterator(const Dbitset& bitset)
    : _wordsInUse(bitset._wordsInUse),
      _words(bitset._words.ptr()),
      _wordIndex(0),
      _byteIndex(-1),
      _listPos(-1),
      _bytes(nullptr),
      _list(nullptr),
      _byteShift(0),
      _wordShift(0)
{
}

void Dbitset::Iterator::_fillIndexes(unsigned char byte, Array<int>& list)
{
    // Byte 0x0A yields the list 1, 3; the list is appended to, so it must arrive empty.
    for (int pos = 0; pos < 8; pos++)
        if (byte & (1 << pos))
            list.push(pos);
}

int Dbitset::Iterator::begin()
{
    ensureAllIndexes();
    if (_wordsInUse == 0)
        return -1;
    // next advances the index before reading, so -1 makes word 0 the first one examined.
    _wordIndex = -1;
    _byteIndex = -1;
    _listPos = -1;
    _bytes = nullptr;
    _list = nullptr;
    return next();
}

// Steps to the next non-zero byte of the current word and returns its lowest
// bit, or -1 when the word has no more set bits.
int Dbitset::Iterator::_nextInWord()
{
    unsigned long long word;
    // Taking the bytes by shifting the word's value keeps them in ascending bit order whatever the
    // machine's byte order.
    memcpy(&word, _bytes, sizeof(word));

    while (++_byteIndex < 8)
    {
        unsigned char byte = (unsigned char)(word >> (8 * _byteIndex));
        if (byte != 0)
        {
            _list = &all_indexes[byte];
            _listPos = 0;
            _byteShift = 8 * _byteIndex;
            // Bit 3 of byte 2 in word 1 gives 3 + 16 + 64 = 83.
            return _list->at(0) + _byteShift + _wordShift;
        }
    }
    _bytes = nullptr;
    return -1;
}

int Dbitset::Iterator::next()
{
    // Works outwards: the rest of the current byte's list, the rest of the word, then the next
    // non-zero word. The list is fixed when its byte is reached, so later changes to that byte go
    // unseen.
    if (_list != nullptr)
    {
        if (++_listPos < _list->size())
            return _list->at(_listPos) + _byteShift + _wordShift;
        _list = nullptr;
    }
    if (_bytes != nullptr)
    {
        int bit = _nextInWord();
        if (bit >= 0)
            return bit;
    }
    while (++_wordIndex < _wordsInUse)
    {
        if (_words[_wordIndex] == 0)
            continue;
        _bytes = (const unsigned char*)(_words + _wordIndex);
        _byteIndex = -1;
        _wordShift = 64 * _wordIndex;
        // The word is non-zero, so this returns a bit unless the word is changed meanwhile.
        return _nextInWord();
    }
    return -1;
}
