// The index session of the core: its bracket, the record buffer, the
// switches, the deferred coding of a single record and the dictionary's
// entries.
#include "base/large_blocks.h"
#include "base/os_sync.h"
#include "io/lzw_dict.h"
#include "io/output.h"
#include "search_core/kolvo_indexing_dispatcher.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;
using vorzo_core::VorzoContext;
using vorzo_core::VorzoCore;
using vorzo_core::VorzoError;
using vorzo_core::vorzoFrame;

extern "C" int vorzoIndexBegin(void)
{
    return vorzoFrame(-2, [](VorzoCore& self) {
        VorzoContext& context = self.context();
        if (!context.fp_parameters_ready)
            throw VorzoError("fingerprint parameters not set");
        vorzo_core::checkFingerprintLayout(context.fp_parameters);
        self.endIndexSession();
        self.index_record_data.create();
        return 1;
    });
}

extern "C" int vorzoIndexEnd(void)
{
    return vorzoFrame(-2, [](VorzoCore& self) {
        self.endIndexSession();
        return 1;
    });
}

extern "C" int vorzoSetIndexRecordData(int id, const char* data, int length)
{
    return vorzoFrame(-1, [id, data, length](VorzoCore& self) {
        Array<char>& record = self.index_record_data.ref();
        if (length > 0 && data != nullptr)
            record.copy(data, length);
        else
            record.clear();
        self.index_record_data_id = id;
        return 0;
    });
}

extern "C" int vorzoIndexMarkTermintate(void)
{
    // From a callback of a parallel run: no further commands are handed out
    // and no further results handed back.
    return vorzoFrame(-2, [](VorzoCore& self) {
        if (self.parallel_indexing_dispatcher.get() != nullptr)
            self.parallel_indexing_dispatcher->markToTerminate();
        return 1;
    });
}

extern "C" int vorzoIndexProcess(bool reaction, int (*next)(void*), void (*done)(void*), void (*failed)(int, void*),
                                 void* ctx)
{
    return vorzoFrame(-1, [&](VorzoCore& self) {
        VorzoContext& context = self.context();
        if (next == nullptr || done == nullptr)
            throw VorzoError("vorzoIndexProcess: the next and done callbacks are required");
        // A dispatcher serves the whole indexing run, whatever later calls
        // of the run say.
        if (self.parallel_indexing_dispatcher.get() == nullptr)
        {
            if (reaction)
                self.parallel_indexing_dispatcher.reset(new vorzo_core::KolvoIndexingDispatcher(self));
            else
                self.parallel_indexing_dispatcher.reset(new vorzo_core::SulvoIndexingDispatcher(self));
        }
        vorzo_core::IndexingDispatcher& dispatcher = *self.parallel_indexing_dispatcher.get();
        dispatcher.setCallbacks(next, done, failed, ctx);
        dispatcher.runWorkers(context.nthreads);
        return 0;
    });
}

extern "C" int vorzoIndexSetSkipFP(int skip)
{
    return vorzoFrame(-2, [skip](VorzoCore& self) {
        self.skip_calculate_fp = skip != 0;
        return 1;
    });
}

extern "C" int vorzoIndexSetDeferCoding(int defer)
{
    return vorzoFrame(-2, [defer](VorzoCore& self) {
        self.defer_coding = defer != 0;
        self.deferred_record = nullptr;
        return 1;
    });
}

extern "C" int vorzoIndexCodePrepared(void)
{
    return vorzoFrame(-2, [](VorzoCore& self) {
        if (self.deferred_record == nullptr)
            throw VorzoError("no record waits for its coding");
        vorzo_core::VorzoIndex* record = self.deferred_record;
        self.deferred_record = nullptr;
        record->codeRecord(nullptr);
        return 1;
    });
}

extern "C" int vorzoIndexDictionaryEntries(int from, const char** data, int* len)
{
    return vorzoFrame(-2, [from, data, len](VorzoCore& self) {
        // From a callback of a parallel run the workers may be coding.
        OsLock* lock = self.parallel_indexing_dispatcher.get() != nullptr
                           ? &self.parallel_indexing_dispatcher->dictionaryLock()
                           : nullptr;
        OsLockerT<OsLock, true> locker(lock);
        LzwDict& dict = self.context().cmf_dict;
        if (!dict.isInitialized())
            return -1;
        int n = dict.getSize();
        if (from < 0)
            return n;
        if (from > n || data == nullptr || len == nullptr)
            throw VorzoError("vorzoIndexDictionaryEntries: entry %d of %d", from, n);
        // The dictionary's entries: no sign of a large structure.
        UncountedLargeBlocks uncounted;
        self.buffer.clear();
        ArrayOutput output(self.buffer);
        int first = dict.getAlphabetSize() + 1;
        for (int i = from; i < n; i++)
        {
            output.writeBinaryInt(dict.getPrefix(first + i));
            output.writeByte(dict.getChar(first + i));
        }
        *data = self.buffer.ptr();
        *len = self.buffer.size();
        return n;
    });
}
