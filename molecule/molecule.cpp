// Molecule: atom records, bond orders, the special atoms, the editing
// operations and exactly which cached values each edit forgets. The
// derivation of the cached values is in molecule_valence.cpp.
#include "molecule/molecule.h"

#include <cmath>
#include <cstring>

#include "base/reusable_variables_pool.h"
#include "graph/graph.h"
#include "io/output.h"
#include "math/vec3f.h"
#include "molecule/element.h"
#include "molecule/molecule_arom.h"
#include "molecule/molecule_dearomatizer.h"

namespace tarvic
{

// -1 stands for "not set"; the getters of name and class test for a negative index before they
// look into their pools.
Molecule::_TemplateOccurrence::_TemplateOccurrence() : nameIndex(-1), classIndex(-1), seqid(-1), displayOption(-1)
{
}

Molecule::Molecule() : _kekuleRevision(-1), _aromatized(false), _ignoreBadValence(false)
{
}

Molecule::~Molecule()
{
}

void Molecule::clear()
{
    BaseMolecule::clear();
    // The atom records hold indices into the label and template pools, so the pools and the
    // records have to be emptied together.
    _pseudoAtomValues.clear();
    _atoms.clear();
    _bondOrders.clear();
    _connectivity.clear();
    _aromaticity.clear();
    _implicitH.clear();
    _totalH.clear();
    _valence.clear();
    _radicals.clear();
    _templateOccurrences.clear();
    _templateNames.clear();
    _templateClasses.clear();
    _aromatized = false;
    _ignoreBadValence = false;
    updateEditRevision();
}

Molecule& Molecule::asMolecule()
{
    return *this;
}

// The new object is on the heap and belongs to the caller.
BaseMolecule* Molecule::neu()
{
    return new Molecule();
}

// The caches may be shorter than the atom table. An index past the end reads as -1, the same "not
// known" that a forgotten entry holds.
int Molecule::_cacheRead(const Array<int>& cache, int idx)
{
    return idx < cache.size() ? cache[idx] : -1;
}

// Entries skipped by the growth are filled with -1 so that they do not pass for known values:
// writing 2 at index 5 of an empty cache gives five times -1 and then 2.
void Molecule::_cacheWrite(Array<int>& cache, int idx, int value)
{
    cache.expandFill(idx + 1, -1);
    cache[idx] = value;
}

// An index past the end is already unknown, so the cache is not grown for it.
void Molecule::_cacheForget(Array<int>& cache, int idx)
{
    if (idx < cache.size())
        cache[idx] = -1;
}

// Checks the index before a setter grows any cache for it.
Molecule::_Atom& Molecule::_atom(int idx)
{
    return _atoms[idx];
}

// ---- atoms and bonds ----

int Molecule::addAtom(int number)
{
    int idx = _addBaseAtom();
    // The record must exist before resetAtom() writes to it; the index is chosen by the base
    // class.
    _atoms.expand(idx + 1);
    resetAtom(idx, number);
    return idx;
}

// Turns the slot into a plain atom of the given element: charge, isotope, r-site bits and the
// "given" flags all become zero, and cached values are forgotten. The bonds of the atom stay. The
// memset requires _Atom to remain plain data.
int Molecule::resetAtom(int idx, int number)
{
    updateEditRevision();
    _Atom& atom = _atoms[idx];
    memset(&atom, 0, sizeof(_Atom));
    atom.number = number;
    _validateVertexConnectivity(idx, false);
    return idx;
}

// Both ends lose their cached values, including a hydrogen count or valence that was given
// explicitly. A caller that wants to keep given values has to set them after the last bond, or use
// addBond_Silent().
int Molecule::addBond(int beg, int end, int order)
{
    int idx = addBond_Silent(beg, end, order);
    _validateVertexConnectivity(beg, false);
    _validateVertexConnectivity(end, false);
    return idx;
}

// Leaves the cached values of both end atoms alone. Aromaticity is still dropped for the whole
// molecule, because one new bond can close a ring and affect bonds far from it.
int Molecule::addBond_Silent(int beg, int end, int order)
{
    updateEditRevision();
    int idx = _addBaseBond(beg, end);
    _bondOrders.expand(idx + 1);
    _bondOrders[idx] = order;
    _aromaticity.clear();
    _aromatized = false;
    return idx;
}

// ---- cache invalidation ----

void Molecule::_invalidateVertexCache(int idx)
{
    // Values given by the caller survive here, unlike in _validateVertexConnectivity().
    // Connectivity is kept too, as this serves edits that leave the bonds alone. The total
    // hydrogen count has no given form and is always dropped.
    if (!_atoms[idx].valenceGiven)
        _cacheForget(_valence, idx);
    if (!_atoms[idx].implicitHGiven)
        _cacheForget(_implicitH, idx);
    _cacheForget(_totalH, idx);
}

// Called around a bond edit. With validate set, the values are derived now, from the bonds as they
// still are, so that they outlive the edit; otherwise they are forgotten together with their
// "given" flags.
void Molecule::_validateVertexConnectivity(int idx, bool validate)
{
    if (validate)
    {
        getAtomConnectivity_noImplH(idx);
        // The variants that do not throw are used so that an atom whose values cannot be derived
        // does not stop the edit.
        getImplicitH_NoThrow(idx, -1);
        getAtomValence_NoThrow(idx, -1);
    }
    else
    {
        _cacheForget(_connectivity, idx);
        if (idx < _implicitH.size())
        {
            _implicitH[idx] = -1;
            // The flag goes with the value; otherwise a count derived later would be taken for one
            // given by the caller.
            _atoms[idx].implicitHGiven = false;
        }
        _cacheForget(_totalH, idx);
        if (idx < _valence.size())
        {
            _valence[idx] = -1;
            _atoms[idx].valenceGiven = false;
        }
        _cacheForget(_radicals, idx);
    }
    updateEditRevision();
}

// ---- property setters ----

void Molecule::setAtomCharge(int idx, int charge)
{
    _atoms[idx].charge = charge;
    _cacheForget(_implicitH, idx);
    _cacheForget(_totalH, idx);
    _cacheForget(_radicals, idx);
    updateEditRevision();
}

// Changes the charge alone: the cached hydrogen counts and the radical stay as they were, where
// setAtomCharge() forgets them.
void Molecule::setAtomCharge_Silent(int idx, int charge)
{
    _atoms[idx].charge = charge;
    updateEditRevision();
}

void Molecule::setAtomIsotope(int idx, int isotope)
{
    _atoms[idx].isotope = isotope;
    updateEditRevision();
}

void Molecule::setAtomRadical(int idx, int radical)
{
    _atom(idx);
    _cacheWrite(_radicals, idx, radical);
    // Hydrogens and valence were derived with the old radical, so they go unless they were given.
    // The radical just written is not touched by this call.
    _invalidateVertexCache(idx);
    updateEditRevision();
}

void Molecule::setExplicitValence(int idx, int valence)
{
    _Atom& atom = _atoms[idx];
    _cacheWrite(_valence, idx, valence);
    // The flag has to be set before _invalidateVertexCache(), which would otherwise forget the
    // valence written one line above.
    atom.valenceGiven = true;
    _invalidateVertexCache(idx);
    updateEditRevision();
}

void Molecule::resetExplicitValence(int idx)
{
    _Atom& atom = _atoms[idx];
    _cacheForget(_valence, idx);
    atom.valenceGiven = false;
    _invalidateVertexCache(idx);
    updateEditRevision();
}

// Stores a derived value, not a given one: the flag stays as it is, so without an earlier explicit
// valence the next invalidation forgets it. Hydrogen counts are not derived again.
void Molecule::setValence(int idx, int valence)
{
    _atom(idx);
    _cacheWrite(_valence, idx, valence);
    updateEditRevision();
}

void Molecule::setImplicitH(int idx, int count)
{
    _Atom& atom = _atoms[idx];
    _cacheWrite(_implicitH, idx, count);
    // As with the explicit valence, the flag comes first so that the invalidation spares the
    // count. The total count, and a valence that was not given, are derived again.
    atom.implicitHGiven = true;
    _invalidateVertexCache(idx);
    updateEditRevision();
}

void Molecule::resetImplicitH(int idx)
{
    _Atom& atom = _atoms[idx];
    _cacheForget(_implicitH, idx);
    atom.implicitHGiven = false;
    _invalidateVertexCache(idx);
    updateEditRevision();
}

// Order 4 is aromatic. keep_connectivity serves the change between an aromatic bond and its single
// or double form, where the hydrogens and valence of the atoms must not change; for other changes
// it is refused before anything is altered.
void Molecule::setBondOrder(int idx, int order, bool keep_connectivity)
{
    int old_order = _bondOrders[idx];
    bool aromatic_change = (old_order == 4 || order == 4);

    if (keep_connectivity && !aromatic_change)
        throw Error("setBondOrder(): keep_connectivity must be used only with aromatic bonds");

    const Edge& edge = getEdge(idx);
    // Must come before the new order is stored. With keep_connectivity the values are derived from
    // the old orders: a ring carbon with one single and one double ring bond has one hydrogen
    // cached before its first bond turns aromatic, and keeps it.
    _validateVertexConnectivity(edge.beg, keep_connectivity);
    _validateVertexConnectivity(edge.end, keep_connectivity);

    if (aromatic_change)
        _aromaticity.clear();

    _bondOrders[idx] = order;
    // Only a double bond can carry a cis-trans parity, so each other order erases it.
    if (order != 2)
        cis_trans.setParity(idx, 0);

    // Dropped for every change of order; aromatize() therefore sets the flag after its work.
    _aromatized = false;
    updateEditRevision();
}

// Stores the order and nothing more: cached atom values, aromaticity, the cis-trans parity and the
// aromatized flag stay as they were. The caller answers for their agreement with the new order.
void Molecule::setBondOrder_Silent(int idx, int order)
{
    _bondOrders[idx] = order;
    updateEditRevision();
}

void Molecule::setPseudoAtom(int idx, const char* text)
{
    _Atom& atom = _atoms[idx];
    atom.number = ELEM_PSEUDO;
    // The text is added to the pool and the atom refers to it by index; a second call adds another
    // entry and moves the index.
    atom.pseudoLabelIndex = _pseudoAtomValues.add(text);
    updateEditRevision();
}

void Molecule::setTemplateAtom(int idx, const char* name)
{
    _Atom& atom = _atoms[idx];
    atom.number = ELEM_TEMPLATE;
    // Each call makes a new occurrence, so a seqid or display option set before is not carried
    // over. The reference is taken after add(), once the entry exists.
    atom.templateIndex = _templateOccurrences.add();
    _TemplateOccurrence& occurrence = _templateOccurrences.at(atom.templateIndex);
    occurrence.nameIndex = _templateNames.add(name);
    occurrence.seqid = -1;
    occurrence.displayOption = -1;
    updateEditRevision();
}

// templateIndex has a meaning only for template atoms, so the kind is tested before the index is
// used. The operation name goes into the error text, which then names the setter or getter that
// was called.
Molecule::_TemplateOccurrence& Molecule::_templateOccurrence(int idx, const char* operation)
{
    if (_atoms[idx].number != ELEM_TEMPLATE)
        throw Error("%s(): atom #%d is not a template atom", operation, idx);
    return _templateOccurrences.at(_atoms[idx].templateIndex);
}

void Molecule::setTemplateAtomName(int idx, const char* name)
{
    _TemplateOccurrence& occurrence = _templateOccurrence(idx, "setTemplateAtomName");
    occurrence.nameIndex = _templateNames.add(name);
    updateEditRevision();
}

void Molecule::setTemplateAtomClass(int idx, const char* text)
{
    _TemplateOccurrence& occurrence = _templateOccurrence(idx, "setTemplateAtomClass");
    occurrence.classIndex = _templateClasses.add(text);
    updateEditRevision();
}

void Molecule::setTemplateAtomSeqid(int idx, int seqid)
{
    _templateOccurrence(idx, "setTemplateAtomSeqid").seqid = seqid;
    updateEditRevision();
}

void Molecule::setTemplateAtomDisplayOption(int idx, int option)
{
    _templateOccurrence(idx, "setTemplateAtomDisplayOption").displayOption = option;
    updateEditRevision();
}

void Molecule::_requireRSite(int idx, const char* operation)
{
    if (_atoms[idx].number != ELEM_RSITE)
        throw Error("%s(): atom #%d is not an r-site", operation, idx);
}

// Replaces the whole set of allowed groups, whereas allowRGroupOnRSite() adds one group to it.
void Molecule::setRSiteBits(int idx, int bits)
{
    _requireRSite(idx, "setRSiteBits");
    _atoms[idx].rSiteBits = bits;
    updateEditRevision();
}

void Molecule::allowRGroupOnRSite(int idx, int rgroup)
{
    _requireRSite(idx, "allowRGroupOnRSite");
    if (rgroup < 1 || rgroup > 32)
        throw Error("allowRGroupOnRSite(): rgroup number %d is invalid", rgroup);
    // Group n is bit n - 1: group 3 added to bits 1 gives 1 | 4 = 5. The shift is unsigned because
    // group 32 uses the top bit, which a signed 1 could not reach without overflow.
    _atoms[idx].rSiteBits = (int)((unsigned int)_atoms[idx].rSiteBits | (1u << (rgroup - 1)));
    updateEditRevision();
}

void Molecule::setIgnoreBadValenceFlag(bool flag)
{
    _ignoreBadValence = flag;
}

bool Molecule::getIgnoreBadValenceFlag() const
{
    return _ignoreBadValence;
}

void Molecule::invalidateHCounters()
{
    _implicitH.clear();
    _totalH.clear();
    _connectivity.clear();
}

void Molecule::saveBondOrders(Molecule& mol, Array<int>& orders)
{
    orders.copy(mol._bondOrders);
}

// The array is indexed by bond, so it must have been saved from a molecule with the same bond
// indices. Only the orders are replaced; cached atom values and the aromatized flag are not
// touched.
void Molecule::loadBondOrders(Molecule& mol, Array<int>& orders)
{
    mol._bondOrders.copy(orders);
    mol.updateEditRevision();
}

// The molecule counts as aromatized afterwards even when no ring qualified.
bool Molecule::aromatize(const AromaticityOptions& options)
{
    updateEditRevision();
    bool result = MoleculeAromatizer::aromatizeBonds(*this, options);
    _aromatized = true;
    return result;
}

bool Molecule::dearomatize(const AromaticityOptions& options)
{
    updateEditRevision();
    return MoleculeDearomatizer::dearomatizeMolecule(*this, options);
}

bool Molecule::restoreAromaticHydrogens(bool unambiguous_only)
{
    return MoleculeDearomatizer::restoreHydrogens(*this, unambiguous_only);
}

bool Molecule::isAromatized() const
{
    return _aromatized;
}

// ---- simple answers of the molecule interface ----

int Molecule::getAtomNumber(int idx)
{
    return _atoms[idx].number;
}

int Molecule::getAtomCharge(int idx)
{
    return _atoms[idx].charge;
}

int Molecule::getAtomIsotope(int idx)
{
    return _atoms[idx].isotope;
}

// Neighbours that are hydrogen atoms do not count: a methyl carbon drawn with its three hydrogens
// has one substituent.
int Molecule::getAtomSubstCount(int idx)
{
    const Vertex& vertex = getVertex(idx);
    int count = 0;
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        if (_atoms[vertex.neiVertex(i)].number != 1)
            count++;
    return count;
}

// Counts bonds, not rings: an atom shared by two fused rings gives 3.
int Molecule::getAtomRingBondsCount(int idx)
{
    const Vertex& vertex = getVertex(idx);
    int count = 0;
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        if (getEdgeTopology(vertex.neiEdge(i)) == 1)
            count++;
    return count;
}

// A concrete molecule has one hydrogen count for each atom, so the maximum and the minimum are
// both the total.
int Molecule::getAtomMaxH(int idx)
{
    return getAtomTotalH(idx);
}

int Molecule::getAtomMinH(int idx)
{
    return getAtomTotalH(idx);
}

bool Molecule::isPseudoAtom(int idx)
{
    return _atoms[idx].number == ELEM_PSEUDO;
}

const char* Molecule::getPseudoAtom(int idx)
{
    const _Atom& atom = _atoms[idx];
    if (atom.number != ELEM_PSEUDO)
        throw Error("getPseudoAtom(): atom #%d is not a pseudoatom", idx);
    const char* text = _pseudoAtomValues.at(atom.pseudoLabelIndex);
    if (text == nullptr)
        throw Error("pseudoatom string is zero");
    return text;
}

bool Molecule::isTemplateAtom(int idx)
{
    return _atoms[idx].number == ELEM_TEMPLATE;
}

const char* Molecule::getTemplateAtom(int idx)
{
    const _Atom& atom = _atoms[idx];
    if (atom.number != ELEM_TEMPLATE)
        throw Error("getTemplateAtom(): atom #%d is not a template atom", idx);
    const _TemplateOccurrence& occurrence = _templateOccurrences.at(atom.templateIndex);
    const char* text = occurrence.nameIndex < 0 ? nullptr : _templateNames.at(occurrence.nameIndex);
    if (text == nullptr)
        throw Error("template atom string is zero");
    return text;
}

int Molecule::getTemplateAtomSeqid(int idx)
{
    return _templateOccurrence(idx, "getTemplateAtomSeqid").seqid;
}

// Null while no class was set.
const char* Molecule::getTemplateAtomClass(int idx)
{
    const _TemplateOccurrence& occurrence = _templateOccurrence(idx, "getTemplateAtomClass");
    return occurrence.classIndex < 0 ? nullptr : _templateClasses.at(occurrence.classIndex);
}

int Molecule::getTemplateAtomDisplayOption(int idx)
{
    return _templateOccurrence(idx, "getTemplateAtomDisplayOption").displayOption;
}

bool Molecule::isRSite(int idx)
{
    return _atoms[idx].number == ELEM_RSITE;
}

unsigned int Molecule::getRSiteBits(int idx)
{
    _requireRSite(idx, "getRSiteBits");
    return (unsigned int)_atoms[idx].rSiteBits;
}

// Aromatic bonds count as unsaturated, since their order is 4. An atom without bonds is saturated.
bool Molecule::isSaturatedAtom(int idx)
{
    const Vertex& vertex = getVertex(idx);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        if (_bondOrders[vertex.neiEdge(i)] != 1)
            return false;
    return true;
}

int Molecule::getBondOrder(int idx)
{
    return _bondOrders[idx];
}

int Molecule::getBondTopology(int idx)
{
    return getEdgeTopology(idx);
}

// An empty list gives false.
bool Molecule::atomNumberBelongs(int idx, const int* numbers, int count)
{
    int number = _atoms[idx].number;
    for (int i = 0; i < count; i++)
        if (numbers[i] == number)
            return true;
    return false;
}

// In a concrete molecule each atom has exactly one value, so "possible" in this group of methods
// means equal.
bool Molecule::possibleAtomNumber(int idx, int number)
{
    return _atoms[idx].number == number;
}

bool Molecule::possibleAtomNumberAndCharge(int idx, int number, int charge)
{
    return _atoms[idx].number == number && _atoms[idx].charge == charge;
}

bool Molecule::possibleAtomNumberAndIsotope(int idx, int number, int isotope)
{
    return _atoms[idx].number == number && _atoms[idx].isotope == isotope;
}

bool Molecule::possibleAtomIsotope(int idx, int isotope)
{
    return _atoms[idx].isotope == isotope;
}

bool Molecule::possibleAtomCharge(int idx, int charge)
{
    return _atoms[idx].charge == charge;
}

bool Molecule::possibleBondOrder(int idx, int order)
{
    return _bondOrders[idx] == order;
}

// exists() is asked first, so the parity is read only when there is cis-trans data at all.
bool Molecule::bondStereoCare(int idx)
{
    return cis_trans.exists() && cis_trans.getParity(idx) != 0;
}

// ---- texts ----

void Molecule::getAtomDescription(int idx, Array<char>& description)
{
    const _Atom& atom = _atoms[idx];
    ArrayOutput output(description);

    if (atom.isotope != 0)
        output.printf("%d", atom.isotope);

    if (isPseudoAtom(idx))
        output.writeString(getPseudoAtom(idx));
    else if (isTemplateAtom(idx))
        output.writeString(getTemplateAtom(idx));
    else
        output.writeString(Element::toString(atom.number));

    // A single charge is written as a bare sign and larger ones with their number: carbon with
    // isotope 13 and charge 2 reads "13C+2", with charge -1 "13C-".
    if (atom.charge == -1)
        output.writeChar('-');
    else if (atom.charge == 1)
        output.writeChar('+');
    else if (atom.charge > 0)
        output.printf("+%d", atom.charge);
    else if (atom.charge < 0)
        output.printf("-%d", -atom.charge);
    // Ends the text so that the array can be used as a C string; its size includes this zero.
    output.writeChar(0);
}

void Molecule::getBondDescription(int idx, Array<char>& description)
{
    static const char* const names[] = {"single", "double", "triple", "aromatic"};
    ArrayOutput output(description);
    int order = _bondOrders[idx];

    // An order outside 1 to 4 leaves an empty text.
    if (order >= 1 && order <= 4)
        output.writeString(names[order - 1]);
    output.writeChar(0);
}

// ---- structural edits ----

void Molecule::_mergeWithSubmolecule(BaseMolecule& mol, const Array<int>& vertices, const Array<int>* edges, const Array<int>& mapping,
                                     int skip_flags)
{
    (void)skip_flags;
    // The atoms and bonds already exist in this molecule when this runs; what is filled in here is
    // the data that Molecule keeps beside the graph. mapping turns a source atom index into the
    // index here.
    Molecule& source = mol.asMolecule();
    _ignoreBadValence = source._ignoreBadValence;

    for (int i = 0; i < vertices.size(); i++)
    {
        int v = vertices[i];
        int t = mapping[v];

        _atoms.expand(t + 1);
        _atoms[t] = source._atoms[v];

        // The copied record still has indices into the pools of the source. Setting the label
        // again puts the text into the pools of this molecule and corrects the index.
        if (source.isPseudoAtom(v))
            setPseudoAtom(t, source.getPseudoAtom(v));
        if (source.isTemplateAtom(v))
        {
            setTemplateAtom(t, source.getTemplateAtom(v));
            // The class is optional and null when it was never set, so it is passed on only when
            // there is one.
            const char* template_class = source.getTemplateAtomClass(v);
            if (template_class != nullptr)
                setTemplateAtomClass(t, template_class);
            setTemplateAtomSeqid(t, source.getTemplateAtomSeqid(v));
        }

        // A cached value describes the atom's bonds; it is carried over only
        // when the copy keeps all of them. An atom that loses bonds in the
        // copy also loses its given hydrogen count and valence, as after an
        // edit of its bonds: its values are derived again, and a flag kept
        // without its value would make them unreadable (an aromatic nitrogen
        // cannot derive its count).
        bool same_degree = getVertex(t).degree() == source.getVertex(v).degree();
        if (!same_degree)
        {
            _atoms[t].implicitHGiven = false;
            _atoms[t].valenceGiven = false;
        }
        Array<int>* caches[] = {&_connectivity, &_valence, &_implicitH, &_radicals};
        const Array<int>* source_caches[] = {&source._connectivity, &source._valence, &source._implicitH, &source._radicals};
        for (int k = 0; k < 4; k++)
        {
            // A source cache that ends before this atom knows nothing about it.
            if (v >= source_caches[k]->size())
                continue;
            // Grown even when the degree differs, so that the new entry reads as "not known".
            caches[k]->expandFill(t + 1, -1);
            if (same_degree)
                (*caches[k])[t] = (*source_caches[k])[v];
        }
    }

    // Without a list, every source bond with both ends copied is taken over and the others are
    // passed by. In a list, a bond whose end was not copied is an error.
    if (edges == nullptr)
    {
        for (int e = source.edgeBegin(); e != source.edgeEnd(); e = source.edgeNext(e))
        {
            const Edge& edge = source.getEdge(e);
            int beg = mapping[edge.beg];
            int end = mapping[edge.end];
            if (beg < 0 || end < 0)
                continue;
            // The bond may have another index here than in the source, so it is looked up by its
            // mapped ends.
            int idx = findEdgeIndex(beg, end);
            _bondOrders.expand(idx + 1);
            _bondOrders[idx] = source._bondOrders[e];
        }
    }
    else
    {
        for (int i = 0; i < edges->size(); i++)
        {
            int e = edges->at(i);
            const Edge& edge = source.getEdge(e);
            int beg = mapping[edge.beg];
            int end = mapping[edge.end];
            if (beg < 0 || end < 0)
                throw Error("_mergeWithSubmolecule: internal");
            int idx = findEdgeIndex(beg, end);
            _bondOrders.expand(idx + 1);
            _bondOrders[idx] = source._bondOrders[e];
        }
    }

    _aromaticity.clear();
}

// The order is read from the bond between atom_parent and atom_from, so that bond must still exist
// at the call. It is not removed here, and addBond() resets the cached values of both ends of the
// new one.
void Molecule::_flipBond(int atom_parent, int atom_from, int atom_to)
{
    int order = getBondOrder(findEdgeIndex(atom_parent, atom_from));
    addBond(atom_parent, atom_to, order);
    updateEditRevision();
}

// Works on the bonds as they are before the atoms vanish. Each neighbour that stays gets hydrogens
// in place of the bond it loses, so its valence remains filled. A negative mapping marks a
// neighbour that is removed as well and needs no such care.
void Molecule::_removeAtoms(const Array<int>& indices, const int* mapping)
{
    for (int i = 0; i < indices.size(); i++)
    {
        int idx = indices[i];
        const Vertex& vertex = getVertex(idx);

        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int nei = vertex.neiVertex(j);
            if (mapping[nei] < 0)
                continue;
            int order = _bondOrders[vertex.neiEdge(j)];
            // An aromatic bond has no whole order to convert into hydrogens; the counts are then
            // marked unknown instead.
            bool plain = (order >= 1 && order <= 3);

            // The count must describe the neighbour before the removal.
            if (!isRSite(nei) && !isPseudoAtom(nei) && !isTemplateAtom(nei) && _cacheRead(_implicitH, nei) < 0)
                getImplicitH_NoThrow(nei, -1);

            // Taking the oxygen off ethanol turns the count of its carbon from 2 into 2 + 1 = 3
            // and the connectivity from 2 into 2 - 1 = 1. A doubly bonded oxygen would add two
            // hydrogens.
            int h = _cacheRead(_implicitH, nei);
            if (h >= 0)
                _implicitH[nei] = plain ? h + order : -1;

            int conn = _cacheRead(_connectivity, nei);
            if (conn >= 0)
                _connectivity[nei] = plain ? conn - order : -1;
        }
        _validateVertexConnectivity(idx, false);
    }
    updateEditRevision();
}

void Molecule::unfoldHydrogens(Array<int>* markers, int max_h_per_atom, bool impl_h_no_throw)
{
    POOLED_LOCAL(Array<int>, imp_h_count);
    int n_vertices = vertexEnd();

    imp_h_count.clear_resize(n_vertices);
    imp_h_count.zerofill();

    // All counts are read before the first hydrogen is added, because addBond() forgets them. It
    // also means that an atom whose count makes getImplicitH() throw stops the call while the
    // molecule is unchanged.
    for (int i = vertexBegin(); i != vertexEnd(); i = vertexNext(i))
    {
        // These atoms keep the count 0 from the zerofill and get no hydrogens.
        if (isPseudoAtom(i) || isRSite(i) || isTemplateAtom(i))
            continue;
        imp_h_count[i] = impl_h_no_throw ? getImplicitH_NoThrow(i, 0) : getImplicitH(i);
    }

    if (markers != nullptr)
    {
        markers->clear_resize(n_vertices);
        markers->zerofill();
    }

    // The loop ends at the old vertexEnd(), so hydrogens appended behind it are not visited. One
    // that took an index below it would find the count 0 there and be skipped.
    for (int v = vertexBegin(); v < n_vertices; v = vertexNext(v))
    {
        int count = imp_h_count[v];
        if (count <= 0)
            continue;
        // -1 means no limit. With 3 implicit hydrogens, a limit of 1 adds 1 and a limit of 5 adds
        // 3.
        int to_add = (max_h_per_atom != -1 && max_h_per_atom <= count) ? max_h_per_atom : count;

        for (int k = 0; k < to_add; k++)
        {
            int h = addAtom(1);
            addBond(v, h, 1);
            if (markers != nullptr)
            {
                markers->expandFill(h + 1, 0);
                (*markers)[h] = 1;
            }
            // The stereo data and the groups learn of each hydrogen as soon as its bond exists, so
            // that they can refer to the new atom.
            stereocenters.registerUnfoldedHydrogen(v, h);
            cis_trans.registerUnfoldedHydrogen(v, h);
            allene_stereo.registerUnfoldedHydrogen(v, h);
            sgroups.registerUnfoldedHydrogen(v, h);
        }

        // What is left after unfolding is written last, since both addBond() and this reset would
        // wipe it: 3 hydrogens with 1 unfolded leave 2.
        _validateVertexConnectivity(v, false);
        _cacheWrite(_implicitH, v, count - to_add);
    }

    updateEditRevision();
}

// ---- comparison and geometry ----

namespace
{

// The side that alone has the flag compares higher; two equal flags decide nothing.
int compareFlags(bool first, bool second)
{
    if (first && !second)
        return 1;
    if (second && !first)
        return -1;
    return 0;
}

// Compares instead of subtracting, so large values of opposite sign cannot overflow.
int compareValues(int first, int second)
{
    if (first > second)
        return 1;
    if (first < second)
        return -1;
    return 0;
}

} // namespace

// Gives an order, not just equality: 0 means the atoms match, and the first difference decides.
// Both graphs must be molecules, as they are cast without a check.
int Molecule::matchAtomsCmp(Graph& g1, Graph& g2, int idx1, int idx2, void* userdata)
{
    (void)userdata;
    Molecule& m1 = static_cast<BaseMolecule&>(g1).asMolecule();
    Molecule& m2 = static_cast<BaseMolecule&>(g2).asMolecule();
    int res;

    // The kinds are settled first. Past these tests both atoms are of the same kind, so the label
    // comparisons below find a label on either side.
    if ((res = compareFlags(m1.isPseudoAtom(idx1), m2.isPseudoAtom(idx2))) != 0)
        return res;
    if ((res = compareFlags(m1.isTemplateAtom(idx1), m2.isTemplateAtom(idx2))) != 0)
        return res;
    if ((res = compareFlags(m1.isRSite(idx1), m2.isRSite(idx2))) != 0)
        return res;
    if ((res = compareFlags(m1.isAtomHighlighted(idx1), m2.isAtomHighlighted(idx2))) != 0)
        return res;

    // Without attachment points on either side both lists are empty.
    if (m1.attachmentPointCount() > 0 || m2.attachmentPointCount() > 0)
    {
        POOLED_LOCAL(Array<int>, ap1);
        POOLED_LOCAL(Array<int>, ap2);
        m1.getAttachmentIndicesForAtom(idx1, ap1);
        m2.getAttachmentIndicesForAtom(idx2, ap2);
        // Different numbers of attachment points decide at once; the lists are then compared entry
        // by entry.
        if (ap1.size() != ap2.size())
            return ap1.size() - ap2.size();
        for (int i = 0; i < ap1.size(); i++)
            if (ap1[i] != ap2[i])
                return ap1[i] - ap2[i];
    }

    // Set for r-sites, pseudoatoms and template atoms, for which no radical is compared at the
    // end. Isotope and charge are compared for them as for the others.
    bool labelled = false;

    if (m1.isRSite(idx1) && m2.isRSite(idx2))
    {
        // The reversed sign is deliberate: the larger bit set compares lower.
        // The difference is taken wide so that a high bit keeps its sign.
        long long bits1 = m1.getRSiteBits(idx1);
        long long bits2 = m2.getRSiteBits(idx2);
        if (bits1 != bits2)
        {
            // Bits 1 against bits 4 give 3, so the smaller set compares higher. With the top bit
            // alone against 0 the difference is -2147483648, which is held at -2147483647 so that
            // its negative also fits an int.
            long long diff = bits2 - bits1;
            if (diff > 0x7FFFFFFF)
                return 0x7FFFFFFF;
            if (diff < -0x7FFFFFFF)
                return -0x7FFFFFFF;
            return (int)diff;
        }
        labelled = true;
    }

    if (m1.isPseudoAtom(idx1) && m2.isPseudoAtom(idx2))
    {
        if ((res = strcmp(m1.getPseudoAtom(idx1), m2.getPseudoAtom(idx2))) != 0)
            return res;
        labelled = true;
    }
    else if (m1.isTemplateAtom(idx1) && m2.isTemplateAtom(idx2))
    {
        if ((res = strcmp(m1.getTemplateAtom(idx1), m2.getTemplateAtom(idx2))) != 0)
            return res;
        labelled = true;
    }
    else if ((res = compareValues(m1.getAtomNumber(idx1), m2.getAtomNumber(idx2))) != 0)
        return res;

    if ((res = compareValues(m1.getAtomIsotope(idx1), m2.getAtomIsotope(idx2))) != 0)
        return res;
    if ((res = compareValues(m1.getAtomCharge(idx1), m2.getAtomCharge(idx2))) != 0)
        return res;

    if (!labelled)
    {
        // A comparator must not throw; an atom whose radical cannot be
        // derived compares as radical-free.
        res = compareValues(m1.getAtomRadical_NoThrow(idx1, 0), m2.getAtomRadical_NoThrow(idx2, 0));
        if (res != 0)
            return res;
    }
    return 0;
}

bool Molecule::isPossibleFischerProjection(const char* options)
{
    (void)options;
    // The projection is a flat drawing, so missing coordinates or any depth rule it out.
    if (!BaseMolecule::hasCoord(*this) || BaseMolecule::hasZCoord(*this))
        return false;

    // One bond with a stereo direction is enough to refuse: in a Fischer projection the crossing
    // itself carries the stereo information.
    for (int e = edgeBegin(); e != edgeEnd(); e = edgeNext(e))
        if (getBondDirection(e) > 0)
            return false;

    for (int i = vertexBegin(); i != vertexEnd(); i = vertexNext(i))
    {
        const Vertex& vertex = getVertex(i);
        // Only a carbon with four drawn neighbours can be the centre of a cross.
        if (_atoms[i].number != 6 || vertex.degree() != 4)
            continue;

        Vec3f center = getAtomXyz(i);
        Vec3f directions[4];
        int k = 0;
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j), k++)
        {
            directions[k].diff(getAtomXyz(vertex.neiVertex(j)), center);
            directions[k].normalize();
        }

        // Neighbours are paired in the order of the neighbour list, the last with the first. That
        // order does not matter for a cross: right, up, left, down gives four right angles, and
        // right, left, up, down gives 180, 90, 180, 90 degrees.
        int fitting = 0;
        for (k = 0; k < 4; k++)
        {
            float angle;
            // A neighbour lying on the centre has no direction: the pair does
            // not fit.
            if (!Vec3f::angle(directions[k], directions[(k + 1) % 4], angle))
                continue;
            if (std::fabs(angle - 1.5707964f) < 1e-6f || std::fabs(angle - 3.1415927f) < 1e-6f)
                fitting++;
        }
        // One such carbon makes the whole drawing a possible projection.
        if (fitting == 4)
            return true;
    }
    return false;
}

} // namespace tarvic
