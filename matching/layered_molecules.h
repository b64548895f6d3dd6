// LayeredMolecules: many tautomeric forms (layers) of one molecule over one
// shared skeleton, with per-bond bitsets over the layers for each bond
// order, mobile-hydrogen positions, batch aromatization of new layers and a
// trie of layer keys that refuses a layer already present.
#pragma once

#include <climits>

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/d_bitset.h"
#include "base/obj_array.h"
#include "base/pool.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule.h"

namespace tarvic
{

// The skeleton holds the atoms and the union of the layers' bonds; its own
// orders are those of layer 0 (a bond brought by a later layer has order 0
// there). The molecule's graph is a copy of the skeleton's, with the same
// atom and bond numbers. Bond orders of a layer are read from the masks:
// index 0 no order, 1 single, 2 double, 3 triple, 4 aromatic (set on top of
// the Kekule order by aromatization).
class LayeredMolecules : public BaseMolecule
{
public:
    // The source must be a plain Molecule.
    explicit LayeredMolecules(BaseMolecule& molecule);
    ~LayeredMolecules() override;

    // Layers are numbered 0 to layerCount - 1.
    int layerCount;

    // Rebuilds a layer as a molecule with Kekule orders (the aromatic flags
    // are not used), optionally aromatized by the molecule model.
    void constructMolecule(Molecule& molecule, int layer, bool aromatize) const;

    const Dbitset& getBondMask(int bond, int order) const;
    bool isMobilePosition(int atom) const;
    void setMobilePosition(int atom, bool value);
    const Dbitset& getMobilePositionOccupiedMask(int atom) const;
    // value true ORs the layers in, false clears them.
    void setMobilePositionOccupiedMask(int atom, const Dbitset& mask, bool value);

    // One new layer per layer of the mask: single and double bonds of the
    // path swapped, the hydrogen moved from beg to end (forward) or from end
    // to beg. False when the last source layer gave a layer already present
    // (which is then dropped); true for an empty mask.
    bool addLayersWithInvertedPath(const Dbitset& mask, const Array<int>& path, int beg, int end, bool forward);
    // A layer with the bond orders of a molecule whose atoms map onto this
    // one (mapping: per atom here the molecule's atom or -1); bonds missing
    // from the skeleton are added. False when the layer is present already.
    bool addLayerFromMolecule(Molecule& molecule, Array<int>& mapping);
    // True when addLayerFromMolecule would leave everything as it is: every
    // bond of the molecule between mapped atoms is a bond here and the layer
    // is present already. Changes nothing.
    bool hasLayerFromMolecule(Molecule& molecule, const Array<int>& mapping) const;
    // Aromatizes layers [from, to); true when some cycle was aromatic in
    // some of them. The options are not consulted.
    bool aromatize(int from, int to, const AromaticityOptions& options);
    // The trie node ending the layer's Kekule key, or its aromatic key (0
    // for a layer without aromatic bonds).
    unsigned getHash(int layer, bool aromatized) const;

    // ---- BaseMolecule ----

    void clear() override;
    BaseMolecule* neu() override;

    int getAtomNumber(int idx) override;
    int getAtomCharge(int idx) override;
    int getAtomIsotope(int idx) override;
    int getAtomRadical(int idx) override;
    int getAtomAromaticity(int idx) override;
    int getExplicitValence(int idx) override;
    int getAtomValence(int idx) override;
    int getAtomSubstCount(int idx) override;
    int getAtomRingBondsCount(int idx) override;
    int getAtomConnectivity(int idx) override;
    int getAtomMaxH(int idx) override;
    int getAtomMinH(int idx) override;
    int getAtomTotalH(int idx) override;

    bool isPseudoAtom(int idx) override;
    const char* getPseudoAtom(int idx) override;
    bool isTemplateAtom(int idx) override;
    const char* getTemplateAtom(int idx) override;
    int getTemplateAtomSeqid(int idx) override;
    const char* getTemplateAtomClass(int idx) override;
    int getTemplateAtomDisplayOption(int idx) override;
    bool isRSite(int idx) override;
    unsigned int getRSiteBits(int idx) override;
    void allowRGroupOnRSite(int atom_idx, int rg_idx) override;
    bool isSaturatedAtom(int idx) override;

    int getBondOrder(int idx) override;
    int getBondTopology(int idx) override;

    bool atomNumberBelongs(int idx, const int* numbers, int count) override;
    bool possibleAtomNumber(int idx, int number) override;
    bool possibleAtomNumberAndCharge(int idx, int number, int charge) override;
    bool possibleAtomNumberAndIsotope(int idx, int number, int isotope) override;
    bool possibleAtomIsotope(int idx, int isotope) override;
    bool possibleAtomCharge(int idx, int charge) override;
    void getAtomDescription(int idx, Array<char>& description) override;
    void getBondDescription(int idx, Array<char>& description) override;
    bool possibleBondOrder(int idx, int order) override;
    bool bondStereoCare(int idx) override;

    // Aromatizes the layers added since the last batch.
    bool aromatize(const AromaticityOptions& options) override;
    bool dearomatize(const AromaticityOptions& options) override;

    // A node of the key trie: the next node for each key value 0-4, or
    // UINT_MAX for none.
    struct TrieNode
    {
        TrieNode();
        unsigned next[5];
    };

    // Nodes live in a pool and are never removed; the root is node 0.
    class Trie
    {
    public:
        Trie();
        unsigned getRoot() const;
        // The child of node for value, created (is_new true) when missing.
        unsigned add(unsigned node, unsigned value, bool& is_new);
        // The child of node for value, or UINT_MAX when missing.
        unsigned find(unsigned node, unsigned value) const;

    private:
        AutoPtr<ObjPool<TrieNode>> _nodes;
    };

protected:
    void _mergeWithSubmolecule(BaseMolecule& mol, const Array<int>& vertices, const Array<int>* edges,
                               const Array<int>& mapping, int skip_flags) override;

private:
    LayeredMolecules(const LayeredMolecules&) = delete;
    LayeredMolecules& operator=(const LayeredMolecules&) = delete;

    // Kekule order index of a bond in a layer: 1, 2 or 3 by the first mask
    // holding the layer, else 0.
    int _kekuleIndex(int bond, int layer) const;
    void _addBondMasks(int size);
    void _resizeLayers(int count);
    void _calcConnectivity(int from, int to);
    void _calcPiLabels(int from, int to);
    static bool _cb_handle_cycle(Graph& graph, const Array<int>& vertices, const Array<int>& edges, void* context);
    bool _handleCycle(int from, int to, const Array<int>& cycle);
    bool _isCycleAromaticInLayer(const int* cycle, int size, int layer) const;
    void _aromatizeCycle(const Array<int>& cycle, const Dbitset& layers);
    void _registerAromatizedLayers(int from, int to);

    Molecule _skeleton;
    ObjArray<Dbitset> _bond_masks[5];
    Array<bool> _mobile_positions;
    ObjArray<Dbitset> _mobile_positions_occupied;
    ObjArray<Array<int>> _pi_labels;
    ObjArray<Array<int>> _connectivity;
    int _layers_aromatized;
    Trie _trie;
    Array<unsigned> _hashes;
    Array<unsigned> _hashes_aromatized;
};

} // namespace tarvic
