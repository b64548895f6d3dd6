// What the molecule calls of the core share beyond the call frame: the
// search type codes, the settings check before a structure is loaded with
// the context's loader settings, the current molecule search context, and
// the preparation and stored-record match of a search in any searchers.
#pragma once

namespace vorzo_core
{

class SulvoContext;
class VorzoContext;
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

// Prepares the search of the type word, query and options in the searchers
// of sc, whose settings context is context: the search type code, or
// SULVO_SEARCH_NONE when no searcher takes the type word and options. The
// workers of parallel matching prepare their own searchers by it.
int prepareMoleculeSearch(VorzoContext& context, SulvoContext& sc, const char* type, const char* query,
                          const char* options);

// Whether the stored record (with its coordinates; xyz_length 0 for none)
// matches the search of that type code prepared in sc.
bool matchMoleculeRecord(SulvoContext& sc, int search_type, const char* record, int length, const char* xyz,
                         int xyz_length);

} // namespace vorzo_core
