// Blocks of per-object scratch members and their guard.
#include "base/local_variables_pool.h"

namespace tarvic
{

    _LocalVariablesPool::_LocalVariablesPool()
    {
        reset();
    }

    // Objects die in the order they were bound; then the destroyers, the type
    // ids and the object table, as members, in reverse declaration order.
    _LocalVariablesPool::~_LocalVariablesPool()
    {
        for (int i = 0; i < _objects.size(); i++)
        {
            void* obj = _objects[i];
            if (obj == nullptr)
                continue;
            _destructors[i]->callDestructor(obj);
            free(obj);
        }
    }

    // Lengthens the three tables together; an existing position allocates
    // nothing.
    void _LocalVariablesPool::_ensurePosition(int p)
    {
        if (_objects.size() > p && _hashes.size() > p && _destructors.size() > p)
            return;
        _objects.expandFill(p + 1, nullptr);
        _hashes.expandFill(p + 1, 0);
        _destructors.expand(p + 1);
    }

    _LocalVariablesPoolAutoRelease::~_LocalVariablesPoolAutoRelease()
    {
        // Rewind before the base gives the index back.
        if (_pool != nullptr && _pool->isValid())
        {
            try
            {
                (_object != nullptr ? *_object : _pool->getByIndex(_index)).reset();
            }
            catch (...)
            {
            }
        }
    }

    _LocalVariablesPool& _borrowLocalPool(_LocalVariablesSharedPool& shared_pool, _LocalVariablesPoolAutoRelease& guard)
    {
        int index;
        _LocalVariablesPool& block = shared_pool->getVacant(index);
        guard.init(index, &block, shared_pool.ptr());
        return block;
    }

} // namespace tarvic
