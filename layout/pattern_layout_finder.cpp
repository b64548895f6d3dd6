// The smart layout's template library: loaded once per process from the
// compiled molfile texts, searched by Morgan code and counts, matched by an
// embedding of the template into the component.
#include "layout/pattern_layout_finder.h"

#include <atomic>

#include "base/auto_ptr.h"
#include "base/os_sync.h"
#include "base/profiling.h"
#include "base/ptr_array.h"
#include "base/thread_safe_static_obj.h"
#include "formats/molfile_loader.h"
#include "graph/embedding_enumerator.h"
#include "io/scanner.h"
#include "layout/smart_template_table.h"
#include "matching/molecule_substructure_matcher.h"
#include "math/vec3f.h"

namespace tarvic
{

namespace
{

// Guards the loading and every template match; holders in zero-initialised
// static storage, valid before any static constructor runs.
ThreadSafeStaticObj<OsLock> _patterns_lock;
ThreadSafeStaticObj<PtrArray<PatternLayoutSmart>> _patterns;
// Set, after the last entry, once the library is complete.
std::atomic<bool> _patterns_loaded(false);

// With every bit set, the atom and bond tests below skip no kind of constraint that a flag could
// switch off.
const unsigned int ALL_MATCH_FLAGS = 0xFFFFFFFFu;

} // namespace

// Checks the flag twice: the first test spares callers the lock once the library is complete, the
// second catches a thread that waited while another did the loading. An exception from a template
// leaves the flag unset, so the next call loads the whole table again.
void PatternLayoutFinder::_initPatterns()
{
    if (_patterns_loaded.load(std::memory_order_acquire))
        return;

    OsLocker locker(_patterns_lock.ref());
    // Relaxed order is enough here, because taking the lock already orders this read after the
    // work of its previous holder.
    if (_patterns_loaded.load(std::memory_order_relaxed))
        return;

    profilingTimerStart(timer, "layout.init-patterns");
    // A load that failed half way starts again from nothing.
    PtrArray<PatternLayoutSmart>& patterns = _patterns.ref();
    patterns.clear();
    for (int i = 0; i < LAYOUT_TEMPLATE_COUNT; i++)
    {
        AutoPtr<PatternLayoutSmart> entry(new PatternLayoutSmart());
        // The list takes the entry before the AutoPtr lets go of it, so a failure while adding
        // still frees it. After the release the list is the only owner.
        patterns.add(entry.get());
        PatternLayoutSmart& pattern = *entry.release();

        BufferScanner scanner(layout_templates[i]);
        MolfileLoader loader(scanner);
        loader.loadQueryMolecule(pattern.template_molecule);

        MoleculeLayoutGraphSmart& graph = pattern.template_graph;
        graph.makeOnGraph(pattern.template_molecule);
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        {
            const Vec3f& xyz = pattern.template_molecule.getAtomXyz(graph.getVertexExtIdx(v));
            graph.getPos(v).set(xyz.x, xyz.y);
        }
        // Computed while the lock is held, so that later searches only read the code of an entry
        // all threads share.
        graph.calcMorganCode();
    }
    // The release store pairs with the acquire loads: a thread that sees true also sees every
    // template in full. Set any earlier, it would let a search run over a partial list.
    _patterns_loaded.store(true, std::memory_order_release);
}

int PatternLayoutFinder::_patternCount()
{
    if (!_patterns_loaded.load(std::memory_order_acquire))
        return 0;
    return _patterns->size();
}

// Neither loads the library nor looks at the flag: call _initPatterns first and keep i below
// _patternCount().
const PatternLayoutSmart& PatternLayoutFinder::_pattern(int i)
{
    return *_patterns.ref()[i];
}

// Takes the first template in table order that passes. On false the positions, types and first
// vertex are as before; only the Morgan codes were recomputed.
bool PatternLayoutFinder::tryToFindPattern(MoleculeLayoutGraphSmart& layout_graph)
{
    _initPatterns();
    layout_graph.calcMorganCode();

    PtrArray<PatternLayoutSmart>& patterns = _patterns.ref();
    for (int p = 0; p < patterns.size(); p++)
    {
        PatternLayoutSmart& pattern = *patterns[p];
        MoleculeLayoutGraphSmart& drawing = pattern.template_graph;
        // A cheap filter before the costly search. Equal codes do not prove two graphs alike, so
        // the embedding still decides. Equal vertex counts also mean that an embedding reaches
        // every vertex of the component, so none is left without a position.
        if (drawing.getMorganCode() != layout_graph.getMorganCode() || drawing.vertexCount() != layout_graph.vertexCount() ||
            drawing.edgeCount() != layout_graph.edgeCount())
            continue;

        // Held only for a candidate that passed the filter, and given back at the end of each
        // round. _initPatterns has released it by now.
        OsLocker locker(_patterns_lock.ref());
        profilingTimerStart(timer, "layout.find-pattern");

        EmbeddingEnumerator enumerator(layout_graph);
        enumerator.setSubgraph(pattern.template_molecule);
        enumerator.cb_match_vertex = _matchPatternAtom;
        enumerator.cb_match_edge = _matchPatternBond;
        enumerator.cb_embedding = nullptr;
        enumerator.userdata = nullptr;
        if (enumerator.process() != 0)
            continue;

        // The template's atom at the component's first vertex index goes to
        // the origin.
        const int* mapping = enumerator.getSubgraphMapping();
        int f = layout_graph.vertexBegin();
        const Vec2f origin = drawing.getPos(f);
        // The mapping leads from template atom to component vertex, and i indexes the drawing too,
        // so the template's graph and molecule must share one numbering.
        for (int i = drawing.vertexBegin(); i != drawing.vertexEnd(); i = drawing.vertexNext(i))
            layout_graph.getPos(mapping[i]) = drawing.getPos(i) - origin;
        for (int v = layout_graph.vertexBegin(); v != layout_graph.vertexEnd(); v = layout_graph.vertexNext(v))
            layout_graph.setVertexType(v, LAYOUT_SMART);
        for (int e = layout_graph.edgeBegin(); e != layout_graph.edgeEnd(); e = layout_graph.edgeNext(e))
            layout_graph.setEdgeType(e, LAYOUT_SMART);
        layout_graph.assignFirstVertex(f);
        return true;
    }
    return false;
}

// The casts are unchecked and rely on tryToFindPattern passing the layout graph as supergraph and
// the template's QueryMolecule as subgraph.
bool PatternLayoutFinder::_matchPatternAtom(Graph& subgraph, Graph& supergraph, const int* /*core_sub*/, int sub_idx,
                                            int super_idx, void* /*userdata*/)
{
    MoleculeLayoutGraphSmart& graph = static_cast<MoleculeLayoutGraphSmart&>(supergraph);
    BaseMolecule* molecule = graph.getMolecule();
    // A graph drawn without a molecule is matched by its skeleton alone.
    if (molecule == nullptr)
        return true;
    QueryMolecule& query = static_cast<QueryMolecule&>(subgraph);
    return MoleculeSubstructureMatcher::matchQueryAtom(&query.getAtom(sub_idx), *molecule, graph.vertexAtom(super_idx), nullptr,
                                                       ALL_MATCH_FLAGS);
}

bool PatternLayoutFinder::_matchPatternBond(Graph& subgraph, Graph& supergraph, int sub_idx, int super_idx, void* /*userdata*/)
{
    MoleculeLayoutGraphSmart& graph = static_cast<MoleculeLayoutGraphSmart&>(supergraph);
    BaseMolecule* molecule = graph.getMolecule();
    if (molecule == nullptr)
        return true;
    QueryMolecule& query = static_cast<QueryMolecule&>(subgraph);
    return MoleculeSubstructureMatcher::matchQueryBond(&query.getBond(sub_idx), *molecule, sub_idx, graph.edgeBond(super_idx),
                                                       nullptr, ALL_MATCH_FLAGS);
}

} // namespace tarvic
