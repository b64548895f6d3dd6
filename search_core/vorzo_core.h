// vorzo_core::VorzoCore: the state of one core session behind the C
// interface, the core's error class and the call frame of the framed C
// functions.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/obj.h"
#include "base/string_pool.h"
#include "formats/rdf_loader.h"
#include "formats/sdf_loader.h"
#include "io/gzip_scanner.h"
#include "io/scanner.h"
#include "search_core/kolvo_context.h"
#include "search_core/kolvo_index.h"
#include "search_core/indexing_dispatcher.h"
#include "search_core/parallel_matcher.h"
#include "search_core/sulvo_context.h"
#include "search_core/sulvo_index.h"
#include "search_core/vorzo_context.h"
#include "search_core/vorzo_core_c.h"

namespace vorzo_core
{

TARVIC_DECLARE_ERROR(VorzoError, tarvic::Exception, "core");

// What an error of a call came from (one of the VORZO_ERROR_ kinds of the
// C header): the kind its raiser marked it with, else the input
// for a structure error, else other; a stop of the session is always
// VORZO_ERROR_STOPPED. The mark is kept in the error's code, which copies
// carry.
int errorKindOf(const tarvic::Exception& e);

// Marks e as an error of the kind unless the session was stopped.
void markErrorKind(tarvic::Exception& e, int kind);

// Marks e as raised after the session was stopped when it was
// (isCancellation): for the end of a scope whose time limit is removed
// before the callers see e, so that any error a stopped step raised keeps
// telling of the stop.
void markStop(tarvic::Exception& e);

// Runs body and returns its result; an error it raises, unless the session
// was stopped, is marked as one of the kind and passes on with its own type.
// For the steps that read a caller's option text (VORZO_ERROR_OPTION) or a
// query that is no structure, such as a gross formula (VORZO_ERROR_INPUT).
template <typename Body> auto withErrorKind(int kind, Body&& body) -> decltype(body())
{
    try
    {
        return body();
    }
    catch (tarvic::Exception& e)
    {
        markErrorKind(e, kind);
        throw;
    }
}

class VorzoCore
{
public:
    VorzoCore();
    ~VorzoCore();

    VorzoCore(const VorzoCore&) = delete;
    VorzoCore& operator=(const VorzoCore&) = delete;

    // The core of the calling thread's session, made on first use.
    static VorzoCore& getInstance();
    // The core of the session id, made on first use.
    static VorzoCore& getInstanceOf(unsigned long long id);

    // Back to a session without a selected context, handler or texts; the
    // import readers, buffers, index records and other contexts stay. The
    // large-block count is read anew (large_block_mark).
    void reset();

    // Gives back what the ended session id's work left in the core: its
    // molecule and reaction search contexts (with their last query and
    // target), its index records, result buffer and query copies; the
    // settings contexts stay. Then every pool's vacant scratch and the
    // allocator's free memory. For the release of a session that worked on
    // a large structure; never throws.
    void releaseStorage(unsigned long long id) noexcept;

    // The selected context's time limit in milliseconds; 0 for none.
    int getTimeout() const;

    // The selected settings context, or "core: context not set".
    VorzoContext& context() const;

    // Copies a message into error or warning, zero-terminated; an error
    // given as a message is of kind other, an exception gives its kind.
    void setError(const char* message);
    void setError(const tarvic::Exception& e);
    void setWarning(const char* message);

    // Ends the index session: drops the record buffer and forgets its id,
    // drops the records and the parallel indexer (also the first step of
    // every vorzoIndexBegin).
    void endIndexSession();

    tarvic::Array<char> error;
    // The kind of the failure whose message error holds (vorzoGetErrorKind).
    int error_kind;
    tarvic::Array<char> warning;
    VORZO_ERROR_HANDLER error_handler;
    void* error_handler_context;
    VorzoContext* vorzo_context;
    SulvoContext* sulvo_context;
    KolvoContext* kolvo_context;

    tarvic::Obj<tarvic::StringPool> import_properties;
    tarvic::Obj<tarvic::StringPool> import_columns;
    tarvic::Obj<tarvic::FileScanner> file_scanner;
    tarvic::Obj<tarvic::SdfLoader> sdf_loader;
    tarvic::Obj<tarvic::RdfLoader> rdf_loader;
    tarvic::AutoPtr<tarvic::GZipScanner> gz_scanner;
    // gz_scanner's or file_scanner's object while a SMILES import is open.
    tarvic::Scanner* smiles_scanner;

    // Results handed out by pointer live here until the next call that
    // writes it.
    tarvic::Array<char> buffer;

    // The molecule record most recently prepared, which the read-back calls
    // read: the single-record path's own record or, during a parallel run's
    // callback, the finished record of that run.
    SulvoIndex* prepared_sulvo_index;

    // The reaction record most recently prepared, which the read-back calls
    // read: the single-record path's own record or, during a parallel run's
    // callback, the finished record of that run.
    KolvoIndex* prepared_kolvo_index;

    // The structure text of the record being indexed; exists only inside an
    // index session.
    tarvic::Obj<tarvic::Array<char>> index_record_data;
    int index_record_data_id;

    // The record of single-record molecule indexing, made on first use and
    // dropped when the index session ends.
    tarvic::Obj<SulvoIndex> sulvo_index;
    // The thread pool of parallel indexing, from the first run of an index
    // session to its end.
    tarvic::AutoPtr<IndexingDispatcher> parallel_indexing_dispatcher;
    // The record of single-record reaction indexing, made on first use and
    // dropped when the index session ends.
    tarvic::Obj<KolvoIndex> kolvo_index;

    // The arguments of the last prepared molecule and reaction searches, and
    // the matcher of stored records on the thread pool, made on first use.
    SearchSetup sulvo_setup;
    SearchSetup kolvo_setup;
    tarvic::AutoPtr<ParallelMatcher> parallel_matcher;

    bool skip_calculate_fp;
    // The single-record calls leave the compact record plain
    // (vorzoIndexSetDeferCoding); deferred_record is the record the last of
    // them prepared so, until vorzoIndexCodePrepared codes it.
    bool defer_coding;
    VorzoIndex* deferred_record;
    int sulvo_search_type;
    int kolvo_search_type;
    int sub_screening_max_bits;
    int sim_screening_pass_mark;
    void* test_ptr;
    // The process's large-block count (largeBlockCount) when the session
    // was reset: when it has grown by the session's release, some work of
    // the session's time took large blocks, which the release gives back.
    uint64_t large_block_mark;
};

// Tautomer chain-end condition text: an optional leading "1" or "0"
// (aromaticity; -1 without), then element symbols separated by commas.
void vorzoGetTauCondition(const char* text, int& aromaticity, tarvic::Array<int>& elements);

// The value of an integer or flag key in the selected context, as
// vorzoGetConfigInt reads it, without the call frame.
void getConfigInt(VorzoCore& self, const char* name, int& value);

// Refuses a fingerprint layout whose parts or total the index cannot store.
void checkFingerprintLayout(const MoleculeFingerprintParameters& parameters);

// The call frame of a framed C function: empties the error text by length,
// runs the body, and on a toolkit error keeps its message, calls the
// session's handler once and returns the failure value. Errors of other
// classes pass through.
template <typename Result, typename Body>
Result vorzoFrame(Result failure, Body&& body)
{
    VorzoCore* self = nullptr;
    try
    {
        self = &VorzoCore::getInstance();
        self->error.clear();
        return body(*self);
    }
    catch (tarvic::Exception& e)
    {
        if (self == nullptr)
            return failure;
        self->setError(e);
        if (self->error_handler != nullptr)
            self->error_handler(e.message(), self->error_handler_context);
        return failure;
    }
}

} // namespace vorzo_core
