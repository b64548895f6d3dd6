// QueryMolecule: the molecule interface answered from constraint trees, tree
// management, the structural-edit hooks, hydrogen and connectivity limits,
// R-sites, stereo care and the atom and bond descriptions.
#include "molecule/query_molecule.h"

#include <cstdio>

#include "base/reusable_variables_pool.h"
#include "molecule/element.h"

namespace tarvic
{

namespace
{

// Charges and radicals tried when a limit is taken over every possible state.
const int kMinCharge = -5;
const int kMaxCharge = 8;
const int kMaxRadical = 2;

void appendText(Array<char>& output, const char* text)
{
    // The pieces are joined without a terminating zero, so further text can follow directly. The
    // public description methods push one zero after the last piece.
    output.appendString(text, false);
}

void appendFormat(Array<char>& output, const char* format, int value)
{
    // The longest format used here, the bond placeholder "<constraint of type %d>", needs 32
    // characters for the widest 32-bit number, plus the terminator. A longer format would be cut
    // by snprintf rather than overrun the buffer.
    char buf[48];
    std::snprintf(buf, sizeof(buf), format, value);
    appendText(output, buf);
}

} // namespace

QueryMolecule::QueryMolecule() : constraints_3d(*this)
{
}

QueryMolecule::~QueryMolecule()
{
}

void QueryMolecule::clear()
{
    // The base part goes first, then everything this class keeps per atom or bond index. A list
    // left filled would apply its old entries to the next atoms and bonds that receive the same
    // indices.
    BaseMolecule::clear();
    _atom_trees.clear();
    _bond_trees.clear();
    constraints_3d.clear();
    fixed_atoms_3d.clear();
    _stereo_care.clear();
    _min_h_cache.clear();
    aromaticity.clear();
    atom_components.clear();
    fragment_smarts.clear();
    updateEditRevision();
}

QueryMolecule& QueryMolecule::asQueryMolecule()
{
    return *this;
}

bool QueryMolecule::isQueryMolecule()
{
    return true;
}

BaseMolecule* QueryMolecule::neu()
{
    // The caller owns the returned object.
    return new QueryMolecule();
}

// ---- trees ----

QueryMolecule::Atom& QueryMolecule::getAtom(int idx)
{
    return *_atom_trees[idx];
}

QueryMolecule::Bond& QueryMolecule::getBond(int idx)
{
    return *_bond_trees[idx];
}

// Stores the pointer itself, so the caller hands over a heap-allocated tree and must not delete
// it. The base class picks the index, and the tree array is grown to match before the slot is
// filled.
int QueryMolecule::addAtom(Atom* atom)
{
    int idx = _addBaseAtom();

    _atom_trees.expand(idx + 1);
    _atom_trees.reset(idx);
    _atom_trees[idx] = atom;
    updateEditRevision();
    return idx;
}

int QueryMolecule::addBond(int beg, int end, Bond* bond)
{
    int idx = _addBaseBond(beg, end);

    _bond_trees.expand(idx + 1);
    _bond_trees.reset(idx);
    _bond_trees[idx] = bond;
    // Both ends gain a neighbour, so their cached minimum hydrogen counts are dropped here through
    // invalidateAtom().
    invalidateAtom(beg, 2);
    invalidateAtom(end, 2);
    // Both flags start as false, whatever was stored under this index. A caller that wants to keep
    // flags from another bond must set them after this call, as _copyFragment() and _flipBond()
    // do.
    aromaticity.setCanBeAromatic(idx, false);
    setBondStereoCare(idx, false);
    updateEditRevision();
    return idx;
}

// Ownership of the tree passes to the caller and the slot is left empty. getAtom() dereferences
// the slot, so a new tree has to be put in before this atom is queried again.
QueryMolecule::Atom* QueryMolecule::releaseAtom(int idx)
{
    updateEditRevision();
    return _atom_trees.release(idx);
}

// As with releaseAtom(), the caller takes over the tree. _flipBond() uses this to move a bond tree
// to another edge without cloning it.
QueryMolecule::Bond* QueryMolecule::releaseBond(int idx)
{
    updateEditRevision();
    return _bond_trees.release(idx);
}

void QueryMolecule::resetAtom(int idx, Atom* atom)
{
    _atom_trees.reset(idx);
    _atom_trees[idx] = atom;
    updateEditRevision();
}

void QueryMolecule::resetBond(int idx, Bond* bond)
{
    _bond_trees.reset(idx);
    _bond_trees[idx] = bond;
    _min_h_cache.clear();
    updateEditRevision();
}

void QueryMolecule::optimize()
{
    for (int i = vertexBegin(); i != vertexEnd(); i = vertexNext(i))
        _atom_trees[i]->optimize();
    updateEditRevision();
}

// Copies a fragment's sub-query: its atoms and bonds in index order, bond
// trees, can-be-aromatic flags, components and SMARTS text. The new atom
// trees are empty and paired with their sources, so the caller's stack
// fills them and nested fragments never nest calls.
void QueryMolecule::_copyFragment(const QueryMolecule& other, Array<const Atom*>& sources, Array<Atom*>& targets)
{
    // Indexed by the fragment's atom indices, which may have gaps; a gap keeps -1. Atoms are added
    // before bonds because each bond looks up its new ends here.
    Array<int> mapping;

    mapping.expandFill(other.vertexEnd(), -1);
    for (int v = other.vertexBegin(); v != other.vertexEnd(); v = other.vertexNext(v))
    {
        int idx = addAtom(new Atom());
        mapping[v] = idx;
        sources.push(other._atom_trees[v]);
        // This is the address of the atom object, not of its slot, so it stays valid when later
        // addAtom() calls grow the tree array.
        targets.push(_atom_trees[idx]);
        if (v < other.atom_components.size())
        {
            // Growing with 0 fills the entries of earlier atoms that had no component of their
            // own.
            atom_components.expandFill(idx + 1, 0);
            atom_components[idx] = other.atom_components[v];
        }
    }
    for (int e = other.edgeBegin(); e != other.edgeEnd(); e = other.edgeNext(e))
    {
        const Edge& edge = other.getEdge(e);
        int idx = addBond(mapping[edge.beg], mapping[edge.end], other._bond_trees[e]->clone());
        // addBond() has just set this flag to false, so the source value must be copied
        // afterwards.
        aromaticity.setCanBeAromatic(idx, other.aromaticity.canBeAromatic(e));
    }
    fragment_smarts.copy(other.fragment_smarts);
}

// ---- sure values ----

namespace
{

// Turns "the tree does not fix this value" into a fallback number. A caller must treat the
// fallback as unknown, not as a property of the atom or bond.
int sureOr(const QueryMolecule::Node& node, int what, int fallback)
{
    int value;
    if (node.sureValue(what, value))
        return value;
    return fallback;
}

} // namespace

int QueryMolecule::getAtomNumber(int idx)
{
    return sureOr(getAtom(idx), ATOM_NUMBER, -1);
}

int QueryMolecule::getAtomCharge(int idx)
{
    // The fallback is -100 and not -1, because -1 is an ordinary charge.
    return sureOr(getAtom(idx), ATOM_CHARGE, -100);
}

int QueryMolecule::getAtomIsotope(int idx)
{
    return sureOr(getAtom(idx), ATOM_ISOTOPE, -1);
}

int QueryMolecule::getAtomRadical(int idx)
{
    return sureOr(getAtom(idx), ATOM_RADICAL, -1);
}

int QueryMolecule::getAtomAromaticity(int idx)
{
    return sureOr(getAtom(idx), ATOM_AROMATICITY, -1);
}

int QueryMolecule::getExplicitValence(int idx)
{
    return sureOr(getAtom(idx), ATOM_VALENCE, -1);
}

int QueryMolecule::getAtomValence(int /*idx*/)
{
    throw Error("not implemented");
}

int QueryMolecule::getAtomSubstCount(int idx)
{
    Atom& atom = getAtom(idx);
    // The plain substituent count wins; the as-drawn one is used only when the first is not
    // certain, and -1 means that neither is.
    return sureOr(atom, ATOM_SUBSTITUENTS, sureOr(atom, ATOM_SUBSTITUENTS_AS_DRAWN, -1));
}

int QueryMolecule::getAtomRingBondsCount(int idx)
{
    Atom& atom = getAtom(idx);
    return sureOr(atom, ATOM_RING_BONDS, sureOr(atom, ATOM_RING_BONDS_AS_DRAWN, -1));
}

int QueryMolecule::getAtomConnectivity(int /*idx*/)
{
    return 0;
}

int QueryMolecule::getBondOrder(int idx)
{
    return sureOr(getBond(idx), BOND_ORDER, -1);
}

int QueryMolecule::getBondTopology(int idx)
{
    // A ring edge in the drawn query is enough to answer 1, whatever the bond tree says. For other
    // edges the tree decides, since the query edge may still have to match a ring bond in a larger
    // target.
    if (getEdgeTopology(idx) == 1)
        return 1;
    return sureOr(getBond(idx), BOND_TOPOLOGY, -1);
}

// ---- hydrogens and connectivity ----

int QueryMolecule::_calcAtomConnectivity(int idx)
{
    const Vertex& vertex = getVertex(idx);
    int sum = 0;

    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int order = getBondOrder(vertex.neiEdge(i));
        // An order that is not certain comes back as -1 and counts as 1, as does any order outside
        // 1 to 3. A sure double bond plus an undecided one therefore gives 2 + 1 = 3.
        sum += (order >= 1 && order <= 3) ? order : 1;
    }
    return sum;
}

// The lower bound that the tree itself states: a total-H leaf at the root,
// or the first one found through nested ANDs.
int QueryMolecule::_getAtomMinH(const Atom& atom)
{
    Array<const Atom*> stack;

    stack.push(&atom);
    while (stack.size() > 0)
    {
        const Atom* node = stack.pop();
        // For a range such as 1 to 3 hydrogens this returns 1. The search stops at the first such
        // leaf, so with several under the same AND the first in child order decides, not the
        // largest.
        if (node->type == ATOM_TOTAL_H)
            return node->value_low;
        // Only AND is entered, because all its children must hold. A leaf under OR or NOT
        // guarantees no minimum and is passed over. Children are pushed in reverse so that they
        // are popped in their stored order.
        if (node->type == OP_AND)
            for (int i = node->children.size() - 1; i >= 0; i--)
                stack.push(static_cast<const Atom*>(node->children[i]));
    }
    return -1;
}

int QueryMolecule::getAtomMinH(int idx)
{
    // A negative entry means not computed yet, so a cached 0 is still a hit. The value may depend
    // on neighbouring atoms as well as on this atom's own tree.
    if (idx < _min_h_cache.size() && _min_h_cache[idx] >= 0)
        return _min_h_cache[idx];

    int min_h = _getAtomMinH(getAtom(idx));
    if (min_h == -1)
    {
        // Without a stated bound, the count is that of neighbours which are certainly hydrogen.
        // One that could be hydrogen or something else is left out here, though getAtomMaxH()
        // counts it.
        const Vertex& vertex = getVertex(idx);
        min_h = 0;
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            if (getAtomNumber(vertex.neiVertex(i)) == 1)
                min_h++;
    }
    _min_h_cache.expandFill(idx + 1, -1);
    _min_h_cache[idx] = min_h;
    return min_h;
}

int QueryMolecule::getAtomMaxH(int idx)
{
    int total;
    if (getAtom(idx).sureValue(ATOM_TOTAL_H, total))
        return total;

    int number = getAtomNumber(idx);
    // Without a single sure element no valence can be calculated, so -1 reports that the maximum
    // is unknown.
    if (number == -1)
        return -1;

    int conn = _calcAtomConnectivity(idx);
    int explicit_valence = getExplicitValence(idx);
    // The result is the largest hydrogen count over every charge and radical the tree permits. An
    // atom with no charge or radical constraint goes through all 14 charges with 3 radical states
    // each.
    int max_h = 0;

    for (int charge = kMinCharge; charge <= kMaxCharge; charge++)
    {
        if (!possibleAtomCharge(idx, charge))
            continue;
        for (int radical = 0; radical <= kMaxRadical; radical++)
        {
            if (!possibleAtomRadical(idx, radical))
                continue;
            if (explicit_valence == -1)
            {
                int valence, hyd;
                // The last argument asks calcValence() to report an impossible state by its return
                // value instead of throwing. Many combinations in this loop are chemically
                // impossible and must simply be skipped.
                if (Element::calcValence(number, charge, radical, conn, valence, hyd, false) && hyd > max_h)
                    max_h = hyd;
            }
            else
            {
                // With a fixed valence, hydrogens fill what the bonds, charge and radical leave
                // over. A valence of 4 with 3 already used gives 1; a negative remainder never
                // raises max_h, which starts at 0.
                int hyd = explicit_valence - Element::calcValenceMinusHyd(number, charge, radical, conn);
                if (hyd > max_h)
                    max_h = hyd;
            }
        }
    }

    const Vertex& vertex = getVertex(idx);
    // Hydrogens drawn as neighbours come on top of the implicit ones. A neighbour that merely may
    // be hydrogen counts too, since this is an upper limit.
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        if (possibleAtomNumber(vertex.neiVertex(i), 1))
            max_h++;
    return max_h;
}

int QueryMolecule::getAtomTotalH(int idx)
{
    int total;
    if (getAtom(idx).sureValue(ATOM_TOTAL_H, total))
        return total;

    int min_h = getAtomMinH(idx);
    int max_h = getAtomMaxH(idx);
    // The total is known only when the two limits meet: 2 and 2 give 2, while 1 and 3 give -1. An
    // unknown maximum of -1 also ends as -1 beside a minimum counted from neighbours.
    return min_h == max_h ? min_h : -1;
}

int QueryMolecule::getAtomMaxExteralConnectivity(int idx)
{
    int number = getAtomNumber(idx);
    if (number == -1)
        return -1;

    // The tree's own bound is read directly instead of through getAtomMinH(). That method falls
    // back to counting hydrogen neighbours, whose bonds are already part of conn and would be
    // subtracted twice.
    int min_h = _getAtomMinH(getAtom(idx));
    if (min_h == -1)
        min_h = 0;
    int conn = _calcAtomConnectivity(idx);
    int max_conn = 0;

    for (int charge = kMinCharge; charge <= kMaxCharge; charge++)
    {
        if (!possibleAtomCharge(idx, charge))
            continue;
        for (int radical = 0; radical <= kMaxRadical; radical++)
        {
            if (!possibleAtomRadical(idx, radical))
                continue;
            int value = Element::getMaximumConnectivity(number, charge, radical, true);
            if (value > max_conn)
                max_conn = value;
        }
    }

    // What remains for bonds outside the query, in units of bond order. With max_conn 4, conn 2
    // and min_h 1 one is left; a drawing that already exceeds the maximum gives 0 rather than a
    // negative number.
    int free_conn = max_conn - conn - min_h;
    return free_conn < 0 ? 0 : free_conn;
}

void QueryMolecule::invalidateAtom(int index, int mask)
{
    BaseMolecule::invalidateAtom(index, mask);
    // The cache is grown on demand by getAtomMinH(), so an index past its end has nothing cached
    // and needs no reset.
    if (index >= 0 && index < _min_h_cache.size())
        _min_h_cache[index] = -1;
}

bool QueryMolecule::possibleNitrogenV5(int idx)
{
    return possibleAtomNumber(idx, 7) && possibleAtomCharge(idx, 0);
}

// ---- pseudo, template and R-site atoms ----

namespace
{

// The leaf of the code at the root or directly under a root AND.
const QueryMolecule::Atom* rootLeaf(const QueryMolecule::Atom& atom, int what)
{
    if (atom.type == what)
        return &atom;
    if (atom.type != QueryMolecule::OP_AND)
        return nullptr;
    // Only direct children are examined. A leaf below an OR, a NOT or a nested AND is not found,
    // and the atom then does not count as a pseudo or template atom.
    for (int i = 0; i < atom.children.size(); i++)
        if (atom.children[i]->type == what)
            return static_cast<const QueryMolecule::Atom*>(atom.children[i]);
    return nullptr;
}

} // namespace

bool QueryMolecule::isPseudoAtom(int idx)
{
    return rootLeaf(getAtom(idx), ATOM_PSEUDO) != nullptr;
}

const char* QueryMolecule::getPseudoAtom(int idx)
{
    const Atom* leaf = rootLeaf(getAtom(idx), ATOM_PSEUDO);
    if (leaf == nullptr)
        throw Error("getPseudoAtom() applied to something that is not a pseudo-atom");
    // The pointer refers to text held inside the atom's tree, so it must not be used after that
    // tree is replaced or destroyed.
    return leaf->text_value.ptr();
}

bool QueryMolecule::isTemplateAtom(int idx)
{
    return rootLeaf(getAtom(idx), ATOM_TEMPLATE) != nullptr;
}

const char* QueryMolecule::getTemplateAtom(int idx)
{
    const Atom* leaf = rootLeaf(getAtom(idx), ATOM_TEMPLATE);
    if (leaf == nullptr)
        throw Error("getTemplateAtom() applied to something that is not a template atom");
    return leaf->text_value.ptr();
}

int QueryMolecule::getTemplateAtomSeqid(int /*idx*/)
{
    return -1;
}

const char* QueryMolecule::getTemplateAtomClass(int /*idx*/)
{
    return nullptr;
}

int QueryMolecule::getTemplateAtomDisplayOption(int /*idx*/)
{
    return -1;
}

bool QueryMolecule::isRSite(int idx)
{
    int bits;
    return getAtom(idx).sureValue(ATOM_RSITE, bits);
}

unsigned int QueryMolecule::getRSiteBits(int idx)
{
    int bits;
    if (!getAtom(idx).sureValue(ATOM_RSITE, bits))
        throw Error("getRSiteBits(): atom #%d is not an r-site", idx);
    // Bit n - 1 stands for R-group n, as set in allowRGroupOnRSite(). A value of 5 therefore means
    // R1 and R3.
    return static_cast<unsigned int>(bits);
}

void QueryMolecule::allowRGroupOnRSite(int atom_idx, int rg_idx)
{
    // One 32-bit int holds the whole set, which limits the numbers to 1 through 32.
    if (rg_idx < 1 || rg_idx > 32)
        throw Error("allowRGroupOnRSite(): rgroup number %d is invalid", rg_idx);

    unsigned int bit = 1u << (rg_idx - 1);
    Atom& atom = getAtom(atom_idx);
    // Low and high are changed together so that the leaf keeps describing one exact value, which
    // the sure-value lookups in isRSite() and getRSiteBits() depend on. The casts to unsigned let
    // R32 use the top bit without shifting into a sign bit.
    auto allow = [bit](Atom& leaf) {
        leaf.value_low = static_cast<int>(static_cast<unsigned int>(leaf.value_low) | bit);
        leaf.value_high = static_cast<int>(static_cast<unsigned int>(leaf.value_high) | bit);
    };

    if (atom.type == ATOM_RSITE)
    {
        allow(atom);
        return;
    }
    if (atom.type == OP_AND)
    {
        bool found = false;
        // Every R-site leaf directly under the AND receives the bit, so that two such leaves do
        // not end up disagreeing about this group.
        for (int i = 0; i < atom.children.size(); i++)
            if (atom.child(i)->type == ATOM_RSITE)
            {
                allow(*atom.child(i));
                found = true;
            }
        if (found)
            return;
    }
    throw Error("allowRGroupOnRSite(): atom #%d does not seem to be an r-site", atom_idx);
}

bool QueryMolecule::isSaturatedAtom(int /*idx*/)
{
    throw Error("not implemented");
}

// ---- possible values ----

bool QueryMolecule::atomNumberBelongs(int idx, const int* numbers, int count)
{
    return getAtom(idx).sureValueBelongs(ATOM_NUMBER, numbers, count);
}

bool QueryMolecule::possibleAtomNumber(int idx, int number)
{
    return getAtom(idx).possibleValue(ATOM_NUMBER, number);
}

bool QueryMolecule::possibleAtomNumberAndCharge(int idx, int number, int charge)
{
    // The two values are asked about together because separate answers may come from different
    // branches. A tree reading (N;+1),(C;+0) allows nitrogen and allows charge 0, but not both on
    // one atom.
    return getAtom(idx).possibleValuePair(ATOM_NUMBER, number, ATOM_CHARGE, charge);
}

bool QueryMolecule::possibleAtomNumberAndIsotope(int idx, int number, int isotope)
{
    return getAtom(idx).possibleValuePair(ATOM_NUMBER, number, ATOM_ISOTOPE, isotope);
}

bool QueryMolecule::possibleAtomIsotope(int idx, int isotope)
{
    return getAtom(idx).possibleValue(ATOM_ISOTOPE, isotope);
}

bool QueryMolecule::possibleAtomCharge(int idx, int charge)
{
    return getAtom(idx).possibleValue(ATOM_CHARGE, charge);
}

bool QueryMolecule::possibleAtomRadical(int idx, int radical)
{
    return getAtom(idx).possibleValue(ATOM_RADICAL, radical);
}

bool QueryMolecule::possibleBondOrder(int idx, int order)
{
    return getBond(idx).possibleValue(BOND_ORDER, order);
}

// ---- stereo care ----

void QueryMolecule::setBondStereoCare(int idx, bool stereo_care)
{
    // An index past the end already reads as false in bondStereoCare(), so clearing it needs
    // neither growth nor a new edit revision.
    if (!stereo_care && idx >= _stereo_care.size())
        return;
    _stereo_care.expandFill(idx + 1, false);
    _stereo_care[idx] = stereo_care;
    updateEditRevision();
}

bool QueryMolecule::bondStereoCare(int idx)
{
    if (idx >= _stereo_care.size() || !_stereo_care[idx])
        return false;
    // The flag is meaningful only on a bond with a cis-trans parity. Code that cannot be sure of
    // this must check the parity first, as _mergeWithSubmolecule() does, or be ready for the
    // exception.
    if (cis_trans.getParity(idx) == 0)
        throw Error("bond #%d has stereo-care flag, but is not cis-trans bond", idx);
    return true;
}

// ---- aromaticity ----

bool QueryMolecule::aromatize(const AromaticityOptions& options)
{
    updateEditRevision();
    return QueryMoleculeAromatizer::aromatizeBonds(*this, options);
}

bool QueryMolecule::dearomatize(const AromaticityOptions& /*options*/)
{
    throw Error("Dearomatization not implemented");
}

// ---- structural-edit hooks ----

void QueryMolecule::_mergeWithSubmolecule(BaseMolecule& mol, const Array<int>& vertices, const Array<int>* edges,
                                          const Array<int>& mapping, int skip_flags)
{
    QueryMolecule& source = mol.asQueryMolecule();

    for (int i = 0; i < vertices.size(); i++)
    {
        int v = vertices[i];
        int t = mapping[v];
        _atom_trees.expand(t + 1);
        // The AutoPtr keeps ownership of the clone until set() has returned, so the clone is not
        // leaked if set() throws. Only then is it released to the tree array.
        AutoPtr<Atom> copied(source.getAtom(v).clone());
        _atom_trees.set(t, copied.get());
        copied.release();
    }

    auto take_bond = [&](int e) {
        const Edge& edge = source.getEdge(e);
        // The edge between the mapped atoms must already exist in this molecule. This step only
        // attaches the query data to it.
        int idx = findEdgeIndex(mapping[edge.beg], mapping[edge.end]);

        _bond_trees.expand(idx + 1);
        _bond_trees.reset(idx);
        _bond_trees[idx] = source.getBond(e).clone();
        if ((skip_flags & MERGE_NO_AROMATICITY) == 0)
            aromaticity.setCanBeAromatic(idx, source.aromaticity.canBeAromatic(e));
        // The parity is tested first because bondStereoCare() throws for a flagged bond without
        // one.
        if ((skip_flags & MERGE_NO_CIS_TRANS) == 0 && source.cis_trans.getParity(e) != 0)
            setBondStereoCare(idx, source.bondStereoCare(e));
    };

    if (edges != nullptr)
    {
        for (int i = 0; i < edges->size(); i++)
        {
            const Edge& edge = source.getEdge(edges->at(i));
            // With an explicit edge list, both ends of each listed edge must have been copied, so
            // a missing end is an error. Without a list, the other branch quietly skips edges that
            // leave the copied set.
            if (mapping[edge.beg] == -1 || mapping[edge.end] == -1)
                throw Error("_mergeWithSubmolecule: internal");
            take_bond(edges->at(i));
        }
    }
    else
    {
        for (int e = source.edgeBegin(); e != source.edgeEnd(); e = source.edgeNext(e))
        {
            const Edge& edge = source.getEdge(e);
            if (mapping[edge.beg] != -1 && mapping[edge.end] != -1)
                take_bond(e);
        }
    }

    if ((skip_flags & MERGE_NO_3D_CONSTRAINTS) == 0)
        constraints_3d.buildOnSubmolecule(source.constraints_3d, mapping.ptr(), mapping.size());

    if ((skip_flags & MERGE_NO_FIXED_ATOMS) == 0)
        for (int i = 0; i < source.fixed_atoms_3d.size(); i++)
        {
            int atom = source.fixed_atoms_3d[i];
            // A fixed atom that was not copied is dropped, and the others are stored under their
            // new indices.
            if (atom >= 0 && atom < mapping.size() && mapping[atom] >= 0)
                fixed_atoms_3d.push(mapping[atom]);
        }

    if ((skip_flags & MERGE_NO_COMPONENTS) == 0)
        for (int i = 0; i < vertices.size(); i++)
        {
            int v = vertices[i];
            if (v >= source.atom_components.size())
                continue;
            atom_components.expandFill(mapping[v] + 1, 0);
            atom_components[mapping[v]] = source.atom_components[v];
        }

    updateEditRevision();
}

void QueryMolecule::_postMergeWithSubmolecule(BaseMolecule& /*mol*/, const Array<int>& /*vertices*/, const Array<int>* /*edges*/,
                                              const Array<int>& /*mapping*/, int /*skip_flags*/)
{
    // Clears the flag on every bond of the merged molecule that has no parity, which restores the
    // rule bondStereoCare() enforces. Bonds that were here before the merge are covered as well.
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
        if (cis_trans.getParity(e) == 0)
            setBondStereoCare(e, false);
}

void QueryMolecule::_flipBond(int atom_parent, int atom_from, int atom_to)
{
    int old_idx = findEdgeIndex(atom_parent, atom_from);
    // Both flags have to be read before addBond(), which resets them to false for the index it
    // hands out. They are written back to the new bond below.
    bool can_be_aromatic = aromaticity.canBeAromatic(old_idx);
    bool stereo_care = bondStereoCare(old_idx);
    // The tree is moved, not cloned: releaseBond() empties the old slot and addBond() takes the
    // same pointer.
    int new_idx = addBond(atom_parent, atom_to, releaseBond(old_idx));

    aromaticity.setCanBeAromatic(new_idx, can_be_aromatic);
    setBondStereoCare(new_idx, stereo_care);
    // addBond refreshed the new ends; atom_from loses a neighbour, which may
    // have been a hydrogen its cached minimum counted.
    invalidateAtom(atom_from, 2);
    updateEditRevision();
}

void QueryMolecule::_removeAtoms(const Array<int>& indices, const int* mapping)
{
    // The mapping covers every atom index of this query.
    constraints_3d.removeAtoms(mapping, vertexEnd());

    if (attachmentPointCount() > 0)
    {
        // Attachment points on removed atoms go first. If no order from 1 up still has a first
        // entry after that, the whole attachment data is dropped.
        for (int i = 0; i < indices.size(); i++)
            removeAttachmentPointsFromAtom(indices[i]);

        bool any_left = false;
        for (int order = 1; order <= attachmentPointCount(); order++)
            if (getAttachmentPoint(order, 0) != -1)
                any_left = true;
        if (!any_left)
            removeAttachmentPoints();
    }

    for (int i = 0; i < indices.size(); i++)
    {
        int idx = indices[i];
        _atom_trees.reset(idx);
        if (idx < _rsite_attachment_orders.size())
            _rsite_attachment_orders[idx].clear();
    }

    // Collects every bond with at least one removed end, then drops their trees in one call. The
    // edges themselves are still in the graph here, which is what makes this lookup possible.
    POOLED_LOCAL(Array<int>, edges_to_remove);
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
    {
        const Edge& edge = getEdge(e);
        if (mapping[edge.beg] == -1 || mapping[edge.end] == -1)
            edges_to_remove.push(e);
    }
    _removeBonds(edges_to_remove);
    updateEditRevision();
}

void QueryMolecule::_removeBonds(const Array<int>& indices)
{
    for (int i = 0; i < indices.size(); i++)
        _bond_trees.reset(indices[i]);
    // A removed bond may have led to a hydrogen that a cached minimum counted. Clearing the whole
    // cache spares looking up both ends, and the values are recomputed on demand.
    _min_h_cache.clear();
    updateEditRevision();
}

// ---- descriptions ----

void QueryMolecule::getAtomDescription(int idx, Array<char>& description)
{
    description.clear();
    appendText(description, "[");
    // Depth 0 leaves a root AND or OR without parentheses, since the square brackets already
    // enclose it.
    _getAtomDescription(getAtom(idx), description, 0);
    appendText(description, "]");
    description.push(0);
}

namespace
{

// How a description spells the logic of a constraint tree.
struct TreeNotation
{
    const char* and_separator;
    const char* or_separator;
    bool enclose_top; // parentheses around an AND or OR at the root as well
    const char* not_open;
    const char* not_close;
};

// Writes a constraint tree in `notation` with an explicit stack: an entry is
// either a node to print at a depth or a piece of text to print between and
// after its children. `leaf` writes a node that is no AND, OR or NOT.
template <typename Node, typename Leaf>
void describeTree(const Node& root, int depth, const TreeNotation& notation, Array<char>& output, Leaf leaf)
{
    struct Item
    {
        const Node* node; // null for a text item
        const char* text;
        int depth;
    };
    Array<Item> stack;

    stack.push(Item{&root, nullptr, depth});
    while (stack.size() > 0)
    {
        Item item = stack.pop();
        if (item.node == nullptr)
        {
            appendText(output, item.text);
            continue;
        }

        const Node& node = *item.node;
        if (node.type == QueryMolecule::OP_AND || node.type == QueryMolecule::OP_OR)
        {
            // Nested groups need parentheses to stay unambiguous. An atom tree AND(N, OR(+1, 0))
            // is written "N;(+1,+0)".
            if (item.depth > 0 || notation.enclose_top)
            {
                appendText(output, "(");
                // Pushed before the children, so it is popped after all of them.
                stack.push(Item{nullptr, ")", 0});
            }
            const char* separator = node.type == QueryMolecule::OP_AND ? notation.and_separator : notation.or_separator;
            // Last child first, each followed by the separator that precedes it in the text. For
            // three children the pops then give child 0, separator, child 1, separator, child 2.
            for (int i = node.children.size() - 1; i >= 0; i--)
            {
                stack.push(Item{static_cast<const Node*>(node.children[i]), nullptr, item.depth + 1});
                if (i > 0)
                    stack.push(Item{nullptr, separator, 0});
            }
        }
        else if (node.type == QueryMolecule::OP_NOT)
        {
            appendText(output, notation.not_open);
            if (notation.not_close[0] != 0)
                stack.push(Item{nullptr, notation.not_close, 0});
            // The child's depth is one higher, so an AND or OR under a NOT gets its own
            // parentheses: "!(a;b)" for atoms and "!((a & b))" for bonds.
            stack.push(Item{static_cast<const Node*>(node.children[0]), nullptr, item.depth + 1});
        }
        else
            leaf(node);
    }
}

const TreeNotation kAtomNotation = {";", ",", false, "!", ""};
// The root is enclosed too, so a single bond in a ring reads "(order = 1 & ring)".
const TreeNotation kBondNotation = {" & ", " | ", true, "!(", ")"};

} // namespace

void QueryMolecule::_getAtomDescription(const Atom& root, Array<char>& output, int depth)
{
    describeTree(root, depth, kAtomNotation, output, [&output](const Atom& atom) {
        switch (atom.type)
        {
        case OP_NONE:
            appendText(output, "*");
            return;
        case ATOM_NUMBER:
            appendText(output, Element::toString(atom.value_low));
            return;
        case ATOM_PSEUDO:
        case ATOM_TEMPLATE:
            appendText(output, atom.text_value.ptr());
            return;
        case ATOM_CHARGE:
            // The sign is always printed, so a charge of 0 appears as "+0" and cannot be mistaken
            // for a bare number.
            appendFormat(output, "%+d", atom.value_low);
            return;
        case ATOM_ISOTOPE:
            appendFormat(output, "i%d", atom.value_low);
            return;
        case ATOM_RADICAL:
            appendFormat(output, "^%d", atom.value_low);
            return;
        case ATOM_CONNECTIVITY:
            appendFormat(output, "X%d", atom.value_low);
            return;
        case ATOM_BOND_ORDER_SUM:
            appendFormat(output, "v%d", atom.value_low);
            return;
        case ATOM_TOTAL_H:
            appendFormat(output, "H%d", atom.value_low);
            return;
        case ATOM_SUBSTITUENTS:
            appendFormat(output, "s%d", atom.value_low);
            return;
        case ATOM_SUBSTITUENTS_AS_DRAWN:
            appendText(output, "s*");
            return;
        case ATOM_SSSR_RINGS:
            appendFormat(output, "R%d", atom.value_low);
            return;
        case ATOM_SMALLEST_RING_SIZE:
            appendFormat(output, "r%d", atom.value_low);
            return;
        case ATOM_RING_BONDS:
            appendFormat(output, "rb%d", atom.value_low);
            return;
        case ATOM_RING_BONDS_AS_DRAWN:
            appendText(output, "rb*");
            return;
        case ATOM_UNSATURATION:
            appendText(output, "u");
            return;
        case ATOM_FRAGMENT: {
            appendText(output, "$(");
            // The fragment is shown by its stored SMARTS text, not by describing its atoms.
            // Copying stops at the first zero, because a terminator inside the output would cut
            // off everything appended later.
            const Array<char>& smarts = atom.fragment.ref().fragment_smarts;
            for (int i = 0; i < smarts.size() && smarts[i] != 0; i++)
                output.push(smarts[i]);
            appendText(output, ")");
            return;
        }
        case ATOM_AROMATICITY:
            appendText(output, atom.value_low == 1 ? "a" : "A");
            return;
        default:
            // An atom constraint with no case above ends the description with an exception,
            // whereas an unknown bond constraint is printed as a placeholder with its type number.
            throw Error("Unrecognized constraint type %d", atom.type);
        }
    });
}

void QueryMolecule::getBondDescription(int idx, Array<char>& description)
{
    description.clear();
    _getBondDescription(getBond(idx), description);
    description.push(0);
}

void QueryMolecule::_getBondDescription(const Bond& root, Array<char>& output)
{
    describeTree(root, 0, kBondNotation, output, [&output](const Bond& bond) {
        switch (bond.type)
        {
        case OP_NONE:
            appendText(output, "~");
            return;
        case BOND_ORDER:
            appendFormat(output, "order = %d", bond.value);
            return;
        case BOND_TOPOLOGY:
            appendText(output, bond.value == 1 ? "ring" : "chain");
            return;
        default:
            appendFormat(output, "<constraint of type %d>", bond.type);
            return;
        }
    });
}

} // namespace tarvic
