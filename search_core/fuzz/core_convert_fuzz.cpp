// Fuzz target of the conversion and check calls: each input is one
// structure text, converted by every molecule call (SMILES plain and
// canonical, molfile, CML, Zcm with and without coordinates, a fingerprint,
// InChI with its key, the standardized molfile, the check) and by every
// reaction call (reaction SMILES, rxnfile, reaction CML, Zcr, fingerprint,
// a mapping mode, the check). What a conversion writes is read again by
// the next. The context's time limit is 1 s, so no input may run
// unbounded. Refusals are expected; a crash, a sanitizer report or a hang
// is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "search_core/kolvo_convert_c.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/vorzo_core_c.h"

// The InChI library leaks a small block on some isotopic texts; what it
// allocates is freed by its own free functions, which the wrapper calls.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libinchi.so\n";
}

namespace
{
void configure()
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
    vorzoSetConfigInt("timeout", 1000);
}

// A result copied out of the session's buffer, which the next call reuses.
std::string copied(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

void molecule(const std::string& input, size_t size)
{
    const char* data = input.data();
    int length = (int)input.size();
    int n = 0;
    static const char* const fp_types[] = {"sim", "sub", "sub-res", "sub-tau", "full", ""};

    std::string smiles = copied(sulvoSMILES(data, length, 0));
    sulvoSMILES(data, length, 1);
    std::string molfile = copied(sulvoMolfile(data, length));
    std::string cml = copied(sulvoCML(data, length));
    sulvoZCM(data, length, 0, &n);
    sulvoZCM(data, length, 1, &n);
    sulvoFingerprint(data, length, fp_types[size % 6], &n);
    std::string inchi = copied(sulvoInChI(data, length, "", &n));
    if (!inchi.empty())
        sulvoInChIKey(inchi.c_str());
    sulvoInChIKey(input.c_str());
    sulvoStandardize(data, length, size % 2 == 0 ? "keep-largest-fragment" : "");
    sulvoCheckMolecule(data, length);

    // The writers' texts go back through format detection.
    for (const std::string* written : {&smiles, &molfile, &cml})
        if (!written->empty())
            sulvoSMILES(written->data(), (int)written->size(), 1);
}

void reaction(const std::string& input, size_t size)
{
    const char* data = input.data();
    int length = (int)input.size();
    int n = 0;
    static const char* const modes[] = {"DISCARD", "KEEP", "ALTER", "CLEAR"};

    std::string rsmiles = copied(kolvoRSMILES(data, length));
    std::string rxnfile = copied(kolvoRxnfile(data, length));
    std::string rcml = copied(kolvoRCML(data, length));
    kolvoZCR(data, length, 0, &n);
    kolvoZCR(data, length, 1, &n);
    kolvoFingerprint(data, length, size % 2 == 0 ? "full" : "sim", &n);
    std::string mapped = copied(kolvoAAM(data, length, modes[size % 4]));
    kolvoCheckReaction(data, length);

    for (const std::string* written : {&rsmiles, &rxnfile, &rcml, &mapped})
        if (!written->empty())
            kolvoRSMILES(written->data(), (int)written->size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static vorzo_session_id session = [] {
        vorzo_session_id id = vorzoAllocateSessionID();
        vorzoSetSessionID(id);
        vorzoSetContext(0);
        configure();
        return id;
    }();
    vorzoSetSessionID(session);

    std::string input((const char*)data, size);
    molecule(input, size);
    reaction(input, size);
    return 0;
}
