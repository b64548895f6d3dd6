// KolvoContext: the per-session registry of reaction search contexts.
#include "search_core/kolvo_context.h"

#include "search_core/search_context_registry.h"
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

SearchContextRegistry<KolvoContext> registry()
{
    return SearchContextRegistry<KolvoContext>(kolvo_registry, kolvo_registry_lock);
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
    return registry().findOrAdd(id, [context] { return new KolvoContext(*context); });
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
    registry().remove(id);
}

void KolvoContext::removeSession(unsigned long long session)
{
    registry().removeSession(session);
}

KolvoContext* KolvoContext::_get(int id)
{
    return registry().find(id);
}

int KolvoContext::begin()
{
    return registry().begin();
}

int KolvoContext::end()
{
    return registry().end();
}

int KolvoContext::next(int id)
{
    return registry().next(id);
}

} // namespace vorzo_core
