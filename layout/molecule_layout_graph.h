// MoleculeLayoutGraph: the working graph of the 2D layout, whose vertices and
// edges carry drawing records, with its ring record Cycle; and its standard
// kind MoleculeLayoutGraphSimple.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/list.h"
#include "base/local_variables_pool.h"
#include "base/obj_array.h"
#include "base/ptr_array.h"
#include "graph/graph.h"
#include "math/vec2f.h"

namespace tarvic
{

class BaseMolecule;
class BiconnectedDecomposer;
class CancellationHandler;
class Filter;
class PatternLayout;
struct LayoutPatternSource;

// Drawing state of a vertex or an edge; every layout step tests and writes
// these numbers.
enum
{
    LAYOUT_NOT_DRAWN = 0,
    LAYOUT_INSIDE = 1,      // drawn, not on the outer border
    LAYOUT_BORDER = 2,      // drawn, on the outer border
    LAYOUT_CROSSING = 3,    // drawn straight over other elements
    LAYOUT_TEMP_BORDER = 4, // border set aside while a ring is attached
    LAYOUT_SMART = 5        // drawn from a template by the smart kind
};

struct LayoutVertex
{
    LayoutVertex() : ext_idx(0), orig_idx(0), morgan_code(0), is_cyclic(false), type(LAYOUT_NOT_DRAWN)
    {
    }

    int ext_idx;  // the vertex one level up (the atom in a graph made on a molecule)
    int orig_idx; // the atom of the molecule, kept through clones
    int64_t morgan_code;
    bool is_cyclic;
    int type;
    Vec2f pos;
};

struct LayoutEdge
{
    LayoutEdge() : ext_idx(0), orig_idx(0), is_cyclic(false), type(LAYOUT_NOT_DRAWN)
    {
    }

    int ext_idx; // the edge one level up; -1 for an edge of this graph only
    int orig_idx;
    bool is_cyclic;
    int type;
};

class MoleculeLayoutGraph : public Graph
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "layout_graph");

    // A ring of the layout graph: its vertices in walking order and its
    // edges, edge i joining vertex i and vertex i + 1 (the last one closing
    // the ring).
    class Cycle
    {
    public:
        Cycle();
        // The edges must form a closed path in list order, at least two.
        Cycle(const List<int>& edges, const MoleculeLayoutGraph& graph);
        Cycle(const Array<int>& vertices, const Array<int>& edges);
        ~Cycle();
        Cycle(const Cycle&) = delete;
        Cycle& operator=(const Cycle&) = delete;

        void copy(const List<int>& edges, const MoleculeLayoutGraph& graph);
        void copy(const Array<int>& vertices, const Array<int>& edges);

        int vertexCount() const
        {
            return _vertices.size();
        }
        int getVertex(int idx) const
        {
            return _vertices[idx];
        }
        int getEdge(int idx) const
        {
            return _edges[idx];
        }
        // Cyclic access, valid for every idx >= -n.
        int getVertexC(int idx) const
        {
            return _vertices[(idx + _vertices.size()) % _vertices.size()];
        }
        int getEdgeC(int idx) const
        {
            return _edges[(idx + _edges.size()) % _edges.size()];
        }
        int getEdgeStart(int idx) const
        {
            return getVertexC(idx);
        }
        int getEdgeFinish(int idx) const
        {
            return getVertexC(idx + 1);
        }
        int findVertex(int idx) const
        {
            return _vertices.find(idx);
        }
        int maxVertexIndex() const
        {
            return _max_idx;
        }

        // Sum of the vertices' layout Morgan codes in graph.
        void calcMorganCode(const MoleculeLayoutGraph& graph);
        int64_t morganCode() const;

        // Rotates (and perhaps reverses) the ring so that its smallest vertex
        // index comes first; the direction is fixed by the indices of the
        // smallest vertex's neighbours.
        void canonize();
        // Every vertex of other is a vertex of this ring.
        bool contains(const Cycle& other) const;

        // Ranking of rings by preferred size (6, 5, 7, 8, 4, 3, then the
        // others by size) and then by descending Morgan code; a and b are
        // indices into the ObjPool<Cycle> that context points to.
        static int compare_cb(int& a, int& b, void* context);

    private:
        void _updateMaxIndex();

        LOCAL_POOL_DECLARE();
        Array<int>& _vertices;
        Array<int>& _edges;
        int _max_idx;
        int64_t _morgan_code;
        bool _morgan_code_calculated;
    };

    MoleculeLayoutGraph();
    ~MoleculeLayoutGraph() override;

    // Empties the graph and its records; keeps the flipped flag, the
    // settings, the cancellation handler, the outline and the molecule link.
    void clear() override;

    // A new, empty graph of the same kind, owned by the caller.
    virtual MoleculeLayoutGraph* getInstance() = 0;
    // The angle the drawn component occupies around v, counter-clockwise
    // from first to last.
    virtual float calculateAngle(int v, int& first, int& last) const = 0;
    virtual void makeLayoutSubgraph(MoleculeLayoutGraph& graph, Filter& filter) = 0;
    virtual void layout(BaseMolecule& molecule, float bond_length, const Filter* filter, bool respect_existing) = 0;
    virtual void flipped() = 0;
    virtual void _getBorder(Cycle& border) const = 0;
    virtual bool _isPointOutside(const Vec2f& p) const = 0;
    virtual bool _isPointOutsideCycle(const Cycle& cycle, const Vec2f& p) const = 0;
    virtual void _calcMorganCodes() = 0;
    virtual void _assignAbsoluteCoordinates(float bond_length) = 0;
    virtual void _assignRelativeCoordinates(int& fixed_component, const MoleculeLayoutGraph& supergraph) = 0;

    // ---- records ----

    LayoutVertex& registerLayoutVertex(int idx, const LayoutVertex& vertex);
    LayoutEdge& registerLayoutEdge(int idx, const LayoutEdge& edge);
    int addLayoutVertex(int ext_idx, int type);
    int addLayoutEdge(int beg, int end, int ext_idx, int type);

    const LayoutVertex& getLayoutVertex(int idx) const
    {
        return _layout_vertices[idx];
    }
    const LayoutEdge& getLayoutEdge(int idx) const
    {
        return _layout_edges[idx];
    }
    int getVertexExtIdx(int idx) const
    {
        return _layout_vertices[idx].ext_idx;
    }
    int getEdgeExtIdx(int idx) const
    {
        return _layout_edges[idx].ext_idx;
    }
    int getVertexType(int idx) const
    {
        return _layout_vertices[idx].type;
    }
    int getEdgeType(int idx) const
    {
        return _layout_edges[idx].type;
    }
    void setVertexType(int idx, int type)
    {
        _layout_vertices[idx].type = type;
    }
    void setEdgeType(int idx, int type)
    {
        _layout_edges[idx].type = type;
    }
    Vec2f& getPos(int idx)
    {
        return _layout_vertices[idx].pos;
    }
    const Vec2f& getPos(int idx) const
    {
        return _layout_vertices[idx].pos;
    }
    void setVertexMorganCode(int idx, int64_t code)
    {
        _layout_vertices[idx].morgan_code = code;
    }

    bool isFlipped() const
    {
        return _flipped;
    }
    BaseMolecule* getMolecule(const int** edge_mapping)
    {
        *edge_mapping = _molecule_edge_mapping;
        return _molecule;
    }
    // The molecule being drawn and the map from this graph's edge external
    // indices to its bonds; neither is owned.
    void setMolecule(BaseMolecule* molecule, const int* edge_mapping)
    {
        _molecule = molecule;
        _molecule_edge_mapping = edge_mapping;
    }

    bool isSingleEdge() const;
    int findVertexByExtIdx(int ext_idx) const;

    int getFirstVertexIdx() const
    {
        return _first_vertex_idx;
    }
    void _setFirstVertexIdx(int v)
    {
        _first_vertex_idx = v;
    }
    int64_t getTotalMorganCode() const
    {
        return _total_morgan_code;
    }
    // Null until a step creates it.
    const Array<Vec2f>* getOutline() const
    {
        return _outline.get();
    }
    Array<Vec2f>& outline();

    // Fixed vertices keep their given positions through a layout.
    const Array<int>& getFixedVertices() const
    {
        return _fixed_vertices;
    }
    int getFixedVertexCount() const
    {
        return _n_fixed;
    }

    // ---- copies between layout graphs ----

    // Rebuilds this graph as a copy of a plain graph (a molecule); every
    // record names its source vertex or edge.
    void makeOnGraph(Graph& graph);
    // Rebuilds this graph as a copy of other with all its records, their
    // external indices naming other's indices; mapping (optional) receives
    // other's vertex -> this graph's vertex.
    void cloneLayoutGraph(MoleculeLayoutGraph& other, Array<int>* mapping);
    // Writes types and positions into target; mapping gives, per vertex of
    // target, the vertex of this graph.
    void copyLayoutTo(MoleculeLayoutGraph& target, const Array<int>& mapping) const;

    // ---- inside and outside tests, border ----

    // Like _isPointOutsideCycle for a cycle of another graph whose vertex v
    // stands at vertex mapping[v] of this graph.
    bool _isPointOutsideCycleEx(const Cycle& cycle, const Vec2f& p, const Array<int>& mapping) const;
    // Cycle callback of a cycle enumeration over a fixed component: takes the
    // first ring that encloses everything else as the outer border (and stops
    // the enumeration).
    static bool _border_cb(Graph& graph, const Array<int>& vertices, const Array<int>& edges, void* context);

    // ---- regular arcs ----

    // The inner angle and the direction of the first edge of a chain of n
    // interior vertices and unit edges spanning the chord x.
    static void _findAngles(int n, float x, float& angle, float& start);
    static float _dichotomy1(float a, float b, int k, float x);
    static float _dichotomy2(float a, float b, int k, float x);
    // Draws the interior vertices of chain as a regular arc of edge length
    // length between its drawn ends; every index goes through mapping. False,
    // with nothing changed, when the chain is too short for its ends.
    bool _drawRegularCurveEx(const Array<int>& chain, int beg, int end, float length, bool ccw, int type,
                             const Array<int>& mapping);
    bool _drawRegularCurve(const Array<int>& chain, int beg, int end, float length, bool ccw, int type);

    // ---- drawing one biconnected component ----

    // Both ends of a single-edge component: the supergraph's positions when
    // fixed, else (0, 0) and (0, 1).
    void _assignRelativeSingleEdge(int& fixed_component, const MoleculeLayoutGraph& supergraph);
    // Draws each undrawn edge between two drawn vertices straight, shifting
    // edges off vertices that lie on them first.
    void _attachCrossingEdges();
    // Traces the outer boundary of the drawing, crossing points included,
    // from its lowest vertex into the outline.
    void _buildOutline();
    // Called on the graph a ring is attached to, with the try drawn on
    // next_bc: every interior chain vertex lies outside this drawing.
    bool _checkBadTryChainOutside(const Array<int>& chain_ext, const MoleculeLayoutGraph& next_bc, const Array<int>& mapping) const;
    // No new chain edge conflicts with a border edge of this graph.
    bool _checkBadTryBorderIntersection(const Array<int>& chain_ext, const MoleculeLayoutGraph& next_bc,
                                        const Array<int>& mapping) const;

    // ---- drawing a connected graph (the members the smart kind shares) ----

    // Marks the components whose vertices are all fixed; keeps only the
    // largest connected piece of them fixed.
    void _findFixedComponents(BiconnectedDecomposer& decomposer, Array<int>& fixed_components,
                              PtrArray<MoleculeLayoutGraph>& components);
    // Draws every component in its own frame; true when all are single
    // edges (the graph is a tree).
    bool _assignComponentsRelativeCoordinates(PtrArray<MoleculeLayoutGraph>& components, Array<int>& fixed_components,
                                              BiconnectedDecomposer& decomposer);
    // Draws the start of the whole drawing and sets the first vertex.
    void _findFirstVertexIdx(int n_comp, Array<int>& fixed_components, PtrArray<MoleculeLayoutGraph>& components,
                             bool all_trivial);
    // The drawn vertices with an undrawn neighbour, sorted; when there is
    // none the drawing is finished (temporary border becomes border) and
    // refined, and the answer is false.
    bool _prepareAssignedList(Array<int>& assigned_list, BiconnectedDecomposer& decomposer,
                              PtrArray<MoleculeLayoutGraph>& components, Array<int>& bc_tree);
    void _copyLayout(MoleculeLayoutGraph& component);
    // Fills tree, sized to the vertex range, with the parent component of
    // each articulation vertex (the last component holding it that does not
    // have it among its incoming vertices), -1 elsewhere.
    static void _makeComponentsTree(BiconnectedDecomposer& decomposer, PtrArray<MoleculeLayoutGraph>& components,
                                    Array<int>& tree);

    // The two paths of a layout of a molecule graph, shared by both kinds: a
    // connected graph drawn directly; otherwise each connected component
    // drawn in its own graph of this kind (getInstance), the components with
    // fixed vertices moved together to x, y >= 0 and the free ones packed
    // in rows of ceil(sqrt(n)) above them, twice the bond length apart.
    void _layoutSingleComponent(BaseMolecule& molecule, float bond_length, const Filter* filter, bool respect_existing);
    void _layoutMultipleComponents(BaseMolecule& molecule, float bond_length, const Filter* filter, bool respect_existing);

    // Scales the unit drawing to the bond length and places it along the
    // source layout (zeros when there is none to follow).
    void _assignFinalCoordinates(float bond_length, const Array<Vec2f>& src_layout);
    void _getAnchor(int& v, int& w1, int& w2) const;

    // ---- hanging neighbours ----

    void _attachDandlingVertices(int vert_idx, Array<int>& adjacent_list);
    void _calculatePositionsOneNotDrawn(Array<Vec2f>& positions, int n_pos, int vert_idx, int not_drawn_idx);
    void _calculatePositionsSingleDrawn(int vert_idx, Array<int>& adjacent_list, int& n_pos, int drawn_idx, bool& two_ears,
                                        Array<Vec2f>& positions, int& parity);
    // Least crowded candidates first.
    void _orderByEnergy(Array<Vec2f>& positions);
    void _attachEars(int vert_idx, int drawn_idx, int* ears, const Vec2f& v_pos);

    // ---- refinement ----

    void _refineCoordinates(const BiconnectedDecomposer& decomposer, const PtrArray<MoleculeLayoutGraph>& components,
                            const Array<int>& bc_tree);
    // Marks the vertices reached from the first vertex without the edge.
    void _makeBranches(Array<int>& branch, int edge, Filter& filter) const;
    bool _allowRotateAroundVertex(int v) const;
    static bool _edge_check(Graph& graph, int edge, void* context);
    static bool _path_handle(Graph& graph, const Array<int>& vertices, const Array<int>& edges, void* context);
    // Repairs crossings between terminal bonds.
    void _excludeDandlingIntersections();

    // ---- the molecule behind the graph ----

    // The bond behind an edge, -1 without a molecule.
    int _edgeBond(int edge) const;
    // The order of the bond behind an edge, 0 without a molecule.
    int _edgeBondOrder(int edge) const;
    // The atom behind a vertex.
    int _vertexAtom(int v) const
    {
        return _layout_vertices[v].orig_idx;
    }

    void setVertexCyclic(int idx, bool cyclic)
    {
        _layout_vertices[idx].is_cyclic = cyclic;
    }
    void setEdgeCyclic(int idx, bool cyclic)
    {
        _layout_edges[idx].is_cyclic = cyclic;
    }
    // Sizes the fixed-vertex marks to the vertex range, none set.
    void _clearFixedVertices();
    void _markFixedVertex(int v);

    // ---- segment tests ----

    bool _isVertexOnEdge(int vert, int beg, int end) const;
    bool _isVertexOnSomeEdge(int vert) const;
    // How two drawn edges meet: 0 an end not drawn, 1 apart, 3 collinear
    // overlap, 4 the same segment, 5 undecided, 21 touching at ends, 23
    // crossing, 222/223 the begin/end of edge1 inside edge2, 224/225 the
    // begin/end of edge2 inside edge1.
    int _calcIntersection(int edge1, int edge2) const;
    // Moves both ends by delta to the right of the edge's direction.
    void _shiftEdge(int edge, float delta);
    // The point at distance 1 from origin in the direction of toward turned
    // counter-clockwise by phi.
    static void _calculatePos(float phi, const Vec2f& origin, const Vec2f& toward, Vec2f& result);

    // Iteration limit and orientation setting of the refinement, set by the
    // owner before every layout.
    int max_iterations;
    int orientation;
    // Polled during a layout; not owned, null means never cancelled.
    CancellationHandler* cancellation;

protected:
    bool _flipped;

    ObjArray<LayoutVertex> _layout_vertices;
    ObjArray<LayoutEdge> _layout_edges;

    Array<int> _fixed_vertices;
    int _n_fixed;

    int64_t _total_morgan_code;
    int _first_vertex_idx;

    AutoPtr<Array<Vec2f>> _outline;

    BaseMolecule* _molecule;
    const int* _molecule_edge_mapping;
    // The map from edges to molecule bonds that a layout points this graph
    // and its component graphs to; it lives as long as this graph.
    Array<int> _edge_mapping_storage;
};

// The standard kind of layout graph.
class MoleculeLayoutGraphSimple : public MoleculeLayoutGraph
{
public:
    TARVIC_DECLARE_ERROR(Error, MoleculeLayoutGraph::Error, "layout_graph");

    MoleculeLayoutGraphSimple();
    ~MoleculeLayoutGraphSimple() override;

    void clear() override;
    MoleculeLayoutGraph* getInstance() override;
    float calculateAngle(int v, int& first, int& last) const override;
    void makeLayoutSubgraph(MoleculeLayoutGraph& graph, Filter& filter) override;
    void layout(BaseMolecule& molecule, float bond_length, const Filter* filter, bool respect_existing) override;
    void flipped() override;
    // The closed walk of border edges, canonized; unchanged without one.
    void _getBorder(Cycle& border) const override;
    // Even-odd ray test against the border (or the outline when there is
    // one), with reproducible pseudo-random ray directions.
    bool _isPointOutside(const Vec2f& p) const override;
    bool _isPointOutsideCycle(const Cycle& cycle, const Vec2f& p) const override;
    void _calcMorganCodes() override;
    void _assignAbsoluteCoordinates(float bond_length) override;
    void _assignRelativeCoordinates(int& fixed_component, const MoleculeLayoutGraph& supergraph) override;

    // Splits the border at two of its vertices into two paths that start at
    // the one first in the canonical border.
    void _splitBorder(int vert1, int vert2, Array<int>& border1v, Array<int>& border1e, Array<int>& border2v,
                      Array<int>& border2e) const;

    // ---- drawing one biconnected component ring by ring ----

    // The first ring as a regular polygon of unit sides below the x axis.
    void _assignFirstCycle(const Cycle& cycle);
    // Draws the undrawn part of the ring as an arc outside the drawing and
    // updates the border; required_edges > 0 demands exactly that many drawn
    // ring edges. True when the ring is completely drawn afterwards.
    bool _attachCycleOutside(const Cycle& cycle, float length, int required_edges);
    // Draws the undrawn part of the ring as an inside arc that crosses
    // nothing drawn.
    bool _attachCycleInside(const Cycle& cycle, float length);
    // For a ring that spans a drawn bridge whose atoms carry more branches
    // (substituents or further rings) than its undrawn atoms: draws the undrawn part inside the
    // drawing (arc length 1, else 0.75), clear of drawn edges and atoms, so
    // that the substituted bridge stays on the border. False when the ring
    // is not such a ring or no arc fits; required_edges as for the outside
    // attachment.
    bool _attachBridgeInside(const Cycle& cycle, int required_edges);
    // Draws every undrawn run of the ring as an arc, crossings allowed.
    bool _attachCycleWithIntersections(const Cycle& cycle, float length);
    // Splits a ring whose undrawn vertices form one run into that run with a
    // drawn end on either side (chain_ext) and the drawn rest (chain_int).
    bool _splitCycle(const Cycle& cycle, const Array<int>& cycle_vertex_types, bool check_boundary, Array<int>& chain_ext,
                     Array<int>& chain_int, int& first_end, int& second_end) const;
    // Every undrawn run of the ring with the drawn vertex before and after it.
    void _splitCycle2(const Cycle& cycle, const Array<int>& cycle_vertex_types, ObjArray<Array<int>>& chains_ext) const;
    // The interior vertices and the edges of a chain, each through mapping,
    // get the type.
    void _setChainType(const Array<int>& chain, const Array<int>& mapping, int type);
    // Draws the missing edges of a ring whose vertices are all drawn, up to
    // the first that conflicts with a drawn edge; true without a conflict.
    bool _drawEdgesWithoutIntersection(const Cycle& cycle, const Array<int>& cycle_vertex_types);

    // ---- compiled ring-system patterns ----

    // Draws this component from a compiled ring-system pattern when one
    // matches; sets fixed_component to 1 for a fixed pattern. The session's
    // table is built first when it is empty.
    bool _tryToFindPattern(int& fixed_component);
    // Builds the calling session's table from the compiled patterns.
    static void _initPatterns();
    // Builds a table from the given rows, sorted for the search.
    static void _initPatterns(ObjArray<PatternLayout>& patterns, const LayoutPatternSource* sources, int count);
    // The calling session's table (empty until built).
    static ObjArray<PatternLayout>& _sessionPatterns();
    // Descending key: Morgan code sum, atoms + bonds, atoms, bonds.
    static int _pattern_cmp(PatternLayout& p1, PatternLayout& p2, void* context);
    // Negative when the component's key is smaller than the pattern's, 0
    // when they are equal.
    static int _pattern_cmp2(PatternLayout& p, int vertex_count, int edge_count, int64_t morgan_code);
    static bool _match_pattern_bond(Graph& pattern, Graph& graph, int pattern_edge, int graph_edge, void* context);
    static int _pattern_embedding(Graph& pattern, Graph& graph, int* pattern_core, int* graph_core, void* context);
    // Searches the embeddings of the pattern into this graph and fills best
    // (pattern atom per vertex) with the first of those that put the fewest
    // substituents on atoms inside the pattern's outline; returns their
    // number, -1 when the pattern does not embed.
    int _chooseEmbedding(PatternLayout& pattern, Array<int>& best);
    // Neighbours of the vertex one level up that lie outside this component
    // (substituents and links to other ring systems), 0 when not known.
    int _outerDegree(int v) const;

    // Drawings that must not depend on the pattern table (tests of the ring
    // attachment) switch the lookup off; it is on by default.
    void setPatternLookup(bool enabled)
    {
        _pattern_lookup = enabled;
    }

private:
    // The first ring as a polygon, the others attached one by one, then the
    // crossing edges and, with crossings, the outline.
    void _drawRingByRing();
    // Redraws a component drawn from a pattern ring by ring and keeps that
    // drawing when it buries fewer substituents without crossings.
    void _drawRingByRingUnlessWorse();
    void _growDrawing(BiconnectedDecomposer& decomposer, PtrArray<MoleculeLayoutGraph>& components, Array<int>& bc_tree);

    bool _pattern_lookup;
    // Per vertex, the neighbours one level up outside this component; filled
    // when the component is drawn (empty for a graph drawn on its own).
    Array<int> _outer_degree;
    // Substituents the last pattern drawing put inside its outline.
    int _pattern_buried;
};

} // namespace tarvic
