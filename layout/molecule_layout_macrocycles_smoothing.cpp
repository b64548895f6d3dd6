// The older macrocycle layout's polygon work: the score of a polygon, the
// seeded random smoothing with its three moves, and the force-directed
// smoothing that no depiction uses.
#include <algorithm>
#include <cmath>

#include "base/profiling.h"
#include "layout/molecule_layout_macrocycles.h"
#include "math/random.h"

namespace tarvic
{

namespace
{

// Spreads a shift d around the closed polygon with weights falling from 1 at v to 1/k at the point
// just before v. With k = 4 they are 1, 0.75, 0.5 and 0.25, so the bond entering v takes 3/4 of d
// and each other bond changes by only d/4.
void soft_move_vertex(Vec2f* p, int k, int v, Vec2f d)
{
    profilingTimerStart(timer, "0:soft_move_vertex");
    float f = (float)k;
    int i = v % k;
    do
    {
        p[i] += d * (f / (float)k);
        f -= 1;
        i = i + 1 == k ? 0 : i + 1;
    } while (i != v % k);
    // p[k] is the closing copy of p[0]. The callers tell a closed walk by exact equality of the
    // two, so the copy must be renewed after the loop.
    p[k] = p[0];
}

// Turns the points after v rigidly about p[v], so the angle at v is the one that changes. The walk
// is left with p[v] at the origin, which does not matter to distances and angles.
void stright_rotate_chein(Vec2f* p, int k, int v, float angle)
{
    profilingTimerStart(timer, "0:stright_rotate_chein");
    Vec2f centre = p[v];
    for (int j = 0; j <= k; j++)
        if (j != v)
            p[j] -= centre;
    p[v].zero();
    for (int j = v + 1; j <= k; j++)
        p[j].rotate(angle);
}

// Shifts the tail from v to k as one piece, so that just the bond between v - 1 and v changes.
void stright_move_chein(Vec2f* p, int k, int v, Vec2f d)
{
    profilingTimerStart(timer, "0:stright_move_chein");
    for (int j = v; j <= k; j++)
        p[j] += d;
}

// One force step at point w of the force-directed smoothing: springs to
// the neighbours and to the wanted corner, and, when repelling, away from
// parts of the polygon closer than one bond.
int improvement(int k, int m, const int* s, const int* L, const int* num, Vec2f* p, bool segments, bool repel,
                float multiplier, int w)
{
    Vec2f prev = p[(w - 1 + k) % k];
    Vec2f next = p[(w + 1 + k) % k];
    float lp = (float)L[(k + w - 1) % k];
    float ln = (float)L[(k + w) % k];
    float dp = Vec2f::dist(prev, p[w]);
    float dn = Vec2f::dist(next, p[w]);
    float radius = (float)(Vec2f::dist(prev, next) / sqrt(3.0));

    Vec2f wanted;
    if (s[w] != 0)
    {
        // Neighbours seen from w at 120 degrees lie on a circle of the above radius, whose centre
        // is half a radius from the middle of the chord: a chord of sqrt(3) gives radius 1 and
        // offset 0.5. The sign of s[w] picks the side.
        Vec2f offset = (next - prev) / sqrtf(12.f);
        offset.rotate((float)s[w] * MATH_PI / 2);
        wanted = (prev + next) / 2 + offset;
    }
    else
    {
        wanted = (prev * lp + next * ln) / (lp + ln);
        radius = 0;
    }
    float dc = Vec2f::dist(wanted, p[w]);
    // Guards the divisions by dp, dn and dc below: a point on top of a neighbour or of the wanted
    // point restarts midway between its neighbours.
    if (dp < 1e-4f || dn < 1e-4f || dc < 1e-4f)
    {
        p[w] = (prev + next) / 2;
        return w;
    }

    float kappa = s[w] != 0 ? radius / dc - 1 : -1;
    // Each spring factor is wanted / actual - 1, so its term is as long as the error: lp = 1 and
    // dp = 2 give -0.5, a pull of length 1 towards prev. A kappa of -1 pulls straight at the
    // wanted point.
    Vec2f force = (p[w] - prev) * (lp / dp - 1) + (p[w] - next) * (ln / dn - 1) + (p[w] - wanted) * kappa;

    if (repel && segments)
    {
        for (int j = 0; j < k; j++)
        {
            if (j == w || (j + 1) % k == w)
                continue;
            const Vec2f& a = p[j];
            const Vec2f& b = p[(j + 1) % k];
            float delta = Vec2f::distPointSegment(p[w], a, b);
            if (delta <= 1e-4f || delta >= 1)
                continue;
            Vec2f foot = a;
            Vec2f edge = b - a;
            if (edge.length() >= 1e-4f)
                foot = a + edge * (Vec2f::dot(p[w] - a, edge) / edge.lengthSqr());
            if (Vec2f::dist(a, p[w]) < Vec2f::dist(foot, p[w]))
                foot = a;
            if (Vec2f::dist(b, p[w]) < Vec2f::dist(foot, p[w]))
                foot = b;
            force += (p[w] - foot) * ((1 - delta) / delta);
        }
    }
    else if (repel)
    {
        for (int j = 0; j < k; j++)
        {
            Vec2f q = p[j];
            Vec2f step = (p[(j + 1) % k] - p[j]) / (float)L[j];
            int t = num[j];
            // Steps over the ring atoms on side j, one bond at a time. The c == 0 case lets a side
            // start even when both ends carry the same ring number, and c < m bounds the walk.
            for (int c = 0; c < m && (c == 0 || t != num[(j + 1) % k]); c++)
            {
                bool near_w = t == num[w] || t == (num[w] - 1 + m) % m || t == (num[w] + 1) % m;
                float d2 = Vec2f::distSqr(q, p[w]);
                if (!near_w && d2 > 1e-8f && d2 < 1)
                {
                    float d = sqrtf(d2);
                    // The push has length 1 - d: 0.75 at a distance of 0.25, fading to nothing at
                    // one bond.
                    force += (p[w] - q) * ((1 - d) / d);
                }
                q += step;
                t = (t + 1) % m;
            }
        }
    }

    p[w] += force * multiplier;
    return w;
}

} // namespace

// Lower is better. The result is the worst single error, plus small terms for diff and for lack of
// roundness, plus 1000 for each count in bad, so broken shapes rank behind merely distorted ones.
float MoleculeLayoutMacrocycles::badness(int k, int m, const int* s, const int* L, const int* num, const Vec2f* p,
                                         int diff)
{
    const float eps = 1e-9f;
    float worst = 0;
    int bad = 0;

    for (int j = 0; j < k; j++)
    {
        float e = Vec2f::dist(p[j], p[(j + 1) % k]) / (float)L[j];
        // Short and long sides weigh alike: half the wanted length and twice the wanted length
        // both score 1.
        if (e < eps)
            bad += 1;
        else if (e < 1)
            worst = std::max(worst, 1 / e - 1);
        else
            worst = std::max(worst, e - 1);
    }

    for (int j = 0; j < k; j++)
    {
        Vec2f a = p[(j + 1) % k] - p[j];
        a /= a.length();
        Vec2f b = p[(j - 1 + k) % k] - p[j];
        b /= b.length();
        // Rounding can take the cosine of a folded corner past 1; a zero
        // bond (counted above) leaves it not a number.
        float cosine = Vec2f::dot(a, b);
        if (cosine > 1)
            cosine = 1;
        else if (cosine < -1)
            cosine = -1;
        float phi = acosf(cosine);
        // Gives phi the sign of the corner. On a counterclockwise polygon a convex corner stays
        // positive: at (0,0) with next (1,0) and previous (0,1), cross(b, a) is -1.
        if (Vec2f::cross(b, a) > 0)
            phi = -phi;
        phi = phi / target_angle[num[j]];
        if (phi * (float)s[j] <= 0)
            bad += 1000;
        float r = fabsf(phi) > 1 ? phi : 1 / phi;
        // With a target of 120 degrees, an angle of 80 gives phi = 2/3 and r = 1.5, so for s = 1
        // the error is 0.25 before weighting. A not-a-number value drops out here, because
        // std::max keeps its first argument when the comparison fails; worst must stay first.
        worst = std::max(worst, fabsf((r - (float)s[j]) / 2) * angle_importance[num[j]]);
    }

    // One sample per ring atom, in ring order from atom num[0]: the atoms'
    // places on the polygon.
    Array<Vec2f> samples;
    for (int j = 0; j < k; j++)
    {
        const Vec2f& from = p[j];
        const Vec2f& to = p[(j + 1) % k];
        float edge = (float)L[j];
        int t = num[j];
        for (int c = 0; c < m && (c == 0 || t != num[(j + 1) % k]); c++)
        {
            samples.push((from * (edge - (float)c) + to * (float)c) / edge);
            t = (t + 1) % m;
        }
    }

    // Each unordered pair of non-adjacent sample segments stands for both
    // orders; segments whose boxes lie over 1.5 apart cannot come closer
    // than 1.
    const int count = samples.size();
    for (int a = 0; a < count; a++)
    {
        const Vec2f& a1 = samples[a];
        const Vec2f& a2 = samples[(a + 1) % count];
        for (int b = a + 2; b < count; b++)
        {
            // The last segment meets the first one across the wrap, so this pair is adjacent too.
            if (a == (b + 1) % count)
                continue;
            const Vec2f& b1 = samples[b];
            const Vec2f& b2 = samples[(b + 1) % count];
            if (std::min(b1.x, b2.x) - std::max(a1.x, a2.x) > 1.5f ||
                std::min(a1.x, a2.x) - std::max(b1.x, b2.x) > 1.5f ||
                std::min(b1.y, b2.y) - std::max(a1.y, a2.y) > 1.5f || std::min(a1.y, a2.y) - std::max(b1.y, b2.y) > 1.5f)
                continue;
            float d = Vec2f::distSegmentSegment(a1, a2, b1, b2);
            if (fabsf(d) < eps)
                bad += 2;
            else if (d < 1)
                worst = std::max(worst, 1 / d - 1);
        }
    }

    worst = (float)((double)worst + diff * 1.0 / m);

    float area = 0;
    for (int i = 1; i < k - 1; i++)
        area += Vec2f::cross(p[i] - p[0], p[(i + 1) % k] - p[0]) / 2;
    area = fabsf(area);
    // A drawn part attached at a reflex atom counts with its area times the
    // squared distance of the atoms where it starts and ends.
    if (count == m)
        for (int j = 0; j < k; j++)
        {
            int v = num[j];
            int f = component_finish[v];
            if (f == v || s[j] != -1)
                continue;
            // Turns a ring number into a sample index counted from num[0]: with m = 10 and num[0]
            // = 7, atom 2 gives -5, then 5.
            const Vec2f& start = samples[((v - num[0]) % m + m) % m];
            const Vec2f& finish = samples[((f - num[0]) % m + m) % m];
            area += vertex_added_square[v] * Vec2f::distSqr(finish, start);
        }

    float perimeter = 0;
    for (int j = 0; j < k; j++)
        perimeter += Vec2f::dist(p[(j + 1) % k], p[j]);
    // The ratio is 1 for a circle and grows as the shape gets thinner or more dented: a unit
    // square gives 16 / (4 pi) = 1.27, adding about 0.055.
    worst += ((perimeter * perimeter / 4 / MATH_PI) / area - 1) / 5;

    return (float)((double)worst + 1000.0 * bad);
}

// Starts from a walk that may be open, p[0] and p[k] apart, and applies random angle and bond
// moves. Once the ends are within half a unit they are joined, and from then on the moves keep
// them joined. The fixed seed makes equal input give equal output.
void MoleculeLayoutMacrocycles::smoothing2(int k, int m, const int* s, const int* L, const int* num, Vec2f* p)
{
    Random random(931170241);
    float multiplier = 0.3f;
    const int iterations = 200 * k;
    for (int i = 0; i < iterations; i++)
    {
        if ((double)Vec2f::distSqr(p[0], p[k]) < 0.25)
            p[k] = p[0];

        // Drawn in every iteration, also the skipped ones.
        bool angle = (random.next() & 1) != 0;
        bool forward = (random.next() & 1) != 0;
        int v = random.next(k + 1);

        // The ends of an open walk have no angle and no bond beyond them. In a closed walk k is
        // just the copy of point 0.
        if (Vec2f::distSqr(p[0], p[k]) != 0)
        {
            if (angle && (v == 0 || v == k))
                continue;
            if (!angle && ((v == 0 && !forward) || (v == k && forward)))
                continue;
        }
        else if (v == k)
            continue;

        improvement2(i, k, m, s, L, num, p, v, angle, forward, multiplier);
        // The steps shrink only while the walk is closed; an open one keeps its full step until
        // the ends meet.
        if (Vec2f::distSqr(p[k], p[0]) == 0)
            multiplier *= CHANGE_FACTOR;
    }
}

void MoleculeLayoutMacrocycles::improvement2(int /*i*/, int k, int /*m*/, const int* s, const int* L, const int* num,
                                             Vec2f* p, int v, bool angle, bool forward, float multiplier)
{
    profilingTimerStart(timer, "improvement2");
    bool closed = Vec2f::distSqr(p[0], p[k]) == 0;
    int prev = v - 1;
    int next = v + 1;
    if (closed)
    {
        if (next == k)
            next = 0;
        if (prev == -1)
            prev = k - 1;
    }
    int other = forward ? next : prev;

    if (angle)
    {
        if (Vec2f::dist(p[prev], p[v]) < 2e-6f || Vec2f::dist(p[next], p[v]) < 2e-6f)
            return;
        float phi = p[v].calc_angle(p[next], p[prev]);
        while (phi > MATH_2PI)
            phi -= MATH_2PI;
        while (phi < 0)
            phi += MATH_2PI;

        float target = target_angle[num[v]];
        if (s[v] < 0)
            target = MATH_2PI - target;
        // The limit lying on phi's side of the target, within the half turn that holds the target.
        // For target 2.1 and phi 2 it is 0, so r1 steps up towards the target and r2 steps down,
        // away from it.
        float extreme;
        if (target > MATH_PI)
            extreme = phi > target ? MATH_2PI : MATH_PI;
        else
            extreme = target > phi ? 0 : MATH_PI;

        bool on_target = fabsf(phi - target) < 1e-6f;
        float r1 = on_target ? phi * multiplier : (target - phi) * multiplier;
        float r2 = on_target ? -phi * multiplier : (extreme - phi) * multiplier;

        if (!closed)
        {
            // The angle, seen from p[v], from the walk's end to its start.
            float sigma = phi;
            while (sigma < 0)
                sigma += MATH_2PI;
            while (sigma >= MATH_2PI)
                sigma -= MATH_2PI;
            // Walking the points on both sides of v adds up how far the gap opens as seen from
            // p[v]; sigma is not folded again, so turns of the walk accumulate.
            for (int j = next; j < k; j++)
                sigma -= p[v].calc_angle(p[j], p[j + 1]);
            for (int j = prev; j >= 1; j--)
                sigma += p[v].calc_angle(p[j], p[j - 1]);
            float r = 0;
            // A step is taken only if it brings sigma nearer to 0, even if that moves phi off its
            // target: closing the walk comes first.
            if (fabsf(sigma + r1) < fabsf(sigma + r))
                r = r1;
            if (fabsf(sigma + r2) < fabsf(sigma + r))
                r = r2;
            // phi is measured from next to prev, so turning the points after v by -r widens it by
            // r.
            stright_rotate_chein(p, k, v, -r);
            return;
        }

        float r = on_target ? 0 : r1;
        if (forward)
            r = -r;
        Vec2f turned;
        turned.rotateAroundSegmentEnd(p[other], p[v], r);
        Vec2f d = turned - p[other];
        // A backward move shifts v by the opposite amount instead of shifting prev. The fading
        // shift then runs on from v and reaches prev last, with weight 1/k.
        if (!forward)
            d.negate();
        soft_move_vertex(p, k, forward ? other : v, d);
        return;
    }

    int u = forward ? v : prev;
    int w = forward ? next : v;
    float current = Vec2f::dist(p[u], p[w]);
    float wanted = (float)L[u];
    Vec2f d1 = p[w] - p[u];
    Vec2f d2 = d1;
    if (fabsf(wanted - current) > 1e-6f)
    {
        // Two coincident points give the stretch no direction.
        if (current == 0)
            return;
        // d1 corrects a part of the error and d2 is its opposite. For a bond of 2 that should be
        // 1, a multiplier of 0.3 makes d1 -0.15 of the bond, giving length 1.7.
        d1 = d1 * ((wanted - current) / current * multiplier);
        d2 = d2 * ((current - wanted) / current * multiplier);
    }
    else
    {
        d1 = d1 * multiplier;
        d2 = d2 * (-multiplier);
    }

    if (closed)
    {
        if (fabsf(wanted - current) > 1e-6f)
            soft_move_vertex(p, k, w, d1);
        return;
    }
    Vec2f gap = p[k] - p[0];
    Vec2f t;
    // In an open walk the shift carries p[k] along, so t is replaced only by a step that leaves
    // p[k] strictly nearer to p[0].
    if ((gap + d1).lengthSqr() < (gap + t).lengthSqr())
        t = d1;
    if ((gap + d2).lengthSqr() < (gap + t).lengthSqr())
        t = d2;
    stright_move_chein(p, k, w, t);
}

void MoleculeLayoutMacrocycles::smoothing(int k, int m, const int* s, const int* L, const int* num, Vec2f* p,
                                          bool segments)
{
    Random random(931170240);
    const int iterations = std::max(50 * m, 2000);
    // Repulsion joins in for the second half only, after the springs have shaped the polygon. With
    // m = 60 there are 3000 steps, the last 1500 of them repelling.
    for (int i = 0; i < iterations; i++)
        improvement(k, m, s, L, num, p, segments, i >= iterations / 2, 0.1f, random.next(k));
}

} // namespace tarvic
