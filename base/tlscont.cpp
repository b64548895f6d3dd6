// The session id manager: id allocation, reuse and the per-thread cells.
#include "base/tlscont.h"

namespace tarvic
{

// Built in this order at load: the manager, then its lock. The manager's
// constructor takes no lock and creates no thread-local key.
_SIDManager _SIDManager::_instance;
OsLock _SIDManager::_lock;

_SIDManager::_SIDManager() : _tlsKey(), _keyReady(false), _counter(0)
{
}

_SIDManager::~_SIDManager()
{
    if (!_keyReady.load(std::memory_order_acquire))
        return;
    // Only the calling thread's cell can be reached here; cells of threads
    // that already ended were freed by the key's destructor.
    void* cell = nullptr;
    if (osTlsGetValue(&cell, _tlsKey))
    {
        osTlsSetValue(_tlsKey, nullptr);
        _freeCell(cell);
    }
    osTlsFree(_tlsKey);
    _keyReady.store(false, std::memory_order_release);
}

_SIDManager& _SIDManager::getInst()
{
    return _instance;
}

void _SIDManager::_freeCell(void* cell)
{
    delete static_cast<unsigned long long*>(cell);
}

void _SIDManager::_ensureKey()
{
    OsLocker locker(_lock);
    _ensureKeyLocked();
}

// Creates the key once; the flag is published last, so a thread that sees
// it set sees a valid key.
void _SIDManager::_ensureKeyLocked()
{
    if (_keyReady.load(std::memory_order_relaxed))
        return;
    if (!osTlsAlloc(&_tlsKey, _freeCell))
        throw Error("can't allocate thread local storage cell");
    _keyReady.store(true, std::memory_order_release);
}

unsigned long long* _SIDManager::_getID() const
{
    if (!_keyReady.load(std::memory_order_acquire))
        return nullptr;
    void* cell = nullptr;
    osTlsGetValue(&cell, _tlsKey);
    return static_cast<unsigned long long*>(cell);
}

unsigned long long _SIDManager::getSessionId()
{
    if (!_keyReady.load(std::memory_order_acquire))
        _ensureKey();
    void* cell = nullptr;
    if (osTlsGetValue(&cell, _tlsKey))
        return *static_cast<unsigned long long*>(cell);

    unsigned long long id = allocSessionId();
    setSessionId(id);
    return id;
}

void _SIDManager::setSessionId(unsigned long long id)
{
    OsLocker locker(_lock);
    _ensureKeyLocked();
    _usedIds.find_or_insert(id);

    void* cell = nullptr;
    if (osTlsGetValue(&cell, _tlsKey))
    {
        *static_cast<unsigned long long*>(cell) = id;
        return;
    }
    unsigned long long* new_cell = new unsigned long long(id);
    if (!osTlsSetValue(_tlsKey, new_cell))
    {
        delete new_cell;
        throw Error("can't set thread local storage cell");
    }
}

unsigned long long _SIDManager::allocSessionId()
{
    OsLocker locker(_lock);
    if (_releasedIds.size() > 0)
    {
        unsigned long long id = _releasedIds.pop();
        _releasedSet.remove_if_exists(id);
        return id;
    }
    while (_usedIds.find(_counter))
        _counter++;
    unsigned long long id = _counter;
    _usedIds.insert(id);
    _counter++;
    return id;
}

void _SIDManager::releaseSessionId(unsigned long long id)
{
    OsLocker locker(_lock);
    if (!_usedIds.find(id) || _releasedSet.find(id))
        return;
    _releasedSet.insert(id);
    try
    {
        _releasedIds.push(id);
    }
    catch (...)
    {
        _releasedSet.remove_if_exists(id);
        throw;
    }
}

} // namespace tarvic
