// The shared session of the core's fuzz programs.
#include "search_core/fuzz/fuzz_session.h"

#include "search_core/tests/default_settings.h"
#include "search_core/vorzo_core_c.h"

// The InChI library leaks a small block on some isotopic texts; what it
// allocates is freed by its own free functions, which the wrapper calls.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libinchi.so\n";
}

namespace core_fuzz
{

namespace
{
void configure(const SessionSettings& settings)
{
    setDatabaseDefaults();
    if (settings.time_limit)
        vorzoSetConfigInt("timeout", 1000);
    if (settings.tautomer_rules)
    {
        vorzoAddTautomerRule(1, "N,O,P,S,As,Se,Sb,Te", "N,O,P,S,As,Se,Sb,Te");
        vorzoAddTautomerRule(2, "0C", "N,O,P,S");
        vorzoAddTautomerRule(3, "1C", "N,O");
        vorzoTautomerRulesReady(0, nullptr, nullptr);
    }
}
} // namespace

void useSession(const SessionSettings& settings)
{
    static vorzo_session_id session = [&settings] {
        vorzo_session_id id = vorzoAllocateSessionID();
        vorzoSetSessionID(id);
        vorzoSetContext(0);
        configure(settings);
        return id;
    }();
    vorzoSetSessionID(session);
}

} // namespace core_fuzz
