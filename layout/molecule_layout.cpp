// Laying out a molecule: its multiple groups collapsed on a copy, the layout
// graph drawn with the options, the coordinates written back (repeated
// copies onto their parent atoms), and R-group fragments arranged in lines.
#include "layout/molecule_layout.h"

#include "base/red_black_tree.h"
#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "layout/molecule_layout_graph.h"
#include "layout/molecule_layout_graph_smart.h"
#include "math/vec3f.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

// Prepares the molecule that is actually drawn and builds the layout graph on it. Without multiple
// groups, _drawn is the caller's molecule itself; with them it is a collapsed copy, and
// _atom_mapping leads from each original atom to its atom in that copy. The caller's molecule
// keeps its repeated atoms either way.
MoleculeLayout::MoleculeLayout(BaseMolecule& molecule, bool smart_layout)
    : bond_length(1.0f), respect_existing_layout(false), filter(nullptr), max_iterations(20), orientation(0),
      _smart_layout(smart_layout), _molecule(molecule), _drawn(&molecule), _has_multiple_groups(false), _made(false)
{
    _has_multiple_groups = molecule.sgroups.getSGroupCount(SGroup::SG_TYPE_MUL) > 0;

    if (smart_layout)
        _layout_graph.reset(new MoleculeLayoutGraphSmart());
    else
        _layout_graph.reset(new MoleculeLayoutGraphSimple());

    _atom_mapping.clear();
    if (_has_multiple_groups)
    {
        // The copy is created with the same kind as the source, so query molecules are cloned into
        // query molecules.
        if (molecule.isQueryMolecule())
            _collapsed.reset(new QueryMolecule());
        else
            _collapsed.reset(new Molecule());
        BaseMolecule& copy = *_collapsed.get();
        copy.clone(molecule, nullptr, &_atom_mapping, 0);

        // Group indices are gathered before anything is collapsed, so the walk over the copy's
        // sgroups is finished by the time collapse starts changing the copy.
        POOLED_LOCAL(Array<int>, groups);
        for (int i = copy.sgroups.begin(); i != copy.sgroups.end(); i = copy.sgroups.next(i))
            if (copy.sgroups.getSGroup(i).type == SGroup::SG_TYPE_MUL)
                groups.push(i);

        using IntMap = RedBlackMap<int, int>;
        POOLED_LOCAL(IntMap, atom_map);
        POOLED_LOCAL(IntMap, bond_map);
        for (int k = 0; k < groups.size(); k++)
        {
            atom_map.clear();
            bond_map.clear();
            BaseMolecule::collapse(copy, groups[k], atom_map, bond_map);
            // Collapses are chained through the mapping: if one group sends atom 7 to parent 3 and
            // a later group sends 3 to 1, an original atom mapped to 7 ends at 1. Atoms the
            // current group does not mention keep their entry.
            for (int a = 0; a < _atom_mapping.size(); a++)
            {
                const int* parent = _atom_mapping[a] >= 0 ? atom_map.at2(_atom_mapping[a]) : nullptr;
                if (parent != nullptr)
                    _atom_mapping[a] = *parent;
            }
        }
        _drawn = &copy;
    }

    _makeGraph();
}

// Rebuilds the graph from _drawn and seeds each vertex with its atom's x and y, dropping z. Graph
// vertices have their own numbering, so atoms are reached through getVertexExtIdx.
void MoleculeLayout::_makeGraph()
{
    _layout_graph->makeOnGraph(*_drawn);
    for (int v = _layout_graph->vertexBegin(); v != _layout_graph->vertexEnd(); v = _layout_graph->vertexNext(v))
    {
        const Vec3f& xyz = _drawn->getAtomXyz(_layout_graph->getVertexExtIdx(v));
        _layout_graph->getPos(v).set(xyz.x, xyz.y);
    }
}

MoleculeLayout::~MoleculeLayout()
{
}

void MoleculeLayout::setCancellationHandler(CancellationHandler* handler)
{
    // Kept on the layout graph, from where _makeLayout also hands it to the layouts of R-group
    // fragments.
    _layout_graph->cancellation = handler;
}

void MoleculeLayout::make()
{
    // The graph keeps the types and positions of an earlier run.
    if (_made)
        _makeGraph();
    _made = true;
    _make();
    // Arrangement must follow _make, because it measures the molecule by its freshly written
    // coordinates.
    if (_molecule.rgroups.getRGroupCount() > 0)
        _makeLayout();
}

void MoleculeLayout::_make()
{
    MoleculeLayoutGraph& graph = *_layout_graph.get();
    graph.max_iterations = max_iterations;
    graph.orientation = orientation;

    if (filter == nullptr)
        graph.layout(*_drawn, bond_length, nullptr, respect_existing_layout);
    else
    {
        // The filter names atoms of the molecule; the graph's vertices stand
        // for atoms of the drawn molecule.
        POOLED_LOCAL(Array<int>, source_of);
        source_of.clear_resize(_drawn->vertexEnd());
        // Fills every entry with -1, meaning that no original atom has claimed this drawn atom
        // yet.
        source_of.fffill();
        for (int a = _molecule.vertexBegin(); a != _molecule.vertexEnd(); a = _molecule.vertexNext(a))
        {
            int drawn = _has_multiple_groups ? _atom_mapping[a] : a;
            // Several repeated atoms can share one drawn atom; the first in vertex order wins, so
            // the filter's answer for that atom alone decides whether the shared vertex is fixed.
            if (drawn >= 0 && source_of[drawn] < 0)
                source_of[drawn] = a;
        }

        POOLED_LOCAL(Array<int>, fixed);
        fixed.clear_resize(graph.vertexEnd());
        fixed.zerofill();
        for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        {
            int atom = source_of[graph.getVertexExtIdx(v)];
            if (atom >= 0 && !filter->valid(atom))
                fixed[v] = 1;
        }
        // Passes the vertices whose mark is not 1, which are the ones the layout may move. A
        // vertex with no source atom keeps mark 0 and stays free.
        Filter free_vertices(fixed.ptr(), Filter::NEQ, 1);
        graph.layout(*_drawn, bond_length, &free_vertices, respect_existing_layout);
    }

    _updateDataSGroups();

    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
    {
        const Vec2f& p = graph.getPos(v);
        _drawn->setAtomXyz(graph.getVertexExtIdx(v), p.x, p.y, 0);
    }

    if (_has_multiple_groups)
    {
        // Repeated copies land on their parent atoms. The collapsed copy
        // stays: the layout graph and a later run still draw on it.
        for (int a = _molecule.vertexBegin(); a != _molecule.vertexEnd(); a = _molecule.vertexNext(a))
            _molecule.setAtomXyz(a, _drawn->getAtomXyz(_atom_mapping[a]));
    }

    _updateMultipleGroups();
    _updateRepeatingUnits();
    _molecule.has_xyz = true;
}

void MoleculeLayout::_pushMol(Metalayout::LayoutLine& line, BaseMolecule& mol)
{
    Metalayout::LayoutItem& item = line.items.push();
    item.type = 0;
    item.fragment = true;
    // The id is the slot the next push fills, so it must be read first: the main molecule gets 0,
    // the first fragment 1. The callbacks use it to find the molecule again.
    item.id = _arranged.size();
    _arranged.push(&mol);
    Metalayout::getBoundRect(item.min, item.max, mol);
    item.scaled_size.diff(item.max, item.min);
}

void MoleculeLayout::_makeLayout()
{
    // Cleared so that a repeated run numbers its items from 0 again.
    _arrangement.clear();
    _arranged.clear();
    _pushMol(_arrangement.newLine(), _molecule);

    // R-groups are numbered from 1, and each gets its own line below the molecule's, even when it
    // has no fragments.
    for (int r = 1; r <= _molecule.rgroups.getRGroupCount(); r++)
    {
        Metalayout::LayoutLine& line = _arrangement.newLine();
        PtrPool<BaseMolecule>& fragments = _molecule.rgroups.getRGroup(r).fragments;
        for (int f = fragments.begin(); f != fragments.end(); f = fragments.next(f))
        {
            BaseMolecule& fragment = *fragments[f];
            // With a filter set, fragments keep their present coordinates and are only arranged;
            // the filter names atoms of the main molecule, not theirs.
            if (filter == nullptr)
            {
                MoleculeLayout fragment_layout(fragment, _smart_layout);
                fragment_layout.max_iterations = max_iterations;
                fragment_layout.orientation = orientation;
                fragment_layout.bond_length = bond_length;
                fragment_layout.setCancellationHandler(_layout_graph->cancellation);
                // Writes coordinates into the fragment itself, so they outlive this temporary
                // layout and are ready for _pushMol to measure. Multiple groups or R-groups inside
                // the fragment are handled by the same call.
                fragment_layout.make();
            }
            _pushMol(line, fragment);
        }
    }

    _arrangement.bond_length = bond_length;
    // The callbacks are static, so this pointer is how they get back to _arranged and
    // _arrangement; it has to be set before process runs.
    _arrangement.context = this;
    _arrangement.cb_getMol = cb_getMol;
    _arrangement.cb_process = cb_process;
    _arrangement.prepare();
    _arrangement.scaleSz();
    _arrangement.calcContentSize();
    _arrangement.process();
}

BaseMolecule& MoleculeLayout::cb_getMol(int id, void* context)
{
    return *static_cast<MoleculeLayout*>(context)->_arranged[id];
}

void MoleculeLayout::cb_process(Metalayout::LayoutItem& item, const Vec2f& pos, void* context)
{
    MoleculeLayout& layout = *static_cast<MoleculeLayout*>(context);
    layout._arrangement.adjustMol(*layout._arranged[item.id], item.min, pos);
}

} // namespace tarvic
