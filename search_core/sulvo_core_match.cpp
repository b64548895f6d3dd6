// The molecule search calls of the core's C interface: one search set up
// per session (substructure, SMARTS, tautomer, exact, similarity, gross
// formula), run on structure texts and on stored records, and what the
// index engines read from the prepared query.
#include <cstdio>

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "search_core/convert_common.h"
#include "search_core/sulvo_context.h"
#include "search_core/sulvo_core.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/sulvo_index.h"
#include "search_core/sulvo_structure_errors.h"
#include "search_core/sulvo_words.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;
using namespace vorzo_core;

namespace
{

// Passing a null pointer to a %s format is undefined, and the options of a search may be null, so
// error messages go through this.
const char* textOrNull(const char* text)
{
    return text != nullptr ? text : "(null)";
}

// A target or record of length bytes: a negative length would make the
// scanner read without an end.
void checkLength(const char* data, int length, const char* what)
{
    if (length < 0)
        throw VorzoError("%s length %d is negative", what, length);
    // Null is accepted together with length 0, which is how a caller passes an absent coordinate
    // block; null with length 5 throws. The what text names the argument in the message.
    if (length > 0 && data == nullptr)
        throw VorzoError("%s is null", what);
}

// Runs the prepared search on a text target. Where a search has a load step and a match step, the
// load must come first, because the match works on the target held in the search object.
// Exceptions leave this function unhandled; sulvoMatchTarget sorts them into a rejected target or
// a failed call.
int matchText(VorzoCore& self, const char* target, int length)
{
    SulvoContext& sc = sulvoContext(self);
    BufferScanner scanner(target, length);
    switch (self.sulvo_search_type)
    {
    // SMARTS queries arrive here too, since prepareMoleculeSearch reports them as a substructure
    // search.
    case SULVO_SEARCH_SUBSTRUCTURE:
        sc.substructure.loadTarget(scanner);
        return sc.substructure.matchLoadedTarget() ? 1 : 0;
    case SULVO_SEARCH_TAUTOMER:
        sc.tautomer.loadTarget(scanner);
        return sc.tautomer.matchLoadedTarget() ? 1 : 0;
    case SULVO_SEARCH_EXACT:
        sc.exact.loadTarget(scanner);
        return sc.exact.matchLoadedTarget() ? 1 : 0;
    case SULVO_SEARCH_SIMILARITY:
        // The caller reads the score and compares it with its bounds.
        sc.similarity.calc(scanner);
        return 1;
    case SULVO_SEARCH_GROSS: {
        // A text value of the server ends without a zero: at most length
        // bytes are read.
        POOLED_LOCAL(Array<char>, formula);
        formula.copy(target, length);
        formula.push(0);
        return sc.gross.checkGross(formula.ptr()) ? 1 : 0;
    }
    // A search type added to the session needs a case here and in matchMoleculeRecord, or its
    // matches end in this error.
    default:
        throw VorzoError("Invalid search type");
    }
}

// Guards the similarity-only calls. The similarity object is present in the context during other
// searches as well, so without this test its bounds and score could be used while a different
// search is set up.
SulvoSimilarity& similaritySearch(VorzoCore& self)
{
    if (self.sulvo_search_type != SULVO_SEARCH_SIMILARITY)
        throw VorzoError("Undefined search type");
    return sulvoContext(self).similarity;
}

} // namespace

namespace vorzo_core
{

// Parses the options and loads the query into the matching search object of sc, then returns the
// search type. SULVO_SEARCH_NONE means that the type word or the options were not recognized; a
// query that cannot be read throws instead. The session is not touched here: sulvoSetupMatch
// records the result.
int prepareMoleculeSearch(VorzoContext& context, SulvoContext& sc, const char* type, const char* query,
                          const char* options)
{
    // What the option parsers raise is the option text's fault.
    auto parsed = [](auto&& parse) { return withErrorKind(VORZO_ERROR_OPTION, parse); };
    if (sameWord(type, "SUB"))
    {
        // The options choose between two searches. The substructure parser is asked first, and
        // when it answers false the tautomer parser gets the same text; if both decline, the
        // result is SULVO_SEARCH_NONE.
        if (parsed([&] { return sc.substructure.parse(options); }))
        {
            sc.substructure.loadQuery(query);
            return SULVO_SEARCH_SUBSTRUCTURE;
        }
        if (parsed([&] { return sc.tautomer.parseSub(options); }))
        {
            // Tested before the query is loaded, so missing rules are reported even when the query
            // is unreadable as well.
            if (!context.tautomer_rules_ready)
                throw VorzoError("tautomer rules not set");
            sc.tautomer.loadQuery(query);
            return SULVO_SEARCH_TAUTOMER;
        }
        return SULVO_SEARCH_NONE;
    }
    if (sameWord(type, "SMARTS"))
    {
        // There is no second attempt with the tautomer parser: options declined here end the
        // setup.
        if (!parsed([&] { return sc.substructure.parse(options); }))
            return SULVO_SEARCH_NONE;
        sc.substructure.loadSMARTS(query);
        return SULVO_SEARCH_SUBSTRUCTURE;
    }
    if (sameWord(type, "EXACT"))
    {
        // Options go before the query because loading depends on them: SulvoExact::loadQuery looks
        // at the parsed flags to refuse a 3D condition without coordinates and to drop cis-trans
        // marks fixed by a ring. parse returns false when the text holds "tau" in any letter case
        // and at any position, so "TAU" falls through to the tautomer parser, while null options
        // count as an empty condition text.
        if (parsed([&] { return sc.exact.parse(options); }))
        {
            sc.exact.loadQuery(query);
            return SULVO_SEARCH_EXACT;
        }
        if (parsed([&] { return sc.tautomer.parseExact(options); }))
        {
            if (!context.tautomer_rules_ready)
                throw VorzoError("tautomer rules not set");
            sc.tautomer.loadQuery(query);
            return SULVO_SEARCH_TAUTOMER;
        }
        return SULVO_SEARCH_NONE;
    }
    if (sameWord(type, "SIM"))
    {
        // The query is loaded ahead of the metric, so when both are bad the error reported is the
        // query's.
        sc.similarity.loadQuery(query);
        parsed([&] { sc.similarity.setMetrics(options); });
        return SULVO_SEARCH_SIMILARITY;
    }
    if (sameWord(type, "GROSS"))
    {
        // The formula query is no structure: a reader's error of its own.
        withErrorKind(VORZO_ERROR_INPUT, [&] { sc.gross.parseQuery(query); });
        return SULVO_SEARCH_GROSS;
    }
    // The type word matched none of the known ones. The caller turns this into an error that
    // quotes the word.
    return SULVO_SEARCH_NONE;
}

// Matches one stored record, given the search context and type directly instead of a session. A
// gross formula search has no case here, as it compares formula texts and not records, so it ends
// in the invalid type error.
bool matchMoleculeRecord(SulvoContext& sc, int search_type, const char* record, int length, const char* xyz,
                         int xyz_length)
{
    BufferScanner cmf(record, length);
    BufferScanner xyz_scanner(xyz_length > 0 ? xyz : "", xyz_length > 0 ? xyz_length : 0);
    // Length 0 hands over a null scanner, which tells the match that there are no coordinates;
    // SulvoExact::matchBinary, for one, then skips loading them. The scanner object is declared
    // outside the condition so that it outlives the match.
    Scanner* coordinates = xyz_length != 0 ? &xyz_scanner : nullptr;
    switch (search_type)
    {
    case SULVO_SEARCH_SUBSTRUCTURE:
        return sc.substructure.matchBinary(cmf, coordinates);
    // Tautomer and similarity matches take no coordinates, in line with the 0 that sulvoNeedCoords
    // returns for them.
    case SULVO_SEARCH_TAUTOMER:
        return sc.tautomer.matchBinary(cmf);
    case SULVO_SEARCH_EXACT:
        return sc.exact.matchBinary(cmf, coordinates);
    // The result is the search object's own verdict, whereas a text match in matchText returns 1
    // whatever the score.
    case SULVO_SEARCH_SIMILARITY:
        return sc.similarity.matchBinary(cmf);
    default:
        throw VorzoError("Invalid search type");
    }
}

} // namespace vorzo_core

extern "C" int sulvoSetupMatch(const char* search_type, const char* query, const char* options)
{
    return vorzoFrame(-2, [=](VorzoCore& self) {
        profilingTimerStart(setup_timer, "match.setup_match");
        // Preparing a large query takes time too: the call's budget and
        // the cancel requests bound it like a match.
        CallTimeLimit limit(self);
        // Run outside the rejection handling below, so a session without its contexts or options
        // gives -2 and not the -1 meant for an unreadable query.
        _sulvoCheckPseudoAndCBDM(self);
        SulvoContext& sc = sulvoContext(self);
        const char* type = search_type != nullptr ? search_type : "";
        // Two outcomes are kept apart: an exception that counts as a rejected molecule goes to the
        // second function and gives -1, and other exceptions pass on to the frame, which gives -2.
        return withMoleculeRejection(
            [&]() {
                int prepared = prepareMoleculeSearch(self.context(), sc, type, query, options);
                if (prepared == SULVO_SEARCH_NONE)
                {
                    // The previous search is dropped along with the refused one, so a following
                    // match fails with "Undefined search type" instead of running a search the
                    // caller meant to replace.
                    self.sulvo_search_type = SULVO_SEARCH_NONE;
                    self.sulvo_setup.clear();
                    VorzoError error("Unknown search type '%s' or options string '%s'", type, textOrNull(options));
                    // These types refuse only options they cannot read.
                    if (sameWord(type, "SUB") || sameWord(type, "SMARTS") || sameWord(type, "EXACT"))
                        markErrorKind(error, VORZO_ERROR_OPTION);
                    throw error;
                }
                // Recorded after the preparation has succeeded, the type together with the texts
                // it was made from. For a similarity search, sulvoSimilaritySetMinMaxBounds adds
                // the bounds to the same setup later.
                self.sulvo_search_type = prepared;
                self.sulvo_setup.set(type, query, options);
                return 1;
            },
            [&self](Exception& e) {
                // The query cannot be read as a structure: reported in the
                // error text, without the handler.
                self.setError(e);
                return -1;
            });
    });
}

extern "C" int sulvoMatchTarget(const char* target, int length)
{
    return vorzoFrame(-2, [=](VorzoCore& self) {
        profilingTimerStart(match_timer, "match.match_target");
        // The same time limit as a stored record's match: a text match
        // whose search explodes must not hold the backend.
        CallTimeLimit limit(self);
        // This test and the length check stand outside withWarnedRejection: a wrong call is a
        // failure, -2, while -1 is left for a target that cannot be read.
        if (self.sulvo_search_type == SULVO_SEARCH_NONE)
            throw VorzoError("Undefined search type");
        checkLength(target, length, "target");
        return withWarnedRejection(self, -1, [&]() { return matchText(self, target, length); });
    });
}

extern "C" int sulvoMatchTargetBinary(const char* record, int length, const char* xyz, int xyz_length)
{
    return vorzoFrame(-2, [=](VorzoCore& self) {
        profilingTimerStart(match_timer, "match.match_target_binary");
        CallTimeLimit limit(self);
        if (self.sulvo_search_type == SULVO_SEARCH_NONE)
            throw VorzoError("Undefined search type");
        // Both lengths are checked before any scanner is built on them. Length 0 is allowed for
        // either block, with or without a pointer.
        checkLength(record, length, "record");
        checkLength(xyz, xyz_length, "coordinates");
        return withWarnedRejection(self, -1, [&]() {
            return matchMoleculeRecord(sulvoContext(self), self.sulvo_search_type, record, length, xyz, xyz_length) ? 1
                                                                                                                   : 0;
        });
    });
}

extern "C" int sulvoGetQueryFingerprint(const char** fingerprint, int* length)
{
    return vorzoFrame(-2, [=](VorzoCore& self) {
        profilingTimerStart(fingerprint_timer, "match.query_fingerprint");
        SulvoContext& sc = sulvoContext(self);
        const unsigned char* fp;
        // Exact and gross formula searches have no fingerprint to screen with and fall to the
        // default error.
        switch (self.sulvo_search_type)
        {
        case SULVO_SEARCH_NONE:
            throw VorzoError("Undefined search type");
        case SULVO_SEARCH_SUBSTRUCTURE:
            fp = sc.substructure.getQueryFingerprint();
            break;
        case SULVO_SEARCH_TAUTOMER:
            fp = sc.tautomer.getQueryFingerprint();
            break;
        case SULVO_SEARCH_SIMILARITY:
            fp = sc.similarity.getQueryFingerprint();
            break;
        default:
            throw VorzoError("Invalid search type");
        }
        int size = self.context().fp_parameters.fingerprintSize();
        // Copied into the session's buffer, so the pointer handed out holds until another call
        // reuses that buffer, as the bit bounds and the counted element names do. The size comes
        // from the context, which has to agree with the length of the query's fingerprint.
        self.buffer.copy((const char*)fp, size);
        *fingerprint = self.buffer.ptr();
        *length = size;
        return 1;
    });
}

extern "C" int sulvoNeedCoords(void)
{
    return vorzoFrame(-2, [](VorzoCore& self) {
        profilingTimerStart(fingerprint_timer, "match.query_fingerprint");
        SulvoContext& sc = sulvoContext(self);
        // A gross formula search and a session without a search both reach the default, so they
        // give -2 and not 0.
        switch (self.sulvo_search_type)
        {
        case SULVO_SEARCH_SUBSTRUCTURE:
            return sc.substructure.needCoords() ? 1 : 0;
        case SULVO_SEARCH_TAUTOMER:
        case SULVO_SEARCH_SIMILARITY:
            return 0;
        case SULVO_SEARCH_EXACT:
            return sc.exact.needCoords() ? 1 : 0;
        default:
            throw VorzoError("Invalid search type");
        }
    });
}

extern "C" int sulvoSimilaritySetMinMaxBounds(float lower, float upper)
{
    return vorzoFrame(-2, [=](VorzoCore& self) {
        // Throws unless a "SIM" search is set up, so the bounds have to be given after
        // sulvoSetupMatch.
        SulvoSimilarity& similarity = similaritySearch(self);
        similarity.bottom = lower;
        similarity.top = upper;
        similarity.include_bottom = true;
        similarity.include_top = true;
        self.sulvo_setup.setBounds(lower, upper);
        return 1;
    });
}

extern "C" int sulvoSimilarityGetBitMinMaxBoundsArray(int n, const int* target_bits, int** lower, int** upper)
{
    return vorzoFrame(-2, [=](VorzoCore& self) {
        SulvoSimilarity& similarity = similaritySearch(self);
        if (n < 0 || (n > 0 && target_bits == nullptr))
            throw VorzoError("bad bit count array of %d entries", n);
        // Keeps the byte count below within an int: at the limit, 8 * 134217728 is 1073741824, and
        // twice as many entries would already overflow.
        if (n > (1 << 27))
            throw VorzoError("bit count array of %d entries is too large", n);
        // One buffer of two int arrays: the lower bounds, then the upper.
        self.buffer.clear_resize(8 * n + (int)sizeof(int));
        int* lows = (int*)self.buffer.ptr();
        int* highs = lows + n;
        for (int i = 0; i < n; i++)
        {
            highs[i] = similarity.getUpperBound(target_bits[i]);
            lows[i] = similarity.getLowerBound(target_bits[i]);
        }
        *lower = lows;
        *upper = highs;
        return 1;
    });
}

extern "C" int sulvoSimilarityGetScore(float* score)
{
    return vorzoFrame(-2, [=](VorzoCore& self) {
        *score = similaritySearch(self).getSimilarityScore();
        return 1;
    });
}

extern "C" signed char sulvoExactNeedComponentMatching(void)
{
    // The result type is spelled out because -2 alone would make the frame's result an int.
    return vorzoFrame<signed char>(-2, [](VorzoCore& self) {
        // Answers from the condition flags parsed into the exact search object; the session's
        // search type is not consulted.
        return (signed char)(sulvoContext(self).exact.needComponentMatching() ? 1 : 0);
    });
}

extern "C" const char* sulvoTauGetQueryGross(void)
{
    // The result type has to be named, as it cannot be deduced from nullptr. The text belongs to
    // the tautomer search object and is not copied to the session's buffer.
    return vorzoFrame<const char*>(nullptr,
                                   [](VorzoCore& self) { return sulvoContext(self).tautomer.getQueryGross(); });
}

extern "C" const char* sulvoGrossGetConditions(void)
{
    return vorzoFrame<const char*>(nullptr, [](VorzoCore& self) {
        self.context();
        if (self.sulvo_search_type != SULVO_SEARCH_GROSS)
            throw VorzoError("Search type must be 'GROSS'");
        return sulvoContext(self).gross.getConditions();
    });
}

extern "C" const char* sulvoGetCountedElementName(int index)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        // The index goes straight into SulvoIndex::counted_elements below, so the range is tested
        // first; 0 and 5 are the outermost valid values.
        if (index < 0 || index >= 6)
            throw VorzoError("counted element index %d is out of range", index);
        char name[16];
        snprintf(name, sizeof(name), "cnt_%s", Element::toString(SulvoIndex::counted_elements[index]));
        // The name is built in a local array that ends with this function, so the text is moved to
        // the session's buffer before its pointer is returned.
        self.buffer.readString(name, true);
        return (const char*)self.buffer.ptr();
    });
}
