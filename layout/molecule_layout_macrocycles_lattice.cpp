// The macrocycle lattice layout's driver: inputs, the regular polygon, the
// start rotation, the zig-zag layout and the choice among the lattice walks.
#include "layout/molecule_layout_macrocycles_lattice.h"

#include <algorithm>
#include <cmath>

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"

namespace tarvic
{

namespace
{

// Element k receives former element (k + s) mod n, for k < n.
template <typename T> void rotateLeft(Array<T>& ar, Array<T>& temp, int n, int s)
{
    // The shift s must lie in 0..n-1, because it is not reduced here. With n = 5 and s = 2, old
    // entry 2 lands at 0 and old entry 0 at 3. Entries from n on are not touched, which matters
    // once positions holds n + 1 of them.
    temp.clear_resize(n);
    for (int k = 0; k < n; k++)
    {
        if (k >= s)
            temp[k - s] = ar[k];
        else
            temp[k + n - s] = ar[k];
    }
    for (int k = 0; k < n; k++)
        ar[k] = temp[k];
}

// The zig-zag states: the last three bits of the walk, newest lowest; a
// state's direction bit says whether the walk goes up or down there.
const int ZIGZAG_DIR[8] = {1, 0, 1, 1, 0, 0, 1, 1};
// Heights run from 0 to 18, and a step that would leave that range is dropped. The walk starts at
// 6 and aims at 12, a net climb of six. Since each step changes the height by one, an odd ring
// cannot end exactly on the aim.
const int ZIGZAG_HEIGHTS = 19;
const int ZIGZAG_START_HEIGHT = 6;
const int ZIGZAG_AIM = 12;

// A move (state s, new bit b) with code d = 2s + b keeps the direction bit
// (type 1, fits a cis bond) or changes it (type 2, fits a trans bond).
int zigzagType(int d)
{
    // d / 2 is the state before the move and d % 8 the state after it. From state 2 with new bit
    // 1, d = 5: the direction goes from 1 to 0, so the move is type 2.
    return ZIGZAG_DIR[d % 8] == ZIGZAG_DIR[d / 2] ? 1 : 2;
}

// Flat index into a table of (n + 1) * 19 * 8 flags; step 1, height 6, state 2 gives (19 + 6) * 8
// + 2 = 202.
int canIndex(int step, int height, int state)
{
    return (step * ZIGZAG_HEIGHTS + height) * 8 + state;
}

} // namespace

LOCAL_POOL_DEFINE(MoleculeLayoutMacrocyclesLattice)

MoleculeLayoutMacrocyclesLattice::MoleculeLayoutMacrocyclesLattice(int size)
    : length(size), rotate_length(0), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(vertex_weight), LOCAL_POOL_BIND(vertex_stereo),
      LOCAL_POOL_BIND(edge_stereo), LOCAL_POOL_BIND(positions), LOCAL_POOL_BIND(vertex_added_square),
      LOCAL_POOL_BIND(vertex_drawn), LOCAL_POOL_BIND(component_finish), LOCAL_POOL_BIND(target_angle),
      LOCAL_POOL_BIND(angle_importance)
{
    // The defaults describe an unconstrained ring: zero weights, no atom marked as turning, and
    // free bonds (code 0).
    vertex_weight.clear_resize(length);
    vertex_weight.zerofill();
    vertex_stereo.clear_resize(length);
    vertex_stereo.zerofill();
    edge_stereo.clear_resize(length);
    edge_stereo.zerofill();
    positions.clear_resize(length);
    positions.fill(Vec2f());
    vertex_added_square.clear_resize(length);
    vertex_added_square.fill(0);
    vertex_drawn.clear_resize(length);
    vertex_drawn.fill(false);
    // Each atom starts as its own end, so an atom whose finish is never set refers to itself.
    component_finish.clear_resize(length);
    for (int i = 0; i < length; i++)
        component_finish[i] = i;
    target_angle.clear_resize(length);
    target_angle.fill(0);
    angle_importance.clear_resize(length);
    angle_importance.fill(1.0f);
}

void MoleculeLayoutMacrocyclesLattice::setEdgeStereo(int i, int code)
{
    // Code 0 leaves the bond free, 1 asks for cis and 2 for trans; the zig-zag search compares
    // these codes directly with zigzagType.
    edge_stereo[i] = code;
}

void MoleculeLayoutMacrocyclesLattice::addVertexOutsideWeight(int i, int count)
{
    // Calls accumulate, so several substituents on one atom add up.
    vertex_weight[i] += 12 * count;
}

void MoleculeLayoutMacrocyclesLattice::setVertexEdgeParallel(int i, bool parallel)
{
    // The stored flag is the inverse of the argument: 1 means the ring turns at this atom. Atoms
    // never set here count as straight.
    vertex_stereo[i] = parallel ? 0 : 1;
}

bool MoleculeLayoutMacrocyclesLattice::getVertexStereo(int i) const
{
    return vertex_stereo[i] != 0;
}

void MoleculeLayoutMacrocyclesLattice::setVertexAddedSquare(int i, float area)
{
    vertex_added_square[i] = area;
}

void MoleculeLayoutMacrocyclesLattice::setVertexDrawn(int i, bool drawn)
{
    vertex_drawn[i] = drawn;
}

void MoleculeLayoutMacrocyclesLattice::setComponentFinish(int i, int j)
{
    component_finish[i] = j;
}

void MoleculeLayoutMacrocyclesLattice::setTargetAngle(int i, float angle)
{
    target_angle[i] = angle;
}

void MoleculeLayoutMacrocyclesLattice::setAngleImportance(int i, float weight)
{
    angle_importance[i] = weight;
}

const Vec2f& MoleculeLayoutMacrocyclesLattice::getPos(int i) const
{
    return positions[i];
}

void MoleculeLayoutMacrocyclesLattice::doLayout()
{
    const int n = length;
    if (n <= 0)
        return;
    if (n == 1)
    {
        // No ring to draw: the lone atom sits at the origin.
        positions[0].zero();
        return;
    }

    bool has_trans = false;
    for (int i = 0; i < n; i++)
        if (edge_stereo[i] == 2)
            has_trans = true;
    // Small rings without a trans bond skip the search altogether; straight-atom flags and weights
    // have no effect on this path.
    if (n <= 9 && !has_trans)
    {
        float a = MATH_2PI / (float)n;
        // The circumradius that makes every side one bond long, from side² = 2r²(1 - cos a). For n
        // = 6, cos a = 0.5 and the radius is 1.
        float radius = 1 / sqrtf(2 * (1 - cosf(a)));
        for (int i = 0; i < n; i++)
        {
            Vec2f p(0, radius);
            p.rotate(a * (float)i);
            positions[i] = p;
        }
        return;
    }

    // From here until the final rotate_cycle everything works in the shifted numbering. The field
    // must be built after the shift, since it is given the rotated arrays.
    calculate_rotate_length();
    rotate_cycle(rotate_length);

    AnswerField field(n, 0, 0, 0, vertex_weight, vertex_stereo, edge_stereo);
    field.fill();

    // Closure candidates: every reached end state whose last turn was a
    // left one, as the start state's is.
    POOLED_LOCAL(Array<answer_point>, points);
    for (int r = -n; r <= n; r++)
    {
        TriangleLattice& lattice = field.getLattice(n, r, 1);
        for (int x = lattice.getFirstValidX(); lattice.isIncreaseForValidX(x); x++)
            for (int y = lattice.getFirstValidY(x); lattice.isIncreaseForValidY(y); y = lattice.switchNextY(y))
                if (lattice.getCell(x, y) < TriangleLattice::VOID_VALUE)
                    points.push(answer_point(r, 1, x, y));
    }

    positions.resize(n + 1);

    CycleLayout layout;
    initCycleLayout(layout);
    int best_index = -1;
    // The zig-zag sets the rating to beat, and best_index stays -1 unless a lattice walk improves
    // on it. This also covers the case of no closure candidates.
    float best_rating = preliminary_layout(layout);

    // Only the first 100 points after this sort are smoothed and rated, so the order decides which
    // walks get a chance; the rating alone then picks the winner.
    points.qsort(AnswerField::_cmp_answer_points, &field);

    POOLED_LOCAL(Array<answer_point>, path);
    const int tries = std::min(100, points.size());
    for (int idx = 0; idx < tries; idx++)
    {
        _checkCancelled();
        field._restore_path(path, points[idx]);
        layout.init(path);
        smoothing(layout);
        float r = rating(layout);
        // The earlier candidate wins a near-tie.
        if (best_rating > r + 1e-6f)
        {
            best_rating = r;
            best_index = idx;
        }
    }

    // The one layout object is reused for every try and holds the last candidate by now, so the
    // winner has to be built again, whichever kind it is.
    if (best_index == -1)
        preliminary_layout(layout);
    else
    {
        // The fixed seeds reproduce the rated polygon.
        field._restore_path(path, points[best_index]);
        layout.init(path);
        smoothing(layout);
    }

    _placePositions(layout);
    rotate_cycle(-rotate_length);
}

void MoleculeLayoutMacrocyclesLattice::calculate_rotate_length()
{
    // The result lies in 1..n; n wraps to 0 in rotate_cycle. If no bond qualifies, it is 1.
    const int n = length;
    rotate_length = 0;
    int best = -60000;
    for (int i = 0; i < n; i++)
    {
        if (edge_stereo[i] == 2 || vertex_stereo[(i + 1) % n] == 0)
            continue;
        // Favours a cis bond between two heavy atoms with light neighbours outside. In a ring of
        // ten with weight 12 on atoms 2 and 3 only and free bonds, bond 2 scores 48 and bonds 1
        // and 3 score 12, so atom 3 becomes atom 0. The first bond wins a tie.
        int score = 2 * edge_stereo[i] + 2 * vertex_weight[i] + 2 * vertex_weight[(i + 1) % n] -
                    vertex_weight[(i - 1 + n) % n] - vertex_weight[(i + 2) % n];
        if (score > best)
        {
            rotate_length = i;
            best = score;
        }
    }
    // The new atom 0 is the turning atom at the end of the best bond.
    rotate_length += 1;
}

void MoleculeLayoutMacrocyclesLattice::rotate_cycle(int shift)
{
    const int n = length;
    if (n <= 0)
        return;
    // Brings negative shifts into 0..n-1, so that -shift undoes shift: with n = 10, 3 stays 3 and
    // -3 becomes 7.
    int s = ((shift % n) + n) % n;

    POOLED_LOCAL(Array<int>, temp);
    POOLED_LOCAL(Array<float>, tempd);
    POOLED_LOCAL(Array<Vec2f>, temp_v);
    _rotate_ar_i(vertex_weight, temp, s);
    _rotate_ar_i(vertex_stereo, temp, s);
    // Bond i follows atom i, so the same shift keeps bonds and atoms aligned.
    _rotate_ar_i(edge_stereo, temp, s);
    _rotate_ar_d(target_angle, tempd, s);
    _rotate_ar_d(angle_importance, tempd, s);
    // On the way back this carries the finished coordinates to the caller's numbering, which
    // getPos relies on.
    _rotate_ar_v(positions, temp_v, s);

    // The attached parts follow too, their ends renumbered alike, so that
    // the rating reads the part attached at the right atom.
    _rotate_ar_d(vertex_added_square, tempd, s);
    // Both the slots and the values are ring indices, so both must move. With n = 10 and s = 3,
    // atom 5 ending at 1 becomes atom 2 ending at 8.
    _rotate_ar_i(component_finish, temp, s);
    for (int i = 0; i < n; i++)
        component_finish[i] = ((component_finish[i] - s) % n + n) % n;
}

void MoleculeLayoutMacrocyclesLattice::_rotate_ar_i(Array<int>& ar, Array<int>& temp, int shift)
{
    rotateLeft(ar, temp, length, shift);
}

void MoleculeLayoutMacrocyclesLattice::_rotate_ar_d(Array<float>& ar, Array<float>& temp, int shift)
{
    rotateLeft(ar, temp, length, shift);
}

void MoleculeLayoutMacrocyclesLattice::_rotate_ar_v(Array<Vec2f>& ar, Array<Vec2f>& temp, int shift)
{
    rotateLeft(ar, temp, length, shift);
}

float MoleculeLayoutMacrocyclesLattice::preliminary_layout(CycleLayout& layout)
{
    const int n = length;
    POOLED_LOCAL_RAW(Array<char>, can);
    can.clear_resize((n + 1) * ZIGZAG_HEIGHTS * 8);
    POOLED_LOCAL_RAW(Array<int>, up);
    up.clear_resize(n + 1);
    up.zerofill();
    // Height -1 is 13 away from the aim, farther than any real height, so the first closed walk
    // found is accepted. If none exists, the bits in up stay zero.
    int best = -1;

    for (int m = 0; m < 8; m++)
    {
        // Each of the eight start states gets a clean table; otherwise flags left by another start
        // could fake a closed walk.
        can.zerofill();
        can[canIndex(0, ZIGZAG_START_HEIGHT, m)] = 1;
        for (int i = 0; i < n; i++)
        {
            // Step i is constrained by the bond before atom i, so step 0 answers to the closing
            // bond n - 1.
            int e = edge_stereo[(i - 1 + n) % n];
            for (int h = 0; h < ZIGZAG_HEIGHTS; h++)
                for (int s = 0; s < 8; s++)
                {
                    if (!can[canIndex(i, h, s)])
                        continue;
                    for (int b = 0; b < 2; b++)
                    {
                        int d = 2 * s + b;
                        if (e != 0 && e != zigzagType(d))
                            continue;
                        int h2 = ZIGZAG_DIR[d % 8] == 1 ? h + 1 : h - 1;
                        if (h2 >= 0 && h2 < ZIGZAG_HEIGHTS)
                            can[canIndex(i + 1, h2, d % 8)] = 1;
                    }
                }
        }

        // The walk must end in its start state; the end height nearest the
        // aim wins, the first found on a tie.
        for (int h = 0; h < ZIGZAG_HEIGHTS; h++)
        {
            if (!can[canIndex(n, h, m)] || std::abs(h - ZIGZAG_AIM) >= std::abs(best - ZIGZAG_AIM))
                continue;
            best = h;
            int st = m;
            int hh = h;
            // Walks back from the end state, storing the newest bit of each state. The pass with i
            // = -1 only stores up[0], which equals up[n] because both states are m.
            for (int i = n - 1;; i--)
            {
                up[i + 1] = st % 2;
                if (i < 0)
                    break;
                int e = edge_stereo[(i - 1 + n) % n];
                int ph = ZIGZAG_DIR[st] == 1 ? hh - 1 : hh + 1;
                // The two possible predecessors differ in the oldest bit, which the move shifted
                // out. State 5 can come from 6 (d = 13) or from 2 (d = 5). A reached state has at
                // least one that passes the tests below.
                for (int d : {st + 8, st})
                {
                    if (e != 0 && e != zigzagType(d))
                        continue;
                    if (ph < 0 || ph >= ZIGZAG_HEIGHTS || !can[canIndex(i, ph, d / 2)])
                        continue;
                    hh = ph;
                    st = d / 2;
                    break;
                }
            }
        }
    }

    layout.init(up);
    smoothing(layout);
    _placePositions(layout);
    return rating(layout);
}

void MoleculeLayoutMacrocyclesLattice::_placePositions(CycleLayout& layout)
{
    const Array<int>& ext = layout.external_vertex_number;
    const Array<Vec2f>& p = layout.point;
    for (int k = 0; k < layout.vertex_count; k++)
    {
        // Spreads the atoms of a straight run evenly along its edge. For an edge from ring index 4
        // to 7, atoms 4, 5 and 6 sit at 0, 1/3 and 2/3. The last edge runs to point[vertex_count],
        // so no index wraps.
        float edge = (float)layout.edge_length[k];
        for (int j = ext[k]; j < ext[k + 1]; j++)
            positions[j] = p[k] + (p[k + 1] - p[k]) * (float)(j - ext[k]) / edge;
    }
}

void MoleculeLayoutMacrocyclesLattice::_checkCancelled()
{
    CancellationHandler* handler = getCancellationHandler();
    if (handler != nullptr && handler->isCancelled())
        throw Error("Molecule layout has been cancelled: %s", handler->cancelledRequestMessage());
}

} // namespace tarvic
