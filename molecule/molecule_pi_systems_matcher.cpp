// Pi-systems of a substructure-search target and the per-embedding check of
// a query against their electron placements. Marks per target atom: a
// pi-system number, or -3 for an atom in none (-2 and -1 only while the
// marks are built).
#include "molecule/molecule_pi_systems_matcher.h"

#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "graph/graph_decomposer.h"
#include "graph/spanning_tree.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_electrons_localizer.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

namespace
{
    // The marks are negative so that they cannot clash with part numbers, which count from 0;
    // tests such as part < 0 rely on this.
    enum
    {
        MARK_NONE = -3,
        MARK_CANDIDATE = -2,
        MARK_AROMATIC = -1
    };

    const int ELEM_THALLIUM = 81;
    const int ELEM_LEAD = 82;
} // namespace

// ---- pi-system records ----

MoleculePiSystemsMatcher::_Pi_System::_Pi_System() : mapped(false), initialized(false)
{
}

// Defined here because AutoPtr has to delete a Molecule and a localizer that the header only
// forward-declares. Members are destroyed in reverse order of declaration, so the localizer goes
// before the molecule it refers to.
MoleculePiSystemsMatcher::_Pi_System::~_Pi_System()
{
}

void MoleculePiSystemsMatcher::_Pi_System::clear()
{
    initialized = false;
    mapped = false;
    // The localizer keeps a reference to the held molecule, so it has to go before that molecule
    // is emptied.
    localizer.free();
    // The emptied Molecule object stays with the record, and molecule() hands it out again.
    if (molecule_holder.get() != nullptr)
        molecule_holder->clear();
    target_to_pi.clear();
    pi_to_target.clear();
    localizations.clear();
}

Molecule& MoleculePiSystemsMatcher::_Pi_System::molecule()
{
    if (molecule_holder.get() == nullptr)
        molecule_holder.reset(new Molecule());
    return molecule_holder.ref();
}

// ---- construction and marks ----

LOCAL_POOL_DEFINE(MoleculePiSystemsMatcher)

MoleculePiSystemsMatcher::MoleculePiSystemsMatcher(Molecule& target)
    : _target(target), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_atom_pi_system), LOCAL_POOL_BIND(_pi_systems),
      LOCAL_POOL_BIND(_connectivity)
{
    _decomposer.reset(new GraphDecomposer(_target));
    // The connectivities must be ready before _initMarks, which reads them and then overwrites
    // those of atoms in aromatic bonds with -1.
    _calcConnectivity(_target, _connectivity);
    _initMarks();
}

// The records stay in the pool for the next matcher; their localizers and
// molecules are given back now.
MoleculePiSystemsMatcher::~MoleculePiSystemsMatcher()
{
    for (int i = 0; i < _pi_systems.size(); i++)
        _pi_systems[i].clear();
}

// Sums bond orders and implicit hydrogens per atom: a carboxylate carbon with one double and two
// single bonds gets 4. An aromatic bond adds its order code 4, so the sum means nothing for such
// atoms; _initMarks replaces it with -1 in the target's array. Indices without an atom hold -1
// from fffill().
void MoleculePiSystemsMatcher::_calcConnectivity(Molecule& molecule, Array<int>& result)
{
    result.clear_resize(molecule.vertexEnd());
    result.fffill();
    for (int i = molecule.vertexBegin(); i != molecule.vertexEnd(); i = molecule.vertexNext(i))
    {
        const Vertex& vertex = molecule.getVertex(i);
        int sum = 0;
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            sum += molecule.getBondOrder(vertex.neiEdge(j));
        if (!molecule.isPseudoAtom(i) && !molecule.isRSite(i) && !molecule.isTemplateAtom(i))
            sum += molecule.getImplicitH(i);
        result[i] = sum;
    }
}

// Decides whether a non-aromatic atom may take part in shifting electrons. It reads _connectivity
// as a plain sum, so it must not be asked about atoms whose entry was set to -1.
bool MoleculePiSystemsMatcher::_canAtomBeInPiSystem(int atom)
{
    if (_target.isPseudoAtom(atom) || _target.isRSite(atom) || _target.isTemplateAtom(atom))
        return false;

    int number = _target.getAtomNumber(atom);
    if (!Element::canBeAromatic(number) || number == ELEM_THALLIUM || number == ELEM_LEAD)
        return false;

    int electrons = Element::electrons(number, _target.getAtomCharge(atom));
    int radical = _target.getAtomRadical(atom);
    int conn = _connectivity[atom];
    // Own outer electrons plus one per connection may not exceed an octet. Neutral nitrogen with 5
    // electrons and connectivity 3 gives 8 and passes this limit; sulfur with 6 and connectivity 4
    // gives 10 and does not.
    if (electrons + conn + 2 * Element::radicalOrbitals(radical) > 8 || conn > 4)
        return false;

    // Four single connections leave no orbital for a pi bond.
    if (conn == 4 && conn == _target.getVertex(atom).degree() + _target.getImplicitH(atom))
        return false;

    // What the bonds and radicals leave over must form whole lone pairs, so the total has to be
    // even.
    return (electrons + conn + Element::radicalElectrons(radical)) % 2 == 0;
}

// Gives every atom that passes the marks its connected part's number and
// every other atom MARK_NONE; returns the number of parts.
int MoleculePiSystemsMatcher::_markPartsByComponents(bool drop_single_atoms)
{
    // Candidates, aromatic atoms and, on the second call, old part numbers all pass the filter.
    // The decomposition is finished before the loop below starts to overwrite the marks that the
    // filter reads.
    Filter filter(_atom_pi_system.ptr(), Filter::NEQ, MARK_NONE);
    int count = _decomposer->decompose(&filter);

    for (int i = _target.vertexBegin(); i != _target.vertexEnd(); i = _target.vertexNext(i))
    {
        int part = _decomposer->getComponent(i);
        if (part < 0 || (drop_single_atoms && _decomposer->getComponentVerticesCount(part) == 1))
            _atom_pi_system[i] = MARK_NONE;
        else
            _atom_pi_system[i] = part;
    }
    // Dropped single atoms are still counted and the numbers are not closed up, so some numbers
    // below the count may belong to no atom.
    return count;
}

// A part is worth a pi-system when one of its atoms outside aromatic bonds
// holds a charge, a radical or a vacant pi orbital.
bool MoleculePiSystemsMatcher::_isPartUsed(int atom)
{
    int conn = _connectivity[atom];
    if (conn == -1)
        return false;
    if (_target.getAtomCharge(atom) != 0 || _target.getAtomRadical(atom) != 0)
        return true;
    // A neutral atom without a radical still counts when it has an empty orbital that can take in
    // a neighbour's electrons.
    return _target.getVacantPiOrbitals(atom, conn, nullptr) != 0;
}

// Narrows the marks in steps: candidates and aromatic atoms, connected parts, parts that are used
// and have more than one atom, then what is left once ring atoms are taken out. The last
// decomposition gives the final pi-system numbers.
void MoleculePiSystemsMatcher::_initMarks()
{
    _atom_pi_system.clear_resize(_target.vertexEnd());
    _atom_pi_system.fill(MARK_NONE);
    // The pooled list may still hold records of an earlier matcher, and the early return below
    // must leave it empty.
    _pi_systems.clear();

    for (int i = _target.vertexBegin(); i != _target.vertexEnd(); i = _target.vertexNext(i))
        _atom_pi_system[i] = MARK_CANDIDATE;
    // Atoms in aromatic bonds skip _canAtomBeInPiSystem, because their connectivity is no plain
    // sum. They have to be marked before the candidates are tested, or they would be judged by
    // that sum.
    for (int e = _target.edgeBegin(); e != _target.edgeEnd(); e = _target.edgeNext(e))
    {
        if (_target.getBondOrder(e) != 4)
            continue;
        const Edge& edge = _target.getEdge(e);
        _atom_pi_system[edge.beg] = MARK_AROMATIC;
        _atom_pi_system[edge.end] = MARK_AROMATIC;
        _connectivity[edge.beg] = -1;
        _connectivity[edge.end] = -1;
    }
    for (int i = _target.vertexBegin(); i != _target.vertexEnd(); i = _target.vertexNext(i))
        if (_atom_pi_system[i] == MARK_CANDIDATE && !_canAtomBeInPiSystem(i))
            _atom_pi_system[i] = MARK_NONE;

    int parts = _markPartsByComponents(false);

    POOLED_LOCAL(Array<int>, used);
    used.clear_resize(parts);
    used.zerofill();
    for (int i = _target.vertexBegin(); i != _target.vertexEnd(); i = _target.vertexNext(i))
        if (_atom_pi_system[i] >= 0 && _isPartUsed(i))
            used[_atom_pi_system[i]] = 1;

    bool any_used = false;
    for (int i = _target.vertexBegin(); i != _target.vertexEnd(); i = _target.vertexNext(i))
    {
        int part = _atom_pi_system[i];
        if (part < 0)
            continue;
        // The component sizes belong to the first decomposition, which also gave the part numbers,
        // so both must be used before the marks are decomposed again.
        if (!used[part] || _decomposer->getComponentVerticesCount(part) == 1)
            _atom_pi_system[i] = MARK_NONE;
        else
            any_used = true;
    }
    if (!any_used)
        return;

    // Pi-systems are acyclic: no atom of a ring of the remaining atoms joins
    // one.
    POOLED_LOCAL(Array<int>, in_cycle);
    in_cycle.clear_resize(_target.edgeEnd());
    in_cycle.zerofill();
    {
        Filter filter(_atom_pi_system.ptr(), Filter::NEQ, MARK_NONE);
        SpanningTree tree(_target, &filter, nullptr);
        tree.markAllEdgesInCycles(in_cycle.ptr(), 1);
    }
    // Only the two ends of a ring bond are dropped, so a chain attached to the ring stays. The
    // marks change after the tree is done with them, since its filter reads the same array.
    for (int e = _target.edgeBegin(); e != _target.edgeEnd(); e = _target.edgeNext(e))
    {
        if (in_cycle[e] == 0)
            continue;
        const Edge& edge = _target.getEdge(e);
        _atom_pi_system[edge.beg] = MARK_NONE;
        _atom_pi_system[edge.end] = MARK_NONE;
    }

    // Taking out ring atoms can cut one part into several, so the rest is numbered anew. Numbers
    // of dropped single atoms leave records that no atom points to; these are never initialized
    // and the later loops skip them.
    int count = _markPartsByComponents(true);
    _pi_systems.resize(count);
}

bool MoleculePiSystemsMatcher::isAtomInPiSystem(int atom)
{
    return _atom_pi_system[atom] != MARK_NONE;
}

bool MoleculePiSystemsMatcher::isBondInPiSystem(int bond)
{
    const Edge& edge = _target.getEdge(bond);
    int mark = _atom_pi_system[edge.beg];
    // Neighbouring atoms that are both in a pi-system belong to the same connected part, so
    // unequal marks mean that one end lies outside.
    return mark != MARK_NONE && mark == _atom_pi_system[edge.end];
}

// ---- extraction ----

void MoleculePiSystemsMatcher::_extractPiSystem(int number)
{
    _Pi_System& pi = _pi_systems[number];
    pi.initialized = true;

    // A failed extraction leaves the record empty, so the next embedding that
    // touches the pi-system meets the same error.
    try
    {
        POOLED_LOCAL(Array<int>, vertices);
        for (int i = _target.vertexBegin(); i != _target.vertexEnd(); i = _target.vertexNext(i))
            if (_atom_pi_system[i] == number)
                vertices.push(i);

        Molecule& molecule = pi.molecule();
        molecule.makeSubmolecule(_target, vertices, &pi.target_to_pi, MERGE_NO_CIS_TRANS | MERGE_NO_STEREOCENTERS);
        // This is the inverse of target_to_pi, needed to look up target values here and to write
        // placements back in copyLocalization.
        pi.pi_to_target.clear_resize(molecule.vertexEnd());
        pi.pi_to_target.fffill();
        for (int i = 0; i < vertices.size(); i++)
            pi.pi_to_target[pi.target_to_pi[vertices[i]]] = vertices[i];

        // The copy takes the target's hydrogens and radicals as given (an atom
        // that lost bonds would otherwise have them derived anew); bonds to
        // atoms outside the pi-system then count as more hydrogens, so every
        // atom keeps its target connectivity.
        for (int k = molecule.vertexBegin(); k != molecule.vertexEnd(); k = molecule.vertexNext(k))
        {
            int t = pi.pi_to_target[k];
            molecule.setImplicitH(k, _target.getImplicitH(t));
            molecule.setAtomRadical(k, _target.getAtomRadical(t));
        }
        POOLED_LOCAL(Array<int>, pi_connectivity);
        _calcConnectivity(molecule, pi_connectivity);
        for (int k = molecule.vertexBegin(); k != molecule.vertexEnd(); k = molecule.vertexNext(k))
        {
            // In acetate the carboxylate carbon has connectivity 4 in the target but only 3 in the
            // copy, where the methyl carbon is absent, so it gets 1 more hydrogen. A negative
            // difference, as from a connectivity of -1, changes nothing.
            int missing = _connectivity[pi.pi_to_target[k]] - pi_connectivity[k];
            if (missing > 0)
                molecule.setImplicitH(k, molecule.getImplicitH(k) + missing);
        }

        pi.localizations.clear();
        pi.localizer.reset(new MoleculeElectronsLocalizer(molecule));
        // The search runs before any query constraint is fixed, so the list describes the fragment
        // alone and can be used again for every embedding.
        _findPiSystemLocalization(number);
    }
    catch (...)
    {
        pi.clear();
        throw;
    }
}

// From the most pi bonds down, the electron counts that have a placement,
// each with the fewest extra lone pairs for its number of pi bonds.
void MoleculePiSystemsMatcher::_findPiSystemLocalization(int number)
{
    _Pi_System& pi = _pi_systems[number];
    Molecule& molecule = pi.molecule();
    MoleculeElectronsLocalizer& localizer = pi.localizer.ref();

    // Counts the electrons and orbitals that the sigma skeleton leaves free. The acetate fragment
    // has sigma counts 3, 1 and 1, which gives 1 + 5 + 6 = 12 electrons and 1 + 3 + 3 = 7
    // orbitals.
    int electrons = 0;
    int orbitals = 0;
    for (int k = molecule.vertexBegin(); k != molecule.vertexEnd(); k = molecule.vertexNext(k))
    {
        int sigma = molecule.getVertex(k).degree() + molecule.getImplicitH(k);
        electrons += Element::electrons(molecule.getAtomNumber(k), molecule.getAtomCharge(k)) - sigma;
        orbitals += 4 - sigma - Element::radicalOrbitals(molecule.getAtomRadical(k));
    }
    if (electrons % 2 != 0)
        throw Error("Electrons number must be even");

    int pairs = electrons / 2;
    int zero_charge_lonepairs = localizer.getZeroChargeLonepairs();
    // A pi bond takes two orbitals and one electron pair, so the scarcer of the two sets the upper
    // limit: 7 orbitals and 6 pairs allow at most 3 pi bonds.
    int double_bonds = orbitals / 2 < pairs ? orbitals / 2 : pairs;
    int extra = 0;
    int best_extra = -1;
    int best_charges = -1;
    bool probed = false;

    // Whenever the localizer is asked, double_bonds + primary + extra equals pairs. A failed exact
    // split moves one pair from primary to extra; when that is used up, or the relaxed question
    // fails, the search goes on with one pi bond fewer.
    while (double_bonds >= 0)
    {
        int primary = pairs - double_bonds - extra;
        // Primary lone pairs cannot exceed what uncharged atoms keep, and the surplus becomes
        // extra. With 6 pairs, 1 pi bond and room for 4, primary 5 is cut to 4 and extra becomes
        // 1.
        if (primary > zero_charge_lonepairs)
        {
            extra = primary - zero_charge_lonepairs;
            primary = zero_charge_lonepairs;
        }
        if (primary < 0)
        {
            extra = 0;
            double_bonds--;
            probed = false;
            continue;
        }
        // An entry with more pi bonds already manages with fewer extra lone pairs, so going on
        // would only give worse placements.
        if (best_extra != -1 && best_extra < extra)
            break;

        localizer.setParameters(double_bonds, primary, extra);
        // The relaxed question ignores how lone pairs are split, so one answer holds for every
        // value of extra at this number of pi bonds. If it fails, no exact split can succeed
        // either.
        if (!probed)
        {
            if (!localizer.localize(true))
            {
                extra = 0;
                double_bonds--;
                continue;
            }
            probed = true;
        }
        if (!localizer.localize(false))
        {
            extra++;
            continue;
        }

        bool octet = localizer.isAllAtomsHaveOctet();
        int charges = localizer.getLocalizationChargesCount();
        // Once a placement with full octets is known, one without them is worth keeping only if it
        // has fewer charges.
        if (!octet && best_charges != -1 && best_charges <= charges)
            break;
        if (octet)
            best_charges = charges;

        best_extra = extra;
        _Pi_System::Localizations& entry = pi.localizations.push();
        entry.double_bonds = double_bonds;
        entry.primary_lonepairs = primary;
        entry.secondary_lonepairs = extra;

        // One pi bond fewer would now add a pair that has to be extra, which the best_extra test
        // would reject anyway.
        if (primary == zero_charge_lonepairs)
            break;
        extra = 0;
        double_bonds--;
        probed = false;
    }
}

// ---- checking an embedding ----

bool MoleculePiSystemsMatcher::checkEmbedding(QueryMolecule& query, const int* mapping)
{
    // Clears only the flags. Constraints from the previous embedding stay in a localizer until its
    // pi-system is touched again and unfixAll() runs.
    for (int i = 0; i < _pi_systems.size(); i++)
        _pi_systems[i].mapped = false;

    // Has to come before the fixing steps: it creates the localizers they use, and its unfixAll()
    // would wipe out constraints set earlier.
    _markMappedPiSystems(query, mapping);
    if (!_fixBonds(query, mapping))
        return false;
    if (!_fixAtoms(query, mapping))
        return false;
    return _findMatching();
}

void MoleculePiSystemsMatcher::_markMappedPiSystems(QueryMolecule& query, const int* mapping)
{
    for (int i = query.vertexBegin(); i != query.vertexEnd(); i = query.vertexNext(i))
    {
        int target_atom = mapping[i];
        if (target_atom < 0)
            continue;
        int number = _atom_pi_system[target_atom];
        if (number == MARK_NONE)
            continue;

        _Pi_System& pi = _pi_systems[number];
        if (!pi.initialized)
            _extractPiSystem(number);
        // Done once per embedding, at the first query atom that lands in the pi-system.
        if (!pi.mapped)
        {
            pi.mapped = true;
            pi.localizer->unfixAll();
        }
    }
}

bool MoleculePiSystemsMatcher::_fixBonds(QueryMolecule& query, const int* mapping)
{
    for (int e = query.edgeBegin(); e != query.edgeEnd(); e = query.edgeNext(e))
    {
        const Edge& edge = query.getEdge(e);
        int beg = mapping[edge.beg];
        int end = mapping[edge.end];
        if (beg < 0 || end < 0)
            continue;
        int target_bond = _target.findEdgeIndex(beg, end);
        if (target_bond < 0)
            continue;
        int number = _atom_pi_system[beg];
        // A bond that leaves the pi-system keeps its order in every placement, so there is nothing
        // to fix.
        if (number == MARK_NONE || number != _atom_pi_system[end])
            continue;

        _Pi_System& pi = _pi_systems[number];
        if (!pi.initialized)
            throw Error("pi-system must be initialized here");

        // Topology comes from the target, because a ring bond may lie in an open chain of the
        // extracted fragment. Order and topology are tested as a pair, so a query bond that is
        // double only in rings does not count as double on a chain bond.
        int topology = _target.getBondTopology(target_bond);
        const QueryMolecule::Bond& bond = query.getBond(e);
        bool single = bond.possibleValuePair(QueryMolecule::BOND_ORDER, 1, QueryMolecule::BOND_TOPOLOGY, topology);
        bool twofold = bond.possibleValuePair(QueryMolecule::BOND_ORDER, 2, QueryMolecule::BOND_TOPOLOGY, topology);
        bool triple = bond.possibleValuePair(QueryMolecule::BOND_ORDER, 3, QueryMolecule::BOND_TOPOLOGY, topology);

        if (!single && !twofold && !triple)
            return false;
        // A query bond that accepts all three orders puts no limit on the placement.
        if (single && twofold && triple)
            continue;

        int pi_bond = pi.molecule().findEdgeIndex(pi.target_to_pi[beg], pi.target_to_pi[end]);
        bool fixed;
        if (single && twofold)
            fixed = pi.localizer->fixBondSingleDouble(pi_bond);
        else if (single && triple)
            throw Error("Unsupported bond order specified (can be single or triple)");
        else if (twofold && triple)
            throw Error("Unsupported bond order specified (can be double or triple)");
        else
            fixed = pi.localizer->fixBond(pi_bond, single ? 1 : (twofold ? 2 : 3));
        if (!fixed)
            return false;
    }
    return true;
}

bool MoleculePiSystemsMatcher::_fixAtoms(QueryMolecule& query, const int* mapping)
{
    for (int i = query.vertexBegin(); i != query.vertexEnd(); i = query.vertexNext(i))
    {
        int target_atom = mapping[i];
        if (target_atom < 0)
            continue;
        int number = _atom_pi_system[target_atom];
        if (number == MARK_NONE)
            continue;

        _Pi_System& pi = _pi_systems[number];
        int atom = pi.target_to_pi[target_atom];
        const QueryMolecule::Atom& query_atom = query.getAtom(i);

        int charge = query.getAtomCharge(i);
        // -100 is taken as no single charge given. That is fine for an atom without a charge
        // constraint, but a constraint that cannot be reduced to one value cannot be passed to the
        // localizer.
        if (charge != -100)
        {
            if (!pi.localizer->fixAtomCharge(atom, charge))
                return false;
        }
        else if (query_atom.hasConstraint(QueryMolecule::ATOM_CHARGE))
            throw Error("Unsupported atom charge specified");

        int valence = query.getExplicitValence(i);
        if (valence != -1)
        {
            if (!pi.localizer->fixAtomConnectivity(atom, valence))
                return false;
        }
        else if (query_atom.hasConstraint(QueryMolecule::ATOM_VALENCE))
            throw Error("Unsupported atom charge specified");
    }
    return true;
}

// Pi-systems share no atoms, so each is solved on its own, and one failure rejects the embedding.
// If no pi-system was touched the result is true; a touched one with an empty list gives false.
bool MoleculePiSystemsMatcher::_findMatching()
{
    for (int i = 0; i < _pi_systems.size(); i++)
    {
        _Pi_System& pi = _pi_systems[i];
        if (!pi.initialized || !pi.mapped)
            continue;

        bool found = false;
        // Stops at the first entry that fits, which leaves that solution in the localizer for
        // copyLocalization to write.
        for (int k = 0; k < pi.localizations.size() && !found; k++)
        {
            const _Pi_System::Localizations& entry = pi.localizations[k];
            pi.localizer->setParameters(entry.double_bonds, entry.primary_lonepairs, entry.secondary_lonepairs);
            found = pi.localizer->localize(false);
        }
        if (!found)
            return false;
    }
    return true;
}

// The molecule must use the target's atom numbering, since pi_to_target holds target indices.
// Records that were never extracted have no localizer and are skipped.
void MoleculePiSystemsMatcher::copyLocalization(Molecule& molecule)
{
    for (int i = 0; i < _pi_systems.size(); i++)
    {
        _Pi_System& pi = _pi_systems[i];
        if (pi.initialized)
            pi.localizer->copyBondsAndCharges(molecule, pi.pi_to_target);
    }
}

} // namespace tarvic
