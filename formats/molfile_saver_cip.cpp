// MolfileSaver: CIP stereo descriptors. The priority comparator explores two
// branches away from a common root sphere by sphere; the descriptors of
// stereocentres (R, S, r, s) and double bonds (E, Z) follow from its
// rankings, with a hierarchical digraph as the fallback for ring centres
// whose ligands still tie; the pass over a molecule adds the descriptors as
// data S-groups.
//
// The comparator is recursive by nature (each comparison sorts the
// neighbours of both atoms with the comparator, and compares each sphere's
// pairs of nodes with it); here it runs as a machine over an explicit stack
// of frames, the spheres of a deep comparison are lists of nodes rather
// than nested calls, and the digraph grows over an explicit stack too, so
// no call depth follows the molecule's size. The atoms of aromatic and
// other mancude rings carry the duplicates of CipMancudeDuplicates, so
// that both spellings of a ring rank alike.
#include <cstring>

#include "base/cancellation_handler.h"
#include "base/ptr_array.h"
#include "base/reusable_variables_pool.h"
#include "formats/cip_mancude_duplicates.h"
#include "formats/molfile_saver.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_automorphism_search.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

namespace
{

enum
{
    CIP_NONE = 0,
    CIP_UNDECIDED = 1,
    CIP_s = 2,
    CIP_r = 3,
    CIP_S = 4,
    CIP_R = 5,
    CIP_E = 6,
    CIP_Z = 7
};

// A digraph beyond this many atoms is not built: the fallback then leaves
// its centre undecided instead of exhausting memory on a large ring system.
const int MAX_DIGRAPH_ATOMS = 100000;

typedef MolfileSaver::CIPContext Context;

int descriptorOf(const Context& ctx, int atom)
{
    const Array<int>& d = *ctx.descriptors;
    return (atom >= 0 && atom < d.size()) ? d[atom] : 0;
}

int massOf(BaseMolecule& mol, int atom)
{
    int isotope = mol.getAtomIsotope(atom);
    if (isotope > 0)
        return isotope;
    try
    {
        return Element::getDefaultIsotope(mol.getAtomNumber(atom));
    }
    catch (Exception&)
    {
        return 0; // pseudo atoms, R-sites and template atoms
    }
}

bool contains(const Array<int>& list, int value)
{
    for (int i = 0; i < list.size(); i++)
        if (list[i] == value)
            return true;
    return false;
}

// An atomic number in a substituent list: an atom's or a duplicate's own,
// or, for the duplicate of a mancude ring atom, a mean over Kekule forms,
// kept exact as a fraction.
struct AtomicNumber
{
    long long numerator;
    long long denominator;
};

// Below 0 when a is the higher number, above 0 when b is.
int compareNumbers(const AtomicNumber& a, const AtomicNumber& b)
{
    if (a.denominator == b.denominator)
        return a.numerator > b.numerator ? -1 : (a.numerator < b.numerator ? 1 : 0);
    long long left = a.numerator * b.denominator;
    long long right = b.numerator * a.denominator;
    return left > right ? -1 : (left < right ? 1 : 0);
}

bool anyIsotope(BaseMolecule& mol)
{
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (mol.getAtomIsotope(i) > 0)
            return true;
    return false;
}

// Steps 2 to 5 of the comparison of two atoms: element, mass, the like and
// unlike rules and R before S. 0 when none decides.
int compareAtomValues(Context& ctx, int a, int b, bool element)
{
    BaseMolecule& mol = *ctx.molecule;
    if (element)
    {
        int ea = mol.getAtomNumber(a);
        int eb = mol.getAtomNumber(b);
        if (ea != eb)
            return ea > eb ? -1 : 1;
    }
    if (ctx.compare_mass)
    {
        int ma = massOf(mol, a);
        int mb = massOf(mol, b);
        if (ma != mb)
            return ma > mb ? -1 : 1;
    }
    return 0;
}

int likeRule(Context& ctx, int a, int b)
{
    int da = descriptorOf(ctx, a);
    int db = descriptorOf(ctx, b);
    if (db == 0 && da >= 2)
        return -1;
    if ((db == 2 || db == 3) && da >= 4)
        return -1;
    if (da == 0 && db >= 2)
        return 1;
    if ((da == 2 || da == 3) && db >= 4)
        return 1;
    if (!(da >= 4 && db >= 4))
    {
        if (da == 3 && db == 2)
            return -1;
        if (da == 2 && db == 3)
            return 1;
        return 0;
    }
    if (ctx.reference1 < 1 || ctx.reference2 < 1)
    {
        ctx.reference1 = da;
        ctx.reference2 = db;
        return 0;
    }
    if (da == ctx.reference1 && db != ctx.reference2)
        return -1;
    if (da != ctx.reference1 && db == ctx.reference2)
        return 1;
    return 0;
}

int rBeforeS(Context& ctx, int a, int b)
{
    int da = descriptorOf(ctx, a);
    int db = descriptorOf(ctx, b);
    if (da == CIP_R && db == CIP_S)
        return -1;
    if (da == CIP_S && db == CIP_R)
        return 1;
    return 0;
}

// ---- the comparator machine ----

// In a list of the nodes of a sphere: a duplicate atom, whose own
// substituents are phantom atoms (atomic number 0).
const int DUPLICATE_NODE = -2;

// The nodes a deep comparison may keep for each of its two branches; a
// comparison that would need more (the paths through a large ring system
// grow exponentially with their length) ends as a tie.
const int MAX_SPHERE_NODES = 200000;

// A node of a branch's hierarchical digraph: an atom (or a duplicate) and
// the node it was reached from (-1: the branch's own atom).
struct SphereNode
{
    int atom;
    int parent;
};

// Where the nodes behind one node of a sphere are kept while the sphere is
// compared: `size` entries from `begin`, or begin -1 when their order must
// be found again.
struct KeptNodes
{
    int begin;
    int size;
};

struct Frame
{
    enum Kind
    {
        COMPARE,
        BUILD,
        SORT
    };

    enum State
    {
        START,
        LIST_A,
        LIST_B,
        SPHERES,
        EXPAND,
        TAIL,
        DUPLICATE,
        DONE
    };

    int kind;
    int state;
    int child_result;

    // COMPARE: a and b under *ctx: the two atoms and their substituent
    // lists, and when ctx->explore_deeper sphere after sphere until the
    // branches end, then the retries at the root.
    int a, b;
    Context* ctx;
    Array<AtomicNumber> s1, s2;
    // N, the real neighbours, then the nodes of the next sphere: S's
    // entries, each a real neighbour or a duplicate.
    Array<int> n1, n2;
    Context child;
    Array<int> child_used1, child_used2;
    int tail_step, tail_try;
    // The nodes of both branches met so far, sphere after sphere; the
    // sphere being compared or expanded is [sphere_begin, sphere_end), k
    // its next pair, side the branch whose node k is being expanded.
    Array<SphereNode> nodes1, nodes2;
    int sphere_begin, sphere_end, k, side;
    Array<int> kept[2];
    Array<KeptNodes> kept_at[2];
    Array<int> scratch;

    // BUILD: the lists of x reached along *path, into *s and *n.
    int x;
    const Array<int>* path;
    Context* parent_ctx;
    Array<AtomicNumber>* s;
    Array<int>* n;
    Context sort_ctx;
    Array<int> sort_path;

    // SORT: *items under *sort_context, in the steps of Array::qsort.
    Array<int>* items;
    Context* sort_context;
    int phase, i, j, pivot, lo, hi, depth;
    int stack_lo[32], stack_hi[32];
};

class Comparator
{
public:
    Comparator() : _depth(0), _steps(0)
    {
    }

    void clear()
    {
        _depth = 0;
    }

    int compare(int a, int b, Context& ctx)
    {
        _depth = 0;
        _pushCompare(a, b, &ctx);
        int result = 0;
        while (_depth > 0)
        {
            if ((++_steps & 4095) == 0)
                _checkCancellation();
            Frame& frame = *_frames[_depth - 1];
            bool finished = false;
            int value = 0;
            switch (frame.kind)
            {
            case Frame::COMPARE:
                finished = _stepCompare(frame, value);
                break;
            case Frame::BUILD:
                finished = _stepBuild(frame);
                break;
            default:
                finished = _stepSort(frame);
                break;
            }
            if (!finished)
                continue;
            _depth--;
            if (_depth == 0)
                result = value;
            else
                _frames[_depth - 1]->child_result = value;
        }
        return result;
    }

private:
    Frame& _push(int kind)
    {
        if (_depth == _frames.size())
            _frames.add(new Frame());
        Frame& frame = *_frames[_depth++];
        frame.kind = kind;
        frame.state = Frame::START;
        frame.child_result = 0;
        return frame;
    }

    static void _checkCancellation()
    {
        CancellationHandler* handler = getCancellationHandler();
        if (handler != nullptr && handler->isCancelled())
            throw MolfileSaver::Error("%s", handler->cancelledRequestMessage());
    }

    void _pushCompare(int a, int b, Context* ctx)
    {
        Frame& frame = _push(Frame::COMPARE);
        frame.a = a;
        frame.b = b;
        frame.ctx = ctx;
        frame.n1.clear();
        frame.n2.clear();
    }

    static void _copySwitches(Context& to, const Context& from)
    {
        to.molecule = from.molecule;
        to.descriptors = from.descriptors;
        to.explore_deeper = from.explore_deeper;
        to.compare_mass = from.compare_mass;
        to.use_descriptors = from.use_descriptors;
        to.like_rule = from.like_rule;
        to.reference1 = from.reference1;
        to.reference2 = from.reference2;
        to.r_before_s = from.r_before_s;
        to.mancude_duplicates = from.mancude_duplicates;
    }

    void _pushBuild(Frame& parent, int x, const Array<int>* path, Array<AtomicNumber>* s, Array<int>* n)
    {
        Frame& build = _push(Frame::BUILD);
        build.x = x;
        build.path = path;
        build.parent_ctx = parent.ctx;
        build.s = s;
        build.n = n;
    }

    // The frame's branches end without a difference: the retries, which
    // act at the root only.
    static bool _toTail(Frame& f)
    {
        f.state = Frame::TAIL;
        f.tail_step = 0;
        f.tail_try = 0;
        return false;
    }

    // Returns true with the result when the comparison is decided.
    bool _stepCompare(Frame& f, int& result)
    {
        Context& ctx = *f.ctx;
        switch (f.state)
        {
        case Frame::START: {
            if (f.a == DUPLICATE_NODE || f.b == DUPLICATE_NODE)
                return _startDuplicate(f, result);
            if (f.a == -1 || f.b == -1)
            {
                result = (f.a == f.b) ? 0 : (f.a == -1 ? 1 : -1);
                return true;
            }
            int r = compareAtomValues(ctx, f.a, f.b, true);
            if (r == 0 && ctx.like_rule)
                r = likeRule(ctx, f.a, f.b);
            if (r == 0 && ctx.r_before_s)
                r = rBeforeS(ctx, f.a, f.b);
            if (r != 0)
            {
                result = r;
                return true;
            }
            f.state = Frame::LIST_A;
            _pushBuild(f, f.a, ctx.used1, &f.s1, &f.n1);
            return false;
        }
        case Frame::LIST_A:
            f.state = Frame::LIST_B;
            _pushBuild(f, f.b, ctx.used2, &f.s2, &f.n2);
            return false;
        case Frame::LIST_B: {
            int shorter = f.s1.size() < f.s2.size() ? f.s1.size() : f.s2.size();
            for (int k = 0; k < shorter; k++)
            {
                int r = compareNumbers(f.s1[k], f.s2[k]);
                if (r != 0)
                {
                    result = r;
                    return true;
                }
            }
            if (f.s1.size() != f.s2.size())
            {
                result = f.s1.size() > f.s2.size() ? -1 : 1;
                return true;
            }
            if (f.s1.size() == 0)
                return _toTail(f);
            _sphereNodes(*ctx.molecule, f.s1, f.n1, f.scratch);
            _sphereNodes(*ctx.molecule, f.s2, f.n2, f.scratch);
            int m = f.n1.size();
            for (int rule = 0; rule < 3; rule++)
            {
                if ((rule == 0 && !ctx.compare_mass) || (rule == 1 && !ctx.like_rule) || (rule == 2 && !ctx.r_before_s))
                    continue;
                for (int k = 0; k < m; k++)
                {
                    if (f.n1[k] == DUPLICATE_NODE || f.n2[k] == DUPLICATE_NODE)
                        continue;
                    int r = rule == 0 ? compareAtomValues(ctx, f.n1[k], f.n2[k], false)
                                      : (rule == 1 ? likeRule(ctx, f.n1[k], f.n2[k]) : rBeforeS(ctx, f.n1[k], f.n2[k]));
                    if (r != 0)
                    {
                        result = r;
                        return true;
                    }
                }
            }
            if (!ctx.explore_deeper)
            {
                result = 0;
                return true;
            }
            f.nodes1.clear();
            f.nodes2.clear();
            for (int k = 0; k < m; k++)
            {
                f.nodes1.push(SphereNode{f.n1[k], -1});
                f.nodes2.push(SphereNode{f.n2[k], -1});
            }
            f.sphere_begin = 0;
            f.sphere_end = m;
            _startSphere(f);
            return false;
        }
        case Frame::SPHERES:
            return _stepSpheres(f, result);
        case Frame::EXPAND:
            return _stepExpand(f, result);
        case Frame::TAIL:
            return _stepTail(f, result);
        case Frame::DUPLICATE: {
            bool real_first = f.a != DUPLICATE_NODE;
            result = f.s1.size() == 0 ? 0 : (real_first ? -1 : 1);
            return true;
        }
        default:
            result = 0;
            return true;
        }
    }

    // A pair with a duplicate: two duplicates tie, and so do the empty
    // spheres behind them; a real atom ranks above a duplicate when it has
    // substituents of its own (which outrank the duplicate's phantom atoms).
    bool _startDuplicate(Frame& f, int& result)
    {
        result = 0;
        if (f.a == f.b)
            return true;
        bool real_first = f.a != DUPLICATE_NODE;
        f.state = Frame::DUPLICATE;
        _pushBuild(f, real_first ? f.a : f.b, real_first ? f.ctx->used1 : f.ctx->used2, &f.s1, &f.n1);
        return false;
    }

    // The nodes of the next sphere, in S's order: for each atomic number,
    // the real neighbours with it in N's order, then its duplicates, which
    // rank below them.
    static void _sphereNodes(BaseMolecule& mol, const Array<AtomicNumber>& s, Array<int>& n, Array<int>& nodes)
    {
        nodes.clear();
        int next = 0;
        for (int k = 0; k < s.size(); k++)
        {
            if (next < n.size() && compareNumbers(AtomicNumber{mol.getAtomNumber(n[next]), 1}, s[k]) == 0)
                nodes.push(n[next++]);
            else
                nodes.push(DUPLICATE_NODE);
        }
        n.copy(nodes);
    }

    // The walk over spheres: the pairs of nodes of one sphere are compared
    // in their order, each by its substituent lists; when the whole sphere
    // ties, the nodes found behind its pairs (in the same order) make the
    // next one. A difference nearer the root thus decides before one
    // further out, whichever pair it lies behind. Comparing a pair needs
    // its lists in element order only; the full order of the nodes behind
    // it is found, when its sphere tied, only where element order leaves
    // two of them tied.
    void _startSphere(Frame& f)
    {
        for (int side = 0; side < 2; side++)
        {
            f.kept[side].clear();
            f.kept_at[side].clear();
        }
        f.k = f.sphere_begin;
        f.state = Frame::SPHERES;
        _pushSphereStep(f);
    }

    bool _stepSpheres(Frame& f, int& result)
    {
        if (f.child_result != 0)
        {
            result = f.child_result;
            return true;
        }
        // The pair's comparison has just ended and its frame, one above
        // this one, still holds the nodes behind the pair.
        const Frame& step = *_frames[_depth];
        _keepNodes(f, 0, step.n1);
        _keepNodes(f, 1, step.n2);
        if (++f.k < f.sphere_end)
        {
            _pushSphereStep(f);
            return false;
        }
        f.state = Frame::EXPAND;
        f.k = f.sphere_begin;
        f.side = 0;
        return _expandNext(f, result);
    }

    // Keeps the nodes when their element order is their full order: no
    // two of them tie by element (and mass, when masses count), except
    // terminal hydrogens, which have nothing behind them.
    void _keepNodes(Frame& f, int side, const Array<int>& nodes)
    {
        BaseMolecule& mol = *f.ctx->molecule;
        bool compare_mass = f.ctx->compare_mass;
        int previous = -1;
        for (int i = 0; i < nodes.size(); i++)
        {
            int atom = nodes[i];
            if (atom == DUPLICATE_NODE)
                continue;
            if (previous != -1 && mol.getAtomNumber(previous) == mol.getAtomNumber(atom) &&
                (!compare_mass || massOf(mol, previous) == massOf(mol, atom)) &&
                (mol.getAtomNumber(atom) != 1 || mol.getVertex(previous).degree() > 1 ||
                 mol.getVertex(atom).degree() > 1))
            {
                f.kept_at[side].push(KeptNodes{-1, 0});
                return;
            }
            previous = atom;
        }
        f.kept_at[side].push(KeptNodes{f.kept[side].size(), nodes.size()});
        for (int i = 0; i < nodes.size(); i++)
            f.kept[side].push(nodes[i]);
    }

    // Node k's list has been built on one side: its nodes join the next
    // sphere.
    bool _stepExpand(Frame& f, int& result)
    {
        Array<SphereNode>& nodes = f.side == 0 ? f.nodes1 : f.nodes2;
        _sphereNodes(*f.ctx->molecule, f.s1, f.n1, f.scratch);
        if (nodes.size() + f.n1.size() > MAX_SPHERE_NODES)
        {
            result = 0;
            return true;
        }
        for (int i = 0; i < f.n1.size(); i++)
            nodes.push(SphereNode{f.n1[i], f.k});
        if (++f.side == 2)
        {
            f.side = 0;
            f.k++;
        }
        return _expandNext(f, result);
    }

    // Adds the kept nodes behind the sphere's nodes and builds the lists of
    // those whose order must be found again (duplicates have nothing behind
    // them), then starts comparing the next sphere.
    bool _expandNext(Frame& f, int& result)
    {
        for (; f.k < f.sphere_end; f.k++, f.side = 0)
            for (; f.side < 2; f.side++)
            {
                Array<SphereNode>& nodes = f.side == 0 ? f.nodes1 : f.nodes2;
                if (nodes[f.k].atom == DUPLICATE_NODE)
                    continue;
                const KeptNodes& kept = f.kept_at[f.side][f.k - f.sphere_begin];
                if (kept.begin != -1)
                {
                    if (nodes.size() + kept.size > MAX_SPHERE_NODES)
                    {
                        result = 0;
                        return true;
                    }
                    for (int i = 0; i < kept.size; i++)
                        nodes.push(SphereNode{f.kept[f.side][kept.begin + i], f.k});
                    continue;
                }
                Array<int>& path = f.side == 0 ? f.child_used1 : f.child_used2;
                _nodePath(f.side == 0 ? *f.ctx->used1 : *f.ctx->used2, f.side == 0 ? f.a : f.b, nodes, f.k, path);
                _pushBuild(f, nodes[f.k].atom, &path, &f.s1, &f.n1);
                return false;
            }
        if (f.nodes1.size() != f.nodes2.size())
        {
            result = 0;
            return true;
        }
        f.sphere_begin = f.sphere_end;
        f.sphere_end = f.nodes1.size();
        if (f.sphere_begin == f.sphere_end)
            return _toTail(f);
        _startSphere(f);
        return false;
    }

    // The path from the root to the parent of node k of a branch whose own
    // atom is `atom`, reached along `path`.
    static void _nodePath(const Array<int>& path, int atom, const Array<SphereNode>& nodes, int k, Array<int>& out)
    {
        out.clear();
        for (int p = nodes[k].parent; p != -1; p = nodes[p].parent)
            out.push(nodes[p].atom);
        out.push(atom);
        for (int i = path.size() - 1; i >= 0; i--)
            out.push(path[i]);
        for (int i = 0, j = out.size() - 1; i < j; i++, j--)
            out.swap(i, j);
    }

    void _pushSphereStep(Frame& f)
    {
        Context& ctx = *f.ctx;
        f.child.clear();
        _copySwitches(f.child, ctx);
        _nodePath(*ctx.used1, f.a, f.nodes1, f.k, f.child_used1);
        _nodePath(*ctx.used2, f.b, f.nodes2, f.k, f.child_used2);
        f.child.used1 = &f.child_used1;
        f.child.used2 = &f.child_used2;
        f.child.explore_deeper = false;
        _pushCompare(f.nodes1[f.k].atom, f.nodes2[f.k].atom, &f.child);
    }

    // The root-level retries: masses, then like/unlike, then R before S,
    // each first without and then with deeper exploration.
    bool _stepTail(Frame& f, int& result)
    {
        Context& ctx = *f.ctx;
        if (f.tail_try > 0 && f.child_result != 0)
        {
            result = f.child_result;
            return true;
        }
        if (ctx.used1->size() != 1)
        {
            result = 0;
            return true;
        }
        while (f.tail_step < 3)
        {
            if (f.tail_try == 2)
            {
                f.tail_step++;
                f.tail_try = 0;
                continue;
            }
            bool applies;
            if (f.tail_step == 0)
                applies = !ctx.compare_mass && anyIsotope(*ctx.molecule);
            else if (f.tail_step == 1)
                applies = ctx.use_descriptors && (f.tail_try == 1 || !ctx.like_rule) &&
                          MolfileSaver::_getNumberOfStereoDescritors(*ctx.descriptors) > 0;
            else
                applies = ctx.use_descriptors && (f.tail_try == 1 || !ctx.r_before_s) &&
                          MolfileSaver::_getNumberOfStereoDescritors(*ctx.descriptors) > 0;
            if (!applies)
            {
                f.tail_step++;
                f.tail_try = 0;
                continue;
            }

            f.child.clear();
            _copySwitches(f.child, ctx);
            f.child_used1.copy(*ctx.used1);
            f.child_used2.copy(*ctx.used2);
            f.child.used1 = &f.child_used1;
            f.child.used2 = &f.child_used2;
            f.child.compare_mass = true;
            if (f.tail_step == 1)
            {
                ctx.like_rule = true;
                f.child.like_rule = true;
                f.child.reference1 = 0;
                f.child.reference2 = 0;
                f.child.r_before_s = false;
            }
            else if (f.tail_step == 2)
            {
                ctx.r_before_s = true;
                f.child.like_rule = true;
                f.child.reference1 = descriptorOf(ctx, f.a);
                f.child.reference2 = descriptorOf(ctx, f.b);
                f.child.r_before_s = true;
            }
            f.child.explore_deeper = (f.tail_try == 1);
            f.tail_try++;
            _pushCompare(f.a, f.b, &f.child);
            return false;
        }
        result = 0;
        return true;
    }

    // Whether the lists of an atom may be ordered by element (and mass when
    // masses count) alone, without comparing its neighbours further out.
    // A comparison that does not explore deeper and applies neither the
    // like rule nor R before S reads only the atomic numbers of S and the
    // masses along N. The sort leaves N ordered by that key whatever its
    // deeper comparisons say: the insertion pass (ten items or fewer) moves
    // an item left only past items of lower key or of the same key, and the
    // quick pass that follows swaps an item only with one that ranks no
    // higher than the pivot while standing further left, which on a list
    // already in key order means an item of the same key. S does not
    // depend on N's order at all. The sort's own comparisons write only
    // into the sort's context. Ordering by the key alone thus gives that
    // comparison the same figures, without walking every path behind the
    // neighbours.
    static bool _orderByKeyAlone(const Context& ctx, int items)
    {
        return !ctx.explore_deeper && !ctx.like_rule && !ctx.r_before_s && items <= 10;
    }

    static void _sortByKey(const Context& ctx, Array<int>& items)
    {
        BaseMolecule& mol = *ctx.molecule;
        auto before = [&](int x, int y) {
            int ex = mol.getAtomNumber(x);
            int ey = mol.getAtomNumber(y);
            if (ex != ey)
                return ex > ey;
            return ctx.compare_mass && massOf(mol, x) > massOf(mol, y);
        };
        for (int i = 1; i < items.size(); i++)
            for (int j = i; j > 0 && before(items[j], items[j - 1]); j--)
                items.swap(j - 1, j);
    }

    // The substituent list S and the neighbour list N of x.
    bool _stepBuild(Frame& f)
    {
        BaseMolecule& mol = *f.parent_ctx->molecule;
        const Vertex& vertex = mol.getVertex(f.x);
        if (f.state == Frame::START)
        {
            f.n->clear();
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                if (!contains(*f.path, vertex.neiVertex(k)))
                    f.n->push(vertex.neiVertex(k));
            f.state = Frame::DONE;
            if (f.n->size() > 1 && _orderByKeyAlone(*f.parent_ctx, f.n->size()))
                _sortByKey(*f.parent_ctx, *f.n);
            else if (f.n->size() > 1)
            {
                f.sort_ctx.clear();
                _copySwitches(f.sort_ctx, *f.parent_ctx);
                f.sort_path.copy(*f.path);
                f.sort_path.push(f.x);
                f.sort_ctx.used1 = &f.sort_path;
                f.sort_ctx.used2 = &f.sort_path;
                f.sort_ctx.explore_deeper = false;
                Frame& sort = _push(Frame::SORT);
                sort.items = f.n;
                sort.sort_context = &f.sort_ctx;
                sort.phase = SORT_START;
                return false;
            }
        }

        _buildSubstituents(*f.parent_ctx, f.x, *f.path, *f.s);
        return true;
    }

    // S of x: the atomic numbers of its neighbours off the path, of a
    // duplicate for each ring closure (a neighbour on the path other than
    // the parent, when x is in a ring), of one or two duplicates for each
    // double or triple bond, and of the duplicate of a mancude ring atom,
    // highest first. Bonds of a mancude ring system add no duplicates of
    // their own; aromatic bonds outside one add none either. Nor do the
    // bonds of the root: a centre's ligands are its four single bonds, so
    // that S=O and P=O at a centre rank as their charge-separated spellings
    // S+-O- and P+-O- do.
    static void _buildSubstituents(const Context& ctx, int x, const Array<int>& path, Array<AtomicNumber>& s)
    {
        BaseMolecule& mol = *ctx.molecule;
        CipMancudeDuplicates* mancude = ctx.mancude_duplicates;
        const Vertex& vertex = mol.getVertex(x);
        int parent = path.size() > 0 ? path[path.size() - 1] : -1;
        int root = path.size() > 0 ? path[0] : -1;
        bool in_ring = mol.vertexInRing(x);
        s.clear();
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int y = vertex.neiVertex(k);
            int bond = vertex.neiEdge(k);
            int order = mol.getBondOrder(bond);
            int copies = (order == 2 || order == 3) ? order - 1 : 0;
            if (copies > 0 && (y == root || (mancude != nullptr && mancude->isRingBond(bond))))
                copies = 0;
            if (y == parent)
                ;
            else if (!contains(path, y))
                copies++;
            else if (in_ring)
                copies++;
            else
                copies = 0;
            AtomicNumber number = {mol.getAtomNumber(y), 1};
            for (int c = 0; c < copies; c++)
                s.push(number);
        }
        AtomicNumber duplicate;
        if (mancude != nullptr && mancude->duplicate(x, duplicate.numerator, duplicate.denominator))
            s.push(duplicate);
        s.insertionSort(0, s.size() - 1, compareNumbers);
    }

    // The steps of Array::qsort over the items, one comparison at a time:
    // the order it leaves, ties included, and the comparisons it makes
    // decide the result, since comparisons write into their context.
    enum SortPhase
    {
        SORT_START,
        INSERT_COMPARE,
        QUICK_POP,
        QUICK_I,
        QUICK_I_RESULT,
        QUICK_J,
        QUICK_J_RESULT,
        QUICK_SPLIT
    };

    void _sortCompare(Frame& f, int x, int y)
    {
        _pushCompare(x, y, f.sort_context);
    }

    bool _stepSort(Frame& f)
    {
        Array<int>& a = *f.items;
        while (true)
        {
            switch (f.phase)
            {
            case SORT_START:
                if (a.size() < 2)
                    return true;
                if (a.size() - 1 < 10)
                {
                    f.i = 1;
                    f.j = 1;
                    if (f.i < a.size())
                    {
                        f.phase = INSERT_COMPARE;
                        _sortCompare(f, a[f.j - 1], a[f.j]);
                        return false;
                    }
                }
                f.depth = 0;
                f.stack_lo[f.depth] = 0;
                f.stack_hi[f.depth] = a.size();
                f.depth++;
                f.phase = QUICK_POP;
                break;
            case INSERT_COMPARE:
                if (f.child_result > 0)
                {
                    a.swap(f.j - 1, f.j);
                    f.j--;
                }
                else
                    f.j = 0;
                if (f.j <= 0)
                {
                    f.i++;
                    f.j = f.i;
                }
                if (f.i < a.size())
                {
                    _sortCompare(f, a[f.j - 1], a[f.j]);
                    return false;
                }
                f.depth = 0;
                f.stack_lo[f.depth] = 0;
                f.stack_hi[f.depth] = a.size();
                f.depth++;
                f.phase = QUICK_POP;
                break;
            case QUICK_POP:
                if (f.depth == 0)
                    return true;
                f.depth--;
                f.lo = f.stack_lo[f.depth];
                f.hi = f.stack_hi[f.depth];
                f.i = f.lo;
                f.j = f.hi - 1;
                f.pivot = f.lo;
                f.phase = QUICK_I;
                break;
            case QUICK_I:
                if (f.i < f.hi && f.i != f.pivot)
                {
                    f.phase = QUICK_I_RESULT;
                    _sortCompare(f, a[f.i], a[f.pivot]);
                    return false;
                }
                f.phase = QUICK_J;
                break;
            case QUICK_I_RESULT:
                if (f.child_result < 0)
                {
                    f.i++;
                    f.phase = QUICK_I;
                }
                else
                    f.phase = QUICK_J;
                break;
            case QUICK_J:
                if (f.j > f.lo)
                {
                    if (f.j == f.pivot)
                    {
                        f.j--;
                        break;
                    }
                    f.phase = QUICK_J_RESULT;
                    _sortCompare(f, a[f.j], a[f.pivot]);
                    return false;
                }
                f.phase = QUICK_SPLIT;
                break;
            case QUICK_J_RESULT:
                if (f.child_result >= 0)
                {
                    f.j--;
                    f.phase = QUICK_J;
                }
                else
                    f.phase = QUICK_SPLIT;
                break;
            case QUICK_SPLIT: {
                if (f.i < f.j)
                {
                    a.swap(f.i, f.j);
                    if (f.pivot == f.i)
                        f.pivot = f.j;
                    f.j--;
                    f.phase = QUICK_I;
                    break;
                }
                int split = f.j + 1;
                if (split == f.hi)
                {
                    f.phase = QUICK_POP;
                    break;
                }
                if (split - f.lo > f.hi - split)
                {
                    f.stack_lo[f.depth] = f.lo;
                    f.stack_hi[f.depth] = split;
                    f.depth++;
                    f.lo = f.i;
                }
                else
                {
                    f.stack_lo[f.depth] = split;
                    f.stack_hi[f.depth] = f.hi;
                    f.depth++;
                    f.hi = split;
                }
                f.i = f.lo;
                f.pivot = f.lo;
                f.j = f.hi - 1;
                f.phase = QUICK_I;
                break;
            }
            }
        }
    }

    PtrArray<Frame> _frames;
    int _depth;
    unsigned int _steps;
};

} // namespace

void MolfileSaver::CIPContext::clear()
{
    molecule = nullptr;
    descriptors = nullptr;
    used1 = nullptr;
    used2 = nullptr;
    reference1 = 0;
    reference2 = 0;
    mancude_duplicates = nullptr;
}

int MolfileSaver::_cip_rules_cmp(int& a, int& b, void* context)
{
    POOLED_LOCAL_RAW(Comparator, comparator);
    comparator.clear();
    return comparator.compare(a, b, *static_cast<CIPContext*>(context));
}

int MolfileSaver::_getNumberOfStereoDescritors(Array<int>& descriptors)
{
    int count = 0;
    for (int i = 0; i < descriptors.size(); i++)
        if (descriptors[i] >= CIP_s && descriptors[i] <= CIP_R)
            count++;
    return count;
}

// ---- one stereocentre or double bond ----

namespace
{

// The parity of a four-entry list with its hydrogen as the highest entry:
// the last entry when it is -1, else the first plain hydrogen atom.
int pyramidParity(BaseMolecule& mol, int* list)
{
    int end = mol.vertexEnd();
    if (list[3] == -1)
        list[3] = end;
    else
        for (int k = 0; k < 4; k++)
            if (list[k] >= 0 && mol.getAtomNumber(list[k]) == 1 && mol.getAtomIsotope(list[k]) == 0)
            {
                list[k] = end;
                break;
            }
    return MoleculeStereocenters::isPyramidMappingRigid(list) ? 1 : 2;
}

// The comparisons of a centre's four ligands, results[4 * i + j] for i < j.
struct PairResults
{
    int ligands[4];
    int results[16];
};

int knownResult(int& a, int& b, void* context)
{
    const PairResults& known = *static_cast<const PairResults*>(context);
    int i = 0, j = 0;
    while (known.ligands[i] != a)
        i++;
    while (known.ligands[j] != b)
        j++;
    if (i == j)
        return 0;
    return i < j ? known.results[4 * i + j] : -known.results[4 * j + i];
}

void initContext(Context& ctx, BaseMolecule& mol, CipMancudeDuplicates& duplicates, Array<int>& descriptors,
                 Array<int>& path, bool use_descriptors)
{
    ctx.clear();
    ctx.molecule = &mol;
    ctx.mancude_duplicates = &duplicates;
    ctx.descriptors = &descriptors;
    ctx.used1 = &path;
    ctx.used2 = &path;
    ctx.explore_deeper = true;
    ctx.compare_mass = false;
    ctx.use_descriptors = use_descriptors;
    ctx.like_rule = false;
    ctx.r_before_s = false;
}

} // namespace

bool MolfileSaver::_checkLigandsEquivalence(Array<int>& ligands, Array<std::array<int, 2>>& equiv_ligands,
                                            CIPContext& context, int* results)
{
    int ties = 0;
    bool deciding_r_before_s = false;
    for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 4; j++)
        {
            context.reference1 = 0;
            context.reference2 = 0;
            context.like_rule = false;
            context.r_before_s = false;
            int result = _cip_rules_cmp(ligands[i], ligands[j], &context);
            if (results != nullptr)
                results[4 * i + j] = result;
            if (result == 0)
            {
                std::array<int, 2>& pair = equiv_ligands.push();
                pair[0] = ligands[i];
                pair[1] = ligands[j];
                ties++;
            }
            else if (context.r_before_s)
                deciding_r_before_s = true;
        }
    context.r_before_s = deciding_r_before_s;
    return ties > 0;
}

void MolfileSaver::_calcRSStereoDescriptor(BaseMolecule& mol, BaseMolecule& unfolded,
                                           CipMancudeDuplicates& duplicates, int pos, Array<int>& atom_cip_desc,
                                           Array<int>& stereo_passed, bool use_stereo,
                                           Array<std::array<int, 2>>& equiv_ligands, bool& digraph_cip_used)
{
    int atom, type, group;
    int pyramid[4];
    mol.stereocenters.get(pos, atom, type, group, pyramid);
    if (type <= MoleculeStereocenters::STEREO_ANY)
        return;

    int stored[4] = {pyramid[0], pyramid[1], pyramid[2], pyramid[3]};
    int parity = pyramidParity(mol, stored);

    POOLED_LOCAL(Array<int>, ligands);
    ligands.copy(pyramid, 4);
    POOLED_LOCAL(Array<int>, path);
    path.push(atom);
    CIPContext context;
    initContext(context, unfolded, duplicates, atom_cip_desc, path, use_stereo);

    bool in_ring = mol.vertexInRing(atom);
    // A centre outside every ring met after a digraph decision of this pass
    // is decided like any other (the ligands ranked first).
    if (!digraph_cip_used || !in_ring)
    {
        int results[16];
        if (_checkLigandsEquivalence(ligands, equiv_ligands, context, results))
        {
            if (!use_stereo)
            {
                stereo_passed.push(pos);
                atom_cip_desc[atom] = CIP_UNDECIDED;
            }
            else if (in_ring)
            {
                atom_cip_desc[atom] = _calcCIPDigraphDescriptor(unfolded, duplicates, atom, ligands, equiv_ligands);
                digraph_cip_used = true;
            }
            return;
        }
        if (use_stereo)
            ligands.qsort(_cip_rules_cmp, &context);
        else
        {
            // Without descriptors no comparison applies the like rule or R
            // before S, the only steps that write into the context, so each
            // comparison is a fixed function of its pair, and one of (b, a)
            // is the negated one of (a, b) since every step is. The sort
            // then takes the figures the equivalence check has found.
            PairResults known;
            for (int i = 0; i < 4; i++)
                known.ligands[i] = ligands[i];
            for (int i = 0; i < 16; i++)
                known.results[i] = results[i];
            ligands.qsort(knownResult, &known);
        }
    }
    else
    {
        atom_cip_desc[atom] = _calcCIPDigraphDescriptor(unfolded, duplicates, atom, ligands, equiv_ligands);
        return;
    }

    int ordered[4] = {ligands[0], ligands[1], ligands[2], ligands[3]};
    int ranked = pyramidParity(mol, ordered);
    bool pseudo = use_stereo && context.r_before_s;
    if (ranked == parity)
        atom_cip_desc[atom] = pseudo ? CIP_r : CIP_R;
    else
        atom_cip_desc[atom] = pseudo ? CIP_s : CIP_S;
}

void MolfileSaver::_calcEZStereoDescriptor(BaseMolecule& mol, BaseMolecule& unfolded,
                                           CipMancudeDuplicates& duplicates, int bond, Array<int>& bond_cip_desc)
{
    int parity = mol.cis_trans.getParity(bond);
    if (parity == 0)
        return;
    if (MoleculeCisTrans::isFixedByRing(mol, bond))
        return;

    const int* substituents = mol.cis_trans.getSubstituents(bond);
    const Edge& edge = mol.getEdge(bond);
    int results[2];
    for (int end = 0; end < 2; end++)
    {
        POOLED_LOCAL(Array<int>, path);
        path.push(end == 0 ? edge.beg : edge.end);
        CIPContext context;
        initContext(context, unfolded, duplicates, bond_cip_desc, path, false);
        int first = substituents[2 * end];
        int second = substituents[2 * end + 1];
        results[end] = _cip_rules_cmp(first, second, &context);
    }
    if (results[0] == 0 || results[1] == 0)
        return;
    bool same = (results[0] == results[1]);
    bool cis = (parity == 1);
    bond_cip_desc[bond] = (same == cis) ? CIP_Z : CIP_E;
}

// ---- the digraph fallback ----

int MolfileSaver::_calcCIPDigraphDescriptor(BaseMolecule& unfolded, CipMancudeDuplicates& duplicates, int atom,
                                            Array<int>& ligands, Array<std::array<int, 2>>& equiv_ligands)
{
    bool tied = false;
    for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 4; j++)
        {
            if (ligands[j] == -1)
                continue;
            for (int k = 0; k < equiv_ligands.size(); k++)
            {
                const std::array<int, 2>& pair = equiv_ligands[k];
                if ((pair[0] == ligands[i] && pair[1] == ligands[j]) || (pair[0] == ligands[j] && pair[1] == ligands[i]))
                    tied = true;
            }
        }
    if (!tied)
        return 0;

    Molecule& source = unfolded.asMolecule();
    POOLED_LOCAL(Molecule, digraph);
    POOLED_LOCAL(Array<int>, mapping);
    POOLED_LOCAL(Array<int>, path);
    int root = digraph.addAtom(source.getAtomNumber(atom));
    digraph.setAtomIsotope(root, source.getAtomIsotope(atom));
    path.push(atom);
    mapping.push(atom);
    if (!_addNextLevel(source, digraph, atom, root, path, mapping))
        return 0;
    _calcStereocenters(source, digraph, mapping);
    POOLED_LOCAL(CipMancudeDuplicates, digraph_duplicates);
    digraph_duplicates.prepareMapped(duplicates, digraph, mapping);

    POOLED_LOCAL(Array<int>, digraph_desc);
    POOLED_LOCAL(Array<int>, digraph_passed);
    typedef Array<std::array<int, 2>> Pairs;
    POOLED_LOCAL(Pairs, new_equiv_ligands);
    digraph_desc.clear_resize(digraph.vertexEnd());
    digraph_desc.zerofill();
    bool digraph_flag = false;
    MoleculeStereocenters& centres = digraph.stereocenters;
    for (int pos = centres.begin(); pos != centres.end(); pos = centres.next(pos))
        _calcRSStereoDescriptor(digraph, digraph, digraph_duplicates, pos, digraph_desc, digraph_passed, false,
                                new_equiv_ligands, digraph_flag);

    int code = 0;
    for (int k = 0; k < digraph_passed.size(); k++)
    {
        int v = centres.getAtomIndex(digraph_passed[k]);
        if (mapping[v] != atom)
            continue;
        POOLED_LOCAL(Array<int>, sorted);
        sorted.copy(centres.getPyramid(v), 4);
        POOLED_LOCAL(Array<int>, root_path);
        root_path.push(v);
        CIPContext context;
        initContext(context, digraph, digraph_duplicates, digraph_desc, root_path, true);
        context.compare_mass = true;
        sorted.qsort(_cip_rules_cmp, &context);

        int stored[4] = {ligands[0], ligands[1], ligands[2], ligands[3]};
        int parity = pyramidParity(unfolded, stored);
        for (int i = 0; i < 4; i++)
            ligands[i] = stored[i];
        int mapped[4];
        for (int i = 0; i < 4; i++)
            mapped[i] = sorted[i] == -1 ? unfolded.vertexEnd() : mapping[sorted[i]];
        int ranked = MoleculeStereocenters::isPyramidMappingRigid(mapped) ? 1 : 2;
        if (ranked == parity)
            code = context.r_before_s ? CIP_r : CIP_R;
        else
            code = context.r_before_s ? CIP_s : CIP_S;
    }
    return code;
}

// Every simple path from the root, as a tree: a child per heavy neighbour
// off the path (the wedged one last), a leaf copy per ring closure, and leaf
// copies of the hydrogens. Grown over an explicit stack; false when the
// digraph outgrows its limit.
bool MolfileSaver::_addNextLevel(Molecule& source, Molecule& digraph, int source_atom, int digraph_atom,
                                 Array<int>& path, Array<int>& mapping)
{
    struct Level
    {
        int s;       // source atom
        int d;       // its copy
        int nei;     // next neighbour position of s
        int wedged;  // the last wedged neighbour off the path, or -1
        int wedged_bond;
        int hydrogens;
        int phase;   // 0 neighbours, 1 wedged child, 2 hydrogens
    };
    POOLED_LOCAL(Array<Level>, stack);

    auto copyAtom = [&](int d, int y, int bond) {
        int child = digraph.addAtom(source.getAtomNumber(y));
        digraph.setAtomIsotope(child, source.getAtomIsotope(y));
        mapping.push(y);
        int copy = digraph.addBond(d, child, source.getBondOrder(bond));
        digraph.setBondDirection(copy, source.getBondDirection(bond));
        return child;
    };
    auto descend = [&](int y, int child) {
        path.push(y);
        const Vertex& vertex = source.getVertex(y);
        stack.push(Level{y, child, vertex.neiBegin(), -1, -1, 0, 0});
    };

    stack.push(Level{source_atom, digraph_atom, source.getVertex(source_atom).neiBegin(), -1, -1, 0, 0});
    while (stack.size() > 0)
    {
        if (digraph.vertexCount() > MAX_DIGRAPH_ATOMS)
            return false;
        Level& level = stack.top();
        const Vertex& vertex = source.getVertex(level.s);
        if (level.phase == 0)
        {
            if (level.nei == vertex.neiEnd())
            {
                level.phase = 1;
                continue;
            }
            int y = vertex.neiVertex(level.nei);
            int bond = vertex.neiEdge(level.nei);
            level.nei = vertex.neiNext(level.nei);
            if (!contains(path, y))
            {
                int direction = source.getBondDirection(bond);
                if (direction == 0 && source.getAtomNumber(y) != 1)
                {
                    int child = copyAtom(level.d, y, bond);
                    descend(y, child);
                }
                else if (direction == 0)
                    level.hydrogens++;
                else
                {
                    level.wedged = y;
                    level.wedged_bond = bond;
                }
            }
            else if (path.size() >= 2 && y != path[path.size() - 2] && source.vertexInRing(level.s))
                copyAtom(level.d, y, bond);
            continue;
        }
        if (level.phase == 1)
        {
            level.phase = 2;
            if (level.wedged != -1)
            {
                int y = level.wedged;
                int child = copyAtom(level.d, y, level.wedged_bond);
                descend(y, child);
            }
            continue;
        }
        if (level.hydrogens > 0)
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                if (source.getAtomNumber(vertex.neiVertex(k)) == 1)
                    copyAtom(level.d, vertex.neiVertex(k), vertex.neiEdge(k));
        stack.pop();
        path.pop();
    }
    return true;
}

// Every copy of a stereocentre of the source that has all its neighbours in
// the digraph (not a ring-closure leaf) becomes a centre of the digraph with
// the source centre's configuration, however the source got it (drawn
// wedges or a SMILES text).
void MolfileSaver::_calcStereocenters(Molecule& source, Molecule& digraph, Array<int>& mapping)
{
    for (int v = digraph.vertexBegin(); v != digraph.vertexEnd(); v = digraph.vertexNext(v))
    {
        int source_atom = mapping[v];
        if (!source.stereocenters.exists(source_atom) ||
            source.stereocenters.getType(source_atom) <= MoleculeStereocenters::STEREO_ANY)
            continue;
        if (digraph.getVertex(v).degree() != source.getVertex(source_atom).degree())
            continue;
        if (!digraph.stereocenters.isPossibleStereocenter(v))
            continue;

        int pyramid[4] = {-1, -1, -1, -1};
        int hydrogens = 0;
        int filled = 0;
        const Vertex& vertex = digraph.getVertex(v);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd() && filled < 4; k = vertex.neiNext(k), filled++)
        {
            int neighbor = vertex.neiVertex(k);
            if (digraph.getAtomNumber(neighbor) == 1 && digraph.getAtomIsotope(neighbor) == 0)
                hydrogens++;
            else
                pyramid[filled] = neighbor;
        }
        if (hydrogens > 1 || pyramid[0] == -1 || pyramid[1] == -1 || pyramid[2] == -1)
            continue;

        int source_pyramid[4];
        memcpy(source_pyramid, source.stereocenters.getPyramid(source_atom), sizeof(source_pyramid));
        bool source_even = pyramidParity(source, source_pyramid) == 1;
        int size = pyramid[3] == -1 ? 3 : 4;
        bool digraph_even = MoleculeStereocenters::isPyramidMappingRigid(pyramid, size, mapping.ptr());
        if (source_even != digraph_even)
        {
            int first = pyramid[0];
            pyramid[0] = pyramid[1];
            pyramid[1] = first;
        }
        digraph.stereocenters.add(v, MoleculeStereocenters::STEREO_ABS, 1, pyramid);
    }
}

// ---- the pass over a molecule ----

void MolfileSaver::_addCIPStereoDescriptors(BaseMolecule& mol)
{
    POOLED_LOCAL(Molecule, unfolded_h_mol);
    unfolded_h_mol.clone_KeepIndices(mol, 0);
    unfolded_h_mol.unfoldHydrogens(nullptr, -1, true);
    // The copy keeps the atom and bond numbers and only adds terminal
    // hydrogens, so its ring bonds are the molecule's: they are carried
    // over instead of searched for again. Only when there is stereo to
    // label, since that needs the molecule's own ring bonds anyway.
    if (mol.stereocenters.size() > 0 || mol.cis_trans.count() > 0)
    {
        bool same = true;
        for (int e = unfolded_h_mol.edgeBegin(); e != unfolded_h_mol.edgeEnd() && same; e = unfolded_h_mol.edgeNext(e))
        {
            const Edge& copy = unfolded_h_mol.getEdge(e);
            if (e < mol.edgeEnd() && mol.hasEdge(e))
            {
                const Edge& edge = mol.getEdge(e);
                same = edge.beg == copy.beg && edge.end == copy.end;
                unfolded_h_mol.setEdgeTopology(e, mol.getEdgeTopology(e));
            }
            else
            {
                same = unfolded_h_mol.getAtomNumber(copy.beg) == 1 || unfolded_h_mol.getAtomNumber(copy.end) == 1;
                unfolded_h_mol.setEdgeTopology(e, 2);
            }
        }
        // Otherwise the ring bonds are searched for when first needed.
        if (same)
            unfolded_h_mol.validateEdgeTopologies();
    }
    POOLED_LOCAL(CipMancudeDuplicates, duplicates);
    duplicates.prepare(mol);

    POOLED_LOCAL(Array<int>, atom_cip_desc);
    POOLED_LOCAL(Array<int>, bond_cip_desc);
    POOLED_LOCAL(Array<int>, stereo_passed);
    typedef Array<std::array<int, 2>> Pairs;
    POOLED_LOCAL(Pairs, equiv_ligands);
    atom_cip_desc.clear_resize(unfolded_h_mol.vertexEnd());
    atom_cip_desc.zerofill();
    bond_cip_desc.clear_resize(unfolded_h_mol.edgeEnd());
    bond_cip_desc.zerofill();

    MoleculeStereocenters& centres = mol.stereocenters;
    for (int pos = centres.begin(); pos != centres.end(); pos = centres.next(pos))
    {
        bool digraph_cip_used = false;
        _calcRSStereoDescriptor(mol, unfolded_h_mol, duplicates, pos, atom_cip_desc, stereo_passed, false,
                                equiv_ligands, digraph_cip_used);
    }

    if (stereo_passed.size() > 0)
    {
        int start = _getNumberOfStereoDescritors(atom_cip_desc);
        // Later passes may use the descriptors found so far, and repeat
        // while they find more; codes only change from undecided.
        auto pass = [&](const MoleculeAutomorphismSearch* search) {
            int count;
            do
            {
                count = _getNumberOfStereoDescritors(atom_cip_desc);
                bool digraph_cip_used = false;
                for (int k = 0; k < stereo_passed.size(); k++)
                {
                    int atom = centres.getAtomIndex(stereo_passed[k]);
                    if (atom_cip_desc[atom] != CIP_UNDECIDED)
                        continue;
                    if (search != nullptr && search->invalidStereocenter(atom))
                        continue;
                    _calcRSStereoDescriptor(mol, unfolded_h_mol, duplicates, stereo_passed[k], atom_cip_desc,
                                            stereo_passed, true, equiv_ligands, digraph_cip_used);
                }
            } while (count != _getNumberOfStereoDescritors(atom_cip_desc));
        };
        pass(nullptr);

        if (_getNumberOfStereoDescritors(atom_cip_desc) - start < stereo_passed.size())
        {
            Molecule& plain = mol.asMolecule();
            POOLED_LOCAL(Array<int>, ignored);
            ignored.clear_resize(mol.vertexEnd());
            ignored.zerofill();
            for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
                if (plain.convertableToImplicitHydrogen(i))
                    ignored[i] = 1;
            MoleculeAutomorphismSearch search;
            search.find_invalid_stereocenters = true;
            search.find_invalid_cis_trans = true;
            search.canonical_final_search = false;
            search.ignore_mask = ignored.ptr();
            search.process(plain);
            pass(&search);
        }
    }

    for (int b = mol.edgeBegin(); b != mol.edgeEnd(); b = mol.edgeNext(b))
        _calcEZStereoDescriptor(mol, unfolded_h_mol, duplicates, b, bond_cip_desc);

    _addCIPSgroups(mol, atom_cip_desc, bond_cip_desc);
}

void MolfileSaver::_addCIPSgroups(BaseMolecule& mol, Array<int>& atom_cip_desc, Array<int>& bond_cip_desc)
{
    static const char* const TEXTS[] = {"", "", "(s)", "(r)", "(S)", "(R)", "(E)", "(Z)"};
    for (int pass = 0; pass < 2; pass++)
    {
        bool atoms = (pass == 0);
        int begin = atoms ? mol.vertexBegin() : mol.edgeBegin();
        int end = atoms ? mol.vertexEnd() : mol.edgeEnd();
        for (int i = begin; i != end; i = atoms ? mol.vertexNext(i) : mol.edgeNext(i))
        {
            int code = atoms ? (i < atom_cip_desc.size() ? atom_cip_desc[i] : 0)
                             : (i < bond_cip_desc.size() ? bond_cip_desc[i] : 0);
            if (code <= (atoms ? CIP_UNDECIDED : CIP_NONE) || code > CIP_Z)
                continue;
            int idx = mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT);
            DataSGroup& dsg = static_cast<DataSGroup&>(mol.sgroups.getSGroup(idx));
            if (atoms)
                dsg.atoms.push(i);
            else
            {
                dsg.atoms.push(mol.getEdge(i).beg);
                dsg.atoms.push(mol.getEdge(i).end);
            }
            dsg.data_name.readString("TARVIC_CIP_DESC", true);
            dsg.data.readString(TEXTS[code], true);
            dsg.display_pos.set(0, 0);
            dsg.detached = true;
            dsg.relative = true;
        }
    }
}

} // namespace tarvic
