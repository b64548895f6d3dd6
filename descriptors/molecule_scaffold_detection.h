// MoleculeScaffoldDetection: the common scaffold of a set of molecules, the
// graph-level scaffold search run over molecule comparisons and a basket of
// candidate query molecules (element and bond-order constraints only).
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/ptr_array.h"
#include "graph/scaffold_detection.h"

namespace tarvic
{

class BaseMolecule;
class Molecule;
class QueryMolecule;

// The progress callback (cb_progress, progress_userdata) and the iteration
// limit (max_iteration) of the underlying search are its settings. The set
// and the candidates are held through pointers: a molecule's stereo holders
// point to their owner, so molecules must never move in memory while the
// basket grows or is sorted.
class MoleculeScaffoldDetection : public ScaffoldDetection
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Molecule Scaffold detection");

    class MoleculeBasket : public ScaffoldDetection::GraphBasket
    {
    public:
        TARVIC_DECLARE_ERROR(Error, Exception, "Mol basket");

        MoleculeBasket();
        ~MoleculeBasket() override;

        // Orders the set, fills the basket array with `count` empty
        // candidates and makes slot 0 the candidate form of the set molecule
        // with the fewest bonds.
        void initBasket(PtrArray<Molecule>* set, PtrArray<QueryMolecule>* basket, int count);

        // Takes the lowest free slot out of the free set (growing the basket
        // by 100 slots when none is free) and returns its molecule.
        BaseMolecule& pickOutNextMolecule();

        Graph& getGraph(int index) const override;
        Graph& pickOutNextGraph() override;
        // Sorts the basket array best first and drops its empty candidates.
        int getMaxGraphIndex() override;
        void addToNextEmptySpot(Graph& graph, Array<int>& atoms, Array<int>& bonds) override;
        Graph& getGraphFromSet(int index) override;

        // The final sort's comparison, with the basket's userdata; when null
        // _compareRingsCount sorts.
        int (*cb_compare_molecules)(BaseMolecule& a, BaseMolecule& b, void* userdata);

    protected:
        void _sortGraphsInSet() override;

        // More rings (bonds minus atoms) first, then more bonds first;
        // molecules without bonds by bond count alone.
        static int _compareRingsCount(BaseMolecule& a, BaseMolecule& b, void* userdata);
        // Ascending bond count of two set molecules given by set index.
        static int _compareEdgeCount(int& a, int& b, void* set);

        PtrArray<Molecule>* _inputSet;
        PtrArray<QueryMolecule>* _candidateArray;
    };

    // The set is the caller's and must stay unchanged during a search.
    explicit MoleculeScaffoldDetection(PtrArray<Molecule>* set);

    // The scaffold by exact, respectively approximate, maximum common
    // subgraphs; a failed search leaves the scaffold as it was.
    void searchExactScaffold(QueryMolecule& scaffold);
    void searchApproximateScaffold(QueryMolecule& scaffold);

    static bool matchBonds(Graph& g1, Graph& g2, int i, int j, void* userdata);
    static bool matchAtoms(Graph& g1, Graph& g2, const int* core, int i, int j, void* userdata);

    // The candidate form of a whole molecule, and of the listed atoms and
    // bonds of one (every bond's ends must be listed atoms).
    static void clone(QueryMolecule& query, Molecule& molecule);
    static void makeEdgeSubmolecule(QueryMolecule& query, Molecule& molecule, Array<int>& atoms, Array<int>& bonds);

    PtrArray<Molecule>* inputSet;
    // When set, receives every surviving candidate, best first; when null a
    // search works in a scratch array.
    PtrArray<QueryMolecule>* scaffoldArray;

protected:
    void _searchScaffold(QueryMolecule& scaffold, bool approximate);
};

} // namespace tarvic
