// Tautomer rules of the selected settings context and the parser of their
// chain-end conditions.
#include "base/auto_ptr.h"
#include "base/reusable_variables_pool.h"
#include "molecule/element.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void appendElement(Array<char>& symbol, Array<int>& elements)
{
    symbol.push(0);
    elements.push(Element::fromString(symbol.ptr()));
    symbol.clear();
}
} // namespace

void vorzoGetTauCondition(const char* text, int& aromaticity, Array<int>& elements)
{
    const char* p = text != nullptr ? text : "";
    if (*p >= '0' && *p <= '9')
    {
        if (*p == '1')
            aromaticity = 1;
        else if (*p == '0')
            aromaticity = 0;
        else
            throw VorzoError("Bad tautomer configuration string format");
        p++;
    }
    else
        aromaticity = -1;

    elements.clear();
    POOLED_LOCAL(Array<char>, symbol);
    for (; *p != 0; p++)
    {
        if (isAsciiLetter(*p))
            symbol.push(*p);
        else if (*p == ',')
            appendElement(symbol, elements);
        else
            throw VorzoError("Bad label list format");
    }
    appendElement(symbol, elements);
}

} // namespace vorzo_core

using vorzo_core::TautomerRule;
using vorzo_core::VorzoContext;
using vorzo_core::VorzoCore;
using vorzo_core::VorzoError;
using vorzo_core::vorzoFrame;

extern "C" int vorzoClearTautomerRules(void)
{
    return vorzoFrame(0, [](VorzoCore& self) {
        VorzoContext& context = self.context();
        context.tautomer_rules.clear();
        context.tautomer_rules_ready = false;
        return 1;
    });
}

extern "C" int vorzoAddTautomerRule(int n, const char* beg, const char* end)
{
    return vorzoFrame(0, [n, beg, end](VorzoCore& self) {
        VorzoContext& context = self.context();
        // The rule masks of the option words (R1 to R32) have 32 bits.
        if (n < 1 || n > 32)
            throw VorzoError("tautomer rule index %d is out of range", n);
        // Parsed into a held rule, so a failed parse stores nothing.
        AutoPtr<TautomerRule> rule(new TautomerRule());
        vorzo_core::vorzoGetTauCondition(beg, rule->firstEndAromaticity, rule->firstEndElements);
        vorzo_core::vorzoGetTauCondition(end, rule->secondEndAromaticity, rule->secondEndElements);
        if (context.tautomer_rules.size() < n)
            context.tautomer_rules.expand(n);
        context.tautomer_rules.reset(n - 1);
        context.tautomer_rules.set(n - 1, rule.release());
        return 1;
    });
}

extern "C" int vorzoTautomerRulesReady(int, const char*, const char*)
{
    return vorzoFrame(0, [](VorzoCore& self) {
        self.context().tautomer_rules_ready = true;
        return 1;
    });
}
