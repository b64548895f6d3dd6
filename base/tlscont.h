// Session ids bound to threads, and containers that keep one instance of a
// type per session id.
#pragma once

#include <atomic>

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/os_layer.h"
#include "base/os_sync.h"
#include "base/red_black_tree.h"
#include "base/thread_safe_static_obj.h"

namespace tarvic
{

// Hands out session ids, takes them back for reuse and binds an id to each
// thread through a thread-local cell.
class _SIDManager
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "TLS");

    // The thread-local key is not created here but on first use, so that a
    // failure is raised where a caller can catch it rather than while the
    // library's static objects are built.
    _SIDManager();
    ~_SIDManager();
    _SIDManager(const _SIDManager&) = delete;
    _SIDManager& operator=(const _SIDManager&) = delete;

    static _SIDManager& getInst();

    // The calling thread's id; a thread without one is given a fresh id.
    unsigned long long getSessionId();
    // Binds id to the calling thread and marks it used.
    void setSessionId(unsigned long long id);
    // An id for a new session, not bound to any thread.
    unsigned long long allocSessionId();
    // Gives id back for reuse; the threads bound to it stay bound. The
    // release of an id already released, or never handed out nor bound, is
    // ignored, so that one id never serves two sessions at once.
    void releaseSessionId(unsigned long long id);

    // The calling thread's session cell, or null.
    unsigned long long* _getID() const;

    static _SIDManager _instance;
    static OsLock _lock;

private:
    void _ensureKey();
    void _ensureKeyLocked();
    static void _freeCell(void* cell);

    os_tls_key _tlsKey;
    std::atomic<bool> _keyReady;
    RedBlackSet<unsigned long long> _usedIds;
    unsigned long long _counter;
    Array<unsigned long long> _releasedIds;
    // The ids now on the released stack, so that a second release is seen.
    RedBlackSet<unsigned long long> _releasedSet;
};

// One lazily created instance of T per session id. Instances never move and
// live until the container is destroyed. Containers are static objects only:
// the lock holder relies on the zeroed storage of static objects.
template <typename T> class _SessionLocalContainer
{
public:
    _SessionLocalContainer()
    {
    }

    _SessionLocalContainer(const _SessionLocalContainer&) = delete;
    _SessionLocalContainer& operator=(const _SessionLocalContainer&) = delete;

    // The id is taken before the container's lock, which is never held
    // while the session id manager's lock is taken.
    T& getLocalCopy()
    {
        return getLocalCopy(_SIDManager::getInst().getSessionId());
    }

    // T is value-initialized under the container's lock; when its
    // constructor throws, the entry stays empty and the next request for
    // the id tries again. Each thread remembers the instance it was given
    // last (instances never move), so that a thread asking again for the
    // same session's instance takes no lock: the threads of a pool ask
    // many times a second.
    T& getLocalCopy(const unsigned long long id)
    {
        struct Last
        {
            const void* container;
            unsigned long long id;
            T* instance;
        };
        static thread_local Last last = {nullptr, 0, nullptr};
        if (last.container == this && last.id == id)
            return *last.instance;
        OsLocker locker(_lock.ref());
        AutoPtr<T>& instance = _instances.findOrInsert(id);
        if (instance.get() == nullptr)
            instance.reset(new T());
        last.container = this;
        last.id = id;
        last.instance = instance.get();
        return *instance.get();
    }

private:
    RedBlackObjMap<unsigned long long, AutoPtr<T>> _instances;
    ThreadSafeStaticObj<OsLock> _lock;
};

} // namespace tarvic
