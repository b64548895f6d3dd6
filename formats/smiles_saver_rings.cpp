// SmilesSaver: the ring-closure numbers a walk keeps in use at once, and the
// second walk that closes rings before it moves on, for the molecules whose
// first walk would need more numbers than the text has.
#include <algorithm>

#include "base/reusable_variables_pool.h"
#include "formats/smiles_saver.h"
#include "graph/biconnected_decomposer.h"
#include "graph/dfs_walk.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

namespace
{

// The numbers 1 to 99, written as one digit or as "%nn".
const int RING_NUMBERS = 99;

struct WalkKey
{
    int component; // position of the connected component's root
    int depth;     // biconnected components between the root and the atom
    int distance;  // bonds from the root
    int rank;      // the first walk's rank, or the atom index

    bool operator<(const WalkKey& other) const
    {
        if (component != other.component)
            return component < other.component;
        if (depth != other.depth)
            return depth < other.depth;
        if (distance != other.distance)
            return distance < other.distance;
        return rank < other.rank;
    }
};

} // namespace

// Each ring holds a number from its opening to its closing, an attachment
// point one to the end of the text.
int SmilesSaver::_maxOpenRings(DfsWalk& walk)
{
    BaseMolecule& mol = *_bmol;
    const Array<DfsWalk::SeqElem>& seq = walk.getSequence();
    int open = 0;
    int most = 0;
    for (int i = 0; i < seq.size(); i++)
    {
        int e = seq[i].parent_edge;
        if (e >= 0 && walk.isClosure(e))
        {
            open--;
            continue;
        }
        int v = seq[i].vertex;
        open += walk.numOpenings(v);
        for (int order = 1; order <= mol.attachmentPointCount(); order++)
            for (int j = 0; mol.getAttachmentPoint(order, j) != -1; j++)
                if (mol.getAttachmentPoint(order, j) == v)
                    open++;
        most = std::max(most, open);
    }
    return most;
}

// Ranks under which each component keeps the root the first walk gave it
// and an atom of the biconnected component the walk is in comes before
// those beyond it (a ring is finished before the walk leaves it through a
// bond or an atom of another ring), then nearer atoms before farther ones,
// then the first walk's order.
void SmilesSaver::_ringClosingRanks(const DfsWalk& first, Array<int>& ranks)
{
    BaseMolecule& mol = *_bmol;
    int n = mol.vertexEnd();
    const Array<DfsWalk::SeqElem>& seq = first.getSequence();

    // Component and distance by breadth-first search from each root.
    POOLED_LOCAL(Array<int>, component);
    component.clear_resize(n);
    component.fffill();
    POOLED_LOCAL(Array<int>, distance);
    distance.clear_resize(n);
    distance.zerofill();
    POOLED_LOCAL(Array<int>, queue);
    int roots = 0;
    for (int i = 0; i < seq.size(); i++)
    {
        if (seq[i].parent_vertex >= 0)
            continue;
        int head = queue.size();
        queue.push(seq[i].vertex);
        component[seq[i].vertex] = roots++;
        for (; head < queue.size(); head++)
        {
            int v = queue[head];
            const Vertex& vertex = mol.getVertex(v);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            {
                int u = vertex.neiVertex(k);
                if (_ignored_vertices[u] != 0 || component[u] >= 0)
                    continue;
                component[u] = component[v];
                distance[u] = distance[v] + 1;
                queue.push(u);
            }
        }
    }

    // The blocks of each vertex (a run of block_of from first_block[v]).
    BiconnectedDecomposer decomposer(mol);
    int blocks = decomposer.decompose();
    POOLED_LOCAL(Array<int>, first_block);
    first_block.clear_resize(n + 1);
    first_block.zerofill();
    POOLED_LOCAL(Array<int>, vertices);
    for (int b = 0; b < blocks; b++)
    {
        decomposer.getComponentVertices(b, vertices);
        for (int i = 0; i < vertices.size(); i++)
            first_block[vertices[i] + 1]++;
    }
    for (int v = 0; v < n; v++)
        first_block[v + 1] += first_block[v];
    POOLED_LOCAL(Array<int>, block_of);
    block_of.clear_resize(first_block[n]);
    POOLED_LOCAL(Array<int>, filled);
    filled.copy(first_block);
    for (int b = 0; b < blocks; b++)
    {
        decomposer.getComponentVertices(b, vertices);
        for (int i = 0; i < vertices.size(); i++)
            block_of[filled[vertices[i]]++] = b;
    }

    // Depths by breadth-first search over the blocks from each root's.
    POOLED_LOCAL(Array<int>, depth);
    depth.clear_resize(n);
    depth.fffill();
    POOLED_LOCAL(Array<int>, block_depth);
    block_depth.clear_resize(blocks > 0 ? blocks : 1);
    block_depth.fffill();
    POOLED_LOCAL(Array<int>, block_queue);
    for (int i = 0; i < seq.size(); i++)
    {
        if (seq[i].parent_vertex >= 0)
            continue;
        int head = block_queue.size();
        int root = seq[i].vertex;
        depth[root] = 0;
        for (int k = first_block[root]; k < first_block[root + 1]; k++)
            if (block_depth[block_of[k]] < 0)
            {
                block_depth[block_of[k]] = 0;
                block_queue.push(block_of[k]);
            }
        for (; head < block_queue.size(); head++)
        {
            int b = block_queue[head];
            decomposer.getComponentVertices(b, vertices);
            for (int i2 = 0; i2 < vertices.size(); i2++)
            {
                int v = vertices[i2];
                if (depth[v] >= 0)
                    continue;
                depth[v] = block_depth[b];
                for (int k = first_block[v]; k < first_block[v + 1]; k++)
                    if (block_depth[block_of[k]] < 0)
                    {
                        block_depth[block_of[k]] = block_depth[b] + 1;
                        block_queue.push(block_of[k]);
                    }
            }
        }
    }

    POOLED_LOCAL(Array<WalkKey>, keys);
    keys.clear_resize(n);
    POOLED_LOCAL(Array<int>, order);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        keys[v] = WalkKey{component[v] >= 0 ? component[v] : roots, depth[v] >= 0 ? depth[v] : 0, distance[v],
                          vertex_ranks != nullptr ? vertex_ranks[v] : v};
        order.push(v);
    }
    std::stable_sort(order.ptr(), order.ptr() + order.size(), [&keys](int a, int b) { return keys[a] < keys[b]; });
    ranks.clear_resize(n);
    ranks.fffill();
    for (int i = 0; i < order.size(); i++)
        ranks[order[i]] = i;
}

// The walk in the order the ranks ask for. The walk goes deep before it
// closes the rings it passed (a chain of rings keeps each one open until its
// end), so when it would need more numbers at once than the text has, it is
// redone under the ranks above, taking first a neighbour that closes a ring
// at once (which also walks a ladder of fused rings rung by rung); every
// text that the first walk can write stays as it was. Repeating units steer the walk by classes
// and keep their walk.
void SmilesSaver::_walkWithinRingNumbers(DfsWalk& walk, Array<int>& ranks)
{
    walk.walk();
    if (walk.vertex_classes != nullptr || _maxOpenRings(walk) <= RING_NUMBERS)
        return;
    _ringClosingRanks(walk, ranks);
    walk.vertex_ranks = ranks.ptr();
    walk.close_rings_first = true;
    walk.walk();
    if (_maxOpenRings(walk) > RING_NUMBERS)
        throw Error("the structure needs more than %d ring-closure numbers at once", RING_NUMBERS);
}

} // namespace tarvic
