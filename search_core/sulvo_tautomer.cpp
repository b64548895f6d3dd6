// SulvoTautomer: option words, the query and its derived data, targets and
// the match.
#include "search_core/sulvo_tautomer.h"

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "descriptors/molecule_fingerprint.h"
#include "descriptors/molecule_gross_formula.h"
#include "formats/cmf_loader.h"
#include "interchange/molecule_auto_loader.h"
#include "io/scanner.h"
#include "matching/molecule_tautomer_matcher.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"
#include "search_core/sulvo_highlight.h"
#include "search_core/sulvo_words.h"
#include "search_core/match_aromatization.h"
#include "search_core/sulvo_index.h"
#include "search_core/tautomer_query_forms.h"
#include "search_core/vorzo_context.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
const int HYDROGEN = 1;
const int BOND_AROMATIC = 4;
}

SulvoTautomer::SulvoTautomer(VorzoContext& context)
    : keep_bond_orders(false), _rules(0), _force_hydrogens(false), _ring_chain(false), _substructure(false),
      _context(&context), _query_aromatic(false), _query_gross_ready(false), _query_fp_ready(false)
{
}

bool SulvoTautomer::_parse(const char* options, bool substructure)
{
    if (options == nullptr)
        return false;
    keep_bond_orders = false;
    const char* p = options;
    while (isAsciiBlank(*p))
        p++;
    const char* end = p;
    while (*end != 0 && !isAsciiBlank(*end))
        end++;
    if (end - p != 3 || !startsWithWord(p, "TAU"))
        return false;
    setParameters(options);
    _substructure = substructure;
    return true;
}

bool SulvoTautomer::parseSub(const char* options)
{
    return _parse(options, true);
}

bool SulvoTautomer::parseExact(const char* options)
{
    return _parse(options, false);
}

void SulvoTautomer::setParameters(const char* conditions)
{
    TautomerMethod method;
    MoleculeTautomerMatcher::parseConditions(conditions, _rules, _force_hydrogens, _ring_chain, method);
}

void SulvoTautomer::setParams(int rules, bool force_hydrogens, bool ring_chain, bool substructure)
{
    _rules = rules;
    _force_hydrogens = force_hydrogens;
    _ring_chain = ring_chain;
    _substructure = substructure;
}

void SulvoTautomer::loadQuery(Scanner& scanner)
{
    MoleculeAutoLoader loader(scanner);
    _context->setLoaderSettings(loader);
    _query_forms.clear();
    _query.reset(nullptr);
    if (_substructure)
    {
        AutoPtr<QueryMolecule> query(new QueryMolecule());
        loader.loadQueryMolecule(*query.get());
        tautomerQueryForms(*query.get(), _query_forms);
        // Without forms the query is matched as written, but for the
        // aromatic bonds the model does not keep: the chains of a
        // carbocyclic ring written Kekule run through its bonds, those of
        // one written aromatic do not.
        if (_query_forms.size() > 0)
            aromatizeForMatching(*query.get());
        else
            QueryMoleculeAromatizer::kekulizeUnconfirmedBonds(*query.get(),
                                                              AromaticityOptions(AromaticityOptions::PLAIN));
        _query.reset(query.release());
    }
    else
    {
        AutoPtr<Molecule> query(new Molecule());
        loader.loadMolecule(*query.get());
        // The chains compare hydrogen counts: a query whose aromatic
        // hydrogens cannot be placed is refused here, not at every target.
        Molecule::checkForConsistency(*query.get());
        aromatizeForMatching(*query.get());
        tautomerQueryForms(*query.get(), _query_forms);
        _query.reset(query.release());
    }
    _query_aromatic = false;
    for (int e = _query->edgeBegin(); e != _query->edgeEnd() && !_query_aromatic; e = _query->edgeNext(e))
        _query_aromatic = _query->getBondOrder(e) == BOND_AROMATIC;
    _query_gross_ready = false;
    _query_fp_ready = false;
}

void SulvoTautomer::loadQuery(const Array<char>& buffer)
{
    BufferScanner scanner(buffer);
    loadQuery(scanner);
}

void SulvoTautomer::loadQuery(const char* text)
{
    BufferScanner scanner(text);
    loadQuery(scanner);
}

const char* SulvoTautomer::getQueryGross()
{
    if (_query.get() == nullptr)
        throw Error("no query loaded");
    if (!_query_gross_ready)
    {
        POOLED_LOCAL(Array<int>, counts);
        MoleculeGrossFormula::collect(*_query.get(), counts);
        counts[HYDROGEN] = 0;
        MoleculeGrossFormula::toString(counts, _query_gross_str, false);
        _query_gross_ready = true;
    }
    return _query_gross_str.ptr();
}

const unsigned char* SulvoTautomer::getQueryFingerprint()
{
    if (_query.get() == nullptr)
        throw Error("no query loaded");
    if (!_query_fp_ready)
    {
        const MoleculeFingerprintParameters& parameters = _context->fp_parameters;
        checkFingerprintLayout(parameters);
        // A form, as the matcher gets it: the hydrogen counts only an
        // aromatic spelling states are no conditions there.
        BaseMolecule& query = _query_forms.size() > 0 ? *_query_forms[0] : *_query.get();
        POOLED_LOCAL(QueryMolecule, copy);
        copy.clone(query, nullptr, nullptr, 0);
        aromatizeForMatching(copy);
        MoleculeFingerprintBuilder builder(copy, parameters);
        builder.parseFingerprintType("sub-tau", true);
        builder.process();
        _query_fp.copy(builder.get(), parameters.fingerprintSize());
        _query_fp_ready = true;
    }
    return _query_fp.ptr();
}

void SulvoTautomer::_prepareTarget(bool aromatize)
{
    if (keep_bond_orders)
    {
        _target_bond_orders.clear_resize(_target.edgeEnd());
        _target_bond_orders.fill(0);
        for (int e = _target.edgeBegin(); e != _target.edgeEnd(); e = _target.edgeNext(e))
            _target_bond_orders[e] = _target.getBondOrder(e);
    }
    if (aromatize)
        aromatizeForMatching(_target);
}

void SulvoTautomer::loadTarget(Scanner& scanner)
{
    {
        MoleculeAutoLoader loader(scanner);
        _context->setLoaderSettings(loader);
        loader.loadMolecule(_target);
    }
    // As the plain match and the index load it: aromatic hydrogens restored
    // before the matcher builds its layered molecule from the target.
    SulvoIndex::checkStructure(*_context, _target);
    _prepareTarget(true);
}

void SulvoTautomer::loadTarget(const Array<char>& buffer)
{
    BufferScanner scanner(buffer);
    loadTarget(scanner);
}

void SulvoTautomer::loadTarget(const char* text)
{
    BufferScanner scanner(text);
    loadTarget(scanner);
}

bool SulvoTautomer::_match(bool highlight)
{
    if (_query.get() == nullptr)
        throw Error("no query loaded");
    MoleculeTautomerMatcher matcher(_target, _substructure);
    matcher.setRulesList(&_context->tautomer_rules);
    matcher.setRules(_rules, _force_hydrogens, _ring_chain, RSMARTS);
    matcher.highlight = highlight;
    // The aromatic rings matched as such first: most targets that match
    // do so at once, and the chains through the Kekule forms, which can
    // take long on large conjugated targets, run only where that fails.
    if (_query_aromatic || _query_forms.size() == 0)
    {
        matcher.setQuery(*_query.get());
        if (matcher.find())
            return true;
    }
    // Ring-chain steps change the skeleton; other steps keep it.
    if (_query_forms.size() > 0 && !_ring_chain &&
        !MoleculeTautomerMatcher::skeletonEmbeds(*_query_forms[0], _target, false))
        return false;
    for (int i = 0; i < _query_forms.size(); i++)
    {
        matcher.setQuery(*_query_forms[i]);
        if (matcher.find())
            return true;
    }
    return false;
}

bool SulvoTautomer::matchLoadedTarget()
{
    return _match(true);
}

bool SulvoTautomer::matchBinary(Scanner& cmf)
{
    {
        CmfLoader loader(_context->cmf_dict, cmf);
        loader.loadMolecule(_target);
    }
    // Stored records are aromatized, from their Kekule form.
    _prepareTarget(false);

    bool found;
    unsigned long long elapsed;
    {
        profilingTimerStart(embedding_timer, "match.embedding");
        found = _match(false);
        elapsed = profilingTimerStop(embedding_timer);
    }
    if (found)
        profilingAddTime("match.embedding_found", elapsed);
    else
        profilingAddTime("match.embedding_not_found", elapsed);
    return found;
}

bool SulvoTautomer::matchBinary(const Array<char>& cmf)
{
    BufferScanner scanner(cmf);
    return matchBinary(scanner);
}

void SulvoTautomer::getHighlightedTarget(Array<char>& out)
{
    writeHighlightedMolfile(_target, keep_bond_orders ? &_target_bond_orders : nullptr, out);
}

} // namespace vorzo_core
