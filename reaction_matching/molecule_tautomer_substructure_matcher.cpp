// MoleculeTautomerSubstructureMatcher: search passes over the tautomer
// layers, the layer sets kept in step with the embedding search, and the
// masks of the stored embeddings.
#include "reaction_matching/molecule_tautomer_substructure_matcher.h"

#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

// The searched range starts as layer 0 alone. Whether the target is aromatic is read once here, so
// aromatizing the target afterwards changes neither how masks are reduced nor which form
// getTautomerFound builds.
MoleculeTautomerSubstructureMatcher::MoleculeTautomerSubstructureMatcher(BaseMolecule& target, TautomerMethod method)
    : keep_distinct_embeddings(false), distinct_by_bonds(false), store_embeddings(false), _query(nullptr),
      _target(target), _tautomers(target.asMolecule(), method), _target_aromatic(target.asMolecule().isAromatized()),
      _first_layer(0), _end_layer(1)
{
    // The callbacks are static and get back to the matcher through this pointer, so the state has
    // to stay with the matcher that holds it.
    _search_state._owner = this;
    _search_state._adding = -1;
    _search_state._atom_narrows = false;
    // Target atoms are listed in order and without gaps. With atoms 0, 2 and 3 present the list is
    // 0, 2, 3, so layered atom 1 is looked up as target atom 2.
    for (int v = target.vertexBegin(); v != target.vertexEnd(); v = target.vertexNext(v))
        _target_atoms.push(v);
}

MoleculeTautomerSubstructureMatcher::~MoleculeTautomerSubstructureMatcher()
{
}

void MoleculeTautomerSubstructureMatcher::setQuery(QueryMolecule& query)
{
    _query = &query;
    // Sized by the end index, not by the atom count, because it is indexed by query atom number
    // and the numbering may have gaps.
    _layer_dependent.clear_resize(query.vertexEnd());
    _layer_dependent.zerofill();
    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
    {
        const QueryMolecule::Atom& atom = query.getAtom(v);
        _layer_dependent[v] = atom.hasConstraint(QueryMolecule::ATOM_TOTAL_H) ||
                              atom.hasConstraint(QueryMolecule::ATOM_CONNECTIVITY) ||
                              atom.hasConstraint(QueryMolecule::ATOM_AROMATICITY);
    }
    // Decided trees are keyed by query atom number and values, not by query. Kept over a change of
    // query, they would answer for the constraints of another atom with the same number.
    _decided_trees.clear();
    _tautomers.aromatize();
    _layer_atoms.clear();
    EmbeddingEnumerator& search = _embedder.recreate(_tautomers.layered());
    search.cb_match_vertex = _matchAtomsHyper;
    search.cb_match_edge = _matchBondsSubHyper;
    search.cb_edge_add = _edgeAddHyper;
    search.cb_vertex_add = _vertexAddHyper;
    search.cb_vertex_remove = _vertexRemoveHyper;
    search.cb_embedding = _preliminaryEmbeddingHyper;
    _search_state._owner = this;
    // The enumerator hands this pointer back to each callback, where stateOf casts it. It must
    // point to a SubstructureSearchBreadcrumps, since the cast checks nothing.
    search.userdata = &_search_state;
    search.setSubgraph(query);
    _storage.free();
    _layer_masks.clear();
}

void MoleculeTautomerSubstructureMatcher::_resetLayers()
{
    // A search that stops at an embedding leaves entries on both stacks. They belong to the old
    // layer set and must not be restored during the next pass.
    _search_state._saved_layers.clear();
    _search_state._saved_owners.clear();
    _search_state._adding = -1;
    _search_state._atom_narrows = false;
    Dbitset& layers = _search_state._layers;
    layers.resize(_tautomers.layerCount());
    layers.clear();
    // The end is exclusive. The first pass has range 0 to 1, which is layer 0; if a step then
    // brings the count to 4, the next range is 1 to 4, which is layers 1, 2 and 3.
    layers.set(_first_layer, _end_layer);
}

bool MoleculeTautomerSubstructureMatcher::_nextPass()
{
    // The old end becomes the new start before the end is moved, so layers of earlier passes are
    // not searched again.
    _first_layer = _end_layer;
    if (_tautomers.enumerateLazy())
        return false;
    // The new layers are aromatized before they are searched, so aromatic
    // query bonds find aromatic tautomers.
    _tautomers.aromatize();
    _end_layer = _tautomers.layerCount();
    _resetLayers();
    // The layered graph has changed since the enumerator last read it, so it is revalidated and
    // given the query again before the caller runs process.
    _embedder.ref().validate();
    _embedder.ref().setSubgraph(*_query);
    return true;
}

bool MoleculeTautomerSubstructureMatcher::find()
{
    if (_query == nullptr)
        throw Error("no query");
    // The storage must exist before process runs, because the embedding callback adds to it when
    // storing or distinctness is switched on.
    _createEmbeddingsStorage();
    _resetLayers();
    bool found = _embedder.ref().process() == 0;
    // A tautomer step is made only after a pass has found nothing. A match in the present layers
    // therefore costs no further enumeration.
    while (!found && _nextPass())
        found = _embedder.ref().process() == 0;
    return found;
}

// Goes on from the last embedding in the current layers, then through later passes, each started
// afresh with process. It relies on an earlier find, which creates the storage and sets the
// layers. Note that processNext reports success as true, whereas process reports it as 0.
bool MoleculeTautomerSubstructureMatcher::findNext()
{
    if (_query == nullptr)
        throw Error("no query");
    bool found = _embedder.ref().processNext();
    while (!found && _nextPass())
        found = _embedder.ref().process() == 0;
    return found;
}

int* MoleculeTautomerSubstructureMatcher::getQueryMapping()
{
    if (_embedder.get() == nullptr)
        throw Error("no query");
    return _embedder.ref().getSubgraphMapping();
}

int* MoleculeTautomerSubstructureMatcher::getTargetMapping()
{
    if (_embedder.get() == nullptr)
        throw Error("no query");
    return _embedder.ref().getSupergraphMapping();
}

const GraphEmbeddingsStorage& MoleculeTautomerSubstructureMatcher::getEmbeddingsStorage() const
{
    if (_storage.get() == nullptr)
        throw Error("no embeddings stored");
    return _storage.ref();
}

const Dbitset& MoleculeTautomerSubstructureMatcher::getMask(int i) const
{
    return _layer_masks.at(i);
}

// A negative from counts as 0. With mask {0, 3}, from 0 gives layer 0, from 1 gives layer 3, and
// from 4 throws, so a caller can walk the mask by passing the last layer plus one.
void MoleculeTautomerSubstructureMatcher::getTautomerFound(Molecule& molecule, int i, int from) const
{
    int layer = _layer_masks.at(i).nextSetBit(from < 0 ? 0 : from);
    if (layer < 0)
        throw Error("embedding %d holds in no layer from %d on", i, from);
    _tautomers.constructMolecule(molecule, layer, _target_aromatic);
}

void MoleculeTautomerSubstructureMatcher::_createEmbeddingsStorage()
{
    // The settings are copied into the new storage here, so a change to distinct_by_bonds after
    // find has started does not reach the storage until the next find.
    GraphEmbeddingsStorage& storage = _storage.recreate();
    storage.unique_by_edges = distinct_by_bonds;
    storage.check_uniqueness = keep_distinct_embeddings;
    storage.save_edges = store_embeddings;
    storage.save_mapping = store_embeddings;
}

int MoleculeTautomerSubstructureMatcher::_embedding_common(int* query_core, int* /*target_core*/, Dbitset& layers)
{
    // With neither setting on, the embedding is accepted without a storage entry or a mask, so
    // getMask has nothing to return for it.
    if (!keep_distinct_embeddings && !store_embeddings)
        return 0;
    // The storage refuses a repeat when uniqueness is checked. The result 1 then keeps it apart
    // from the accepted case, 0, and no mask is pushed for it.
    if (!_storage.ref().addEmbedding(_tautomers.layered(), *_query, query_core))
        return 1;
    Dbitset& mask = _layer_masks.push();
    // A copy is needed because the search goes on narrowing and restoring its own layer set after
    // this callback.
    mask.copy(layers);
    if (_target_aromatic)
    {
        // Among layers with one aromatized form the first one stays.
        _tautomers.beginAromatized();
        // Layer a is passed to the enumerator as -a - 1, which keeps layer 0 distinct from a plain
        // 0: layer 0 becomes -1 and layer 3 becomes -4. Clearing bit a inside the loop does not
        // disturb the walk, as the next lookup starts at a + 1.
        for (int a = mask.nextSetBit(0); a != -1; a = mask.nextSetBit(a + 1))
        {
            if (_tautomers.isValid(-a - 1))
                _tautomers.next(-a - 1);
            else
                mask.reset(a);
        }
    }
    return 0;
}

// ---- callbacks ----

namespace
{

MoleculeTautomerSubstructureMatcher::SubstructureSearchBreadcrumps& stateOf(void* userdata)
{
    return *static_cast<MoleculeTautomerSubstructureMatcher::SubstructureSearchBreadcrumps*>(userdata);
}

} // namespace

bool MoleculeTautomerSubstructureMatcher::_matchAtomsHyper(Graph& /*subgraph*/, Graph& /*supergraph*/,
                                                           const int* /*core_sub*/, int sub_idx, int super_idx,
                                                           void* userdata)
{
    SubstructureSearchBreadcrumps& state = stateOf(userdata);
    // The edge callback receives bond numbers only. The query atom is noted here so that
    // _edgeAddHyper can record which atom its stack entry belongs to.
    state._adding = sub_idx;
    return state._owner->_matchAtoms(sub_idx, super_idx);
}

bool MoleculeTautomerSubstructureMatcher::_matchAtoms(int query_atom, int layered_atom)
{
    LayeredMolecules& layered = _tautomers.layered();
    // This call comes first because it also sets _atom_narrows and _atom_layers for the candidate,
    // which the bond callbacks read afterwards.
    if (!_matchAtomConstraints(query_atom, layered_atom))
        return false;
    int query_type = _query->stereocenters.getType(query_atom);
    if (layered.stereocenters.getType(layered_atom) < query_type)
        return false;
    // The hydrogen bound is tested only for query atoms with a stereocenter type. For example, an
    // atom without hydrogens at a mobile position has a bound of 1: a query minimum of 1 passes
    // and 2 is refused.
    if (query_type > 0 && !layered.isPseudoAtom(layered_atom) && !layered.isRSite(layered_atom))
    {
        // The most hydrogens the atom has in any layer: its own, and one
        // more at a mobile position that a tautomer may fill.
        int max_h = _target.getAtomTotalH(_target_atoms[layered_atom]);
        if (layered.isMobilePosition(layered_atom))
            max_h++;
        if (_query->getAtomMinH(query_atom) > max_h)
            return false;
    }
    return true;
}

namespace
{

const int ELEM_H = 1;
const int ALIPHATIC = 2;

// These kinds must stay the same as those setQuery tests. A kind known only here would leave its
// atom unmarked, and the constraint would be evaluated once for all layers. A new kind also needs
// its own case in the answer lambda of _decidedTree, whose default compares with aromaticity.
bool layerDependentLeaf(int type)
{
    return type == QueryMolecule::ATOM_TOTAL_H || type == QueryMolecule::ATOM_CONNECTIVITY ||
           type == QueryMolecule::ATOM_AROMATICITY;
}

int explicitHydrogens(BaseMolecule& mol, int atom)
{
    const Vertex& vertex = mol.getVertex(atom);
    int count = 0;
    for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        if (mol.getAtomNumber(vertex.neiVertex(j)) == ELEM_H)
            count++;
    return count;
}

// A leaf that always holds (an empty node), or never (its negation).
QueryMolecule::Atom* constantLeaf(bool value)
{
    QueryMolecule::Atom* always = new QueryMolecule::Atom();
    return value ? always : QueryMolecule::Atom::nicht(always);
}

} // namespace

// A hydrogen count of -1 (a pseudo atom, an R-site, a template atom, or an
// atom the valence model cannot count) satisfies no hydrogen constraint, as
// in the constraint evaluation.
QueryMolecule::Atom& MoleculeTautomerSubstructureMatcher::_decidedTree(int query_atom, int total_h, int connectivity,
                                                                       int aromaticity)
{
    // A linear search over the trees built so far. The returned reference survives later
    // additions, because the list holds pointers and its growth does not move the trees.
    for (int i = 0; i < _decided_trees.size(); i++)
    {
        _DecidedTree& known = *_decided_trees[i];
        if (known.query_atom == query_atom && known.total_h == total_h && known.connectivity == connectivity &&
            known.aromaticity == aromaticity)
            return known.tree.ref();
    }

    auto answer = [&](const QueryMolecule::Atom& leaf) {
        switch (leaf.type)
        {
        case QueryMolecule::ATOM_TOTAL_H:
            // The test for a negative count comes first, so that a range reaching below zero
            // cannot accept an atom whose hydrogens are unknown.
            return total_h >= 0 && leaf.valueWithinRange(total_h);
        case QueryMolecule::ATOM_CONNECTIVITY:
            return leaf.valueWithinRange(connectivity);
        default:
            return leaf.valueWithinRange(aromaticity);
        }
    };

    // The work is done on a clone, since the query's own tree is needed again for other value
    // sets.
    AutoPtr<QueryMolecule::Atom> tree(_query->getAtom(query_atom).clone());
    // A root that is itself such a leaf has no parent to replace it in, so the whole tree becomes
    // a constant.
    if (layerDependentLeaf(tree->type))
        tree.reset(constantLeaf(answer(tree.ref())));
    else
    {
        // Trees come from outside input and may be deep: an explicit stack.
        Array<QueryMolecule::Atom*> stack;
        stack.push(tree.get());
        while (stack.size() > 0)
        {
            QueryMolecule::Atom* node = stack.pop();
            for (int i = 0; i < node->children.size(); i++)
            {
                QueryMolecule::Atom* child = node->child(i);
                if (layerDependentLeaf(child->type))
                {
                    // The answer is taken before the slot is reset, because the reset gives up the
                    // child that it is read from.
                    bool value = answer(*child);
                    node->children.reset(i);
                    // The replacement keeps its position, so an operator above it, such as a
                    // negation, still applies. If a leaf asks for one hydrogen under a negation
                    // and total_h is 1, the leaf becomes true and the negation false. Leaves of
                    // other kinds stay and are evaluated by matchQueryAtom.
                    node->children.set(i, constantLeaf(value));
                }
                else if (child->type >= QueryMolecule::OP_AND && child->type <= QueryMolecule::OP_NOT)
                    stack.push(child);
            }
        }
    }

    AutoPtr<_DecidedTree> entry(new _DecidedTree());
    entry->query_atom = query_atom;
    entry->total_h = total_h;
    entry->connectivity = connectivity;
    entry->aromaticity = aromaticity;
    entry->tree.reset(tree.release());
    // The entry is added while the AutoPtr still owns it and released afterwards, so it is not
    // leaked if the addition throws.
    _decided_trees.add(entry.get());
    return entry.release()->tree.ref();
}

// A layer's atoms as its molecule has them: hydrogens from the valence of
// its bonds (so the hydrogen of a filled mobile position is there, and rule
// products, which mark no mobile positions, have theirs), aromaticity from
// its aromatized form.
const MoleculeTautomerSubstructureMatcher::_LayerAtoms& MoleculeTautomerSubstructureMatcher::_layerAtoms(int layer)
{
    // The list is padded with null up to the requested layer; null means not computed yet. A layer
    // is built into two molecules the first time and read from here from then on.
    while (_layer_atoms.size() <= layer)
        _layer_atoms.add(nullptr);
    if (_layer_atoms[layer] != nullptr)
        return *_layer_atoms[layer];

    AutoPtr<_LayerAtoms> atoms(new _LayerAtoms());
    int end = _tautomers.layered().vertexEnd();
    atoms->total_h.clear_resize(end);
    atoms->implicit_h.clear_resize(end);
    atoms->aromaticity.clear_resize(end);
    Molecule form;
    _tautomers.constructMolecule(form, layer, false);
    for (int v = 0; v < end; v++)
    {
        bool special = !form.hasVertex(v) || form.isPseudoAtom(v) || form.isRSite(v) || form.isTemplateAtom(v);
        int implicit = special ? -1 : form.getImplicitH_NoThrow(v, -1);
        atoms->implicit_h[v] = implicit;
        // An uncountable atom stays at -1 even if it has explicit hydrogen neighbours. Otherwise
        // one implicit and one explicit hydrogen give 2.
        atoms->total_h[v] = implicit < 0 ? -1 : implicit + explicitHydrogens(form, v);
    }
    _tautomers.constructMolecule(form, layer, true);
    for (int v = 0; v < end; v++)
        atoms->aromaticity[v] = (char)(form.hasVertex(v) ? form.getAtomAromaticity(v) : ALIPHATIC);
    _layer_atoms.set(layer, atoms.get());
    return *atoms.release();
}

// Hydrogens, connectivity and aromaticity are read per layer of the current
// set (the connectivity: the bonds the atom has in the layer, and its
// implicit hydrogens). The constraints are evaluated once per distinct set
// of values, and the candidate keeps the layers where they hold.
bool MoleculeTautomerSubstructureMatcher::_matchAtomConstraints(int query_atom, int layered_atom)
{
    LayeredMolecules& layered = _tautomers.layered();
    SubstructureSearchBreadcrumps& state = _search_state;
    // Cleared for each candidate, so that _atom_layers left by a previous candidate does not
    // narrow the bonds of this one.
    state._atom_narrows = false;
    if (!_layer_dependent[query_atom])
        return MoleculeSubstructureMatcher::matchQueryAtom(&_query->getAtom(query_atom), layered, layered_atom,
                                                           nullptr, 0xFFFFFFFFU);

    const Vertex& vertex = layered.getVertex(layered_atom);

    // A few distinct value sets at most: their answers, remembered.
    struct Answer
    {
        int total_h, connectivity, aromaticity;
        bool holds;
    };
    Answer answers[8];
    int answer_count = 0;

    state._atom_layers.resize(layered.layerCount);
    state._atom_layers.clear();
    const Dbitset& layers = state._layers;
    for (int layer = layers.nextSetBit(0); layer != -1; layer = layers.nextSetBit(layer + 1))
    {
        const _LayerAtoms& atoms = _layerAtoms(layer);
        int degree = 0;
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int bond = vertex.neiEdge(j);
            bool present = false;
            // A bond counts once if the layer has it in any order from 1 to 4. The neighbours come
            // from the layered graph, which joins all layers, so a neighbour there need not be
            // bonded in this one.
            for (int order = 1; order <= 4 && !present; order++)
                present = layered.getBondMask(bond, order).get(layer);
            degree += present ? 1 : 0;
        }
        int implicit = atoms.implicit_h[layered_atom];
        int total_h = atoms.total_h[layered_atom];
        // Two bonds present and one implicit hydrogen give connectivity 3. An unknown hydrogen
        // count adds 0, not -1.
        int connectivity = degree + (implicit < 0 ? 0 : implicit);
        int aromaticity = atoms.aromaticity[layered_atom];

        int k = 0;
        while (k < answer_count && !(answers[k].total_h == total_h && answers[k].connectivity == connectivity &&
                                     answers[k].aromaticity == aromaticity))
            k++;
        bool holds;
        if (k < answer_count)
            holds = answers[k].holds;
        else
        {
            QueryMolecule::Atom& decided = _decidedTree(query_atom, total_h, connectivity, aromaticity);
            holds = MoleculeSubstructureMatcher::matchQueryAtom(&decided, layered, layered_atom, nullptr, 0xFFFFFFFFU);
            // When the eight places are taken, further value sets are still answered correctly,
            // through _decidedTree and a new evaluation each time.
            if (answer_count < 8)
                answers[answer_count++] = Answer{total_h, connectivity, aromaticity, holds};
        }
        if (holds)
            state._atom_layers.set(layer);
    }
    if (state._atom_layers.isEmpty())
        return false;
    state._atom_narrows = true;
    return true;
}

void MoleculeTautomerSubstructureMatcher::_bondMask(int query_bond, int layered_bond, Dbitset& mask)
{
    LayeredMolecules& layered = _tautomers.layered();
    int order = _query->getBondOrder(query_bond);
    // A single definite order needs just that order's mask; a value outside 0 to 4 means that the
    // orders have to be tried one by one.
    if (order >= 0 && order <= 4)
    {
        mask.copy(layered.getBondMask(layered_bond, order));
        return;
    }
    // A bond of several possible orders holds in the layers of any of them.
    mask.resize(layered.layerCount);
    mask.clear();
    for (int k = 1; k <= 4; k++)
        if (_query->possibleBondOrder(query_bond, k))
            mask.orWith(layered.getBondMask(layered_bond, k));
}

bool MoleculeTautomerSubstructureMatcher::_matchBondsSubHyper(Graph& /*subgraph*/, Graph& /*supergraph*/, int sub_idx,
                                                              int super_idx, void* userdata)
{
    SubstructureSearchBreadcrumps& state = stateOf(userdata);
    state._owner->_bondMask(sub_idx, super_idx, state._scratch);
    // The atom's own layers are applied before the test. With current layers {0, 1, 4}, bond
    // layers {1, 4, 5} and atom layers {4}, the scratch mask becomes {4} and the pair passes; with
    // atom layers {0} it becomes empty and the pair fails.
    if (state._atom_narrows)
        state._scratch.andWith(state._atom_layers);
    return state._layers.intersects(state._scratch);
}

void MoleculeTautomerSubstructureMatcher::_edgeAddHyper(Graph& /*subgraph*/, Graph& /*supergraph*/, int sub_idx,
                                                        int super_idx, void* userdata)
{
    SubstructureSearchBreadcrumps& state = stateOf(userdata);
    // The mask is computed again because other bond pairs may have been tested since and
    // overwritten the scratch set.
    state._owner->_bondMask(sub_idx, super_idx, state._scratch);
    if (state._atom_narrows)
        state._scratch.andWith(state._atom_layers);
    // The layers are saved before they are narrowed, and the two stacks are pushed together;
    // removal relies on their having equal length.
    state._saved_layers.push().copy(state._layers);
    state._saved_owners.push(state._adding);
    state._layers.andWith(state._scratch);
}

// An atom that brought no bond narrows the layers by its own constraints;
// the entry goes with the atom as its bonds' entries do.
void MoleculeTautomerSubstructureMatcher::_vertexAddHyper(Graph& /*subgraph*/, Graph& /*supergraph*/, int sub_idx,
                                                          int /*super_idx*/, void* userdata)
{
    SubstructureSearchBreadcrumps& state = stateOf(userdata);
    if (!state._atom_narrows)
        return;
    state._atom_narrows = false;
    // An entry of this atom on top means that its bonds were added, and _edgeAddHyper has already
    // applied the atom's layers with them.
    if (state._saved_owners.size() > 0 && state._saved_owners.top() == sub_idx)
        return;
    state._saved_layers.push().copy(state._layers);
    state._saved_owners.push(sub_idx);
    state._layers.andWith(state._atom_layers);
}

// Undoes the additions of one atom, newest first. If a ring-closing atom took the layers from {0,
// 1, 2} to {0, 1} and then to {1}, its two entries restore {0, 1} and then {0, 1, 2}. An atom that
// narrowed nothing has no entry, and the layers stay as they are.
void MoleculeTautomerSubstructureMatcher::_vertexRemoveHyper(Graph& /*subgraph*/, int sub_idx, void* userdata)
{
    SubstructureSearchBreadcrumps& state = stateOf(userdata);
    // The earliest entry of the atom holds the layers from before it.
    while (state._saved_owners.size() > 0 && state._saved_owners.top() == sub_idx)
    {
        state._layers.copy(state._saved_layers.top());
        state._saved_layers.pop();
        state._saved_owners.pop();
    }
}

int MoleculeTautomerSubstructureMatcher::_preliminaryEmbeddingHyper(Graph& /*subgraph*/, Graph& /*supergraph*/,
                                                                    int* core_sub, int* core_super, void* userdata)
{
    SubstructureSearchBreadcrumps& state = stateOf(userdata);
    return state._owner->_embedding_common(core_sub, core_super, state._layers);
}

} // namespace tarvic
