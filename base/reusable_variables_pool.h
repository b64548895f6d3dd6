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

    // Owns every object it has made and lends them last in, first out. It
    // never shrinks and never clears an object: a borrower gets the object
    // as its previous borrower left it.
    template <typename T> class _ReusableVariablesPool
    {
    public:
        _ReusableVariablesPool()
        {
            _is_valid.store(true, std::memory_order_release);
        }

        // Members go in reverse order after the flag is cleared: the vacant
        // stack, the objects (lent ones too), then the lock.
        ~_ReusableVariablesPool()
        {
            _is_valid.store(false, std::memory_order_release);
        }

        _ReusableVariablesPool(const _ReusableVariablesPool&) = delete;
        _ReusableVariablesPool& operator=(const _ReusableVariablesPool&) = delete;

        T& getVacant(int& index)
        {
            OsLocker locker(_lock);
            if (_vacant_indices.size() > 0)
            {
                index = _vacant_indices.pop();
                return *_objects[index];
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
                // Room for every object, so release never allocates.
                _vacant_indices.reserve(_objects.size());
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

        void release(int index)
        {
            OsLocker locker(_lock);
            _vacant_indices.push(index);
        }

        // Read without the lock; after the pool's destruction its storage
        // (inside a static holder, never freed) still reads false.
        bool isValid() const
        {
            return _is_valid.load(std::memory_order_acquire);
        }

        // Under the lock: another thread may be growing the object list.
        T& getByIndex(int index)
        {
            OsLocker locker(_lock);
            return *_objects.at(index);
        }

    private:
        OsLock _lock;
        std::atomic<bool> _is_valid;
        PtrArray<T> _objects;
        Array<int> _vacant_indices;
    };

    // Gives a borrowed object back when its scope ends. Never throws.
    template <typename T> class _ReusableVariablesAutoRelease
    {
    public:
        _ReusableVariablesAutoRelease() : _index(-1), _pool(nullptr)
        {
        }

        ~_ReusableVariablesAutoRelease()
        {
            if (_pool != nullptr && _pool->isValid())
                _pool->release(_index);
        }

        _ReusableVariablesAutoRelease(const _ReusableVariablesAutoRelease&) = delete;
        _ReusableVariablesAutoRelease& operator=(const _ReusableVariablesAutoRelease&) = delete;

        void init(int index, _ReusableVariablesPool<T>* pool)
        {
            _index = index;
            _pool = pool;
        }

    protected:
        int _index;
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
    _POOL_##name##_release.init(_POOL_##name##_index, _POOL_##name.ptr())

// As POOLED_LOCAL_RAW, then clears the object.
#define POOLED_LOCAL(T, name)                                                                                          \
    POOLED_LOCAL_RAW(T, name);                                                                                         \
    name.clear()

#endif
