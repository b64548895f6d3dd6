// The triangular lattice, its rectangles and cells, and the answer field's
// dynamic programme over walks around a ring.
#include "layout/macrocycle_lattice_field.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "base/cancellation_handler.h"

namespace tarvic
{

namespace
{

const int DX[6] = {1, 0, -1, -1, 0, 1};
const int DY[6] = {0, 1, 1, 0, -1, -1};

int direction6(int direction)
{
    return ((direction % 6) + 6) % 6;
}

int mod3(int value)
{
    return ((value % 3) + 3) % 3;
}

} // namespace

rectangle::rectangle() : min_x(0), max_x(0), min_y(0), max_y(0), empty(true)
{
}

rectangle::rectangle(int min_x_, int max_x_, int min_y_, int max_y_)
{
    set(min_x_, max_x_, min_y_, max_y_);
}

void rectangle::set(int min_x_, int max_x_, int min_y_, int max_y_)
{
    min_x = min_x_;
    max_x = max_x_;
    min_y = min_y_;
    max_y = max_y_;
    empty = max_x < min_x || max_y < min_y;
}

void rectangle::set(const rectangle& other)
{
    set(other.min_x, other.max_x, other.min_y, other.max_y);
}

void rectangle::set_empty()
{
    empty = true;
}

rectangle rectangle::square(int cx, int cy, int r)
{
    return rectangle(cx - r, cx + r, cy - r, cy + r);
}

rectangle rectangle::intersec(rectangle other)
{
    set(std::max(min_x, other.min_x), std::min(max_x, other.max_x), std::max(min_y, other.min_y),
        std::min(max_y, other.max_y));
    return *this;
}

rectangle rectangle::shift(int dx, int dy) const
{
    rectangle moved(*this);
    moved.min_x += dx;
    moved.max_x += dx;
    moved.min_y += dy;
    moved.max_y += dy;
    return moved;
}

bool rectangle::contains(int x, int y) const
{
    return !empty && min_x <= x && x <= max_x && min_y <= y && y <= max_y;
}

int getDx(int direction)
{
    return DX[direction6(direction)];
}

int getDy(int direction)
{
    return DY[direction6(direction)];
}

Vec2f latticePoint(int x, int y)
{
    Vec2f point((float)y, 0);
    point.rotate(MATH_PI / 3);
    point.x += (float)x;
    return point;
}

int get_weight(int weight, int side)
{
    if (std::abs(weight) <= 12)
        return 0;
    return std::max(0, side > 0 ? -weight : weight);
}

// ---- TriangleLattice ----

TriangleLattice::TriangleLattice() : residue(0), rows(nullptr), cells(nullptr), void_cell(VOID_VALUE)
{
}

TriangleLattice::TriangleLattice(const rectangle& rect, int residue_, char* memory) : TriangleLattice()
{
    init(rect, residue_, memory);
}

void TriangleLattice::init(const rectangle& rect, int residue_, char* memory)
{
    // A plain copy: an emptied rectangle stays empty whatever its bounds.
    bounds = rect;
    residue = residue_;
    void_cell = VOID_VALUE;
    rows = nullptr;
    cells = nullptr;
    if (bounds.empty)
        return;

    int width = bounds.max_x - bounds.min_x + 1;
    rows = reinterpret_cast<int*>(memory);
    cells = reinterpret_cast<unsigned short*>(memory + (size_t)width * sizeof(int));
    int offset = 0;
    for (int x = bounds.min_x; x <= bounds.max_x; x++)
    {
        int first = getFirstValidY(x);
        int last = getLastValidY(x);
        rows[x - bounds.min_x] = offset - (first + residue - x) / 3;
        if (first <= last)
            offset += (last - first) / 3 + 1;
    }
}

void TriangleLattice::init_void()
{
    bounds = rectangle();
    residue = 0;
    rows = nullptr;
    cells = nullptr;
    void_cell = VOID_VALUE;
}

int64_t TriangleLattice::getAllocationSize(const rectangle& rect)
{
    if (rect.empty)
        return 0;
    int64_t width = (int64_t)rect.max_x - rect.min_x + 1;
    int64_t height = (int64_t)rect.max_y - rect.min_y + 1;
    int64_t bytes = width * (int64_t)sizeof(int) + (width * height + 2) / 3 * (int64_t)sizeof(unsigned short);
    // The next lattice's column bases stay aligned.
    return (bytes + 3) / 4 * 4;
}

bool TriangleLattice::isValid(int x, int y) const
{
    return (y + residue - x) % 3 == 0;
}

unsigned short& TriangleLattice::getCell(int x, int y)
{
    if (!bounds.contains(x, y) || !isValid(x, y))
        return void_cell;
    return cells[rows[x - bounds.min_x] + (y + residue - x) / 3];
}

int TriangleLattice::getFirstValidX() const
{
    return bounds.min_x;
}

bool TriangleLattice::isIncreaseForValidX(int x) const
{
    return !bounds.empty && x <= bounds.max_x;
}

int TriangleLattice::getFirstValidY(int x) const
{
    return bounds.min_y + mod3(x - residue - bounds.min_y);
}

bool TriangleLattice::isIncreaseForValidY(int y) const
{
    return !bounds.empty && y <= bounds.max_y;
}

int TriangleLattice::switchNextY(int y) const
{
    return y + 3;
}

int TriangleLattice::getLastValidY(int x) const
{
    return bounds.max_y - mod3(bounds.max_y + residue - x);
}

// ---- answer_point ----

answer_point::answer_point() : rotation(0), last_turn(0), x(0), y(0)
{
}

answer_point::answer_point(int rotation_, int last_turn_, int x_, int y_)
{
    set(rotation_, last_turn_, x_, y_);
}

void answer_point::set(int rotation_, int last_turn_, int x_, int y_)
{
    rotation = rotation_;
    last_turn = last_turn_;
    x = x_;
    y = y_;
}

int answer_point::quality(AnswerField& field) const
{
    int distance = x * y < 0 ? std::max(std::abs(x), std::abs(y)) : std::abs(x) + std::abs(y);
    return distance + 2 * std::abs(rotation - 6) + field.get_field(*this);
}

// ---- AnswerField ----

LOCAL_POOL_DEFINE(AnswerField)

AnswerField::AnswerField(int length_, int target_x, int target_y, float /*target_rotation*/,
                         const Array<int>& vertex_weight_, const Array<int>& vertex_stereo_,
                         const Array<int>& edge_stereo_)
    : length(length_), slack(10), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(vertex_weight), LOCAL_POOL_BIND(vertex_stereo),
      LOCAL_POOL_BIND(edge_stereo), LOCAL_POOL_BIND(parity), LOCAL_POOL_BIND(residue), LOCAL_POOL_BIND(lattices),
      LOCAL_POOL_BIND(cell_memory)
{
    const int n = length;
    vertex_weight.clear_resize(n);
    vertex_stereo.clear_resize(n);
    edge_stereo.clear_resize(n);
    for (int i = 0; i < n; i++)
    {
        vertex_weight[i] = vertex_weight_[i];
        vertex_stereo[i] = vertex_stereo_[i];
        edge_stereo[i] = edge_stereo_[i];
    }

    // Reach from the origin, and after the first `slack` steps also the
    // reach back to the target with `slack` steps to spare.
    rectangles.clear_resize((n + 1) * (n + 1));
    for (int k = 0; k <= n; k++)
        for (int r = -k; r <= k; r++)
        {
            rectangle rect = _reach(k, r);
            if (k >= slack)
            {
                int back = n + slack - k;
                if (std::abs(r) > back)
                    rect.set_empty();
                else
                    rect.intersec(_reach(back, r).shift(target_x, target_y));
            }
            rectangles[_pairIndex(k, r)] = rect;
        }

    parity.clear_resize(n + 1);
    parity[0] = 0;
    for (int i = 0; i < n; i++)
        parity[i + 1] = parity[i] ^ (vertex_stereo[i] != 0 ? 1 : 0);
    residue.clear_resize(n + 1);
    residue[0] = 0;
    for (int j = 1; j <= n; j++)
        residue[j] = (residue[j - 1] + (parity[j] != 0 ? 2 : 1)) % 3;

    int64_t total = 0;
    for (int k = 0; k <= n; k++)
        for (int r = -k; r <= k; r++)
            if (std::abs(r) % 2 == parity[k])
                total += 2 * TriangleLattice::getAllocationSize(rectangles[_pairIndex(k, r)]);
    // Reserved exactly: the array refuses a block beyond its limit with its
    // own error, and a large block is not doubled.
    if (total > 0)
    {
        cell_memory.reserve((int)std::min<int64_t>(total, INT_MAX));
        cell_memory.resize((int)total);
    }
    else
        cell_memory.clear();

    lattices.clear_resize(2 * (n + 1) * (n + 1));
    int64_t offset = 0;
    for (int k = 0; k <= n; k++)
        for (int r = -k; r <= k; r++)
            for (int t = 0; t < 2; t++)
            {
                TriangleLattice& lattice = lattices[2 * _pairIndex(k, r) + t];
                if (std::abs(r) % 2 != parity[k])
                {
                    lattice.init_void();
                    continue;
                }
                const rectangle& rect = rectangles[_pairIndex(k, r)];
                lattice.init(rect, residue[k], cell_memory.ptr() + offset);
                offset += TriangleLattice::getAllocationSize(rect);
            }
    void_lattice.init_void();
}

rectangle AnswerField::_reach(int step, int rotation)
{
    rectangle rect = rectangle::square(0, 0, step);
    int cx = rotation > 0 ? -1 : 0;
    int cy = rotation > 0 ? 1 : -1;
    rect.intersec(rectangle::square(cx, cy, step - std::abs(rotation) + 1));
    return rect;
}

TriangleLattice& AnswerField::getLattice(int step, int rotation, int side)
{
    if (step < 0 || step > length || std::abs(rotation) > step || (side != 0 && side != 1))
        return void_lattice;
    return lattices[2 * _pairIndex(step, rotation) + side];
}

const rectangle& AnswerField::getRectangle(int step, int rotation) const
{
    return rectangles[_pairIndex(step, rotation)];
}

void AnswerField::fill()
{
    for (int k = 0; k <= length; k++)
        for (int r = -k; r <= k; r++)
            for (int t = 0; t < 2; t++)
            {
                TriangleLattice& lattice = getLattice(k, r, t);
                for (int x = lattice.getFirstValidX(); lattice.isIncreaseForValidX(x); x++)
                {
                    int first = lattice.getFirstValidY(x);
                    int last = lattice.getLastValidY(x);
                    if (first > last)
                        continue;
                    std::fill_n(lattice.cellPointer(x, first), (last - first) / 3 + 1, TriangleLattice::VOID_VALUE);
                }
            }

    // The walk starts at the origin with rotation 0, its last turn a left one.
    getLattice(0, 0, 1).getCell(0, 0) = 0;

    for (int l = 0; l < length; l++)
    {
        _fillStep(l);
        CancellationHandler* handler = getCancellationHandler();
        if (handler != nullptr && handler->isCancelled())
            throw Error("Molecule layout has been cancelled: %s", handler->cancelledRequestMessage());
    }
}

void AnswerField::_fillStep(int l)
{
    const int n = length;
    for (int r = -l; r <= l; r++)
        for (int t = 0; t < 2; t++)
        {
            TriangleLattice& source = getLattice(l, r, t);
            if (source.bounds.empty)
                continue;

            int turns[2];
            int turn_count = 0;
            if (vertex_stereo[l] != 0)
            {
                int code = edge_stereo[(l - 1 + n) % n];
                if (code == 0)
                {
                    turns[turn_count++] = -1;
                    turns[turn_count++] = 1;
                }
                else
                    // A cis bond repeats the previous side, a trans bond changes it.
                    turns[turn_count++] = ((code == 2) != (t == 0)) ? -1 : 1;
            }
            else
                turns[turn_count++] = 0;

            for (int turn_index = 0; turn_index < turn_count; turn_index++)
            {
                int s = turns[turn_index];
                int new_side = s == 0 ? t : (s == 1 ? 1 : 0);
                int new_rotation = r + s;
                TriangleLattice& target = getLattice(l + 1, new_rotation, new_side);
                if (target.bounds.empty)
                    continue;
                unsigned short w = (unsigned short)get_weight(vertex_weight[l], new_side);
                _relax(source, target, getDx(new_rotation), getDy(new_rotation), w);
            }
        }
}

// Every reached cell of the source offers its value plus w to the cell one
// step (dx, dy) away; targets outside the target's bounds are dropped.
void AnswerField::_relax(TriangleLattice& source, TriangleLattice& target, int dx, int dy, unsigned short w)
{
    const rectangle& to = target.bounds;
    for (int x = source.bounds.min_x; x <= source.bounds.max_x; x++)
    {
        int tx = x + dx;
        if (tx < to.min_x || tx > to.max_x)
            continue;
        int first = source.getFirstValidY(x);
        int last = std::min(source.getLastValidY(x), to.max_y - dy);
        int low = to.min_y - dy;
        if (first < low)
            first += (low - first + 2) / 3 * 3;
        if (first > last)
            continue;
        // Parity and residue make the target position valid; a column that
        // is not (which the programme never builds) is left alone.
        if (!target.isValid(tx, first + dy))
            continue;
        const unsigned short* from = source.cellPointer(x, first);
        unsigned short* into = target.cellPointer(tx, first + dy);
        int count = (last - first) / 3 + 1;
        for (int i = 0; i < count; i++)
        {
            unsigned short value = from[i];
            if (value >= TriangleLattice::VOID_VALUE)
                continue;
            unsigned short reached = (unsigned short)(value + w);
            if (reached < into[i])
                into[i] = reached;
        }
    }
}

unsigned short& AnswerField::get_field(int step, const answer_point& p)
{
    return getLattice(step, p.rotation, p.last_turn).getCell(p.x, p.y);
}

unsigned short& AnswerField::get_field(const answer_point& p)
{
    return get_field(length, p);
}

int AnswerField::_cmp_answer_points(const answer_point& a, const answer_point& b, void* context)
{
    AnswerField& field = *static_cast<AnswerField*>(context);
    return a.quality(field) - b.quality(field);
}

void AnswerField::_restore_path(Array<answer_point>& path, const answer_point& end)
{
    const int n = length;
    path.clear_resize(n + 1);
    path[n] = end;
    for (int i = n - 1; i >= 0; i--)
    {
        const answer_point& after = path[i + 1];
        answer_point& before = path[i];
        before = after;
        before.x -= getDx(after.rotation);
        before.y -= getDy(after.rotation);

        if (vertex_stereo[i] == 0)
            continue;

        before.rotation -= after.last_turn != 0 ? 1 : -1;
        if (i > 0 && edge_stereo[i - 1] == 0)
        {
            // Both sides of the free turn may have reached this state: guess
            // by the arc the walk still has to make, then test the guess
            // against the stored penalties.
            int w = get_weight(vertex_weight[i], after.last_turn);
            float arc = (float)(i * (1.5 + sqrt(3.0)) * 3.14159265358979323846 / 12);
            Vec2f v = latticePoint(before.x, before.y);
            float chord = v.length();
            float phi = MATH_2PI;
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
                phi = v.tiltAngle2() + hi / 2;
            }
            before.last_turn = phi > before.rotation * MATH_PI / 3 ? 0 : 1;

            int reached = get_field(i + 1, after);
            if (reached != w + get_field(i, before))
            {
                before.last_turn = 1 - before.last_turn;
                if (reached != w + get_field(i, before))
                    throw Error("Cannot find path");
            }
        }
        else if (i > 0 && edge_stereo[i - 1] == 2)
            before.last_turn = 1 - before.last_turn;
    }
}

} // namespace tarvic
