// VorzoPgFpData: the prepared record's fields.
#include "pg_common/vorzo_pg_fp_data.h"

#include <cstring>

// Turns a raw fingerprint into an ascending list of set bit numbers, which readers walk from
// bitBegin() to bitEnd(), and keeps the row id and the two record buffers beside it. An index of
// -1 marks a record that has no section or position yet.
VorzoPgFpData::VorzoPgFpData() : _sectionIdx(-1), _structureIdx(-1), _bitsCount(0)
{
    memset(_tid, 0, sizeof(_tid));
}

VorzoPgFpData::~VorzoPgFpData()
{
}

void VorzoPgFpData::setTidItem(const void* tid)
{
    memcpy(_tid, tid, sizeof(_tid));
}

void VorzoPgFpData::setFingerPrints(const char* bytes, int bits)
{
    _bits.clear();
    if (bits <= 0)
        return;
    // Byte by byte, skipping empty bytes: a fingerprint is mostly zeros.
    int full = bits / 8;
    int count = 0;
    for (int k = 0; k < full; k++)
        count += __builtin_popcount((unsigned char)bytes[k]);
    // With bits = 10, full is 1 and the mask is 3, so two bits of byte 1 count and the rest are
    // ignored.
    if (bits % 8 != 0)
        count += __builtin_popcount((unsigned char)bytes[full] & ((1u << (bits % 8)) - 1));
    // The size must be exact: the loop below writes through a raw pointer and masks the last byte
    // the same way.
    _bits.clear_resize(count);
    int* out = _bits.ptr();
    for (int k = 0; k * 8 < bits; k++)
    {
        unsigned int byte = (unsigned char)bytes[k];
        if (k == full)
            byte &= (1u << (bits % 8)) - 1;
        while (byte != 0)
        {
            *out++ = k * 8 + __builtin_ctz(byte);
            byte &= byte - 1;
        }
    }
}

void VorzoPgFpData::setCmf(const char* data, int len)
{
    _cmf.copy(data, len);
}

void VorzoPgFpData::setXyz(const char* data, int len)
{
    _xyz.copy(data, len);
}
