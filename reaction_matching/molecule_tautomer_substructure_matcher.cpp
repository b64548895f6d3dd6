// MoleculeTautomerSubstructureMatcher: search passes over the tautomer
// layers, the layer sets kept in step with the embedding search, and the
// masks of the stored embeddings.
#include "reaction_matching/molecule_tautomer_substructure_matcher.h"

#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

MoleculeTautomerSubstructureMatcher::MoleculeTautomerSubstructureMatcher(BaseMolecule& target, TautomerMethod method)
    : keep_distinct_embeddings(false), distinct_by_bonds(false), store_embeddings(false), _query(nullptr),
      _target(target), _tautomers(target.asMolecule(), method), _target_aromatic(target.asMolecule().isAromatized()),
      _first_layer(0), _end_layer(1)
{
    _search_state._owner = this;
    _search_state._adding = -1;
    for (int v = target.vertexBegin(); v != target.vertexEnd(); v = target.vertexNext(v))
        _target_atoms.push(v);
}

MoleculeTautomerSubstructureMatcher::~MoleculeTautomerSubstructureMatcher()
{
}

void MoleculeTautomerSubstructureMatcher::setQuery(QueryMolecule& query)
{
    _query = &query;
    _atom_constraints.clear();
    for (int v = 0; v < query.vertexEnd(); v++)
    {
        QueryMolecule::Atom* atom = nullptr;
        if (query.hasVertex(v))
        {
            atom = query.getAtom(v).clone();
            atom->removeConstraints(QueryMolecule::ATOM_AROMATICITY);
        }
        _atom_constraints.add(atom);
    }
    _tautomers.aromatize();
    EmbeddingEnumerator& search = _embedder.recreate(_tautomers.layered());
    search.cb_match_vertex = _matchAtomsHyper;
    search.cb_match_edge = _matchBondsSubHyper;
    search.cb_edge_add = _edgeAddHyper;
    search.cb_vertex_add = nullptr;
    search.cb_vertex_remove = _vertexRemoveHyper;
    search.cb_embedding = _preliminaryEmbeddingHyper;
    _search_state._owner = this;
    search.userdata = &_search_state;
    search.setSubgraph(query);
    _storage.free();
    _layer_masks.clear();
}

void MoleculeTautomerSubstructureMatcher::_resetLayers()
{
    _search_state._saved_layers.clear();
    _search_state._saved_owners.clear();
    _search_state._adding = -1;
    Dbitset& layers = _search_state._layers;
    layers.resize(_tautomers.layerCount());
    layers.clear();
    layers.set(_first_layer, _end_layer);
}

bool MoleculeTautomerSubstructureMatcher::_nextPass()
{
    _first_layer = _end_layer;
    if (_tautomers.enumerateLazy())
        return false;
    // The new layers are aromatized before they are searched, so aromatic
    // query bonds find aromatic tautomers.
    _tautomers.aromatize();
    _end_layer = _tautomers.layerCount();
    _resetLayers();
    _embedder.ref().validate();
    _embedder.ref().setSubgraph(*_query);
    return true;
}

bool MoleculeTautomerSubstructureMatcher::find()
{
    if (_query == nullptr)
        throw Error("no query");
    _createEmbeddingsStorage();
    _resetLayers();
    bool found = _embedder.ref().process() == 0;
    while (!found && _nextPass())
        found = _embedder.ref().process() == 0;
    return found;
}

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

void MoleculeTautomerSubstructureMatcher::getTautomerFound(Molecule& molecule, int i, int from) const
{
    int layer = _layer_masks.at(i).nextSetBit(from < 0 ? 0 : from);
    if (layer < 0)
        throw Error("embedding %d holds in no layer from %d on", i, from);
    _tautomers.constructMolecule(molecule, layer, _target_aromatic);
}

void MoleculeTautomerSubstructureMatcher::_createEmbeddingsStorage()
{
    GraphEmbeddingsStorage& storage = _storage.recreate();
    storage.unique_by_edges = distinct_by_bonds;
    storage.check_uniqueness = keep_distinct_embeddings;
    storage.save_edges = store_embeddings;
    storage.save_mapping = store_embeddings;
}

int MoleculeTautomerSubstructureMatcher::_embedding_common(int* query_core, int* /*target_core*/, Dbitset& layers)
{
    if (!keep_distinct_embeddings && !store_embeddings)
        return 0;
    if (!_storage.ref().addEmbedding(_tautomers.layered(), *_query, query_core))
        return 1;
    Dbitset& mask = _layer_masks.push();
    mask.copy(layers);
    if (_target_aromatic)
    {
        // Among layers with one aromatized form the first one stays.
        _tautomers.beginAromatized();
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
    state._adding = sub_idx;
    return state._owner->_matchAtoms(sub_idx, super_idx);
}

bool MoleculeTautomerSubstructureMatcher::_matchAtoms(int query_atom, int layered_atom)
{
    LayeredMolecules& layered = _tautomers.layered();
    if (!MoleculeSubstructureMatcher::matchQueryAtom(_atom_constraints[query_atom], layered, layered_atom, nullptr,
                                                     0xFFFFFFFFU))
        return false;
    int query_type = _query->stereocenters.getType(query_atom);
    if (layered.stereocenters.getType(layered_atom) < query_type)
        return false;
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

void MoleculeTautomerSubstructureMatcher::_bondMask(int query_bond, int layered_bond, Dbitset& mask)
{
    LayeredMolecules& layered = _tautomers.layered();
    int order = _query->getBondOrder(query_bond);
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
    return state._layers.intersects(state._scratch);
}

void MoleculeTautomerSubstructureMatcher::_edgeAddHyper(Graph& /*subgraph*/, Graph& /*supergraph*/, int sub_idx,
                                                        int super_idx, void* userdata)
{
    SubstructureSearchBreadcrumps& state = stateOf(userdata);
    state._owner->_bondMask(sub_idx, super_idx, state._scratch);
    state._saved_layers.push().copy(state._layers);
    state._saved_owners.push(state._adding);
    state._layers.andWith(state._scratch);
}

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
