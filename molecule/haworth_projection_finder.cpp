// HaworthProjectionFinder: the ring walk over the smallest set of smallest
// rings, the geometric rules of a Haworth drawing and the ring stereocentres.
#include "molecule/haworth_projection_finder.h"

#include <cmath>
#include <utility>

#include "base/reusable_variables_pool.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

namespace
{

// Cosine limit between the two ring bonds at a ring atom.
const float RING_ANGLE_LIMIT = 0.985f;
// Axis tolerance for vertical and horizontal bonds and for up and down.
const float AXIS_TOLERANCE = 0.015f;
// How closely a lone substituent must bisect the ring angle.
const double BISECTOR_TOLERANCE = 0.001;

// The answer of getEdgeTopology() for a ring bond; _processRing() counts a bond with a different
// answer as a substituent.
const int TOPOLOGY_RING = 1;

// The comparison with zero is exact: there is no tolerance, so a tiny positive sine already counts
// as 1.
int signOf(float value)
{
    if (value > 0)
        return 1;
    if (value < 0)
        return -1;
    return 0;
}

} // namespace

LOCAL_POOL_DEFINE(HaworthProjectionFinder)

HaworthProjectionFinder::HaworthProjectionFinder(BaseMolecule& molecule)
    : _molecule(molecule), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_atoms_mask), LOCAL_POOL_BIND(_bonds_mask),
      LOCAL_POOL_BIND(_bold_bonds_mask)
{
    // The masks are indexed directly by atom and bond index, so they span vertexEnd() and
    // edgeEnd() rather than the number of atoms and bonds. They are sized here only; atoms or
    // bonds added to the molecule later have no entry.
    _atoms_mask.clear_resize(_molecule.vertexEnd());
    _atoms_mask.fill(false);
    _bonds_mask.clear_resize(_molecule.edgeEnd());
    _bonds_mask.fill(false);
    _bold_bonds_mask.clear_resize(_molecule.edgeEnd());
    _bold_bonds_mask.fill(false);
}

void HaworthProjectionFinder::find()
{
    _find(false);
}

void HaworthProjectionFinder::findAndAddStereocenters()
{
    _find(true);
}

Array<bool>& HaworthProjectionFinder::getAtomsMask()
{
    return _atoms_mask;
}

Array<bool>& HaworthProjectionFinder::getBondsMask()
{
    return _bonds_mask;
}

bool HaworthProjectionFinder::isBoldBond(int bond)
{
    return _bold_bonds_mask[bond];
}

// The masks are not cleared here, so marks add up over the rings and over repeated calls. A
// molecule without coordinates leaves them as they are.
void HaworthProjectionFinder::_find(bool add_stereocenters)
{
    if (!BaseMolecule::hasCoord(_molecule))
        return;

    POOLED_LOCAL(Array<int>, vertices);
    POOLED_LOCAL(Array<int>, edges);

    for (int ring = 0; ring < _molecule.sssrCount(); ring++)
    {
        const List<int>& ring_edges = _molecule.sssrEdges(ring);
        edges.clear();
        for (int node = ring_edges.begin(); node != ring_edges.end(); node = ring_edges.next(node))
            edges.push(ring_edges[node]);
        // The walk below reads edges[0] and edges[1], so short lists must be gone by here.
        if (edges.size() < 3)
            continue;

        // Walk the ring: vertices[k] and vertices[k + 1] are joined by
        // edges[k], and the last edge closes the ring.
        const Edge& first_edge = _molecule.getEdge(edges[0]);
        const Edge& second_edge = _molecule.getEdge(edges[1]);
        // The walk has to start at the end of the first bond that the second bond does not share.
        // With bonds 7-4, 7-9, 9-4 the first bond begins at 7, which the second also has, so the
        // start becomes 4 and the walk gives 4, 7, 9.
        int current = first_edge.beg;
        if (current == second_edge.beg || current == second_edge.end)
            current = first_edge.end;
        vertices.clear();
        for (int k = 0; k < edges.size(); k++)
        {
            vertices.push(current);
            // findOtherEnd() gives -1 when the bond does not touch the current atom, that is, when
            // the bonds are not listed in ring order.
            int other = _molecule.getEdge(edges[k]).findOtherEnd(current);
            if (other == -1)
                throw Exception("Internal error. Edges are not adjust");
            current = other;
        }

        _processRing(add_stereocenters, vertices, edges);
    }
}

// Runs every test before it writes anything: a ring refused halfway leaves no marks and no
// stereocentres. The result is true only for a recognised ring.
bool HaworthProjectionFinder::_processRing(bool add_stereocenters, const Array<int>& vertices, const Array<int>& edges)
{
    int n = vertices.size();
    if (n < 3 || n > 6)
        return false;

    int ring_sign = 0;
    int corners = 0;
    int verticals = 0;
    bool bold_front = false;

    for (int i = 0; i < n; i++)
    {
        int v = vertices[i];
        int next_edge = edges[i];
        // edges[i] leads from atom i to the next one, so the bond before it is edges[i - 1], taken
        // cyclically: for i = 0 in a six-ring the index is 5.
        int prev_edge = edges[(i + n - 1) % n];
        int prev_atom = vertices[(i + n - 1) % n];
        int next_atom = vertices[(i + 1) % n];
        const Vertex& vertex = _molecule.getVertex(v);

        // Also keeps the substituents array below within its four entries.
        if (vertex.degree() > 4)
            return false;

        int substituents[4];
        int n_subst = 0;
        int n_ring_bonds = 0;
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int edge = vertex.neiEdge(j);
            if (_molecule.getEdgeTopology(edge) == TOPOLOGY_RING)
                n_ring_bonds++;
            else
                substituents[n_subst++] = edge;
        }
        // An atom shared with a fused or spiro ring has three or four ring bonds, which refuses
        // the whole ring.
        if (n_ring_bonds != 2)
            return false;

        // A cosine above 0.985 means an angle below about 10 degrees: the two ring bonds nearly
        // lie on each other.
        if (_getAngleCos(v, next_edge, prev_edge) > RING_ANGLE_LIMIT)
            return false;

        // The sign tells which way the outline turns at this atom. It must agree with the turns
        // seen so far, so a ring with a dent is refused.
        int sign = signOf(_getAngleSin(v, next_edge, prev_edge));
        if (ring_sign == 0)
            ring_sign = sign;
        else if (sign != ring_sign)
            return false;

        bool corner = _isCornerVertex(v, next_edge, prev_edge);
        if (corner)
            corners++;
        for (int k = 0; k < n_subst; k++)
        {
            bool vertical = _isVerticalEdge(substituents[k], AXIS_TOLERANCE);
            // Only the atoms at the left and right ends may have slanting or horizontal
            // substituents; elsewhere each one must be vertical. Vertical ones at the ends count
            // towards the total too.
            if (!corner && !vertical)
                return false;
            if (vertical)
                verticals++;
        }

        if (n_subst == 1)
        {
            double to_next = _getAngleCos(v, substituents[0], next_edge);
            double to_prev = _getAngleCos(v, substituents[0], prev_edge);
            // Equal cosines put the substituent on the bisector of the ring angle. At a right-hand
            // end with ring bonds at 120 and 240 degrees and a substituent at 0, both cosines are
            // -0.5; it passes because it is also horizontal.
            if (fabs(to_next - to_prev) < BISECTOR_TOLERANCE)
            {
                if (corner && !_isHorizontalEdge(substituents[0], AXIS_TOLERANCE))
                    return false;
                if (!corner && !_isVerticalEdge(substituents[0], AXIS_TOLERANCE))
                    return false;
            }
        }

        // At most one substituent may point up and one down, because _addRingStereocenters() has a
        // single slot for each. Those within about 0.9 degrees of the horizontal count as neither.
        int seen_up = 0;
        int seen_down = 0;
        for (int k = 0; k < n_subst; k++)
        {
            float cos_up = _getAngleCos(v, substituents[k], 0, 1);
            if (fabsf(cos_up) <= AXIS_TOLERANCE)
                continue;
            int& seen = cos_up > 0 ? seen_up : seen_down;
            if (seen > 0)
                return false;
            seen++;
        }

        // The front of the ring shows in two ways: up bonds that reach v from both ring
        // neighbours, or up bonds that run towards both ends of the bond between v and next_atom.
        if (_molecule.getBondDirection2(prev_atom, v) == BOND_UP &&
            (_molecule.getBondDirection2(next_atom, v) == BOND_UP ||
             _molecule.getBondDirection2(vertices[(i + 2) % n], next_atom) == BOND_UP))
            bold_front = true;
    }

    // A bold front is evidence in itself, so two vertical substituents suffice with it and three
    // are needed without it. The two corners are the left and right ends of the flat ring.
    if (verticals < (bold_front ? 2 : 3) || corners != 2)
        return false;

    _markRingBonds(vertices, edges);
    if (add_stereocenters)
        _addRingStereocenters(vertices, edges);
    return true;
}

// The atom mask receives the ring atoms only, but the bond mask also receives the bonds to their
// substituents.
void HaworthProjectionFinder::_markRingBonds(const Array<int>& vertices, const Array<int>& edges)
{
    int n = vertices.size();
    for (int i = 0; i < n; i++)
    {
        int v = vertices[i];
        const Vertex& vertex = _molecule.getVertex(v);
        _atoms_mask[v] = true;
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            _bonds_mask[vertex.neiEdge(j)] = true;

        int prev_atom = vertices[(i + n - 1) % n];
        int next_atom = vertices[(i + 1) % n];
        // The bold bond is the one between v and next_atom, with the up bonds on either side of
        // it. Two up bonds that meet in one atom have no bond between them and mark nothing here.
        if (_molecule.getBondDirection2(prev_atom, v) == BOND_UP &&
            _molecule.getBondDirection2(vertices[(i + 2) % n], next_atom) == BOND_UP)
            _bold_bonds_mask[edges[i]] = true;
    }
}

void HaworthProjectionFinder::_addRingStereocenters(const Array<int>& vertices, const Array<int>& /*edges*/)
{
    int n = vertices.size();
    int leftmost = 0;
    for (int i = 1; i < n; i++)
        if (_molecule.getAtomXyz(vertices[i]).x < _molecule.getAtomXyz(vertices[leftmost]).x)
            leftmost = i;
    // At the leftmost atom a walk that climbs (next atom above the previous one) runs clockwise,
    // so the sign of dy gives the direction of the walk.
    float dy = _molecule.getAtomXyz(vertices[(leftmost + 1) % n]).y - _molecule.getAtomXyz(vertices[(leftmost + n - 1) % n]).y;
    int orientation = signOf(dy);

    for (int i = 0; i < n; i++)
    {
        int v = vertices[i];
        const Vertex& vertex = _molecule.getVertex(v);
        // Carbons with only their two ring bonds have no substituent to tell up from down.
        if (_molecule.getAtomNumber(v) != 6 || vertex.degree() <= 2)
            continue;

        int prev_atom = vertices[(i + n - 1) % n];
        int next_atom = vertices[(i + 1) % n];
        int upper = -1;
        int lower = -1;
        bool horizontal = false;
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int nei = vertex.neiVertex(j);
            if (nei == prev_atom || nei == next_atom)
                continue;
            // A horizontal substituent does not say which face of the ring it is on, so the atom
            // gets no stereocentre.
            if (_isHorizontalEdge(vertex.neiEdge(j), AXIS_TOLERANCE))
                horizontal = true;
            if (_molecule.getAtomXyz(nei).y > _molecule.getAtomXyz(v).y)
                upper = nei;
            else
                lower = nei;
        }
        if (horizontal)
            continue;

        int pyramid[4] = {prev_atom, upper, next_atom, lower};
        // Walked the other way round, the previous and next atoms change sides, which mirrors the
        // pyramid. Exchanging its last two entries restores the handedness.
        if (orientation == -1)
        {
            pyramid[2] = lower;
            pyramid[3] = next_atom;
        }

        if (upper == -1 || lower == -1)
        {
            // Move the empty slot last; an odd number of rotations is undone
            // in parity by one exchange.
            int rotations = 0;
            // One slot at most is empty, since the atom has a substituent. Rotating four entries
            // by one place is an odd permutation. {p, -1, n, l} needs two rotations and becomes
            // {n, l, p, -1}; {p, u, -1, n} needs three and, after the exchange, becomes {p, n, u,
            // -1}.
            while (pyramid[3] != -1)
            {
                int first = pyramid[0];
                pyramid[0] = pyramid[1];
                pyramid[1] = pyramid[2];
                pyramid[2] = pyramid[3];
                pyramid[3] = first;
                rotations++;
            }
            if (rotations % 2 == 1)
                std::swap(pyramid[0], pyramid[1]);
        }

        _molecule.stereocenters.add(v, MoleculeStereocenters::STEREO_ABS, 1, pyramid);
    }
}

float HaworthProjectionFinder::_getAngleCos(int atom, int bond1, int bond2)
{
    Vec3f d1, d2;
    d1.diff(_molecule.getAtomXyz(_molecule.getEdge(bond1).findOtherEnd(atom)), _molecule.getAtomXyz(atom));
    d2.diff(_molecule.getAtomXyz(_molecule.getEdge(bond2).findOtherEnd(atom)), _molecule.getAtomXyz(atom));
    return (d1.x * d2.x + d1.y * d2.y) / (sqrtf(d1.x * d1.x + d1.y * d1.y) * sqrtf(d2.x * d2.x + d2.y * d2.y));
}

float HaworthProjectionFinder::_getAngleCos(int atom, int bond, float x, float y)
{
    Vec3f d;
    d.diff(_molecule.getAtomXyz(_molecule.getEdge(bond).findOtherEnd(atom)), _molecule.getAtomXyz(atom));
    return (d.x * x + d.y * y) / (sqrtf(d.x * d.x + d.y * d.y) * sqrtf(x * x + y * y));
}

// Signed: positive when bond2 lies counterclockwise from bond1. Like the cosines it uses x and y
// only.
float HaworthProjectionFinder::_getAngleSin(int atom, int bond1, int bond2)
{
    Vec3f d1, d2;
    d1.diff(_molecule.getAtomXyz(_molecule.getEdge(bond1).findOtherEnd(atom)), _molecule.getAtomXyz(atom));
    d2.diff(_molecule.getAtomXyz(_molecule.getEdge(bond2).findOtherEnd(atom)), _molecule.getAtomXyz(atom));
    return (d1.x * d2.y - d1.y * d2.x) / (sqrtf(d1.x * d1.x + d1.y * d1.y) * sqrtf(d2.x * d2.x + d2.y * d2.y));
}

// Both ring neighbours must lie strictly on the same side in x; a vertical ring bond therefore
// never makes a corner.
bool HaworthProjectionFinder::_isCornerVertex(int atom, int bond1, int bond2)
{
    const Vec3f& c = _molecule.getAtomXyz(atom);
    float x1 = _molecule.getAtomXyz(_molecule.getEdge(bond1).findOtherEnd(atom)).x - c.x;
    float x2 = _molecule.getAtomXyz(_molecule.getEdge(bond2).findOtherEnd(atom)).x - c.x;
    return (x1 > 0 && x2 > 0) || (x1 < 0 && x2 < 0);
}

// The absolute value makes it irrelevant which end of the bond the angle is taken from. With a
// tolerance of 0.015 the cosine must exceed 0.985, about 10 degrees off the axis.
bool HaworthProjectionFinder::_isVerticalEdge(int bond, float tolerance)
{
    return fabsf(_getAngleCos(_molecule.getEdge(bond).beg, bond, 0, 1)) > 1 - tolerance;
}

bool HaworthProjectionFinder::_isHorizontalEdge(int bond, float tolerance)
{
    return fabsf(_getAngleCos(_molecule.getEdge(bond).beg, bond, 1, 0)) > 1 - tolerance;
}

} // namespace tarvic
