// SearchContextRegistry: the per-session list of a kind of search context
// (molecule or reaction), keyed by the settings context's id. Every
// operation takes the one lock of that kind, which does not nest.
#pragma once

#include <climits>

#include "base/os_sync.h"
#include "base/ptr_array.h"
#include "base/thread_safe_static_obj.h"
#include "base/tlscont.h"

namespace vorzo_core
{

template <typename T> class SearchContextRegistry
{
public:
    // Both live in static storage of the context's own file: the list per
    // session, the lock shared by all sessions.
    SearchContextRegistry(tarvic::_SessionLocalContainer<tarvic::PtrArray<T>>& lists,
                          tarvic::ThreadSafeStaticObj<tarvic::OsLock>& lock)
        : _lists(lists), _lock(lock)
    {
    }

    T* find(int id)
    {
        tarvic::OsLocker locker(_lock.ref());
        tarvic::PtrArray<T>& list = _lists.getLocalCopy();
        int i = _index(list, id);
        return i >= 0 ? list[i] : nullptr;
    }

    // The context of the id, made by make() (under the lock) when the
    // session has none yet.
    template <typename Make> T* findOrAdd(int id, Make make)
    {
        tarvic::OsLocker locker(_lock.ref());
        tarvic::PtrArray<T>& list = _lists.getLocalCopy();
        int i = _index(list, id);
        if (i >= 0)
            return list[i];
        return list.add(make());
    }

    void remove(int id)
    {
        tarvic::OsLocker locker(_lock.ref());
        tarvic::PtrArray<T>& list = _lists.getLocalCopy();
        int i = _index(list, id);
        if (i >= 0)
            list.remove(i);
    }

    // Deletes every context of the given session, current or not.
    void removeSession(unsigned long long session)
    {
        tarvic::OsLocker locker(_lock.ref());
        _lists.getLocalCopy(session).clear();
    }

    // The smallest id, 0 for an empty list.
    int begin()
    {
        tarvic::OsLocker locker(_lock.ref());
        tarvic::PtrArray<T>& list = _lists.getLocalCopy();
        if (list.size() == 0)
            return 0;
        int smallest = INT_MAX;
        for (int i = 0; i < list.size(); i++)
            if (list[i]->id() < smallest)
                smallest = list[i]->id();
        return smallest;
    }

    // One past the greatest id, 0 for an empty list.
    int end()
    {
        tarvic::OsLocker locker(_lock.ref());
        tarvic::PtrArray<T>& list = _lists.getLocalCopy();
        if (list.size() == 0)
            return 0;
        int greatest = INT_MIN;
        for (int i = 0; i < list.size(); i++)
            if (list[i]->id() > greatest)
                greatest = list[i]->id();
        return greatest + 1;
    }

    // The smallest id above id, end() when there is none.
    int next(int id)
    {
        // end() takes the same lock, which does not nest.
        int limit = end();
        tarvic::OsLocker locker(_lock.ref());
        tarvic::PtrArray<T>& list = _lists.getLocalCopy();
        int found = limit;
        for (int i = 0; i < list.size(); i++)
        {
            int other = list[i]->id();
            if (other > id && other < found)
                found = other;
        }
        return found;
    }

private:
    static int _index(tarvic::PtrArray<T>& list, int id)
    {
        for (int i = 0; i < list.size(); i++)
            if (list[i]->id() == id)
                return i;
        return -1;
    }

    tarvic::_SessionLocalContainer<tarvic::PtrArray<T>>& _lists;
    tarvic::ThreadSafeStaticObj<tarvic::OsLock>& _lock;
};

} // namespace vorzo_core
