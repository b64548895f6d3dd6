// VorzoPgExternalBitset: the index's bitset of 64-bit words, either owned or
// lying in the data of a locked index page, so that a bitset page is read,
// tested and changed in place. Calls no server function.
#pragma once

#include <cstdint>

#include "base/array.h"

class VorzoPgExternalBitset
{
public:
    // 64 bits, all clear.
    VorzoPgExternalBitset();
    explicit VorzoPgExternalBitset(int bits);
    virtual ~VorzoPgExternalBitset();

    // The counter pointer of an owned bitset points into the object itself:
    // a copy would share or lose it.
    VorzoPgExternalBitset(const VorzoPgExternalBitset&) = delete;
    VorzoPgExternalBitset& operator=(const VorzoPgExternalBitset&) = delete;

    // The stored form: bit count (64-bit), words in use (64-bit), then the
    // words. The address stays valid until the next serialize.
    const unsigned long long* serialize(int& size);
    // Takes the bit count from data. With external the bitset then works on
    // data's counter and words in place; otherwise it copies them. The
    // caller checks that data holds what its bit count announces.
    void deserialize(void* data, int size, bool external);

    void set(int bit);
    void reset(int bit);
    void set(int bit, bool value);
    bool get(int bit) const;
    void flip(int bit);
    void set(int from, int to);
    void set();
    void flip(int from, int to);
    void flip();
    void clear();
    void zeroFill();

    int nextSetBit(int from) const;
    int begin() const
    {
        return nextSetBit(0);
    }
    int next(int bit) const
    {
        return nextSetBit(bit + 1);
    }
    int end() const
    {
        return -1;
    }
    bool hasBits() const
    {
        return *_wordsInUse != 0;
    }
    int bitsNumber() const;

    void andWith(const VorzoPgExternalBitset& other);
    void orWith(const VorzoPgExternalBitset& other);
    void xorWith(const VorzoPgExternalBitset& other);
    void andNotWith(const VorzoPgExternalBitset& other);
    bool intersects(const VorzoPgExternalBitset& other) const;
    bool equals(const VorzoPgExternalBitset& other) const;
    bool isSubsetOf(const VorzoPgExternalBitset& other) const;
    bool isProperSubsetOf(const VorzoPgExternalBitset& other) const;
    void copy(const VorzoPgExternalBitset& other);
    void copySubset(const VorzoPgExternalBitset& other);
    void bsOrBs(const VorzoPgExternalBitset& a, const VorzoPgExternalBitset& b);
    void bsAndBs(const VorzoPgExternalBitset& a, const VorzoPgExternalBitset& b);
    void bsAndNotBs(const VorzoPgExternalBitset& a, const VorzoPgExternalBitset& b);

    int bitsCount() const
    {
        return _bitsNumber;
    }
    int wordsCount() const
    {
        return _wordsNumber;
    }
    int wordsInUse() const
    {
        return (int)*_wordsInUse;
    }

    static int _bitCount(unsigned long long word);
    static int _leastSignificantBitPosition(unsigned long long word);

    // Walks the set bits through a table of the bit positions of each byte
    // value.
    class Iterator
    {
    public:
        explicit Iterator(const VorzoPgExternalBitset& bitset);
        int begin();
        int next();

        static void _fillIndexes(unsigned char byte, tarvic::Array<int>& list);

    private:
        int _wordsInUse;
        const unsigned long long* _words;
        int _wordIndex;
        int _byteIndex;
        int _listPos;
        const unsigned char* _bytes;
        const unsigned char* _list; // count, then positions
        int _byteShift;
        int _wordShift;
    };

private:
    static int _wordIndex(int bit)
    {
        return bit >> 6;
    }
    void _init(int bits);
    void _recalculateWordsInUse();
    void _expandTo(int word);
    void _changeRange(int from, int to, bool toggle);

    unsigned long long* _wordsInUse;
    unsigned long long _ownWordsInUse;
    int _bitsNumber;
    int _wordsNumber;
    unsigned long long* _words;
    tarvic::Array<unsigned long long> _ownWords;
    tarvic::Array<unsigned long long> _serializeBuffer;
};
