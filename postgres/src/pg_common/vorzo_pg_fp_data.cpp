// VorzoPgFpData: the prepared record's fields.
#include "pg_common/vorzo_pg_fp_data.h"

#include <cstring>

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
    for (int i = 0; i < bits; i++)
        if (((unsigned char)bytes[i / 8] >> (i % 8)) & 1)
            _bits.push(i);
}

void VorzoPgFpData::setCmf(const char* data, int len)
{
    _cmf.copy(data, len);
}

void VorzoPgFpData::setXyz(const char* data, int len)
{
    _xyz.copy(data, len);
}
