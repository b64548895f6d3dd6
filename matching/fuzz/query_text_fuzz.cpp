// Feeds arbitrary text to the gross formula reader and to the exact-match
// and tautomer condition parsers, all of which read texts that SQL callers
// send. A
// toolkit error is allowed; a crash, a sanitizer report, another exception
// type, a hang or a negative count is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/exception.h"
#include "descriptors/molecule_gross_formula.h"
#include "io/scanner.h"
#include "matching/molecule_exact_matcher.h"
#include "matching/molecule_tautomer_matcher.h"

using namespace tarvic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try
    {
        BufferScanner scanner(data, (int)size);
        Array<int> counts;
        MoleculeGrossFormula::fromString(scanner, counts);
        for (int i = 0; i < counts.size(); i++)
            if (counts[i] < 0)
                abort();
        Array<char> text;
        MoleculeGrossFormula::toString(counts, text, false);
    }
    catch (Exception&)
    {
    }

    std::string conditions(reinterpret_cast<const char*>(data), size);
    conditions = conditions.substr(0, conditions.find('\0'));
    try
    {
        int flags;
        float threshold;
        MoleculeExactMatcher::parseConditions(conditions.c_str(), flags, threshold);
    }
    catch (Exception&)
    {
    }
    try
    {
        int mask;
        bool force_hydrogens, ring_chain;
        TautomerMethod method;
        MoleculeTautomerMatcher::parseConditions(conditions.c_str(), mask, force_hydrogens, ring_chain, method);
    }
    catch (Exception&)
    {
    }
    return 0;
}
