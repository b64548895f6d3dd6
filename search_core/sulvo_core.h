// What the molecule calls of the core share beyond the call frame: the
// search type codes, the settings check before a structure is loaded with
// the context's loader settings, and the current molecule search context.
#pragma once

namespace vorzo_core
{

class SulvoContext;
class VorzoCore;

// Search type codes of sulvo_search_type.
enum
{
    SULVO_SEARCH_NONE = 0,
    SULVO_SEARCH_SUBSTRUCTURE = 1,
    SULVO_SEARCH_TAUTOMER = 2,
    SULVO_SEARCH_EXACT = 3,
    SULVO_SEARCH_SIMILARITY = 4,
    SULVO_SEARCH_GROSS = 5
};

// Requires a selected context whose loader flags treat-x-as-pseudoatom and
// ignore-closing-bond-direction-mismatch have values.
void _sulvoCheckPseudoAndCBDM(VorzoCore& core);

// The session's current molecule search context, or "context not set".
SulvoContext& sulvoContext(VorzoCore& core);

} // namespace vorzo_core
