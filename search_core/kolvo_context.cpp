// KolvoContext: the per-session registry of reaction search contexts.
#include "search_core/kolvo_context.h"

#include <climits>

#include "base/os_sync.h"
#include "base/ptr_array.h"
#include "base/thread_safe_static_obj.h"
#include "base/tlscont.h"
#include "search_core/vorzo_context.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
// One list of contexts per session; one lock for every registry operation
// of every session.
_SessionLocalContainer<PtrArray<KolvoContext>> kolvo_registry;
ThreadSafeStaticObj<OsLock> kolvo_registry_lock;

int findContext(PtrArray<KolvoContext>& list, int id)
{
    for (int i = 0; i < list.size(); i++)
        if (list[i]->id() == id)
            return i;
    return -1;
}
} // namespace

KolvoContext::KolvoContext(VorzoContext& context)
    : substructure(context), exact(context), aam(context), _context(&context), _id(context.id)
{
}

KolvoContext::~KolvoContext()
{
}

int KolvoContext::id() const
{
    return _id;
}

KolvoContext* KolvoContext::get(int id)
{
    // The settings context is looked up first, under its own registry lock,
    // so that the two locks are never held together.
    VorzoContext* context = VorzoContext::get(id);
    OsLocker locker(kolvo_registry_lock.ref());
    PtrArray<KolvoContext>& list = kolvo_registry.getLocalCopy();
    int i = findContext(list, id);
    if (i >= 0)
        return list[i];
    return list.add(new KolvoContext(*context));
}

KolvoContext* KolvoContext::existing(int id)
{
    KolvoContext* context = _get(id);
    if (context == nullptr)
        throw Error("context #%d not found", id);
    return context;
}

void KolvoContext::remove(int id)
{
    OsLocker locker(kolvo_registry_lock.ref());
    PtrArray<KolvoContext>& list = kolvo_registry.getLocalCopy();
    int i = findContext(list, id);
    if (i >= 0)
        list.remove(i);
}

KolvoContext* KolvoContext::_get(int id)
{
    OsLocker locker(kolvo_registry_lock.ref());
    PtrArray<KolvoContext>& list = kolvo_registry.getLocalCopy();
    int i = findContext(list, id);
    return i >= 0 ? list[i] : nullptr;
}

int KolvoContext::begin()
{
    OsLocker locker(kolvo_registry_lock.ref());
    PtrArray<KolvoContext>& list = kolvo_registry.getLocalCopy();
    if (list.size() == 0)
        return 0;
    int smallest = INT_MAX;
    for (int i = 0; i < list.size(); i++)
        if (list[i]->id() < smallest)
            smallest = list[i]->id();
    return smallest;
}

int KolvoContext::end()
{
    OsLocker locker(kolvo_registry_lock.ref());
    PtrArray<KolvoContext>& list = kolvo_registry.getLocalCopy();
    if (list.size() == 0)
        return 0;
    int greatest = INT_MIN;
    for (int i = 0; i < list.size(); i++)
        if (list[i]->id() > greatest)
            greatest = list[i]->id();
    return greatest + 1;
}

int KolvoContext::next(int id)
{
    // end() takes the same lock, which does not nest.
    int limit = end();
    OsLocker locker(kolvo_registry_lock.ref());
    PtrArray<KolvoContext>& list = kolvo_registry.getLocalCopy();
    int found = limit;
    for (int i = 0; i < list.size(); i++)
    {
        int other = list[i]->id();
        if (other > id && other < found)
            found = other;
    }
    return found;
}

} // namespace vorzo_core
