// MaxCommonSubmolecule: the maximum common subgraph search of two molecules
// in which only atoms and bonds the exact comparison accepts may pair; the
// condition flags come from the user data (an int, ELE when null).
#pragma once

#include "graph/max_common_subgraph.h"

namespace tarvic
{

class BaseMolecule;
class Graph;

class MaxCommonSubmolecule : public MaxCommonSubgraph
{
public:
    MaxCommonSubmolecule(BaseMolecule& mol1, BaseMolecule& mol2);

    static bool matchBonds(Graph& g1, Graph& g2, int e1, int e2, void* userdata);
    static bool matchAtoms(Graph& g1, Graph& g2, const int* core, int v1, int v2, void* userdata);
};

} // namespace tarvic
