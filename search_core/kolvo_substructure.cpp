// KolvoSubstructure: query and target preparation, matching, the lazy query
// fingerprint and the highlighted output.
#include "search_core/kolvo_substructure.h"

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "io/output.h"
#include "io/scanner.h"
#include "layout/molfile_layout.h"
#include "reaction/crf_loader.h"
#include "reaction/reaction_fingerprint.h"
#include "reaction/rxnfile_saver.h"
#include "reaction_matching/reaction_substructure_matcher.h"
#include "search_core/kolvo_reaction_steps.h"
#include "search_core/vorzo_context.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

// Prepares a query and a target separately, each ending as a member reaction with its
// neighbourhood counters, then compares them with a matcher built for that one call. The query
// stays prepared, so one load serves many targets, while a new target replaces the last. A query
// has to be loaded before a match or a fingerprint request, and the highlighted output reads the
// target as the latest match left it.
KolvoSubstructure::KolvoSubstructure(VorzoContext& context)
    : keep_bond_orders(false), _context(&context), _query_fp_ready(false), _smarts(false)
{
}

KolvoSubstructure::~KolvoSubstructure()
{
}

bool KolvoSubstructure::parse(const char*)
{
    keep_bond_orders = false;
    return true;
}

void KolvoSubstructure::_prepareQuery(QueryReaction& loaded, bool smarts)
{
    // The reordered copy comes first because the later steps work on _query, and the counters have
    // to describe its final atoms and bonds.
    _query.makeTransposedForSubstructure(loaded);
    correctReactingCenters(_query);
    // A SMARTS text says exactly which bonds are aromatic.
    if (!smarts)
        aromatizeReaction(_query);
    _query_counters.calculate(_query);
    // _query_fp still holds the earlier query's bytes, so the next request has to rebuild them.
    _query_fp_ready = false;
    _smarts = smarts;
}

void KolvoSubstructure::loadQuery(Scanner& scanner)
{
    // Reading into a pooled local means that a reading error leaves the earlier prepared query in
    // place.
    POOLED_LOCAL(QueryReaction, loaded);
    loadQueryReaction(*_context, scanner, loaded);
    _prepareQuery(loaded, false);
}

void KolvoSubstructure::loadQuery(const Array<char>& text)
{
    BufferScanner scanner(text);
    loadQuery(scanner);
}

void KolvoSubstructure::loadQuery(const char* text)
{
    BufferScanner scanner(text);
    loadQuery(scanner);
}

void KolvoSubstructure::loadSMARTS(Scanner& scanner)
{
    POOLED_LOCAL(QueryReaction, loaded);
    loadReactionSmarts(*_context, scanner, loaded);
    _prepareQuery(loaded, true);
}

void KolvoSubstructure::loadSMARTS(const Array<char>& text)
{
    BufferScanner scanner(text);
    loadSMARTS(scanner);
}

void KolvoSubstructure::loadSMARTS(const char* text)
{
    BufferScanner scanner(text);
    loadSMARTS(scanner);
}

void KolvoSubstructure::_prepareTarget(bool from_database)
{
    // Saved before aromatization changes the orders; for a stored record these are the orders as
    // decoded.
    if (keep_bond_orders)
        Reaction::saveBondOrders(_target, _target_bond_orders);
    if (!from_database)
    {
        correctReactingCenters(_target);
        aromatizeReaction(_target);
    }
    _target_counters.calculate(_target);
}

void KolvoSubstructure::loadTarget(Scanner& scanner)
{
    // Orders saved for an earlier target must never be restored onto this
    // one, even when its load fails.
    _target_bond_orders.clear();
    loadCheckedReaction(*_context, scanner, _target);
    _prepareTarget(false);
}

void KolvoSubstructure::loadTarget(const Array<char>& text)
{
    BufferScanner scanner(text);
    loadTarget(scanner);
}

void KolvoSubstructure::loadTarget(const char* text)
{
    BufferScanner scanner(text);
    loadTarget(scanner);
}

bool KolvoSubstructure::matchLoadedTarget()
{
    ReactionSubstructureMatcher matcher(_target);
    matcher.setQuery(_query);
    matcher.highlight_target = true;
    matcher.use_map_classes = _smarts;
    matcher.setNeiCounters(&_query_counters, &_target_counters);
    return matcher.find();
}

bool KolvoSubstructure::matchBinary(Scanner& record)
{
    _target_bond_orders.clear();
    CrfLoader loader(_context->cmf_dict, record);
    loader.loadReaction(_target);
    _prepareTarget(true);
    return matchLoadedTarget();
}

bool KolvoSubstructure::matchBinary(const Array<char>& record)
{
    BufferScanner scanner(record);
    return matchBinary(scanner);
}

const unsigned char* KolvoSubstructure::getQueryFingerprint()
{
    // The flag is set last, so a failed build is tried again on the next request. The returned
    // pointer refers to the member buffer and must not be kept past a later query load.
    if (!_query_fp_ready)
    {
        const MoleculeFingerprintParameters& parameters = _context->fp_parameters;
        checkFingerprintLayout(parameters);
        ReactionFingerprintBuilder builder(_query, parameters);
        builder.parseFingerprintType("sub", true);
        builder.process();
        // For example, an ext and ord size of 10 and a similarity size of 5 give 2 * (10 + 5) = 30
        // bytes.
        int size = 2 * (parameters.fingerprintSizeExtOrd() + parameters.fingerprintSizeSim());
        _query_fp.copy(builder.get(), size);
        _query_fp_ready = true;
    }
    return _query_fp.ptr();
}

// Restoring bond orders changes _target itself, so load the target again before another match. If
// the saved orders were cleared and not saved again, a target whose end() is 3 fails the test 0 >=
// 3 and keeps its current bonds.
void KolvoSubstructure::getHighlightedTarget(Array<char>& out)
{
    out.clear();
    ArrayOutput output(out);
    RxnfileSaver saver(output);
    if (!BaseReaction::haveCoord(_target))
    {
        profilingTimerStart(layout_timer, "match.layout");
        MolfileLayout::draw(_target);
    }
    // Orders exist only when the mode was on while this target was prepared.
    if (keep_bond_orders && _target_bond_orders.size() >= _target.end())
        Reaction::loadBondOrders(_target, _target_bond_orders);
    saver.saveReaction(_target);
}

} // namespace vorzo_core
