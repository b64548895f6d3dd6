// Aromaticity options, the can-be-aromatic flags of query bonds, the
// cycle-driven aromatizer and the aromatizers of concrete molecules and of
// queries.
#include "molecule/molecule_arom.h"

#include <algorithm>

#include "base/auto_ptr.h"
#include "base/cancellation_handler.h"
#include "base/obj_array.h"
#include "base/reusable_variables_pool.h"
#include "graph/cycle_enumerator.h"
#include "molecule/base_molecule.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/dearomatizer.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_dearomatizer.h"
#include "molecule/molecule_stereocenters.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{
    const int BOND_TOPOLOGY_RING = 1;
    const int BOND_AROMATIC = 4;
    const int ATOM_AROMATIC = 1;
    const int ELEM_H = 1;
    const int CHARGE_UNKNOWN = -100;

    // Whether an aromatic atom of the molecule has no hydrogen count.
    bool lacksAromaticHydrogens(Molecule& molecule)
    {
        for (int v = molecule.vertexBegin(); v != molecule.vertexEnd(); v = molecule.vertexNext(v))
        {
            if (molecule.isRSite(v) || molecule.isPseudoAtom(v) || molecule.isTemplateAtom(v))
                continue;
            if (molecule.getAtomAromaticity(v) == ATOM_AROMATIC && molecule.getImplicitH_NoThrow(v, -1) < 0)
                return true;
        }
        return false;
    }

    // Whether each aromatic atom with a double or triple bond written beside
    // its aromatic bonds keeps a valence when those aromatic bonds are
    // single: only then can the written bonds be a Kekule form. A neutral
    // ring oxygen written with a double bond to its aromatic neighbour
    // (cc1cccoo=oo1) has none, and the ring must not be taken as aromatic
    // by that bond.
    bool writtenMultipleBondsFit(Molecule& molecule)
    {
        for (int v = molecule.vertexBegin(); v != molecule.vertexEnd(); v = molecule.vertexNext(v))
        {
            if (molecule.getAtomAromaticity(v) != ATOM_AROMATIC || molecule.isRSite(v) || molecule.isPseudoAtom(v) ||
                molecule.isTemplateAtom(v))
                continue;
            int charge = molecule.getAtomCharge(v);
            if (charge == CHARGE_UNKNOWN)
                continue;
            const Vertex& vertex = molecule.getVertex(v);
            int conn = 0;
            bool multiple = false;
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            {
                int order = molecule.getBondOrder(vertex.neiEdge(i));
                if (order == BOND_AROMATIC)
                    conn++;
                else if (order > 0)
                {
                    conn += order;
                    multiple = multiple || order == 2 || order == 3;
                }
            }
            if (!multiple)
                continue;
            int valence, implicit;
            if (!Element::calcValence(molecule.getAtomNumber(v), charge, molecule.getAtomRadical_NoThrow(v, 0),
                                      conn + molecule.getImplicitH_NoThrow(v, 0), valence, implicit, false))
                return false;
        }
        return true;
    }

    // Whether the molecule has aromatic bonds, all of them on rings. A chain
    // bond written aromatic (c:c) has no form the model would make aromatic
    // again, and its Kekule form would leave its atoms short of their
    // valence.
    bool hasOnlyRingAromaticBonds(Molecule& molecule, bool& found)
    {
        for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
        {
            if (molecule.getBondOrder(e) != BOND_AROMATIC)
                continue;
            if (molecule.getBondTopology(e) != BOND_TOPOLOGY_RING)
                return false;
            found = true;
        }
        return true;
    }

    // Ring systems weighed form by form have at most this many Kekule forms.
    const int FORMS_LIMIT = 64;

    // Numbers the ring systems of the molecule from 0: atoms joined through
    // ring bonds, fused or spiro, share a number; an atom on no ring bond
    // gets -1. Returns the number of systems.
    int findRingSystems(Molecule& molecule, Array<int>& system_of_atom)
    {
        system_of_atom.clear_resize(molecule.vertexEnd());
        system_of_atom.fffill();
        Array<int> stack;
        int systems = 0;
        for (int start = molecule.vertexBegin(); start != molecule.vertexEnd(); start = molecule.vertexNext(start))
        {
            if (system_of_atom[start] != -1 || !molecule.vertexInRing(start))
                continue;
            system_of_atom[start] = systems;
            stack.push(start);
            while (stack.size() > 0)
            {
                int atom = stack.pop();
                const Vertex& vertex = molecule.getVertex(atom);
                for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
                {
                    int nei = vertex.neiVertex(i);
                    if (system_of_atom[nei] != -1 || molecule.getBondTopology(vertex.neiEdge(i)) != BOND_TOPOLOGY_RING)
                        continue;
                    system_of_atom[nei] = systems;
                    stack.push(nei);
                }
            }
            systems++;
        }
        return systems;
    }

    // The atoms of each ring system in one array, system by system, in
    // ascending order within each: those of system s from start[s] to
    // start[s + 1].
    void groupAtomsBySystem(Molecule& molecule, const Array<int>& system_of_atom, int systems, Array<int>& start,
                            Array<int>& atoms)
    {
        start.clear_resize(systems + 1);
        start.zerofill();
        for (int v = molecule.vertexBegin(); v != molecule.vertexEnd(); v = molecule.vertexNext(v))
            if (system_of_atom[v] >= 0)
                start[system_of_atom[v] + 1]++;
        for (int s = 0; s < systems; s++)
            start[s + 1] += start[s];
        atoms.clear_resize(start[systems]);
        POOLED_LOCAL(Array<int>, next);
        next.copy(start);
        for (int v = molecule.vertexBegin(); v != molecule.vertexEnd(); v = molecule.vertexNext(v))
            if (system_of_atom[v] >= 0)
                atoms[next[system_of_atom[v]]++] = v;
    }

    // Replaces the bond-order constraints of a query bond with one order,
    // keeping its other constraints.
    void setQueryBondOrder(QueryMolecule& query, int bond, int order)
    {
        AutoPtr<QueryMolecule::Bond> tree(query.releaseBond(bond));
        tree->removeConstraints(QueryMolecule::BOND_ORDER);
        AutoPtr<QueryMolecule::Bond> constraint(new QueryMolecule::Bond(QueryMolecule::BOND_ORDER, order));
        query.resetBond(bond, QueryMolecule::Bond::und(tree.release(), constraint.release()));
    }
}

AromaticityOptions::AromaticityOptions(Method method_) : method(method_), rearomatize_check(true), require_unique(false)
{
}

// ---- QueryMoleculeAromaticity ----

void QueryMoleculeAromaticity::clear()
{
    can_bond_be_aromatic.clear();
}

void QueryMoleculeAromaticity::setCanBeAromatic(int bond, bool value)
{
    if (!value && bond >= can_bond_be_aromatic.size())
        return;
    can_bond_be_aromatic.expandFill(bond + 1, false);
    can_bond_be_aromatic[bond] = value;
}

bool QueryMoleculeAromaticity::canBeAromatic(int bond) const
{
    if (bond < 0 || bond >= can_bond_be_aromatic.size())
        return false;
    return can_bond_be_aromatic[bond];
}

// ---- AromatizerBase ----

AromatizerBase::AromatizerBase(BaseMolecule& molecule, PoolGetter get_pool)
    : _molecule(molecule), _local_pool(get_pool(_local_pool_guard)), LOCAL_POOL_BIND(_aromatic_bits),
      LOCAL_POOL_BIND(_aromatic_cover), LOCAL_POOL_BIND(_pending_cycles), LOCAL_POOL_BIND(_atom_stamp), _current_stamp(1),
      _pending_count(0)
{
    _aromatic_bits.resize((molecule.edgeEnd() + 7) / 8);
    _aromatic_cover.resize(molecule.edgeEnd());
    _atom_stamp.resize(molecule.vertexEnd());
    reset();
}

AromatizerBase::~AromatizerBase()
{
}

void AromatizerBase::reset()
{
    _pending_cycles.clear();
    _aromatic_bits.zerofill();
    _aromatic_cover.zerofill();
    _atom_stamp.zerofill();
    _current_stamp = 1;
    _pending_count = 0;
}

bool AromatizerBase::_cbCheckVertex(Graph& /*graph*/, int vertex, void* context)
{
    return static_cast<AromatizerBase*>(context)->_checkVertex(vertex);
}

bool AromatizerBase::_cbHandleCycle(Graph& /*graph*/, const Array<int>& vertices, const Array<int>& /*edges*/, void* context)
{
    static_cast<AromatizerBase*>(context)->_handleCycle(vertices);
    return true;
}

void AromatizerBase::aromatize()
{
    CycleEnumerator enumerator(_molecule);
    enumerator.max_length = MAX_CYCLE_LEN;
    enumerator.context = this;
    enumerator.cb_check_vertex = _cbCheckVertex;
    enumerator.cb_handle_cycle = _cbHandleCycle;
    enumerator.process();

    handleUnsureCycles();
}

void AromatizerBase::_handleCycle(const Array<int>& vertices)
{
    if (_isCycleAromatic(vertices.ptr(), vertices.size()))
        addAromaticCycle(-1, vertices.ptr(), vertices.size());
}

bool AromatizerBase::isBondAromatic(int bond) const
{
    return _aromatic_cover[bond] != 0;
}

const unsigned char* AromatizerBase::isBondAromaticArray() const
{
    return _aromatic_bits.ptr();
}

void AromatizerBase::_requireCycleSize(int size) const
{
    if (size < 3 || size > MAX_CYCLE_LEN)
        throw Error("cycle of %d atoms is outside the range 3 to %d", size, (int)MAX_CYCLE_LEN);
}

void AromatizerBase::addAromaticCycle(int id, const int* cycle, int size)
{
    _requireCycleSize(size);
    if (_checkDoubleBonds(cycle, size))
    {
        _aromatizeCycle(cycle, size);
        return;
    }

    CycleDef& def = _pending_cycles.push();
    def.cycle_id = id;
    def.handled = false;
    def.size = size;
    for (int i = 0; i < size; i++)
        def.atoms[i] = cycle[i];
    _pending_count++;
}

void AromatizerBase::removeAromaticCycle(int id, const int* cycle, int size)
{
    _requireCycleSize(size);
    for (int i = 0; i < _pending_cycles.size(); i++)
    {
        CycleDef& def = _pending_cycles[i];
        if (!def.handled && def.cycle_id == id)
        {
            def.handled = true;
            return;
        }
    }

    for (int i = 0; i < size; i++)
    {
        int bond = _molecule.findEdgeIndex(cycle[i], cycle[(i + 1) % size]);
        if (bond < 0 || _aromatic_cover[bond] == 0)
            continue;
        if (--_aromatic_cover[bond] == 0)
            _aromatic_bits[bond / 8] &= (unsigned char)~(1u << (bond % 8));
    }
}

bool AromatizerBase::handleUnsureCycles()
{
    bool all_passed = true;
    bool changed = true;
    while (changed)
    {
        changed = false;
        for (int i = 0; i < _pending_cycles.size(); i++)
        {
            CycleDef& def = _pending_cycles[i];
            if (def.handled)
                continue;
            if (_checkDoubleBonds(def.atoms, def.size))
            {
                _aromatizeCycle(def.atoms, def.size);
                def.handled = true;
                changed = true;
            }
            else
                all_passed = false;
        }
    }
    return all_passed;
}

void AromatizerBase::setBondAromaticCount(int bond, int count)
{
    _aromatic_cover[bond] = count;
    if (count != 0)
        _aromatic_bits[bond / 8] |= (unsigned char)(1u << (bond % 8));
    else
        _aromatic_bits[bond / 8] &= (unsigned char)~(1u << (bond % 8));
}

bool AromatizerBase::_checkDoubleBonds(const int* cycle, int size)
{
    for (int i = 0; i < size; i++)
    {
        int atom = cycle[i];
        int prev = cycle[(i + size - 1) % size];
        int next = cycle[(i + 1) % size];
        int internal_double = 0;

        const Vertex& vertex = _molecule.getVertex(atom);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int bond = vertex.neiEdge(j);
            if (_molecule.getBondOrder(bond) != 2 || isBondAromatic(bond))
                continue;
            int nei = vertex.neiVertex(j);
            if (nei == prev || nei == next)
                internal_double++;
            else if (!_acceptOutgoingDoubleBond(atom, bond))
                return false;
        }
        if (internal_double >= 2)
            return false;
    }
    return true;
}

void AromatizerBase::_markBond(int bond)
{
    _aromatic_cover[bond]++;
    _aromatic_bits[bond / 8] |= (unsigned char)(1u << (bond % 8));
}

void AromatizerBase::_aromatizeCycle(const int* cycle, int size)
{
    for (int i = 0; i < size; i++)
        _markBond(_molecule.findEdgeIndex(cycle[i], cycle[(i + 1) % size]));

    _current_stamp++;
    for (int i = 0; i < size; i++)
        _atom_stamp[cycle[i]] = _current_stamp;

    // Chords: single bonds between two atoms of the cycle that no cycle has
    // made aromatic yet.
    for (int i = 0; i < size; i++)
    {
        const Vertex& vertex = _molecule.getVertex(cycle[i]);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            if (_atom_stamp[vertex.neiVertex(j)] != _current_stamp)
                continue;
            int bond = vertex.neiEdge(j);
            if (_aromatic_cover[bond] == 0 && _molecule.getBondOrder(bond) == 1)
                _markBond(bond);
        }
    }

    _handleAromaticCycle(cycle, size);
}

bool AromatizerBase::_checkVertex(int /*atom*/)
{
    return true;
}

void AromatizerBase::_handleAromaticCycle(const int* /*cycle*/, int /*size*/)
{
}

bool AromatizerBase::_acceptOutgoingDoubleBond(int /*atom*/, int /*bond*/)
{
    return false;
}

// ---- MoleculeAromatizer ----

LOCAL_POOL_DEFINE(MoleculeAromatizer)

MoleculeAromatizer::MoleculeAromatizer(Molecule& molecule, const AromaticityOptions& options)
    : AromatizerBase(molecule, _getLocalPool), _mol(molecule), _arom_options(options), LOCAL_POOL_BIND(_pi_electrons)
{
    _pi_electrons.clear_resize(molecule.vertexEnd());
    _pi_electrons.fffill();
}

void MoleculeAromatizer::precalculatePiLabels()
{
    for (int i = _mol.vertexBegin(); i != _mol.vertexEnd(); i = _mol.vertexNext(i))
        _pi_electrons[i] = _getPiLabel(i);
}

bool MoleculeAromatizer::_checkVertex(int atom)
{
    return _pi_electrons[atom] != -1;
}

bool MoleculeAromatizer::_isCycleAromatic(const int* cycle, int size)
{
    int sum = 0;
    for (int i = 0; i < size; i++)
        sum += _pi_electrons[cycle[i]];
    return (sum - 2) % 4 == 0;
}

bool MoleculeAromatizer::_acceptOutgoingDoubleBond(int atom, int bond)
{
    if (_arom_options.method == AromaticityOptions::EXTENDED)
    {
        int number = _mol.getAtomNumber(atom);
        int other = _mol.getAtomNumber(_mol.getEdge(bond).findOtherEnd(atom));
        if (number == 6 && (other == 7 || other == 8 || other == 16))
            return true;
        if (number == 16 && other == 8)
            return true;
    }
    return _mol.isNitrogenV5(atom);
}

int MoleculeAromatizer::_getPiLabelByConn(int atom, int conn)
{
    if (_mol.getAtomRadical(atom) > 0)
        return 1;

    int lonepairs = 0;
    int vacant = _mol.getVacantPiOrbitals(atom, conn, &lonepairs);
    if (vacant > 0)
        return 0;
    if (vacant == 0 && lonepairs > 0)
        return 2;
    return -1;
}

int MoleculeAromatizer::_getPiLabel(int atom)
{
    if (!_mol.vertexInRing(atom) || _mol.isPseudoAtom(atom) || _mol.isTemplateAtom(atom) || _mol.isRSite(atom))
        return -1;
    if (!Element::canBeAromatic(_mol.getAtomNumber(atom)))
        return -1;

    int ring_double = 0;
    int exo_double = 0;
    int aromatic = 0;
    int non_aromatic = 0;

    const Vertex& vertex = _mol.getVertex(atom);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int bond = vertex.neiEdge(i);
        int order = _mol.getBondOrder(bond);
        if (order == 2)
        {
            if (_mol.getBondTopology(bond) == BOND_TOPOLOGY_RING)
                ring_double++;
            else if (_acceptOutgoingDoubleBond(atom, bond))
                exo_double++;
            else
                return -1;
        }
        else if (order == 3)
            return -1;
        else if (order == 4)
            aromatic++;
        else
            non_aromatic++;
    }

    if (aromatic == 0 && _mol.getImplicitH_NoThrow(atom, -1) == -1)
        return -1;
    if (ring_double > 0)
        return 1;
    if (exo_double >= 2)
        return -1;
    if (exo_double == 1)
        return _mol.getAtomNumber(atom) == 16 ? 2 : 0;

    // An atom with aromatic bonds has no connectivity of its own until it is
    // known which of them is double; it is settled below.
    if (aromatic > 0)
        return _getPartlyAromaticPiLabel(atom, non_aromatic + aromatic, aromatic);

    int conn = _mol.getAtomConnectivity_NoThrow(atom, -1);
    if (conn == -1)
        return -1;
    return _getPiLabelByConn(atom, conn);
}

// m counts every aromatic bond of the atom as single. A known hydrogen count
// (given by the reader, derived for the atom, or kept from an earlier
// aromatization) tells whether one of the aromatic bonds is double: the
// count fits at connectivity m when none is, at m + 1 when one is. Without a
// count, the connectivities at which some count fits decide.
int MoleculeAromatizer::_getPartlyAromaticPiLabel(int atom, int m, int aromatic)
{
    int h = _mol.getImplicitH_NoThrow(atom, -1);
    if (h >= 0)
    {
        if (_mol.calcImplicitHForConnectivity(atom, m) == h)
            return _getPiLabelByConn(atom, m + h);
        if (_mol.calcImplicitHForConnectivity(atom, m + 1) == h)
            return 1;
    }

    // The label at m is taken at the connectivity with the hydrogens that
    // fit, as for any other atom.
    int label_m = -1;
    int h_m = _mol.calcImplicitHForConnectivity(atom, m);
    if (h_m >= 0)
        label_m = _getPiLabelByConn(atom, m + h_m);
    bool a = h_m >= 0 && label_m != -1;
    bool b = _mol.calcImplicitHForConnectivity(atom, m + 1) >= 0;
    bool c = false;
    for (int k = 2; k < aromatic && !c; k++)
        c = _mol.calcImplicitHForConnectivity(atom, m + k) >= 0;

    if (!a && b && !c)
        return 1;
    if (a && !b && !c)
        return label_m;
    return -1;
}

bool MoleculeAromatizer::_setAromaticBonds(Molecule& molecule, const MoleculeAromatizer& aromatizer)
{
    bool changed = false;
    for (int i = molecule.edgeBegin(); i != molecule.edgeEnd(); i = molecule.edgeNext(i))
    {
        if (aromatizer.isBondAromatic(i))
        {
            molecule.setBondOrder(i, 4, true);
            changed = true;
        }
    }
    return changed;
}

bool MoleculeAromatizer::aromatizeBonds(Molecule& molecule, const AromaticityOptions& options)
{
    bool changed = false;
    {
        MoleculeAromatizer aromatizer(molecule, options);
        aromatizer.precalculatePiLabels();
        aromatizer.aromatize();
        changed = _setAromaticBonds(molecule, aromatizer);
    }

    MoleculeRGroups& rgroups = molecule.rgroups;
    int count = rgroups.getRGroupCount();
    for (int n = 1; n <= count; n++)
    {
        PtrPool<BaseMolecule>& fragments = rgroups.getRGroup(n).fragments;
        for (int j = fragments.begin(); j != fragments.end(); j = fragments.next(j))
            if (aromatizeBonds(fragments.at(j)->asMolecule(), options))
                changed = true;
    }
    return changed;
}

namespace
{
    // A weighed ring system is settled here only while the bonds that may
    // be double in it close at most this many independent cycles (its forms
    // then number at most 2^6 = FORMS_LIMIT) ...
    const int MAX_FORM_CYCLES = 6;
    // ... and while the model counts at most this many of its cycles
    // aromatic: each form replays them.
    const int MAX_REPLAYED_CYCLES = 256;

    // The model's run over the Kekule form found, which keeps the cycles it
    // counts aromatic (their atoms in ring order, cycle k from start[k] to
    // start[k + 1]) and tells afterwards whether it takes every Kekule form
    // of each ring system that _settleRingSystems weighs as it takes this
    // one; then weighing the forms changes nothing.
    //
    // The forms of a system differ only in which bonds between the atoms
    // that take a double bond are double: with every hydrogen count known,
    // each such atom takes one in every form, on its rings, and the other
    // atoms keep single bonds (an R-site, whose count may stay open, is
    // left to the weighing). So every atom has the same label in every
    // form, the model counts the same cycles aromatic, reported in the same
    // order, and its verdict on another form is what the pending-cycle pass
    // makes of those cycles over that form's bonds. Two forms differ on
    // alternating cycles of each other: the other forms are the form found
    // flipped along the sums of independent cycles of those bonds that
    // leave each atom one double bond.
    class FormVerdictAromatizer : public MoleculeAromatizer
    {
    public:
        FormVerdictAromatizer(Molecule& molecule, const AromaticityOptions& options, Array<int>& cycle_atoms,
                              Array<int>& cycle_start)
            : MoleculeAromatizer(molecule, options), _cycle_atoms(cycle_atoms), _cycle_start(cycle_start)
        {
            _cycle_atoms.clear();
            _cycle_start.clear();
            _cycle_start.push(0);
        }

        // After aromatize(), with the molecule still in the form found.
        bool holdsForEveryForm(const Array<int>& written, const Array<int>& confirmed);

    protected:
        bool _isCycleAromatic(const int* cycle, int size) override
        {
            if (!MoleculeAromatizer::_isCycleAromatic(cycle, size))
                return false;
            for (int i = 0; i < size; i++)
                _cycle_atoms.push(cycle[i]);
            _cycle_start.push(_cycle_atoms.size());
            return true;
        }

    private:
        bool _findClosedCycles(const Array<int>& system_of_atom, const Array<int>& bonds, const Array<int>& position,
                               ObjArray<ObjArray<Array<int>>>& closed);
        bool _formsAgree(int system, const Array<int>& system_of_atom, const Array<int>& bonds,
                         const ObjArray<Array<int>>& closed);
        bool _replaysAlike(int system, const Array<int>& system_of_atom, const Array<int>& flipped,
                           MoleculeAromatizer& replay);
        void _setOrders(const Array<int>& flipped, const Array<int>& orders);

        Array<int>& _cycle_atoms;
        Array<int>& _cycle_start;
    };

    bool FormVerdictAromatizer::holdsForEveryForm(const Array<int>& written, const Array<int>& confirmed)
    {
        // The systems _settleRingSystems weighs, by the same test.
        POOLED_LOCAL(Array<int>, system_of_atom);
        POOLED_LOCAL(Array<char>, weighed);
        int systems = findRingSystems(_mol, system_of_atom);
        weighed.clear_resize(systems);
        weighed.zerofill();
        for (int e = _mol.edgeBegin(); e != _mol.edgeEnd(); e = _mol.edgeNext(e))
        {
            int system = system_of_atom[_mol.getEdge(e).beg];
            if (system < 0 || _mol.getBondTopology(e) != BOND_TOPOLOGY_RING)
                continue;
            bool aromatic = isBondAromatic(e) || _mol.getBondOrder(e) == BOND_AROMATIC;
            if ((written[e] == BOND_AROMATIC && confirmed[e] == 0) || aromatic != (confirmed[e] == 1))
                weighed[system] = 1;
        }

        // Each written aromatic bond of them must have taken an order (a
        // group without a form, or an atom outside the groups, keeps it
        // aromatic), and no R-site may hang on one.
        POOLED_LOCAL(Array<char>, takes_double);
        POOLED_LOCAL(Array<int>, bonds);
        takes_double.clear_resize(_mol.vertexEnd());
        takes_double.zerofill();
        for (int e = _mol.edgeBegin(); e != _mol.edgeEnd(); e = _mol.edgeNext(e))
        {
            if (written[e] != BOND_AROMATIC)
                continue;
            const Edge& edge = _mol.getEdge(e);
            int system = system_of_atom[edge.beg];
            if (system < 0 || !weighed[system])
                continue;
            int order = _mol.getBondOrder(e);
            if ((order != 1 && order != 2) || _mol.isRSite(edge.beg) || _mol.isRSite(edge.end))
                return false;
            if (order == 2)
                takes_double[edge.beg] = takes_double[edge.end] = 1;
            bonds.push(e);
        }

        // The bonds that may be double: those of them between atoms that
        // take a double bond.
        POOLED_LOCAL(Array<int>, position);
        position.clear_resize(_mol.edgeEnd());
        position.fffill();
        int kept = 0;
        for (int i = 0; i < bonds.size(); i++)
        {
            const Edge& edge = _mol.getEdge(bonds[i]);
            if (!takes_double[edge.beg] || !takes_double[edge.end])
                continue;
            position[bonds[i]] = kept;
            bonds[kept++] = bonds[i];
        }
        bonds.resize(kept);
        ObjArray<ObjArray<Array<int>>> closed;
        for (int s = 0; s < systems; s++)
            closed.push();
        if (!_findClosedCycles(system_of_atom, bonds, position, closed))
            return false;
        // A system whose bonds that may be double close no cycle has one
        // form.
        for (int s = 0; s < systems; s++)
            if (closed[s].size() > 0 && !_formsAgree(s, system_of_atom, bonds, closed[s]))
                return false;
        return true;
    }

    // Per system, the independent cycles of the bonds that may be double:
    // each bond off a breadth-first spanning forest of them with the tree
    // path between its ends, as positions in bonds. False past
    // MAX_FORM_CYCLES in a system.
    bool FormVerdictAromatizer::_findClosedCycles(const Array<int>& system_of_atom, const Array<int>& bonds,
                                                  const Array<int>& position, ObjArray<ObjArray<Array<int>>>& closed)
    {
        POOLED_LOCAL(Array<int>, parent_bond);
        POOLED_LOCAL(Array<int>, depth);
        POOLED_LOCAL(Array<char>, in_tree);
        POOLED_LOCAL(Array<int>, queue);
        parent_bond.clear_resize(_mol.vertexEnd());
        parent_bond.fffill();
        depth.clear_resize(_mol.vertexEnd());
        depth.fffill();
        in_tree.clear_resize(bonds.size());
        in_tree.zerofill();
        for (int i = 0; i < bonds.size(); i++)
        {
            int root = _mol.getEdge(bonds[i]).beg;
            if (depth[root] >= 0)
                continue;
            depth[root] = 0;
            queue.clear();
            queue.push(root);
            for (int head = 0; head < queue.size(); head++)
            {
                int v = queue[head];
                const Vertex& vertex = _mol.getVertex(v);
                for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
                {
                    int nei = vertex.neiVertex(j);
                    int bond = vertex.neiEdge(j);
                    if (position[bond] < 0 || depth[nei] >= 0)
                        continue;
                    depth[nei] = depth[v] + 1;
                    parent_bond[nei] = bond;
                    in_tree[position[bond]] = 1;
                    queue.push(nei);
                }
            }
        }

        for (int i = 0; i < bonds.size(); i++)
        {
            if (in_tree[i])
                continue;
            const Edge& edge = _mol.getEdge(bonds[i]);
            ObjArray<Array<int>>& cycles = closed[system_of_atom[edge.beg]];
            if (cycles.size() == MAX_FORM_CYCLES)
                return false;
            Array<int>& cycle = cycles.push();
            cycle.push(i);
            int a = edge.beg;
            int b = edge.end;
            while (a != b)
            {
                int& deeper = depth[a] >= depth[b] ? a : b;
                int bond = parent_bond[deeper];
                cycle.push(position[bond]);
                deeper = _mol.getEdge(bond).findOtherEnd(deeper);
            }
        }
        return true;
    }

    // Whether the model takes every other form of the system as the form
    // found: each sum of its independent cycles that leaves every atom one
    // double bond is flipped and weighed in turn.
    bool FormVerdictAromatizer::_formsAgree(int system, const Array<int>& system_of_atom, const Array<int>& bonds,
                                            const ObjArray<Array<int>>& closed)
    {
        int replayed = 0;
        for (int k = 0; k < _cycle_start.size() - 1; k++)
            if (system_of_atom[_cycle_atoms[_cycle_start[k]]] == system)
                replayed++;
        if (replayed > MAX_REPLAYED_CYCLES)
            return false;

        // flip: 1 for a bond on an odd number of the cycles summed (a bond
        // of the sum), 2 for one on an even number; touched lists both.
        POOLED_LOCAL(Array<char>, flip);
        POOLED_LOCAL(Array<int>, touched);
        POOLED_LOCAL(Array<int>, flipped);
        POOLED_LOCAL(Array<int>, doubles);
        flip.clear_resize(bonds.size());
        flip.zerofill();
        doubles.clear_resize(_mol.vertexEnd());
        doubles.zerofill();
        MoleculeAromatizer replay(_mol, _arom_options);
        for (int mask = 1; mask < (1 << closed.size()); mask++)
        {
            touched.clear();
            for (int c = 0; c < closed.size(); c++)
            {
                if ((mask & (1 << c)) == 0)
                    continue;
                for (int i = 0; i < closed[c].size(); i++)
                {
                    int p = closed[c][i];
                    if (flip[p] == 0)
                        touched.push(p);
                    flip[p] = flip[p] == 1 ? 2 : 1;
                }
            }
            // A form where each atom keeps one double bond: flipping a
            // double bond takes one from both ends, flipping a single one
            // gives one to them.
            flipped.clear();
            for (int i = 0; i < touched.size(); i++)
            {
                int p = touched[i];
                if (flip[p] != 1)
                    continue;
                flipped.push(bonds[p]);
                const Edge& edge = _mol.getEdge(bonds[p]);
                int change = _mol.getBondOrder(bonds[p]) == 2 ? -1 : 1;
                doubles[edge.beg] += change;
                doubles[edge.end] += change;
            }
            bool form = true;
            for (int i = 0; i < flipped.size(); i++)
            {
                const Edge& edge = _mol.getEdge(flipped[i]);
                if (doubles[edge.beg] != 0 || doubles[edge.end] != 0)
                    form = false;
            }
            for (int i = 0; i < flipped.size(); i++)
            {
                const Edge& edge = _mol.getEdge(flipped[i]);
                doubles[edge.beg] = doubles[edge.end] = 0;
            }
            for (int i = 0; i < touched.size(); i++)
                flip[touched[i]] = 0;
            if (!form)
                continue;
            // A bond whose order differs between the forms is alike only
            // where both take it as aromatic.
            for (int i = 0; i < flipped.size(); i++)
                if (!isBondAromatic(flipped[i]))
                    return false;
            if (!_replaysAlike(system, system_of_atom, flipped, replay))
                return false;
        }
        return true;
    }

    // The model over the form found with the bonds flipped: the system's
    // cycles that it counts aromatic, replayed as the cycle search reports
    // them, make the same bonds of the system aromatic.
    bool FormVerdictAromatizer::_replaysAlike(int system, const Array<int>& system_of_atom, const Array<int>& flipped,
                                              MoleculeAromatizer& replay)
    {
        POOLED_LOCAL(Array<int>, found);
        POOLED_LOCAL(Array<int>, other);
        for (int i = 0; i < flipped.size(); i++)
        {
            found.push(_mol.getBondOrder(flipped[i]));
            other.push(3 - found[i]);
        }
        _setOrders(flipped, other);
        replay.reset();
        for (int k = 0; k < _cycle_start.size() - 1; k++)
            if (system_of_atom[_cycle_atoms[_cycle_start[k]]] == system)
                replay.addAromaticCycle(-1, _cycle_atoms.ptr() + _cycle_start[k], _cycle_start[k + 1] - _cycle_start[k]);
        replay.handleUnsureCycles();
        _setOrders(flipped, found);

        for (int e = _mol.edgeBegin(); e != _mol.edgeEnd(); e = _mol.edgeNext(e))
            if (system_of_atom[_mol.getEdge(e).beg] == system && replay.isBondAromatic(e) != isBondAromatic(e))
                return false;
        return true;
    }

    // Every form gives each atom the same connectivity and hydrogens, so
    // the orders change without forgetting what the molecule derived of
    // them.
    void FormVerdictAromatizer::_setOrders(const Array<int>& flipped, const Array<int>& orders)
    {
        for (int i = 0; i < flipped.size(); i++)
            _mol.setBondOrder_Silent(flipped[i], orders[i]);
    }
} // namespace

bool MoleculeAromatizer::aromatizeBondsFromKekule(Molecule& molecule, const AromaticityOptions& options)
{
    bool found = false;
    if (!hasOnlyRingAromaticBonds(molecule, found) || !found || molecule.rgroups.getRGroupCount() > 0)
        return aromatizeBonds(molecule, options);

    // Hydrogens first, so that a Kekule form cannot choose where a hydrogen
    // goes (where they stay unknown, nothing is kekulized).
    molecule.restoreAromaticHydrogens(true);

    // What the model takes as aromatic in the bonds as written. Where that
    // is every written aromatic bond, the Kekule form would aromatize to the
    // same bonds: this one run decides.
    POOLED_LOCAL(Array<int>, written);
    POOLED_LOCAL(Array<int>, confirmed);
    written.clear_resize(molecule.edgeEnd());
    confirmed.clear_resize(molecule.edgeEnd());
    {
        MoleculeAromatizer aromatizer(molecule, options);
        aromatizer.precalculatePiLabels();
        aromatizer.aromatize();
        bool kept = true;
        bool multiple_confirmed = false;
        for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
        {
            written[e] = molecule.getBondOrder(e);
            confirmed[e] = aromatizer.isBondAromatic(e) ? 1 : 0;
            if (written[e] == BOND_AROMATIC && confirmed[e] == 0)
                kept = false;
            if (confirmed[e] == 1 && (written[e] == 2 || written[e] == 3))
                multiple_confirmed = true;
        }
        if (kept && (!multiple_confirmed || writtenMultipleBondsFit(molecule)))
            return _setAromaticBonds(molecule, aromatizer);
    }
    if (lacksAromaticHydrogens(molecule))
        return aromatizeBonds(molecule, options);

    // The Kekule form the atom order picks is only a start: even where the
    // model takes it as it takes the written bonds, another form of a ring
    // system may be taken otherwise, so every system with a written aromatic
    // bond the model does not confirm is weighed form by form.
    AromaticityOptions kekule(options);
    kekule.rearomatize_check = false;
    kekule.require_unique = false;
    POOLED_LOCAL(Array<int>, kekulized);
    MoleculeDearomatizer::dearomatizeMolecule(molecule, kekule);
    kekulized.clear_resize(molecule.edgeEnd());
    for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
        kekulized[e] = molecule.getBondOrder(e);
    {
        // Mostly the model takes every form of each weighed system as it
        // takes this one, and that is seen without weighing them.
        POOLED_LOCAL(Array<int>, cycle_atoms);
        POOLED_LOCAL(Array<int>, cycle_start);
        FormVerdictAromatizer aromatizer(molecule, options, cycle_atoms, cycle_start);
        aromatizer.precalculatePiLabels();
        aromatizer.aromatize();
        bool settled = aromatizer.holdsForEveryForm(written, confirmed);
        bool changed = _setAromaticBonds(molecule, aromatizer);
        if (settled)
            return changed;
    }
    _settleRingSystems(molecule, written, confirmed, kekulized, options, kekule);
    return aromatizeBonds(molecule, options);
}

// Where the model does not confirm every written aromatic bond, each ring
// system is settled on its own: which of its bonds the model
// takes as aromatic hangs on the orders of its own bonds alone. A system
// whose every Kekule form the model takes alike (the same bonds aromatic,
// the same orders on the others) takes that verdict, the one each Kekule
// spelling of it gets: a fused ring whose forms are all quinoid loses the
// aromatic bonds it was written with. Where the forms disagree, the result
// would hang on the form the atom order picks: the system keeps its bonds
// as written, but for a group with only one form, which takes that form.
// So does a system with a group without a form or with more than
// FORMS_LIMIT forms (their number grows exponentially with the system).
// A system in which the model confirms every written aromatic bond, and
// its verdict on the Kekule form found is the same, ends alike either way
// and is not weighed.
// On entry the molecule holds the model's verdict on that form.
void MoleculeAromatizer::_settleRingSystems(Molecule& molecule, const Array<int>& written, const Array<int>& confirmed,
                                            const Array<int>& kekulized, const AromaticityOptions& options,
                                            const AromaticityOptions& kekule)
{
    POOLED_LOCAL(Array<int>, system_of_atom);
    POOLED_LOCAL(Array<int>, part);
    POOLED_LOCAL(Array<char>, weighed);
    int systems = findRingSystems(molecule, system_of_atom);
    weighed.clear_resize(systems);
    weighed.zerofill();
    for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
    {
        int system = system_of_atom[molecule.getEdge(e).beg];
        if (system < 0 || molecule.getBondTopology(e) != BOND_TOPOLOGY_RING)
            continue;
        bool aromatic = molecule.getBondOrder(e) == BOND_AROMATIC;
        if ((written[e] == BOND_AROMATIC && confirmed[e] == 0) || aromatic != (confirmed[e] == 1))
            weighed[system] = 1;
    }

    for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
        if (molecule.getBondOrder(e) != written[e])
            molecule.setBondOrder(e, written[e], true);
    POOLED_LOCAL(Array<int>, aromatic_bonds);
    part.clear_resize(molecule.edgeEnd());
    part.fffill();
    aromatic_bonds.clear_resize(systems);
    aromatic_bonds.zerofill();
    for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
    {
        int system = system_of_atom[molecule.getEdge(e).beg];
        if (written[e] != BOND_AROMATIC || system < 0 || !weighed[system])
            continue;
        part[e] = system;
        aromatic_bonds[system]++;
    }

    // A system is settled only where its forms cover all of its written
    // aromatic bonds (none touches an atom the groups leave out).
    ObjArray<Array<int>> bonds;
    ObjArray<ObjArray<Array<char>>> forms;
    MoleculeDearomatizer::enumerateFormsByPart(molecule, kekule, FORMS_LIMIT + 1, part, systems, bonds, forms);
    POOLED_LOCAL(Array<char>, settled);
    POOLED_LOCAL(Array<int>, system_start);
    POOLED_LOCAL(Array<int>, atoms_by_system);
    settled.clear_resize(systems);
    settled.zerofill();
    groupAtomsBySystem(molecule, system_of_atom, systems, system_start, atoms_by_system);
    bool open = false;
    for (int s = 0; s < systems; s++)
    {
        if (!weighed[s])
            continue;
        int count = forms[s].size();
        if (count > 0 && count <= FORMS_LIMIT && bonds[s].size() == aromatic_bonds[s])
        {
            const int* atoms = atoms_by_system.ptr() + system_start[s];
            int atom_count = system_start[s + 1] - system_start[s];
            settled[s] = _formsAgree(molecule, options, atoms, atom_count, bonds[s], forms[s]) ? 1 : 0;
        }
        if (!settled[s])
            open = true;
    }

    POOLED_LOCAL(Array<char>, unique);
    unique.clear_resize(molecule.edgeEnd());
    unique.zerofill();
    if (open)
    {
        Dearomatizer dearomatizer(molecule, nullptr, kekule);
        dearomatizer.markGroupsWithOneForm(unique);
    }
    for (int e = molecule.edgeBegin(); e != molecule.edgeEnd(); e = molecule.edgeNext(e))
    {
        if (kekulized[e] == written[e])
            continue;
        int system = system_of_atom[molecule.getEdge(e).beg];
        if (unique[e] != 0 || (system >= 0 && settled[system]))
            molecule.setBondOrder(e, kekulized[e], true);
    }
}

// Whether the model takes every form of one ring system alike: the same
// bonds of the system aromatic, the same orders on the others. Every cycle
// through the system's atoms lies in the system, and an atom's label hangs
// on its own bonds alone: the model runs on a copy of the system with its
// neighbours, so that each run costs the system's size, not the
// molecule's. One form agrees with itself.
bool MoleculeAromatizer::_formsAgree(Molecule& molecule, const AromaticityOptions& options, const int* atoms,
                                     int atom_count, const Array<int>& bonds, const ObjArray<Array<char>>& forms)
{
    if (forms.size() == 1)
        return true;

    POOLED_LOCAL(Array<int>, vertices);
    POOLED_LOCAL(Array<int>, mapping);
    POOLED_LOCAL(Array<int>, local_bonds);
    POOLED_LOCAL(Array<int>, ring_bonds);
    POOLED_LOCAL(Array<int>, first);
    POOLED_LOCAL(Molecule, local);
    for (int i = 0; i < atom_count; i++)
    {
        vertices.push(atoms[i]);
        const Vertex& vertex = molecule.getVertex(atoms[i]);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            if (molecule.getBondTopology(vertex.neiEdge(j)) != BOND_TOPOLOGY_RING)
                vertices.push(vertex.neiVertex(j));
    }
    std::sort(vertices.ptr(), vertices.ptr() + vertices.size());
    int kept = 0;
    for (int i = 0; i < vertices.size(); i++)
        if (kept == 0 || vertices[kept - 1] != vertices[i])
            vertices[kept++] = vertices[i];
    vertices.resize(kept);
    local.makeSubmolecule(molecule, vertices, &mapping,
                          MERGE_NO_CIS_TRANS | MERGE_NO_STEREOCENTERS | MERGE_NO_XYZ | MERGE_NO_RGROUPS | MERGE_NO_TGROUPS);
    for (int i = 0; i < bonds.size(); i++)
    {
        const Edge& edge = molecule.getEdge(bonds[i]);
        local_bonds.push(local.findEdgeIndex(mapping[edge.beg], mapping[edge.end]));
    }
    for (int i = 0; i < atom_count; i++)
    {
        const Vertex& vertex = molecule.getVertex(atoms[i]);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int nei = vertex.neiVertex(j);
            if (nei > atoms[i] && molecule.getBondTopology(vertex.neiEdge(j)) == BOND_TOPOLOGY_RING)
                ring_bonds.push(local.findEdgeIndex(mapping[atoms[i]], mapping[nei]));
        }
    }

    CancellationHandler* handler = getCancellationHandler();
    bool agree = true;
    for (int k = 0; k < forms.size() && agree; k++)
    {
        if (handler != nullptr && handler->isCancelled())
        {
            const char* message = handler->cancelledRequestMessage();
            throw Dearomatizer::TimeoutException("%s", message != nullptr ? message : "");
        }
        for (int i = 0; i < local_bonds.size(); i++)
            local.setBondOrder(local_bonds[i], forms[k][i], true);
        MoleculeAromatizer aromatizer(local, options);
        // The neighbours' labels stay -1: no cycle of the system enters them.
        for (int i = 0; i < atom_count; i++)
        {
            int v = mapping[atoms[i]];
            aromatizer._pi_electrons[v] = aromatizer._getPiLabel(v);
        }
        aromatizer.aromatize();
        for (int i = 0; i < ring_bonds.size() && agree; i++)
        {
            int e = ring_bonds[i];
            int verdict = aromatizer.isBondAromatic(e) ? BOND_AROMATIC : local.getBondOrder(e);
            if (k == 0)
                first.push(verdict);
            else
                agree = first[i] == verdict;
        }
        for (int i = 0; i < local_bonds.size(); i++)
            local.setBondOrder(local_bonds[i], BOND_AROMATIC, true);
    }
    return agree;
}

void MoleculeAromatizer::kekuleForms(Molecule& molecule, const AromaticityOptions& options, int limit,
                                     PtrArray<Molecule>& forms)
{
    forms.clear();
    bool found = false;
    if (!hasOnlyRingAromaticBonds(molecule, found) || !found || molecule.rgroups.getRGroupCount() > 0)
        return;
    POOLED_LOCAL(Molecule, source);
    POOLED_LOCAL(Array<int>, bonds);
    ObjArray<Array<char>> orders;
    source.clone_KeepIndices(molecule, 0);
    try
    {
        source.restoreAromaticHydrogens(true);
    }
    catch (NonUniqueDearomatizationException&)
    {
        return;
    }
    MoleculeDearomatizer::enumerateForms(source, options, limit, bonds, orders);
    for (int k = 0; k < orders.size(); k++)
    {
        AutoPtr<Molecule> form(new Molecule());
        form->clone_KeepIndices(source, 0);
        for (int i = 0; i < bonds.size(); i++)
            form->setBondOrder(bonds[i], orders[k][i], true);
        forms.add(form.release());
    }
}

void MoleculeAromatizer::findAromaticAtoms(BaseMolecule& molecule, Array<int>* atoms, Array<int>* bonds, const AromaticityOptions& options)
{
    if (atoms != nullptr)
    {
        atoms->clear_resize(molecule.vertexEnd());
        atoms->zerofill();
    }
    if (bonds != nullptr)
    {
        bonds->clear_resize(molecule.edgeEnd());
        bonds->zerofill();
    }

    AutoPtr<BaseMolecule> copy(molecule.neu());
    POOLED_LOCAL(Array<int>, source_atoms);
    copy->clone(molecule, &source_atoms, nullptr, 0);
    copy->aromatize(options);

    for (int i = copy->edgeBegin(); i != copy->edgeEnd(); i = copy->edgeNext(i))
    {
        if (copy->getBondOrder(i) != 4)
            continue;
        const Edge& edge = copy->getEdge(i);
        int beg = source_atoms[edge.beg];
        int end = source_atoms[edge.end];
        if (atoms != nullptr)
        {
            (*atoms)[beg] = 1;
            (*atoms)[end] = 1;
        }
        if (bonds != nullptr)
            (*bonds)[molecule.findEdgeIndex(beg, end)] = 1;
    }
}

// ---- QueryMoleculeAromatizer ----

LOCAL_POOL_DEFINE(QueryMoleculeAromatizer)

QueryMoleculeAromatizer::QueryMoleculeAromatizer(QueryMolecule& query, const AromaticityOptions& options)
    : AromatizerBase(query, _getLocalPool), _query(query), LOCAL_POOL_BIND(_pi_ranges), LOCAL_POOL_BIND(_found_cycles),
      _pass_mode(MODE_FUZZY), _collect_found_cycles(false), _arom_options(options)
{
    _pi_ranges.clear_resize(query.vertexEnd());
    _pi_ranges.fill(PiValue(-1, -1));
    _found_cycles.clear();
    _found_cycles.reserve(100);
}

void QueryMoleculeAromatizer::setMode(int mode)
{
    _pass_mode = mode;
}

void QueryMoleculeAromatizer::precalculatePiLabels()
{
    for (int i = _query.vertexBegin(); i != _query.vertexEnd(); i = _query.vertexNext(i))
        _pi_ranges[i] = _getPiLabel(i);
}

QueryMoleculeAromatizer::PiValue QueryMoleculeAromatizer::_getPiLabel(int atom)
{
    const PiValue none(-1, -1);
    const bool extended = _arom_options.method == AromaticityOptions::EXTENDED;
    const bool exact = _pass_mode == MODE_EXACT;

    int double_bonds = 0;
    bool open_bond = false;
    const Vertex& vertex = _query.getVertex(atom);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int order = _query.getBondOrder(vertex.neiEdge(i));
        if (order == 3)
            return none;
        if (order == 2)
            double_bonds++;
        else if (order == 4 || order == -1)
            open_bond = true;
    }
    int conn = vertex.degree() + double_bonds;

    if (_query.isRSite(atom))
        return vertex.degree() == 1 ? none : PiValue(0, 4);

    if (double_bonds >= 2)
    {
        if (extended)
        {
            bool sulfur = _query.possibleAtomNumber(atom, 16);
            if (sulfur && _query.possibleAtomNumber(atom, 6))
                return PiValue(0, 2);
            if (sulfur)
                return PiValue(2, 2);
            return PiValue(0, 0);
        }
        if (!_query.possibleNitrogenV5(atom))
            return none;
    }

    if (open_bond)
    {
        if (exact)
            return none;
        if (!extended && double_bonds > 0)
            return PiValue(1, 1);
        return PiValue(0, 2);
    }

    int number = _query.getAtomNumber(atom);
    if (number == -1)
        return PiValue(0, 2);
    if (!Element::canBeAromatic(number))
        return none;

    QueryMolecule::Atom& tree = _query.getAtom(atom);
    int radical = _query.getAtomRadical(atom);
    if (radical == -1)
    {
        if (tree.hasConstraint(QueryMolecule::ATOM_RADICAL))
            return PiValue(0, 2);
        radical = 0;
    }
    int charge = _query.getAtomCharge(atom);
    if (charge == -100)
    {
        if (tree.hasConstraint(QueryMolecule::ATOM_CHARGE))
            return PiValue(0, 2);
        charge = 0;
    }

    if (radical > 0)
        return PiValue(1, 1);

    int valence = 0;
    int hydrogens = 0;
    if (!Element::calcValence(number, charge, radical, conn, valence, hydrogens, false))
    {
        if (!_query.possibleNitrogenV5(atom))
            return none;
        hydrogens = 0;
    }

    if (_query.possibleAtomNumber(atom, 6) && _query.getExplicitValence(atom) == 5)
        return none;

    if (double_bonds > 0)
    {
        if (!extended)
            return PiValue(1, 1);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int bond = vertex.neiEdge(i);
            if (_query.possibleBondOrder(bond, 2) && _acceptOutgoingDoubleBond(atom, bond))
                return _query.possibleAtomNumber(atom, 16) ? PiValue(1, 2) : PiValue(0, 1);
        }
        return PiValue(1, 1);
    }

    int lonepairs = 0;
    int vacant = BaseMolecule::getVacantPiOrbitals(Element::group(number), charge, radical, conn + hydrogens, &lonepairs);
    if (vacant > 0)
        return PiValue(0, 0);
    if (vacant == 0 && lonepairs > 0)
        return PiValue(2, 2);
    return none;
}

bool QueryMoleculeAromatizer::_checkVertex(int atom)
{
    return _pi_ranges[atom].canBeAromatic();
}

bool QueryMoleculeAromatizer::_isCycleAromatic(const int* cycle, int size)
{
    bool all_open = true;
    for (int i = 0; i < size && all_open; i++)
    {
        int bond = _query.findEdgeIndex(cycle[i], cycle[(i + 1) % size]);
        if (!_query.possibleBondOrder(bond, 4))
            all_open = false;
    }
    if (all_open)
        return false;

    int low = 0;
    int high = 0;
    for (int i = 0; i < size; i++)
    {
        const PiValue& range = _pi_ranges[cycle[i]];
        if (!range.canBeAromatic())
            throw Error("interal error in _isCycleAromatic");
        low += range.low;
        high += range.high;
    }

    if (_pass_mode == MODE_EXACT)
        return low == high && low % 4 == 2;

    // Some value of the form 4n + 2 lies in [low, high].
    return high - low >= 4 || (low + 2) % 4 == 0 || (low + 2) % 4 > (high + 2) % 4;
}

void QueryMoleculeAromatizer::_handleAromaticCycle(const int* cycle, int size)
{
    if (_collect_found_cycles)
    {
        CycleDef& def = _found_cycles.push();
        def.cycle_id = _found_cycles.size() - 1;
        def.handled = false;
        def.size = size;
        for (int i = 0; i < size; i++)
            def.atoms[i] = cycle[i];
    }
    AromatizerBase::_handleAromaticCycle(cycle, size);
}

bool QueryMoleculeAromatizer::_acceptOutgoingDoubleBond(int atom, int bond)
{
    if (_pass_mode == MODE_EXACT)
        return false;
    if (_arom_options.method == AromaticityOptions::EXTENDED)
    {
        int other = _query.getEdge(bond).findOtherEnd(atom);
        if (_query.possibleAtomNumber(atom, 6) &&
            (_query.possibleAtomNumber(other, 7) || _query.possibleAtomNumber(other, 8) || _query.possibleAtomNumber(other, 16)))
            return true;
        if (_query.possibleAtomNumber(atom, 16) && _query.possibleAtomNumber(other, 8))
            return true;
    }
    return _query.possibleNitrogenV5(atom);
}

bool QueryMoleculeAromatizer::aromatizeBonds(QueryMolecule& query, const AromaticityOptions& options)
{
    return _aromatizeBonds(query, -1, options);
}

bool QueryMoleculeAromatizer::aromatizeBondsFromKekule(QueryMolecule& query, const AromaticityOptions& options)
{
    bool changed = kekulizeUnconfirmedBonds(query, options);
    if (aromatizeBonds(query, options))
        changed = true;
    return changed;
}

// The query as a molecule, where the atoms of its written aromatic bonds are
// as definite as a molecule's: each such atom has an element, a charge and
// a radical (or no constraint on them) and bonds of definite orders, and is
// no R-site, pseudo or template atom; every aromatic bond lies on a ring,
// and the query has no R-groups. Hydrogen counts are those the query fixes.
// Other atoms become pseudo atoms when their element is open, and bonds of
// open order single bonds: neither reaches the written rings' electrons.
// False, with the skeleton undefined, for any other query, and for one
// without written aromatic bonds unless any_query is set.
bool QueryMoleculeAromatizer::_buildKekuleSkeleton(QueryMolecule& query, Molecule& skeleton, Array<int>& atom_of,
                                                   bool any_query)
{
    if (query.rgroups.getRGroupCount() > 0)
        return false;
    POOLED_LOCAL(Array<char>, in_group);
    in_group.clear_resize(query.vertexEnd());
    in_group.zerofill();
    bool found = false;
    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        if (query.getBondOrder(e) != BOND_AROMATIC)
            continue;
        if (query.getBondTopology(e) != BOND_TOPOLOGY_RING)
            return false;
        const Edge& edge = query.getEdge(e);
        in_group[edge.beg] = in_group[edge.end] = 1;
        found = true;
    }
    if (!found && !any_query)
        return false;

    skeleton.clear();
    atom_of.clear_resize(query.vertexEnd());
    atom_of.fffill();
    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
    {
        QueryMolecule::Atom& atom = query.getAtom(v);
        int number = query.getAtomNumber(v);
        int charge = query.getAtomCharge(v);
        int radical = query.getAtomRadical(v);
        bool open = number == -1 || query.isRSite(v) || query.isPseudoAtom(v) || query.isTemplateAtom(v) ||
                    (charge == CHARGE_UNKNOWN && atom.hasConstraint(QueryMolecule::ATOM_CHARGE)) ||
                    (radical == -1 && atom.hasConstraint(QueryMolecule::ATOM_RADICAL));
        if (open && in_group[v])
            return false;
        if (open)
        {
            atom_of[v] = skeleton.addAtom(Molecule::ELEM_PSEUDO);
            skeleton.setPseudoAtom(atom_of[v], "*");
            continue;
        }
        atom_of[v] = skeleton.addAtom(number);
        if (charge != CHARGE_UNKNOWN && charge != 0)
            skeleton.setAtomCharge(atom_of[v], charge);
        if (radical > 0)
            skeleton.setAtomRadical(atom_of[v], radical);
    }

    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        const Edge& edge = query.getEdge(e);
        int order = query.getBondOrder(e);
        if (order == -1 && (in_group[edge.beg] || in_group[edge.end]))
            return false;
        skeleton.addBond(atom_of[edge.beg], atom_of[edge.end], order == -1 ? 1 : order);
    }

    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
    {
        int total = 0;
        if (skeleton.isPseudoAtom(atom_of[v]) || !query.getAtom(v).sureValue(QueryMolecule::ATOM_TOTAL_H, total))
            continue;
        const Vertex& vertex = query.getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            if (query.getAtomNumber(vertex.neiVertex(i)) == ELEM_H)
                total--;
        if (total >= 0)
            skeleton.setImplicitH(atom_of[v], total);
    }
    return true;
}

// The skeleton is decided as a molecule is: where the model confirms every
// written aromatic bond (the common case) the query stays as it is; so
// does a query that is not molecule-like around its aromatic bonds, or one
// whose skeleton the dearomatizer refuses (an ambiguous hydrogen, an
// impossible valence).
bool QueryMoleculeAromatizer::kekulizeUnconfirmedBonds(QueryMolecule& query, const AromaticityOptions& options)
{
    POOLED_LOCAL(Molecule, skeleton);
    POOLED_LOCAL(Array<int>, atom_of);
    // A query the skeleton cannot be built for (an order or a charge no
    // molecule takes) stays as written, as one the dearomatizer refuses.
    try
    {
        if (!_buildKekuleSkeleton(query, skeleton, atom_of, false))
            return false;
        MoleculeAromatizer::aromatizeBondsFromKekule(skeleton, options);
    }
    catch (CancellationError&)
    {
        throw;
    }
    catch (Exception&)
    {
        return false;
    }

    bool changed = false;
    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        if (query.getBondOrder(e) != BOND_AROMATIC)
            continue;
        const Edge& edge = query.getEdge(e);
        int order = skeleton.getBondOrder(skeleton.findEdgeIndex(atom_of[edge.beg], atom_of[edge.end]));
        if (order == BOND_AROMATIC)
            continue;
        setQueryBondOrder(query, e, order);
        changed = true;
    }
    if (!changed)
        return false;

    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
    {
        if (query.getAtomAromaticity(v) != ATOM_AROMATIC || skeleton.isPseudoAtom(atom_of[v]))
            continue;
        const Vertex& vertex = skeleton.getVertex(atom_of[v]);
        bool aromatic = false;
        for (int i = vertex.neiBegin(); i != vertex.neiEnd() && !aromatic; i = vertex.neiNext(i))
            aromatic = skeleton.getBondOrder(vertex.neiEdge(i)) == BOND_AROMATIC;
        if (aromatic)
            continue;
        AutoPtr<QueryMolecule::Atom> tree(query.releaseAtom(v));
        tree->removeConstraints(QueryMolecule::ATOM_AROMATICITY);
        query.resetAtom(v, tree.release());
    }
    return true;
}

void QueryMoleculeAromatizer::kekuleForms(QueryMolecule& query, const AromaticityOptions& options, int limit,
                                          PtrArray<QueryMolecule>& forms)
{
    forms.clear();
    POOLED_LOCAL(Molecule, skeleton);
    POOLED_LOCAL(Array<int>, atom_of);
    POOLED_LOCAL(Array<int>, bonds);
    ObjArray<Array<char>> orders;
    try
    {
        if (!_buildKekuleSkeleton(query, skeleton, atom_of, true))
            return;
        MoleculeAromatizer::aromatizeBondsFromKekule(skeleton, options);
        if (!_aromaticPartIsDefinite(query, skeleton, atom_of))
            return;
        MoleculeDearomatizer::enumerateForms(skeleton, options, limit, bonds, orders);
    }
    catch (CancellationError&)
    {
        throw;
    }
    catch (Exception&)
    {
        return;
    }
    // No form: the bonds the model did not keep aromatic may still have
    // changed, which one copy takes.
    int count = orders.size() > 0 ? orders.size() : 1;
    POOLED_LOCAL(Molecule, kekule);
    for (int k = 0; k < count; k++)
    {
        kekule.clear();
        kekule.clone_KeepIndices(skeleton, 0);
        for (int i = 0; i < bonds.size() && k < orders.size(); i++)
            kekule.setBondOrder(bonds[i], orders[k][i], true);
        AutoPtr<QueryMolecule> form(new QueryMolecule());
        form->clone_KeepIndices(query, 0);
        // One form may be the query as written; without forms a copy that
        // changes nothing is none.
        if (!_takeSkeletonForm(*form.get(), kekule, atom_of) && orders.size() == 0)
            return;
        forms.add(form.release());
    }
}

// Whether every atom of the skeleton's aromatic bonds stands for a query
// atom whose bonds all have definite orders (the skeleton took an open one
// as single, which may have made the ring aromatic or not).
bool QueryMoleculeAromatizer::_aromaticPartIsDefinite(QueryMolecule& query, Molecule& skeleton, const Array<int>& atom_of)
{
    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        if (query.getBondOrder(e) != -1)
            continue;
        const Edge& edge = query.getEdge(e);
        int ends[] = {atom_of[edge.beg], atom_of[edge.end]};
        for (int atom : ends)
        {
            const Vertex& vertex = skeleton.getVertex(atom);
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
                if (skeleton.getBondOrder(vertex.neiEdge(i)) == BOND_AROMATIC)
                    return false;
        }
    }
    return true;
}

// Every query bond takes the skeleton's order where it differs and is no
// aromatic order, and the atoms of the changed bonds left without aromatic
// bonds lose the aromatic constraint; false when no bond changes.
bool QueryMoleculeAromatizer::_takeSkeletonForm(QueryMolecule& query, Molecule& skeleton, const Array<int>& atom_of)
{
    POOLED_LOCAL(Array<char>, touched);
    touched.clear_resize(query.vertexEnd());
    touched.zerofill();
    bool changed = false;
    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        int written = query.getBondOrder(e);
        const Edge& edge = query.getEdge(e);
        int order = skeleton.getBondOrder(skeleton.findEdgeIndex(atom_of[edge.beg], atom_of[edge.end]));
        if (written == -1 || order == BOND_AROMATIC || order == written)
            continue;
        setQueryBondOrder(query, e, order);
        touched[edge.beg] = touched[edge.end] = 1;
        changed = true;
    }
    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
    {
        if (!touched[v] || query.getAtomAromaticity(v) != ATOM_AROMATIC)
            continue;
        const Vertex& vertex = query.getVertex(v);
        bool aromatic = false;
        for (int i = vertex.neiBegin(); i != vertex.neiEnd() && !aromatic; i = vertex.neiNext(i))
            aromatic = query.getBondOrder(vertex.neiEdge(i)) == BOND_AROMATIC;
        if (aromatic)
            continue;
        AutoPtr<QueryMolecule::Atom> tree(query.releaseAtom(v));
        tree->removeConstraints(QueryMolecule::ATOM_AROMATICITY);
        query.resetAtom(v, tree.release());
    }
    return changed;
}

bool QueryMoleculeAromatizer::_aromatizeBondsFuzzy(QueryMolecule& query, const AromaticityOptions& options)
{
    QueryMoleculeAromatizer aromatizer(query, options);
    aromatizer.setMode(MODE_FUZZY);
    aromatizer.precalculatePiLabels();
    aromatizer.aromatize();

    query.aromaticity.clear();
    bool changed = false;
    for (int i = query.edgeBegin(); i != query.edgeEnd(); i = query.edgeNext(i))
    {
        if (query.getBond(i).possibleValue(QueryMolecule::BOND_ORDER, 4) || aromatizer.isBondAromatic(i))
        {
            query.aromaticity.setCanBeAromatic(i, true);
            changed = true;
        }
    }
    return changed;
}

bool QueryMoleculeAromatizer::_aromatizeBondsExact(QueryMolecule& query, const AromaticityOptions& options)
{
    QueryMoleculeAromatizer aromatizer(query, options);
    aromatizer.setMode(MODE_EXACT);
    aromatizer.precalculatePiLabels();
    aromatizer.aromatize();

    bool changed = false;
    for (int i = query.edgeBegin(); i != query.edgeEnd(); i = query.edgeNext(i))
    {
        if (!aromatizer.isBondAromatic(i))
            continue;
        setQueryBondOrder(query, i, BOND_AROMATIC);
        changed = true;
    }
    return changed;
}

bool QueryMoleculeAromatizer::_aromatizeBonds(QueryMolecule& query, int additional_atom, const AromaticityOptions& options)
{
    bool changed = _aromatizeBondsFuzzy(query, options);
    if (_aromatizeBondsExact(query, options))
        changed = true;

    // Per R-group number (position n - 1): 1 when every bond to its sites is
    // definitely single.
    POOLED_LOCAL(Array<int>, single_bonds_only);
    POOLED_LOCAL(Array<int>, allowed);
    for (int i = query.vertexBegin(); i != query.vertexEnd(); i = query.vertexNext(i))
    {
        if (i == additional_atom || !query.isRSite(i))
            continue;
        const Vertex& vertex = query.getVertex(i);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            QueryMolecule::Bond& bond = query.getBond(vertex.neiEdge(j));
            if (!bond.possibleValue(QueryMolecule::BOND_ORDER, 2) && !bond.possibleValue(QueryMolecule::BOND_ORDER, 3) &&
                !bond.possibleValue(QueryMolecule::BOND_ORDER, 4))
                continue;
            query.getAllowedRGroups(i, allowed);
            for (int k = 0; k < allowed.size(); k++)
            {
                int rgroup = allowed[k];
                if (rgroup < 1)
                    continue;
                single_bonds_only.expandFill(rgroup, 1);
                single_bonds_only[rgroup - 1] = 0;
            }
        }
    }

    MoleculeRGroups& rgroups = query.rgroups;
    int count = rgroups.getRGroupCount();
    single_bonds_only.expandFill(count, 1);
    for (int n = 1; n <= count; n++)
    {
        PtrPool<BaseMolecule>& fragments = rgroups.getRGroup(n).fragments;
        for (int j = fragments.begin(); j != fragments.end(); j = fragments.next(j))
            if (_aromatizeRGroupFragment(fragments.at(j)->asQueryMolecule(), single_bonds_only[n - 1] != 0, options))
                changed = true;
    }
    return changed;
}

namespace
{
    struct SavedStereocenter
    {
        int atom;
        int type;
        int group;
        int pyramid[4];
    };

    // The temporary R-site of a fragment and the stereocentres of the
    // attachment atoms, kept aside while it exists: the R-site is in no
    // pyramid, so its removal must neither drop nor disturb them. finish()
    // removes the atom and puts the records back; the destructor does the
    // same on an error exit.
    class FragmentSite
    {
    public:
        FragmentSite(QueryMolecule& fragment, Array<SavedStereocenter>& saved) : _fragment(fragment), _saved(saved), _atom(-1), _done(false)
        {
        }
        ~FragmentSite()
        {
            if (_done)
                return;
            try
            {
                finish();
            }
            catch (...)
            {
            }
        }
        FragmentSite(const FragmentSite&) = delete;
        FragmentSite& operator=(const FragmentSite&) = delete;

        void putAside(const Array<int>& atoms)
        {
            MoleculeStereocenters& stereocenters = _fragment.stereocenters;
            for (int i = 0; i < atoms.size(); i++)
            {
                if (!stereocenters.exists(atoms[i]))
                    continue;
                SavedStereocenter& record = _saved.push();
                record.atom = atoms[i];
                stereocenters.get(atoms[i], record.type, record.group, record.pyramid);
                stereocenters.remove(atoms[i]);
            }
        }

        void setAtom(int atom)
        {
            _atom = atom;
        }

        void finish()
        {
            _done = true;
            if (_atom >= 0)
            {
                int atom = _atom;
                _atom = -1;
                _fragment.removeAtom(atom);
            }
            while (_saved.size() > 0)
            {
                SavedStereocenter record = _saved.pop();
                _fragment.stereocenters.add(record.atom, record.type, record.group, record.pyramid);
            }
        }

    private:
        QueryMolecule& _fragment;
        Array<SavedStereocenter>& _saved;
        int _atom;
        bool _done;
    };
} // namespace

bool QueryMoleculeAromatizer::_aromatizeRGroupFragment(QueryMolecule& fragment, bool add_single_bonds, const AromaticityOptions& options)
{
    POOLED_LOCAL(Array<int>, attachment_atoms);
    for (int order = 1; order <= fragment.attachmentPointCount(); order++)
    {
        int atom;
        for (int j = 0; (atom = fragment.getAttachmentPoint(order, j)) != -1; j++)
            if (attachment_atoms.find(atom) < 0)
                attachment_atoms.push(atom);
    }

    POOLED_LOCAL(Array<SavedStereocenter>, saved);
    FragmentSite site(fragment, saved);
    site.putAside(attachment_atoms);

    AutoPtr<QueryMolecule::Atom> rsite(new QueryMolecule::Atom(QueryMolecule::ATOM_RSITE, 1));
    int new_atom = fragment.addAtom(rsite.release());
    site.setAtom(new_atom);

    for (int i = 0; i < attachment_atoms.size(); i++)
    {
        int atom = attachment_atoms[i];
        if (fragment.findEdgeIndex(atom, new_atom) >= 0)
            continue;
        AutoPtr<QueryMolecule::Bond> bond(add_single_bonds ? new QueryMolecule::Bond(QueryMolecule::BOND_ORDER, 1) : new QueryMolecule::Bond());
        fragment.addBond(atom, new_atom, bond.release());
    }

    bool result = _aromatizeBonds(fragment, new_atom, options);
    site.finish();
    return result;
}

} // namespace tarvic
