// KolvoExact: flag words, query and target preparation, matching and the
// reaction hash.
#include "search_core/kolvo_exact.h"

#include "base/red_black_string_map.h"
#include "base/reusable_variables_pool.h"
#include "graph/subgraph_hash.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_cis_trans.h"
#include "reaction/crf_loader.h"
#include "reaction_matching/reaction_exact_matcher.h"
#include "search_core/kolvo_reaction_steps.h"
#include "search_core/vorzo_context.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
struct FlagWord
{
    const char* word;
    int bit;
};

// Searched in this order.
const FlagWord flag_words[] = {
    {"ELE", KolvoExact::FLAG_ELE}, {"MAS", KolvoExact::FLAG_MAS}, {"STE", KolvoExact::FLAG_STE},
    {"AAM", KolvoExact::FLAG_AAM}, {"RCT", KolvoExact::FLAG_RCT},
};

const int hydrogen = 1;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Returns the word's bit, or 0 for an unknown word; 0 can serve as "not found" because no entry of
// the table has an empty bit.
int findFlagWord(const char* word)
{
    for (const FlagWord& entry : flag_words)
        if (redBlackAsciiCaseCompare(word, entry.word) == 0)
            return entry.bit;
    return 0;
}

// Double bonds in small rings carry no cis-trans requirement in an exact
// search with stereo: the ring fixes them. Chain bonds and bonds of larger
// rings keep their configurations.
void clearRingCisTrans(Reaction& reaction)
{
    // Parity 0 means no configuration, so bonds without one are passed over before the ring test.
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
    {
        BaseMolecule& mol = reaction.getBaseMolecule(i);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            if (mol.cis_trans.getParity(e) != 0 && MoleculeCisTrans::isFixedByRing(mol, e))
                mol.cis_trans.setParity(e, 0);
    }
}
} // namespace

KolvoExact::KolvoExact(VorzoContext& context) : _context(&context), _query_hash(0), _flags(0)
{
}

// Reads blank-separated words from left to right into local variables. "ELE MAS" gives 0x003, "ALL
// -STE" gives 0x30F without 0x004, that is 0x30B, and "-STE" alone gives 0, since removal starts
// from an empty set and the default ALL applies only when there is no word at all.
void KolvoExact::setParameters(const char* options)
{
    const char* p = options != nullptr ? options : "";
    int flags = 0;
    int count = 0;
    bool none = false;
    bool all = false;
    Array<char> word;

    while (true)
    {
        while (*p != 0 && isBlank(*p))
            p++;
        if (*p == 0)
            break;
        const char* start = p;
        while (*p != 0 && !isBlank(*p))
            p++;
        // The compare functions take zero-terminated text, so each word is copied out of the
        // options and terminated.
        word.copy(start, (int)(p - start));
        word.push(0);

        if (redBlackAsciiCaseCompare(word.ptr(), "NONE") == 0)
        {
            if (all)
                throw Error("NONE conflicts with ALL");
            none = true;
        }
        else if (redBlackAsciiCaseCompare(word.ptr(), "ALL") == 0)
        {
            if (none)
                throw Error("ALL conflicts with NONE");
            all = true;
            // An assignment, so ALL overrides whatever stood before it: "-STE ALL" ends as 0x30F,
            // unlike "ALL -STE". After ALL only words with a minus are accepted.
            flags = FLAG_ALL;
        }
        else if (int bit = findFlagWord(word.ptr()); bit != 0)
        {
            if (all)
                throw Error("only negative flags are allowed together with ALL");
            // Sets the bit of a plain word. The next branch handles a leading minus by looking up
            // the rest of the word, so "-ALL", "-NONE" and a lone "-" find no bit and are refused
            // as unknown tokens.
            flags |= bit;
        }
        else if (int negated = (word[0] == '-') ? findFlagWord(word.ptr() + 1) : 0; negated != 0)
            flags &= ~negated;
        else
            throw Error("unknown token %s", word.ptr());
        count++;
    }

    // Checked after the loop because words may follow NONE. The count includes NONE itself, so
    // even "NONE NONE" is refused.
    if (none && count > 1)
        throw Error("no flags are allowed together with NONE");
    if (count == 0)
        flags = FLAG_ALL;
    // Stored only once every word has been accepted; each throw above leaves the earlier flags in
    // force.
    _flags = flags;
}

// Runs the steps a record goes through in KolvoIndex::prepare, so that query and stored record are
// compared in the same form. The hash is taken last, from the finished query.
void KolvoExact::loadQuery(Scanner& scanner)
{
    loadCheckedReaction(*_context, scanner, _query);
    // Stored records carry the reacting-centre marks their mapping implies;
    // a query and a text target get the same marks, or a mapped reaction
    // would match its own text but not its own stored record under RCT.
    correctReactingCenters(_query);
    aromatizeReaction(_query);
    // The flags are read at load time, so setParameters has to come before loadQuery: setting STE
    // afterwards reaches the matcher but does not clear the ring bonds of a query already loaded.
    if (_flags & FLAG_STE)
        clearRingCisTrans(_query);
    _query_hash = calculateHash(_query);
}

void KolvoExact::loadQuery(const Array<char>& text)
{
    BufferScanner scanner(text);
    loadQuery(scanner);
}

void KolvoExact::loadQuery(const char* text)
{
    BufferScanner scanner(text);
    loadQuery(scanner);
}

void KolvoExact::loadTarget(Scanner& scanner)
{
    loadCheckedReaction(*_context, scanner, _target);
    correctReactingCenters(_target);
    aromatizeReaction(_target);
}

void KolvoExact::loadTarget(const Array<char>& text)
{
    BufferScanner scanner(text);
    loadTarget(scanner);
}

void KolvoExact::loadTarget(const char* text)
{
    BufferScanner scanner(text);
    loadTarget(scanner);
}

// Needs a loaded query and a target left in _target by loadTarget or matchBinary. The flags are
// handed over at each match.
bool KolvoExact::matchLoadedTarget()
{
    ReactionExactMatcher matcher(_query, _target);
    matcher.flags = _flags;
    return matcher.find();
}

// Decodes into the same _target the text loaders fill, replacing what was there. The consistency
// check, centre correction and aromatization are not repeated, as prepare did them before the
// record was written.
bool KolvoExact::matchBinary(Scanner& record)
{
    CrfLoader loader(_context->cmf_dict, record);
    loader.loadReaction(_target);
    return matchLoadedTarget();
}

bool KolvoExact::matchBinary(const Array<char>& record)
{
    BufferScanner scanner(record);
    return matchBinary(scanner);
}

// Adds one graph hash per molecule. Addition makes the order of molecules irrelevant, yet a
// molecule present twice counts twice. Overflow simply wraps: 0xFFFFFFFF plus 2 gives 1. The index
// and the query both call this function, and any change to it makes new query hashes disagree with
// those already stored.
uint32_t KolvoExact::calculateHash(Reaction& reaction)
{
    POOLED_LOCAL(Molecule, skeleton);
    POOLED_LOCAL(Array<int>, heavy_atoms);

    uint32_t hash = 0;
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
    {
        BaseMolecule& mol = reaction.getBaseMolecule(i);
        // The pooled array is shared by all passes of the loop, so the previous molecule's atom
        // numbers must go first.
        heavy_atoms.clear();
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            if (mol.getAtomNumber(v) != hydrogen)
                heavy_atoms.push(v);
        // Only the shape counts: nothing but the graph is copied.
        skeleton.makeSubmolecule(mol, heavy_atoms, nullptr,
                                 MERGE_NO_CIS_TRANS | MERGE_NO_STEREOCENTERS | MERGE_NO_XYZ |
                                     MERGE_NO_ATTACHMENT_POINTS | MERGE_NO_TGROUPS | MERGE_NO_TEMPLATE_ATT_POINTS |
                                     MERGE_NO_RGROUPS);
        SubgraphHash subgraph_hash(skeleton);
        hash += subgraph_hash.getHash();
    }
    return hash;
}

} // namespace vorzo_core
