// Aromaticity options, the can-be-aromatic flags of query bonds, the
// cycle-driven aromatizer and the aromatizer of concrete molecules.
#include "molecule/src/molecule_arom.h"

#include "graph/cycle_enumerator.h"
#include "molecule/src/base_molecule.h"
#include "molecule/src/element.h"
#include "molecule/src/molecule.h"

namespace tarvic
{

namespace
{
    // _getPiLabel compares getBondTopology with this value to tell a double bond inside a ring
    // from one that leaves it.
    const int BOND_TOPOLOGY_RING = 1;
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
    // Absent entries already read as false, so clearing a flag beyond the end needs no growth.
    // With 3 entries, setting bond 7 to false returns here, while true grows the array to 8.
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
    // One bit per bond, rounded up to whole bytes: 10 bond slots need (10 + 7) / 8 = 2 bytes. The
    // arrays are sized by edgeEnd and vertexEnd, not by counts, because the numbering can have
    // gaps; a bond added later has no slot here.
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

    // Cycles put aside during the enumeration are tried again once all others have had their
    // chance to mark bonds.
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

// Marks the cycle at once when its double bonds allow it. Otherwise a copy waits in
// _pending_cycles, since a neighbouring cycle may still become aromatic and remove the obstacle;
// the id only serves removeAromaticCycle to find that copy.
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
    // A cycle still pending has marked no bonds, so dropping its entry is enough. Bond counts are
    // lowered only when no such entry is found.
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
        // A bond shared by two aromatic cycles has count 2 and drops to 1 here, so it stays
        // aromatic; the bit is cleared only when the count reaches 0.
        if (--_aromatic_cover[bond] == 0)
            _aromatic_bits[bond / 8] &= (unsigned char)~(1u << (bond % 8));
    }
}

bool AromatizerBase::handleUnsureCycles()
{
    bool all_passed = true;
    bool changed = true;
    // Each aromatized cycle turns its double bonds into bonds that _checkDoubleBonds ignores,
    // which can free a fused neighbour. The passes repeat until one marks nothing; as each repeat
    // follows a pass that handled at least one more cycle, the loop ends.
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

// The count and the bit must agree, since isBondAromatic reads the first and isBondAromaticArray
// exposes the second.
void AromatizerBase::setBondAromaticCount(int bond, int count)
{
    _aromatic_cover[bond] = count;
    if (count != 0)
        _aromatic_bits[bond / 8] |= (unsigned char)(1u << (bond % 8));
    else
        _aromatic_bits[bond / 8] &= (unsigned char)~(1u << (bond % 8));
}

// Tests whether the double bonds at the cycle's atoms fit an aromatic ring. Those already covered
// by an aromatic cycle do not count. In a Kekule naphthalene, a ring whose fusion atom has its
// double bond in the other ring fails here at first and passes once that other ring is marked.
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
        // Two double bonds along the ring at one atom are cumulated, as in an allene, and rule the
        // ring out.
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

    // A fresh stamp makes the marks of earlier cycles stale without clearing the array.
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
            // The cycle's own bonds already have a count, so they are not counted twice, and a
            // chord met from its second end is skipped for the same reason.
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
    // Filling every byte with 0xFF makes each int label -1, so until precalculatePiLabels has run
    // _checkVertex refuses every atom.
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

// Hueckel's 4n + 2 rule on the labels: six atoms giving 1 each pass, as (6 - 2) % 4 is 0, and four
// fail with 2. A sum of 0 also fails, because -2 % 4 is -2 in C++. Labels of -1 would spoil the
// sum; _checkVertex refuses such atoms during the enumeration.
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

// Electrons the atom gives to the ring: 1 for a radical, 0 for a vacant pi orbital, 2 for a lone
// pair when no orbital is vacant, -1 when it cannot take part.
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
    // With its one double bond leaving the ring, sulfur still counts as giving a lone pair; other
    // accepted atoms give nothing, like the carbonyl carbon of a pyridone.
    if (exo_double == 1)
        return _mol.getAtomNumber(atom) == 16 ? 2 : 0;

    int conn = _mol.getAtomConnectivity_NoThrow(atom, -1);
    if (conn == -1)
        return -1;

    if (aromatic == 0)
        return _getPiLabelByConn(atom, conn);

    // A partly aromatic atom: how many of its aromatic bonds are double is
    // open, so try the connectivities a hydrogen count fits. m counts every
    // aromatic bond as single; the label there is taken at the connectivity
    // with the hydrogens that fit, as for any other atom.
    int m = non_aromatic + aromatic;
    int label_m = -1;
    int h_m = _mol.calcImplicitHForConnectivity(atom, m);
    if (h_m >= 0)
        label_m = _getPiLabelByConn(atom, m + h_m);
    bool a = h_m >= 0 && label_m != -1;
    bool b = _mol.calcImplicitHForConnectivity(atom, m + 1) >= 0;
    bool c = false;
    for (int k = 2; k < aromatic && !c; k++)
        c = _mol.calcImplicitHForConnectivity(atom, m + k) >= 0;

    // The label is settled only when one reading survives: m + 1 alone means one aromatic bond is
    // double and the atom gives 1, m alone means all are single and label_m applies. Further
    // double bonds, or two readings at once, give -1. With three aromatic bonds and one other, m
    // is 4 and the loop above tries 6 only.
    if (!a && b && !c)
        return 1;
    if (a && !b && !c)
        return label_m;
    return -1;
}

bool MoleculeAromatizer::aromatizeBonds(Molecule& molecule, const AromaticityOptions& options)
{
    bool changed = false;
    {
        MoleculeAromatizer aromatizer(molecule, options);
        aromatizer.precalculatePiLabels();
        aromatizer.aromatize();

        // Orders are written only after the enumeration, so the labels and double-bond checks
        // worked throughout on the orders the molecule came with.
        for (int i = molecule.edgeBegin(); i != molecule.edgeEnd(); i = molecule.edgeNext(i))
        {
            if (aromatizer.isBondAromatic(i))
            {
                molecule.setBondOrder(i, 4, true);
                changed = true;
            }
        }
    }
    return changed;
}

} // namespace tarvic
