// The calls of parallel stored-record matching: batches of the session's
// ParallelMatcher under its last prepared molecule or reaction search.
#include "base/cancellation_handler.h"
#include "search_core/kolvo_core.h"
#include "search_core/sulvo_core.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;
using vorzo_core::ParallelMatcher;
using vorzo_core::VorzoCore;
using vorzo_core::VorzoError;
using vorzo_core::vorzoFrame;

namespace
{
ParallelMatcher& matcherOf(VorzoCore& self)
{
    if (self.parallel_matcher.get() == nullptr)
        self.parallel_matcher.reset(new ParallelMatcher());
    return *self.parallel_matcher.get();
}
} // namespace

extern "C" int vorzoMatchBatchAdd(const char* record, int length, const char* xyz, int xyz_length)
{
    return vorzoFrame(-2, [=](VorzoCore& self) { return matcherOf(self).add(record, length, xyz, xyz_length); });
}

extern "C" int vorzoMatchBatchSubmit(bool reaction, bool at_once)
{
    return vorzoFrame(-2, [=](VorzoCore& self) {
        int type = reaction ? self.kolvo_search_type : self.sulvo_search_type;
        const vorzo_core::SearchSetup& setup = reaction ? self.kolvo_setup : self.sulvo_setup;
        if (type == 0 || setup.revision == 0)
            throw VorzoError("Undefined search type");
        // A formula search compares texts, not stored records.
        if (!reaction && type == vorzo_core::SULVO_SEARCH_GROSS)
            throw VorzoError("Invalid search type");
        matcherOf(self).submit(self.context(), setup, reaction, getCancellationHandler(), at_once);
        return 1;
    });
}

extern "C" int vorzoMatchBatchWait(int milliseconds)
{
    return vorzoFrame(-2, [=](VorzoCore& self) { return matcherOf(self).wait(milliseconds); });
}

extern "C" int vorzoMatchBatchResult(int i, float* score)
{
    return vorzoFrame(-2, [=](VorzoCore& self) {
        float value = 0;
        const char* message = nullptr;
        int outcome = matcherOf(self).result(i, value, message);
        if (score != nullptr)
            *score = value;
        if (outcome == -1)
            self.setWarning(message);
        else if (outcome == -2)
            self.setError(message);
        return outcome;
    });
}

extern "C" int vorzoMatchBatchStop(void)
{
    return vorzoFrame(-2, [](VorzoCore& self) {
        if (self.parallel_matcher.get() != nullptr)
            self.parallel_matcher->stop();
        return 1;
    });
}
