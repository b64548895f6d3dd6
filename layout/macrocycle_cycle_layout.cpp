// The polygon of the macrocycle lattice layout: its two starts, its moves,
// the seeded closing of an open walk, the spring smoothing and the rating.
#include <algorithm>
#include <cmath>

#include "base/reusable_variables_pool.h"
#include "layout/molecule_layout_macrocycles_lattice.h"
#include "math/random.h"

namespace tarvic
{

namespace
{

// The centre of the circle through prev and next whose far arc sees the
// chord at 120 degrees, on the side of the turn sign.
Vec2f wantedPoint(const Vec2f& prev, const Vec2f& next, int turn)
{
    // The offset is the chord divided by 2 * sqrt(3), turned by a right angle. For prev (0, 0),
    // next (1.732, 0) and turn 1 the centre is (0.866, 0.5). The vertex (0.866, -0.5) is then at
    // distance 1 from both neighbours and from the centre, which is the 120 degree corner with
    // unit bonds.
    Vec2f offset = (next - prev) / sqrtf(12.f);
    offset.rotate((float)turn * MATH_PI / 2);
    return (prev + next) / 2 + offset;
}

// The spring terms of a smoothing step: each neighbour toward its wanted
// distance, the vertex toward the 120 degree arc over its neighbours.
Vec2f springShift(const Vec2f& here, const Vec2f& prev, const Vec2f& next, float lp, float ln, const Vec2f& wanted)
{
    // Each term vanishes at its wanted distance, pushes away below it and pulls in above it. The
    // distances are divisors and must not be zero; smoothingStep tests for that first. d3 is the
    // radius of the circle whose centre wantedPoint returns.
    float dp = Vec2f::dist(prev, here);
    float dn = Vec2f::dist(next, here);
    float d3 = Vec2f::dist(prev, next) / sqrtf(3.f);
    float dw = Vec2f::dist(wanted, here);
    return (here - prev) * (lp / dp - 1) + (here - next) * (ln / dn - 1) + (here - wanted) * (d3 / dw - 1);
}

} // namespace

// ---- CycleLayout ----

LOCAL_POOL_DEFINE(MoleculeLayoutMacrocyclesLattice::CycleLayout)

MoleculeLayoutMacrocyclesLattice::CycleLayout::CycleLayout()
    : vertex_count(0), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(point), LOCAL_POOL_BIND(rotate),
      LOCAL_POOL_BIND(external_vertex_number), LOCAL_POOL_BIND(edge_length)
{
    point.clear();
    rotate.clear();
    external_vertex_number.clear();
    edge_length.clear();
}

// Needs vertex_count and external_vertex_number, which initCycleLayout sets, and a path that
// reaches index length. A corner's turn is the change of rotation across it; corner 0 has no step
// before it in the path and takes its sign from last_turn. The last point comes from the end of
// the path and may differ from the first, in which case the walk is open.
void MoleculeLayoutMacrocyclesLattice::CycleLayout::init(const Array<answer_point>& path)
{
    const int c = vertex_count;
    const Array<int>& ext = external_vertex_number;
    rotate.clear_resize(c + 1);
    point.clear_resize(c + 1);
    for (int k = 0; k < c; k++)
        rotate[k] = path[ext[k + 1]].rotation - path[ext[k]].rotation;
    rotate[0] = path[0].last_turn == 1 ? 1 : -1;
    rotate[c] = rotate[0];
    for (int k = 0; k <= c; k++)
        point[k] = latticePoint(path[ext[k]].x, path[ext[k]].y);
}

void MoleculeLayoutMacrocyclesLattice::CycleLayout::init(const Array<int>& up)
{
    const int c = vertex_count;
    const Array<int>& ext = external_vertex_number;
    rotate.clear_resize(c + 1);
    point.clear_resize(c + 1);
    for (int i = 0; i < c; i++)
    {
        bool outer = up[ext[i]] != 0;
        bool both_inner = up[ext[(i - 1 + c) % c]] == 0 && up[ext[(i + 1) % c]] == 0;
        // An outer corner turns with the ring, and so does an inner one between inner corners. An
        // inner corner beside an outer one turns the other way. For the ups 0, 1, 0, 0, 0 the
        // turns are -1, 1, -1, 1, 1.
        rotate[i] = outer || both_inner ? 1 : -1;
    }
    rotate[c] = rotate[0];

    const int n = ext[c];
    // Half the bond count over pi gives a circumference of about one unit per bond: 12 bonds give
    // a radius of 1.91. Outer vertices are then placed farther out by their up value. up is also
    // read at index n, for the closing point.
    float radius = (float)(n / 2) / MATH_PI;
    for (int i = 0; i <= c; i++)
    {
        Vec2f p(radius + (float)up[ext[i]], 0);
        p.rotate(MATH_2PI * (float)ext[i] / (float)n);
        point[i] = p;
    }
}

float MoleculeLayoutMacrocyclesLattice::CycleLayout::area() const
{
    const int c = vertex_count;
    float sum = 0;
    // Sums the signed triangles of a fan from point 0, so that concave parts subtract. The sign
    // left over tells the direction of the walk and is dropped.
    for (int i = 1; i < c - 1; i++)
        sum += Vec2f::cross(point[i] - point[0], point[(i + 1) % c] - point[0]) / 2;
    return fabsf(sum);
}

float MoleculeLayoutMacrocyclesLattice::CycleLayout::perimeter() const
{
    const int c = vertex_count;
    float sum = 0;
    for (int i = 0; i < c; i++)
        sum += Vec2f::dist(point[(i + 1) % c], point[i]);
    return sum;
}

void MoleculeLayoutMacrocyclesLattice::CycleLayout::soft_move_vertex(int v, Vec2f shift)
{
    const int c = vertex_count;
    // The shift fades evenly around the ring: with four corners, v moves by the whole of it and
    // the following ones by 3/4, 1/2 and 1/4. The edge into v thus takes most of the change and
    // the others share the rest. The last line makes point[c] equal to point[0], so this suits a
    // closed ring.
    for (int j = 0; j < c; j++)
        point[(v + j) % c] += shift * (float)(c - j) / (float)c;
    point[c] = point[0];
}

void MoleculeLayoutMacrocyclesLattice::CycleLayout::stright_rotate_chein(int v, float angle)
{
    const int c = vertex_count;
    Vec2f centre = point[v];
    // The whole walk is first moved to put v at the origin, and it is not moved back. Callers can
    // rely on the relative positions, not on absolute ones.
    for (int i = 0; i <= c; i++)
        if (i != v)
            point[i] -= centre;
    point[v].zero();
    float si = sinf(angle);
    float co = cosf(angle);
    for (int i = v + 1; i <= c; i++)
        point[i].rotate(si, co);
}

void MoleculeLayoutMacrocyclesLattice::CycleLayout::stright_move_chein(int v, Vec2f shift)
{
    // Moving the tail as one piece changes the edge into v and the gap between the ends; the other
    // edges keep their length and direction.
    for (int i = v; i <= vertex_count; i++)
        point[i] += shift;
}

Vec2f MoleculeLayoutMacrocyclesLattice::CycleLayout::getWantedVector(int v) const
{
    const int c = vertex_count;
    const Vec2f& prev = point[(v - 1 + c) % c];
    const Vec2f& next = point[(v + 1) % c];
    Vec2f wanted = wantedPoint(prev, next, rotate[v]);
    // These are the springs of smoothingStep without its contact terms. The layout itself is not
    // changed.
    Vec2f shift = springShift(point[v], prev, next, (float)edge_length[(v - 1 + c) % c], (float)edge_length[v], wanted);
    return shift * 0.2f;
}

// ---- closing ----

void MoleculeLayoutMacrocyclesLattice::initCycleLayout(CycleLayout& layout)
{
    Array<int>& ext = layout.external_vertex_number;
    // Vertex 0 is a corner whatever its stereo value, and length is added as the end mark. With
    // length 12 and nonzero stereo at 3 and 7, the list is 0, 3, 7, 12, which gives three corners
    // and edges of 3, 4 and 5 bonds.
    ext.clear();
    ext.push(0);
    for (int i = 1; i < length; i++)
        if (vertex_stereo[i] != 0)
            ext.push(i);
    ext.push(length);
    layout.vertex_count = ext.size() - 1;
    layout.edge_length.clear_resize(layout.vertex_count);
    for (int i = 0; i < layout.vertex_count; i++)
        layout.edge_length[i] = ext[i + 1] - ext[i];
}

void MoleculeLayoutMacrocyclesLattice::closing(CycleLayout& layout)
{
    // A fixed seed makes the same ring close in the same way on each run.
    Random random(931170243);
    const int c = layout.vertex_count;
    Array<Vec2f>& p = layout.point;
    // Up to 50 corners get 10000 steps, larger rings 200 per corner. If no step meets the test
    // below, the walk is left as the last one made it.
    const int iterations = std::max(200 * c, 10000);
    const float coef = 0.3f;

    for (int iteration = 0; iteration < iterations; iteration++)
    {
        if ((iteration & 1023) == 1023)
            _checkCancelled();

        float gap = Vec2f::distSqr(p[0], p[c]);
        if (gap < 0.25f)
        {
            // The angles from next to previous sum to (c - 2) pi on a
            // counter-clockwise polygon and to (c + 2) pi on a clockwise one.
            float sum = 0;
            for (int i = 0; i < c; i++)
                sum += p[i].calc_angle_pos(p[(i + 1) % c], p[(i - 1 + c) % c]);
            float winding = -MATH_PI * (float)c + sum;
            // Close ends are not enough: the winding is near -2 pi for a counter-clockwise polygon
            // and near 2 pi for a clockwise one. Only a negative value is accepted, and the ends
            // are then joined exactly.
            if (winding < 0)
            {
                p[c] = p[0];
                return;
            }
        }

        // Drawn in every iteration, also the skipped ones, so that the
        // sequence of moves depends on the seed alone.
        bool rotate_move = (random.next() & 1) != 0;
        bool forward = (random.next() & 1) != 0;
        int k = random.next(c + 1);

        if (gap != 0)
        {
            // On an open walk the moves must keep both neighbours inside it.
            if (rotate_move && (k == 0 || k == c))
                continue;
            if (!rotate_move && ((k == 0 && !forward) || (k == c && forward)))
                continue;
        }
        else if (k == c)
            continue;

        closingStep(layout, iteration, k, rotate_move, forward, coef);
    }
}

void MoleculeLayoutMacrocyclesLattice::closingStep(CycleLayout& layout, int /*iteration*/, int k, bool rotate_move,
                                                   bool forward, float coef)
{
    const int c = layout.vertex_count;
    Array<Vec2f>& p = layout.point;
    int prev = k - 1;
    int next = k + 1;
    // On a closed ring points 0 and c are the same corner, so neighbours wrap around. On an open
    // walk closing has already ruled out the choices that would leave the array.
    if (Vec2f::distSqr(p[0], p[c]) == 0)
    {
        if (next == c)
            next = 0;
        if (prev == -1)
            prev = c - 1;
    }

    if (rotate_move)
    {
        // The angle at p[k] has no meaning when a neighbour lies on it.
        if (Vec2f::dist(p[prev], p[k]) < 2e-6f || Vec2f::dist(p[next], p[k]) < 2e-6f)
            return;

        float alpha = p[k].calc_angle(p[next], p[prev]);
        while (alpha > MATH_2PI)
            alpha -= MATH_2PI;
        while (alpha < 0)
            alpha += MATH_2PI;

        float target = target_angle[layout.external_vertex_number[k]];
        // For a corner that turns inward, the angle from next to previous is the reflex one.
        if (layout.rotate[k] < 0)
            target = MATH_2PI - target;

        float extreme;
        if (target <= MATH_PI)
            extreme = target <= alpha ? MATH_PI : 0;
        else
            extreme = alpha <= target ? MATH_PI : MATH_2PI;

        float r1, r2;
        if (fabsf(alpha - target) >= 1e-6f)
        {
            // One candidate goes 30 percent of the way to the target, the other 30 percent toward
            // a straight or folded corner. With a target of 120 and an angle of 150 degrees they
            // are -9 and +9 degrees, so the walk can give up some angle quality to bring its ends
            // together.
            r1 = (target - alpha) * coef;
            r2 = (extreme - alpha) * coef;
        }
        else
        {
            r1 = alpha * coef;
            r2 = -alpha * coef;
        }

        // The angle, seen from p[k], from the end of the walk to its start.
        float gap_angle = alpha;
        // The steps telescope to the direction of p[0] minus the direction of p[c], both seen from
        // p[k]. Zero means that start and end lie in the same direction.
        for (int i = next; i < c; i++)
            gap_angle -= p[k].calc_angle(p[i], p[i + 1]);
        for (int i = prev; i >= 1; i--)
            gap_angle += p[k].calc_angle(p[i], p[i - 1]);

        float best = 0;
        if (fabsf(gap_angle + r1) < fabsf(gap_angle + best))
            best = r1;
        if (fabsf(gap_angle + r2) < fabsf(gap_angle + best))
            best = r2;
        // Turning the tail by -best widens the angle from next to previous by best. When neither
        // candidate narrows the gap angle, best is 0 and the shape stays as it is.
        layout.stright_rotate_chein(k, -best);
        return;
    }

    int a = forward ? k : prev;
    int b = forward ? next : k;
    float current = Vec2f::dist(p[a], p[b]);
    float wanted = (float)layout.edge_length[a];
    Vec2f toward = p[b] - p[a];
    Vec2f away = toward;
    if (fabsf(wanted - current) > 1e-6f)
    {
        // Two coincident vertices give the stretch no direction.
        if (current == 0)
            return;
        // The edge changes by 30 percent of its error. With a current length of 2 and a wanted one
        // of 3, toward lengthens it by 0.3 and away shortens it by 0.3.
        toward *= (wanted - current) / current * coef;
        away *= (current - wanted) / current * coef;
    }
    else
    {
        toward *= coef;
        away *= -coef;
    }

    if (Vec2f::distSqr(p[0], p[c]) != 0)
    {
        Vec2f gap = p[c] - p[0];
        Vec2f move;
        // On an open walk the move is judged by the gap it leaves, since the tail from b carries
        // p[c] along while p[0] stays. A stretch in the wrong direction can win, and the tail does
        // not move if neither shortens the gap.
        if ((gap + toward).lengthSqr() < (gap + move).lengthSqr())
            move = toward;
        if ((gap + away).lengthSqr() < (gap + move).lengthSqr())
            move = away;
        layout.stright_move_chein(b, move);
    }
    else if (fabsf(wanted - current) > 1e-6f)
        layout.soft_move_vertex(b, toward);
}

// ---- smoothing ----

void MoleculeLayoutMacrocyclesLattice::smoothing(CycleLayout& layout)
{
    // The walk must be closed first, because the steps below treat the corners as a ring.
    closing(layout);

    Random random(931170240);
    // Rings of up to 40 bonds get 2000 steps. With 2000 steps the contact list is built 12 times:
    // at step 0 and at the eleven powers of two up to 1024.
    const int iterations = std::max(50 * length, 2000);
    const float coef = 0.2f;
    POOLED_LOCAL(Array<local_pair_id>, touching_points);

    for (int i = 0; i < iterations; i++)
    {
        if ((i & (i - 1)) == 0)
        {
            // Rebuilt at 0, 1, 2, 4, 8, ...: the pairs found last stay in
            // between, even as the points move.
            updateTouchingPoints(touching_points, layout);
            _checkCancelled();
        }
        int v = random.next(layout.vertex_count);
        smoothingStep(layout, v, coef, touching_points);
    }
}

void MoleculeLayoutMacrocyclesLattice::smoothingStep(CycleLayout& layout, int v, float coef,
                                                     Array<local_pair_id>& touching)
{
    const int c = layout.vertex_count;
    Array<Vec2f>& p = layout.point;
    Vec2f prev = p[(v - 1 + c) % c];
    Vec2f next = p[(v + 1) % c];
    float lp = (float)layout.edge_length[(v - 1 + c) % c];
    float ln = (float)layout.edge_length[v];
    Vec2f wanted = wantedPoint(prev, next, layout.rotate[v]);

    if (Vec2f::dist(prev, p[v]) < 1e-4f || Vec2f::dist(next, p[v]) < 1e-4f || Vec2f::dist(wanted, p[v]) < 1e-4f)
    {
        // The springs divide by these distances. The midpoint of the neighbours replaces the step
        // and gives the corner a fresh start.
        p[v] = (prev + next) / 2;
        return;
    }

    Vec2f shift = springShift(p[v], prev, next, lp, ln, wanted);
    for (int i = 0; i < touching.size(); i++)
    {
        if (touching[i].vertex != v)
            continue;
        // The whole part of position is the edge and the rest the fraction along it: 3.25 is a
        // quarter of the way from corner 3 to corner 4. The contact point is worked out from the
        // current corners, so it follows them between rebuilds.
        int b = (int)touching[i].position;
        float f = touching[i].position - (float)b;
        Vec2f q = p[b] * (1 - f) + p[(b + 1) % c] * f;
        float d = Vec2f::dist(p[v], q);
        // A contact that has shrunk to a point gives no direction.
        if (d > 0)
            shift += (p[v] - q) * ((1 - d) / d);
    }
    p[v] += shift * coef;
}

void MoleculeLayoutMacrocyclesLattice::updateTouchingPoints(Array<local_pair_id>& touching, CycleLayout& layout)
{
    const int c = layout.vertex_count;
    const Array<Vec2f>& p = layout.point;
    touching.clear();
    POOLED_LOCAL(Array<Vec2f>, all_points);
    POOLED_LOCAL(Array<float>, all_numbers);

    for (int i = 0; i < c; i++)
    {
        // An edge is sampled once per bond, without its end, which the next edge supplies. Edge 2
        // with four bonds gives the positions 2, 2.25, 2.5 and 2.75.
        int edge = layout.edge_length[i];
        float step = 1.0f / (float)edge;
        float t = 0;
        for (int j = 0; j < edge; j++)
        {
            all_points.push(p[i] * (1 - t) + p[(i + 1) % c] * t);
            all_numbers.push((float)i + t);
            t += step;
        }
    }

    for (int i = 0; i < c; i++)
        for (int s = 0; s < all_points.size(); s++)
        {
            // Samples on the vertex's own two edges and on the edge after
            // its next neighbour do not count.
            int d = (i - (int)all_numbers[s] + c) % c;
            if (d <= 1 || d == c - 1)
                continue;
            float distance = Vec2f::distSqr(p[i], all_points[s]);
            if (distance > 1e-8f && distance < 1)
            {
                local_pair_id& pair = touching.push();
                pair.vertex = i;
                pair.position = all_numbers[s];
            }
        }
}

// ---- rating ----

float MoleculeLayoutMacrocyclesLattice::rating(CycleLayout& layout)
{
    const int c = layout.vertex_count;
    const int n = length;
    const Array<Vec2f>& p = layout.point;
    const Array<int>& ext = layout.external_vertex_number;
    const Array<int>& edge_length = layout.edge_length;
    const Array<int>& rotate = layout.rotate;
    // std::max keeps the running value when the new term is not a number.
    float result = 0;
    int bad = 0;

    for (int i = 0; i < c; i++)
    {
        // Stretching and shrinking by the same factor cost the same: ratios of 2 and 0.5 both give
        // 1.
        float e = Vec2f::dist(p[i], p[(i + 1) % c]) / (float)edge_length[i];
        if (e < 1e-9f)
            bad += 1;
        else if (e < 1)
            result = std::max(result, 1 / e - 1);
        else
            result = std::max(result, e - 1);
    }

    for (int i = 0; i < c; i++)
    {
        Vec2f u = p[(i + 1) % c] - p[i];
        u /= u.length();
        Vec2f w = p[(i - 1 + c) % c] - p[i];
        w /= w.length();
        // Rounding can take the cosine of a folded corner past 1; a zero
        // edge (counted above) leaves it not a number.
        float cosine = Vec2f::dot(u, w);
        if (cosine > 1)
            cosine = 1;
        else if (cosine < -1)
            cosine = -1;
        float a = acosf(cosine);
        // The sign makes a left turn positive, to match the turn signs in rotate. A corner bent
        // against its sign is caught below and counts as 1000 defects.
        if (Vec2f::cross(w, u) > 0)
            a = -a;
        a = a / target_angle[ext[i]];
        if (a * (float)rotate[i] <= 0)
            bad += 1000;
        // The inversion treats angles that are too narrow like those that are too wide. With a
        // target of 120 degrees, 90 gives a = 0.75 and q = 1.33, a cost of about 0.17 before the
        // importance factor; 150 gives 0.125.
        float q = fabsf(a) <= 1 ? 1 / a : a;
        result = std::max(result, fabsf((q - (float)rotate[i]) / 2) * angle_importance[ext[i]]);
    }

    POOLED_LOCAL(Array<Vec2f>, ring_points);
    // Adds one point per bond, so the atoms on straight edges take part in the contact test too.
    for (int i = 0; i < c; i++)
    {
        float edge = (float)edge_length[i];
        for (int t = 0; t < edge_length[i]; t++)
            ring_points.push((p[i] * (edge - (float)t) + p[(i + 1) % c] * (float)t) / edge);
    }

    // Each unordered pair of non-adjacent ring bonds stands for both orders.
    for (int k = 0; k < n; k++)
    {
        const Vec2f& a = ring_points[k];
        const Vec2f& b = ring_points[(k + 1) % n];
        for (int m = k + 2; m < n; m++)
        {
            // The last bond and bond 0 share an atom. In a ring of six, bond 0 is compared with
            // bonds 2, 3 and 4.
            if (k == (m + 1) % n)
                continue;
            const Vec2f& q = ring_points[m];
            const Vec2f& r = ring_points[(m + 1) % n];
            // Bonds whose boxes lie well over a bond apart have no say.
            if (std::min(q.x, r.x) - std::max(a.x, b.x) > 1.5f || std::min(a.x, b.x) - std::max(q.x, r.x) > 1.5f ||
                std::min(q.y, r.y) - std::max(a.y, b.y) > 1.5f || std::min(a.y, b.y) - std::max(q.y, r.y) > 1.5f)
                continue;
            float d = Vec2f::distSegmentSegment(a, b, q, r);
            if (fabsf(d) < 1e-9f)
                bad += 2;
            else if (d < 1)
                result = std::max(result, 1 / d - 1);
        }
    }

    result += (float)internalValue(layout) / (float)n;

    float area = layout.area();
    POOLED_LOCAL(Array<Vec2f>, current_point);
    for (int i = 0; i < c; i++)
        for (int t = 0; t < edge_length[i]; t++)
            current_point.push(p[i] + (p[i + 1] - p[i]) * (float)t / (float)edge_length[i]);
    for (int i = 0; i < c; i++)
    {
        int s = ext[i];
        int f = component_finish[s];
        if (f != s && (f - s + c) % c <= c / 4 && rotate[i] == -1)
            area += vertex_added_square[s] * Vec2f::distSqr(current_point[f], current_point[s]);
    }

    float perimeter = layout.perimeter();
    // Compares the outline with a circle, for which the term is 0. A unit square with no added
    // area gives 16 / (4 pi) - 1 = 0.27, a fifth of which is counted.
    result += (perimeter * perimeter / 4 / MATH_PI / area - 1) / 5;
    result += (float)(bad * 1000);
    // A repeating ring has its whole rating divided, so symmetric shapes are preferred.
    result = result * (1.0f / (float)period(layout));
    return result;
}

int MoleculeLayoutMacrocyclesLattice::internalValue(CycleLayout& layout)
{
    int sum = 0;
    for (int i = 0; i < layout.vertex_count; i++)
        sum += get_weight(vertex_weight[layout.external_vertex_number[i]], layout.rotate[i]);
    return sum;
}

bool MoleculeLayoutMacrocyclesLattice::is_period(CycleLayout& layout, int k)
{
    const int c = layout.vertex_count;
    if (c % k != 0)
        return false;
    // Compares corners s apart, by turn and edge length alone and not by coordinates. With six
    // corners and k = 3, s is 2 and corners 0 to 3 are compared with 2 to 5.
    int s = c / k;
    for (int i = 0; i + s < c; i++)
        if (layout.rotate[i] != layout.rotate[i + s] || layout.edge_length[i] != layout.edge_length[i + s])
            return false;
    return true;
}

int MoleculeLayoutMacrocyclesLattice::period(CycleLayout& layout)
{
    // A fourfold repeat is also a twofold one, so 4 is tried only after 2 holds. The results
    // possible are 1, 2, 3, 4, 6 and 12; a fivefold repeat alone gives 1.
    int result = is_period(layout, 2) ? (is_period(layout, 4) ? 4 : 2) : 1;
    if (is_period(layout, 3))
        result *= 3;
    return result;
}

} // namespace tarvic
