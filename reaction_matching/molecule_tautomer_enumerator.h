// TautomerEnumerator: the tautomers of one molecule, built step by step as
// layers of a LayeredMolecules and handed out through position numbers, as
// built (n >= 1: layer n - 1) or aromatized (n <= -1: layer -n - 1, each
// distinct aromatized form once).
#pragma once

#include "base/array.h"
#include "base/d_bitset.h"
#include "base/exception.h"
#include "base/obj_array.h"
#include "base/ptr_array.h"
#include "base/red_black_tree.h"
#include "graph/graph.h"
#include "matching/layered_molecules.h"
#include "matching/molecule_tautomer.h"

namespace tarvic
{

class Molecule;
class QueryReaction;
class ReactionProductEnumerator;

class TautomerEnumerator
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "tautomer enumerator");

    // Method INCHI moves the mobile hydrogens the molecule's InChI names
    // along alternating paths; any other method applies the rule table with
    // the reaction product enumerator, layer by layer and rule by rule.
    // Aromatic bonds are kekulized first (a ring the model does not take as
    // aromatic included); a molecule whose aromatic bonds have no Kekule
    // form is refused with an error.
    TautomerEnumerator(Molecule& molecule, TautomerMethod method);
    ~TautomerEnumerator();

    // Steps until one finds nothing new; then aromatizes when asked.
    void enumerateAll(bool aromatize);
    // One step; true when it found nothing new.
    bool enumerateLazy();
    // Aromatizes the layers not aromatized yet.
    bool aromatize();

    int layerCount() const;

    // Start positions: both empty the set of aromatized forms handed out.
    int beginNotAromatized();
    int beginAromatized();
    bool isValid(int n);
    int next(int n);

    // n >= 1 layer n - 1 as built, n <= -1 layer -n - 1 aromatized; 0 leaves
    // the molecule as it is.
    void constructMolecule(Molecule& molecule, int n) const;
    void constructMolecule(Molecule& molecule, int layer, bool aromatized) const;

    LayeredMolecules& layered();

    // Product check of the rule method: atoms left with one aromatic bond get
    // its order from their fragment atom's valence, atoms with two get single
    // bonds where the valence asks for it, and atoms without aromatic bonds
    // must fit their valence with the implicit hydrogens of their fragment
    // atom; false drops the product.
    static bool refine_proc(const Molecule& fragments, Molecule& product, Array<int>& mapping, void* context);
    // Adds a product as a layer of the LayeredMolecules given as context,
    // unless the layer is present already.
    static void product_proc(Molecule& product, Array<int>& monomers, Array<int>& mapping, void* context);

    // The rule method's reaction SMARTS, each beside its reverse.
    static const int RULE_COUNT = 34;
    static const char* const RULES[RULE_COUNT];

    // Walk state of a path from a mobile position.
    struct Breadcrumps
    {
        Dbitset _forward_layers;
        Dbitset _backward_layers;
        ObjArray<Dbitset> _forward_saved;
        ObjArray<Dbitset> _backward_saved;
        Array<int> _path_atoms;
        Array<int> _path_bonds;
    };

    static bool matchVertex(Graph& subgraph, Graph& supergraph, const int* core_sub, int sub_idx, int super_idx,
                            void* userdata);
    static bool matchEdge(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static void edgeAdd(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static void vertexAdd(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
    static void vertexRemove(Graph& subgraph, int sub_idx, void* userdata);

private:
    friend class TautomerEnumeratorTestPeer;

    TautomerEnumerator(const TautomerEnumerator&) = delete;
    TautomerEnumerator& operator=(const TautomerEnumerator&) = delete;

    void _markMobilePositions(Molecule& molecule);
    bool _performProcedure();
    bool _performInchiProcedure();
    // Applies rules from _rule_layer and _rule_index on until one adds a
    // layer; true when none did.
    bool _performRuleProcedure();
    ReactionProductEnumerator& _ruleRun(int index, QueryReaction& rule);
    // Rules read from the table so far in the process (each once).
    static int _rulesParsed();
    bool _aromatize(int from, int to);
    // Aromatizes the layers from _aromatized_count to the end.
    void _aromatizeNew();
    // The key of a layer's aromatized form: the aromatic key, or the Kekule
    // key of a layer that has no aromatic bond.
    unsigned _aromatizedKey(int layer) const;
    bool _unseenAromatized(int layer);

    Graph _chain;
    LayeredMolecules _layered;
    bool _by_inchi;
    int _rule_layer;
    int _rule_index;
    bool _exhausted;
    int _aromatized_count;
    RedBlackSet<unsigned int> _seen_hashes;
    // Per rule, the product enumerator its runs share (made on the rule's
    // first run): the rule does not change, so its templates are prepared
    // once for all layers.
    PtrArray<ReactionProductEnumerator> _rule_runs;
};

} // namespace tarvic
