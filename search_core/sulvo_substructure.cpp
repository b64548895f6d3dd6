// SulvoSubstructure: option words, query preparation (molecule and SMARTS),
// targets from text and from stored records, and the match.
#include "search_core/sulvo_substructure.h"

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "descriptors/molecule_fingerprint.h"
#include "formats/smiles_loader.h"
#include "interchange/molecule_auto_loader.h"
#include "io/scanner.h"
#include "search_core/sulvo_highlight.h"
#include "search_core/sulvo_words.h"
#include "search_core/match_aromatization.h"
#include "search_core/sulvo_index.h"
#include "search_core/vorzo_context.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

SulvoSubstructure::SulvoSubstructure(VorzoContext& context)
    : mode_3d(0), rms_limit(0), keep_bond_orders(false), highlight_matches(true), _context(&context), resonance(false),
      _query_has_cistrans(false), _query_has_stereocenters(false), _query_fp_ready(false), _query_extra_ready(false),
      _query_preparation_ready(false)
{
}

// Words take effect as they are read, so a false return or an error leaves the earlier ones
// applied. "aff 0.5 res" gives mode_3d 1, rms_limit 0.5 and resonance on; "AFF 1 CONF 2" returns
// false at CONF with mode 1 and limit 1 still set. highlight_matches is not an option word and
// keeps its value.
bool SulvoSubstructure::parse(const char* options)
{
    mode_3d = 0;
    rms_limit = 0;
    resonance = false;
    keep_bond_orders = false;
    if (options == nullptr)
        return true;

    BufferScanner scanner(options);
    POOLED_LOCAL(Array<char>, word);
    bool have_3d = false;
    while (true)
    {
        scanner.skipSpace();
        if (scanner.isEOF())
            return true;
        scanner.readWord(word, nullptr);
        bool affine = sameWord(word.ptr(), "AFF");
        if (affine || sameWord(word.ptr(), "CONF"))
        {
            if (have_3d)
                return false;
            have_3d = true;
            mode_3d = affine ? 1 : 2;
            scanner.skipSpace();
            if (!scanner.tryReadFloat(rms_limit))
            {
                // The word that stands where the number should.
                word.clear();
                // At the end of the text no word is read, and this terminator alone makes the
                // message quote an empty word, as for a bare "AFF".
                word.push(0);
                if (!scanner.isEOF())
                    scanner.readWord(word, nullptr);
                throw Error("%s needs a number, got \"%s\"", affine ? "AFF" : "CONF", word.ptr());
            }
        }
        else if (sameWord(word.ptr(), "RES"))
            resonance = true;
        else
            return false;
    }
}

// Uses the mode in force while the query loads, so parse has to run before loadQuery or
// loadSMARTS; a mode set later is not checked against the query here.
void SulvoSubstructure::_checkQueryCoordinates(QueryMolecule& query)
{
    if (mode_3d != 0 && !query.has_xyz)
    {
        // The 3D option does not fit a query drawn without coordinates.
        Error error("cannot do 3D match without XYZ in the query");
        markErrorKind(error, VORZO_ERROR_OPTION);
        throw error;
    }
}

// Sets the parity to 0 on each bond that touches an R-site, in the query and in its nested
// fragments. It must run before _setQuery, which copies the query into _query.
void SulvoSubstructure::_clearRSiteCisTrans(QueryMolecule& query)
{
    // R-group fragments hold R-groups of their own: an explicit stack walks
    // them, however deep they nest.
    POOLED_LOCAL(Array<BaseMolecule*>, pending);
    pending.push(&query);
    while (pending.size() > 0)
    {
        BaseMolecule& mol = *pending.pop();
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            if (!mol.isRSite(v))
                continue;
            const Vertex& vertex = mol.getVertex(v);
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
                if (mol.cis_trans.getParity(vertex.neiEdge(i)) != 0)
                    mol.cis_trans.setParity(vertex.neiEdge(i), 0);
        }
        // R-groups are numbered from 1 and the count is itself a valid number: with two groups n
        // takes 1 and 2.
        for (int n = 1; n <= mol.rgroups.getRGroupCount(); n++)
        {
            PtrPool<BaseMolecule>& fragments = mol.rgroups.getRGroup(n).fragments;
            for (int f = fragments.begin(); f != fragments.end(); f = fragments.next(f))
                pending.push(fragments[f]);
        }
    }
}

// Rebuilds _query with its atoms in the given order. The counters go by atom, so they are
// calculated from the reordered copy. Dropping the three flags makes the fingerprint, the stereo
// flags and the matcher's preparation follow the new query at their next use.
void SulvoSubstructure::_setQuery(QueryMolecule& query, const Array<int>& order)
{
    _query.makeSubmolecule(query, order, nullptr, 0);
    _query_counters.calculate(_query);
    _query_fp_ready = false;
    _query_extra_ready = false;
    _query_preparation_ready = false;
}

void SulvoSubstructure::loadQuery(Scanner& scanner)
{
    POOLED_LOCAL(QueryMolecule, query);
    {
        MoleculeAutoLoader loader(scanner);
        _context->setLoaderSettings(loader);
        loader.loadQueryMolecule(query);
    }
    _checkQueryCoordinates(query);
    _clearRSiteCisTrans(query);
    // As the targets: the model decides which written aromatic rings stay
    // aromatic.
    aromatizeForMatching(query);

    // Rare and well-connected atoms first: the embedding search meets the
    // atoms that fail most early.
    POOLED_LOCAL(Array<int>, order);
    // These counts serve only to rank the atoms; _setQuery replaces them with those of the
    // reordered query.
    _query_counters.calculate(query);
    _query_counters.makeTranspositionForSubstructure(query, order);
    _setQuery(query, order);
}

void SulvoSubstructure::loadQuery(const Array<char>& buffer)
{
    BufferScanner scanner(buffer);
    loadQuery(scanner);
}

void SulvoSubstructure::loadQuery(const char* text)
{
    BufferScanner scanner(text);
    loadQuery(scanner);
}

// The resonance flag stays off after this call, so a later loadQuery matches through pi-systems
// only if parse or the caller turns it on again.
void SulvoSubstructure::loadSMARTS(Scanner& scanner)
{
    POOLED_LOCAL(QueryMolecule, query);
    {
        SmilesLoader loader(scanner);
        _context->setLoaderSettings(loader);
        loader.loadSMARTS(query);
    }
    _checkQueryCoordinates(query);

    POOLED_LOCAL(Array<int>, order);
    MoleculeSubstructureMatcher::makeTransposition(query, order);
    _setQuery(query, order);
    _query.optimize();
    // optimize works on _query after _setQuery is done, and a preparation must never be older than
    // the query it describes.
    _query_preparation_ready = false;
    // A pattern says itself which bonds it takes.
    resonance = false;
}

void SulvoSubstructure::loadSMARTS(const Array<char>& buffer)
{
    BufferScanner scanner(buffer);
    loadSMARTS(scanner);
}

void SulvoSubstructure::loadSMARTS(const char* text)
{
    BufferScanner scanner(text);
    loadSMARTS(scanner);
}

// The type depends on resonance at the first request after a load; changing the flag later does
// not rebuild the bytes, so set it before asking.
const unsigned char* SulvoSubstructure::getQueryFingerprint()
{
    if (!_query_fp_ready)
    {
        const MoleculeFingerprintParameters& parameters = _context->fp_parameters;
        checkFingerprintLayout(parameters);
        MoleculeFingerprintBuilder builder(_query, parameters);
        builder.parseFingerprintType(resonance ? "sub-res" : "sub", true);
        builder.process();
        // The builder and its buffer end with this block, so the bytes are copied into a member.
        // The returned pointer refers to that member, which the next rebuild overwrites.
        _query_fp.copy(builder.get(), parameters.fingerprintSize());
        _query_fp_ready = true;
    }
    return _query_fp.ptr();
}

// Either 3D mode settles the answer without a look at the query; with mode 0 the query can still
// call for coordinates by its own content.
bool SulvoSubstructure::needCoords()
{
    return mode_3d != 0 || MoleculeSubstructureMatcher::needCoords(mode_3d, _query);
}

// The order of steps matters: bond orders are saved before aromatizing can replace them, and the
// counters are taken last, from the form that is matched. For a stored record the saved orders are
// those the record decoded to.
void SulvoSubstructure::_prepareTarget(bool aromatize)
{
    if (keep_bond_orders)
    {
        // edgeEnd() bounds the edge indices rather than counting the edges, so the array can be
        // indexed by edge even with gaps. With edges 0, 1 and 3, entry 2 stays 0.
        _target_bond_orders.clear_resize(_target.edgeEnd());
        _target_bond_orders.fill(0);
        for (int e = _target.edgeBegin(); e != _target.edgeEnd(); e = _target.edgeNext(e))
            _target_bond_orders[e] = _target.getBondOrder(e);
    }
    if (aromatize)
        aromatizeForMatching(_target);
    _target_counters.calculate(_target);
}

void SulvoSubstructure::loadTarget(Scanner& scanner)
{
    // A text target is no stored record: the decoder of an earlier record
    // must not hand its coordinates to this one.
    _cmf_loader.free();
    {
        MoleculeAutoLoader loader(scanner);
        _context->setLoaderSettings(loader);
        loader.loadMolecule(_target);
    }
    // Checks the structure as read, before aromatizing. If it raises, _target already holds the
    // new molecule while the counters are still those of the previous one, so no match may follow
    // a failed load.
    SulvoIndex::checkStructure(*_context, _target);
    _prepareTarget(true);
}

void SulvoSubstructure::loadTarget(const Array<char>& buffer)
{
    BufferScanner scanner(buffer);
    loadTarget(scanner);
}

void SulvoSubstructure::loadTarget(const char* text)
{
    BufferScanner scanner(text);
    loadTarget(scanner);
}

bool SulvoSubstructure::matchLoadedTarget()
{
    MoleculeSubstructureMatcher matcher(_target);
    matcher.mode3d = mode_3d;
    matcher.rmsThreshold = rms_limit;
    matcher.highlightMatches = highlight_matches;
    matcher.piSystemMatching = resonance;
    // Both sets of counters must belong to the present query and target, which _setQuery and
    // _prepareTarget see to.
    matcher.setNeiCounters(&_query_counters, &_target_counters);
    // Emptied for each match, so that nothing found on the previous target can answer for this
    // one.
    _fragment_cache.clear();
    matcher.fragmentCache = &_fragment_cache;
    // Prepared on the first target, after every edit of the query.
    if (!_query_preparation_ready)
    {
        // One preparation serves all later targets because each matcher made here leaves the
        // hydrogen folding setting at its default.
        _query_preparation.prepare(_query, matcher.noQueryHydrogenFolding);
        _query_preparation_ready = true;
    }
    matcher.setQuery(_query, _query_preparation);

    bool found;
    unsigned long long elapsed;
    {
        profilingTimerStart(embedding_timer, "match.embedding");
        found = matcher.find();
        elapsed = profilingTimerStop(embedding_timer);
    }
    if (found)
        profilingAddTime("match.embedding_found", elapsed);
    else
        profilingAddTime("match.embedding_not_found", elapsed);
    return found;
}

void SulvoSubstructure::_initStereoFlags()
{
    if (_query_extra_ready)
        return;
    _query_has_stereocenters = _query.stereocenters.size() > 0;
    _query_has_cistrans = _query.cis_trans.count() > 0;
    _query_extra_ready = true;
}

bool SulvoSubstructure::matchBinary(Scanner& cmf, Scanner* xyz)
{
    _initStereoFlags();
    // The decoder is a member, not a local, because loadBinaryTargetXyz still needs it after the
    // match has returned.
    _cmf_loader.free();
    CmfLoader& loader = _cmf_loader.create(_context->cmf_dict, cmf);
    // Stored stereo the query cannot ask about is not decoded.
    if (!_query_has_cistrans)
        loader.skip_cistrans = true;
    if (!_query_has_stereocenters)
        loader.skip_stereocenters = true;
    {
        profilingTimerStart(cmf_timer, "match.cmf");
        loader.loadMolecule(_target);
        if (xyz != nullptr)
            loader.loadXyz(*xyz);
    }
    {
        // Stored records are aromatized, from their Kekule form.
        profilingTimerStart(init_timer, "match.init_target");
        _prepareTarget(false);
    }
    return matchLoadedTarget();
}

bool SulvoSubstructure::matchBinary(const Array<char>& cmf, const Array<char>* xyz)
{
    BufferScanner cmf_scanner(cmf);
    if (xyz == nullptr)
        return matchBinary(cmf_scanner, nullptr);
    BufferScanner xyz_scanner(*xyz);
    return matchBinary(cmf_scanner, &xyz_scanner);
}

void SulvoSubstructure::loadBinaryTargetXyz(Scanner& xyz)
{
    // There is no decoder before the first binary match, nor after loadTarget, which frees it.
    // Loading coordinates does not repeat the match; matchLoadedTarget does that.
    if (_cmf_loader.get() == nullptr)
        throw Error("no stored target was decoded");
    _cmf_loader.get()->loadXyz(xyz);
}

// keep_bond_orders must be on before the target is loaded, since only then are its orders saved;
// turned on afterwards, it would pass on those of an earlier target. parse turns it off, so set it
// after parse.
void SulvoSubstructure::getHighlightedTarget(Array<char>& out)
{
    writeHighlightedMolfile(_target, keep_bond_orders ? &_target_bond_orders : nullptr, out);
}

// The marks are those the last match left in _target, so highlight_matches must have been on when
// it ran.
void SulvoSubstructure::getHighlightedTarget_Smiles(Array<char>& out)
{
    writeHighlightedSmiles(_target, keep_bond_orders ? &_target_bond_orders : nullptr, out);
}

} // namespace vorzo_core
