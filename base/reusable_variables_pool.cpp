// The pools' shared base and the threads' caches of vacant scratch objects.
#include "base/reusable_variables_pool.h"

#include <new>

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

        // The living pools by id, for releaseVacantScratch: a table of
        // chunks of slots, each chunk made on first need and never freed,
        // so that listing a pool takes no lock and a walk never sees a slot
        // move. Static storage, zero before any constructor runs. A pool
        // whose chunk cannot be made, or whose id lies beyond the table, is
        // not listed and keeps its vacant objects.
        const int POOLS_PER_CHUNK = 1024;
        const int POOL_CHUNKS = 256;

        struct PoolChunk
        {
            std::atomic<_ReusableVariablesPoolBase*> pools[POOLS_PER_CHUNK];
        };

        std::atomic<PoolChunk*> pool_chunks[POOL_CHUNKS];

        std::atomic<_ReusableVariablesPoolBase*>* poolSlot(int id, bool make) noexcept
        {
            if (id < 0 || id >= POOLS_PER_CHUNK * POOL_CHUNKS)
                return nullptr;
            std::atomic<PoolChunk*>& holder = pool_chunks[id / POOLS_PER_CHUNK];
            PoolChunk* chunk = holder.load(std::memory_order_acquire);
            if (chunk == nullptr && make)
            {
                PoolChunk* made = new (std::nothrow) PoolChunk();
                if (made == nullptr)
                    return nullptr;
                if (holder.compare_exchange_strong(chunk, made, std::memory_order_acq_rel))
                    chunk = made;
                else
                    delete made;
            }
            return chunk != nullptr ? &chunk->pools[id % POOLS_PER_CHUNK] : nullptr;
        }
    } // namespace

    _ReusableVariablesPoolBase::_ReusableVariablesPoolBase(TakeBack take_back, const Renewal* renewal)
        : _take_back(take_back), _renewal(renewal), _id(next_pool_id.fetch_add(1))
    {
        _is_valid.store(true, std::memory_order_release);
        std::atomic<_ReusableVariablesPoolBase*>* slot = poolSlot(_id, true);
        if (slot != nullptr)
            slot->store(this, std::memory_order_release);
    }

    _ReusableVariablesPoolBase::~_ReusableVariablesPoolBase()
    {
        std::atomic<_ReusableVariablesPoolBase*>* slot = poolSlot(_id, false);
        if (slot != nullptr)
            slot->store(nullptr, std::memory_order_release);
        _is_valid.store(false, std::memory_order_release);
    }

    void _ReusableVariablesPoolBase::_renewVacant() noexcept
    {
        for (int position = 0;; position++)
        {
            void* fresh = _renewal->make();
            if (fresh == nullptr)
                return;
            void* old = _renewal->exchange(this, position, fresh);
            _renewal->destroy(old != nullptr ? old : fresh);
            if (old == nullptr)
                return;
        }
    }

    // Pools are static objects that end only when the process does, or in
    // tests, one thread's own: none ends during the walk.
    void releaseVacantScratch() noexcept
    {
        int count = next_pool_id.load(std::memory_order_acquire);
        for (int id = 0; id < count; id++)
        {
            std::atomic<_ReusableVariablesPoolBase*>* slot = poolSlot(id, false);
            _ReusableVariablesPoolBase* pool = slot != nullptr ? slot->load(std::memory_order_acquire) : nullptr;
            if (pool != nullptr && pool->isValid())
                pool->_renewVacant();
        }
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
