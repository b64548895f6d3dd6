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

#include "search_core/fuzz/fuzz_session.h"
#include "search_core/kolvo_convert_c.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/vorzo_core_c.h"

namespace
{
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
    core_fuzz::useSession(core_fuzz::SessionSettings());

    std::string input((const char*)data, size);
    molecule(input, size);
    reaction(input, size);
    return 0;
}
