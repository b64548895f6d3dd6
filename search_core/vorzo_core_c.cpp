// Session, error-text, context and version functions of the core's C
// interface.
#include "search_core/vorzo_core_c.h"

#include "base/large_blocks.h"
#include "base/tlscont.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;
using vorzo_core::VorzoContext;
using vorzo_core::VorzoCore;
using vorzo_core::vorzoFrame;

extern "C" const char* vorzoGetVersion(void)
{
    return VORZO_RELEASE_STRING;
}

extern "C" vorzo_session_id vorzoAllocateSessionID(void)
{
    vorzo_session_id id = _SIDManager::getInst().allocSessionId();
    VorzoCore::getInstanceOf(id).reset();
    return id;
}

extern "C" void vorzoReleaseSessionID(vorzo_session_id id)
{
    // The session's match workers end with it: no thread outlives the
    // session it serves. What a session that worked on a large structure
    // made is not kept for the next one.
    try
    {
        VorzoCore& core = VorzoCore::getInstanceOf(id);
        core.parallel_matcher.free();
        if (largeBlockCount() != core.large_block_mark)
            core.releaseStorage(id);
    }
    catch (...)
    {
    }
    _SIDManager::getInst().releaseSessionId(id);
}

extern "C" void vorzoSetSessionID(vorzo_session_id id)
{
    _SIDManager::getInst().setSessionId(id);
}

extern "C" vorzo_session_id vorzoGetSessionID(void)
{
    return _SIDManager::getInst().getSessionId();
}

extern "C" void vorzoSetErrorHandler(VORZO_ERROR_HANDLER handler, void* context)
{
    VorzoCore& self = VorzoCore::getInstance();
    self.error_handler = handler;
    self.error_handler_context = context;
}

extern "C" const char* vorzoGetError(void)
{
    // The frame empties the text by length only, so its bytes still hold
    // the message of the last failed call.
    return vorzoFrame<const char*>("", [](VorzoCore& self) { return (const char*)self.error.ptr(); });
}

extern "C" int vorzoGetErrorKind(void)
{
    try
    {
        return VorzoCore::getInstance().error_kind;
    }
    catch (...)
    {
        return VORZO_ERROR_OTHER;
    }
}

extern "C" const char* vorzoGetWarning(void)
{
    return vorzoFrame<const char*>("", [](VorzoCore& self) { return (const char*)self.warning.ptr(); });
}

extern "C" int vorzoSetContext(int id)
{
    return vorzoFrame(0, [id](VorzoCore& self) {
        self.vorzo_context = VorzoContext::get(id);
        self.kolvo_context = vorzo_core::KolvoContext::get(id);
        self.sulvo_context = vorzo_core::SulvoContext::get(id);
        return 1;
    });
}
