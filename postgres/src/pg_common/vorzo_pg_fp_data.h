// VorzoPgFpData: the prepared index record of one structure (row id, set
// fingerprint bits, bit count, compact and coordinates records), also the
// holder of a query fingerprint's set bits. Calls no server function.
#pragma once

#include <cstdint>

#include "base/array.h"

class VorzoPgFpData
{
public:
    VorzoPgFpData();
    virtual ~VorzoPgFpData();

    VorzoPgFpData(const VorzoPgFpData&) = delete;
    VorzoPgFpData& operator=(const VorzoPgFpData&) = delete;

    // The 6 bytes of a server tuple id.
    void setTidItem(const void* tid);
    const uint16_t* getTidItem() const
    {
        return _tid;
    }

    // The numbers of the set bits among the first bits of bytes (bit i is
    // bit i mod 8 of byte i / 8), ascending.
    void setFingerPrints(const char* bytes, int bits);
    void setCmf(const char* data, int len);
    void setXyz(const char* data, int len);
    tarvic::Array<char>& getCmfBuf()
    {
        return _cmf;
    }
    tarvic::Array<char>& getXyzBuf()
    {
        return _xyz;
    }

    void setBitsCount(unsigned short count)
    {
        _bitsCount = count;
    }
    unsigned short getBitsCount() const
    {
        return _bitsCount;
    }
    void setSectionIdx(int section)
    {
        _sectionIdx = section;
    }
    int getSectionIdx() const
    {
        return _sectionIdx;
    }
    void setStructureIdx(int position)
    {
        _structureIdx = position;
    }
    int getStructureIdx() const
    {
        return _structureIdx;
    }

    // for (i = bitBegin(); i != bitEnd(); i = bitNext(i)) getBit(i)
    virtual int bitBegin() const
    {
        return 0;
    }
    virtual int bitEnd() const
    {
        return _bits.size();
    }
    virtual int bitNext(int i) const
    {
        return i + 1;
    }
    virtual int getBit(int i) const
    {
        return _bits[i];
    }

private:
    uint16_t _tid[3];
    int _sectionIdx;
    int _structureIdx;
    unsigned short _bitsCount;
    tarvic::Array<char> _cmf;
    tarvic::Array<char> _xyz;
    tarvic::Array<int> _bits;
};
