// The older macrocycle layout: inputs, the choice between the two
// depictions and the circle depiction with its rails and turn signs.
#include "layout/molecule_layout_macrocycles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/cancellation_handler.h"
#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

MoleculeLayoutMacrocycles::Data::Data(int n)
{
    // The depiction's region, clipped to 1..103 as it is, and within it what
    // a walk reaches: one lattice step and one turn a step; step 0 also has
    // step 1's bounds.
    const int xl = std::max(1, init_x - n), xr = std::min(max_size - 2, init_x + n);
    const int yl = std::max(1, init_y - n), yr = std::min(max_size - 2, init_y + n);
    const int rl = std::max(1, init_rot - n), rr = std::min(max_size - 2, init_rot + n);
    _bounds.clear_resize(n + 1);
    _base.clear_resize(n + 2);
    size_t total = 0;
    for (int i = 0; i <= n; i++)
    {
        const int q = std::max(i, 1);
        Bounds& b = _bounds[i];
        b.r_lo = std::max(rl, init_rot - q);
        b.r_hi = std::min(rr, init_rot + q);
        b.x_lo = std::max(xl, init_x - q);
        b.x_hi = std::min(xr, init_x + q);
        b.y_lo = std::max(yl, init_y - q);
        b.y_hi = std::min(yr, init_y + q);
        _base[i] = total;
        total += (size_t)(b.r_hi - b.r_lo + 3) * 2 * (b.x_hi - b.x_lo + 3) * (b.y_hi - b.y_lo + 3);
    }
    _base[n + 1] = total;
    // Every cell is written before it is read.
    cells = static_cast<unsigned short*>(malloc(total * sizeof(unsigned short)));
    if (cells == nullptr)
        throw Error("no memory for the cost table");
}

MoleculeLayoutMacrocycles::Data::~Data()
{
    free(cells);
}

LOCAL_POOL_DEFINE(MoleculeLayoutMacrocycles)

MoleculeLayoutMacrocycles::MoleculeLayoutMacrocycles(int length_)
    : LOCAL_POOL_INIT(), length(length_), LOCAL_POOL_BIND(vertex_weight),
      LOCAL_POOL_BIND(vertex_stereo), LOCAL_POOL_BIND(vertex_added_square), LOCAL_POOL_BIND(edge_stereo),
      LOCAL_POOL_BIND(vertex_drawn), LOCAL_POOL_BIND(positions), LOCAL_POOL_BIND(component_finish),
      LOCAL_POOL_BIND(target_angle), LOCAL_POOL_BIND(angle_importance)
{
    vertex_weight.clear_resize(length);
    vertex_weight.zerofill();
    vertex_stereo.clear_resize(length);
    vertex_stereo.zerofill();
    vertex_added_square.clear_resize(length);
    vertex_added_square.fill(0);
    edge_stereo.clear_resize(length);
    edge_stereo.zerofill();
    vertex_drawn.clear_resize(length);
    vertex_drawn.fill(false);
    positions.clear_resize(length);
    positions.fill(Vec2f());
    component_finish.clear_resize(length);
    for (int v = 0; v < length; v++)
        component_finish[v] = v;
    target_angle.clear_resize(length);
    target_angle.fill(0);
    angle_importance.clear_resize(length);
    angle_importance.fill(1.0f);
}

void MoleculeLayoutMacrocycles::addVertexOutsideWeight(int v, int w)
{
    vertex_weight[v] += 12 * w;
}

void MoleculeLayoutMacrocycles::setVertexEdgeParallel(int v, bool parallel)
{
    vertex_stereo[v] = parallel ? 0 : 1;
}

int MoleculeLayoutMacrocycles::getVertexStereo(int v) const
{
    return vertex_stereo[v];
}

void MoleculeLayoutMacrocycles::set_vertex_added_square(int v, float a)
{
    vertex_added_square[v] = a;
}

void MoleculeLayoutMacrocycles::setEdgeStereo(int e, int code)
{
    edge_stereo[e] = code;
}

void MoleculeLayoutMacrocycles::setVertexDrawn(int v, bool drawn)
{
    vertex_drawn[v] = drawn;
}

void MoleculeLayoutMacrocycles::set_component_finish(int v, int w)
{
    component_finish[v] = w;
}

void MoleculeLayoutMacrocycles::set_target_angle(int v, float a)
{
    target_angle[v] = a;
}

void MoleculeLayoutMacrocycles::set_angle_importance(int v, float a)
{
    angle_importance[v] = a;
}

const Vec2f& MoleculeLayoutMacrocycles::getPos(int v) const
{
    return positions[v];
}

bool MoleculeLayoutMacrocycles::canApply(BaseMolecule& mol)
{
    if (!Graph::isConnected(mol))
        return false;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.getVertex(v).degree() != 2)
            return false;
    return true;
}

void MoleculeLayoutMacrocycles::doLayout()
{
    profilingTimerStart(timer, "bc.layout");
    float circle = depictionCircle();
    float grid = depictionMacrocycleGreed(false);
    // On a tie the grid depiction stays; the circle is redrawn exactly.
    if (grid > circle)
        depictionCircle();
}

namespace
{

void negate(Array<bool>& flags, int from, int to)
{
    for (int v = from; v <= to; v++)
        flags[v] = !flags[v];
}

} // namespace

float MoleculeLayoutMacrocycles::depictionCircle()
{
    const int n = length;
    const Array<int>& E = edge_stereo;
    const Array<int>& S = vertex_stereo;
    const Array<int>& W = vertex_weight;
    auto cyc = [n](int v) { return ((v % n) + n) % n; };

    int cis_count = 0;
    int free_count = 0;
    for (int i = 0; i < n; i++)
    {
        if (E[i] == 1)
            cis_count++;
        if (E[i] == 0)
            free_count++;
    }
    if (free_count == 0)
        return 1000000;

    // Rails: up on the outer circle, not up on the inner one; entry n is
    // atom 0 reached again.
    POOLED_LOCAL_RAW(Array<bool>, up);
    POOLED_LOCAL_RAW(Array<bool>, only_up);
    up.clear_resize(n + 1);
    only_up.clear_resize(n + 1);
    only_up.fill(false);
    bool forced = false;
    for (int i = 0; i < n; i++)
        if (E[i] == 1 && E[cyc(i - 1)] == 1)
        {
            // Two cis bonds in a row keep three atoms on the outer rail.
            only_up[cyc(i - 1)] = only_up[i] = only_up[cyc(i + 1)] = true;
            forced = true;
        }
    for (int v = 0; v < n; v++)
        up[v] = only_up[v];
    up[n] = false;

    if (!forced)
    {
        for (int i = 0; i < n; i++)
            up[i + 1] = E[i] == 1 ? up[i] : !up[i];

        if ((cis_count + n) % 2 == 0)
        {
            // The alternation closes: cis bonds go outside when they can.
            int outer = 0, inner = 0;
            for (int i = 0; i < n; i++)
                if (E[i] == 1)
                    (up[i] ? outer : inner)++;
            if (outer < inner)
                negate(up, 0, n);
        }
        else if (cis_count == 0)
        {
            int s = 0;
            if (!(E[0] == 0 && E[n - 1] == 0 && S[0] != 0))
                for (int j = 1; j < n; j++)
                    if (E[j] != 0 || E[j - 1] != 0 || S[j] == 1)
                        s = j;
            negate(up, s, n);
            if (!up[s])
                negate(up, 0, n);
        }
        else
        {
            // The break goes where the most cis bonds end up outside.
            int s = 0;
            int best = -1;
            for (int j = 0; j < n; j++)
            {
                if (E[j] != 1 && E[cyc(j - 2)] != 1)
                    continue;
                int score = 0;
                for (int k = 0; k < n; k++)
                    if (E[k] == 1)
                        score += (up[k] && k < j) || (!up[k] && k >= j) ? 1 : -1;
                if (up[j])
                    score = -score;
                if (score > best)
                {
                    best = score;
                    s = j;
                }
            }
            negate(up, s, n);
            if (!up[s])
                negate(up, 0, n);
        }
    }
    else
    {
        for (int b = 0; b < n; b++)
        {
            if (only_up[b] || !only_up[cyc(b - 1)])
                continue;
            // A free run from b up to the next forced atom e.
            int a = b;
            int e = a;
            while (!only_up[e])
                e = cyc(e + 1);
            for (int j = a; j != e; j = cyc(j + 1))
                up[j] = E[cyc(j - 1)] == 1 ? up[cyc(j - 1)] : !up[cyc(j - 1)];
            if (!up[cyc(e - 1)])
                continue;

            // The run would meet the outer atom e across a bond that is not
            // cis: flip a tail of it.
            int f = -1;
            for (int j = a; j != e; j = cyc(j + 1))
                if (E[j] != 1 && E[cyc(j - 1)] != 1)
                    f = j;
            if (f < 0)
            {
                POOLED_LOCAL(Array<int>, free);
                for (int j = a; j != e; j = cyc(j + 1))
                    if (E[cyc(j - 1)] == 0 || E[j] == 0)
                        free.push(j);
                f = free.size() > 0 ? free[free.size() / 2] : a;
            }
            for (int j = f; j != e; j = cyc(j + 1))
                up[j] = !up[j];
        }
    }

    // Side penalty of outside weights against the rails.
    int d = 0;
    for (int i = 0; i < n; i++)
    {
        bool next_up = up[cyc(i + 1)];
        bool prev_up = up[cyc(i - 1)];
        if (!up[i] && (next_up || prev_up) && W[i] > 0)
            d += W[i];
        if ((up[i] || (!next_up && !prev_up)) && W[i] < 0)
            d -= W[i];
    }

    POOLED_LOCAL_RAW(Array<Vec2f>, p);
    p.clear_resize(n + 1);
    float radius = (float)(n * sqrt(3.0) / 2 / (double)MATH_2PI);
    for (int v = 0; v <= n; v++)
    {
        float r = (float)((double)radius + (up[v] ? 0.25 : -0.25));
        Vec2f point(r, 0);
        point.rotate(MATH_2PI / (float)n * (float)v);
        p[v] = point;
    }

    // Turn signs, from an atom next to a free bond, until a convex one is
    // met again; -1 also marks an unset sign.
    POOLED_LOCAL_RAW(Array<int>, rotateAngle);
    rotateAngle.clear_resize(n);
    rotateAngle.fill(-1);
    int i = 0;
    while (i < n - 1 && E[cyc(i - 1)] != 0 && E[i] != 0)
        i++;
    // Two passes settle every sign: a free bond breaks each chain of cis
    // and trans bonds.
    for (int steps = 0; rotateAngle[i] == -1 && steps <= 3 * n; steps++)
    {
        int before = cyc(i - 1);
        if (E[before] == 1)
            rotateAngle[i] = rotateAngle[before];
        else if (E[before] == 2)
            rotateAngle[i] = -rotateAngle[before];
        else if (up[i])
            rotateAngle[i] = 1;
        else
            rotateAngle[i] = up[cyc(i + 1)] || up[before] ? -1 : 1;
        i = cyc(i + 1);
    }

    POOLED_LOCAL_RAW(Array<int>, edgeLength);
    POOLED_LOCAL_RAW(Array<int>, vertexNumber);
    edgeLength.clear_resize(n);
    vertexNumber.clear_resize(n);
    for (int v = 0; v < n; v++)
    {
        edgeLength[v] = 1;
        vertexNumber[v] = v;
    }
    smoothing2(n, n, rotateAngle.ptr(), edgeLength.ptr(), vertexNumber.ptr(), p.ptr());
    for (int v = 0; v < n; v++)
        positions[v] = p[v];
    return badness(n, n, rotateAngle.ptr(), edgeLength.ptr(), vertexNumber.ptr(), p.ptr(), d);
}

void MoleculeLayoutMacrocycles::_checkCancelled()
{
    CancellationHandler* handler = getCancellationHandler();
    if (handler != nullptr && handler->isCancelled())
        throw Error("Molecule layout has been cancelled: %s", handler->cancelledRequestMessage());
}

} // namespace tarvic
