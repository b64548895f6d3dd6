// SulvoContext: the per-session registry of molecule search contexts.
#include "search_core/sulvo_context.h"

#include "search_core/search_context_registry.h"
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

SearchContextRegistry<SulvoContext> registry()
{
    return SearchContextRegistry<SulvoContext>(sulvo_registry, sulvo_registry_lock);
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
    return registry().findOrAdd(id, [context] { return new SulvoContext(*context); });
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
    registry().remove(id);
}

void SulvoContext::removeSession(unsigned long long session)
{
    registry().removeSession(session);
}

SulvoContext* SulvoContext::_get(int id)
{
    return registry().find(id);
}

int SulvoContext::begin()
{
    return registry().begin();
}

int SulvoContext::end()
{
    return registry().end();
}

int SulvoContext::next(int id)
{
    return registry().next(id);
}

} // namespace vorzo_core
