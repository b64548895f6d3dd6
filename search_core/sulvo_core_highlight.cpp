// The highlighting calls of the core's C interface: the last target that a
// substructure, SMARTS or tautomer search matched, as a molfile with its
// matched atoms and bonds highlighted.
#include "search_core/sulvo_highlight_c.h"

#include "base/profiling.h"
#include "io/scanner.h"
#include "search_core/sulvo_context.h"
#include "search_core/sulvo_core.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;
using vorzo_core::SulvoContext;
using vorzo_core::VorzoCore;
using vorzo_core::VorzoError;
using vorzo_core::vorzoFrame;

namespace
{
// The selected molecule search context; the highlighting calls have their
// own text for a session without one.
SulvoContext& selectedContext(VorzoCore& self)
{
    if (self.sulvo_context == nullptr)
        throw VorzoError("sulvo_context not set");
    return *self.sulvo_context;
}
} // namespace

extern "C" int sulvoLoadTargetBinaryXyz(const char* coordinates, int length)
{
    return vorzoFrame<int>(-2, [=](VorzoCore& self) {
        // Adds to the statistic of the binary match whose target it
        // completes.
        profilingTimerStart(binary_timer, "match.match_target_binary");
        if (self.sulvo_search_type == vorzo_core::SULVO_SEARCH_NONE)
            throw VorzoError("Undefined search type");
        if (self.sulvo_search_type != vorzo_core::SULVO_SEARCH_SUBSTRUCTURE)
            throw VorzoError("Invalid search type");
        if (length < 0)
            throw VorzoError("coordinate block length %d is negative", length);
        if (length > 0 && coordinates == nullptr)
            throw VorzoError("coordinate block is null");
        BufferScanner scanner(length > 0 ? coordinates : "", length);
        vorzo_core::sulvoContext(self).substructure.loadBinaryTargetXyz(scanner);
        return 1;
    });
}

extern "C" int sulvoSetHightlightingMode(int mode)
{
    return vorzoFrame<int>(-2, [=](VorzoCore& self) {
        SulvoContext& context = selectedContext(self);
        switch (self.sulvo_search_type)
        {
        case vorzo_core::SULVO_SEARCH_SUBSTRUCTURE:
            context.substructure.keep_bond_orders = mode != 0;
            return 1;
        case vorzo_core::SULVO_SEARCH_TAUTOMER:
            context.tautomer.keep_bond_orders = mode != 0;
            return 1;
        default:
            throw VorzoError("Unsupported search type in sulvoSetHightlightingMode");
        }
    });
}

extern "C" const char* sulvoGetHightlightedMolecule(void)
{
    return vorzoFrame<const char*>(nullptr, [](VorzoCore& self) {
        SulvoContext& context = selectedContext(self);
        switch (self.sulvo_search_type)
        {
        case vorzo_core::SULVO_SEARCH_SUBSTRUCTURE:
            context.substructure.getHighlightedTarget(self.buffer);
            break;
        case vorzo_core::SULVO_SEARCH_TAUTOMER:
            context.tautomer.getHighlightedTarget(self.buffer);
            break;
        default:
            throw VorzoError("Unsupported search type in sulvoGetHightlightedMolecule");
        }
        self.buffer.push(0);
        return (const char*)self.buffer.ptr();
    });
}
