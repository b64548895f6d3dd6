// Variable-length byte chunks kept back to back in one growable buffer, with
// their boundaries beside it.
#ifndef TARVIC_BASE_CHUNK_STORAGE_H
#define TARVIC_BASE_CHUNK_STORAGE_H

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{
    // A pointer returned by add or get stays valid only until the next add,
    // which may move the bytes; indices and sizes stay valid.
    class ChunkStorage
    {
    public:
        ChunkStorage();

        void clear();

        // Appends a chunk of size bytes, contents not set, and returns its
        // first byte for the caller to fill.
        unsigned char* add(int size);
        void add(const unsigned char* bytes, int size);
        // The array's bytes, no terminator added.
        void add(const Array<char>& text);
        // The text with its terminating NUL.
        void add(const char* text);

        // First byte of chunk i; get(count()) is the address just past the
        // last chunk.
        unsigned char* get(int i);
        int getSize(int i) const;
        int count() const;

        // Removes the last chunk.
        void pop();

        TARVIC_DECLARE_ERROR(Error, Exception, "chunk storage");

    private:
        Array<unsigned char> _data;
        Array<int> _offsets;
    };
}

#endif
