// The pools' shared base and the threads' caches of vacant scratch objects.
#include "base/reusable_variables_pool.h"

namespace tarvic
{

    namespace
    {
        std::atomic<int> next_pool_id(0);

        // A thread's caches, by pool id, with the pool of each.
        struct ThreadScratch
        {
            Array<Array<_ReusableVariablesPoolBase::Entry>*> caches;
            Array<_ReusableVariablesPoolBase*> pools;
        };

        thread_local ThreadScratch* thread_scratch = nullptr;
    } // namespace

    _ReusableVariablesPoolBase::_ReusableVariablesPoolBase(TakeBack take_back)
        : _take_back(take_back), _id(next_pool_id.fetch_add(1))
    {
        _is_valid.store(true, std::memory_order_release);
    }

    _ReusableVariablesPoolBase::~_ReusableVariablesPoolBase()
    {
        _is_valid.store(false, std::memory_order_release);
    }

    Array<_ReusableVariablesPoolBase::Entry>* _ReusableVariablesPoolBase::_threadCache() noexcept
    {
        ThreadScratch* scratch = thread_scratch;
        if (scratch == nullptr)
            return nullptr;
        try
        {
            if (scratch->caches.size() <= _id)
            {
                scratch->caches.expandFill(_id + 1, nullptr);
                scratch->pools.expandFill(_id + 1, nullptr);
            }
            if (scratch->caches[_id] == nullptr)
            {
                scratch->caches[_id] = new Array<Entry>();
                scratch->pools[_id] = this;
            }
            return scratch->caches[_id];
        }
        catch (...)
        {
            return nullptr;
        }
    }

    ScratchCacheScope::ScratchCacheScope() noexcept : _own(false)
    {
        if (thread_scratch != nullptr)
            return;
        try
        {
            thread_scratch = new ThreadScratch();
            _own = true;
        }
        catch (...)
        {
        }
    }

    ScratchCacheScope::~ScratchCacheScope()
    {
        if (!_own)
            return;
        ThreadScratch* scratch = thread_scratch;
        thread_scratch = nullptr;
        for (int id = 0; id < scratch->caches.size(); id++)
        {
            Array<_ReusableVariablesPoolBase::Entry>* cache = scratch->caches[id];
            if (cache == nullptr)
                continue;
            _ReusableVariablesPoolBase* pool = scratch->pools[id];
            if (pool->isValid() && cache->size() > 0)
                pool->_take_back(pool, cache->ptr(), cache->size());
            delete cache;
        }
        delete scratch;
    }

} // namespace tarvic
