// The reaction indexing calls of the core's C interface: single-record
// preparation, the read-back of the prepared record and the hashes.
#include "base/profiling.h"
#include "io/output.h"
#include "io/scanner.h"
#include "search_core/convert_common.h"
#include "search_core/kolvo_context.h"
#include "search_core/kolvo_core.h"
#include "search_core/kolvo_core_c.h"
#include "search_core/kolvo_index.h"
#include "search_core/kolvo_structure_errors.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;
using namespace vorzo_core;

namespace
{
// Shared by the record read-back and the index hash. The pointer may name the session's own
// kolvo_index, set by the single-record call, or a record inside a parallel indexing result, set
// by _exposeCurrentResult; callers need not know which. With no record the throw leaves through
// the frame, which turns it into the call's failure value.
KolvoIndex& preparedRecord(VorzoCore& self)
{
    if (self.prepared_kolvo_index == nullptr)
        throw VorzoError("no reaction record has been prepared");
    return *self.prepared_kolvo_index;
}
} // namespace

extern "C" int kolvoIndexProcessSingleRecord(void)
{
    return vorzoFrame(-1, [](VorzoCore& self) {
        BufferScanner scanner(self.index_record_data.ref());
        NullOutput output;
        try
        {
            // The record object is made on the first call and reused afterwards. skip_calculate_fp
            // is copied here at creation only, while defer_coding is taken over again before each
            // prepare.
            if (self.kolvo_index.get() == nullptr)
            {
                VorzoContext& context = self.context();
                self.kolvo_index.create();
                self.kolvo_index->init(context);
                self.kolvo_index->skip_calculate_fp = self.skip_calculate_fp;
            }
            self.prepared_kolvo_index = self.kolvo_index.get();
            // Cleared before prepare and set again only after it succeeds, so a row that is
            // rejected or fails leaves no reaction waiting for its coding.
            self.deferred_record = nullptr;
            self.prepared_kolvo_index->defer_coding = self.defer_coding;
            // One structure's work, under the context's time limit: a
            // timeout fails the call, it says nothing about the row.
            CallTimeLimit limit(self);
            // The compact record is read back later through getCrf, so the output copy goes to a
            // NullOutput; no lock is handed over for the dictionary.
            self.prepared_kolvo_index->prepare(scanner, output, nullptr);
            if (self.defer_coding)
                self.deferred_record = self.prepared_kolvo_index;
            return 1;
        }
        catch (Exception& e)
        {
            // Cancellations never pass this test, so a stopped call is rethrown and ends as -1
            // instead of being counted as a bad row. Errors of the compact record's savers do pass
            // and reject just this row.
            if (!isReactionRecordError(e))
                throw;
            // Read only for a rejected row; an unset flag fails the call.
            if (self.context().reject_invalid_structures.get())
                throw;
            self.setWarning(e.message());
            return 0;
        }
    });
}

extern "C" int kolvoIndexReadPreparedReaction(int* id, const char** crf, int* crf_length, const char** fp,
                                              int* fp_length)
{
    return vorzoFrame(-2, [&](VorzoCore& self) {
        profilingTimerStart(read_timer, "index.prepare_reaction");
        KolvoIndex& record = preparedRecord(self);
        // Covers the reactant and product screening parts that open the fingerprint; the
        // similarity parts behind them are not handed out. With an extra and ordinary part of 100
        // bytes the caller gets 200.
        int screening_length = 2 * self.context().fp_parameters.fingerprintSizeExtOrd();
        // Only id is optional; the other four pointers are written without a test.
        if (id != nullptr)
            *id = self.index_record_data_id;
        *crf = record.getCrf().ptr();
        *crf_length = record.getCrf().size();
        *fp = (const char*)record.getScreeningFingerprint(screening_length);
        *fp_length = screening_length;
        return 1;
    });
}

extern "C" int kolvoGetHash(bool for_index, unsigned int* hash)
{
    return vorzoFrame(-2, [&](VorzoCore& self) {
        if (for_index)
            *hash = preparedRecord(self).getHash();
        else
        {
            // The exact searcher computes its hash while loading a query, so under another search
            // type there is no hash that belongs to the current query.
            if (self.kolvo_search_type != KOLVO_SEARCH_EXACT)
                throw VorzoError("Hash is valid only for exact search type");
            *hash = kolvoContext(self).exact.getQueryHash();
        }
        return 1;
    });
}
