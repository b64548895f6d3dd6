// CRC-32 checksums through the table of the process-wide instance.
#include "base/crc32.h"

using namespace tarvic;

CRC32 _crc;

CRC32::~CRC32()
{
}

// An empty string gives 0, since the final inversion cancels the all-ones start; s must not be
// null.
unsigned int CRC32::get(const char* s)
{
    unsigned int crc = 0xFFFFFFFFu;

    for (const unsigned char* p = (const unsigned char*)s; *p != 0; p++)
        crc = (crc >> 8) ^ _crc._table[(crc ^ *p) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

unsigned int CRC32::get(const char* buf, int len)
{
    const unsigned char* p = (const unsigned char*)buf;
    // Starting from all ones makes leading zero bytes change the checksum; NUL bytes inside the
    // buffer are counted.
    unsigned int crc = 0xFFFFFFFFu;

    for (int i = 0; i < len; i++)
        crc = (crc >> 8) ^ _crc._table[(crc ^ p[i]) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}
