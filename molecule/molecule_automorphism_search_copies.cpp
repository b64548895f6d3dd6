// Molecule automorphism search: components that repeat many times. Where
// identical components are exchangeable (the canonical numbering), the
// search over their copies explores the orders of the copies, in time and
// room that grow with the square of their number; two copies carry all it
// can learn from them. The other copies are left out of the search and take
// the places of the first copy's atoms, in the order of their own canonical
// numbering, which makes each the same text as the first.
#include <algorithm>
#include <utility>

#include "base/hash_mix.h"
#include "base/reusable_variables_pool.h"
#include "graph/graph_decomposer.h"
#include "molecule/molecule.h"
#include "molecule/molecule_automorphism_search.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

namespace
{
    enum
    {
        NUMBER_H = 1
    };

    // A mapping between the atoms of two copies, given back on every exit.
    class CopyMapping
    {
    public:
        CopyMapping(Array<int>& map) : _map(map)
        {
        }
        ~CopyMapping()
        {
            for (int i = 0; i < _set.size(); i++)
                _map[_set[i]] = -1;
        }
        void set(int from, int to)
        {
            _map[from] = to;
            _set.push(from);
        }

    private:
        Array<int>& _map;
        Array<int> _set;
    };
} // namespace

// Hides the copies beyond the first two of every component that occurs at
// least COPIES_SEARCHED_FROM times, by adding their atoms to the ignore mask
// (_copies_mask). Components are compared under their own canonical
// numbering, atom for atom and bond for bond, with their stereo; a component
// with special atoms, enhanced stereo groups, or in a molecule with S-groups
// or attachment points is kept in the search.
void MoleculeAutomorphismSearch::_hideRepeatedCopies(Molecule& mol)
{
    _copy_groups.clear();
    _copy_atoms.clear();
    _copy_group_of.clear();
    _copy_index.clear();
    // Each copy has two searched atoms at least.
    if (mol.vertexCount() < 2 * COPIES_SEARCHED_FROM || mol.sgroups.getSGroupCount() > 0 || mol.attachmentPointCount() > 0)
        return;

    GraphDecomposer decomposer(mol);
    int count = decomposer.decompose();
    if (count < COPIES_SEARCHED_FROM)
        return;

    ComponentChains atoms;
    atoms.reset(count);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        atoms.append(decomposer.getComponent(v), v);

    const int* mask = ignore_mask;
    // Candidates sorted by their key: runs of equal keys are compared.
    std::vector<std::pair<unsigned long long, int>> keyed;
    for (int c = 0; c < count; c++)
    {
        unsigned long long key = 0;
        if (_copyEligible(mol, atoms, c, mask, key))
            keyed.emplace_back(key, c);
    }
    std::sort(keyed.begin(), keyed.end());

    _copy_group_of.clear_resize(mol.vertexEnd());
    _copy_group_of.fffill();
    _copy_index.clear_resize(mol.vertexEnd());
    _copy_index.fffill();

    POOLED_LOCAL(Array<int>, numberings);
    POOLED_LOCAL(Array<int>, numbering);
    POOLED_LOCAL(Array<int>, members);
    POOLED_LOCAL(Array<int>, group);
    POOLED_LOCAL(Array<int>, group_numberings);
    for (size_t run = 0; run < keyed.size();)
    {
        size_t run_end = run;
        while (run_end < keyed.size() && keyed[run_end].first == keyed[run].first)
            run_end++;
        if (run_end - run < (size_t)COPIES_SEARCHED_FROM)
        {
            run = run_end;
            continue;
        }

        // Each member's own numbering; the key fixes their length.
        members.clear();
        numberings.clear();
        int size = -1;
        for (size_t k = run; k < run_end; k++)
        {
            _tick();
            if (!_ownNumbering(mol, atoms, keyed[k].second, mask, numbering))
                continue;
            if (size == -1)
                size = numbering.size();
            if (numbering.size() != size)
                continue;
            members.push(keyed[k].second);
            for (int i = 0; i < size; i++)
                numberings.push(numbering[i]);
        }

        // Groups of identical members, each led by its first member; those
        // large enough are hidden but for two copies.
        POOLED_LOCAL(Array<int>, taken);
        taken.clear_resize(members.size());
        taken.zerofill();
        for (int lead = 0; lead < members.size(); lead++)
        {
            if (taken[lead])
                continue;
            group.clear();
            group_numberings.clear();
            for (int m = lead; m < members.size(); m++)
            {
                if (taken[m])
                    continue;
                if (m != lead && !_sameCopy(mol, numberings.ptr() + lead * size, numberings.ptr() + m * size, size, mask))
                    continue;
                taken[m] = 1;
                group.push(members[m]);
                for (int i = 0; i < size; i++)
                    group_numberings.push(numberings[m * size + i]);
            }
            if (group.size() >= COPIES_SEARCHED_FROM)
                _hideGroup(group, group_numberings, size);
        }
        run = run_end;
    }

    if (_copy_groups.size() == 0)
        return;
    _copies_mask.clear_resize(mol.vertexEnd());
    for (int v = 0; v < mol.vertexEnd(); v++)
        _copies_mask[v] = mask != nullptr ? mask[v] : 0;
    for (int g = 0; g < _copy_groups.size(); g++)
    {
        const CopyGroup& copies = _copy_groups[g];
        for (int i = copies.atoms; i < (copies.hidden + 1) * copies.atoms; i++)
        {
            // The copy's hydrogens left out of the search go with it.
            int v = _copy_atoms[copies.offset + i];
            _copies_mask[v] = 1;
            const Vertex& vertex = mol.getVertex(v);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                _copies_mask[vertex.neiVertex(k)] = 1;
        }
    }
    ignore_mask = _copies_mask.ptr();
}

// Whether the component may be hidden as a copy, with a key that identical
// copies share: their atom and bond counts and a sum over their searched
// atoms of what the vertex comparison sees first.
bool MoleculeAutomorphismSearch::_copyEligible(Molecule& mol, const ComponentChains& atoms, int c, const int* mask,
                                                unsigned long long& key)
{
    MoleculeStereocenters& centres = mol.stereocenters;
    int searched = 0, bonds = 0, all = 0;
    unsigned long long sum = 0;
    for (int k = atoms.first[c]; k != -1; k = atoms.next[k])
    {
        int v = atoms.values[k];
        all++;
        if (mask != nullptr && mask[v] != 0)
            continue;
        if (mol.isPseudoAtom(v) || mol.isRSite(v) || mol.isTemplateAtom(v))
            return false;
        if (centres.size() > 0 && centres.exists(v) && centres.getType(v) != MoleculeStereocenters::STEREO_ABS &&
            centres.getType(v) != MoleculeStereocenters::STEREO_ANY)
            return false;
        searched++;
        const Vertex& vertex = mol.getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int x = vertex.neiVertex(i);
            if (mask == nullptr || mask[x] == 0)
                bonds++;
        }
        unsigned long long code = (unsigned long long)mol.getAtomNumber(v) * 1000003ULL +
                                  (unsigned long long)(mol.getAtomCharge(v) + 64) * 8191ULL +
                                  (unsigned long long)mol.getAtomIsotope(v) * 131ULL + (unsigned long long)_hydrogens[v] * 7ULL +
                                  (unsigned long long)vertex.degree();
        sum += mixHash64(code);
    }
    if (searched < 2)
        return false;
    key = mixHash64(sum ^ mixHash64(((unsigned long long)all << 40) ^ ((unsigned long long)searched << 20) ^ (unsigned long long)bonds));
    return true;
}

// The component's searched atoms in the canonical order of its own
// numbering, from a search over a molecule made of it alone (its atoms,
// hydrogen counts, bonds and stereo). False when that search cannot run; a
// cancellation passes through.
bool MoleculeAutomorphismSearch::_ownNumbering(Molecule& mol, const ComponentChains& atoms, int c, const int* mask,
                                               Array<int>& numbering)
{
    POOLED_LOCAL(Array<int>, sources);
    POOLED_LOCAL(Array<int>, local_mask);
    POOLED_LOCAL(Array<int>, local);
    sources.clear();
    for (int k = atoms.first[c]; k != -1; k = atoms.next[k])
        sources.push(atoms.values[k]);
    if (local.size() < mol.vertexEnd())
    {
        local.clear_resize(mol.vertexEnd());
        local.fffill();
    }
    struct LocalReset
    {
        Array<int>& local;
        const Array<int>& sources;
        ~LocalReset()
        {
            for (int i = 0; i < sources.size(); i++)
                local[sources[i]] = -1;
        }
    } reset{local, sources};

    try
    {
        Molecule own;
        local_mask.clear();
        for (int i = 0; i < sources.size(); i++)
        {
            int v = sources[i];
            int a = own.addAtom(mol.getAtomNumber(v));
            local[v] = a;
            own.setAtomCharge(a, mol.getAtomCharge(v));
            own.setAtomIsotope(a, mol.getAtomIsotope(v));
            int radical = mol.getAtomRadical_NoThrow(v, 0);
            if (radical != 0)
                own.setAtomRadical(a, radical);
            local_mask.push(mask != nullptr ? mask[v] : 0);
        }
        for (int i = 0; i < sources.size(); i++)
        {
            const Vertex& vertex = mol.getVertex(sources[i]);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                if (local[vertex.neiVertex(k)] > i)
                    own.addBond(i, local[vertex.neiVertex(k)], mol.getBondOrder(vertex.neiEdge(k)));
        }
        for (int i = 0; i < sources.size(); i++)
        {
            int h = mol.getImplicitH_NoThrow(sources[i], -1);
            if (h >= 0 && mol.getAtomNumber(sources[i]) != NUMBER_H)
                own.setImplicitH(i, h);
        }
        MoleculeStereocenters& centres = mol.stereocenters;
        for (int i = 0; i < sources.size() && centres.size() > 0; i++)
        {
            int v = sources[i];
            if (!centres.exists(v))
                continue;
            const int* pyramid = centres.getPyramid(v);
            int own_pyramid[4];
            for (int k = 0; k < 4; k++)
                own_pyramid[k] = pyramid[k] >= 0 ? local[pyramid[k]] : -1;
            own.stereocenters.add(i, centres.getType(v), centres.getGroup(v), own_pyramid);
        }
        for (int i = 0; i < sources.size(); i++)
        {
            const Vertex& vertex = mol.getVertex(sources[i]);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            {
                int e = vertex.neiEdge(k);
                int other = local[vertex.neiVertex(k)];
                if (other < i || mol.cis_trans.getParity(e) == 0)
                    continue;
                const int* subst = mol.cis_trans.getSubstituents(e);
                int own_subst[4];
                for (int j = 0; j < 4; j++)
                    own_subst[j] = subst[j] >= 0 ? local[subst[j]] : -1;
                int own_bond = own.findEdgeIndex(local[mol.getEdge(e).beg], local[mol.getEdge(e).end]);
                own.cis_trans.add(own_bond, own_subst, mol.cis_trans.getParity(e));
            }
        }

        MoleculeAutomorphismSearch search;
        search.find_invalid_stereocenters = find_invalid_stereocenters;
        search.find_invalid_cis_trans = find_invalid_cis_trans;
        search.canonical_final_search = true;
        search.unique_unknown_aromatic_h = unique_unknown_aromatic_h;
        search.ignore_mask = local_mask.ptr();
        search.process(own);
        search.getCanonicalNumbering(numbering);
    }
    catch (CancellationError&)
    {
        throw;
    }
    catch (Exception&)
    {
        return false;
    }
    for (int i = 0; i < numbering.size(); i++)
        numbering[i] = sources[numbering[i]];
    return true;
}

// Whether the position-by-position mapping of the two numberings maps the
// first copy onto the other as the search would: atoms the vertex
// comparison cannot tell apart, with equal hydrogen counts, bonds of equal
// orders and highlighting, stereocentres of the same type and
// configuration, and cis/trans bonds of the same parity.
bool MoleculeAutomorphismSearch::_sameCopy(Molecule& mol, const int* first, const int* copy, int atoms, const int* mask)
{
    POOLED_LOCAL(Array<int>, map);
    if (map.size() < mol.vertexEnd())
    {
        map.clear_resize(mol.vertexEnd());
        map.fffill();
    }
    CopyMapping mapping(map);
    auto searched = [mask](int v) { return mask == nullptr || mask[v] == 0; };

    for (int i = 0; i < atoms; i++)
    {
        int a = first[i];
        int b = copy[i];
        if (Molecule::matchAtomsCmp(mol, mol, a, b, nullptr) != 0 || _hydrogens[a] != _hydrogens[b])
            return false;
        if (mol.getVertex(a).degree() != mol.getVertex(b).degree())
            return false;
        mapping.set(a, b);
    }
    // The hydrogens left out of the search map along with their atoms.
    for (int i = 0; i < atoms; i++)
    {
        const Vertex& va = mol.getVertex(first[i]);
        const Vertex& vb = mol.getVertex(copy[i]);
        int kb = vb.neiBegin();
        for (int ka = va.neiBegin(); ka != va.neiEnd(); ka = va.neiNext(ka))
        {
            int x = va.neiVertex(ka);
            if (searched(x))
                continue;
            while (kb != vb.neiEnd() && searched(vb.neiVertex(kb)))
                kb = vb.neiNext(kb);
            if (kb == vb.neiEnd() || mol.getVertex(x).degree() != 1)
                return false;
            int y = vb.neiVertex(kb);
            if (Molecule::matchAtomsCmp(mol, mol, x, y, nullptr) != 0)
                return false;
            mapping.set(x, y);
            kb = vb.neiNext(kb);
        }
    }

    for (int i = 0; i < atoms; i++)
    {
        const Vertex& vertex = mol.getVertex(first[i]);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            int x = vertex.neiVertex(k);
            int e = vertex.neiEdge(k);
            if (map[x] < 0)
                return false;
            int f = mol.findEdgeIndex(map[first[i]], map[x]);
            if (f < 0 || mol.getBondOrder(e) != mol.getBondOrder(f) || mol.isBondHighlighted(e) != mol.isBondHighlighted(f))
                return false;
            int parity = mol.cis_trans.getParity(e);
            if (parity != 0 || mol.cis_trans.getParity(f) != 0)
            {
                if (parity == 0 ||
                    MoleculeCisTrans::applyMapping(parity, mol.cis_trans.getSubstituents(e), map.ptr(), false) !=
                        mol.cis_trans.getParity(f))
                    return false;
            }
        }
    }

    MoleculeStereocenters& centres = mol.stereocenters;
    for (int i = 0; i < atoms && centres.size() > 0; i++)
    {
        int a = first[i];
        int b = copy[i];
        bool has_a = centres.exists(a);
        if (has_a != centres.exists(b))
            return false;
        if (!has_a)
            continue;
        if (centres.getType(a) != centres.getType(b))
            return false;
        if (centres.getType(a) <= MoleculeStereocenters::STEREO_ANY)
            continue;
        int pyramid_mapping[4];
        try
        {
            MoleculeStereocenters::getPyramidMapping(centres, centres, a, map.ptr(), pyramid_mapping, false);
        }
        catch (Exception&)
        {
            return false;
        }
        if (!MoleculeStereocenters::isPyramidMappingRigid(pyramid_mapping))
            return false;
    }
    return true;
}

// Keeps the group's first two copies in the search and hides the others:
// _copy_atoms takes the first copy's atoms and then the hidden copies',
// each copy in the order of its numbering, and the first copy's atoms learn
// their group and place.
void MoleculeAutomorphismSearch::_hideGroup(const Array<int>& members, const Array<int>& numberings, int size)
{
    CopyGroup& copies = _copy_groups.push();
    copies.atoms = size;
    copies.hidden = members.size() - 2;
    copies.offset = _copy_atoms.size();
    int g = _copy_groups.size() - 1;
    for (int i = 0; i < size; i++)
    {
        _copy_group_of[numberings[i]] = g;
        _copy_index[numberings[i]] = i;
        _copy_atoms.push(numberings[i]);
    }
    for (int m = 2; m < members.size(); m++)
        for (int i = 0; i < size; i++)
            _copy_atoms.push(numberings[m * size + i]);
}

void MoleculeAutomorphismSearch::getCanonicalNumbering(Array<int>& out) const
{
    AutomorphismSearch::getCanonicalNumbering(out);
    if (_copy_groups.size() == 0)
        return;
    POOLED_LOCAL(Array<int>, searched);
    searched.copy(out);
    out.clear();
    for (int i = 0; i < searched.size(); i++)
    {
        int a = searched[i];
        out.push(a);
        int g = _copy_group_of[a];
        if (g < 0)
            continue;
        // Every hidden copy's atom at a's place, right after a: each copy's
        // atoms keep the order of a's copy, and the copies follow it.
        const CopyGroup& copies = _copy_groups[g];
        for (int j = 1; j <= copies.hidden; j++)
            out.push(_copy_atoms[copies.offset + j * copies.atoms + _copy_index[a]]);
    }
}

// The hidden copies' stereocentres and cis/trans bonds take the states of
// their counterparts in the group's first copy.
void MoleculeAutomorphismSearch::_spreadStereoToCopies(Molecule& mol)
{
    if (_copy_groups.size() == 0)
        return;
    for (int g = 0; g < _copy_groups.size(); g++)
    {
        const CopyGroup& copies = _copy_groups[g];
        const int* first = _copy_atoms.ptr() + copies.offset;
        for (int j = 1; j <= copies.hidden; j++)
        {
            const int* copy = _copy_atoms.ptr() + copies.offset + j * copies.atoms;
            for (int i = 0; i < copies.atoms; i++)
            {
                _centre_state[copy[i]] = _centre_state[first[i]];
                const Vertex& vertex = mol.getVertex(first[i]);
                for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                {
                    int x = vertex.neiVertex(k);
                    if (_copy_group_of[x] != g)
                        continue;
                    int f = mol.findEdgeIndex(copy[i], copy[_copy_index[x]]);
                    if (f >= 0)
                        _bond_state[f] = _bond_state[vertex.neiEdge(k)];
                }
            }
        }
    }
}

} // namespace tarvic
