// The correspondence tables of a mapped reaction, laid out as lists end to
// end, and their lookups.
#include "reaction_matching/reaction_map_matching_data.h"

#include <stdint.h>

#include "base/reusable_variables_pool.h"
#include "molecule/base_molecule.h"
#include "reaction/base_reaction.h"

namespace tarvic
{

namespace
{

// Builds and queries the partner relation between reactant and product atoms that carry the same
// mapping number, and between the bonds joining such atoms. Atoms and bonds get reaction-wide ids,
// the offset of their molecule plus their own index, and the partners of id x are the entries from
// starts[x] up to starts[x + 1]. The bond tables are derived from the atom tables, so building
// bonds rebuilds atoms first. Lookups and the begin/next walks read these stored tables, which do
// not follow later changes to the reaction: the tables must be created again then.
int compareKeys(uint64_t a, uint64_t b, void* /*context*/)
{
    // The difference of two 64-bit keys need not fit in an int, so the sign comes from comparisons
    // instead of a subtraction.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The pool index whose block of ids holds id: the largest index whose block
// starts at or before it (empty blocks before it start there too).
int blockOf(const Array<int>& offsets, int id)
{
    // The last offset is the total, not a block, hence size minus 2. With offsets 0, 3, 3, 5 and
    // id 3 the search moves low to 1 and then to 2, passing the empty block 1.
    int low = 0, high = offsets.size() - 2;
    while (low < high)
    {
        // Rounding up is what ends the loop: with low 1 and high 2, rounding down would give 1
        // again and low would never advance.
        int mid = (low + high + 1) / 2;
        if (offsets[mid] <= id)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

} // namespace

LOCAL_POOL_DEFINE(ReactionMapMatchingData)

ReactionMapMatchingData::ReactionMapMatchingData(BaseReaction& reaction)
    : _reaction(reaction), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_vertex_offsets), LOCAL_POOL_BIND(_edge_offsets),
      LOCAL_POOL_BIND(_atom_starts), LOCAL_POOL_BIND(_atom_entries), LOCAL_POOL_BIND(_bond_starts),
      LOCAL_POOL_BIND(_bond_entries)
{
    // An empty starts array is the sign, tested by the lookups, that a table has not been built.
    _vertex_offsets.clear();
    _edge_offsets.clear();
    _atom_starts.clear();
    _atom_entries.clear();
    _bond_starts.clear();
    _bond_entries.clear();
}

ReactionMapMatchingData::~ReactionMapMatchingData()
{
}

// Lays the molecules' id blocks end to end, indexed by pool index. Unused pool indices get an
// empty block: molecules at 0 and 2 with index ends 3 and 2, and a pool end of 3, give 0, 3, 3, 5.
// The extra last entry lets the block of index i be read as offsets[i] to offsets[i + 1] for the
// last molecule too.
void ReactionMapMatchingData::_computeOffsets(bool bonds, Array<int>& offsets) const
{
    BaseReaction& rxn = _reaction;
    int end = rxn.end();
    offsets.clear_resize(end + 1);
    int running = 0, p = 0;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        while (p <= i)
            offsets[p++] = running;
        BaseMolecule& mol = rxn.getBaseMolecule(i);
        // The index end is added rather than the number of atoms or bonds, since indices may have
        // gaps and each must still fall inside its block.
        running += bonds ? mol.edgeEnd() : mol.vertexEnd();
    }
    while (p <= end)
        offsets[p++] = running;
}

// Groups (id, partner) pairs by id with a counting sort. For 3 ids and the pairs (0,5), (2,7),
// (0,6), the counts are stored one place up as 0, 2, 0, 1, the running sum makes starts 0, 2, 2,
// 3, and entries become 5, 6, 7. Id 1 has an empty list.
void ReactionMapMatchingData::_buildTable(int ids, const Array<int>& pairs, Array<int>& starts, Array<int>& entries)
{
    starts.clear_resize(ids + 1);
    starts.zerofill();
    for (int k = 0; k < pairs.size(); k += 2)
        starts[pairs[k] + 1]++;
    for (int x = 0; x < ids; x++)
        starts[x + 1] += starts[x];

    // Each pair goes to the next free place of its list, in pair order.
    POOLED_LOCAL(Array<int>, fill);
    // Placing entries advances these positions, so it works on a copy and starts keeps the list
    // boundaries.
    fill.copy(starts);
    entries.clear_resize(pairs.size() / 2);
    for (int k = 0; k < pairs.size(); k += 2)
        entries[fill[pairs[k]]++] = pairs[k + 1];
}

void ReactionMapMatchingData::createAtomMatchingData()
{
    BaseReaction& rxn = _reaction;
    // Offsets come first because the ids formed below are read from them. The bond offsets are
    // made here as well, so a bond id can be formed even when no bond table has been built.
    _computeOffsets(false, _vertex_offsets);
    _computeOffsets(true, _edge_offsets);

    // Product atoms by (number, id): the partners of a reactant atom are a
    // run of this list, in pool order and then atom order.
    POOLED_LOCAL(Array<uint64_t>, product_keys);
    for (int p = rxn.productBegin(); p != rxn.productEnd(); p = rxn.productNext(p))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(p);
        for (int b = mol.vertexBegin(); b != mol.vertexEnd(); b = mol.vertexNext(b))
        {
            int number = rxn.getAAM(p, b);
            // Number in the high half, id in the low half: number 2 and id 5 give
            // 0x0000000200000005. Unmapped atoms are left out, or they would all become partners
            // of each other.
            if (number > 0)
                product_keys.push(((uint64_t)(uint32_t)number << 32) | (uint32_t)_getVertexId(p, b));
        }
    }
    product_keys.qsort(compareKeys, nullptr);

    POOLED_LOCAL(Array<int>, pairs);
    for (int r = rxn.reactantBegin(); r != rxn.reactantEnd(); r = rxn.reactantNext(r))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(r);
        for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
        {
            int number = rxn.getAAM(r, a);
            if (number <= 0)
                continue;
            // The smallest key this number can have, with id 0; the binary search finds the first
            // key not below it, which is the start of the number's run if there is one.
            uint64_t first = (uint64_t)(uint32_t)number << 32;
            int low = 0, high = product_keys.size();
            while (low < high)
            {
                int mid = (low + high) / 2;
                if (product_keys[mid] < first)
                    low = mid + 1;
                else
                    high = mid;
            }
            int id = _getVertexId(r, a);
            for (int k = low; k < product_keys.size() && (product_keys[k] >> 32) == (uint32_t)number; k++)
            {
                int partner = (int)(product_keys[k] & 0xFFFFFFFFu);
                // Both directions are stored, so lookups work from reactants and from products. A
                // number on two reactant atoms and three product atoms yields six correspondences.
                pairs.push(id);
                pairs.push(partner);
                pairs.push(partner);
                pairs.push(id);
            }
        }
    }
    // The last offset is the total number of ids, which sizes the table.
    _buildTable(_vertex_offsets.top(), pairs, _atom_starts, _atom_entries);
}

void ReactionMapMatchingData::createBondMatchingData()
{
    createAtomMatchingData();

    BaseReaction& rxn = _reaction;
    POOLED_LOCAL(Array<int>, pairs);
    for (int r = rxn.reactantBegin(); r != rxn.reactantEnd(); r = rxn.reactantNext(r))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(r);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            const Edge& edge = mol.getEdge(e);
            int u = _getVertexId(r, edge.beg);
            int v = _getVertexId(r, edge.end);
            int bond_id = _getEdgeId(r, e);

            // The partners of u, grouped by product in pool order; for each,
            // the partners of v in the same product.
            for (int i = _atom_starts[u]; i < _atom_starts[u + 1]; i++)
            {
                int x = _atom_entries[i];
                int p = blockOf(_vertex_offsets, x);
                int first = _vertex_offsets[p], last = _vertex_offsets[p + 1];
                BaseMolecule& product = rxn.getBaseMolecule(p);
                for (int j = _atom_starts[v]; j < _atom_starts[v + 1]; j++)
                {
                    int y = _atom_entries[j];
                    // Subtracting first gives valid atom indices just for ids in this product's
                    // block, so partners in other products are skipped before the edge lookup.
                    if (y < first || y >= last)
                        continue;
                    int partner = product.findEdgeIndex(x - first, y - first);
                    if (partner < 0)
                        continue;
                    int partner_id = _getEdgeId(p, partner);
                    pairs.push(bond_id);
                    pairs.push(partner_id);
                    pairs.push(partner_id);
                    pairs.push(bond_id);
                }
            }
        }
    }
    _buildTable(_edge_offsets.top(), pairs, _bond_starts, _bond_entries);
}

// Scans the partners of one id and keeps those in the block of opposite_mol. With out null it
// stops at the first hit; otherwise it collects them all as indices local to that molecule. The
// output is cleared first, so a failed lookup leaves it empty.
bool ReactionMapMatchingData::_lookup(const Array<int>& starts, const Array<int>& entries, const Array<int>& offsets,
                                      int id, int opposite_mol, Array<int>* out)
{
    if (out != nullptr)
        out->clear();
    if (starts.size() == 0)
        return false;
    int first = offsets[opposite_mol];
    int last = offsets[opposite_mol + 1];
    bool found = false;
    for (int i = starts[id]; i < starts[id + 1]; i++)
    {
        int partner = entries[i];
        if (partner < first || partner >= last)
            continue;
        found = true;
        if (out == nullptr)
            return true;
        out->push(partner - first);
    }
    return found;
}

bool ReactionMapMatchingData::getAtomMap(int mol, int opposite_mol, int atom, Array<int>* out) const
{
    return _lookup(_atom_starts, _atom_entries, _vertex_offsets, _getVertexId(mol, atom), opposite_mol, out);
}

bool ReactionMapMatchingData::getBondMap(int mol, int opposite_mol, int bond, Array<int>* out) const
{
    return _lookup(_bond_starts, _bond_entries, _edge_offsets, _getEdgeId(mol, bond), opposite_mol, out);
}

bool ReactionMapMatchingData::hasAtomPartner(int mol, int atom) const
{
    if (_atom_starts.size() == 0)
        return false;
    // Equal neighbouring starts mean an empty list, so no entry has to be read.
    int id = _getVertexId(mol, atom);
    return _atom_starts[id + 1] > _atom_starts[id];
}

int ReactionMapMatchingData::_oppositeSide(int mol) const
{
    // Whatever is not a reactant is sent to the reactant side, so a product walks the reactants.
    return _reaction.getSideType(mol) == REACTANT ? PRODUCT : REACTANT;
}

int ReactionMapMatchingData::beginMap(int mol) const
{
    return _reaction.sideBegin(_oppositeSide(mol));
}

int ReactionMapMatchingData::nextMap(int mol, int prev) const
{
    return _reaction.sideNext(_oppositeSide(mol), prev);
}

int ReactionMapMatchingData::endMap() const
{
    return _reaction.sideEnd();
}

// Returns the first opposite molecule holding a partner of the atom, or the end value if none
// does. A walk starts here, continues with nextAtomMap from the index last returned, and stops at
// endAtomMap.
int ReactionMapMatchingData::beginAtomMap(int mol, int atom) const
{
    int i = beginMap(mol);
    while (i != endMap() && !getAtomMap(mol, i, atom, nullptr))
        i = nextMap(mol, i);
    return i;
}

int ReactionMapMatchingData::nextAtomMap(int mol, int prev, int atom) const
{
    int i = nextMap(mol, prev);
    while (i != endMap() && !getAtomMap(mol, i, atom, nullptr))
        i = nextMap(mol, i);
    return i;
}

int ReactionMapMatchingData::endAtomMap() const
{
    return endMap();
}

int ReactionMapMatchingData::beginBondMap(int mol, int bond) const
{
    int i = beginMap(mol);
    while (i != endMap() && !getBondMap(mol, i, bond, nullptr))
        i = nextMap(mol, i);
    return i;
}

// Searching resumes after prev, so prev must be an index from this walk and not the end value.
int ReactionMapMatchingData::nextBondMap(int mol, int prev, int bond) const
{
    int i = nextMap(mol, prev);
    while (i != endMap() && !getBondMap(mol, i, bond, nullptr))
        i = nextMap(mol, i);
    return i;
}

int ReactionMapMatchingData::endBondMap() const
{
    return endMap();
}

// Valid after the offsets are computed; an id is tied to the pool index and atom index at that
// time.
int ReactionMapMatchingData::_getVertexId(int mol, int atom) const
{
    return _vertex_offsets[mol] + atom;
}

int ReactionMapMatchingData::_getEdgeId(int mol, int bond) const
{
    return _edge_offsets[mol] + bond;
}

} // namespace tarvic
