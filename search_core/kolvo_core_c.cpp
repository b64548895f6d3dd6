// The reaction search calls of the core's C interface: setup, matching of
// texts and stored records, the query fingerprint and highlighting.
#include "search_core/kolvo_core_c.h"

#include "base/cancellation_handler.h"
#include "base/profiling.h"
#include "base/red_black_string_map.h"
#include "io/scanner.h"
#include "search_core/convert_common.h"
#include "search_core/kolvo_context.h"
#include "search_core/kolvo_core.h"
#include "search_core/kolvo_structure_errors.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;
using namespace vorzo_core;

namespace vorzo_core
{

// The contexts are tested first because the option tests read through the pointer. Only the
// presence of a value is required; either setting of the two flags passes.
void _kolvoCheckPseudoAndCBDM(VorzoCore& core)
{
    if (core.vorzo_context == nullptr || core.kolvo_context == nullptr)
        throw VorzoError("context not set");
    if (!core.vorzo_context->treat_x_as_pseudoatom.hasValue())
        throw VorzoError("treat_x_as_pseudoatom option not set");
    if (!core.vorzo_context->ignore_closing_bond_direction_mismatch.hasValue())
        throw VorzoError("ignore_closing_bond_direction_mismatch option not set");
}

KolvoContext& kolvoContext(VorzoCore& core)
{
    if (core.kolvo_context == nullptr)
        throw VorzoError("context not set");
    return *core.kolvo_context;
}

namespace
{
bool sameWord(const char* a, const char* b)
{
    return redBlackAsciiCaseCompare(a, b) == 0;
}
} // namespace

// Works only on the context given and leaves the session's search type and setup alone;
// kolvoSetupMatch records those after success.
int prepareReactionSearch(KolvoContext& context, const char* type, const char* query, const char* options)
{
    const char* text = query != nullptr ? query : "";
    // Both words use the same searcher and return the same code; they differ only in how the query
    // text is read. Options are parsed before the query is loaded.
    if (sameWord(type, "RSUB") || sameWord(type, "RSMARTS"))
    {
        context.substructure.parse(options);
        if (sameWord(type, "RSUB"))
            context.substructure.loadQuery(text);
        else
            context.substructure.loadSMARTS(text);
        return KOLVO_SEARCH_SUBSTRUCTURE;
    }
    if (sameWord(type, "REXACT"))
    {
        // Only a failure in the options gets the option error kind; errors from loading the query
        // keep their own.
        withErrorKind(VORZO_ERROR_OPTION, [&] { context.exact.setParameters(options); });
        context.exact.loadQuery(text);
        return KOLVO_SEARCH_EXACT;
    }
    // No searcher has been touched when this is reached.
    return KOLVO_SEARCH_NONE;
}

// The type code is a parameter, not read from the session, so a caller with its own context can
// use it. A null record must come with length 0, which matchUnderLimit has checked for
// kolvoMatchTargetBinary.
bool matchReactionRecord(KolvoContext& context, int search_type, const char* record, int length)
{
    BufferScanner scanner(record != nullptr ? record : "", length);
    if (search_type == KOLVO_SEARCH_SUBSTRUCTURE)
        return context.substructure.matchBinary(scanner);
    if (search_type == KOLVO_SEARCH_EXACT)
        return context.exact.matchBinary(scanner);
    throw VorzoError("Invalid search type");
}

} // namespace vorzo_core

namespace
{

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Matches the bytes of one target under the context's time limit; a target
// that cannot be read or processed is rejected with its message in the
// warning text.
template <typename Match>
int matchUnderLimit(VorzoCore& self, const char* data, int length, Match&& match)
{
    // These checks stand outside the rejection wrapper, so a misused call ends as a failed call
    // with -2 and not as a rejected target with -1. A null pointer with length 0 passes as an
    // empty target; null with length 5, or any negative length, is refused.
    if (self.kolvo_search_type == KOLVO_SEARCH_NONE)
        throw VorzoError("Undefined search type");
    if (length < 0 || (data == nullptr && length > 0))
        throw VorzoError("invalid target length %d", length);
    KolvoContext& context = kolvoContext(self);
    CallTimeLimit limit(self);
    // Gives 1 for a match, 0 for none and -1 for a rejected target. The scanner is built and read
    // inside the wrapped step, so that reading errors can be turned into a rejection as well.
    return withReactionRejection(
        [&]() {
            BufferScanner scanner(data != nullptr ? data : "", length);
            return match(context, scanner) ? 1 : 0;
        },
        [&](Exception& e) {
            self.setWarning(e.message());
            return -1;
        });
}
} // namespace

// Returns 1 when the search is ready, -1 when the query is rejected and -2 when the call fails. It
// must succeed before the match calls, which depend on the type code stored here.
extern "C" int kolvoSetupMatch(const char* search_type, const char* query, const char* options)
{
    return vorzoFrame(-2, [&](VorzoCore& self) {
        profilingTimerStart(setup_timer, "match.setup_match");
        // Preparing a large query takes time too: the call's budget and
        // the cancel requests bound it like a match.
        CallTimeLimit limit(self);
        _kolvoCheckPseudoAndCBDM(self);
        KolvoContext& context = kolvoContext(self);
        const char* type = orEmpty(search_type);
        const char* text = orEmpty(query);
        return withReactionRejection(
            [&]() {
                int prepared = prepareReactionSearch(context, type, text, options);
                if (prepared == KOLVO_SEARCH_NONE)
                {
                    // The former search is forgotten before the throw, so a later match reports an
                    // undefined search type and does not run the old query.
                    self.kolvo_search_type = KOLVO_SEARCH_NONE;
                    self.kolvo_setup.clear();
                    throw VorzoError("Unknown search type '%s' or options string '%s'", type, orEmpty(options));
                }
                // Recorded only once preparation has succeeded. The type and text are never null
                // here, but options is passed on as the caller gave it.
                self.kolvo_search_type = prepared;
                self.kolvo_setup.set(type, text, options);
                return 1;
            },
            [&](Exception& e) {
                // The query itself is bad: the caller reports it, so the
                // handler is not called.
                self.setError(e);
                return -1;
            });
    });
}

extern "C" int kolvoMatchTarget(const char* target, int length)
{
    return vorzoFrame(-2, [&](VorzoCore& self) {
        profilingTimerStart(match_timer, "match.match_target");
        int type = self.kolvo_search_type;
        // The target is loaded into the searcher first and then matched from there. The type code
        // was copied before the call, so the lambda needs no access to the session.
        return matchUnderLimit(self, target, length, [type](KolvoContext& context, Scanner& scanner) {
            if (type == KOLVO_SEARCH_SUBSTRUCTURE)
            {
                context.substructure.loadTarget(scanner);
                return context.substructure.matchLoadedTarget();
            }
            if (type == KOLVO_SEARCH_EXACT)
            {
                context.exact.loadTarget(scanner);
                return context.exact.matchLoadedTarget();
            }
            throw VorzoError("Invalid search type");
        });
    });
}

extern "C" int kolvoMatchTargetBinary(const char* record, int length)
{
    return vorzoFrame(-2, [&](VorzoCore& self) {
        profilingTimerStart(match_timer, "match.match_target_binary");
        int type = self.kolvo_search_type;
        // The scanner offered by matchUnderLimit goes unused, because matchReactionRecord builds
        // its own over the same bytes.
        return matchUnderLimit(self, record, length, [type, record, length](KolvoContext& context, Scanner&) {
            return matchReactionRecord(context, type, record, length);
        });
    });
}

// Only a substructure search has this fingerprint: an exact search raises "Invalid search type",
// and no search at all "Undefined search type".
extern "C" int kolvoGetQueryFingerprint(const char** fingerprint, int* length)
{
    return vorzoFrame(-2, [&](VorzoCore& self) {
        profilingTimerStart(fingerprint_timer, "match.query_fingerprint");
        if (self.kolvo_search_type == KOLVO_SEARCH_NONE)
            throw VorzoError("Undefined search type");
        if (self.kolvo_search_type != KOLVO_SEARCH_SUBSTRUCTURE)
            throw VorzoError("Invalid search type");
        const unsigned char* bytes = kolvoContext(self).substructure.getQueryFingerprint();
        // The size is doubled for the two halves of a reaction fingerprint: if
        // fingerprintSizeExtOrd gives 300, 600 bytes are copied. The caller's pointer leads into
        // the session buffer and holds until the next call that writes it.
        self.buffer.copy((const char*)bytes, 2 * self.context().fp_parameters.fingerprintSizeExtOrd());
        *fingerprint = self.buffer.ptr();
        *length = self.buffer.size();
        return 1;
    });
}

// Any nonzero value switches the mode on. The flag is stored in the current context's searcher, so
// a substructure search must be set up first; the result is the stored state, 1 or 0, or -2 on
// failure.
extern "C" int kolvoSetHightlightingMode(int enable)
{
    return vorzoFrame(-2, [&](VorzoCore& self) {
        if (self.kolvo_search_type != KOLVO_SEARCH_SUBSTRUCTURE)
            throw VorzoError("Invalid search type");
        KolvoSubstructure& substructure = kolvoContext(self).substructure;
        substructure.keep_bond_orders = enable != 0;
        return substructure.keep_bond_orders ? 1 : 0;
    });
}

extern "C" const char* kolvoGetHightlightedReaction(void)
{
    return vorzoFrame<const char*>(nullptr, [](VorzoCore& self) {
        if (self.kolvo_search_type != KOLVO_SEARCH_SUBSTRUCTURE)
            throw VorzoError("Invalid search type");
        kolvoContext(self).substructure.getHighlightedTarget(self.buffer);
        // The zero makes the text a C string. The pointer is taken only after this push, since
        // growing the buffer may move its contents.
        self.buffer.push(0);
        return (const char*)self.buffer.ptr();
    });
}
