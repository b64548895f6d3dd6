// PatternLayoutFinder: the library of drawn ring skeletons (cages, spheres,
// bridged polycycles, crown ethers, a large conjugated ring) that a
// biconnected component of the smart layout takes whole when it is one.
#pragma once

#include "molecule/query_molecule.h"
#include "layout/molecule_layout_graph_smart.h"

namespace tarvic
{

class Graph;

// One loaded template: its molfile as a query molecule and a layout graph
// made on it, holding the drawing and the total Morgan code.
struct PatternLayoutSmart
{
    QueryMolecule template_molecule;
    MoleculeLayoutGraphSmart template_graph;
};

class PatternLayoutFinder
{
public:
    PatternLayoutFinder() = delete;

    // When the component is one of the templates (same total Morgan code,
    // vertex and edge counts, then an embedding whose atoms and bonds match
    // the template's), gives it the template's drawing, with the template's
    // atom at the component's first vertex index at (0, 0), types 5 on every
    // vertex and edge, and its first vertex set; true then. Always
    // recomputes the component's Morgan codes.
    static bool tryToFindPattern(MoleculeLayoutGraphSmart& layout_graph);

    // Loads the library once per process; callers see it only complete.
    static void _initPatterns();
    // The loaded library (empty before the first load).
    static int _patternCount();
    static const PatternLayoutSmart& _pattern(int i);

    // Atom and bond tests of the embedding search: the template's query
    // constraints against the molecule atom or bond behind the layout graph's
    // vertex or edge.
    static bool _matchPatternAtom(Graph& subgraph, Graph& supergraph, const int* core_sub, int sub_idx, int super_idx,
                                  void* userdata);
    static bool _matchPatternBond(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* userdata);
};

} // namespace tarvic
