// The pools' shared base and the threads' caches of vacant scratch objects.
#include "base/reusable_variables_pool.h"

#include <new>
#include <thread>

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

        // Walks of releaseVacantScratch run one at a time under this lock,
        // so that one cell can say which pool the walk is inside. Built on
        // first use and never destroyed.
        OsLock& walkLock() noexcept
        {
            alignas(OsLock) static unsigned char storage[sizeof(OsLock)];
            static OsLock* lock = ::new (static_cast<void*>(storage)) OsLock();
            return *lock;
        }

        // The pool the walk is inside, or null. The walk writes it before it
        // reads the pool's slot again, and a pool that ends empties its slot
        // before it reads this cell, all sequentially consistent: either the
        // walk finds the slot empty, or the ending pool sees the walk inside
        // and waits for it to move on.
        std::atomic<_ReusableVariablesPoolBase*> walk_inside(nullptr);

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
        : _take_back(take_back), _renewal(renewal), _is_valid(false), _id(next_pool_id.fetch_add(1))
    {
    }

    void _ReusableVariablesPoolBase::_list() noexcept
    {
        _is_valid.store(true, std::memory_order_release);
        // Release ordering: a walk that reads the slot sees whole members.
        std::atomic<_ReusableVariablesPoolBase*>* slot = poolSlot(_id, true);
        if (slot != nullptr)
            slot->store(this, std::memory_order_release);
    }

    void _ReusableVariablesPoolBase::_unlist() noexcept
    {
        _is_valid.store(false, std::memory_order_release);
        std::atomic<_ReusableVariablesPoolBase*>* slot = poolSlot(_id, false);
        if (slot == nullptr)
            return;
        slot->store(nullptr, std::memory_order_seq_cst);
        // Pools end at process exit (or in tests), never inside a walk's
        // own thread; the wait is at most one renewal of this pool.
        while (walk_inside.load(std::memory_order_seq_cst) == this)
            std::this_thread::yield();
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

    // A pool that ends meanwhile waits while the walk is inside it
    // (_unlist). The walk holds no pool's lock while it makes or ends an
    // object, so a constructor or destructor that borrows or gives back
    // scratch, or builds a new pool, runs as anywhere else.
    void releaseVacantScratch() noexcept
    {
        OsLocker walking(walkLock());
        int count = next_pool_id.load(std::memory_order_acquire);
        for (int id = 0; id < count; id++)
        {
            std::atomic<_ReusableVariablesPoolBase*>* slot = poolSlot(id, false);
            _ReusableVariablesPoolBase* pool = slot != nullptr ? slot->load(std::memory_order_seq_cst) : nullptr;
            if (pool == nullptr)
                continue;
            walk_inside.store(pool, std::memory_order_seq_cst);
            if (slot->load(std::memory_order_seq_cst) == pool && pool->isValid())
                pool->_renewVacant();
            walk_inside.store(nullptr, std::memory_order_seq_cst);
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
