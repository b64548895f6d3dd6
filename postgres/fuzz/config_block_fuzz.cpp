// Fuzz target of the stored configuration of block 1, which comes from
// disk: arbitrary bytes are deserialized, and what loads is pushed into a
// core session and serialized again.
#include <cstddef>
#include <cstdint>

#include "base/array.h"
#include "base/exception.h"
#include "pg_core/vorzo_pg_config.h"
#include "search_core/vorzo_core_c.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static vorzo_session_id session = vorzoAllocateSessionID();
    vorzoReleaseSessionID(session);
    session = vorzoAllocateSessionID();
    vorzoSetSessionID(session);
    vorzoSetContext(0);
    vorzoClearTautomerRules();

    VorzoPgConfig config;
    try
    {
        config.deserialize(data, (int)size);
    }
    catch (tarvic::Exception&)
    {
        return 0;
    }
    try
    {
        config.setUpVorzoConfiguration();
    }
    catch (tarvic::Exception&)
    {
    }
    tarvic::Array<char> again;
    config.serialize(again);
    return 0;
}
