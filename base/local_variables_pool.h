// Per-object scratch members: a working class borrows one block of scratch
// objects per instance from its class's shared pool and binds them by
// position, in declaration order.
#ifndef TARVIC_BASE_LOCAL_VARIABLES_POOL_H
#define TARVIC_BASE_LOCAL_VARIABLES_POOL_H

#include <stdint.h>
#include <stdlib.h>

#include <new>
#include <type_traits>
#include <typeinfo>

#include "base/array.h"
#include "base/exception.h"
#include "base/ptr_array.h"
#include "base/reusable_variables_pool.h"

namespace tarvic
{

    // Type-erased destroyer of one scratch object.
    class Destructor
    {
    public:
        virtual void callDestructor(void* object) = 0;
        virtual ~Destructor()
        {
        }
    };

    template <typename T> class DestructorT : public Destructor
    {
    public:
        DestructorT()
        {
        }
        // Ends the object's lifetime, leaving its storage alone; a virtual
        // destructor of T runs through the vtable as usual.
        void callDestructor(void* object) override
        {
            static_cast<T*>(object)->~T();
        }
    };

    // The argument only selects T; the caller owns the result.
    template <typename T> Destructor* createDestructor(T* /*selects T*/)
    {
        return new DestructorT<T>();
    }

    // One block of scratch objects of mixed types, handed out by position.
    // Objects are created on first binding (malloc storage, value-initialised),
    // keep their contents between holders, and die with the block, in
    // ascending position order.
    class _LocalVariablesPool
    {
    public:
        _LocalVariablesPool();
        ~_LocalVariablesPool();
        _LocalVariablesPool(const _LocalVariablesPool&) = delete;
        _LocalVariablesPool& operator=(const _LocalVariablesPool&) = delete;

        template <typename T> T& getVacant()
        {
            int p = _position;
            _ensurePosition(p);
            if (_objects[p] == nullptr)
                _create<T>(p);
            if (_hashes[p] != hash<T>())
                throw Exception("VariablesPool: invalid initialization order");
            _position = p + 1;
            return *static_cast<T*>(_objects[p]);
        }

        // Type id: the address of T's run-time type name, the same for every
        // use of T in the process and never 0.
        template <typename T> static uint64_t hash()
        {
            return (uint64_t)(uintptr_t)typeid(T).name();
        }

        void reset()
        {
            _position = 0;
        }

        int _getPosition() const
        {
            return _position;
        }

    private:
        void _ensurePosition(int p);

        // A failed creation frees its storage and leaves the position empty.
        template <typename T> void _create(int p)
        {
            void* storage = malloc(sizeof(T));
            if (storage == nullptr)
                throw Exception("VariablesPool: no memory for a scratch object");
            T* obj;
            try
            {
                obj = ::new (storage) T();
            }
            catch (...)
            {
                free(storage);
                throw;
            }
            Destructor* destructor;
            try
            {
                destructor = createDestructor(obj);
            }
            catch (...)
            {
                obj->~T();
                free(storage);
                throw;
            }
            _destructors[p] = destructor;
            _hashes[p] = hash<T>();
            _objects[p] = storage;
        }

        Array<void*> _objects;
        Array<uint64_t> _hashes;
        PtrArray<Destructor> _destructors;
        int _position;
    };

    // Guard member through which an instance holds its borrowed block; it
    // rewinds the block before giving it back, so no other instance can get
    // it unrewound. Never throws.
    class _LocalVariablesPoolAutoRelease : public _ReusableVariablesAutoRelease<_LocalVariablesPool>
    {
    public:
        ~_LocalVariablesPoolAutoRelease();
    };

    typedef ThreadSafeStaticObj<_ReusableVariablesPool<_LocalVariablesPool>> _LocalVariablesSharedPool;

    // Lends a block of the shared pool and records it in the guard; the body
    // of every class's _getLocalPool.
    _LocalVariablesPool& _borrowLocalPool(_LocalVariablesSharedPool& shared_pool, _LocalVariablesPoolAutoRelease& guard);

} // namespace tarvic

// In a class that keeps scratch members: declares _getLocalPool, the guard
// and the block reference. Place it before the scratch members, which are
// references ("Array<int>& _stack;"), since members are built in order.
#define LOCAL_POOL_DECLARE()                                                                                           \
    static ::tarvic::_LocalVariablesPool& _getLocalPool(::tarvic::_LocalVariablesPoolAutoRelease& guard);              \
    ::tarvic::_LocalVariablesPoolAutoRelease _local_pool_guard;                                                        \
    ::tarvic::_LocalVariablesPool& _local_pool

// At namespace scope in the class's .cpp: the class's _getLocalPool with its
// own function-static _shared_pool.
#define LOCAL_POOL_DEFINE(Class)                                                                                       \
    ::tarvic::_LocalVariablesPool& Class::_getLocalPool(::tarvic::_LocalVariablesPoolAutoRelease& guard)               \
    {                                                                                                                  \
        static ::tarvic::_LocalVariablesSharedPool _shared_pool;                                                       \
        return ::tarvic::_borrowLocalPool(_shared_pool, guard);                                                        \
    }

// In each constructor's member initialisers: first the block, then every
// scratch member in declaration order.
#define LOCAL_POOL_INIT() _local_pool(_getLocalPool(_local_pool_guard))
#define LOCAL_POOL_BIND(member) member(_local_pool.getVacant<std::remove_reference_t<decltype(member)>>())

#endif
