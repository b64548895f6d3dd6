// Gray-code enumeration with focus pointers.
#include "base/gray_codes_enumerator.h"

#include "base/bit_array.h"

using namespace tarvic;

// Steps through the codes by keeping the index of the next bit to flip in _focusPointers[0]; once
// that entry reaches n, the enumeration is done.
LOCAL_POOL_DEFINE(GrayCodesEnumerator)

// The scratch arrays come with their previous user's contents: set every
// element relied on.
GrayCodesEnumerator::GrayCodesEnumerator(int n, bool needCode)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_focusPointers), LOCAL_POOL_BIND(_code), _keepCode(needCode),
      _bitChangeIndex(-1)
{
    _focusPointers.clear_resize(n + 1);
    for (int i = 0; i <= n; i++)
        _focusPointers[i] = i;
    if (_keepCode)
    {
        _code.clear_resize(bitGetSize(n));
        _code.zerofill();
    }
}

void GrayCodesEnumerator::next()
{
    int n = _focusPointers.size() - 1;
    if (n == 0)
    {
        _bitChangeIndex = -2;
        return;
    }
    int j = _focusPointers[0];
    _bitChangeIndex = j;
    if (j == n)
    {
        _bitChangeIndex = -2;
        return;
    }
    // Entry 0 is reset before the copy, which must overwrite it when j is 0. For n = 2 the entries
    // go 0,1,2 to 1,1,2 to 0,2,2 to 2,1,2, flipping bits 0, 1, 0; the fourth call finds j == n.
    _focusPointers[0] = 0;
    _focusPointers[j] = _focusPointers[j + 1];
    _focusPointers[j + 1] = j + 1;
    if (_keepCode)
        bitFlipBit(_code.ptr(), j);
}

bool GrayCodesEnumerator::isDone() const
{
    return _bitChangeIndex == -2;
}

int GrayCodesEnumerator::getBitChangeIndex() const
{
    return _bitChangeIndex;
}

const unsigned char* GrayCodesEnumerator::getCode() const
{
    return _code.ptr();
}
