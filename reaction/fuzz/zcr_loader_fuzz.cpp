// Feeds arbitrary bytes to the compact reaction container reader; every
// reaction read is written again as a compact record. A container may be
// refused with a toolkit error; anything else (a crash, a sanitizer report,
// another exception type, a hang) is a fault.
#include <cstddef>
#include <cstdint>

#include "base/exception.h"
#include "io/output.h"
#include "io/scanner.h"
#include "reaction/crf_saver.h"
#include "reaction/reaction.h"
#include "reaction/zcr_loader.h"

using namespace tarvic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    BufferScanner scanner((const char*)data, (int)size);
    Reaction rxn;
    try
    {
        ZcrLoader(scanner).loadReaction(rxn);
    }
    catch (Exception&)
    {
        return 0;
    }
    try
    {
        Array<char> record;
        ArrayOutput out(record);
        CrfSaver saver(out);
        saver.xyz_output = &out;
        saver.saveReaction(rxn);
    }
    catch (Exception&)
    {
    }
    return 0;
}
