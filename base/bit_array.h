/* Bit arrays in plain byte buffers: bit i lives in byte i / 8 at position
 * i % 8, least significant bit first. The functions have C linkage so that
 * plain C code can call them; they keep no state, allocate nothing and raise
 * no errors. Buffers need no alignment, and no function reads a byte beyond
 * the size it is given. */
#ifndef TARVIC_BASE_BIT_ARRAY_H
#define TARVIC_BASE_BIT_ARRAY_H

#ifdef __cplusplus
extern "C" {
#endif

/* Single bits and sizes. */
int bitGetBit(const unsigned char* bitarray, int bitno);
void bitSetBit(unsigned char* bitarray, int bitno, int value);
void bitFlipBit(unsigned char* bitarray, int bitno);
/* Bytes taken by an array of nbits bits. */
int bitGetSize(int nbits);

/* Comparisons; results are 1 or 0. */
/* The first nbits bits of a and b are equal. */
int bitTestEquality(const unsigned char* a, const unsigned char* b, int nbits);
/* Bit i of a equals bit bOffset + i of b for every i below nbits. */
int bitTestEquality_Array(const unsigned char* a, const unsigned char* b, int bOffset, int nbits);
/* The first nbits bits of a AND mask and b AND mask are equal. */
int bitTestEqualityByMask(const unsigned char* a, const unsigned char* b, const unsigned char* mask,
                          int nbits);
/* Every bit set in a is set in b. */
int bitTestOnes(const unsigned char* a, const unsigned char* b, int nbytes);
int bitIsAllZero(const unsigned char* bitarray, int nbytes);

/* Buffer algebra; the first buffer receives the result. */
void bitAnd(unsigned char* dst, const unsigned char* src, int nbytes);
void bitOr(unsigned char* dst, const unsigned char* src, int nbytes);
/* out = a AND NOT (b XOR c) over every byte that holds one of the nbits
 * bits, the partial last byte whole; returns 1. */
int bitGetAandBxorNotC(const unsigned char* a, const unsigned char* b, const unsigned char* c,
                       unsigned char* out, int nbits);

/* Counts. */
int bitGetOnesCountByte(unsigned char value);
int bitGetOnesCountDword(unsigned int value);
int bitGetOnesCountQword(unsigned long long value);
int bitGetOnesCount(const unsigned char* bitarray, int nbytes);
/* 1-based position of the highest set bit; 0 for 0. */
int bitGetOneHOIndex(unsigned char value);
/* 0-based position of the lowest set bit; 8 for 0. */
int bitGetOneLOIndex(unsigned char value);
/* Number of significant bits of value; 0 for 0. */
int bitLog2Dword(unsigned int value);
/* Set bits of a AND b, a AND NOT b, a XOR b, a OR b over nbytes bytes. */
int bitCommonOnes(const unsigned char* a, const unsigned char* b, int nbytes);
int bitUniqueOnes(const unsigned char* a, const unsigned char* b, int nbytes);
int bitDifferentOnes(const unsigned char* a, const unsigned char* b, int nbytes);
int bitUnionOnes(const unsigned char* a, const unsigned char* b, int nbytes);
/* Bit positions where a and b agree over nbytes bytes. */
int bitIdecticalBits(const unsigned char* a, const unsigned char* b, int nbytes);

#ifdef __cplusplus
}
#endif

#endif
