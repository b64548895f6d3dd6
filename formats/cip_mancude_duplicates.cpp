// CipMancudeDuplicates: the mancude ring systems of a molecule, found on a
// Kekule form of it, and the mean atomic number of each ring atom's
// double-bond partner over the system's Kekule forms, counted by an
// exhaustive search over the perfect matchings of its double-bonded atoms.
#include "formats/cip_mancude_duplicates.h"

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "molecule/base_molecule.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/dearomatizer.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

namespace
{

const int BOND_DOUBLE = 2;
const int BOND_AROMATIC = 4;
const int TOPOLOGY_RING = 1;

} // namespace

CipMancudeDuplicates::CipMancudeDuplicates() : _mol(nullptr), _built(true)
{
}

void CipMancudeDuplicates::clear()
{
    _mol = nullptr;
    _built = true;
    _ring_bond.clear();
    _numerator.clear();
    _denominator.clear();
}

void CipMancudeDuplicates::prepare(BaseMolecule& mol)
{
    clear();
    _mol = &mol;
    _built = false;
}

void CipMancudeDuplicates::prepareMapped(CipMancudeDuplicates& source, BaseMolecule& copy, const Array<int>& mapping)
{
    clear();
    if (source._mol == nullptr)
        return;
    BaseMolecule& source_mol = *source._mol;
    _ring_bond.clear_resize(copy.edgeEnd());
    _ring_bond.zerofill();
    for (int e = copy.edgeBegin(); e != copy.edgeEnd(); e = copy.edgeNext(e))
    {
        const Edge& edge = copy.getEdge(e);
        int beg = mapping[edge.beg];
        int end = mapping[edge.end];
        if (beg < source_mol.vertexEnd() && end < source_mol.vertexEnd() && source_mol.hasVertex(beg) &&
            source_mol.hasVertex(end))
            _ring_bond[e] = source.isRingBond(source_mol.findEdgeIndex(beg, end));
    }
    _numerator.clear_resize(copy.vertexEnd());
    _numerator.zerofill();
    _denominator.clear_resize(copy.vertexEnd());
    _denominator.zerofill();
    for (int v = copy.vertexBegin(); v != copy.vertexEnd(); v = copy.vertexNext(v))
        source.duplicate(mapping[v], _numerator[v], _denominator[v]);
}

// Only aromatic bonds and ring double bonds can lie in a mancude system;
// asking about any other bond or atom counts no forms.
bool CipMancudeDuplicates::_mayBelong(int bond)
{
    BaseMolecule& mol = *_mol;
    int order = mol.getBondOrder(bond);
    return order == BOND_AROMATIC || (order == BOND_DOUBLE && mol.getBondTopology(bond) == TOPOLOGY_RING);
}

bool CipMancudeDuplicates::isRingBond(int bond)
{
    if (!_built)
    {
        if (bond < 0 || bond >= _mol->edgeEnd() || !_mol->hasEdge(bond) || !_mayBelong(bond))
            return false;
        _build();
    }
    return bond >= 0 && bond < _ring_bond.size() && _ring_bond[bond];
}

bool CipMancudeDuplicates::duplicate(int atom, long long& numerator, long long& denominator)
{
    if (!_built)
    {
        if (atom < 0 || atom >= _mol->vertexEnd() || !_mol->hasVertex(atom))
            return false;
        const Vertex& vertex = _mol->getVertex(atom);
        bool may = false;
        for (int k = vertex.neiBegin(); k != vertex.neiEnd() && !may; k = vertex.neiNext(k))
            may = _mayBelong(vertex.neiEdge(k));
        if (!may)
            return false;
        _build();
    }
    if (atom < 0 || atom >= _denominator.size() || _denominator[atom] == 0)
        return false;
    numerator = _numerator[atom];
    denominator = _denominator[atom];
    return true;
}

// The members of the ring systems: the atoms that end a ring double bond
// (and no other one) and the aromatic atoms that take a double bond in the
// Kekule forms of their aromatic group (which the group detection of the
// dearomatizer tells from their valences; an atom whose hydrogens the
// molecule leaves open counts with none, as the working copy of the CIP
// pass has it), so that both spellings of a ring give the same members. A
// system joins its members through the ring bonds between them, single,
// double or aromatic. Its Kekule forms are the ways of pairing all its
// members along those bonds: alternative forms exist only around
// alternating cycles, so a system with one form gives each atom its own
// double bond's partner, as the Kekule spelling does. An aromatic group that
// has no Kekule form, or whose valences the group detection refuses, keeps
// its aromatic bonds, which then add nothing, as ever.
void CipMancudeDuplicates::_build()
{
    _built = true;
    BaseMolecule& mol = *_mol;
    POOLED_LOCAL(Array<char>, member);
    member.clear_resize(mol.vertexEnd());
    member.zerofill();
    if (!_findMembers(mol, member))
        return;

    _ring_bond.clear_resize(mol.edgeEnd());
    _ring_bond.zerofill();
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        int order = mol.getBondOrder(e);
        if ((order == 1 || order == BOND_DOUBLE || order == BOND_AROMATIC) &&
            mol.getBondTopology(e) == TOPOLOGY_RING && member[edge.beg] && member[edge.end])
            _ring_bond[e] = 1;
    }
    _numerator.clear_resize(mol.vertexEnd());
    _numerator.zerofill();
    _denominator.clear_resize(mol.vertexEnd());
    _denominator.zerofill();

    POOLED_LOCAL(Array<char>, seen);
    POOLED_LOCAL(Array<int>, atoms);
    POOLED_LOCAL(Array<int>, local);
    POOLED_LOCAL(Array<long long>, bond_forms);
    seen.clear_resize(mol.vertexEnd());
    seen.zerofill();
    local.clear_resize(mol.vertexEnd());
    local.fffill();
    bond_forms.clear_resize(mol.edgeEnd());
    bond_forms.zerofill();
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        if (!member[v] || seen[v])
            continue;
        atoms.clear();
        atoms.push(v);
        seen[v] = 1;
        for (int k = 0; k < atoms.size(); k++)
        {
            const Vertex& vertex = mol.getVertex(atoms[k]);
            for (int n = vertex.neiBegin(); n != vertex.neiEnd(); n = vertex.neiNext(n))
            {
                int y = vertex.neiVertex(n);
                if (_ring_bond[vertex.neiEdge(n)] && !seen[y])
                {
                    seen[y] = 1;
                    atoms.push(y);
                }
            }
        }
        _countForms(mol, atoms, local, bond_forms);
    }
}

bool CipMancudeDuplicates::_findMembers(BaseMolecule& mol, Array<char>& member)
{
    POOLED_LOCAL(Array<int>, ring_doubles);
    ring_doubles.clear_resize(mol.vertexEnd());
    ring_doubles.zerofill();
    bool aromatic = false;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        int order = mol.getBondOrder(e);
        aromatic = aromatic || order == BOND_AROMATIC;
        if (order == BOND_DOUBLE && mol.getBondTopology(e) == TOPOLOGY_RING)
        {
            ring_doubles[mol.getEdge(e).beg]++;
            ring_doubles[mol.getEdge(e).end]++;
        }
    }
    bool any = false;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        if (mol.getBondOrder(e) == BOND_DOUBLE && mol.getBondTopology(e) == TOPOLOGY_RING &&
            ring_doubles[edge.beg] == 1 && ring_doubles[edge.end] == 1)
        {
            member[edge.beg] = 1;
            member[edge.end] = 1;
            any = true;
        }
    }
    if (!aromatic || mol.isQueryMolecule())
        return any;

    try
    {
        DearomatizationsGroups groups(mol);
        groups.detectAromaticGroups(nullptr);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            if (groups.isAcceptDoubleBond(v) && ring_doubles[v] == 0)
            {
                member[v] = 1;
                any = true;
            }
    }
    catch (DearomatizationException&)
    {
    }
    return any;
}

// Counts the perfect matchings of the system's atoms over its ring bonds
// (its Kekule forms) and how often each bond is double in them, and sets
// the duplicates of the atoms. Explicit stack: one frame per matched atom,
// each trying its free neighbours in turn. The atoms are in breadth-first
// order and the next one to match is the first one free, so the matched
// part grows as a front through the system and an atom left without a free
// neighbour shows soon after the choice that isolated it. local (per atom)
// and bond_forms (per bond, zero) span the molecule and are filled once for
// all its systems: a system reads and writes only the entries of its own
// atoms and ring bonds, which no other system has.
void CipMancudeDuplicates::_countForms(BaseMolecule& mol, const Array<int>& atoms, Array<int>& local,
                                       Array<long long>& bond_forms)
{
    struct Link
    {
        int atom; // local index
        int bond;
    };
    struct Frame
    {
        int atom;
        int next; // next link to try
    };
    POOLED_LOCAL(Array<int>, link_begin);
    POOLED_LOCAL(Array<Link>, links);
    POOLED_LOCAL(Array<int>, partner);
    POOLED_LOCAL(Array<int>, partner_bond);
    POOLED_LOCAL(Array<Frame>, frames);

    int n = atoms.size();
    for (int i = 0; i < n; i++)
        local[atoms[i]] = i;
    for (int i = 0; i < n; i++)
    {
        link_begin.push(links.size());
        const Vertex& vertex = mol.getVertex(atoms[i]);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            if (_ring_bond[vertex.neiEdge(k)])
                links.push(Link{local[vertex.neiVertex(k)], vertex.neiEdge(k)});
    }
    link_begin.push(links.size());
    partner.clear_resize(n);
    partner.fffill();
    partner_bond.clear_resize(n);

    long long forms = 0;
    bool overflow = false;
    bool descend = true;
    CancellationPoller poller("counting Kekule forms", 4096);
    for (int steps = 1;; steps++)
    {
        if (steps > MAX_SEARCH_STEPS)
        {
            overflow = true;
            break;
        }
        poller.step();
        if (descend)
        {
            descend = false;
            int next = frames.size() > 0 ? frames.top().atom + 1 : 0;
            while (next < n && partner[next] != -1)
                next++;
            if (next == n)
            {
                forms++;
                for (int i = 0; i < n; i++)
                    if (partner[i] > i)
                        bond_forms[partner_bond[i]]++;
            }
            else
                frames.push(Frame{next, link_begin[next]});
        }
        if (frames.size() == 0)
            break;
        Frame& frame = frames.top();
        int u = frame.atom;
        if (partner[u] != -1)
        {
            partner[partner[u]] = -1;
            partner[u] = -1;
        }
        int k = frame.next;
        while (k < link_begin[u + 1] && partner[links[k].atom] != -1)
            k++;
        if (k == link_begin[u + 1])
        {
            frames.pop();
            continue;
        }
        int v = links[k].atom;
        partner[u] = v;
        partner[v] = u;
        partner_bond[u] = partner_bond[v] = links[k].bond;
        frame.next = k + 1;
        descend = true;
    }

    if (forms == 0 && !overflow)
    {
        // No Kekule form (an aromatic group that no valence fits): its bonds
        // are read by their orders.
        for (int i = 0; i < n; i++)
            for (int k = link_begin[i]; k < link_begin[i + 1]; k++)
                _ring_bond[links[k].bond] = 0;
        return;
    }
    if (overflow)
    {
        // Too many forms to count: the mean over the whole system, which no
        // spelling changes either.
        long long sum = 0;
        for (int i = 0; i < n; i++)
            sum += mol.getAtomNumber(atoms[i]);
        for (int i = 0; i < n; i++)
        {
            _numerator[atoms[i]] = sum;
            _denominator[atoms[i]] = n;
        }
        return;
    }
    for (int i = 0; i < n; i++)
    {
        long long sum = 0;
        for (int k = link_begin[i]; k < link_begin[i + 1]; k++)
            sum += bond_forms[links[k].bond] * mol.getAtomNumber(atoms[links[k].atom]);
        _numerator[atoms[i]] = sum;
        _denominator[atoms[i]] = forms;
    }
}

} // namespace tarvic
