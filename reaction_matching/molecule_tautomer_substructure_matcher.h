// MoleculeTautomerSubstructureMatcher: a query searched as a substructure of
// any tautomer of a target. One embedding search runs over the target's
// tautomer layers and narrows, bond by bond, the set of layers in which the
// partial embedding holds; when a pass over the layers finds nothing, one
// more tautomer step is made and only the new layers are searched.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/d_bitset.h"
#include "base/exception.h"
#include "base/obj.h"
#include "base/obj_array.h"
#include "base/ptr_array.h"
#include "graph/embedding_enumerator.h"
#include "graph/graph_embeddings_storage.h"
#include "molecule/query_molecule.h"
#include "reaction_matching/molecule_tautomer_enumerator.h"

namespace tarvic
{

class BaseMolecule;
class Molecule;
class QueryMolecule;

class MoleculeTautomerSubstructureMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule tautomer substructure matcher");

    // The target must be a plain Molecule; it is borrowed for the matcher's
    // life.
    MoleculeTautomerSubstructureMatcher(BaseMolecule& target, TautomerMethod method);
    ~MoleculeTautomerSubstructureMatcher();

    // Store each embedding and skip one whose atom set was stored before.
    bool keep_distinct_embeddings;
    // The distinctness test also compares bond sets.
    bool distinct_by_bonds;
    // Store each embedding with its bonds and its mapping.
    bool store_embeddings;

    // Resets the search, the stored embeddings and their masks.
    void setQuery(QueryMolecule& query);
    bool find();
    bool findNext();

    // Query atom -> layered atom, and layered atom -> query atom, of the
    // current embedding.
    int* getQueryMapping();
    int* getTargetMapping();

    const GraphEmbeddingsStorage& getEmbeddingsStorage() const;
    // The layers in which stored embedding i holds.
    const Dbitset& getMask(int i) const;
    // The tautomer of the first layer at or after from in mask i, aromatized
    // when the target is.
    void getTautomerFound(Molecule& molecule, int i, int from) const;

    struct SubstructureSearchBreadcrumps
    {
        Dbitset _layers;
        ObjArray<Dbitset> _saved_layers;
        // Per entry of _saved_layers: the query atom whose bond narrowed it,
        // so a withdrawn atom that closed a ring undoes all its bonds.
        Array<int> _saved_owners;
        // The query atom of the candidate pair being tested.
        int _adding;
        // The mask of the bond pair under test.
        Dbitset _scratch;
        // For a candidate atom whose constraints read hydrogens,
        // connectivity or aromaticity: the layers where they hold, which
        // narrow _layers with the atom's bonds, or by themselves when the
        // atom brings none.
        bool _atom_narrows;
        Dbitset _atom_layers;
        MoleculeTautomerSubstructureMatcher* _owner;
    };

    int _embedding_common(int* query_core, int* target_core, Dbitset& layers);
    void _createEmbeddingsStorage();

    static bool _matchAtomsHyper(Graph& subgraph, Graph& supergraph, const int* core_sub, int sub_idx, int super_idx,
                                 void* userdata);
    static bool _matchBondsSubHyper(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static void _edgeAddHyper(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static void _vertexAddHyper(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static void _vertexRemoveHyper(Graph& subgraph, int sub_idx, void* userdata);
    static int _preliminaryEmbeddingHyper(Graph& subgraph, Graph& supergraph, int* core_sub, int* core_super,
                                          void* userdata);
    bool _matchAtoms(int query_atom, int layered_atom);

private:
    MoleculeTautomerSubstructureMatcher(const MoleculeTautomerSubstructureMatcher&) = delete;
    MoleculeTautomerSubstructureMatcher& operator=(const MoleculeTautomerSubstructureMatcher&) = delete;

    // The layers of the bond's orders that the query bond accepts.
    void _bondMask(int query_bond, int layered_bond, Dbitset& mask);
    // Searches the next tautomer step's layers; false when the step found
    // nothing new.
    bool _nextPass();
    void _resetLayers();
    // Whether the query atom's constraints hold on the layered atom, with
    // the layers where they do when they read layer-dependent values.
    bool _matchAtomConstraints(int query_atom, int layered_atom);
    // The query atom's tree with its layer-dependent leaves decided for one
    // set of values; made once per set.
    QueryMolecule::Atom& _decidedTree(int query_atom, int total_h, int connectivity, int aromaticity);
    // Per atom of a layer as its molecule has them: total and implicit
    // hydrogens (-1 where they cannot be counted) and aromaticity (1
    // aromatic, 2 aliphatic) of its aromatized form. The layered bond masks
    // are not used for atoms: they also mark the bonds that leave an
    // aromatic ring, which would make its substituents aromatic.
    struct _LayerAtoms
    {
        Array<int> total_h;
        Array<int> implicit_h;
        Array<char> aromaticity;
    };
    const _LayerAtoms& _layerAtoms(int layer);

    // A query atom's tree with its hydrogen, connectivity and aromaticity
    // leaves replaced by their answers for one set of values.
    struct _DecidedTree
    {
        int query_atom;
        int total_h;
        int connectivity;
        int aromaticity;
        AutoPtr<QueryMolecule::Atom> tree;
    };

    QueryMolecule* _query;
    BaseMolecule& _target;
    TautomerEnumerator _tautomers;
    Obj<EmbeddingEnumerator> _embedder;
    Obj<GraphEmbeddingsStorage> _storage;
    ObjArray<Dbitset> _layer_masks;
    SubstructureSearchBreadcrumps _search_state;
    bool _target_aromatic;
    int _first_layer;
    int _end_layer;
    // Layered atom -> target atom.
    Array<int> _target_atoms;
    // Per query atom: its constraints read hydrogens, connectivity or
    // aromaticity, which differ from layer to layer.
    Array<char> _layer_dependent;
    PtrArray<_DecidedTree> _decided_trees;
    // Per layer, filled when first asked for.
    PtrArray<_LayerAtoms> _layer_atoms;
};

} // namespace tarvic
