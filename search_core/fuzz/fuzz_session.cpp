// The shared session of the core's fuzz programs.
#include "search_core/fuzz/fuzz_session.h"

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
    static const char* const flags[] = {
        "treat-x-as-pseudoatom", "ignore-closing-bond-direction-mismatch", "ignore-stereocenter-errors",
        "stereochemistry-bidirectional-mode", "stereochemistry-detect-haworth-projection", "ignore-cistrans-errors",
        "allow-non-unique-dearomatization", "zero-unknown-aromatic-hydrogens", "ignore-bad-valence",
        "reject-invalid-structures",
    };
    for (const char* flag : flags)
        vorzoSetConfigInt(flag, 0);
    vorzoSetConfigInt("FP_ORD_SIZE", 25);
    vorzoSetConfigInt("FP_ANY_SIZE", 15);
    vorzoSetConfigInt("FP_TAU_SIZE", 10);
    vorzoSetConfigInt("FP_SIM_SIZE", 8);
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
