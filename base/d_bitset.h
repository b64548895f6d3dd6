// Growable bitset over 64-bit words for vertex and edge sets and bit-parallel
// set algebra.
#ifndef TARVIC_BASE_D_BITSET_H
#define TARVIC_BASE_D_BITSET_H

#include "base/array.h"

namespace tarvic
{
    // Bit i lives in word i >> 6 at position i & 63. _wordsInUse counts the
    // words up to the highest one holding a set bit, and every operation keeps
    // it exact; words at and above it are zero. Each word access goes through
    // the word array's bounds test, so a bit or operand outside the held words
    // raises ArrayError. Bits of the last word beyond the length are not
    // masked off: a single-bit set or flip accepts any bit of the held words.
    class Dbitset
    {
    public:
        Dbitset();
        explicit Dbitset(int nbits);
        ~Dbitset();

        Dbitset(const Dbitset&) = delete;
        Dbitset& operator=(const Dbitset&) = delete;

        int size() const;
        bool isEmpty() const;
        // Keeps the held words and _wordsInUse; call zeroFill after shrinking
        // a bitset that may have bits in the dropped words.
        void resize(int nbits);
        void copy(const Dbitset& other);
        // Overwrites the lowest words with the other's when this bitset is
        // longer, keeping the higher words; nothing when it is shorter.
        void copySubset(const Dbitset& other);

        void set(int i);
        void set(int i, bool value);
        void reset(int i);
        void flip(int i);
        bool get(int i) const;
        // The lowest set bit at or above from, or -1.
        int nextSetBit(int from) const;

        // Half-open ranges [from, to) within the held words.
        void set(int from, int to);
        void flip(int from, int to);
        void set();
        void flip();

        void clear();
        void zeroFill();
        int bitsNumber() const;

        // The other operand is to have the same length.
        bool intersects(const Dbitset& other) const;
        // True when this bitset has a bit that the other lacks.
        bool complements(const Dbitset& other) const;
        bool isSubsetOf(const Dbitset& other) const;
        bool isProperSubsetOf(const Dbitset& other) const;
        // Same set bits; the lengths are not compared.
        bool equals(const Dbitset& other) const;
        void andWith(const Dbitset& other);
        void orWith(const Dbitset& other);
        void xorWith(const Dbitset& other);
        void andNotWith(const Dbitset& other);

        // This bitset receives the result; either operand may be this one.
        void bsOrBs(const Dbitset& a, const Dbitset& b);
        void bsAndBs(const Dbitset& a, const Dbitset& b);
        void bsAndNotBs(const Dbitset& a, const Dbitset& b);

        // Walks the set bits in ascending order through a shared table of
        // per-byte bit lists. It reads the bitset's words through a pointer
        // and a copy of the words-in-use count taken at construction, so it
        // must not outlive a resize.
        class Iterator
        {
        public:
            explicit Iterator(const Dbitset& bitset);

            // The lowest set bit, or -1; must be called before next.
            int begin();
            // The next set bit, or -1 after the last.
            int next();

            static void _fillIndexes(unsigned char byte, Array<int>& list);

        private:
            int _nextInWord();

            int _wordsInUse;
            const unsigned long long* _words;
            int _wordIndex;
            int _byteIndex;
            int _listPos;
            const unsigned char* _bytes;
            const Array<int>* _list;
            int _byteShift;
            int _wordShift;
        };

    private:
        static unsigned long long _shiftOne(int n);
        static int _bitCount(unsigned long long word);
        static int _leastSignificantBitPosition(unsigned long long word);
        static int _wordIndex(int bit);

        void _changeRange(int from, int to, bool toggle);
        void _recalculateWordsInUse();
        void _expandTo(int wordIndex);
        void _setWordsCount(int nbits);

        int _wordsInUse;
        int _length;
        int _wordsCount;
        Array<unsigned long long> _words;
    };
}

#endif
