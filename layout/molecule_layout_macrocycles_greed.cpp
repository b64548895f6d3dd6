// The older macrocycle layout's grid depiction: the cheapest walks around
// the ring on the triangular lattice by a dynamic programme over the cost
// table, their selection as closed rings and as bands to wrap onto a
// circle, and the back-tracking of each candidate into a polygon.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/obj_array.h"
#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "layout/macrocycle_lattice_field.h"
#include "layout/molecule_layout_macrocycles.h"

namespace tarvic
{

namespace
{

const unsigned short UNREACHED = 60000;

int hexdist(int a, int b)
{
    return a * b < 0 ? std::max(std::abs(a), std::abs(b)) : std::abs(a) + std::abs(b);
}

// A left rotation by s = shift mod n: old entry s becomes entry 0.
template <typename T> void rotateThrough(Array<T>& a, Array<T>& temp, int n, int shift)
{
    int s = (n + shift % n) % n;
    temp.clear_resize(n);
    for (int j = 0; j < n; j++)
        temp[j] = a[(j + s) % n];
    for (int j = 0; j < n; j++)
        a[j] = temp[j];
}

void rotate(Array<int>& a, int n, int shift)
{
    POOLED_LOCAL_RAW(Array<int>, temp);
    rotateThrough(a, temp, n, shift);
}

void rotate(Array<float>& a, int n, int shift)
{
    POOLED_LOCAL_RAW(Array<float>, temp);
    rotateThrough(a, temp, n, shift);
}

// A candidate end state of the walk.
struct point
{
    int diff;
    int x;
    int y;
    int side;
    int rotation;
    int kind;

    point(int diff_, int x_, int y_, int side_, int rotation_, int kind_)
        : diff(diff_), x(x_), y(y_), side(side_), rotation(rotation_), kind(kind_)
    {
    }
};

// The running selection of closing distances: at most `cap` values kept;
// when there are more, every copy of the largest goes at once.
class BoundedMultiset
{
public:
    explicit BoundedMultiset(int cap) : _cap(cap)
    {
    }

    void insert(int value)
    {
        int at = _values.size();
        _values.push(value);
        while (at > 0 && _values[at - 1] > value)
        {
            _values[at] = _values[at - 1];
            at--;
        }
        _values[at] = value;
        if (_values.size() > _cap)
        {
            int largest = _values.top();
            while (_values.size() > 0 && _values.top() == largest)
                _values.pop();
        }
    }

    bool empty() const
    {
        return _values.size() == 0;
    }

    // Defined while not empty.
    int largest()
    {
        return _values.top();
    }

private:
    int _cap;
    Array<int> _values;
};

// Side penalty of atom i turning to `side` (1 left, 0 right).
int penalty(int weight, int side)
{
    if (std::abs(weight) <= 12)
        return 0;
    if (side == 0 && weight > 0)
        return weight;
    if (side == 1 && weight < 0)
        return -weight;
    return 0;
}

} // namespace

int MoleculeLayoutMacrocycles::get_diff_grid(int x, int y, int rotation, int cost)
{
    return hexdist(x - init_x, y - init_y) + 2 * std::abs(std::abs(rotation - 54) - 1) + cost;
}

int MoleculeLayoutMacrocycles::get_diff_circle(int a, int b, int rotation, int cost)
{
    return hexdist(a, b - init_y) + 2 * std::abs(rotation - 49) + cost;
}

void MoleculeLayoutMacrocycles::_renumber(int shift)
{
    const int n = length;
    rotate(vertex_weight, n, shift);
    rotate(vertex_stereo, n, shift);
    rotate(edge_stereo, n, shift);
    rotate(angle_importance, n, shift);
    rotate(target_angle, n, shift);
    // The attached parts follow, their ends renumbered alike.
    rotate(vertex_added_square, n, shift);
    rotate(component_finish, n, shift);
    int s = (n + shift % n) % n;
    for (int v = 0; v < n; v++)
        component_finish[v] = ((component_finish[v] - s) % n + n) % n;
}

float MoleculeLayoutMacrocycles::depictionMacrocycleGreed(bool /*profi*/)
{
    {
        profilingTimerStart(timer, "answerField");
    }
    const int n = length;
    if (n >= max_size)
        return 1e9f;

    // The walk starts with the best bond that is not trans.
    int start = -1;
    int best_score = 0;
    for (int i = 0; i < n; i++)
    {
        if (edge_stereo[i] == 2)
            continue;
        int score = edge_stereo[i] + vertex_weight[i] + vertex_weight[(i + 1) % n] - vertex_weight[(i - 1 + n) % n] / 2 -
                    vertex_weight[(i + 2) % n] / 2;
        if (start < 0 || score > best_score)
        {
            start = i;
            best_score = score;
        }
    }
    if (start < 0)
        return 1e9f;

    // The inputs return to the caller's numbering on every exit.
    _renumber(start);
    float result;
    try
    {
        result = _greedDepiction();
    }
    catch (...)
    {
        _renumber(-start);
        throw;
    }
    _renumber(-start);

    POOLED_LOCAL_RAW(Array<Vec2f>, placed);
    placed.copy(positions);
    for (int j = 0; j < n; j++)
        positions[(j + start) % n] = placed[j];
    return result;
}

unsigned short MoleculeLayoutMacrocycles::_cost(const Data& data, int step, int rotation, int side, int x, int y)
{
    // Only states of the region are ever asked for; anything else reads
    // unreached.
    if (!data.contains(step, rotation, side, x, y))
        return UNREACHED;
    return data.cells[data.index(step, rotation, side, x, y)];
}

void MoleculeLayoutMacrocycles::_greedField(Data& data)
{
    const int n = length;
    unsigned short* cells = data.cells;
    // Every slab with its frame starts unreached.
    std::fill_n(cells, data.slabStart(n + 1), UNREACHED);
    cells[data.index(0, init_rot, 1, init_x, init_y)] = 0;
    cells[data.index(1, init_rot, 1, init_x + 1, init_y)] = 0;

    profilingTimerStart(timer, "main.for");
    const int DX[6] = {1, 0, -1, -1, 0, 1};
    const int DY[6] = {0, 1, 1, 0, -1, -1};
    for (int i = 1; i < n; i++)
    {
        _checkCancelled();
        // The closing bond to atom 0, which turns left: a cis bond needs
        // atom n - 1 to turn left too, a trans bond to turn right.
        int excluded = -1;
        if (i == n - 1)
            excluded = edge_stereo[n - 1] == 1 ? 0 : (edge_stereo[n - 1] == 2 ? 1 : -1);
        const bool turning = vertex_stereo[i] != 0;
        const int before = edge_stereo[i - 1];
        // Only the states reached after i steps can be relaxed.
        const Data::Bounds& b = data.bounds(i);
        const int width = b.y_hi - b.y_lo + 1;

        for (int r = b.r_lo; r <= b.r_hi; r++)
            for (int t = 0; t < 2; t++)
            {
                // (new direction, new side, added cost) of each allowed move.
                int moves[2][3];
                int count = 0;
                if (!turning)
                {
                    if (t != excluded)
                    {
                        moves[count][0] = r;
                        moves[count][1] = t;
                        moves[count++][2] = 0;
                    }
                }
                else
                {
                    if (before != 2 && t != excluded)
                    {
                        moves[count][0] = t == 0 ? r - 1 : r + 1;
                        moves[count][1] = t;
                        moves[count++][2] = 1 + penalty(vertex_weight[i], t);
                    }
                    if (before != 1 && 1 - t != excluded)
                    {
                        moves[count][0] = t == 0 ? r + 1 : r - 1;
                        moves[count][1] = 1 - t;
                        moves[count++][2] = penalty(vertex_weight[i], 1 - t);
                    }
                }

                for (int m = 0; m < count; m++)
                {
                    int to_r = moves[m][0];
                    int dx = DX[to_r % 6];
                    int dy = DY[to_r % 6];
                    int added = moves[m][2];
                    for (int x = b.x_lo; x <= b.x_hi; x++)
                    {
                        const unsigned short* from = cells + data.index(i, r, t, x, b.y_lo);
                        unsigned short* into = cells + data.index(i + 1, to_r, moves[m][1], x + dx, b.y_lo + dy);
                        for (int y = 0; y < width; y++)
                        {
                            if (from[y] >= UNREACHED)
                                continue;
                            int u = from[y] + added;
                            if (u < into[y])
                                into[y] = (unsigned short)u;
                        }
                    }
                }
            }
    }
}

float MoleculeLayoutMacrocycles::_greedDepiction()
{
    const int n = length;
    const int xl = std::max(1, init_x - n), xr = std::min(103, init_x + n);
    const int yl = std::max(1, init_y - n), yr = std::min(103, init_y + n);
    const int rl = std::max(1, init_rot - n), rr = std::min(103, init_rot + n);
    Data data(n);
    _greedField(data);

    POOLED_LOCAL(ObjArray<point>, points);
    for (int kind = 1; kind >= 0; kind--)
    {
        // Closed rings end near the start one turn on; bands end like a
        // straight zig-zag of n bonds.
        auto diff = [&](int x, int y, int r, int v) {
            return kind == 1 ? get_diff_grid(x, y, r, v) : get_diff_circle(x - init_x - n / 2, y - n / 2, r, v);
        };
        const int r_from = kind == 1 ? init_rot : rl;
        BoundedMultiset selection(100);
        int limit = 59999;
        for (int r = r_from; r <= rr; r++)
            for (int t = 0; t < 2; t++)
                for (int x = xl; x <= xr; x++)
                    for (int y = yl; y <= yr; y++)
                    {
                        int v = _cost(data, n, r, t, x, y);
                        if (v > UNREACHED)
                            continue;
                        int delta = diff(x, y, r, v);
                        if (delta > limit)
                            continue;
                        selection.insert(delta);
                        limit = selection.largest();
                    }
        for (int r = r_from; r <= rr; r++)
            for (int t = 0; t < 2; t++)
                for (int x = xl; x <= xr; x++)
                    for (int y = yl; y <= yr; y++)
                    {
                        int v = _cost(data, n, r, t, x, y);
                        if (v >= UNREACHED)
                            continue;
                        int delta = diff(x, y, r, v);
                        if (delta <= limit)
                            points.push(delta, x, y, t, r, kind);
                    }
    }

    float best = 1e30f;
    for (int i = 0; i < points.size(); i++)
    {
        _checkCancelled();
        profilingTimerStart(timer, "selector.for");
        const point& pt = points[i];
        best = std::min(best, _greedCandidate(data, pt.x, pt.y, pt.side, pt.rotation, pt.kind, best));
    }
    return best;
}

float MoleculeLayoutMacrocycles::_greedCandidate(const Data& data, int x, int y, int side, int rotation, int kind,
                                                 float best)
{
    const int n = length;
    const Array<int>& E = edge_stereo;
    const Array<int>& S = vertex_stereo;
    int X[max_size + 1], Y[max_size + 1], Rot[max_size + 1], Side[max_size + 1];

    X[n] = x;
    Y[n] = y;
    Rot[n] = rotation;
    Side[n] = side;
    for (int i = n - 1; i >= 1; i--)
    {
        X[i] = X[i + 1] - getDx(Rot[i + 1]);
        Y[i] = Y[i + 1] - getDy(Rot[i + 1]);
        if (S[i] == 0)
        {
            Side[i] = Side[i + 1];
            Rot[i] = Rot[i + 1];
            continue;
        }
        Rot[i] = Side[i + 1] == 0 ? Rot[i + 1] + 1 : Rot[i + 1] - 1;

        // Which side a ring drawn as a circle would take here: the tangent
        // of the arc from atom 0 to atom i.
        float arc = (float)(i * (sqrt(3.0) + 1.5) * 3.14159265358979323846 / 12);
        Vec2f v = latticePoint(X[i] - init_x, Y[i] - init_y);
        float chord = v.length();
        float gamma = 0;
        if (chord > 0.001f)
        {
            float lo = 0.001f;
            float hi = MATH_2PI - 0.001f;
            while (hi - lo > 0.001f)
            {
                float mid = (lo + hi) / 2;
                if (mid * chord / (2 * sinf(mid / 2)) > arc)
                    hi = mid;
                else
                    lo = mid;
            }
            gamma = v.tiltAngle2() + hi / 2;
        }
        bool prefer = ((float)(Rot[i] - init_rot) * 1.0471976f + MATH_PI / (float)n > gamma) == (Side[i + 1] != 0);

        int w = penalty(vertex_weight[i], Side[i + 1]);
        int reached = _cost(data, i + 1, Rot[i + 1], Side[i + 1], X[i + 1], Y[i + 1]);
        bool same_fits = _cost(data, i, Rot[i], Side[i + 1], X[i], Y[i]) + w + 1 == reached;
        Side[i] = -1;
        if (!prefer && E[i - 1] != 2 && same_fits)
            Side[i] = Side[i + 1];
        if (E[i - 1] != 1 && _cost(data, i, Rot[i], 1 - Side[i + 1], X[i], Y[i]) + w == reached)
            Side[i] = 1 - Side[i + 1];
        if (prefer && E[i - 1] != 2 && same_fits)
            Side[i] = Side[i + 1];
        if (Side[i] == -1)
            throw Error("Path not find (%d): %d.", n, reached);
    }
    X[0] = init_x;
    Y[0] = init_y;
    Rot[0] = init_rot;
    Side[0] = 1;

    // The polygon of the turning atoms (of all atoms when fewer than 3 turn).
    int num[max_size + 1], L[max_size], s[max_size];
    Vec2f P[max_size + 1];
    int K = 0;
    for (int v = 0; v < n; v++)
        if (S[v] != 0)
            num[K++] = v;
    if (K < 3)
    {
        K = n;
        for (int v = 0; v < n; v++)
            num[v] = v;
    }
    num[K] = n;
    for (int j = 0; j < K - 1; j++)
        L[j] = num[j + 1] - num[j];
    L[K - 1] = num[0] - num[K - 1] + n;
    for (int j = 0; j < K; j++)
    {
        int turn = Rot[num[j] + 1] - Rot[num[j]];
        s[j] = turn > 0 ? 1 : (turn < 0 ? -1 : 0);
    }
    if (num[0] == 0)
        s[0] = 1;
    for (int j = 0; j <= K; j++)
        P[j] = latticePoint(X[num[j]], Y[num[j]]);
    Vec2f origin = P[0];
    for (int j = 0; j <= K; j++)
        P[j] -= origin;

    if (kind == 0)
    {
        // Wrap the band onto a circle of its own length; points left of its
        // axis move inward by half their offset.
        if (P[K].lengthSqr() < 1e-6f)
            return 1e30f;
        Vec2f axis = P[K] / P[K].length();
        for (int j = 0; j <= K; j++)
            P[j].rotateL(axis);
        float band = P[K].x;
        if (band <= 0)
            band = 1.0f;
        float radius = band / MATH_2PI;
        for (int j = 0; j <= K; j++)
        {
            Vec2f wrapped(radius - P[j].y / 2, 0);
            wrapped.rotate(P[j].x * MATH_2PI / band);
            P[j] = wrapped;
        }
    }

    smoothing2(K, n, s, L, num, P);

    int d = _cost(data, n, rotation, side, x, y);
    for (int j = 0; j + 1 < K; j++)
        if ((s[j] == 1 && s[j + 1] == 1) || (s[j] == -1 && s[j + 1] == -1))
            d--;
    float score = badness(K, n, s, L, num, P, d);
    if (score < best)
        for (int j = 0; j < K; j++)
            for (int c = 0; c < L[j]; c++)
                positions[(num[j] + c) % n] = (P[j] * (float)(L[j] - c) + P[(j + 1) % K] * (float)c) / (float)L[j];
    return score;
}

} // namespace tarvic
