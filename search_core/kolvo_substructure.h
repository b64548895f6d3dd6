// KolvoSubstructure: the substructure and SMARTS searcher of a reaction
// search context. It holds one prepared query reaction (from any reaction
// notation or from a reaction SMARTS text), matches it against target
// reactions given as text or as stored compact records, supplies the
// query's screening fingerprint and writes the last matched target with its
// highlighting.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/obj_array.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction_matching/reaction_neighborhood_counters.h"

namespace tarvic
{
class Scanner;
}

namespace vorzo_core
{

class VorzoContext;

class KolvoSubstructure
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "reaction substructure");

    explicit KolvoSubstructure(VorzoContext& context);
    virtual ~KolvoSubstructure();

    KolvoSubstructure(const KolvoSubstructure&) = delete;
    KolvoSubstructure& operator=(const KolvoSubstructure&) = delete;

    // No option text means anything here: every text, null included, is
    // accepted. Switches the highlighting mode off.
    bool parse(const char* options);

    // A query from any reaction notation: atoms reordered for the search,
    // reacting centres corrected, aromatized.
    void loadQuery(tarvic::Scanner& scanner);
    void loadQuery(const tarvic::Array<char>& text);
    void loadQuery(const char* text);

    // A reaction SMARTS query: reordered and corrected, not aromatized, its
    // mapping numbers matched as classes.
    void loadSMARTS(tarvic::Scanner& scanner);
    void loadSMARTS(const tarvic::Array<char>& text);
    void loadSMARTS(const char* text);

    // A target from text: checked as the index checks what it stores, then
    // reacting centres corrected and aromatized.
    void loadTarget(tarvic::Scanner& scanner);
    void loadTarget(const tarvic::Array<char>& text);
    void loadTarget(const char* text);
    bool matchLoadedTarget();

    // Decodes a stored compact record with the context's dictionary and
    // matches it; stored records were corrected and aromatized when stored.
    bool matchBinary(tarvic::Scanner& record);
    bool matchBinary(const tarvic::Array<char>& record);

    // The query's reaction fingerprint, 2 x (E + S) bytes with both
    // similarity parts zero; built on the first request after each load.
    const unsigned char* getQueryFingerprint();

    // The last matched target as an rxnfile with its highlighting, laid out
    // when some molecule lacks coordinates; with keep_bond_orders, with the
    // bond orders a text target had before aromatization.
    void getHighlightedTarget(tarvic::Array<char>& out);

    // Set by the highlighting-mode call after the setup; reset by parse.
    bool keep_bond_orders;

private:
    void _prepareQuery(tarvic::QueryReaction& loaded, bool smarts);
    void _prepareTarget(bool from_database);

    VorzoContext* _context;
    tarvic::QueryReaction _query;
    tarvic::Reaction _target;
    tarvic::ReactionAtomNeighbourhoodCounters _target_counters;
    tarvic::ReactionAtomNeighbourhoodCounters _query_counters;
    tarvic::ObjArray<tarvic::Array<int>> _target_bond_orders;
    tarvic::Array<unsigned char> _query_fp;
    bool _query_fp_ready;
    bool _smarts;
};

} // namespace vorzo_core
