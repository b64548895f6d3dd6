// vorzo_core::VorzoCore: session state, its reset and the index session end.
#include "search_core/vorzo_core.h"

#include "base/large_blocks.h"
#include "base/reusable_variables_pool.h"
#include "base/tlscont.h"
#include "graph/cycle_basis.h"
#include "search_core/core_cancellation.h"
#include "search_core/kolvo_structure_errors.h"
#include "search_core/sulvo_structure_errors.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
// The cores of all sessions; a released session keeps its core for the life
// of the library.
_SessionLocalContainer<VorzoCore> session_cores;

void copyText(Array<char>& target, const char* message)
{
    target.readString(message != nullptr ? message : "", true);
}

// Empties the array and frees its block.
template <typename T> void freeStorage(Array<T>& array) noexcept
{
    Array<T> empty;
    array.swap(empty);
}
} // namespace

int errorKindOf(const Exception& e)
{
    if (isCancellation(e))
        return VORZO_ERROR_STOPPED;
    switch (e.code())
    {
    case VORZO_ERROR_INPUT:
    case VORZO_ERROR_OPTION:
    case VORZO_ERROR_NO_FILE:
    case VORZO_ERROR_NOT_A_FILE:
    case VORZO_ERROR_NO_ACCESS:
        return e.code();
    default:
        break;
    }
    if (isMoleculeStructureError(e) || isReactionStructureError(e))
        return VORZO_ERROR_INPUT;
    return VORZO_ERROR_OTHER;
}

void markErrorKind(Exception& e, int kind)
{
    if (!isCancellation(e))
        e.setCode(kind);
}

void markStop(Exception& e)
{
    if (isCancellation(e))
        e.setCode(VORZO_ERROR_STOPPED);
}

VorzoCore::VorzoCore()
    : error_kind(VORZO_ERROR_OTHER), error_handler(nullptr), error_handler_context(nullptr), vorzo_context(nullptr),
      sulvo_context(nullptr), kolvo_context(nullptr), smiles_scanner(nullptr), prepared_sulvo_index(nullptr),
      prepared_kolvo_index(nullptr), index_record_data_id(-1), skip_calculate_fp(false), defer_coding(false),
      deferred_record(nullptr), sulvo_search_type(0), kolvo_search_type(0),
      sub_screening_max_bits(0), sim_screening_pass_mark(0), test_ptr(nullptr), large_block_mark(0)
{
    reset();
}

VorzoCore::~VorzoCore()
{
    // Its workers read the session's contexts.
    parallel_matcher.free();
}

VorzoCore& VorzoCore::getInstance()
{
    return session_cores.getLocalCopy();
}

VorzoCore& VorzoCore::getInstanceOf(unsigned long long id)
{
    return session_cores.getLocalCopy(id);
}

void VorzoCore::reset()
{
    parallel_matcher.free();
    sulvo_setup.clear();
    kolvo_setup.clear();
    if (vorzo_context != nullptr)
        vorzo_context->reset();
    sulvo_search_type = 0;
    vorzo_context = nullptr;
    sulvo_context = nullptr;
    kolvo_context = nullptr;
    error_handler = nullptr;
    error_handler_context = nullptr;
    skip_calculate_fp = false;
    defer_coding = false;
    smiles_scanner = nullptr;
    copyText(warning, "");
    copyText(error, "");
    error_kind = VORZO_ERROR_OTHER;
    large_block_mark = largeBlockCount();
}

void VorzoCore::releaseStorage(unsigned long long id) noexcept
{
    // The workers read the contexts.
    parallel_matcher.free();
    sulvo_context = nullptr;
    kolvo_context = nullptr;
    try
    {
        SulvoContext::removeSession(id);
        KolvoContext::removeSession(id);
    }
    catch (...)
    {
        // No room for an empty list: the session had none.
    }
    endIndexSession();
    freeStorage(buffer);
    freeStorage(sulvo_setup.query);
    freeStorage(kolvo_setup.query);
    // The contexts' scratch members have just gone back to their pools.
    releaseVacantScratch();
    releaseFreedMemory();
}

int VorzoCore::getTimeout() const
{
    if (vorzo_context != nullptr && vorzo_context->timeout > 0)
        return vorzo_context->timeout;
    return 0;
}

VorzoContext& VorzoCore::context() const
{
    if (vorzo_context == nullptr)
        throw VorzoError("context not set");
    return *vorzo_context;
}

void VorzoCore::setError(const char* message)
{
    copyText(error, message);
    error_kind = VORZO_ERROR_OTHER;
}

void VorzoCore::setError(const Exception& e)
{
    copyText(error, e.message());
    error_kind = errorKindOf(e);
}

void VorzoCore::setWarning(const char* message)
{
    copyText(warning, message);
}

void VorzoCore::endIndexSession()
{
    index_record_data_id = -1;
    index_record_data.free();
    deferred_record = nullptr;
    prepared_kolvo_index = nullptr;
    kolvo_index.free();
    prepared_sulvo_index = nullptr;
    sulvo_index.free();
    parallel_indexing_dispatcher.free();
}

} // namespace vorzo_core
