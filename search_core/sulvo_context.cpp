// SulvoContext: the per-session registry of molecule search contexts.
#include "search_core/sulvo_context.h"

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
_SessionLocalContainer<PtrArray<SulvoContext>> sulvo_registry;
ThreadSafeStaticObj<OsLock> sulvo_registry_lock;

int findContext(PtrArray<SulvoContext>& list, int id)
{
    for (int i = 0; i < list.size(); i++)
        if (list[i]->id() == id)
            return i;
    return -1;
}
} // namespace

SulvoContext::SulvoContext(VorzoContext& context)
    : substructure(context), similarity(context), exact(context), tautomer(context), gross(context), _context(&context),
      _id(context.id)
{
}

SulvoContext::~SulvoContext()
{
}

int SulvoContext::id() const
{
    return _id;
}

SulvoContext* SulvoContext::get(int id)
{
    // The settings context is looked up first, under its own registry lock,
    // so that the two locks are never held together.
    VorzoContext* context = VorzoContext::get(id);
    OsLocker locker(sulvo_registry_lock.ref());
    PtrArray<SulvoContext>& list = sulvo_registry.getLocalCopy();
    int i = findContext(list, id);
    if (i >= 0)
        return list[i];
    return list.add(new SulvoContext(*context));
}

SulvoContext* SulvoContext::existing(int id)
{
    SulvoContext* context = _get(id);
    if (context == nullptr)
        throw Error("context #%d not found", id);
    return context;
}

void SulvoContext::remove(int id)
{
    OsLocker locker(sulvo_registry_lock.ref());
    PtrArray<SulvoContext>& list = sulvo_registry.getLocalCopy();
    int i = findContext(list, id);
    if (i >= 0)
        list.remove(i);
}

SulvoContext* SulvoContext::_get(int id)
{
    OsLocker locker(sulvo_registry_lock.ref());
    PtrArray<SulvoContext>& list = sulvo_registry.getLocalCopy();
    int i = findContext(list, id);
    return i >= 0 ? list[i] : nullptr;
}

int SulvoContext::begin()
{
    OsLocker locker(sulvo_registry_lock.ref());
    PtrArray<SulvoContext>& list = sulvo_registry.getLocalCopy();
    if (list.size() == 0)
        return 0;
    int smallest = INT_MAX;
    for (int i = 0; i < list.size(); i++)
        if (list[i]->id() < smallest)
            smallest = list[i]->id();
    return smallest;
}

int SulvoContext::end()
{
    OsLocker locker(sulvo_registry_lock.ref());
    PtrArray<SulvoContext>& list = sulvo_registry.getLocalCopy();
    if (list.size() == 0)
        return 0;
    int greatest = INT_MIN;
    for (int i = 0; i < list.size(); i++)
        if (list[i]->id() > greatest)
            greatest = list[i]->id();
    return greatest + 1;
}

int SulvoContext::next(int id)
{
    // end() takes the same lock, which does not nest.
    int limit = end();
    OsLocker locker(sulvo_registry_lock.ref());
    PtrArray<SulvoContext>& list = sulvo_registry.getLocalCopy();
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
