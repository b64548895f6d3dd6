// The triangular lattice on which a macrocycle is walked: integer rectangles,
// lattices of 16-bit penalty cells over one residue class of positions, the
// walk states and the answer field, the dynamic programme that finds the
// cheapest way to reach every state of a walk around the ring.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "math/vec2f.h"

namespace tarvic
{

// Inclusive integer bounds; while `empty` is set the bounds are not read.
struct rectangle
{
    int min_x;
    int max_x;
    int min_y;
    int max_y;
    bool empty;

    rectangle();
    rectangle(int min_x, int max_x, int min_y, int max_y);

    void set(int min_x, int max_x, int min_y, int max_y);
    void set(const rectangle& other);
    // Raises the flag only: the bounds stay as they were.
    void set_empty();

    static rectangle square(int cx, int cy, int r);

    // This rectangle becomes the overlap of the two bounds (the flags are
    // not consulted) and a copy of it is returned.
    rectangle intersec(rectangle other);
    rectangle shift(int dx, int dy) const;
    bool contains(int x, int y) const;
};

// The lattice direction k (any integer, taken modulo 6) as a unit step.
int getDx(int direction);
int getDy(int direction);

// The plane point of lattice position (x, y): x (1, 0) + y (cos 60, sin 60).
Vec2f latticePoint(int x, int y);

// Penalty of a turn to the given side for an atom with this outside weight:
// 0 within one unit of 12, never negative; side 0 or -1 is a right turn.
int get_weight(int weight, int side);

// Cells for the positions (x, y) of one residue class (y + residue - x
// divisible by 3) inside a rectangle, over memory it does not own: first one
// column base per column, then the cells of the columns back to back.
class TriangleLattice
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "triangle_lattice");

    static constexpr unsigned short VOID_VALUE = 60000;

    TriangleLattice();
    TriangleLattice(const rectangle& rect, int residue, char* memory);

    void init(const rectangle& rect, int residue, char* memory);
    void init_void();

    // Bytes init takes for the rectangle (0 when it is empty).
    static int64_t getAllocationSize(const rectangle& rect);

    bool isValid(int x, int y) const;
    // The cell of a valid position inside the bounds, else void_cell.
    unsigned short& getCell(int x, int y);

    // The walking order over all valid cells.
    int getFirstValidX() const;
    bool isIncreaseForValidX(int x) const;
    int getFirstValidY(int x) const;
    bool isIncreaseForValidY(int y) const;
    int switchNextY(int y) const;
    // The largest valid y at or below max_y.
    int getLastValidY(int x) const;
    // The cell of a valid position inside the bounds, unchecked; the cells of
    // one column follow each other in steps of 3 in y.
    unsigned short* cellPointer(int x, int y)
    {
        return cells + rows[x - bounds.min_x] + (y + residue - x) / 3;
    }

    int residue;
    // Per column x - min_x: the index into `cells` of the column's cell for
    // (y + residue - x) / 3 = 0, so the cell of (x, y) is
    // cells[rows[x - min_x] + (y + residue - x) / 3].
    int* rows;
    unsigned short* cells;
    unsigned short void_cell;
    rectangle bounds;
};

class AnswerField;

// One state of a walk: the rotation after the last step (the direction the
// last step took), the side of the most recent turn (1 left, 0 right) and
// the lattice position.
struct answer_point
{
    int rotation;
    int last_turn;
    int x;
    int y;

    answer_point();
    answer_point(int rotation, int last_turn, int x, int y);
    void set(int rotation, int last_turn, int x, int y);

    // Distance from the origin, twice the rotation's distance from a full
    // turn and the field's penalty: lower is a better closure candidate.
    int quality(AnswerField& field) const;
};

// For every step k = 0..n, rotation r = -k..k and side t = 0, 1 the least
// side penalty with which a walk obeying the ring's turning flags and
// cis/trans codes reaches each lattice position. Only the last step keeps
// its penalties; for every step that follows a free turn the field keeps
// instead two bits per position, which sides of the turn before lead to it
// at its least penalty: all that the walk's restoration reads. A table of
// every step's penalties grows as n^4 (a gigabyte for 350 atoms); the bits
// take an eighth of it, and nothing outlives the field.
class AnswerField
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "answer_field");

    // The inputs are copied; target_rotation is accepted and not used.
    AnswerField(int length, int target_x, int target_y, float target_rotation, const Array<int>& vertex_weight,
                const Array<int>& vertex_stereo, const Array<int>& edge_stereo);
    AnswerField(const AnswerField&) = delete;
    AnswerField& operator=(const AnswerField&) = delete;

    // void_lattice for a step, rotation or side out of range; after fill()
    // the last step's lattices. An Error for a step whose penalties are not
    // kept.
    TriangleLattice& getLattice(int step, int rotation, int side);
    const rectangle& getRectangle(int step, int rotation) const;

    // Call once.
    void fill();

    unsigned short& get_field(int step, const answer_point& p);
    unsigned short& get_field(const answer_point& p);

    // Ascending quality; the field is the context.
    static int _cmp_answer_points(const answer_point& a, const answer_point& b, void* field);

    // Fills path[0..length] with the cheapest walk that ends in `end`, an
    // end state the programme reached.
    void _restore_path(Array<answer_point>& path, const answer_point& end);

    int length;
    int slack;
    // Index k * k + r + k for step k and rotation r.
    Array<rectangle> rectangles;

private:
    LOCAL_POOL_DECLARE();

public:
    Array<int>& vertex_weight;
    Array<int>& vertex_stereo;
    Array<int>& edge_stereo;
    Array<int>& parity;
    Array<int>& residue;
    TriangleLattice void_lattice;

private:
    // The penalties of one step: its lattices, index 2 (r + step) + t, over
    // one block of cells.
    struct Layer
    {
        int step = -1;
        Array<TriangleLattice> lattices;
        Array<char> cell_memory;
    };

    static int _pairIndex(int step, int rotation)
    {
        return step * step + rotation + step;
    }
    static rectangle _reach(int step, int rotation);
    // The rectangle of lattice (step, rotation).
    rectangle _bounds(int step, int rotation, int target_x, int target_y) const;
    // Refuses a ring whose table of every step's penalties would take a
    // gigabyte or more (one of about 355 atoms), as soon as the sum does.
    void _refuseLargeRing(int target_x, int target_y) const;
    // Bytes of the real lattices of one step.
    int64_t _stepBytes(int step) const;
    // The lattices of `step` over the layer's block, every cell unreached.
    void _initLayer(Layer& layer, int step);
    TriangleLattice& _layerLattice(Layer& layer, int rotation, int side);
    void _fillStep(int step);
    static void _relax(TriangleLattice& source, TriangleLattice& target, int dx, int dy, unsigned short w);

    // Whether the atom at `step`, not atom 0, turns to either side: the case
    // in which the restoration tests the sides before the turn.
    bool _freeTurn(int step) const;
    void _placeChoices();
    // _fillStep for a free turn, with the two bits of every reached
    // position of step + 1.
    void _fillFreeTurn(int step);
    // The choice cell of a state of `step`, or -1 when it has none.
    int64_t _choiceCell(int step, const answer_point& p) const;
    bool _leadsFrom(int step, const answer_point& p, int side) const;

    // Steps alternate between the two layers; after fill() one of them
    // holds the last step.
    Layer _layers[2];
    // Two bits per cell, four cells a byte: bit 2 (c mod 4) + t of byte
    // c / 4 says that side t before the turn leads to choice cell c at its
    // least penalty.
    Array<unsigned char> _choices;
    // Per (step, rotation), pair index: the first choice cell of side 0,
    // -1 when none is kept; side 1 follows side 0.
    Array<int64_t> _choice_base;
};

} // namespace tarvic
