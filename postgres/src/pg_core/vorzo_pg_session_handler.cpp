// VorzoPgCommon::VorzoSessionHandler and the default configuration.
#include "pg_core/vorzo_pg_session_handler.h"

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_config_cache.h"
#include "pg_core/vorzo_pg_interrupts.h"

using namespace tarvic;
using vorzo_pg::guarded;

namespace VorzoPgCommon
{

VorzoSessionHandler::VorzoSessionHandler(unsigned int functionOid) : _sessionId(0)
{
    unsigned int schema = 0;
    guarded<Error>([&] { schema = get_func_namespace(functionOid); }, "internal error while trying get namespace name: %s");
    // The tables are read once per statement, whatever the number of calls.
    unsigned long long generation = 0;
    VorzoPgConfig& config = vorzo_pg::statementConfig(schema, generation);
    _sessionId = vorzoAllocateSessionID();
    try
    {
        refresh();
        // The toolkit's polls see the server's cancel and termination
        // requests for the session's whole life.
        vorzo_pg::installServerCancelHandler();
        config.setUpCoreSession();
    }
    catch (...)
    {
        // The destructor does not run for a failed construction.
        vorzo_pg::removeServerCancelHandler();
        vorzoReleaseSessionID(_sessionId);
        throw;
    }
}

VorzoSessionHandler::~VorzoSessionHandler()
{
    // Session ids are reused with their session-local state: the handler
    // must not outlive the call.
    vorzoSetSessionID(_sessionId);
    vorzo_pg::removeServerCancelHandler();
    vorzoReleaseSessionID(_sessionId);
}

void VorzoSessionHandler::refresh()
{
    vorzoSetSessionID(_sessionId);
    vorzoSetContext(0);
}

void VorzoSessionHandler::setFunctionName(const char* name)
{
    _functionName.readString(name != nullptr ? name : "", true);
}

const char* VorzoSessionHandler::getFunctionName() const
{
    return _functionName.size() == 0 ? nullptr : _functionName.ptr();
}

void setDefaultOptions()
{
    const struct
    {
        const char* name;
        int value;
    } settings[] = {
        {"treat-x-as-pseudoatom", 0}, {"ignore-closing-bond-direction-mismatch", 0},
        {"FP_ORD_SIZE", 25},          {"FP_ANY_SIZE", 15},
        {"FP_TAU_SIZE", 10},          {"FP_SIM_SIZE", 8},
        {"SUB_SCREENING_MAX_BITS", 8}, {"SIM_SCREENING_PASS_MARK", 128},
        {"USE_CHEM_SIMILARITY", 0},
    };
    for (const auto& setting : settings)
        vorzoSetConfigInt(setting.name, setting.value);
    vorzoAddTautomerRule(1, "N,O,P,S,As,Se,Sb,Te", "N,O,P,S,As,Se,Sb,Te");
    vorzoAddTautomerRule(2, "0C", "N,O,P,S");
    vorzoAddTautomerRule(3, "1C", "N,O");
}

} // namespace VorzoPgCommon
