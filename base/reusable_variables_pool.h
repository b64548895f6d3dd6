// Function-static scratch pools: POOLED_LOCAL lends a reusable work object
// from its declaration's own pool for the length of the enclosing scope.
#ifndef TARVIC_BASE_REUSABLE_VARIABLES_POOL_H
#define TARVIC_BASE_REUSABLE_VARIABLES_POOL_H

#include <atomic>

#include "base/array.h"
#include "base/os_sync.h"
#include "base/ptr_array.h"
#include "base/thread_safe_static_obj.h"

namespace tarvic
{

    // What every pool shares: its validity flag, and the cache of vacant
    // objects a thread inside a ScratchCacheScope keeps for it.
    class _ReusableVariablesPoolBase
    {
    public:
        struct Entry
        {
            int index;
            void* object;
        };

        // The vacant objects a thread's cache held go back to the shared
        // stack through take_back at the end of its scope. No virtual
        // functions: the validity flag is read after the pool's end, where
        // an object with a vtable is no object.
        typedef void (*TakeBack)(_ReusableVariablesPoolBase* pool, const Entry* entries, int count) noexcept;

        // The steps of releaseVacantScratch that know the objects' type: a
        // new object (null when none can be made), the end of one, and the
        // exchange of the vacant object at a position of the stack for
        // another, under the pool's lock (null, and nothing exchanged, at or
        // past the stack's top). They are rare and marked cold, so that the
        // compiler's inlining in the borrowers' files stays as it was.
        struct Renewal
        {
            void* (*make)() noexcept;
            void (*destroy)(void* object) noexcept;
            void* (*exchange)(_ReusableVariablesPoolBase* pool, int position, void* object) noexcept;
        };

        // The pool is not valid and not listed for releaseVacantScratch
        // until the derived pool calls _list, once its members exist.
        _ReusableVariablesPoolBase(TakeBack take_back, const Renewal* renewal);
        ~_ReusableVariablesPoolBase() = default;

        _ReusableVariablesPoolBase(const _ReusableVariablesPoolBase&) = delete;
        _ReusableVariablesPoolBase& operator=(const _ReusableVariablesPoolBase&) = delete;

        // Read without the lock; after the pool's destruction its storage
        // (inside a static holder, never freed) still reads false.
        bool isValid() const
        {
            return _is_valid.load(std::memory_order_acquire);
        }

        // Replaces the vacant objects with new ones, one at a time: the old
        // one dies after the lock is let go, since a destructor may give
        // scratch back to other pools. The stack may change between the
        // steps: an object renewed twice costs an empty object, one pushed
        // below the step's position after it is skipped. An object that
        // cannot be made leaves the rest as they are.
        void _renewVacant() noexcept;

        TakeBack _take_back;
        const Renewal* _renewal;

    protected:
        // The last step of the derived pool's construction: valid from now
        // on, and seen by releaseVacantScratch, whose walk reads the derived
        // members.
        void _list() noexcept;

        // The first step of the derived pool's destruction, while every
        // member is still whole: invalid from now on, off the list, and
        // returns only once the walk of releaseVacantScratch is not inside
        // the pool.
        void _unlist() noexcept;

        // The calling thread's cache of this pool's vacant objects, or null
        // outside a ScratchCacheScope (or when no room can be made for it).
        Array<Entry>* _threadCache() noexcept;

        std::atomic<bool> _is_valid;

    private:
        int _id;
    };

    // Inside it the calling thread keeps the scratch objects it gives back
    // for its own next borrows, instead of handing them to the shared stacks
    // under their locks: the workers of a thread pool, which borrow the same
    // objects thousands of times a second, then never wait for each other.
    // At the scope's end the objects go back to their pools. Scopes do not
    // nest; one that cannot make its cache leaves the thread without one.
    class ScratchCacheScope
    {
    public:
        ScratchCacheScope() noexcept;
        ~ScratchCacheScope();

        ScratchCacheScope(const ScratchCacheScope&) = delete;
        ScratchCacheScope& operator=(const ScratchCacheScope&) = delete;

    private:
        bool _own;
    };

    // Gives back what the vacant scratch objects of every pool hold: each is
    // replaced with a new, empty one, so that the storage a call on a large
    // structure made them take does not stay in the process. Objects lent
    // out, or kept in a thread's cache, stay as they are. For the end of
    // such a call; never throws.
    void releaseVacantScratch() noexcept;

    // Owns every object it has made and lends them last in, first out. It
    // never shrinks and never clears an object: a borrower gets the object
    // as its previous borrower left it (unless releaseVacantScratch has
    // renewed it).
    template <typename T> class _ReusableVariablesPool : public _ReusableVariablesPoolBase
    {
    public:
        _ReusableVariablesPool() : _ReusableVariablesPoolBase(_takeBackEntries, &_renewal)
        {
            _list();
        }

        // Members go in reverse order once the pool is off the list: the
        // vacant stack, the objects (lent ones too), then the lock.
        ~_ReusableVariablesPool()
        {
            _unlist();
        }

        T& getVacant(int& index)
        {
            Array<Entry>* cache = _threadCache();
            if (cache != nullptr && cache->size() > 0)
            {
                Entry entry = cache->pop();
                index = entry.index;
                return *static_cast<T*>(entry.object);
            }
            OsLocker locker(_lock);
            if (_vacant.size() > 0)
            {
                Entry entry = _vacant.pop();
                index = entry.index;
                return *static_cast<T*>(entry.object);
            }
            T* obj = new T;
            try
            {
                _objects.add(obj);
            }
            catch (...)
            {
                delete obj;
                throw;
            }
            try
            {
                // Room for every object, so that a return never allocates.
                _vacant.reserve(_objects.size());
            }
            catch (...)
            {
                _objects.pop();
                delete obj;
                throw;
            }
            index = _objects.size() - 1;
            return *obj;
        }

        // Gives the object lent under index back: to the calling thread's
        // cache when it keeps one, else to the shared stack.
        void release(int index, T* object)
        {
            Array<Entry>* cache = _threadCache();
            if (cache != nullptr)
            {
                try
                {
                    cache->push(Entry{index, object});
                    return;
                }
                catch (...)
                {
                }
            }
            OsLocker locker(_lock);
            _vacant.push(Entry{index, object});
        }

        void release(int index)
        {
            OsLocker locker(_lock);
            _vacant.push(Entry{index, _objects.at(index)});
        }

        static void _takeBackEntries(_ReusableVariablesPoolBase* base, const Entry* entries, int count) noexcept
        {
            _ReusableVariablesPool* pool = static_cast<_ReusableVariablesPool*>(base);
            OsLocker locker(pool->_lock);
            // The stack has room for every object: no allocation here.
            for (int i = 0; i < count; i++)
                pool->_vacant.push(entries[i]);
        }

        // Under the lock: another thread may be growing the object list.
        T& getByIndex(int index)
        {
            OsLocker locker(_lock);
            return *_objects.at(index);
        }

    private:
        __attribute__((cold)) static void* _makeObject() noexcept
        {
            try
            {
                return new T;
            }
            catch (...)
            {
                return nullptr;
            }
        }

        __attribute__((cold)) static void _destroyObject(void* object) noexcept
        {
            delete static_cast<T*>(object);
        }

        __attribute__((cold)) static void* _exchangeVacant(_ReusableVariablesPoolBase* base, int position,
                                                            void* object) noexcept
        {
            _ReusableVariablesPool* pool = static_cast<_ReusableVariablesPool*>(base);
            OsLocker locker(pool->_lock);
            if (position >= pool->_vacant.size())
                return nullptr;
            Entry& entry = pool->_vacant[position];
            void* old = entry.object;
            pool->_objects.release(entry.index);
            pool->_objects[entry.index] = static_cast<T*>(object);
            entry.object = object;
            return old;
        }

        static constexpr Renewal _renewal = {_makeObject, _destroyObject, _exchangeVacant};

        OsLock _lock;
        PtrArray<T> _objects;
        Array<Entry> _vacant;
    };

    // Gives a borrowed object back when its scope ends. Never throws.
    template <typename T> class _ReusableVariablesAutoRelease
    {
    public:
        _ReusableVariablesAutoRelease() : _index(-1), _object(nullptr), _pool(nullptr)
        {
        }

        ~_ReusableVariablesAutoRelease()
        {
            if (_pool == nullptr || !_pool->isValid())
                return;
            if (_object != nullptr)
                _pool->release(_index, _object);
            else
                _pool->release(_index);
        }

        _ReusableVariablesAutoRelease(const _ReusableVariablesAutoRelease&) = delete;
        _ReusableVariablesAutoRelease& operator=(const _ReusableVariablesAutoRelease&) = delete;

        void init(int index, _ReusableVariablesPool<T>* pool)
        {
            _index = index;
            _pool = pool;
        }

        void init(int index, T* object, _ReusableVariablesPool<T>* pool)
        {
            _index = index;
            _object = object;
            _pool = pool;
        }

    protected:
        int _index;
        T* _object;
        _ReusableVariablesPool<T>* _pool;
    };

} // namespace tarvic

// Declares a scratch variable `name` of type T borrowed from this
// declaration's own pool, without clearing it. Nothing that can fail stands
// between the borrow and the arming of the guard.
#define POOLED_LOCAL_RAW(T, name)                                                                                      \
    static ::tarvic::ThreadSafeStaticObj<::tarvic::_ReusableVariablesPool<T>> _POOL_##name;                            \
    int _POOL_##name##_index;                                                                                          \
    T& name = _POOL_##name->getVacant(_POOL_##name##_index);                                                           \
    ::tarvic::_ReusableVariablesAutoRelease<T> _POOL_##name##_release;                                                 \
    _POOL_##name##_release.init(_POOL_##name##_index, &name, _POOL_##name.ptr())

// As POOLED_LOCAL_RAW, then clears the object.
#define POOLED_LOCAL(T, name)                                                                                          \
    POOLED_LOCAL_RAW(T, name);                                                                                         \
    name.clear()

#endif
