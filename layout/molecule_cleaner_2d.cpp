// The 2D clean-up: the model (pieces, that is bonds or biconnected blocks
// with straight runs united; base points and the coefficients that carry
// every atom; the target bond length and the pair tables), its energy, the
// numeric gradient and the descent with its step search and time limit.
#include "layout/molecule_cleaner_2d.h"

#include <algorithm>
#include <cmath>

#include "base/cancellation_handler.h"
#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "graph/biconnected_decomposer.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

// Tidies a drawing by descent on an energy made of bond length errors, atoms closer than a bond
// length and angle errors. Construction divides the molecule into pieces, picks base points and
// gives the other atoms of the pieces complex weights over them; do_clean then moves base points
// alone and lets _updatePositions carry the rest. The tables describe the atoms and bonds present
// at construction, so these must not change before do_clean. When _nothing_to_clean is set, later
// tables stay unbuilt, and do_clean has to test the flag first. The clean function runs a pass
// with bonds as pieces, then one with biconnected blocks.
MoleculeCleaner2d::MoleculeCleaner2d(BaseMolecule& mol, bool block_mode)
    : _molecule(mol), _nothing_to_clean(false), _vertex_range(0), _component_count(0), _target_length(0),
      _block_mode(false), _diff_step(0.01f), _zero(0, 0), _one(1, 0)
{
    _build(block_mode);
}

// The full build marks every atom movable with -1; this replaces the marks by 1 for the selection
// and 0 elsewhere. The marks are read for base points only, so an unselected atom that is carried
// by weights still follows its base points.
MoleculeCleaner2d::MoleculeCleaner2d(BaseMolecule& mol, bool block_mode, const Array<int>& selected_vertices)
    : MoleculeCleaner2d(mol, block_mode)
{
    _movable.clear_resize(_molecule.vertexEnd());
    _movable.zerofill();
    for (int i = 0; i < selected_vertices.size(); i++)
        _movable[selected_vertices[i]] = 1;
}

MoleculeCleaner2d::~MoleculeCleaner2d()
{
}

// The pieces come first because the pair table of _initCommonComp is filled from them. An early
// return leaves the tables after it empty, which is allowed only because do_clean stops on the
// same flag.
void MoleculeCleaner2d::_build(bool block_mode)
{
    if (_isZero())
    {
        _nothing_to_clean = true;
        return;
    }
    _vertex_range = _molecule.vertexEnd();
    _initComponents(block_mode);
    if (_nothing_to_clean)
        return;
    _initAdjMatrix();
    _calcTargetLen();
    _initCommonComp();
    _initCommonBiconnectedComp();
    _movable.clear_resize(_vertex_range);
    _movable.fill(-1);
}

// Only x and y count, so a drawing with depth alone is still zero, and so is a molecule without
// atoms.
bool MoleculeCleaner2d::_isZero()
{
    for (int v = _molecule.vertexBegin(); v != _molecule.vertexEnd(); v = _molecule.vertexNext(v))
    {
        const Vec3f& p = _molecule.getAtomXyz(v);
        if (p.x != 0 || p.y != 0)
            return false;
    }
    return true;
}

bool MoleculeCleaner2d::_isBasePoint(int v) const
{
    return _base_point_index[v] != -1;
}

Vec2f MoleculeCleaner2d::plane(const Vec3f& p)
{
    return Vec2f(p.x, p.y);
}

// Complex product, x real and y imaginary: it turns and scales b by a. For example (0, 1) times
// (2, 0) is (0, 2), a quarter turn. A weight can thus carry rotation as well as length.
Vec2f MoleculeCleaner2d::mult(const Vec2f& a, const Vec2f& b)
{
    return Vec2f(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);
}

bool MoleculeCleaner2d::_inPiece(int piece, int v) const
{
    return _component_vertices[piece][v];
}

// Builds pieces, joints and base points in that order. Arrays are sized by the end of the vertex
// numbering rather than the atom count, so a vertex number can index them directly.
void MoleculeCleaner2d::_initComponents(bool block_mode)
{
    const int range = _vertex_range;
    BaseMolecule& mol = _molecule;
    // Every atom starts where it is drawn: an atom in no piece (a lone
    // ion) has no coefficients and keeps that place.
    _positions.clear_resize(range);
    _positions.fill(Vec2f());
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        _positions[v] = plane(mol.getAtomXyz(v));
    _base_points.clear();
    _coefficients.clear();
    for (int v = 0; v < range; v++)
        _coefficients.push();

    _component_vertices.clear();
    _is_bond_component.clear();
    if (!block_mode)
    {
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            Array<bool>& piece = _component_vertices.push();
            piece.clear_resize(range);
            piece.fill(false);
            piece[mol.getEdge(e).beg] = true;
            piece[mol.getEdge(e).end] = true;
            _is_bond_component.push(true);
        }
    }
    else
    {
        BiconnectedDecomposer decomposer(mol);
        decomposer.decompose();
        POOLED_LOCAL(Array<int>, vertices);
        for (int c = 0; c < decomposer.componentsCount(); c++)
        {
            decomposer.getComponentVertices(c, vertices);
            Array<bool>& piece = _component_vertices.push();
            piece.clear_resize(range);
            piece.fill(false);
            for (int i = 0; i < vertices.size(); i++)
                piece[vertices[i]] = true;
            // A block of two atoms is a single bond; only such pieces can be joined into straight
            // runs.
            _is_bond_component.push(vertices.size() == 2);
        }
    }
    _component_count = _component_vertices.size();

    _uniteBondsOnLine();

    _is_articulation.clear_resize(range);
    _is_articulation.fill(false);
    _can_be_base.clear_resize(range);
    _can_be_base.fill(false);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        int count = 0;
        for (int p = 0; p < _component_count; p++)
            if (_inPiece(p, v))
                count++;
        // An atom held by several pieces is a joint. The inner atoms of a united run lie in one
        // piece and have two neighbours, so they are neither joints nor possible base points and
        // get weights instead. That is why the runs have to be united before this count.
        _is_articulation[v] = count > 1;
        _can_be_base[v] = count > 1 || mol.getVertex(v).degree() == 1;
    }
    _vertices.clear();
    _articulations.clear();
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        _vertices.push(v);
        if (_is_articulation[v])
            _articulations.push(v);
    }

    // A single piece has no joint to bend at, so the drawing is kept as it is. The base point
    // tables are not built in this case.
    if (_component_count == 1)
    {
        _nothing_to_clean = true;
        return;
    }

    _base_point_index.clear_resize(range);
    _base_point_index.fill(-1);
    if (block_mode)
        _initBasePointsBlock();
    else
        _initBasePointsChain();

    _nothing_to_clean = _nothing_to_clean || _component_count < 2;
    _base_point_index.fill(-1);
    for (int k = 0; k < _base_points.size(); k++)
        _base_point_index[_base_points[k]] = k;
    _gradient.clear_resize(_base_points.size());
    _gradient.fill(Vec2f());
    _vertex_gradient.clear_resize(range);
    _vertex_gradient.fill(Vec2f());
    for (int k = 0; k < _base_points.size(); k++)
        _positions[_base_points[k]] = plane(mol.getAtomXyz(_base_points[k]));
}

// Merges bond pieces that meet at an atom whose two bonds must be in line. Such atoms are marked
// first, the pieces on both sides linked, the chains of links walked from an end, and the pieces
// of each chain merged into one vertex mask. In C-C#C-C both middle atoms qualify, and three bonds
// become one piece of four atoms.
void MoleculeCleaner2d::_uniteBondsOnLine()
{
    BaseMolecule& mol = _molecule;
    const int count = _component_count;
    POOLED_LOCAL(ObjArray<Array<int>>, links);
    for (int p = 0; p < count; p++)
        links.push();

    _is_linear_atom.clear_resize(_vertex_range);
    _is_linear_atom.fill(false);
    POOLED_LOCAL(Array<int>, holding);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        const Vertex& vertex = mol.getVertex(v);
        if (vertex.degree() != 2)
            continue;
        holding.clear();
        bool in_bond_piece = false;
        for (int p = 0; p < count; p++)
            if (_inPiece(p, v))
            {
                holding.push(p);
                in_bond_piece = in_bond_piece || _is_bond_component[p];
            }
        if (!in_bond_piece)
            continue;
        int orders = 0;
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int order = mol.getBondOrder(vertex.neiEdge(i));
            // An order other than single, double or triple counts as one, so two such bonds give 2
            // and never mark an atom as linear.
            orders += order == 1 || order == 2 || order == 3 ? order : 1;
        }
        // With two neighbours a sum of 4 means single plus triple or two doubles.
        if (orders != 4)
            continue;
        _is_linear_atom[v] = true;
        if (holding.size() >= 2)
        {
            int a = holding[holding.size() - 2];
            int b = holding[holding.size() - 1];
            links[a].push(b);
            links[b].push(a);
        }
    }

    // Each run is walked from one of its ends; the end represents it.
    POOLED_LOCAL(Array<int>, representative);
    representative.clear_resize(count);
    for (int p = 0; p < count; p++)
        representative[p] = p;
    for (int p = 0; p < count; p++)
    {
        // A piece with one link is an end of a run. The far end of the same run has one link too,
        // but by then it is claimed by the first end and is passed over.
        if (representative[p] != p || links[p].size() != 1)
            continue;
        int current = p;
        while (true)
        {
            int next = -1;
            // Pieces already claimed by p are left out, so the walk cannot turn back and stops at
            // the far end.
            for (int i = 0; i < links[current].size(); i++)
                if (representative[links[current][i]] != p)
                    next = links[current][i];
            if (next < 0)
                break;
            representative[next] = p;
            current = next;
        }
    }

    POOLED_LOCAL(Array<int>, renumbered);
    renumbered.clear_resize(count);
    int united = 0;
    for (int p = 0; p < count; p++)
        renumbered[p] = representative[p] == p ? united++ : -1;
    ObjArray<Array<bool>> pieces;
    Array<bool> bond_marks;
    for (int r = 0; r < count; r++)
    {
        if (representative[r] != r)
            continue;
        Array<bool>& piece = pieces.push();
        piece.copy(_component_vertices[r]);
        // The masks are merged into a separate list because the old ones are still read for later
        // runs; the member list is replaced only after the last merge.
        for (int p = 0; p < count; p++)
            if (p != r && representative[p] == r)
                for (int v = 0; v < _vertex_range; v++)
                    piece[v] = piece[v] || _component_vertices[p][v];
        bond_marks.push(_is_bond_component[r]);
    }
    _component_vertices.clear();
    for (int p = 0; p < pieces.size(); p++)
        _component_vertices.push().copy(pieces[p]);
    _is_bond_component.copy(bond_marks);
    _component_count = united;
}

// A base point gets the weight (1, 0) on itself, so other atoms can build on its list in the same
// way as on a carried atom's.
int MoleculeCleaner2d::_addBasePoint(int v)
{
    int k = _base_points.size();
    _base_points.push(v);
    _addCoef(v, k, _one);
    return k;
}

// All possible base vertices become base points first, since the weights of the inner atoms are
// built from the lists of the run's ends. Each piece is then walked from atom to atom to put its
// inner atoms in order. A plain bond has no inner atoms and adds no weights.
void MoleculeCleaner2d::_initBasePointsChain()
{
    BaseMolecule& mol = _molecule;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (_can_be_base[v])
            _addBasePoint(v);

    POOLED_LOCAL(Array<int>, walk);
    POOLED_LOCAL(Array<bool>, in_walk);
    in_walk.clear_resize(_vertex_range);
    in_walk.fill(false);
    for (int p = 0; p < _component_count; p++)
    {
        walk.clear();
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            if (_inPiece(p, v) && _can_be_base[v])
            {
                walk.push(v);
                break;
            }
        // A piece without a possible base vertex (a ring of linear atoms)
        // has no start: the array refuses the empty walk.
        in_walk[walk.top()] = true;
        while (true)
        {
            const Vertex& last = mol.getVertex(walk.top());
            int next = -1;
            for (int i = last.neiBegin(); i != last.neiEnd(); i = last.neiNext(i))
            {
                int u = last.neiVertex(i);
                if (_inPiece(p, u) && !in_walk[u])
                {
                    next = u;
                    break;
                }
            }
            if (next < 0)
                break;
            walk.push(next);
            in_walk[next] = true;
        }

        // The inner atoms of a straight run stay evenly spaced between its ends.
        const int m = walk.size();
        for (int i = 1; i + 1 < m; i++)
        {
            // In a run of four atoms, m - 1 is 3: atom 1 gets s = 2/3 of the start and 1/3 of the
            // end, atom 2 the reverse.
            float s = (float)(1 - (double)i / (m - 1));
            _calcCoef(walk[i], walk[0], walk[m - 1], s);
        }
        // Clearing just the marks of this walk leaves the array all false for the next piece.
        for (int i = 0; i < m; i++)
            in_walk[walk[i]] = false;
    }
}

// Spreads breadth first from piece to piece through shared atoms. A new piece is entered at an
// atom that is already placed, gains one more base point, and has its remaining atoms tied to two
// handles. It can therefore turn, move and change size about its joints but keeps its drawn shape.
// The outer loop starts again for each part of the molecule that is not connected to the earlier
// ones.
void MoleculeCleaner2d::_initBasePointsBlock()
{
    BaseMolecule& mol = _molecule;
    POOLED_LOCAL(Array<bool>, visited);
    POOLED_LOCAL(Array<bool>, placed);
    POOLED_LOCAL(Array<int>, queue);
    visited.clear_resize(_component_count);
    visited.fill(false);
    placed.clear_resize(_vertex_range);
    placed.fill(false);
    _component_base.clear();
    for (int p = 0; p < _component_count; p++)
        _component_base.push();

    // First vertex of piece p, in vertex order, passing the test.
    auto first = [&](int p, auto test) {
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            if (_inPiece(p, v) && test(v))
                return v;
        return -1;
    };

    for (int c = 0; c < _component_count; c++)
    {
        if (visited[c])
            continue;
        // A part that is one closed block has no joint and no end atom, so its first vertex serves
        // as the start.
        int start = first(c, [&](int v) { return _can_be_base[v]; });
        if (start < 0)
            start = first(c, [](int) { return true; });
        _addBasePoint(start);
        placed[start] = true;
        visited[c] = true;
        queue.clear();
        queue.push(c);

        for (int qi = 0; qi < queue.size(); qi++)
        {
            int p = queue[qi];
            // A joint is preferred because the pieces beyond it then hang directly on a base
            // point; end atoms come next, then any atom not yet placed.
            int chosen = first(p, [&](int v) { return !placed[v] && _is_articulation[v]; });
            if (chosen < 0)
                chosen = first(p, [&](int v) { return !placed[v] && _can_be_base[v]; });
            if (chosen < 0)
                chosen = first(p, [&](int v) { return !placed[v]; });
            if (chosen < 0)
                chosen = first(p, [&](int v) { return _can_be_base[v]; });
            if (chosen >= 0)
                _addBasePoint(chosen);

            Array<int>& handles = _component_base[p];
            for (int k = 0; k < _base_points.size(); k++)
                if (_inPiece(p, _base_points[k]))
                    handles.push(_base_points[k]);
            // When the entry atom is carried by weights and is no base point, the chosen point is
            // the only handle so far. The entry atom then becomes the second one. It is found by
            // its placed mark, which the atoms of this piece have not received yet.
            if (handles.size() < 2)
                handles.push(first(p, [&](int v) { return placed[v]; }));

            int h0 = handles[0];
            int h1 = handles.size() > 1 ? handles[1] : -1;
            // The handles already have their weight lists, the entry atom from the piece before
            // and the base points from _addBasePoint. Placed atoms are skipped because _addCoef
            // adds to a list, and a second call would sum two sets of weights.
            for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
                if (_inPiece(p, v) && v != h0 && v != h1 && !placed[v])
                    _calcCoef(v, h0, h1);

            for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
            {
                if (!_inPiece(p, a) || !_is_articulation[a])
                    continue;
                for (int q = 0; q < _component_count; q++)
                    if (!visited[q] && _inPiece(q, a))
                    {
                        // Marked when queued, not when handled, so a piece reached through two
                        // atoms enters the queue once.
                        visited[q] = true;
                        queue.push(q);
                    }
            }
            // Done last, because both the choice of the base point and the search for the entry
            // handle rely on these marks telling old atoms from new.
            for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
                if (_inPiece(p, v))
                    placed[v] = true;
        }
    }
}

// Position k in the list belongs to base point k. The list grows with zeros up to k and the weight
// is added to what is there, so each atom should be given its weights once.
void MoleculeCleaner2d::_addCoef(int v, int k, Vec2f c)
{
    Array<Vec2f>& list = _coefficients[v];
    while (list.size() <= k)
        list.push(_zero);
    list[k] += c;
}

// Writes v as c * a + (1 - c) * b in terms of base points. The two factors add up to (1, 0), so
// moving all base points by the same vector moves v by that vector too.
void MoleculeCleaner2d::_calcCoef(int v, int a, int b, Vec2f c)
{
    // Read the two lists before v's grows: v may be one of them.
    POOLED_LOCAL(Array<Vec2f>, from_a);
    POOLED_LOCAL(Array<Vec2f>, from_b);
    from_a.copy(_coefficients[a]);
    from_b.copy(_coefficients[b]);
    Vec2f rest(1 - c.x, -c.y);
    int longest = std::max(from_a.size(), from_b.size());
    while (from_a.size() < longest)
        from_a.push(_zero);
    while (from_b.size() < longest)
        from_b.push(_zero);
    for (int k = 0; k < longest; k++)
        _addCoef(v, k, mult(c, from_a[k]) + mult(rest, from_b[k]));
}

void MoleculeCleaner2d::_calcCoef(int v, int a, int b, float s)
{
    _calcCoef(v, a, b, Vec2f(s, 0));
}

// Expresses the drawn place of v relative to the line from h0 to h1 as the complex ratio offset /
// axis. With h0 at (0, 0), h1 at (2, 0) and v at (1, 1), norm is 4, dot and cross are both 2, and
// c is (0.5, 0.5); c times (2, 0) gives (1, 1) back.
void MoleculeCleaner2d::_calcCoef(int v, int h0, int h1)
{
    Vec2f A = plane(_molecule.getAtomXyz(h0));
    Vec2f B = h1 >= 0 ? plane(_molecule.getAtomXyz(h1)) : A;
    Vec2f V = plane(_molecule.getAtomXyz(v));
    Vec2f axis = B - A;
    float norm = axis.lengthSqr();
    if (h1 < 0 || norm == 0)
    {
        // Handles drawn on one spot fix no similarity: the drawing is left
        // as it is rather than cleaned into not-a-number positions.
        _nothing_to_clean = true;
        return;
    }
    Vec2f offset = V - A;
    Vec2f c(Vec2f::dot(axis, offset) / norm, Vec2f::cross(axis, offset) / norm);
    _calcCoef(v, h1, h0, c);
}

// Takes the median so that a few stretched bonds do not set the scale: lengths 1.0, 1.4, 1.6 and
// 5.0 give 1.5, where the mean would be 2.25.
void MoleculeCleaner2d::_calcTargetLen()
{
    BaseMolecule& mol = _molecule;
    POOLED_LOCAL(Array<float>, lengths);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        lengths.push(Vec2f::dist(plane(mol.getAtomXyz(edge.beg)), plane(mol.getAtomXyz(edge.end))));
    }
    std::sort(lengths.ptr(), lengths.ptr() + lengths.size());
    const int count = lengths.size();
    if (count == 0)
        _target_length = 0;
    else if (count % 2 == 1)
        _target_length = lengths[count / 2];
    else
        _target_length = (lengths[count / 2 - 1] + lengths[count / 2]) / 2;
}

// Table of range by range entries with the piece that holds both atoms, or -1. The energy uses it
// to leave out pairs whose distance the piece or the bond term already governs.
void MoleculeCleaner2d::_initCommonComp()
{
    const int range = _vertex_range;
    _common_component.clear_resize(range * range);
    _common_component.fill(-1);
    POOLED_LOCAL(Array<int>, members);
    for (int p = 0; p < _component_count; p++)
    {
        members.clear();
        for (int v = 0; v < range; v++)
            if (_inPiece(p, v))
                members.push(v);
        for (int i = 0; i < members.size(); i++)
            for (int j = 0; j < members.size(); j++)
                _common_component[members[i] * range + members[j]] = p;
    }
    BaseMolecule& mol = _molecule;
    _edge_component.clear_resize(mol.edgeEnd());
    _edge_component.fill(-1);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        _edge_component[e] = _common_component[mol.getEdge(e).beg * range + mol.getEdge(e).end];
}

// Holds biconnected blocks in both modes, whatever the pieces are. With bonds as pieces this is
// what tells whether two neighbours of a joint belong to the same ring system.
void MoleculeCleaner2d::_initCommonBiconnectedComp()
{
    const int range = _vertex_range;
    _common_block.clear_resize(range * range);
    _common_block.fill(-1);
    BiconnectedDecomposer decomposer(_molecule);
    decomposer.decompose();
    POOLED_LOCAL(Array<int>, members);
    for (int c = 0; c < decomposer.componentsCount(); c++)
    {
        decomposer.getComponentVertices(c, members);
        for (int i = 0; i < members.size(); i++)
            for (int j = 0; j < members.size(); j++)
                _common_block[members[i] * range + members[j]] = c;
    }
}

void MoleculeCleaner2d::_initAdjMatrix()
{
    const int range = _vertex_range;
    BaseMolecule& mol = _molecule;
    _adjacent.clear_resize(range * range);
    _adjacent.fill(false);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        _adjacent[edge.beg * range + edge.end] = true;
        _adjacent[edge.end * range + edge.beg] = true;
    }
}

// ---- energy ----

void MoleculeCleaner2d::_updatePosition(int v)
{
    const Array<Vec2f>& coefficients = _coefficients[v];
    if (coefficients.size() == 0)
        return;
    // Zero coefficients (the padding) add nothing.
    const Vec2f* c = coefficients.ptr();
    const Vec2f* positions = _positions.ptr();
    const int* base = _base_points.ptr();
    Vec2f position;
    // Weight k goes with base point k. A list may be shorter than the base point array, because
    // base points added after the atom got its weights have no influence on it.
    for (int k = 0; k < coefficients.size(); k++)
        if (c[k].x != 0 || c[k].y != 0)
            position += mult(c[k], positions[base[k]]);
    _positions[v] = position;
}

// Must run after a base point has moved and before the energy is read. Base points are skipped,
// since their positions are the input here, and so the order of the other atoms does not matter.
void MoleculeCleaner2d::_updatePositions()
{
    profilingTimerStart(timer, "Update positions");
    for (int i = 0; i < _vertices.size(); i++)
        if (!_isBasePoint(_vertices[i]))
            _updatePosition(_vertices[i]);
}

// Returns the signed angle from the bond to a to the bond to b, less the angle aimed at. The
// caller squares it, while the gradient needs the sign.
float MoleculeCleaner2d::_chainAngleDeviation(int c, int a, int b)
{
    Vec2f u = _positions[a] - _positions[c];
    Vec2f w = _positions[b] - _positions[c];
    float lengths = u.length() * w.length();
    // A neighbour on top of the centre has no direction: no term.
    if (lengths == 0)
        return 0;
    float r = Vec2f::dot(u, w) / lengths;
    float cross = Vec2f::cross(u, w);
    float s = cross > 0 ? 1.f : (cross < 0 ? -1.f : 0.f);
    float t;
    // The arc cosine is imprecise near 0 and 180 degrees and the arc sine near 90, so the cosine r
    // picks the better one of the two.
    if (fabsf(r) >= 0.5f)
    {
        t = Vec2f::asin_stable(cross / lengths);
        // The arc sine covers only -90 to 90 degrees, so obtuse angles are mirrored. For 150
        // degrees, cross / lengths is 0.5, the arc sine gives 0.524, and pi - 0.524 = 2.618.
        if (r < 0)
            t = t <= 0 ? -MATH_PI - t : MATH_PI - t;
    }
    else
        t = Vec2f::acos_stable(r) * s;
    float target;
    // The aim has the sign of the angle. For a linear atom, 179 and -179 degrees are then both one
    // degree off, instead of 358 degrees apart.
    if (_is_linear_atom[c])
        target = t > 0 ? MATH_PI : -MATH_PI;
    else
        target = s * 2.0943952f;
    return t - target;
}

float MoleculeCleaner2d::_chainAngleTerm(int c, int a, int b)
{
    float deviation = _chainAngleDeviation(c, a, b);
    return deviation * deviation;
}

namespace
{

int compareAngles(const float& a, const float& b, void*)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

// Judges all bonds around the joint together by the gaps between their sorted directions,
// including bonds that lie in the same piece.
float MoleculeCleaner2d::_blockAngleTerm(int c)
{
    const Vertex& centre = _molecule.getVertex(c);
    POOLED_LOCAL(Array<float>, angles);
    for (int i = centre.neiBegin(); i != centre.neiEnd(); i = centre.neiNext(i))
    {
        Vec2f d = _positions[centre.neiVertex(i)] - _positions[c];
        angles.push(atan2f(d.y, d.x));
    }
    const int count = angles.size();
    if (count < 2)
        return 0;
    angles.qsort(compareAngles, nullptr);
    // The first direction repeated one full turn later makes the last gap, across the wrap, an
    // ordinary difference.
    angles.push(angles[0] + MATH_2PI);

    if (count == 2)
    {
        float first = angles[1] - angles[0];
        float second = angles[2] - angles[1];
        float smaller = std::min(first, second);
        // Two bonds leave two gaps that add up to a full turn, aimed at 120 and 240 degrees. A
        // right angle gives gaps of 1.571 and 4.712, each off by 0.524, for a term of about 0.55.
        float larger = std::max(first, second);
        float small_aim = _is_linear_atom[c] ? MATH_PI : 2.0943952f;
        float large_aim = _is_linear_atom[c] ? MATH_PI : 4.1887903f;
        return (larger - large_aim) * (larger - large_aim) + (smaller - small_aim) * (smaller - small_aim);
    }
    float aim = MATH_2PI / (float)count;
    float sum = 0;
    for (int i = 0; i < count; i++)
    {
        float gap = angles[i + 1] - angles[i] - aim;
        sum += gap * gap;
    }
    return sum;
}

// Sums squared errors relative to the target length, so the bond and distance terms do not depend
// on the scale of the drawing. Positions are read as they stand; carried atoms must have been
// updated before.
float MoleculeCleaner2d::_energy()
{
    profilingTimerStart(timer, "Total energy");
    BaseMolecule& mol = _molecule;
    const int range = _vertex_range;
    const float T = _target_length;
    const Vec2f* positions = _positions.ptr();
    float energy = 0;

    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        float term = (Vec2f::dist(positions[edge.beg], positions[edge.end]) - T) / T;
        energy += term * term;
    }

    // Pairs in vertex order, w before u.
    const int* vertices = _vertices.ptr();
    const int count = _vertices.size();
    for (int i = 0; i < count; i++)
    {
        const int u = vertices[i];
        const int* common = _common_component.ptr() + (size_t)u * range;
        const Vec2f& pu = positions[u];
        for (int j = 0; j < i; j++)
        {
            const int w = vertices[j];
            // Bonded atoms always share a piece, so a bond is not counted a second time as a close
            // pair.
            if (common[w] != -1)
                continue;
            float d2 = Vec2f::distSqr(pu, positions[w]);
            // Only pairs closer than the target length cost anything, and the term falls to zero
            // at that distance, without a jump. With T = 1.5, a distance of 0.75 costs 0.25.
            // Comparing squares saves the root for distant pairs.
            if (d2 >= T * T)
                continue;
            float term = (sqrtf(d2) - T) / T;
            energy += term * term;
        }
    }

    for (int i = 0; i < _articulations.size(); i++)
    {
        int c = _articulations[i];
        if (_block_mode)
        {
            energy += _blockAngleTerm(c);
            continue;
        }
        const Vertex& centre = mol.getVertex(c);
        // The inner loop stops at the outer neighbour, so each pair of neighbours is taken once
        // and never with itself.
        for (int k = centre.neiBegin(); k != centre.neiEnd(); k = centre.neiNext(k))
            for (int j = centre.neiBegin(); j != k; j = centre.neiNext(j))
            {
                int a = centre.neiVertex(k);
                int b = centre.neiVertex(j);
                // With bonds as pieces, an angle counts only between two neighbours in one
                // biconnected block that no single piece holds. An angle between a ring and its
                // substituent adds nothing in this mode.
                if (_common_component[a * range + b] == -1 && _common_block[a * range + b] != -1)
                    energy += _chainAngleTerm(c, a, b);
            }
    }
    return energy;
}

float MoleculeCleaner2d::_localEnergy(int /*v*/)
{
    return _energy();
}

// Forward differences: the base point is moved by h along x, then along y, and the whole energy is
// taken each time, because the atoms it carries move as well.
Vec2f MoleculeCleaner2d::_energyDiff(int v)
{
    const float h = _diff_step;
    _updatePositions();
    float e0 = _energy();
    _positions[v].x += h;
    _updatePositions();
    float ex = _energy();
    _positions[v].x -= h;
    _positions[v].y += h;
    _updatePositions();
    float ey = _energy();
    // Only the base point itself is put back. The carried atoms still stand where the y step left
    // them, so _updatePositions has to run before the next energy.
    _positions[v].y -= h;
    return Vec2f((ex - e0) / h, (ey - e0) / h);
}

// Entry k belongs to base point k. A base point marked 0 keeps a zero gradient, and this alone
// holds it in place during the descent. The cost is three energies per movable base point.
void MoleculeCleaner2d::_updateGradient2()
{
    profilingTimerStart(timer, "Update gradient 2");
    _updatePositions();
    _gradient.fill(Vec2f());
    for (int k = 0; k < _base_points.size(); k++)
        if (_movable[_base_points[k]] != 0)
            _gradient[k] = _energyDiff(_base_points[k]);
}

float MoleculeCleaner2d::_edgeEnergy(int u, int w)
{
    profilingTimerStart(timer, "Edge enegry");
    const float T = _target_length;
    float d = Vec2f::dist(_positions[u], _positions[w]);
    // Bonded atoms pay for being too far apart as well as too close, other pairs only for being
    // too close.
    if (d >= T && !_adjacent[u * _vertex_range + w])
        return 0;
    float term = (d - T) / T;
    return term * term;
}

float MoleculeCleaner2d::_angleEnergy(int c, int a, int b)
{
    profilingTimerStart(timer, "Angle enegry");
    if (!_block_mode && _common_block[a * _vertex_range + b] == -1)
        return 0;
    return _chainAngleTerm(c, a, b);
}

// Works out derivatives in closed form per atom, as if every atom could move freely. The result
// goes to _vertex_gradient, whereas do_clean descends along _gradient, which is indexed by base
// point.
void MoleculeCleaner2d::_updateGradient()
{
    BaseMolecule& mol = _molecule;
    const int range = _vertex_range;
    const float T = _target_length;
    _vertex_gradient.clear_resize(range);
    _vertex_gradient.fill(Vec2f());

    // d/du ((d - T) / T)^2 = 2 (d - T) / (d T^2) (u - w), and the mirror
    // value for w: for every bond and every close pair sharing no piece.
    auto pair = [&](int u, int w) {
        Vec2f diff = _positions[u] - _positions[w];
        float d = diff.length();
        // Two atoms on one spot have no direction to be pushed in, and the division by d below
        // would fail.
        if (d == 0)
            return;
        Vec2f g = diff * (2 * (d - T) / (d * T * T));
        _vertex_gradient[u] += g;
        _vertex_gradient[w] -= g;
    };
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        pair(mol.getEdge(e).beg, mol.getEdge(e).end);
    for (int u = mol.vertexBegin(); u != mol.vertexEnd(); u = mol.vertexNext(u))
        for (int w = mol.vertexBegin(); w != u; w = mol.vertexNext(w))
            if (_common_component[u * range + w] == -1 && Vec2f::distSqr(_positions[u], _positions[w]) < T * T)
                pair(u, w);

    // The angle terms through the direction angles of the bonds: a bond
    // from c to a turns by (-dy, dx) / |d|^2 per unit move of a.
    auto turn = [&](int c, int a) {
        Vec2f d = _positions[a] - _positions[c];
        float l2 = d.lengthSqr();
        return l2 == 0 ? Vec2f() : Vec2f(-d.y / l2, d.x / l2);
    };
    for (int c = mol.vertexBegin(); c != mol.vertexEnd(); c = mol.vertexNext(c))
    {
        if (!_is_articulation[c])
            continue;
        const Vertex& centre = mol.getVertex(c);
        if (!_block_mode)
        {
            for (int i = centre.neiBegin(); i != centre.neiEnd(); i = centre.neiNext(i))
                for (int j = centre.neiBegin(); j != i; j = centre.neiNext(j))
                {
                    int a = centre.neiVertex(i);
                    int b = centre.neiVertex(j);
                    if (_common_component[a * range + b] != -1 || _common_block[a * range + b] == -1)
                        continue;
                    // (t - target)^2 with t the angle from the bond to a to
                    // the bond to b.
                    float factor = 2 * _chainAngleDeviation(c, a, b);
                    Vec2f ga = turn(c, a) * -factor;
                    Vec2f gb = turn(c, b) * factor;
                    _vertex_gradient[a] += ga;
                    _vertex_gradient[b] += gb;
                    // The centre takes the opposite of both pulls, so the three add up to zero:
                    // moving all three atoms together does not change the angle.
                    _vertex_gradient[c] -= ga + gb;
                }
            continue;
        }
        // Block variant: each gap is the difference of two sorted direction
        // angles; a gap's error pulls on both of its bonds.
        POOLED_LOCAL(Array<int>, order);
        POOLED_LOCAL(Array<float>, directions);
        for (int i = centre.neiBegin(); i != centre.neiEnd(); i = centre.neiNext(i))
        {
            Vec2f d = _positions[centre.neiVertex(i)] - _positions[c];
            order.push(centre.neiVertex(i));
            directions.push(atan2f(d.y, d.x));
        }
        const int count = order.size();
        // Insertion sort that swaps directions and neighbours together, so that order[i] stays the
        // atom behind directions[i].
        for (int i = 1; i < count; i++)
            for (int k = i; k > 0 && directions[k - 1] > directions[k]; k--)
            {
                std::swap(directions[k - 1], directions[k]);
                std::swap(order[k - 1], order[k]);
            }
        for (int i = 0; i < count; i++)
        {
            int next = (i + 1) % count;
            // The gap after the last bond leads back to the first and needs a full turn added:
            // directions -2 and 1 give 3 and then -2 - 1 + 6.283 = 3.283.
            float gap = directions[next] - directions[i] + (next == 0 ? MATH_2PI : 0);
            float aim = MATH_2PI / (float)count;
            if (count == 2)
            {
                float other = MATH_2PI - gap;
                aim = gap <= other ? 2.0943952f : 4.1887903f;
                if (_is_linear_atom[c])
                    aim = MATH_PI;
            }
            float factor = 2 * (gap - aim);
            Vec2f g_next = turn(c, order[next]) * factor;
            Vec2f g_this = turn(c, order[i]) * -factor;
            _vertex_gradient[order[next]] += g_next;
            _vertex_gradient[order[i]] += g_this;
            _vertex_gradient[c] -= g_next + g_this;
        }
    }
}

// ---- descent ----

void MoleculeCleaner2d::do_clean(bool block_mode)
{
    // Returning here leaves the coordinates untouched, depth included. It also keeps the loops
    // below away from tables that were never built.
    if (_isZero() || _nothing_to_clean)
        return;
    // Selects the angle term only; the pieces were fixed by the constructor. Both have to be given
    // the same mode.
    _block_mode = block_mode;
    // Puts the inner atoms of straight runs at even spacing before the first energy, even if they
    // were drawn otherwise.
    _updatePositions();

    POOLED_LOCAL(Array<float>, mult);
    POOLED_LOCAL(Array<float>, energies);
    // Step factors 0, 1, 1/2, 1/4 and so on down to 2^-19. The leading 0 stands for staying put
    // and gives the energy that the other steps have to beat.
    mult.push(0);
    mult.push(1);
    for (int j = 2; j < 21; j++)
        mult.push(mult[j - 1] / 2);
    energies.clear_resize(21);

    const float L = _target_length;
    const int count = _base_points.size();
    TimeoutCancellationHandler time_limit(2000);
    for (int iteration = 0; iteration < 1000; iteration++)
    {
        _updateGradient2();

        // The full step moves the base points by at most L in all.
        float norm = 0;
        for (int k = 0; k < count; k++)
            norm += _gradient[k].lengthSqr();
        norm = sqrtf(norm);
        // With L = 1.5 and a norm of 6 the gradient is scaled by 0.25; a norm of at most L is used
        // as it is, so steps shrink by themselves near a minimum.
        float scale = norm > L ? L / norm : 1;
        for (int k = 0; k < count; k++)
            _gradient[k] *= scale;

        {
            profilingTimerStart(timer, "Find len");
            for (int j = 0; j < 21; j++)
            {
                // Each trial starts from the same place: the base points are moved, measured and
                // moved back. The carried atoms are left at the last trial, which the update after
                // the choice of the step puts right.
                for (int k = 0; k < count; k++)
                    _positions[_base_points[k]] -= _gradient[k] * mult[j];
                _updatePositions();
                energies[j] = _energy();
                for (int k = 0; k < count; k++)
                    _positions[_base_points[k]] += _gradient[k] * mult[j];
            }
        }
        // The smaller step wins a tie; step 0 (no move) when none helps.
        int best = 0;
        for (int j = 1; j < 21; j++)
            if (energies[j] < energies[best])
                best = j;
        for (int k = 0; k < count; k++)
            _positions[_base_points[k]] -= _gradient[k] * mult[best];
        _updatePositions();

        // Tested after the step has been applied and the atoms updated, so stopping here leaves a
        // complete drawing to write back. The loop has no test for convergence and ends by its
        // count or by this limit.
        if (time_limit.isCancelled())
            break;
    }

    // The drawing changes only here, once the descent is over; the depth of every atom becomes 0.
    for (int v = _molecule.vertexBegin(); v != _molecule.vertexEnd(); v = _molecule.vertexNext(v))
        _molecule.setAtomXyz(v, _positions[v].x, _positions[v].y, 0);
}

// The order matters: the first pass may bend rings into shape bond by bond, and the second treats
// each block as a figure of fixed shape. The second cleaner has to be built after the first has
// written its result, since it takes weights and target length from the coordinates at
// construction.
void MoleculeCleaner2d::clean(BaseMolecule& mol)
{
    {
        MoleculeCleaner2d chain(mol, false);
        chain.do_clean(false);
    }
    MoleculeCleaner2d block(mol, true);
    block.do_clean(true);
}

} // namespace tarvic
