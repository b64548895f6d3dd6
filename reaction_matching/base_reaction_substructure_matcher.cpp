// The reaction matching engine: the level stack of find(), the pairing of
// query and target molecules side by side steered by mapping numbers, the
// enumerator callbacks of each level, the final mapping-number check and
// the highlighting of a match.
#include "reaction_matching/base_reaction_substructure_matcher.h"

#include <memory>

#include "molecule/aromaticity_matcher.h"
#include "molecule/molecule.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"
#include "molecule/query_molecule.h"
#include "reaction/reaction.h"
#include "reaction_matching/reaction_neighborhood_counters.h"

namespace tarvic
{

// Searches for a query reaction in a target by backtracking over a stack of levels. The top level
// proposes an embedding of one query molecule into one target molecule; find() commits it by
// pushing a new level, whose addPair() records the pair, and that level looks for the next. A
// level that runs dry is undone with restore() and popped, and the one below resumes its
// enumerator. The levels share the pair arrays and the map of linked mapping numbers through their
// owner. After a match the stack is kept, because the result accessors read the embeddings from
// it.
LOCAL_POOL_DEFINE(BaseReactionSubstructureMatcher)
LOCAL_POOL_DEFINE(BaseReactionSubstructureMatcher::_Matcher)

BaseReactionSubstructureMatcher::BaseReactionSubstructureMatcher(Reaction& target)
    : highlight_target(false), aromaticity_matching(true), aromaticity_options(AromaticityOptions::PLAIN),
      match_atoms(nullptr), match_bonds(nullptr), remove_atom(nullptr), add_bond(nullptr), prepare(nullptr),
      prepare_ee(nullptr), context(nullptr), check_stereo(true), _target(target), LOCAL_POOL_INIT(),
      LOCAL_POOL_BIND(_levels), LOCAL_POOL_BIND(_query_aam_molecule), LOCAL_POOL_BIND(_target_aam_molecule),
      LOCAL_POOL_BIND(_query_molecule_pair), LOCAL_POOL_BIND(_target_molecule_pair),
      LOCAL_POOL_BIND(_aam_correspondence), _first_side(REACTANT), _second_side(PRODUCT), _query(nullptr),
      _query_nei_counters(nullptr), _target_nei_counters(nullptr)
{
    // The scratch containers come as an earlier matcher left them.
    _levels.clear();
    _query_aam_molecule.clear();
    _target_aam_molecule.clear();
    _query_molecule_pair.clear();
    _target_molecule_pair.clear();
    _aam_correspondence.clear();

    // The unique_ptr owns the level until the stack has taken the pointer, so an exception in
    // add() leaks nothing. For that, release() has to come after add().
    std::unique_ptr<_Matcher> root(new _Matcher(*this));
    _levels.add(root.get());
    root.release();
}

BaseReactionSubstructureMatcher::~BaseReactionSubstructureMatcher()
{
    // The levels refer to this matcher and to the reactions: none may stay
    // in the pooled stack for its next borrower.
    _levels.clear();
}

// Just the address is kept, so the query must outlive the searches run with it.
void BaseReactionSubstructureMatcher::setQuery(BaseReaction& query)
{
    _query = &query;
}

// The pointers are kept, not the counters. _matchAtoms() looks them up by molecule index and uses
// them when neither is null, so a null on one side switches the test off.
void BaseReactionSubstructureMatcher::setNeiCounters(const ReactionAtomNeighbourhoodCounters* query,
                                                     const ReactionAtomNeighbourhoodCounters* target)
{
    _query_nei_counters = query;
    _target_nei_counters = target;
}

// Returns true at the first complete match and leaves its levels on the stack. A further call
// starts over and does not go on to the next match. When the search ends in false, the root level
// alone remains and the accessors find no mapping.
bool BaseReactionSubstructureMatcher::find()
{
    if (_query == nullptr)
        throw Error("no query");

    // A new search: a fresh root level and no pairs.
    _levels.clear();
    {
        std::unique_ptr<_Matcher> root(new _Matcher(*this));
        _levels.add(root.get());
        root.release();
    }
    _aam_correspondence.clear();

    if (prepare != nullptr && !prepare(*_query, _target, context))
        return false;

    // Each query molecule needs a target molecule of its own on its side, so two query reactants
    // cannot fit one target reactant. Catalysts are not compared.
    if (_query->reactantsCount() > _target.reactantsCount() || _query->productsCount() > _target.productsCount())
        return false;

    // The side with the smaller product of molecule counts goes first, the
    // products on ties.
    long long reactant_pairs = (long long)_query->reactantsCount() * _target.reactantsCount();
    long long product_pairs = (long long)_query->productsCount() * _target.productsCount();
    if (reactant_pairs < product_pairs)
    {
        _first_side = REACTANT;
        _second_side = PRODUCT;
    }
    else
    {
        _first_side = PRODUCT;
        _second_side = REACTANT;
    }

    // Just the second side is indexed, because the maps lead from a number on the first side to
    // the molecule that carries it on the other. The sides must therefore be settled before this
    // point.
    _initMap(*_query, _second_side, _query_aam_molecule);
    _initMap(_target, _second_side, _target_aam_molecule);

    // Sized by end() and not by a count, since the arrays are indexed by molecule index. An entry
    // of -1 means unpaired.
    _query_molecule_pair.clear_resize(_query->end());
    _query_molecule_pair.fill(-1);
    _target_molecule_pair.clear_resize(_target.end());
    _target_molecule_pair.fill(-1);

    _levels.top()->check_stereo = check_stereo;

    while (true)
    {
        int result = _levels.top()->nextPair();

        if (result == PAIR_RETRY)
            continue;

        if (result == PAIR_COMPLETE)
        {
            // Freely paired second-side molecules have their numbers compared at the very end. A
            // mismatch is handled as a dead end: the completing level is dropped and the one below
            // goes on to its next embedding.
            if (_checkAAM())
            {
                _highlight();
                return true;
            }
            result = PAIR_BACKTRACK;
        }

        if (result == PAIR_BACKTRACK)
        {
            // The root has committed no pair, so once it is exhausted there is nothing left to
            // undo or to try.
            if (_levels.size() < 2)
                return false;
            // This has to run before the pop, because the destructor frees the enumerator but
            // gives back neither the pair nor the linked numbers.
            _levels.top()->restore();
            _levels.removeLast();
            continue;
        }

        // An accepted embedding: a new level commits it and searches on.
        _Matcher& top = *_levels.top();
        // Read after nextPair(), which may have moved the level from the first side to the second.
        // It tells on which side the embedding lies, and first-side pairs alone link mapping
        // numbers.
        int parent_mode = top.getMode();
        std::unique_ptr<_Matcher> level(new _Matcher(top));
        level->setMode(result);
        _Matcher& added = *_levels.add(level.get());
        level.release();
        // A refused pair leaves the shared state as it was, so the new level is dropped without
        // restore() and the top goes on with its next embedding.
        if (!added.addPair(top._query_molecule, top._target_molecule, top._query_core, top._target_core,
                           parent_mode == MODE_FIRST_SIDE))
            _levels.removeLast();
    }
}

BaseReactionSubstructureMatcher::_Matcher* BaseReactionSubstructureMatcher::_findLevel(int query_molecule)
{
    // The last level is left out: after a match it is the one that found no query molecule
    // remaining, and it holds no embedding of its own.
    for (int i = 0; i < _levels.size() - 1; i++)
        if (_levels[i]->_query_molecule == query_molecule)
            return _levels[i];
    return nullptr;
}

int BaseReactionSubstructureMatcher::getTargetMoleculeIndex(int query_molecule)
{
    _Matcher* level = _findLevel(query_molecule);
    if (level == nullptr)
        throw Error("getTargetMoleculeIndex(): can not find mapping for query molecule %d", query_molecule);
    return level->_target_molecule;
}

// Hands out the level's own array, indexed by query atom, with negative entries for atoms that
// have no image. The pointer must not be used after the next find() or the end of the matcher,
// since both clear the levels.
int* BaseReactionSubstructureMatcher::getQueryMoleculeMapping(int query_molecule)
{
    _Matcher* level = _findLevel(query_molecule);
    if (level == nullptr)
        throw Error("getQueryMoleculeMapping(): can not find mapping for query molecule %d", query_molecule);
    return level->_query_core.ptr();
}

// The value is the molecule index while a number has been seen once, and a negative count of the
// repeats after that. Number 7 found in molecule 3 gives 3, a second sighting -1 and a third -2. A
// repeat inside the same molecule counts as well.
void BaseReactionSubstructureMatcher::_initMap(BaseReaction& reaction, int side, RedBlackMap<int, int>& map)
{
    map.clear();
    for (int i = reaction.sideBegin(side); i != reaction.sideEnd(); i = reaction.sideNext(side, i))
    {
        BaseMolecule& mol = reaction.getBaseMolecule(i);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            int number = reaction.getAAM(i, v);
            if (number == 0)
                continue;
            int* value = map.at2(number);
            if (value == nullptr)
                map.insert(number, i);
            else if (*value < 0)
                (*value)--;
            else
                *value = -1;
        }
    }
}

bool BaseReactionSubstructureMatcher::_checkAAM()
{
    BaseReaction& query = *_query;

    // Second-side pairs must agree with the numbers the first side linked.
    for (int l = 1; l < _levels.size() - 1; l++)
    {
        _Matcher& level = *_levels[l];
        if (level.getMode() == MODE_FIRST_SIDE)
            continue;

        BaseMolecule& mol = query.getBaseMolecule(level._query_molecule);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            int image = level._query_core[v];
            if (image < 0)
                continue;
            int aam_query = query.getAAM(level._query_molecule, v);
            int aam_target = _target.getAAM(level._target_molecule, image);
            if (aam_query <= 0 || aam_target <= 0)
                continue;
            // If the first side linked 1 to 4, a second-side atom numbered 1 must not have landed
            // on a target atom numbered 7. A number without a link restricts nothing.
            const int* linked = _aam_correspondence.at2(aam_query);
            if (linked != nullptr && *linked != aam_target)
                return false;
        }
    }
    return true;
}

void BaseReactionSubstructureMatcher::_highlight()
{
    if (!highlight_target)
        return;

    for (int l = 0; l < _levels.size() - 1; l++)
    {
        _Matcher& level = *_levels[l];
        BaseMolecule& query_mol = _query->getBaseMolecule(level._query_molecule);
        _target.getMolecule(level._target_molecule).highlightSubmolecule(query_mol, level._query_core.ptr(), true);
    }
}

// ---- levels ----

BaseReactionSubstructureMatcher::_Matcher::_Matcher(BaseReactionSubstructureMatcher& owner)
    : check_stereo(true), _query_molecule(-1), _target_molecule(-1), _context(owner), LOCAL_POOL_INIT(),
      LOCAL_POOL_BIND(_query_core), LOCAL_POOL_BIND(_target_core), _mode(MODE_FIRST_SIDE),
      _committed_query_molecule(-1), _committed_target_molecule(-1), LOCAL_POOL_BIND(_added_aam)
{
    _query_core.clear();
    _target_core.clear();
    _added_aam.clear();
}

// Makes a child level and not a duplicate: it takes over the owner and the stereo setting and
// starts with no molecules, no enumerator and empty cores. The caller sets the mode afterwards.
BaseReactionSubstructureMatcher::_Matcher::_Matcher(const _Matcher& other)
    : check_stereo(other.check_stereo), _query_molecule(-1), _target_molecule(-1), _context(other._context),
      LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_query_core), LOCAL_POOL_BIND(_target_core), _mode(MODE_FIRST_SIDE),
      _committed_query_molecule(-1), _committed_target_molecule(-1), LOCAL_POOL_BIND(_added_aam)
{
    _query_core.clear();
    _target_core.clear();
    _added_aam.clear();
}

BaseReactionSubstructureMatcher::_Matcher::~_Matcher()
{
    // The enumerator calls back into the aromaticity matcher: it goes first.
    _enumerator.free();
    _aromaticity_matcher.reset(nullptr);
}

int BaseReactionSubstructureMatcher::_Matcher::getMode() const
{
    return _mode;
}

void BaseReactionSubstructureMatcher::_Matcher::setMode(int mode)
{
    _mode = mode;
}

// A null enumerator also tells _nextPair() that there is nothing to resume.
void BaseReactionSubstructureMatcher::_Matcher::_dropEnumerator()
{
    _enumerator.free();
    _aromaticity_matcher.reset(nullptr);
}

// Stops at the first query atom that has an image, numbered or not. If that atom has no number the
// result is 0 and nextPair() does no steering, even when later atoms are numbered.
void BaseReactionSubstructureMatcher::_Matcher::_firstMappedNumbers(int query_molecule, int target_molecule,
                                                                    const Array<int>& query_core, int& aam_query,
                                                                    int& aam_target)
{
    BaseReaction& query = *_context._query;
    BaseMolecule& mol = query.getBaseMolecule(query_molecule);

    aam_query = 0;
    aam_target = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        int image = query_core[v];
        if (image < 0)
            continue;
        aam_query = query.getAAM(query_molecule, v);
        aam_target = _context._target.getAAM(target_molecule, image);
        return;
    }
}

// Returns either a PAIR_ code for find() or the mode of the level to be pushed. From _nextPair(),
// MODE_AAM_FIXED just reports a new first-side embedding; the code below decides whether its
// numbers really dictate the next pair.
int BaseReactionSubstructureMatcher::_Matcher::nextPair()
{
    if (_mode == MODE_AAM_FIXED)
        return _nextPairAamFixed();

    int found = _nextPair();
    if (found != MODE_AAM_FIXED)
        return found;

    // A new first-side pair: does its first mapped atom lead to a
    // second-side molecule?
    int aam_query, aam_target;
    _firstMappedNumbers(_query_molecule, _target_molecule, _query_core, aam_query, aam_target);
    if (aam_query <= 0 || aam_target <= 0)
        return MODE_FIRST_SIDE;

    const int* query_entry = _context._query_aam_molecule.at2(aam_query);
    const int* target_entry = _context._target_aam_molecule.at2(aam_target);
    if (query_entry == nullptr && target_entry == nullptr)
        return MODE_FIRST_SIDE;
    if (query_entry == nullptr || target_entry == nullptr)
        return PAIR_RETRY;

    int p = *query_entry;
    int q = *target_entry;
    // The query's number repeats on its second side more often than the
    // target's: no second-side pairing can follow it.
    if (p < 0 && p < q)
        return PAIR_RETRY;
    // A number repeated in the target fixes nothing: the free search of the
    // second side finds the partner later.
    if (q < 0)
        return MODE_FIRST_SIDE;

    // Both p and q are molecule indices from here on: a negative p with q at 0 or above was caught
    // by p < q, and a negative q has returned.
    int paired = _context._query_molecule_pair[p];
    if (paired == -1)
        return MODE_AAM_FIXED;
    if (paired != q)
        return PAIR_RETRY;

    // Already paired with q: the two atoms carrying the numbers must
    // correspond in that pair.
    int e = _context._query->findAtomByAAM(p, aam_query);
    int f = _context._target.findAtomByAAM(q, aam_target);
    for (int l = 0; l < _context._levels.size(); l++)
    {
        _Matcher& level = *_context._levels[l];
        if (level._query_molecule != p)
            continue;
        if (e >= 0 && e < level._query_core.size() && level._query_core[e] == f)
            return MODE_FIRST_SIDE;
        return PAIR_RETRY;
    }
    return MODE_AAM_FIXED;
}

// The first call pins the two atoms that carry the numbers and starts the enumerator; later calls
// go on to further embeddings of the same two molecules. No other target molecule is tried, so
// exhaustion leads back to the first-side embedding.
int BaseReactionSubstructureMatcher::_Matcher::_nextPairAamFixed()
{
    if (_enumerator.get() == nullptr)
    {
        BaseReaction& query = *_context._query;
        Reaction& target = _context._target;

        if (_query_molecule < 0 || _target_molecule < 0)
            return PAIR_BACKTRACK;

        // The level below holds the first-side embedding that this level committed, and its core
        // yields the numbers again. This relies on the present level being the top of the stack.
        _Matcher& parent = *_context._levels[_context._levels.size() - 2];
        int aam_query, aam_target;
        _firstMappedNumbers(_committed_query_molecule, _committed_target_molecule, parent._query_core, aam_query,
                            aam_target);
        int c = query.findAtomByAAM(_query_molecule, aam_query);
        int d = target.findAtomByAAM(_target_molecule, aam_target);

        // nextPair() made sure that the query molecule was free, but the target molecule may
        // already serve another one.
        if (_context._target_molecule_pair[_target_molecule] != -1)
            return PAIR_BACKTRACK;
        if (c < 0 || d < 0)
            return PAIR_BACKTRACK;
        if (!_initEnumerator(query.getBaseMolecule(_query_molecule), target.getMolecule(_target_molecule)))
        {
            _dropEnumerator();
            return PAIR_BACKTRACK;
        }
        if (!_enumerator->fix(c, d))
            return PAIR_BACKTRACK;
        _enumerator->processStart();
    }

    if (!_enumerator->processNext())
        return PAIR_BACKTRACK;
    return MODE_FIRST_SIDE;
}

int BaseReactionSubstructureMatcher::_Matcher::_nextPair()
{
    BaseReaction& query = *_context._query;
    Reaction& target = _context._target;
    int found = _mode == MODE_FIRST_SIDE ? MODE_AAM_FIXED : MODE_SECOND_SIDE;

    // Further embeddings into the current target molecule come first, and the level moves to
    // another target when these are used up.
    if (_enumerator.get() != nullptr && _enumerator->processNext())
        return found;

    int side = _mode == MODE_FIRST_SIDE ? _context._first_side : _context._second_side;

    // The query molecule is picked once and kept for the life of the level, which then varies the
    // target alone. Varying the query molecule too would reach the same pairings again in another
    // order.
    if (_query_molecule == -1)
    {
        for (int i = query.sideBegin(side); i != query.sideEnd(); i = query.sideNext(side, i))
            if (_context._query_molecule_pair[i] == -1)
            {
                _query_molecule = i;
                break;
            }

        if (_query_molecule == -1)
        {
            if (_mode == MODE_FIRST_SIDE)
            {
                // The first side is done: the same level goes on with the
                // second (no deeper than one call, since the mode changed).
                _mode = MODE_SECOND_SIDE;
                _query_molecule = -1;
                return _nextPair();
            }
            return PAIR_COMPLETE;
        }
    }

    while (true)
    {
        // _target_molecule remembers the last one tried, so a resumed level goes on behind it.
        // Targets held by lower levels are passed over.
        int t = _target_molecule == -1 ? target.sideBegin(side) : target.sideNext(side, _target_molecule);
        while (t != target.sideEnd() && _context._target_molecule_pair[t] != -1)
            t = target.sideNext(side, t);
        _target_molecule = t;
        if (t == target.sideEnd())
        {
            _dropEnumerator();
            return PAIR_BACKTRACK;
        }

        _dropEnumerator();
        if (!_initEnumerator(query.getBaseMolecule(_query_molecule), target.getMolecule(t)))
        {
            _dropEnumerator();
            continue;
        }

        _enumerator->processStart();
        if (_enumerator->processNext())
            return found;
    }
}

// Commits the embedding proposed by the level below. With add_aam its number pairs are linked too,
// and a query number already linked elsewhere refuses the pair: with 1 linked to 4, an atom pair
// numbered 1 and 5 returns false.
bool BaseReactionSubstructureMatcher::_Matcher::addPair(int query_molecule, int target_molecule,
                                                       const Array<int>& query_core, const Array<int>& target_core,
                                                       bool add_aam)
{
    (void)target_core;
    BaseReaction& query = *_context._query;
    Reaction& target = _context._target;
    RedBlackMap<int, int>& correspondence = _context._aam_correspondence;

    _committed_query_molecule = query_molecule;
    _committed_target_molecule = target_molecule;
    _added_aam.clear();

    if (add_aam)
    {
        BaseMolecule& mol = query.getBaseMolecule(query_molecule);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            int image = query_core[v];
            if (image < 0)
                continue;
            int aam_query = query.getAAM(query_molecule, v);
            int aam_target = target.getAAM(target_molecule, image);
            if (aam_query <= 0 || aam_target <= 0)
                continue;

            const int* linked = correspondence.at2(aam_query);
            if (linked == nullptr)
            {
                correspondence.insert(aam_query, aam_target);
                _added_aam.push(aam_query);
            }
            else if (*linked != aam_target)
            {
                // Takes back just the links made in this call. Those of lower levels must stay,
                // because their pairs still stand.
                for (int i = 0; i < _added_aam.size(); i++)
                    correspondence.remove(_added_aam[i]);
                _added_aam.clear();
                return false;
            }
        }
    }

    if (_mode == MODE_AAM_FIXED)
    {
        // Derives the same numbers as nextPair() did, which has checked that both lead to a
        // second-side molecule, and sets the two molecules that _nextPairAamFixed() will match.
        int aam_query, aam_target;
        _firstMappedNumbers(query_molecule, target_molecule, query_core, aam_query, aam_target);
        const int* query_entry = _context._query_aam_molecule.at2(aam_query);
        const int* target_entry = _context._target_aam_molecule.at2(aam_target);
        _query_molecule = query_entry != nullptr ? *query_entry : -1;
        _target_molecule = target_entry != nullptr ? *target_entry : -1;
    }

    // Recorded after the number check, so a refused pair leaves no trace in the two arrays.
    _context._query_molecule_pair[query_molecule] = target_molecule;
    _context._target_molecule_pair[target_molecule] = query_molecule;
    return true;
}

void BaseReactionSubstructureMatcher::_Matcher::restore()
{
    if (_committed_query_molecule >= 0)
        _context._query_molecule_pair[_committed_query_molecule] = -1;
    if (_committed_target_molecule >= 0)
        _context._target_molecule_pair[_committed_target_molecule] = -1;
    for (int i = 0; i < _added_aam.size(); i++)
        _context._aam_correspondence.remove(_added_aam[i]);
    _added_aam.clear();
}

bool BaseReactionSubstructureMatcher::_Matcher::_initEnumerator(BaseMolecule& query_molecule,
                                                                Molecule& target_molecule)
{
    EmbeddingEnumerator& ee = _enumerator.create(target_molecule);
    ee.cb_match_vertex = _matchAtoms;
    ee.cb_match_edge = _matchBonds;
    ee.cb_edge_add = _addBond;
    ee.cb_vertex_remove = _removeAtom;
    ee.cb_embedding = _embedding;
    // The callbacks are static and get their level back through this pointer, so a level must keep
    // its address while its enumerator lives.
    ee.userdata = this;

    // Built for query molecules that need it. Otherwise the pointer is null, and the bond and atom
    // hooks are handed null.
    if (query_molecule.isQueryMolecule() && _context.aromaticity_matching &&
        AromaticityMatcher::isNecessary(query_molecule.asQueryMolecule()))
        _aromaticity_matcher.reset(
            new AromaticityMatcher(query_molecule.asQueryMolecule(), target_molecule, _context.aromaticity_options));
    else
        _aromaticity_matcher.reset(nullptr);

    ee.setSubgraph(query_molecule);

    // A false from this hook rules out the two molecules as a whole: the free search moves on to
    // the next target, and the fixed one backtracks.
    if (_context.prepare_ee != nullptr && !_context.prepare_ee(ee, query_molecule, target_molecule, _context.context))
        return false;
    return true;
}

bool BaseReactionSubstructureMatcher::_Matcher::_matchAtoms(Graph& /*subgraph*/, Graph& /*supergraph*/,
                                                            const int* /*core_sub*/, int sub_idx, int super_idx,
                                                            void* userdata)
{
    _Matcher& self = *static_cast<_Matcher*>(userdata);
    BaseReactionSubstructureMatcher& owner = self._context;
    BaseReaction& query = *owner._query;
    Reaction& target = owner._target;

    if (owner.match_atoms != nullptr &&
        !owner.match_atoms(query, target, self._query_molecule, sub_idx, self._target_molecule, super_idx,
                           owner.context))
        return false;

    // In this mode the links of the first side are already known, so a contradiction is cut off
    // atom by atom. First-side numbers are checked in addPair(), those of the free second side in
    // _checkAAM().
    if (self._mode == MODE_AAM_FIXED)
    {
        int aam_query = query.getAAM(self._query_molecule, sub_idx);
        int aam_target = target.getAAM(self._target_molecule, super_idx);
        if (aam_query != 0 && aam_target != 0)
        {
            const int* linked = owner._aam_correspondence.at2(aam_query);
            if (linked != nullptr && *linked != aam_target)
                return false;
        }
    }

    if (owner._query_nei_counters != nullptr && owner._target_nei_counters != nullptr)
    {
        const MoleculeAtomNeighbourhoodCounters& query_counters =
            owner._query_nei_counters->getCounters(self._query_molecule);
        const MoleculeAtomNeighbourhoodCounters& target_counters =
            owner._target_nei_counters->getCounters(self._target_molecule);
        if (!query_counters.testSubstructure(target_counters, sub_idx, super_idx, true))
            return false;
    }

    // A query atom without an inversion mark accepts whatever the target has; with one, the two
    // marks must be equal.
    int inversion = query.getInversion(self._query_molecule, sub_idx);
    if (inversion != 0 && inversion != target.getInversion(self._target_molecule, super_idx))
        return false;
    return true;
}

bool BaseReactionSubstructureMatcher::_Matcher::_matchBonds(Graph& /*subgraph*/, Graph& /*supergraph*/, int sub_idx,
                                                            int super_idx, void* userdata)
{
    _Matcher& self = *static_cast<_Matcher*>(userdata);
    BaseReactionSubstructureMatcher& owner = self._context;

    // Without a hook bonds are accepted as they come, so bond types count only if the caller's
    // hook compares them.
    if (owner.match_bonds == nullptr)
        return true;
    return owner.match_bonds(*owner._query, owner._target, self._query_molecule, sub_idx, self._target_molecule,
                             super_idx, self._aromaticity_matcher.get(), owner.context);
}

void BaseReactionSubstructureMatcher::_Matcher::_removeAtom(Graph& /*subgraph*/, int sub_idx, void* userdata)
{
    _Matcher& self = *static_cast<_Matcher*>(userdata);
    BaseReactionSubstructureMatcher& owner = self._context;

    if (owner.remove_atom != nullptr)
        owner.remove_atom(owner._query->getBaseMolecule(self._query_molecule), sub_idx,
                          self._aromaticity_matcher.get());
}

void BaseReactionSubstructureMatcher::_Matcher::_addBond(Graph& /*subgraph*/, Graph& /*supergraph*/, int sub_idx,
                                                         int super_idx, void* userdata)
{
    _Matcher& self = *static_cast<_Matcher*>(userdata);
    BaseReactionSubstructureMatcher& owner = self._context;

    if (owner.add_bond != nullptr)
        owner.add_bond(owner._query->getBaseMolecule(self._query_molecule),
                       owner._target.getMolecule(self._target_molecule), sub_idx, super_idx,
                       self._aromaticity_matcher.get());
}

// Returning 1 rejects the embedding and lets the enumerator go on, while 0 accepts it and ends the
// current step. Stereo and aromaticity wait until here because their checks take the finished
// cores.
int BaseReactionSubstructureMatcher::_Matcher::_embedding(Graph& /*subgraph*/, Graph& /*supergraph*/, int* core_sub,
                                                          int* core_super, void* userdata)
{
    _Matcher& self = *static_cast<_Matcher*>(userdata);
    BaseReactionSubstructureMatcher& owner = self._context;
    BaseMolecule& query_mol = owner._query->getBaseMolecule(self._query_molecule);
    Molecule& target_mol = owner._target.getMolecule(self._target_molecule);

    if (self.check_stereo)
    {
        if (!MoleculeStereocenters::checkSub(query_mol.stereocenters, target_mol.stereocenters, core_sub, false))
            return 1;
        if (!MoleculeCisTrans::checkSub(query_mol, target_mol, core_sub))
            return 1;
    }

    if (self._aromaticity_matcher.get() != nullptr && !self._aromaticity_matcher->match(core_sub, core_super))
        return 1;

    // The cores are copied because the next level, the final number check and the accessors read
    // them after this callback has returned. The size is vertexEnd(), since the entries are
    // indexed by atom index.
    self._query_core.copy(core_sub, query_mol.vertexEnd());
    self._target_core.copy(core_super, target_mol.vertexEnd());
    return 0;
}

} // namespace tarvic
