// What the reaction calls of the core share beyond the call frame: the
// settings check before a structure is loaded with the context's loader
// settings, the current reaction search context, and the preparation and
// stored-record match of a search in any searchers.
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

// Prepares the search of the type word ("RSUB", "RSMARTS", "REXACT"),
// query and options in the searchers of context: the search type code, or
// KOLVO_SEARCH_NONE for another type word. The workers of parallel
// matching prepare their own searchers by it.
int prepareReactionSearch(KolvoContext& context, const char* type, const char* query, const char* options);

// Whether the stored record matches the search of that type code prepared
// in context.
bool matchReactionRecord(KolvoContext& context, int search_type, const char* record, int length);

} // namespace vorzo_core
