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

// Finds low-penalty walks on a triangular lattice, one step per ring atom, where a state is a
// rotation, the side of the last turn and a position. The constructor bounds every step and
// rotation by a rectangle and sizes the memory. fill then runs forward with just two layers of
// penalties alive, and records in two bits per state which side could precede a free turn. After
// fill, the last step's penalties serve to compare end points, and _restore_path walks back from a
// chosen end, using those bits in place of the overwritten layers.
const int DX[6] = {1, 0, -1, -1, 0, 1};
// Read with DX as unit steps 60 degrees apart: entry 2 is (-1, 1), which latticePoint puts at
// about (-0.5, 0.87), or 120 degrees. Even entries change y - x by 2 modulo 3 and odd entries by
// 1; the residues built in the AnswerField constructor depend on that.
const int DY[6] = {0, 1, 1, 0, -1, -1};

// Rotations may be negative, and % keeps the sign of its left operand, hence the second reduction:
// -1 stays -1, becomes 5 after adding 6, and so picks the last direction.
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
    // Bounds are inclusive, so equal limits still hold one column or row; only crossed limits make
    // the rectangle empty.
    empty = max_x < min_x || max_y < min_y;
}

void rectangle::set(const rectangle& other)
{
    set(other.min_x, other.max_x, other.min_y, other.max_y);
}

// Raises the flag and leaves the bounds as they were, so code must test empty before it derives a
// width or height from them.
void rectangle::set_empty()
{
    empty = true;
}

rectangle rectangle::square(int cx, int cy, int r)
{
    return rectangle(cx - r, cx + r, cy - r, cy + r);
}

// Narrows this rectangle in place and also returns a copy of the result; _bounds and _reach use
// the in-place effect and ignore the return value.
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

// The y axis leans 60 degrees from the x axis, so (1, 0) and (0, 1) are both of length 1, and so
// is (-1, 1).
Vec2f latticePoint(int x, int y)
{
    Vec2f point((float)y, 0);
    point.rotate(MATH_PI / 3);
    point.x += (float)x;
    return point;
}

// Penalty for having the turn on the given side. Weights from -12 to 12 cost nothing; beyond that
// the sign picks the side that pays: 20 costs 20 on side 0 and nothing on side 1, while -20 does
// the reverse.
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

// The lattice does not own its memory: the caller supplies at least getAllocationSize(rect) bytes,
// aligned for int, and keeps them alive. The column bases come first and the cells follow. The
// cells are not initialised here; _initLayer does that.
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
        // The base is shifted so that getCell needs no first y. With min_y = -2, residue 1 and x =
        // 0 the first valid y is -1, the shift is 0, and y = 2 lands at offset + 1. The division
        // is exact because first is a valid position.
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

// One third of the positions in a rectangle are valid, rounded up. A width of 2 and height of 4
// hold at most 2 + 1 cells, and (8 + 2) / 3 is 3, which gives 8 + 6 = 14 bytes, padded to 16. The
// sums are 64-bit so that large rings can be measured before they are refused.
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

// A zero remainder does not depend on sign, so no mod3 is needed for negative coordinates.
bool TriangleLattice::isValid(int x, int y) const
{
    return (y + residue - x) % 3 == 0;
}

// Positions outside the bounds or off the residue class share void_cell, so they read as
// unreached. Callers should write only to valid positions, since a write through that shared
// reference would change what later misses read.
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

// Smallest y >= min_y with y + residue - x divisible by 3. It can exceed max_y in a low rectangle,
// in which case the column has no cells; callers compare it with getLastValidY.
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

// Lower is better. The first term is the number of lattice steps back to the origin: opposite
// signs can share diagonal steps, so (2, -1) is 2 steps away but (2, 1) is 3. Each sixth of a turn
// away from a full turn of 6 adds 2, and the walk's own penalty, read from the last step, is added
// on top.
int answer_point::quality(AnswerField& field) const
{
    int distance = x * y < 0 ? std::max(std::abs(x), std::abs(y)) : std::abs(x) + std::abs(y);
    return distance + 2 * std::abs(rotation - 6) + field.get_field(*this);
}

// ---- AnswerField ----

namespace
{

// The size of a table of every step's penalties at which a ring is refused:
// the work grows with it, as n^4, and it passes this for rings of about 355
// atoms.
const int64_t MAX_TABLE_BYTES = int64_t(1) << 30;

// Calls f(from, into, count, x, y) for every column of the source whose
// cells, moved by (dx, dy), land inside the target: count source cells from
// `from` on and the target cells from `into` on, the first of them at
// (x, y), both in steps of 3 in y.
template <typename F> void forEachColumn(TriangleLattice& source, TriangleLattice& target, int dx, int dy, F f)
{
    const rectangle& to = target.bounds;
    if (source.bounds.empty || to.empty)
        return;
    for (int x = source.bounds.min_x; x <= source.bounds.max_x; x++)
    {
        int tx = x + dx;
        if (tx < to.min_x || tx > to.max_x)
            continue;
        int first = source.getFirstValidY(x);
        // This limit may fall between valid positions; the count below rounds down, so first = 2
        // and last = 7 give two cells, at 2 and 5.
        int last = std::min(source.getLastValidY(x), to.max_y - dy);
        int low = to.min_y - dy;
        // Rounds the gap up to a multiple of 3 to stay on valid positions: from -4 with low = 0 it
        // adds 6 and starts at 2.
        if (first < low)
            first += (low - first + 2) / 3 * 3;
        if (first > last)
            continue;
        // Parity and residue make the target position valid; a column that
        // is not (which the programme never builds) is left alone.
        if (!target.isValid(tx, first + dy))
            continue;
        f(source.cellPointer(x, first), target.cellPointer(tx, first + dy), (last - first) / 3 + 1, tx, first + dy);
    }
}

// Sets the length to n over a block of exactly n elements: the array's own
// growth would double a block of megabytes.
template <typename T> void resizeExactly(Array<T>& array, int64_t n)
{
    if (n > 0)
        array.reserve((int)std::min<int64_t>(n, INT_MAX));
    array.clear_resize((int)n);
}

// Choice cells per column of a rectangle: room for its most valid y.
int choiceColumn(const rectangle& rect)
{
    return (rect.max_y - rect.min_y + 3) / 3;
}

int64_t choiceCells(const rectangle& rect)
{
    if (rect.empty)
        return 0;
    return (int64_t)(rect.max_x - rect.min_x + 1) * choiceColumn(rect);
}

} // namespace

LOCAL_POOL_DEFINE(AnswerField)

AnswerField::AnswerField(int length_, int target_x, int target_y, float /*target_rotation*/,
                         const Array<int>& vertex_weight_, const Array<int>& vertex_stereo_,
                         const Array<int>& edge_stereo_)
    : length(length_), slack(10), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(vertex_weight), LOCAL_POOL_BIND(vertex_stereo),
      LOCAL_POOL_BIND(edge_stereo), LOCAL_POOL_BIND(parity), LOCAL_POOL_BIND(residue)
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

    // A vertex with non-zero stereo turns the walk by one sixth either way and others go straight,
    // so the parity of the rotation after each step is known beforehand. Half of the rotations can
    // therefore be left without any cells.
    parity.clear_resize(n + 1);
    parity[0] = 0;
    for (int i = 0; i < n; i++)
        parity[i + 1] = parity[i] ^ (vertex_stereo[i] != 0 ? 1 : 0);
    // Step j moves in the direction of the rotation it ends with. An even direction adds 2 to y -
    // x modulo 3 and an odd one adds 1, so adding 1 or 2 here keeps y + residue - x divisible by 3
    // for every reachable position.
    residue.clear_resize(n + 1);
    residue[0] = 0;
    for (int j = 1; j <= n; j++)
        residue[j] = (residue[j - 1] + (parity[j] != 0 ? 2 : 1)) % 3;

    // Before anything grows with n^2: the rectangles alone of a ring of
    // thousands of atoms would take hundreds of megabytes.
    _refuseLargeRing(target_x, target_y);
    // Step k has 2k + 1 rotations, which add up to (n + 1) squared over steps 0 to n; for n = 2
    // that is 1 + 3 + 5 = 9.
    resizeExactly(rectangles, (int64_t)(n + 1) * (n + 1));
    for (int k = 0; k <= n; k++)
        for (int r = -k; r <= k; r++)
            rectangles[_pairIndex(k, r)] = _bounds(k, r, target_x, target_y);

    // Needs the rectangles filled in above. The narrowing to int below holds because
    // _refuseLargeRing has already kept the sum over all steps under 2^30 bytes.
    int64_t widest = 0;
    for (int k = 0; k <= n; k++)
        widest = std::max(widest, _stepBytes(k));
    // Reserved exactly, once: a step never grows a block.
    for (Layer& layer : _layers)
    {
        layer.lattices.reserve(2 * (2 * n + 1));
        if (widest > 0)
            layer.cell_memory.reserve((int)widest);
    }
    _placeChoices();
    void_lattice.init_void();
}

rectangle AnswerField::_bounds(int step, int rotation, int target_x, int target_y) const
{
    // Reach from the origin, and after the first `slack` steps also the
    // reach back to the target with `slack` steps to spare.
    rectangle rect = _reach(step, rotation);
    if (step >= slack)
    {
        // With length 30 and slack 10, step 25 may be up to 15 steps from the target, and the last
        // step up to 10. A rotation larger than the steps left is dropped, which also keeps the
        // radius inside _reach positive.
        int back = length + slack - step;
        if (std::abs(rotation) > back)
            rect.set_empty();
        else
            rect.intersec(_reach(back, rotation).shift(target_x, target_y));
    }
    return rect;
}

// Measures through _bounds because the rectangles do not exist yet. The total is tested inside the
// loop, so an oversized ring stops the count early.
void AnswerField::_refuseLargeRing(int target_x, int target_y) const
{
    int64_t total = 0;
    for (int k = 0; k <= length; k++)
        for (int r = -k; r <= k; r++)
        {
            if (std::abs(r) % 2 == parity[k])
                total += 2 * TriangleLattice::getAllocationSize(_bounds(k, r, target_x, target_y));
            if (total >= MAX_TABLE_BYTES)
                throw Error("a ring of %d atoms is too large for the lattice layout", length);
        }
}

// Box around the positions a walk can hold after the given steps with the given net rotation.
// Turning uses up steps and curls the walk, so a second square shrinks as the rotation grows: five
// steps with rotation 5 leave x from -2 to 0 and y from 0 to 2, and five left turns end at (-1,
// 0). At rotation 0 the second square removes nothing. It expects |rotation| <= step.
rectangle AnswerField::_reach(int step, int rotation)
{
    rectangle rect = rectangle::square(0, 0, step);
    int cx = rotation > 0 ? -1 : 0;
    int cy = rotation > 0 ? 1 : -1;
    rect.intersec(rectangle::square(cx, cy, step - std::abs(rotation) + 1));
    return rect;
}

int64_t AnswerField::_stepBytes(int step) const
{
    int64_t bytes = 0;
    for (int r = -step; r <= step; r++)
        if (std::abs(r) % 2 == parity[step])
            bytes += 2 * TriangleLattice::getAllocationSize(rectangles[_pairIndex(step, r)]);
    return bytes;
}

// Reuses a layer for a new step, overwriting the penalties of the step it held. Lattices are
// placed in the cell memory in the same order and with the same sizes that _stepBytes adds up, so
// the two must change together.
void AnswerField::_initLayer(Layer& layer, int step)
{
    layer.step = step;
    layer.lattices.clear_resize(2 * (2 * step + 1));
    layer.cell_memory.resize((int)_stepBytes(step));
    int64_t offset = 0;
    for (int r = -step; r <= step; r++)
        for (int t = 0; t < 2; t++)
        {
            TriangleLattice& lattice = layer.lattices[2 * (r + step) + t];
            if (std::abs(r) % 2 != parity[step])
            {
                lattice.init_void();
                continue;
            }
            const rectangle& rect = rectangles[_pairIndex(step, r)];
            lattice.init(rect, residue[step], layer.cell_memory.ptr() + offset);
            offset += TriangleLattice::getAllocationSize(rect);
            // The memory still holds another step's values, and relaxation keeps the smaller
            // number, so every cell must first read as unreached.
            for (int x = lattice.getFirstValidX(); lattice.isIncreaseForValidX(x); x++)
            {
                int first = lattice.getFirstValidY(x);
                int last = lattice.getLastValidY(x);
                if (first <= last)
                    std::fill_n(lattice.cellPointer(x, first), (last - first) / 3 + 1, TriangleLattice::VOID_VALUE);
            }
        }
}

// Neighbouring rotations may lie one beyond what the layer holds; they get void_lattice, whose
// empty bounds make the callers skip them.
TriangleLattice& AnswerField::_layerLattice(Layer& layer, int rotation, int side)
{
    if (std::abs(rotation) > layer.step)
        return void_lattice;
    return layer.lattices[2 * (rotation + layer.step) + side];
}

// Arguments outside the table's range give the void lattice, whereas a valid step that neither
// layer holds any more raises an error, so that a lost step is not mistaken for an unreachable
// one.
TriangleLattice& AnswerField::getLattice(int step, int rotation, int side)
{
    if (step < 0 || step > length || std::abs(rotation) > step || (side != 0 && side != 1))
        return void_lattice;
    for (Layer& layer : _layers)
        if (layer.step == step)
            return _layerLattice(layer, rotation, side);
    throw Error("the penalties of step %d are not kept", step);
}

const rectangle& AnswerField::getRectangle(int step, int rotation) const
{
    return rectangles[_pairIndex(step, rotation)];
}

void AnswerField::fill()
{
    // The walk starts at the origin with rotation 0, its last turn a left one.
    _initLayer(_layers[0], 0);
    getLattice(0, 0, 1).getCell(0, 0) = 0;

    for (int l = 0; l < length; l++)
    {
        // Layers alternate by the parity of the step, so preparing step l + 1 overwrites step l -
        // 1 and leaves step l as the source.
        _initLayer(_layers[(l + 1) % 2], l + 1);
        if (_freeTurn(l))
            _fillFreeTurn(l);
        else
            _fillStep(l);
        CancellationHandler* handler = getCancellationHandler();
        if (handler != nullptr && handler->isCancelled())
            throw Error("Molecule layout has been cancelled: %s", handler->cancelledRequestMessage());
    }
    // Only the last step is read from here on.
    _layers[(length + 1) % 2].step = -1;
}

void AnswerField::_fillStep(int l)
{
    const int n = length;
    Layer& from = _layers[l % 2];
    Layer& into = _layers[(l + 1) % 2];
    for (int r = -l; r <= l; r++)
        for (int t = 0; t < 2; t++)
        {
            TriangleLattice& source = _layerLattice(from, r, t);
            if (source.bounds.empty)
                continue;

            int turns[2];
            int turn_count = 0;
            if (vertex_stereo[l] != 0)
            {
                // The bond before vertex l; vertex 0 wraps round to the last bond, and its
                // previous side is the start's side 1.
                int code = edge_stereo[(l - 1 + n) % n];
                // Only vertex 0 takes this branch, because fill sends later vertices with a free
                // turn to _fillFreeTurn.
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
                // A straight step carries the side of the last turn along, since a later cis or
                // trans bond refers to it.
                int new_side = s == 0 ? t : (s == 1 ? 1 : 0);
                int new_rotation = r + s;
                TriangleLattice& target = _layerLattice(into, new_rotation, new_side);
                if (target.bounds.empty)
                    continue;
                // The vertex is charged by the side it ends with, even where the walk goes
                // straight.
                unsigned short w = (unsigned short)get_weight(vertex_weight[l], new_side);
                _relax(source, target, getDx(new_rotation), getDy(new_rotation), w);
            }
        }
}

// Every reached cell of the source offers its value plus w to the cell one
// step (dx, dy) away; targets outside the target's bounds are dropped.
void AnswerField::_relax(TriangleLattice& source, TriangleLattice& target, int dx, int dy, unsigned short w)
{
    forEachColumn(source, target, dx, dy, [w](const unsigned short* from, unsigned short* into, int count, int, int) {
        for (int i = 0; i < count; i++)
        {
            unsigned short value = from[i];
            if (value >= TriangleLattice::VOID_VALUE)
                continue;
            unsigned short reached = (unsigned short)(value + w);
            if (reached < into[i])
                into[i] = reached;
        }
    });
}

// A turn that either side may precede, so the way back needs a recorded choice. Vertex 0 is
// excluded: it has only the one start state before it.
bool AnswerField::_freeTurn(int step) const
{
    return step > 0 && step < length && vertex_stereo[step] != 0 && edge_stereo[step - 1] == 0;
}

void AnswerField::_placeChoices()
{
    const int n = length;
    resizeExactly(_choice_base, (int64_t)(n + 1) * (n + 1));
    // A base of -1 marks pairs with no recorded choices, which _choiceCell tests for.
    _choice_base.fill(-1);
    int64_t cells = 0;
    for (int l = 0; l < n; l++)
    {
        if (!_freeTurn(l))
            continue;
        const int k = l + 1;
        for (int r = -k; r <= k; r++)
        {
            const rectangle& rect = rectangles[_pairIndex(k, r)];
            if (std::abs(r) % 2 != parity[k] || rect.empty)
                continue;
            // Each pair gets two blocks of equal size, side 0 and then side 1, counted in cells of
            // two bits.
            _choice_base[_pairIndex(k, r)] = cells;
            cells += 2 * choiceCells(rect);
        }
    }
    // Under an eighth of the refused table's size: an int counts the bytes.
    resizeExactly(_choices, (cells + 3) / 4);
    // _fillFreeTurn only sets bits, so the block must begin at zero.
    _choices.zerofill();
}

// Does the work of _fillStep for a free turn, but gathers by target: both possible predecessors
// are looked at together, so ties between them can be recorded while the source layer still
// exists.
void AnswerField::_fillFreeTurn(int l)
{
    const int k = l + 1;
    Layer& from = _layers[l % 2];
    Layer& into = _layers[k % 2];
    unsigned char* bits = _choices.ptr();
    for (int r = -k; r <= k; r++)
        for (int t = 0; t < 2; t++)
        {
            // The turn to side t comes from rotation r - s with either side
            // before it; the two sources share their bounds and layout.
            const int s = t == 1 ? 1 : -1;
            TriangleLattice& target = _layerLattice(into, r, t);
            TriangleLattice& source = _layerLattice(from, r - s, 0);
            TriangleLattice& other = _layerLattice(from, r - s, 1);
            if (target.bounds.empty || source.bounds.empty)
                continue;
            const rectangle& rect = target.bounds;
            const int column = choiceColumn(rect);
            const int64_t base = _choice_base[_pairIndex(k, r)] + t * choiceCells(rect);
            const int w = get_weight(vertex_weight[l], t);
            const unsigned short w16 = (unsigned short)w;
            forEachColumn(source, target, getDx(r), getDy(r),
                          [&](const unsigned short* value0, unsigned short* reached, int count, int x, int y) {
                              // Both sides of a rotation are built with the same rectangle and
                              // residue, so the same offset names the same position in each.
                              const unsigned short* value1 = other.cells + (value0 - source.cells);
                              int64_t cell = base + (int64_t)(x - rect.min_x) * column + (y - target.getFirstValidY(x)) / 3;
                              for (int i = 0; i < count; i++, cell++)
                              {
                                  // The relaxation of both sources, then the
                                  // choices as the restoration compares them,
                                  // as ints.
                                  unsigned short best = reached[i];
                                  if (value0[i] < TriangleLattice::VOID_VALUE && (unsigned short)(value0[i] + w16) < best)
                                      best = (unsigned short)(value0[i] + w16);
                                  if (value1[i] < TriangleLattice::VOID_VALUE && (unsigned short)(value1[i] + w16) < best)
                                      best = (unsigned short)(value1[i] + w16);
                                  reached[i] = best;
                                  if (best >= TriangleLattice::VOID_VALUE)
                                      continue;
                                  // Bit 0 means side 0 can precede this state at the best penalty,
                                  // bit 1 means side 1 can. With w = 3, values 5 and 8 give best 8
                                  // and choice 1; values 5 and 5 give choice 3. An unreached
                                  // source cannot match, as best is below VOID_VALUE and w is not
                                  // negative.
                                  int choice = (best == w + value0[i] ? 1 : 0) | (best == w + value1[i] ? 2 : 0);
                                  // Four cells share a byte: cell 6 goes into byte 1, shifted by
                                  // 4.
                                  if (choice != 0)
                                      bits[cell >> 2] |= (unsigned char)(choice << (2 * (cell & 3)));
                              }
                          });
        }
}

// Index of a state's two choice bits, or -1 if none are kept for it. The arithmetic must mirror
// the cell index in _fillFreeTurn, including the first valid y of the column, which is worked out
// here without a lattice because the layer may be gone.
int64_t AnswerField::_choiceCell(int step, const answer_point& p) const
{
    if (step < 1 || step > length || std::abs(p.rotation) > step || (p.last_turn != 0 && p.last_turn != 1))
        return -1;
    const int pair = _pairIndex(step, p.rotation);
    const int64_t base = _choice_base[pair];
    const rectangle& rect = rectangles[pair];
    if (base < 0 || !rect.contains(p.x, p.y) || (p.y + residue[step] - p.x) % 3 != 0)
        return -1;
    int first = rect.min_y + mod3(p.x - residue[step] - rect.min_y);
    return base + p.last_turn * choiceCells(rect) + (int64_t)(p.x - rect.min_x) * choiceColumn(rect) + (p.y - first) / 3;
}

// Tells whether the state p at this step can be reached at its best penalty from the given side.
// States without recorded choices answer false.
bool AnswerField::_leadsFrom(int step, const answer_point& p, int side) const
{
    int64_t cell = _choiceCell(step, p);
    if (cell < 0)
        return false;
    return ((_choices[(int)(cell >> 2)] >> (2 * (cell & 3) + side)) & 1) != 0;
}

// Works only for the steps still held in the two layers; after fill that is the last step alone.
unsigned short& AnswerField::get_field(int step, const answer_point& p)
{
    return getLattice(step, p.rotation, p.last_turn).getCell(p.x, p.y);
}

unsigned short& AnswerField::get_field(const answer_point& p)
{
    return get_field(length, p);
}

// Comparator that puts the lowest quality value first; the context must be the AnswerField whose
// penalties have been filled.
int AnswerField::_cmp_answer_points(const answer_point& a, const answer_point& b, void* context)
{
    AnswerField& field = *static_cast<AnswerField*>(context);
    return a.quality(field) - b.quality(field);
}

// Rebuilds the states from the end back to step 0. The end must be a state that fill reached, or
// the recorded choices may not lead back from it.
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
        // The step was taken in the direction of the rotation after the turn, so the position is
        // undone before the rotation is.
        before.x -= getDx(after.rotation);
        before.y -= getDy(after.rotation);

        if (vertex_stereo[i] == 0)
            continue;

        // Side 1 records a turn of +1 and side 0 a turn of -1. The side before it is then a free
        // choice, the opposite side for a trans bond, or the copied one for a cis bond.
        before.rotation -= after.last_turn != 0 ? 1 : -1;
        if (i > 0 && edge_stereo[i - 1] == 0)
        {
            // Both sides of the free turn may have reached this state: guess
            // by the arc the walk still has to make, then test the guess
            // against the recorded choices.
            float arc = (float)(i * (1.5 + sqrt(3.0)) * 3.14159265358979323846 / 12);
            Vec2f v = latticePoint(before.x, before.y);
            float chord = v.length();
            // Near the origin the chord has no usable direction, so the remaining walk is treated
            // as a closed loop with a heading of one full turn.
            float phi = MATH_2PI;
            if (chord > 0.001f)
            {
                // The limits stay clear of 0 and a full circle, where the sine below vanishes and
                // the division breaks down.
                float lo = 0.001f;
                float hi = MATH_2PI - 0.001f;
                while (hi - lo > 0.001f)
                {
                    float mid = (lo + hi) / 2;
                    // An arc of central angle mid over this chord has length mid * chord / (2
                    // sin(mid / 2)), which grows with mid, so halving the interval works. A chord
                    // of 2 and an angle of pi give about 3.14.
                    if (mid * chord / (2 * sinf(mid / 2)) > arc)
                        hi = mid;
                    else
                        lo = mid;
                }
                // The heading at the end of a left-curving arc is the direction of its chord plus
                // half the central angle.
                phi = v.tiltAngle2() + hi / 2;
            }
            // Compares that heading with the rotation before the turn: at rotation 2, or about
            // 2.09 radians, a heading of 2.5 suggests side 0. The guess only picks between equally
            // good paths, since the recorded bits decide whether it may stand.
            before.last_turn = phi > before.rotation * MATH_PI / 3 ? 0 : 1;
            // The choices are stored under the state the turn leads to, hence step i + 1 and
            // after. If neither side is recorded, no path can be rebuilt and an error is raised.
            if (!_leadsFrom(i + 1, after, before.last_turn))
            {
                before.last_turn = 1 - before.last_turn;
                if (!_leadsFrom(i + 1, after, before.last_turn))
                    throw Error("Cannot find path");
            }
        }
        else if (i > 0 && edge_stereo[i - 1] == 2)
            before.last_turn = 1 - before.last_turn;
    }
}

} // namespace tarvic
