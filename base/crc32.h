// CRC-32 (reflected, polynomial 0x04C11DB7) of byte strings, used as a hash
// of text labels.
#ifndef TARVIC_BASE_CRC32_H
#define TARVIC_BASE_CRC32_H

namespace tarvic
{
    // The low `bits` bits of value in reverse order; higher bits are dropped.
    constexpr unsigned int _Reflect(unsigned int value, char bits)
    {
        unsigned int result = 0;

        for (int k = 1; k <= bits; k++)
        {
            if (value & 1)
                result |= 1u << (bits - k);
            value >>= 1;
        }
        return result;
    }

    class CRC32
    {
    public:
        // The table is built by a constant expression, so the one global
        // instance is initialized before any dynamic initializer runs and
        // its construction cannot fail.
        constexpr CRC32() : _table{}
        {
            for (unsigned int i = 0; i < 256; i++)
            {
                unsigned int t = _Reflect(i, 8) << 24;

                for (int k = 0; k < 8; k++)
                    t = (t & 0x80000000u) ? (t << 1) ^ 0x04C11DB7u : (t << 1);
                _table[i] = _Reflect(t, 32);
            }
        }

        virtual ~CRC32();

        // Checksum of the bytes of s before its terminating NUL.
        static unsigned int get(const char* s);
        // Checksum of the len bytes at buf (no bytes when len <= 0).
        static unsigned int get(const char* buf, int len);

    private:
        unsigned int _table[256];
    };
}

// The process-wide instance whose table the checksum functions read.
extern tarvic::CRC32 _crc;

#endif
