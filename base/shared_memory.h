// A named System V shared-memory segment with a key file in /tmp.
#ifndef TARVIC_BASE_SHARED_MEMORY_H
#define TARVIC_BASE_SHARED_MEMORY_H

#include "base/exception.h"

namespace tarvic
{
    // Attaches the segment named `name` (letters, digits, "_", "-" and ".",
    // not starting with "."), creating it zero-filled unless no_create is
    // true. With no_create and no segment of that name, nothing is attached
    // and ptr() is null. The key file and the segment are private to the
    // effective user (mode 0600); both are removed at the last detach.
    class SharedMemory
    {
    public:
        TARVIC_DECLARE_ERROR(Error, Exception, "shared memory");

        SharedMemory(const char* name, int size, bool no_create);
        virtual ~SharedMemory();
        SharedMemory(const SharedMemory&) = delete;
        SharedMemory& operator=(const SharedMemory&) = delete;

        void* ptr()
        {
            return _pointer;
        }
        bool wasFirst() const
        {
            return _was_first;
        }

    private:
        static void _checkName(const char* name);
        int _keyFromFile();

        bool _was_first;
        char _id[1024];
        void* _pointer;
        int _shm_id;
        char _filename[1024];
    };
} // namespace tarvic

#endif
