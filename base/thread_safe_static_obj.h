// Lazily built holder of a function-static object, safe to reach first from
// several threads, and the process-wide lock that serialises the building.
#ifndef TARVIC_BASE_THREAD_SAFE_STATIC_OBJ_H
#define TARVIC_BASE_THREAD_SAFE_STATIC_OBJ_H

#include <atomic>
#include <new>

#include "base/os_sync.h"

namespace tarvic
{

    // The single lock under which every ThreadSafeStaticObj is built.
    OsLock& osStaticObjConstructionLock();

    // Holder of one T, built in its own storage on first access. It has no
    // constructor on purpose: it lives only in static storage, whose zero
    // bytes mean "not built", so it is valid before any static constructor
    // has run, whatever the order of static construction. A constructor of T
    // that throws leaves the holder unbuilt; the next access tries again.
    template <typename T> class ThreadSafeStaticObj
    {
    public:
        ~ThreadSafeStaticObj()
        {
            if (_built.load(std::memory_order_acquire))
            {
                _obj->~T();
                _obj = nullptr;
                _built.store(false, std::memory_order_release);
            }
        }

        T* ptr()
        {
            return _ptr();
        }
        T* operator->()
        {
            return _ptr();
        }
        T& ref()
        {
            return *_ptr();
        }

        T* _ptr()
        {
            _ensureInitialized();
            return _obj;
        }

        void _ensureInitialized()
        {
            // The flag is written last with release ordering, so a reader
            // that sees it set sees the finished object.
            if (_built.load(std::memory_order_acquire))
                return;
            OsLocker locker(osStaticObjConstructionLock());
            if (!_built.load(std::memory_order_relaxed))
            {
                T* obj = ::new (static_cast<void*>(_storage)) T();
                _obj = obj;
                _built.store(true, std::memory_order_release);
            }
        }

        T* _obj;
        alignas(T) unsigned char _storage[sizeof(T)];
        std::atomic<bool> _built;
    };

} // namespace tarvic

#endif
