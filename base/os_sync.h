// Locks, counting semaphores and the two-party message slot over the OS layer.
#ifndef TARVIC_BASE_OS_SYNC_H
#define TARVIC_BASE_OS_SYNC_H

#include "base/os_layer.h"

namespace tarvic
{

    // A plain, non-recursive mutex.
    class OsLock
    {
    public:
        OsLock();
        ~OsLock();
        OsLock(const OsLock&) = delete;
        OsLock& operator=(const OsLock&) = delete;

        void Lock();
        void Unlock();

    private:
        os_mutex _mutex;
    };

    // Scope guard of a lock. The false form is built from a reference and
    // always locks; the true form is built from a pointer that may be null,
    // in which case it neither locks nor unlocks.
    template <typename Lock, bool MayBeAbsent> class OsLockerT;

    template <typename Lock> class OsLockerT<Lock, false>
    {
    public:
        explicit OsLockerT(Lock& lock) : _lock(&lock)
        {
            _lock->Lock();
        }
        ~OsLockerT()
        {
            _lock->Unlock();
        }
        OsLockerT(const OsLockerT&) = delete;
        OsLockerT& operator=(const OsLockerT&) = delete;

    private:
        Lock* _lock;
    };

    template <typename Lock> class OsLockerT<Lock, true>
    {
    public:
        explicit OsLockerT(Lock* lock) : _lock(lock)
        {
            if (_lock != nullptr)
                _lock->Lock();
        }
        ~OsLockerT()
        {
            if (_lock != nullptr)
                _lock->Unlock();
        }
        OsLockerT(const OsLockerT&) = delete;
        OsLockerT& operator=(const OsLockerT&) = delete;

    private:
        Lock* _lock;
    };

    typedef OsLockerT<OsLock, false> OsLocker;
    typedef OsLockerT<OsLock, true> OsLockerNullable;

    // Counting semaphore; max is accepted and ignored.
    class OsSemaphore
    {
    public:
        OsSemaphore(int initial, int max);
        ~OsSemaphore();
        OsSemaphore(const OsSemaphore&) = delete;
        OsSemaphore& operator=(const OsSemaphore&) = delete;

        void Wait();
        void Post();

    private:
        os_semaphore _sem;
    };

    // Two-party rendezvous slot carrying one integer code and one pointer.
    // A send returns only after one receiver has copied the message, so the
    // sender may pass the address of its own local variable.
    class OsMessageSystem
    {
    public:
        OsMessageSystem();
        ~OsMessageSystem();
        OsMessageSystem(const OsMessageSystem&) = delete;
        OsMessageSystem& operator=(const OsMessageSystem&) = delete;

        void SendMsg(int message, void* param);
        // param may be null: the message is consumed all the same.
        void RecvMsg(int* message, void** param);

    private:
        OsSemaphore _sent;
        OsSemaphore _received;
        OsLock _send_lock;
        OsLock _recv_lock;
        int _message;
        void* _param;
    };

} // namespace tarvic

#endif
