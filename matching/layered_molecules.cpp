// Layered molecules: the skeleton and layer 0, new layers by path inversion
// or from a molecule, batch aromatization with pi labels and the Hueckel
// rule, layer keys in the trie, and the molecule interface over the skeleton.
#include "matching/layered_molecules.h"

#include "base/reusable_variables_pool.h"
#include "graph/cycle_enumerator.h"
#include "molecule/element.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

namespace
{
    // Keeps several bond-order assignments of one atom set as bitsets: a bit in
    // _bond_masks[k][bond] says that the layer of that number gives the bond order k. New layers
    // enter through addLayersWithInvertedPath or addLayerFromMolecule, which write a candidate at
    // index layerCount, spell its orders as a path in the trie and keep it only if that path
    // needed a new node. aromatize then treats a range of layers at once: connectivity, pi labels
    // computed from it, ring tests on the labels, and last the aromatic keys. Atom queries go to
    // the skeleton, while bond order queries throw because the answer depends on the layer.
    const int MAX_AROMATIC_CYCLE = 22;

    // Carries a batch through the enumerator's untyped context pointer. Rings are tested in layers
    // from to to - 1, and found, once raised by one of them, is not lowered again.
    struct CycleContext
    {
        LayeredMolecules* self;
        int from;
        int to;
        bool found;
    };
} // namespace

// ---- trie ----

LayeredMolecules::TrieNode::TrieNode()
{
    // UINT_MAX means no child. Zero could not serve, since it is the number of the root.
    for (unsigned& n : next)
        n = UINT_MAX;
}

LayeredMolecules::Trie::Trie() : _nodes(new ObjPool<TrieNode>())
{
    // The first node of the fresh pool gets number 0, the number getRoot returns.
    _nodes->add();
}

unsigned LayeredMolecules::Trie::getRoot() const
{
    return 0;
}

unsigned LayeredMolecules::Trie::add(unsigned node, unsigned value, bool& is_new)
{
    // The value indexes next directly, so it must lie between 0 and 4.
    unsigned child = _nodes->at((int)node).next[value];
    if (child != UINT_MAX)
    {
        is_new = false;
        return child;
    }
    unsigned created = (unsigned)_nodes->add();
    // The parent is fetched again after the pool has grown, so no reference to a node has to
    // survive the growth.
    _nodes->at((int)node).next[value] = created;
    is_new = true;
    return created;
}

unsigned LayeredMolecules::Trie::find(unsigned node, unsigned value) const
{
    // The node must exist. A caller walking a key has to stop at the first UINT_MAX instead of
    // passing it back in.
    return _nodes->at((int)node).next[value];
}

// ---- construction ----

LayeredMolecules::LayeredMolecules(BaseMolecule& molecule) : layerCount(0), _layers_aromatized(0)
{
    _skeleton.clone(molecule.asMolecule(), nullptr, nullptr, 0);
    // Bonds the dearomatization leaves aromatic keep order 4 in layer 0.
    _skeleton.dearomatize(AromaticityOptions(AromaticityOptions::PLAIN));

    // The graph is copied from the finished skeleton, so one bond number addresses the same bond
    // in the graph, the skeleton and the masks.
    cloneGraph(_skeleton, nullptr);

    // The masks are counted by this graph's edgeEnd, so this must follow cloneGraph. The 1 makes
    // room for layer 0 alone.
    _addBondMasks(1);
    for (int e = _skeleton.edgeBegin(); e != _skeleton.edgeEnd(); e = _skeleton.edgeNext(e))
    {
        int order = _skeleton.getBondOrder(e);
        if (order >= 0 && order <= 4)
            _bond_masks[order][e].set(0);
    }

    _mobile_positions.clear_resize(vertexEnd());
    _mobile_positions.fill(false);
    _mobile_positions_occupied.clear();
    for (int v = 0; v < vertexEnd(); v++)
        _mobile_positions_occupied.push().resize(1);

    layerCount = 1;
    // The key of a layer is the walk through the trie that its bond orders spell in edge order.
    // Orders 2, 1, 2 lead from the root to its child 2, then to child 1 of that node, then to
    // child 2, and the number of the last node becomes the hash.
    unsigned node = _trie.getRoot();
    for (int e = _skeleton.edgeBegin(); e != _skeleton.edgeEnd(); e = _skeleton.edgeNext(e))
    {
        bool is_new;
        int order = _skeleton.getBondOrder(e);
        node = _trie.add(node, (order >= 0 && order <= 4) ? (unsigned)order : 0u, is_new);
    }
    _hashes.push(node);
}

LayeredMolecules::~LayeredMolecules()
{
}

// Gives every bond without masks its five bitsets of `size` clear bits.
void LayeredMolecules::_addBondMasks(int size)
{
    // Only missing entries are pushed, so the masks of older bonds stay as they are. The size has
    // to match the current length of those masks, or the layers would not fit alike in all of
    // them.
    for (int k = 0; k < 5; k++)
        while (_bond_masks[k].size() < edgeEnd())
            _bond_masks[k].push().resize(size);
}

// Bits past the new length are cleared before shrinking, so that a layer
// dropped now leaves nothing behind when the sets grow again.
void LayeredMolecules::_resizeLayers(int count)
{
    // Shrinking from 5 layers to 3 resets bits 3 and 4 before the cut. When count is not below the
    // present size the loop does nothing and the set just grows or stays.
    auto fit = [count](Dbitset& bits) {
        for (int i = count; i < bits.size(); i++)
            bits.reset(i);
        bits.resize(count);
    };
    for (int k = 0; k < 5; k++)
        for (int e = 0; e < _bond_masks[k].size(); e++)
            fit(_bond_masks[k][e]);
    for (int v = 0; v < _mobile_positions_occupied.size(); v++)
        fit(_mobile_positions_occupied[v]);
}

int LayeredMolecules::_kekuleIndex(int bond, int layer) const
{
    // Mask 4 is not consulted, so aromatizing a layer leaves its Kekule index, and thus its Kekule
    // key, unchanged.
    for (int k = 1; k <= 3; k++)
        if (_bond_masks[k][bond].get(layer))
            return k;
    return 0;
}

// ---- layers ----

const Dbitset& LayeredMolecules::getBondMask(int bond, int order) const
{
    return _bond_masks[order][bond];
}

bool LayeredMolecules::isMobilePosition(int atom) const
{
    return _mobile_positions[atom];
}

void LayeredMolecules::setMobilePosition(int atom, bool value)
{
    _mobile_positions[atom] = value;
}

const Dbitset& LayeredMolecules::getMobilePositionOccupiedMask(int atom) const
{
    return _mobile_positions_occupied[atom];
}

void LayeredMolecules::setMobilePositionOccupiedMask(int atom, const Dbitset& mask, bool value)
{
    Dbitset& occupied = _mobile_positions_occupied[atom];
    // Layers of the mask beyond the atom's own set are ignored rather than written out of range.
    // nextSetBit gives -1 when no bit is left.
    for (int i = mask.nextSetBit(0); i != -1 && i < occupied.size(); i = mask.nextSetBit(i + 1))
        occupied.set(i, value);
}

bool LayeredMolecules::addLayersWithInvertedPath(const Dbitset& mask, const Array<int>& path, int beg, int end, bool forward)
{
    POOLED_LOCAL(Array<bool>, edge_is_on_path);
    POOLED_LOCAL(Dbitset, mask_copy);
    edge_is_on_path.clear_resize(edgeEnd());
    edge_is_on_path.fill(false);
    // The path lists bond numbers, not atoms. Flags per bond spare a search of the path for each
    // bond of each new layer.
    for (int i = 0; i < path.size(); i++)
        edge_is_on_path[path[i]] = true;
    // The loop consumes the mask bit by bit, so it needs a copy. The caller may also pass a set
    // obtained from getMobilePositionOccupiedMask, which _resizeLayers changes along the way.
    mask_copy.copy(mask);

    int candidate = -1;
    while (!mask_copy.isEmpty())
    {
        int source = mask_copy.nextSetBit(0);
        // The candidate lies just past the accepted layers. If it is refused, layerCount does not
        // move and the next source layer writes into the same slot.
        candidate = layerCount;
        _resizeLayers(candidate + 1);

        unsigned node = _trie.getRoot();
        bool is_new = false;
        for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
        {
            int order = _kekuleIndex(e, source);
            // Path orders 2, 1, 2 become 1, 2, 1, while a bond off the path keeps the order it has
            // in the source layer.
            if (edge_is_on_path[e])
                order = (order == 1) ? 2 : 1;
            bool created;
            node = _trie.add(node, (unsigned)order, created);
            // One created node anywhere on the walk proves the key was absent. A key already
            // present creates none, so a refused candidate leaves the trie untouched.
            is_new = is_new || created;
            // All five masks are written, the false values too, because the slot may still hold
            // the orders of a candidate refused in the previous pass. The aromatic bit ends up
            // clear, as order comes from _kekuleIndex or the swap.
            for (int k = 0; k < 5; k++)
                _bond_masks[k][e].set(candidate, k == order);
        }

        if (is_new)
        {
            // Only set bits are copied from the source layer. The others rely on the candidate's
            // bit being clear already, and this is why hydrogen positions are written for accepted
            // layers only.
            for (int v = 0; v < _mobile_positions_occupied.size(); v++)
                if (_mobile_positions_occupied[v].get(source))
                    _mobile_positions_occupied[v].set(candidate);
            _hashes.push(node);
            layerCount++;
            // The move comes after the copy, which would otherwise overwrite it: the atom giving
            // up the hydrogen is cleared and the one receiving it is set.
            _mobile_positions_occupied[forward ? beg : end].reset(candidate);
            _mobile_positions_occupied[forward ? end : beg].set(candidate);
        }
        mask_copy.reset(source);
    }

    // An accepted candidate has raised layerCount past itself, so equality means the last one was
    // refused. With 3 layers and mask {0, 2}, source 0 may become layer 3 and source 2 be refused
    // at index 4: the result is false, yet layer 3 stays. For an empty mask candidate is still -1.
    if (candidate == layerCount)
    {
        _resizeLayers(layerCount);
        return false;
    }
    return true;
}

bool LayeredMolecules::addLayerFromMolecule(Molecule& molecule, Array<int>& mapping)
{
    POOLED_LOCAL(Array<int>, inverse);
    inverse.clear_resize(mapping.size());
    inverse.fffill();
    // Turns the mapping round, from the molecule's atom to the atom here. Entries not filled stay
    // negative, and bonds touching such an atom are skipped below.
    for (int i = 0; i < mapping.size(); i++)
        if (mapping[i] >= 0)
            inverse[mapping[i]] = i;

    int candidate = layerCount;
    _resizeLayers(candidate + 1);
    // Starts the candidate with no order on any bond, so bonds the molecule lacks count as 0 in
    // the key.
    for (int k = 0; k < 5; k++)
        for (int e = 0; e < _bond_masks[k].size(); e++)
            _bond_masks[k][e].reset(candidate);

    for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
    {
        const Edge& edge = molecule.getEdge(e);
        int x = inverse[edge.beg];
        int y = inverse[edge.end];
        if (x < 0 || y < 0)
            continue;
        int bond = findEdgeIndex(x, y);
        if (bond < 0)
        {
            // Both graphs gain the bond under one number.
            bond = addEdge(x, y);
            int skeleton_bond = _skeleton.addBond(x, y, 0);
            // The masks are indexed by one bond number for both graphs. If the two numberings
            // drifted apart, orders would be read for the wrong bond, so a mismatch throws.
            if (skeleton_bond != bond)
                throw Error("addLayerFromMolecule(): skeleton bond %d is not bond %d", skeleton_bond, bond);
            // The new bond's sets get candidate + 1 bits, because the candidate's slot is already
            // part of all the others and is written just below.
            _addBondMasks(candidate + 1);
        }
        int order = molecule.getBondOrder(e);
        if (order >= 0 && order <= 4)
            _bond_masks[order][bond].set(candidate);
    }

    // The key is built only now, when all bonds are added and all orders set, since it runs over
    // every bond of this graph and not just those of the molecule.
    unsigned node = _trie.getRoot();
    bool is_new = false;
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
    {
        bool created;
        node = _trie.add(node, (unsigned)_kekuleIndex(e, candidate), created);
        is_new = is_new || created;
    }

    if (!is_new)
    {
        // Cuts the candidate's slot off again; the key was found whole, so no trie node has to be
        // taken back.
        _resizeLayers(layerCount);
        return false;
    }
    _hashes.push(node);
    layerCount++;
    return true;
}

bool LayeredMolecules::hasLayerFromMolecule(Molecule& molecule, const Array<int>& mapping) const
{
    POOLED_LOCAL(Array<int>, inverse);
    inverse.clear_resize(mapping.size());
    inverse.fffill();
    for (int i = 0; i < mapping.size(); i++)
        if (mapping[i] >= 0)
            inverse[mapping[i]] = i;

    // The key values addLayerFromMolecule would give the candidate layer:
    // the Kekule order of the molecule's bond, 0 for a bond it lacks.
    POOLED_LOCAL(Array<int>, values);
    values.clear_resize(edgeEnd());
    values.zerofill();
    for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
    {
        const Edge& edge = molecule.getEdge(e);
        int x = inverse[edge.beg];
        int y = inverse[edge.end];
        if (x < 0 || y < 0)
            continue;
        int bond = findEdgeIndex(x, y);
        // addLayerFromMolecule would have to add this bond, so the answer is settled without a
        // look at the trie.
        if (bond < 0)
            return false;
        int order = molecule.getBondOrder(e);
        // Other orders stay 0 because _kekuleIndex reads masks 1 to 3 only. Both methods must form
        // the same key, or this test would disagree with addLayerFromMolecule.
        if (order >= 1 && order <= 3)
            values[bond] = order;
    }

    unsigned node = _trie.getRoot();
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
    {
        // Uses find and not add, which keeps the method const and the trie free of keys that
        // belong to no layer.
        node = _trie.find(node, (unsigned)values[e]);
        if (node == UINT_MAX)
            return false;
    }
    return true;
}

void LayeredMolecules::constructMolecule(Molecule& molecule, int layer, bool aromatize) const
{
    if (layer < 0 || layer >= layerCount)
        throw Error("constructMolecule(): there is no layer %d", layer);
    Molecule& skeleton = const_cast<Molecule&>(_skeleton);
    molecule.clone(skeleton, nullptr, nullptr, 0);
    molecule.clearXyz();

    for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
    {
        // The clone arrives with the skeleton's orders, so each bond is overwritten from the masks
        // of the requested layer, with 0 where none of masks 1 to 3 holds it. The masks are read
        // with the clone's bond numbers, which must therefore equal the skeleton's.
        int order = 0;
        for (int k = 3; k >= 1 && order == 0; k--)
            if (_bond_masks[k][e].get(layer))
                order = k;
        molecule.setBondOrder(e, order, false);
    }
    for (int v = molecule.vertexBegin(); v != molecule.vertexEnd(); v = molecule.vertexNext(v))
        molecule.setAtomCharge(v, skeleton.getAtomCharge(v));

    if (aromatize)
        molecule.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

unsigned LayeredMolecules::getHash(int layer, bool aromatized) const
{
    // The aromatic hash can be read only for layers below the end of a range already passed to
    // aromatize, as the array is not extended before that.
    return aromatized ? _hashes_aromatized[layer] : _hashes[layer];
}

// ---- batch aromatization ----

bool LayeredMolecules::aromatize(int from, int to, const AromaticityOptions& /*options*/)
{
    if (from < 0 || from > to || to > layerCount)
        throw Error("aromatize(): layers %d to %d out of 0 to %d", from, to, layerCount);
    if (from == to)
        return false;

    // The order is fixed: the pi labels read the connectivity, the ring tests read the labels, and
    // the aromatic keys need the masks left by all rings.
    _calcConnectivity(from, to);
    _calcPiLabels(from, to);

    CycleContext context = {this, from, to, false};
    // Rings are enumerated once on the shared skeleton and each is then tested in every layer of
    // the batch, instead of repeating the enumeration per layer.
    CycleEnumerator cycles(_skeleton);
    cycles.max_length = MAX_AROMATIC_CYCLE;
    cycles.context = &context;
    cycles.cb_handle_cycle = _cb_handle_cycle;
    cycles.process();

    _registerAromatizedLayers(from, to);
    // The mark moves only when the range joins the part already done. With 2 layers done, a call
    // for layers 4 to 5 leaves it at 2, so that layers 2 and 3 are still picked up by the next
    // batch.
    if (from <= _layers_aromatized && _layers_aromatized < to)
        _layers_aromatized = to;
    return context.found;
}

bool LayeredMolecules::aromatize(const AromaticityOptions& options)
{
    return aromatize(_layers_aromatized, layerCount, options);
}

void LayeredMolecules::_calcConnectivity(int from, int to)
{
    while (_connectivity.size() < _skeleton.vertexEnd())
        _connectivity.push();
    for (int v = 0; v < _connectivity.size(); v++)
        _connectivity[v].expandFill(to, 0);

    for (int e = _skeleton.edgeBegin(); e != _skeleton.edgeEnd(); e = _skeleton.edgeNext(e))
    {
        const Edge& edge = _skeleton.getEdge(e);
        for (int layer = from; layer < to; layer++)
        {
            // Each bond adds its Kekule order to both end atoms. An atom with one double and one
            // single bond in a layer gets 3 there.
            int value = 0;
            if (_bond_masks[3][e].get(layer))
                value = 3;
            else if (_bond_masks[1][e].get(layer))
                value = 1;
            else if (_bond_masks[2][e].get(layer))
                value = 2;
            _connectivity[edge.beg][layer] += value;
            _connectivity[edge.end][layer] += value;
        }
    }
}

void LayeredMolecules::_calcPiLabels(int from, int to)
{
    while (_pi_labels.size() < _skeleton.vertexEnd())
        _pi_labels.push();
    // New entries start at -1, the label that bars an atom from aromatic rings. Layers left
    // undecided below keep it.
    for (int v = 0; v < _pi_labels.size(); v++)
        _pi_labels[v].expandFill(layerCount, -1);

    POOLED_LOCAL(Dbitset, skip);
    POOLED_LOCAL(Array<int>, n_double_ring);
    POOLED_LOCAL(Array<int>, n_double_ext);
    skip.resize(layerCount);
    n_double_ring.clear_resize(layerCount);
    n_double_ext.clear_resize(layerCount);

    for (int v = _skeleton.vertexBegin(); v != _skeleton.vertexEnd(); v = _skeleton.vertexNext(v))
    {
        Array<int>& labels = _pi_labels[v];
        bool special = _skeleton.isPseudoAtom(v) || _skeleton.isRSite(v) || _skeleton.isTemplateAtom(v);
        int number = _skeleton.getAtomNumber(v);
        // These conditions do not depend on the layer, so the atom is ruled out for all layers in
        // one go.
        if (special || !_skeleton.vertexInRing(v) || !Element::canBeAromatic(number))
        {
            labels.fill(-1);
            continue;
        }

        skip.zeroFill();
        for (int layer = from; layer < to; layer++)
            n_double_ring[layer] = n_double_ext[layer] = 0;

        const Vertex& vertex = _skeleton.getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int e = vertex.neiEdge(i);
            for (int layer = from; layer < to; layer++)
            {
                // A triple bond rules the atom out in this layer, and so does a double bond
                // outside a ring, unless the atom is a five-valent nitrogen.
                if (_bond_masks[3][e].get(layer))
                    skip.set(layer);
                else if (_bond_masks[2][e].get(layer))
                {
                    if (_skeleton.getBondTopology(e) == 1)
                        n_double_ring[layer]++;
                    else if (_skeleton.isNitrogenV5(v))
                        n_double_ext[layer]++;
                    else
                        skip.set(layer);
                }
            }
        }

        int charge = _skeleton.getAtomCharge(v);
        for (int layer = from; layer < to; layer++)
        {
            if (skip.get(layer))
                continue;
            // The label is the number of pi electrons the atom gives to a ring. Double bonds
            // outside the ring are judged first: two rule the atom out, one gives 0. After that a
            // ring double bond gives 1.
            if (n_double_ext[layer] >= 2)
                labels[layer] = -1;
            else if (n_double_ext[layer] == 1)
                labels[layer] = 0;
            else if (n_double_ring[layer] >= 1)
                labels[layer] = 1;
            else
            {
                int conn = _connectivity[v][layer];
                int valence = 0, hydrogens = 0;
                // When no valence fits, the atom is treated as having no implicit hydrogens rather
                // than stopping the whole batch.
                if (!Element::calcValence(number, charge, 0, conn, valence, hydrogens, false))
                    hydrogens = 0;
                int lone_pairs = 0;
                // A vacant orbital gives no electrons, a lone pair gives two. A neutral nitrogen
                // with two single bonds gets one hydrogen, has three bonds and a lone pair, and so
                // gets label 2. With neither orbital nor pair the label stays -1.
                if (BaseMolecule::getVacantPiOrbitals(Element::group(number), 0, 0, conn + hydrogens, &lone_pairs) > 0)
                    labels[layer] = 0;
                else if (lone_pairs >= 1)
                    labels[layer] = 2;
            }
        }
    }
}

bool LayeredMolecules::_cb_handle_cycle(Graph& /*graph*/, const Array<int>& vertices, const Array<int>& /*edges*/,
                                        void* context)
{
    CycleContext& c = *static_cast<CycleContext*>(context);
    if (c.self->_handleCycle(c.from, c.to, vertices))
        c.found = true;
    // Returns true whether or not the ring was aromatic; the outcome travels through found alone.
    return true;
}

bool LayeredMolecules::_handleCycle(int from, int to, const Array<int>& cycle)
{
    POOLED_LOCAL(Dbitset, satisfies_rule);
    // Bits are absolute layer numbers, hence the length to and not to - from.
    satisfies_rule.resize(to);
    satisfies_rule.zeroFill();
    for (int layer = from; layer < to; layer++)
        if (_isCycleAromaticInLayer(cycle.ptr(), cycle.size(), layer))
            satisfies_rule.set(layer);
    if (satisfies_rule.isEmpty())
        return false;
    // This writes only the aromatic masks, which the ring test does not read. Rings can therefore
    // come in any order without affecting one another.
    _aromatizeCycle(cycle, satisfies_rule);
    return true;
}

// Hueckel: no atom without a label, and 4n + 2 electrons.
bool LayeredMolecules::_isCycleAromaticInLayer(const int* cycle, int size, int layer) const
{
    int sum = 0;
    for (int i = 0; i < size; i++)
    {
        int label = _pi_labels[cycle[i]][layer];
        if (label == -1)
            return false;
        sum += label;
    }
    // Six atoms of label 1 give 6, and (6 - 2) % 4 is 0, so the ring passes; four give 4 and fail.
    // A sum of 0 leaves -2 and fails as well.
    return (sum - 2) % 4 == 0;
}

void LayeredMolecules::_aromatizeCycle(const Array<int>& cycle, const Dbitset& layers)
{
    for (int i = 0; i < cycle.size(); i++)
    {
        const Vertex& vertex = _skeleton.getVertex(cycle[i]);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            Dbitset& aromatic = _bond_masks[4][vertex.neiEdge(j)];
            for (int layer = layers.nextSetBit(0); layer != -1; layer = layers.nextSetBit(layer + 1))
                aromatic.set(layer);
        }
    }
}

void LayeredMolecules::_registerAromatizedLayers(int from, int to)
{
    _hashes_aromatized.expandFill(to, 0);
    for (int layer = from; layer < to; layer++)
    {
        unsigned node = _trie.getRoot();
        bool is_new;
        bool has_aromatic = false;
        for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
        {
            // Aromatic bonds are written as 4 whatever their Kekule order, so two layers that
            // differ only in how an aromatic ring is drawn get the same bond part of the key.
            unsigned value = _bond_masks[4][e].get(layer) ? 4u : (unsigned)_kekuleIndex(e, layer);
            has_aromatic = has_aromatic || value == 4;
            node = _trie.add(node, value, is_new);
        }
        if (has_aromatic)
            for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
            {
                // The labels follow the bonds in the key and set apart layers with equal bonds but
                // different electron counts. A label of -1 is stored as 0, since next has no slot
                // for negative values.
                int label = _pi_labels[v][layer];
                node = _trie.add(node, label == -1 ? 0u : (unsigned)label, is_new);
            }
        _hashes_aromatized[layer] = has_aromatic ? node : 0;
    }
}

// ---- the molecule interface ----

void LayeredMolecules::clear()
{
    BaseMolecule::clear();
}

BaseMolecule* LayeredMolecules::neu()
{
    throw Error("neu method is not implemented in LayeredMolecules class");
}

int LayeredMolecules::getAtomNumber(int idx)
{
    return _skeleton.getAtomNumber(idx);
}

int LayeredMolecules::getAtomCharge(int idx)
{
    return _skeleton.getAtomCharge(idx);
}

int LayeredMolecules::getAtomIsotope(int idx)
{
    return _skeleton.getAtomIsotope(idx);
}

int LayeredMolecules::getAtomRadical(int idx)
{
    return _skeleton.getAtomRadical(idx);
}

int LayeredMolecules::getAtomAromaticity(int /*idx*/)
{
    // A constant that says nothing about the atom: aromaticity is held per layer in mask 4.
    return 1;
}

int LayeredMolecules::getExplicitValence(int idx)
{
    return _skeleton.getExplicitValence(idx);
}

int LayeredMolecules::getAtomValence(int idx)
{
    return _skeleton.getAtomValence(idx);
}

int LayeredMolecules::getAtomSubstCount(int idx)
{
    return _skeleton.getAtomSubstCount(idx);
}

int LayeredMolecules::getAtomRingBondsCount(int idx)
{
    return _skeleton.getAtomRingBondsCount(idx);
}

int LayeredMolecules::getAtomConnectivity(int /*idx*/)
{
    // Also a constant; the per-layer sums are in _connectivity.
    return 0;
}

int LayeredMolecules::getAtomMaxH(int idx)
{
    // Ends in the exception of getAtomTotalH, as getAtomMinH does, because the hydrogen count of a
    // mobile position varies between layers.
    return getAtomTotalH(idx);
}

int LayeredMolecules::getAtomMinH(int idx)
{
    return getAtomTotalH(idx);
}

int LayeredMolecules::getAtomTotalH(int /*idx*/)
{
    throw Error("getAtomTotalH method has no sense for LayeredMolecules");
}

bool LayeredMolecules::isPseudoAtom(int idx)
{
    return _skeleton.isPseudoAtom(idx);
}

const char* LayeredMolecules::getPseudoAtom(int idx)
{
    return _skeleton.getPseudoAtom(idx);
}

bool LayeredMolecules::isTemplateAtom(int idx)
{
    return _skeleton.isTemplateAtom(idx);
}

const char* LayeredMolecules::getTemplateAtom(int idx)
{
    return _skeleton.getTemplateAtom(idx);
}

int LayeredMolecules::getTemplateAtomSeqid(int idx)
{
    return _skeleton.getTemplateAtomSeqid(idx);
}

const char* LayeredMolecules::getTemplateAtomClass(int idx)
{
    return _skeleton.getTemplateAtomClass(idx);
}

int LayeredMolecules::getTemplateAtomDisplayOption(int idx)
{
    return _skeleton.getTemplateAtomDisplayOption(idx);
}

bool LayeredMolecules::isRSite(int idx)
{
    return _skeleton.isRSite(idx);
}

unsigned int LayeredMolecules::getRSiteBits(int idx)
{
    return _skeleton.getRSiteBits(idx);
}

void LayeredMolecules::allowRGroupOnRSite(int /*atom_idx*/, int /*rg_idx*/)
{
    throw Error("allowRGroupOnRSite method is not implemented in LayeredMolecules class");
}

bool LayeredMolecules::isSaturatedAtom(int /*idx*/)
{
    throw Error("isSaturatedAtom method is not implemented in LayeredMolecules class");
}

int LayeredMolecules::getBondOrder(int /*idx*/)
{
    // A bond has one order per layer, so callers must ask getBondMask or rebuild a layer with
    // constructMolecule.
    throw Error("getBondOrder method has no sense for LayeredMolecules");
}

int LayeredMolecules::getBondTopology(int /*idx*/)
{
    throw Error("getBondTopology method is not implemented in LayeredMolecules class");
}

bool LayeredMolecules::atomNumberBelongs(int idx, const int* numbers, int count)
{
    return _skeleton.atomNumberBelongs(idx, numbers, count);
}

bool LayeredMolecules::possibleAtomNumber(int idx, int number)
{
    return _skeleton.possibleAtomNumber(idx, number);
}

bool LayeredMolecules::possibleAtomNumberAndCharge(int idx, int number, int charge)
{
    return _skeleton.possibleAtomNumberAndCharge(idx, number, charge);
}

bool LayeredMolecules::possibleAtomNumberAndIsotope(int idx, int number, int isotope)
{
    return _skeleton.possibleAtomNumberAndIsotope(idx, number, isotope);
}

bool LayeredMolecules::possibleAtomIsotope(int idx, int isotope)
{
    return _skeleton.possibleAtomIsotope(idx, isotope);
}

bool LayeredMolecules::possibleAtomCharge(int idx, int charge)
{
    return _skeleton.possibleAtomCharge(idx, charge);
}

void LayeredMolecules::getAtomDescription(int idx, Array<char>& description)
{
    _skeleton.getAtomDescription(idx, description);
}

void LayeredMolecules::getBondDescription(int /*idx*/, Array<char>& /*description*/)
{
    throw Error("getBondDescription method is not implemented in LayeredMolecules class");
}

bool LayeredMolecules::possibleBondOrder(int /*idx*/, int /*order*/)
{
    throw Error("possibleBondOrder method has no sense for LayeredMolecules");
}

bool LayeredMolecules::bondStereoCare(int /*idx*/)
{
    throw Error("bondStereoCare method is not implemented in LayeredMolecules class");
}

bool LayeredMolecules::dearomatize(const AromaticityOptions& options)
{
    return _skeleton.dearomatize(options);
}

void LayeredMolecules::_mergeWithSubmolecule(BaseMolecule& /*mol*/, const Array<int>& /*vertices*/, const Array<int>* /*edges*/,
                                             const Array<int>& /*mapping*/, int /*skip_flags*/)
{
    throw Error("_mergeWithSubmolecule method is not implemented in LayeredMolecules class");
}

} // namespace tarvic
