// The compiled ring-system patterns of the standard layout graph: one table
// per session, built from the compiled rows and sorted by key, searched by
// halving and matched by isomorphism with bond conditions.
#include "base/reusable_variables_pool.h"
#include "base/tlscont.h"
#include "graph/embedding_enumerator.h"
#include "graph/morgan_code.h"
#include "layout/layout_pattern.h"
#include "layout/layout_pattern_table.h"
#include "layout/molecule_layout_graph.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

namespace
{

// Each session has its own table, so one session can fill and sort its copy without touching
// another's.
_SessionLocalContainer<ObjArray<PatternLayout>> TLSCONT__patterns;

} // namespace

ObjArray<PatternLayout>& MoleculeLayoutGraphSimple::_sessionPatterns()
{
    return TLSCONT__patterns.getLocalCopy();
}

void MoleculeLayoutGraphSimple::_initPatterns()
{
    _initPatterns(_sessionPatterns(), LAYOUT_PATTERN_SOURCES, LAYOUT_PATTERN_SOURCE_COUNT);
}

// Turns the compiled rows into patterns, then computes the keys and sorts. Row kind 0 adds an
// atom, 1 a bond and 2 an outline point; other kinds are ignored.
void MoleculeLayoutGraphSimple::_initPatterns(ObjArray<PatternLayout>& patterns, const LayoutPatternSource* sources, int count)
{
    for (int i = 0; i < count; i++)
    {
        const LayoutPatternSource& source = sources[i];
        PatternLayout& pattern = patterns.push();
        pattern.setName(source.name);

        for (int r = 0; r < source.count; r++)
        {
            const LayoutPatternRow& row = source.rows[r];
            if (row.kind == 0)
            {
                // Bond rows name their atoms by index, so the number given to each atom must equal
                // the one in its row, or the bonds would join the wrong atoms.
                if (pattern.addAtom(row.x, row.y) != row.index_or_type)
                    throw Error("incorrect atom order in the pattern '%s'", source.name);
            }
            else if (row.kind == 1)
                pattern.addBond(row.begin, row.end, row.index_or_type);
            else if (row.kind == 2)
            {
                if (pattern.addOutlinePoint(row.x, row.y) != row.index_or_type)
                    throw Error("incorrect outline order in the pattern '%s'", source.name);
            }
        }
    }

    // The comparison reads the Morgan code, so every key must be ready before the sort.
    for (int i = 0; i < patterns.size(); i++)
        patterns[i].calcMorganCode();
    patterns.qsort(_pattern_cmp, nullptr);
}

namespace
{

// Three-way comparison of two keys in descending order: negative when the
// first key is the larger one.
int compareKeys(int64_t code1, int vertices1, int edges1, int64_t code2, int vertices2, int edges2)
{
    // The codes are compared instead of subtracted, because a 64-bit difference may not fit the
    // int result.
    if (code1 != code2)
        return code1 > code2 ? -1 : 1;
    // Equal codes are separated by total size first. For 6 vertices and 6 edges against 6 and 7,
    // the result is 13 - 12 = 1, so the larger second key comes first. Zero means that code,
    // vertex count and edge count all agree.
    if (vertices1 + edges1 != vertices2 + edges2)
        return (vertices2 + edges2) - (vertices1 + edges1);
    if (vertices1 != vertices2)
        return vertices2 - vertices1;
    return edges2 - edges1;
}

} // namespace

int MoleculeLayoutGraphSimple::_pattern_cmp(PatternLayout& p1, PatternLayout& p2, void* /*context*/)
{
    return compareKeys(p1.morganCode(), p1.vertexCount(), p1.edgeCount(), p2.morganCode(), p2.vertexCount(), p2.edgeCount());
}

// Uses the same key order as the sort in _pattern_cmp; the halving search is valid only while the
// two agree.
int MoleculeLayoutGraphSimple::_pattern_cmp2(PatternLayout& p, int vertex_count, int edge_count, int64_t morgan_code)
{
    // Negative when the pattern's key is the larger one, so that the
    // component comes after the pattern in the table.
    return compareKeys(p.morganCode(), p.vertexCount(), p.edgeCount(), morgan_code, vertex_count, edge_count);
}

// Looks up this component by its key and, for the first pattern that really matches, copies the
// pattern's drawing into the graph. Returns false with the positions unchanged when none fits.
// fixed_component is only ever set to 1 here, so the caller must give it a starting value.
bool MoleculeLayoutGraphSimple::_tryToFindPattern(int& fixed_component)
{
    ObjArray<PatternLayout>& patterns = _sessionPatterns();
    if (patterns.size() == 0)
        _initPatterns();

    POOLED_LOCAL(Array<long>, codes);
    MorganCode(*this).calculate(codes, 3, 7);
    int64_t morgan_code = 0;
    // A sum does not depend on how the vertices are numbered, so a component and a pattern of the
    // same shape get the same code.
    for (int v = vertexBegin(); v != vertexEnd(); v = vertexNext(v))
        morgan_code += codes[v];

    int n_vertices = vertexCount();
    int n_edges = edgeCount();
    auto equal = [&](int i) { return _pattern_cmp2(patterns[i], n_vertices, n_edges, morgan_code) == 0; };

    // For codes 90, 70, 70, 40, 10 and a component of 70, mid is 2 and then 1, each time moving hi
    // down. With lo = 0 and hi = 1 left, hi matches and idx becomes 1. A table of one entry skips
    // the loop and is tested at index 0.
    int lo = 0, hi = patterns.size() - 1, idx = 0;
    while (lo < hi)
    {
        // With two entries left mid would equal lo, and lo = mid would loop forever, so both are
        // tested directly.
        if (hi - lo == 1)
        {
            if (equal(lo))
                idx = lo;
            else if (equal(hi))
                idx = hi;
            break;
        }
        int mid = (lo + hi) / 2;
        idx = mid;
        if (_pattern_cmp2(patterns[mid], n_vertices, n_edges, morgan_code) < 0)
            lo = mid;
        else
            hi = mid;
    }
    // Several patterns may share a key; stepping back to the first lets the next loop try all of
    // them.
    while (idx >= 1 && equal(idx - 1))
        idx--;

    // An equal key does not prove an equal graph, so each candidate must still yield an embedding
    // that meets its bond conditions.
    for (; idx < patterns.size() && equal(idx); idx++)
    {
        POOLED_LOCAL(Array<int>, best);
        int buried = _chooseEmbedding(patterns[idx], best);
        if (buried < 0)
            continue;
        _pattern_embedding(patterns[idx], *this, nullptr, best.ptr(), this);
        _pattern_buried = buried;
        if (patterns[idx].isFixed())
            fixed_component = 1;
        return true;
    }
    return false;
}

namespace
{

// The embedding search of one pattern: of the embeddings seen, the one that
// puts the fewest substituents on atoms drawn inside the pattern's outline.
struct EmbeddingChoice
{
    MoleculeLayoutGraphSimple* graph;
    // Indexed by pattern vertex; nonzero marks an atom that is not on the outline.
    const Array<char>* inside;
    // Maps each graph vertex to its pattern vertex, copied because the search goes on changing its
    // own array.
    Array<int>* best;
    // -1 until the first embedding is seen.
    int best_buried;
    int seen;
};

// Embeddings examined at most: symmetric cages have many, and the first
// one without buried substituents ends the search anyway.
const int MAX_EMBEDDINGS = 64;

bool matchChoiceBond(Graph& pattern, Graph& graph, int pattern_edge, int graph_edge, void* context)
{
    EmbeddingChoice& choice = *static_cast<EmbeddingChoice*>(context);
    return MoleculeLayoutGraphSimple::_match_pattern_bond(pattern, graph, pattern_edge, graph_edge, choice.graph);
}

// Adds up the outer degrees of the vertices placed inside the outline and keeps the embedding if
// the sum is strictly smaller, so the earlier one wins a tie. After sums of 2 and then 0, the
// second is kept and the search ends.
int takeEmbedding(Graph& /*pattern*/, Graph& graph, int* /*pattern_core*/, int* graph_core, void* context)
{
    EmbeddingChoice& choice = *static_cast<EmbeddingChoice*>(context);
    int buried = 0;
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        if ((*choice.inside)[graph_core[v]])
            buried += choice.graph->_outerDegree(v);
    if (choice.best_buried < 0 || buried < choice.best_buried)
    {
        choice.best_buried = buried;
        choice.best->copy(graph_core, graph.vertexEnd());
    }
    choice.seen++;
    return buried > 0 && choice.seen < MAX_EMBEDDINGS ? 1 : 0;
}

} // namespace

int MoleculeLayoutGraphSimple::_outerDegree(int v) const
{
    // Vertices beyond the end of the array count as having no substituents.
    return v < _outer_degree.size() ? _outer_degree[v] : 0;
}

// Returns the buried substituent count of the chosen embedding, or -1 when the pattern does not
// match; best is filled only in the first case.
int MoleculeLayoutGraphSimple::_chooseEmbedding(PatternLayout& pattern, Array<int>& best)
{
    POOLED_LOCAL(Array<char>, inside);
    inside.clear_resize(pattern.vertexEnd());
    for (int v = pattern.vertexBegin(); v != pattern.vertexEnd(); v = pattern.vertexNext(v))
        inside[v] = pattern.isOnOutline(v) ? 0 : 1;

    EmbeddingChoice choice = {this, &inside, &best, -1, 0};
    EmbeddingEnumerator enumerator(*this);
    enumerator.setSubgraph(pattern);
    enumerator.cb_match_edge = matchChoiceBond;
    enumerator.cb_embedding = takeEmbedding;
    enumerator.userdata = &choice;
    enumerator.process();
    return choice.best_buried;
}

// Without a layout graph or a molecule there are no bonds to test, so the shape alone decides.
// Otherwise the bond order and the stereo parity must both fit.
bool MoleculeLayoutGraphSimple::_match_pattern_bond(Graph& pattern, Graph& graph, int pattern_edge, int graph_edge, void* context)
{
    MoleculeLayoutGraph* layout = static_cast<MoleculeLayoutGraph*>(context);
    if (layout == nullptr)
        return true;
    const int* edge_mapping;
    BaseMolecule* molecule = layout->getMolecule(&edge_mapping);
    if (molecule == nullptr)
        return true;

    int bond = edge_mapping[static_cast<MoleculeLayoutGraph&>(graph).getEdgeExtIdx(graph_edge)];
    const PatternLayout::PatternBond& condition = static_cast<PatternLayout&>(pattern).getBond(pattern_edge);
    bool order_ok = true;
    // Types 1 to 4 ask for that very order; 5 accepts 1 or 2, 6 accepts 1 or 4, and 7 accepts 2 or
    // 4. Any other type accepts every bond.
    switch (condition.type)
    {
    case 1:
    case 2:
    case 3:
    case 4:
        order_ok = molecule->possibleBondOrder(bond, condition.type);
        break;
    case 5:
        order_ok = molecule->possibleBondOrder(bond, 1) || molecule->possibleBondOrder(bond, 2);
        break;
    case 6:
        order_ok = molecule->possibleBondOrder(bond, 1) || molecule->possibleBondOrder(bond, 4);
        break;
    case 7:
        order_ok = molecule->possibleBondOrder(bond, 2) || molecule->possibleBondOrder(bond, 4);
        break;
    default:
        break;
    }
    if (!order_ok)
        return false;

    int parity = molecule->cis_trans.getParity(bond);
    // A bond without parity fits any pattern bond; one with parity needs a pattern bond drawn with
    // the same parity, or the copied drawing would show the wrong stereo.
    return parity == 0 || parity == condition.parity;
}

// Copies the drawing into the graph passed as context, with graph_core giving the pattern atom of
// each vertex. All vertices and edges become border, and the outline is the pattern's own.
int MoleculeLayoutGraphSimple::_pattern_embedding(Graph& pattern, Graph& graph, int* /*pattern_core*/, int* graph_core,
                                                  void* context)
{
    if (context == nullptr)
        return 1;
    MoleculeLayoutGraph& layout = *static_cast<MoleculeLayoutGraph*>(context);
    PatternLayout& drawing = static_cast<PatternLayout&>(pattern);
    (void)graph;

    for (int v = layout.vertexBegin(); v != layout.vertexEnd(); v = layout.vertexNext(v))
    {
        layout.getPos(v) = drawing.getAtom(graph_core[v]).pos;
        layout.setVertexType(v, LAYOUT_BORDER);
    }
    for (int e = layout.edgeBegin(); e != layout.edgeEnd(); e = layout.edgeNext(e))
        layout.setEdgeType(e, LAYOUT_BORDER);

    layout._setFirstVertexIdx(layout.vertexBegin());
    layout.outline().copy(drawing.getOutline());
    return 0;
}

} // namespace tarvic
