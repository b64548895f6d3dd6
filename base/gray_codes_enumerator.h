// Visits all 2^n codes of n bits in binary reflected Gray-code order,
// reporting the one bit each step changes.
#ifndef TARVIC_BASE_GRAY_CODES_ENUMERATOR_H
#define TARVIC_BASE_GRAY_CODES_ENUMERATOR_H

#include "base/array.h"
#include "base/local_variables_pool.h"

namespace tarvic
{
    // Loopless enumeration with focus pointers: constant work per step. The
    // caller uses the all-zero initial code, then calls next() until
    // isDone(); after each step getBitChangeIndex() names the changed bit.
    class GrayCodesEnumerator
    {
    public:
        GrayCodesEnumerator(int n, bool needCode);

        void next();
        bool isDone() const;
        // -1 before the first step, -2 once the enumeration is done.
        int getBitChangeIndex() const;
        // The current code as a bit array; meaningful only with needCode.
        const unsigned char* getCode() const;

    private:
        LOCAL_POOL_DECLARE();

        Array<int>& _focusPointers;
        Array<unsigned char>& _code;
        bool _keepCode;
        int _bitChangeIndex;
    };
} // namespace tarvic

#endif
