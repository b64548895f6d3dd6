// The index session of the core: its bracket, the record buffer and the
// two switches.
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
    // Stops a parallel indexing run once one can exist; until then there is
    // nothing to stop.
    return vorzoFrame(-2, [](VorzoCore&) { return 1; });
}

extern "C" int vorzoIndexSetSkipFP(int skip)
{
    return vorzoFrame(-2, [skip](VorzoCore& self) {
        self.skip_calculate_fp = skip != 0;
        return 1;
    });
}
