// What the reaction calls of the core share beyond the call frame: the
// settings check before a structure is loaded with the context's loader
// settings, and the current reaction search context.
#pragma once

namespace vorzo_core
{

class KolvoContext;
class VorzoCore;

// Search type codes of kolvo_search_type.
enum
{
    KOLVO_SEARCH_NONE = 0,
    KOLVO_SEARCH_SUBSTRUCTURE = 1,
    KOLVO_SEARCH_EXACT = 3
};

// Requires a selected context whose loader flags treat-x-as-pseudoatom and
// ignore-closing-bond-direction-mismatch have values.
void _kolvoCheckPseudoAndCBDM(VorzoCore& core);

// The session's current reaction search context, or "context not set".
KolvoContext& kolvoContext(VorzoCore& core);

} // namespace vorzo_core
