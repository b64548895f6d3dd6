// The reaction substructure matcher's hooks: query constraints of atoms and
// bonds, stereocentre types, the reacting-centre balance of exact-change
// atoms, reacting-centre marks of bonds, folded query hydrogens and the
// map-class check.
#include "reaction_matching/reaction_substructure_matcher.h"

#include <stdint.h>

#include "base/red_black_tree.h"
#include "base/reusable_variables_pool.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"

namespace tarvic
{

namespace
{

const unsigned int ALL_FLAGS = 0xFFFFFFFFu;

// The counter slot of a reacting-centre mark: its low four bits, the bits
// the bond test reads. A mark above 15 counts by those bits (17 as 1, 16 as
// nothing), so no mark, whatever a text set, falls outside the table.
int markSlot(int mark)
{
    return mark > 0 ? (mark & 15) : 0;
}

// An exact-change query atom: each specific mark on its bonds needs as many
// target bonds with that mark; the target's surplus of specifically marked
// bonds, with its bonds marked 1, must equal the query's bonds marked 1 (a
// query mark 1 stands for any mark). Target bonds marked 0 or -1 count
// nothing; a query -1 counts as 2.
bool reactingCenterBalance(BaseReaction& query, Reaction& target, int query_molecule, int query_atom,
                           int target_molecule, int target_atom)
{
    int counters[16] = {0};

    const Vertex& query_vertex = query.getBaseMolecule(query_molecule).getVertex(query_atom);
    for (int i = query_vertex.neiBegin(); i != query_vertex.neiEnd(); i = query_vertex.neiNext(i))
    {
        int mark = query.getReactingCenter(query_molecule, query_vertex.neiEdge(i));
        if (mark == -1)
            mark = 2;
        int slot = markSlot(mark);
        if (slot > 0)
            counters[slot]++;
    }

    const Vertex& target_vertex = target.getMolecule(target_molecule).getVertex(target_atom);
    for (int i = target_vertex.neiBegin(); i != target_vertex.neiEnd(); i = target_vertex.neiNext(i))
    {
        int slot = markSlot(target.getReactingCenter(target_molecule, target_vertex.neiEdge(i)));
        if (slot > 0)
            counters[slot]--;
    }

    int any = counters[1];
    counters[1] = 0;
    if (any < 0)
        return false;
    for (int c = 0; c < 16; c++)
    {
        if (counters[c] > 0)
            return false;
        if (counters[c] < 0)
        {
            any += counters[c];
            if (any < 0)
                return false;
        }
    }
    return any == 0;
}

// Bond marks: an unmarked target bond takes any query mark; "no change"
// (2, or -1 read so) only unchanged targets; 1 any change; others need
// their bits set in the target's mark (which -1 has all of).
bool reactingCentersMatch(int query_mark, int target_mark)
{
    if (target_mark == 0)
        return true;
    if (query_mark == -1 || query_mark == 2)
        return target_mark == 2 || target_mark == 10;
    if (query_mark == 1)
        return target_mark != 2 && target_mark != -1;
    unsigned int q = (unsigned int)query_mark;
    return (q & (unsigned int)target_mark) == q;
}

// A (class, target number) pair of the map-class check as one key.
uint64_t classKey(int map_class, int number)
{
    return ((uint64_t)(uint32_t)map_class << 32) | (uint32_t)number;
}

} // namespace

LOCAL_POOL_DEFINE(ReactionSubstructureMatcher)

ReactionSubstructureMatcher::ReactionSubstructureMatcher(Reaction& target)
    : BaseReactionSubstructureMatcher(target), use_map_classes(false), LOCAL_POOL_INIT(),
      LOCAL_POOL_BIND(_fragment_cache)
{
    match_atoms = _match_atoms;
    match_bonds = _match_bonds;
    add_bond = _add_bond;
    remove_atom = _remove_atom;
    prepare_ee = _prepare_ee;
    context = this;
    _fragment_cache.clear();
}

ReactionSubstructureMatcher::~ReactionSubstructureMatcher()
{
    _fragment_cache.clear();
}

bool ReactionSubstructureMatcher::_match_atoms(BaseReaction& query, Reaction& target, int query_molecule,
                                               int query_atom, int target_molecule, int target_atom, void* context)
{
    ReactionSubstructureMatcher& self = *static_cast<ReactionSubstructureMatcher*>(context);
    QueryReaction& query_reaction = query.asQueryReaction();
    QueryMolecule& query_mol = query_reaction.getQueryMolecule(query_molecule);
    Molecule& target_mol = target.getMolecule(target_molecule);

    if (self._fragment_cache.size() < target_molecule + 1)
        self._fragment_cache.expand(target_molecule + 1);
    if (!MoleculeSubstructureMatcher::matchQueryAtom(&query_mol.getAtom(query_atom), target_mol, target_atom,
                                                     &self._fragment_cache[target_molecule], ALL_FLAGS))
        return false;

    if (target_mol.stereocenters.getType(target_atom) < query_mol.stereocenters.getType(query_atom))
        return false;

    if (query_reaction.getExactChange(query_molecule, query_atom) == 1)
        return reactingCenterBalance(query, target, query_molecule, query_atom, target_molecule, target_atom);
    return true;
}

bool ReactionSubstructureMatcher::_match_bonds(BaseReaction& query, Reaction& target, int query_molecule,
                                               int query_bond, int target_molecule, int target_bond,
                                               AromaticityMatcher* am, void* /*context*/)
{
    QueryMolecule& query_mol = query.asQueryReaction().getQueryMolecule(query_molecule);
    Molecule& target_mol = target.getMolecule(target_molecule);

    if (!MoleculeSubstructureMatcher::matchQueryBond(&query_mol.getBond(query_bond), target_mol, query_bond,
                                                     target_bond, am, ALL_FLAGS))
        return false;
    return reactingCentersMatch(query.getReactingCenter(query_molecule, query_bond),
                                target.getReactingCenter(target_molecule, target_bond));
}

void ReactionSubstructureMatcher::_add_bond(BaseMolecule& query, Molecule& target, int query_bond, int target_bond,
                                            AromaticityMatcher* am)
{
    MoleculeSubstructureMatcher::addBond(query, target, query_bond, target_bond, am);
}

void ReactionSubstructureMatcher::_remove_atom(BaseMolecule& query, int query_atom, AromaticityMatcher* am)
{
    MoleculeSubstructureMatcher::removeAtom(query, query_atom, am);
}

bool ReactionSubstructureMatcher::_prepare_ee(EmbeddingEnumerator& ee, BaseMolecule& query, Molecule& /*target*/,
                                              void* /*context*/)
{
    QueryMolecule& query_mol = query.asQueryMolecule();
    POOLED_LOCAL(Array<int>, ignored);
    ignored.clear_resize(query_mol.vertexEnd());
    ignored.zerofill();
    MoleculeSubstructureMatcher::markIgnoredQueryHydrogens(query_mol, ignored.ptr(), 0, 1);
    for (int v = query_mol.vertexBegin(); v != query_mol.vertexEnd(); v = query_mol.vertexNext(v))
        if (ignored[v] == 1)
            ee.ignoreSubgraphVertex(v);
    return true;
}

bool ReactionSubstructureMatcher::_prepare(BaseReaction& /*query*/, Reaction& /*target*/, void* context)
{
    ReactionSubstructureMatcher& self = *static_cast<ReactionSubstructureMatcher*>(context);
    self._fragment_cache.clear();
    return true;
}

bool ReactionSubstructureMatcher::_checkAAM()
{
    if (!use_map_classes)
        return BaseReactionSubstructureMatcher::_checkAAM();

    QueryReaction& query = _query->asQueryReaction();

    // Per side the classes met and the (class, target number) pairs, kept
    // by key: nothing here is sized by a class or a number.
    POOLED_LOCAL(RedBlackSet<int>, left_classes);
    POOLED_LOCAL(RedBlackSet<uint64_t>, left_pairs);
    POOLED_LOCAL(RedBlackSet<uint64_t>, right_pairs);
    POOLED_LOCAL(Array<int>, right_list);
    right_list.clear();

    for (int l = 0; l < _levels.size() - 1; l++)
    {
        _Matcher& level = *_levels[l];
        int qm = level._query_molecule;
        int tm = level._target_molecule;
        bool left = query.getSideType(qm) == REACTANT;
        BaseMolecule& mol = query.getBaseMolecule(qm);

        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            int map_class = query.getAAM(qm, v);
            if (map_class == 0 || query.getIgnorableAAM(qm, v) != 0)
                continue;
            int image = level._query_core[v];
            // A query hydrogen folded away on purpose has no image and no
            // target number, like an ignorable atom.
            if (image == -3)
                continue;
            if (image < 0)
                throw Error("internal error: can not call atom with negative number %d", image);
            int number = _target.getAAM(tm, image);
            if (number == 0)
                return false;
            if (left)
            {
                left_classes.find_or_insert(map_class);
                left_pairs.find_or_insert(classKey(map_class, number));
            }
            else if (!right_pairs.find_or_insert(classKey(map_class, number)))
            {
                right_list.push(map_class);
                right_list.push(number);
            }
        }
    }

    // A class met on one side only is not compared; on both sides, every
    // target number of the products must be among those of the reactants.
    for (int i = 0; i < right_list.size(); i += 2)
    {
        int map_class = right_list[i];
        if (left_classes.find(map_class) && !left_pairs.find(classKey(map_class, right_list[i + 1])))
            return false;
    }
    return true;
}

} // namespace tarvic
