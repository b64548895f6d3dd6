#include "formats/canonical_smiles_saver.h"

#include <algorithm>
#include <cstring>

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "io/output.h"
#include "io/scanner.h"
#include "formats/smiles_loader.h"
#include "molecule/dearomatization_matcher.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/dearomatizer.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/molecule_automorphism_search.h"

namespace tarvic
{

namespace
{

const int ELEMENT_CARBON = 6;
const int ATOM_AROMATIC = 1;
const int BOND_SINGLE = 1;
const int BOND_DOUBLE = 2;
const int BOND_AROMATIC = 4;
const int TOPOLOGY_RING = 1;

// The times the atom is listed as an attachment point.
int attachmentListings(const Molecule& mol, int atom)
{
    int count = 0;
    for (int order = 1; order <= mol.attachmentPointCount(); order++)
        for (int i = 0, listed; (listed = mol.getAttachmentPoint(order, i)) >= 0; i++)
            if (listed == atom)
                count++;
    return count;
}

// Whether the reader takes the aromatic atom back as it stands in the
// molecule: written with its aromatic bonds and (as every aromatic atom but
// a plain "c" or "o" is) with its hydrogens in brackets, the element's rule
// for aromatic atoms must give it a valence, and a Kekule form must have room
// for its bonds. An atom whose count is unknown is left to the hydrogen
// check of the save. An atom without a radical whose hydrogens leave its
// Kekule spelling short (a molecule whose bonds changed after its radical was
// found) has no text at all, since a reader finds a radical on it in any
// spelling: the save fails. So does an atom whose valence the molecule
// itself does not find, as the structure check of the searches refuses it.
//
// An atom the reader takes back with another valence than the molecule
// gives it (one a bracket count made the molecule trust, a four-bonded
// neutral nitrogen of a pyridine drawn with a substituent) sets `doubtful`:
// its text reads back as another structure where the model then takes its
// ring otherwise, which only reading it back tells.
bool readsBackAromatic(Molecule& mol, int atom, bool& doubtful)
{
    int number = mol.getAtomNumber(atom), charge = mol.getAtomCharge(atom);
    // An aromatic carbon always has a valence.
    if (number != ELEMENT_CARBON)
        mol.getAtomValence(atom);
    int hyd = mol.getImplicitH_NoThrow(atom, -1);
    if (hyd < 0)
        return true;
    int aromatic_bonds = 0, conn = hyd;
    const Vertex& vertex = mol.getVertex(atom);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int bond = vertex.neiEdge(i);
        int order = mol.getBondOrder(bond);
        if (order == BOND_AROMATIC)
        {
            aromatic_bonds++;
            conn++;
            // The model keeps an aromatic bond outside the rings as it was
            // written, and the rings beside it as they were written too:
            // what it makes of the text's spelling only reading it tells.
            if (mol.getBondTopology(bond) != TOPOLOGY_RING)
                doubtful = true;
        }
        else if (order > 0)
            conn += order;
    }
    // A neutral carbon reaches four in a form; below three it is short. An
    // attachment point holds one of its places as a bond does (a plain "c"
    // takes its hydrogens from its written neighbours, the attachment's
    // ring-closure number among them).
    bool plain_carbon = number == ELEMENT_CARBON && charge == 0;
    if (plain_carbon)
        conn += attachmentListings(mol, atom);
    bool short_of_bonds =
        plain_carbon ? conn < 3 : Molecule::aromaticAtomRadical(number, charge, aromatic_bonds, conn, hyd) > 0;
    if (short_of_bonds && mol.getAtomRadical_NoThrow(atom, 0) == 0)
        throw CanonicalSmilesSaver::Error("aromatic atom #%d has no radical, but its text would read back with one", atom);
    if (plain_carbon && conn <= 3)
    {
        if (mol.isExplicitValenceSet(atom))
            doubtful = true;
        return true;
    }
    // A neutral carbon of four neighbours (hydrogens counted) has no double
    // bond in any Kekule form and brings its ring no electron: the model
    // takes such a ring back aromatic only as the bonds it was given were
    // written.
    if (plain_carbon && hyd + mol.getVertex(atom).degree() + attachmentListings(mol, atom) > 3)
        doubtful = true;
    int valence = Element::calcValenceOfAromaticAtom(number, charge, aromatic_bonds, conn);
    if (valence < 0)
        return false;
    if (mol.isExplicitValenceSet(atom) || mol.getAtomValence(atom) != valence)
        doubtful = true;
    int radical = mol.getAtomRadical_NoThrow(atom, 0);
    return DearomatizationsGroups::targetConnectivity(number, charge, radical, conn, aromatic_bonds) >= conn;
}

// The error a reader raises for an aromatic atom it does not take back.
void throwUnreadableAtom(Molecule& mol, int atom)
{
    int n_arom, min_conn;
    mol.calcAromaticAtomConnectivity(atom, n_arom, min_conn);
    int hyd = mol.getImplicitH_NoThrow(atom, 0);
    if (!mol.isImplicitHSet(atom))
        min_conn += hyd;
    throw Element::Error("can not calculate valence of %s (%d aromatic bonds, min connectivity %d, charge %d)",
                         Element::toString(mol.getAtomNumber(atom)), n_arom, min_conn, mol.getAtomCharge(atom));
}

// Whether the molecule read back (its atoms in the written order) has the
// atoms, hydrogens, charges, radicals and bonds of the molecule written; the
// bonds that the writer wrote Kekule must be aromatic again.
bool sameStructure(Molecule& mol, const Array<int>& ignored, const Array<int>& kekulized, const Array<int>& written,
                   Molecule& back)
{
    if (back.vertexCount() != written.size())
        return false;
    POOLED_LOCAL(Array<int>, position);
    position.clear_resize(mol.vertexEnd());
    position.fffill();
    int index = back.vertexBegin();
    for (int i = 0; i < written.size(); i++, index = back.vertexNext(index))
    {
        int atom = written[i];
        position[atom] = index;
        if (mol.getAtomNumber(atom) != back.getAtomNumber(index) ||
            mol.getAtomCharge(atom) != back.getAtomCharge(index) ||
            mol.getAtomIsotope(atom) != back.getAtomIsotope(index))
            return false;
        if (mol.isPseudoAtom(atom) || mol.isRSite(atom) || mol.isTemplateAtom(atom))
            continue;
        int hydrogens = mol.getImplicitH_NoThrow(atom, -1);
        const Vertex& vertex = mol.getVertex(atom);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            if (ignored[vertex.neiVertex(k)] != 0)
                hydrogens++;
        if (hydrogens != back.getImplicitH_NoThrow(index, -1) ||
            mol.getAtomRadical_NoThrow(atom, 0) != back.getAtomRadical_NoThrow(index, 0))
            return false;
    }
    POOLED_LOCAL(Array<char>, written_kekule);
    written_kekule.clear_resize(mol.edgeEnd());
    written_kekule.zerofill();
    for (int i = 0; i < kekulized.size(); i++)
        written_kekule[kekulized[i]] = 1;
    int bonds = 0;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        if (ignored[edge.beg] != 0 || ignored[edge.end] != 0)
            continue;
        bonds++;
        int other = back.findEdgeIndex(position[edge.beg], position[edge.end]);
        if (other < 0 || back.getBondOrder(other) != (written_kekule[e] != 0 ? BOND_AROMATIC : mol.getBondOrder(e)))
            return false;
    }
    return bonds == back.edgeCount();
}

// An aromatic end atom of a cis-trans double bond that has a single bond to
// another aromatic atom, or -1. The double bond's direction marks may go on
// that bond, and a mark between two aromatic atoms stands in place of the
// bond's own symbol, which a reader takes as an aromatic bond: only reading
// the text back tells whether it reads as the structure.
int aromaticCisTransEnd(Molecule& mol)
{
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        if (mol.cis_trans.getParity(e) == 0)
            continue;
        const Edge& edge = mol.getEdge(e);
        for (int atom : {edge.beg, edge.end})
        {
            if (mol.getAtomAromaticity(atom) != ATOM_AROMATIC)
                continue;
            const Vertex& vertex = mol.getVertex(atom);
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
                if (mol.getBondOrder(vertex.neiEdge(i)) == BOND_SINGLE &&
                    mol.getAtomAromaticity(vertex.neiVertex(i)) == ATOM_AROMATIC)
                    return atom;
        }
    }
    return -1;
}

// The options of a writer that the text read back must be written with too.
void copyTextOptions(const SmilesSaver& from, SmilesSaver& to)
{
    to.ignore_hydrogens = from.ignore_hydrogens;
    to.normalize_group_chirality = from.normalize_group_chirality;
    to.write_extended_block = from.write_extended_block;
    to.detach_rsites = from.detach_rsites;
    to.rsite_as_map_number = from.rsite_as_map_number;
    to.tolerate_unsure_hcount = from.tolerate_unsure_hcount;
}

// Points the writer's ranks at a save's scratch array for the length of
// the save, also when the save fails.
class RanksGuard
{
public:
    RanksGuard(const int*& ranks, const int* value) : _ranks(ranks)
    {
        _ranks = value;
    }
    ~RanksGuard()
    {
        _ranks = nullptr;
    }
    RanksGuard(const RanksGuard&) = delete;
    RanksGuard& operator=(const RanksGuard&) = delete;

private:
    const int*& _ranks;
};

} // namespace

LOCAL_POOL_DEFINE(CanonicalSmilesSaver)

CanonicalSmilesSaver::CanonicalSmilesSaver(Output& output)
    : SmilesSaver(output), find_invalid_stereo(true), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_renumbered_aam),
      LOCAL_POOL_BIND(_aam_map), _aam_counter(0), _reading_back(false)
{
    _aam_map.clear();
    _aam_map.insert(0, 0);
    ignore_hydrogens = true;
    normalize_group_chirality = true;
    tolerate_unsure_hcount = false;
}

CanonicalSmilesSaver::~CanonicalSmilesSaver()
{
}

void CanonicalSmilesSaver::saveMolecule(Molecule& mol_in)
{
    // 1.
    if (mol_in.vertexCount() == 0)
        return;

    // 2.
    POOLED_LOCAL(Molecule, mol);
    if (mol_in.sgroups.isPolimer())
        throw Error("can not canonicalize a polymer");

    // 3. The caller's molecule keeps its restored hydrogens.
    mol_in.restoreAromaticHydrogens(true);
    mol.clone(mol_in, nullptr, nullptr, 0);
    mol.allene_stereo.clear();
    // The text gives a star atom no isotope, so its isotope must not steer
    // the order either: the text read back must rank as this molecule.
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if ((mol.isPseudoAtom(i) || mol.isRSite(i)) && mol.getAtomIsotope(i) != 0)
            mol.setAtomIsotope(i, 0);

    // 4. Hydrogens that may become implicit.
    POOLED_LOCAL(Array<int>, ignored);
    ignored.clear_resize(mol.vertexEnd());
    ignored.zerofill();
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (mol.convertableToImplicitHydrogen(i))
            ignored[i] = 1;
    int taken = _takeReadBackHydrogens(mol, ignored);
    POOLED_LOCAL(Array<int>, kekulized);
    int doubtful = _kekulizeUnreadableGroups(mol, ignored, kekulized);
    if (doubtful < 0)
        doubtful = taken;

    // 5. Parities the text cannot carry. Without any parity or stereocentre
    // the trial write could only fail where the final one fails as well
    // (this writer is the stricter of the two), so it is skipped.
    if (mol.cis_trans.count() > 0 || mol.stereocenters.size() > 0)
    {
        NullOutput null_output;
        SmilesSaver probe(null_output);
        probe.ignore_hydrogens = true;
        probe.saveMolecule(mol);
        const Array<int>& expressed = probe.getSavedCisTransParities();
        for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
            if (mol.cis_trans.getParity(i) != 0 && (i >= expressed.size() || expressed[i] == 0))
                mol.cis_trans.setParity(i, 0);
    }

    // 6. Canonical numbering.
    POOLED_LOCAL(Array<int>, order);
    {
        MoleculeAutomorphismSearch search;
        search.find_invalid_stereocenters = find_invalid_stereo;
        search.find_invalid_cis_trans = find_invalid_stereo;
        search.find_canonical = true;
        search.canonical_final_search = true;
        search.ignore_mask = ignored.ptr();
        search.process(mol);
        search.getCanonicalNumbering(order);

        // 7. Stereo that symmetry makes meaningless; the search only knows
        // it when it looked for it.
        if (find_invalid_stereo)
        {
            for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
                if (mol.cis_trans.getParity(i) != 0 && search.invalidCisTransBond(i))
                    mol.cis_trans.setParity(i, 0);
            for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
                if (mol.stereocenters.exists(i) && mol.stereocenters.getType(i) > MoleculeStereocenters::STEREO_ANY &&
                    search.invalidStereocenter(i))
                    mol.stereocenters.remove(i);
        }
    }

    // 8. Ranks.
    POOLED_LOCAL(Array<int>, ranks);
    ranks.clear_resize(mol.vertexEnd());
    for (int i = 0; i < ranks.size(); i++)
        ranks[i] = ranks.size() + i;
    for (int i = 0; i < order.size(); i++)
        ranks[order[i]] = i;

    // 9. Mapping numbers in canonical order.
    _renumbered_aam.clear_resize(mol.vertexEnd());
    _renumbered_aam.zerofill();
    for (int i = 0; i < order.size(); i++)
    {
        int atom = order[i];
        int number = atom < mol.aam_numbers.size() ? mol.aam_numbers[atom] : 0;
        if (number == 0)
            continue;
        int* known = _aam_map.at2(number);
        if (known != nullptr)
            _renumbered_aam[atom] = *known;
        else
        {
            _aam_counter++;
            _aam_map.insert(number, _aam_counter);
            _renumbered_aam[atom] = _aam_counter;
        }
    }
    mol.aam_numbers.copy(_renumbered_aam);

    // 10.
    RanksGuard guard(vertex_ranks, ranks.ptr());
    if (doubtful < 0 && mol.cis_trans.count() > 0)
        doubtful = aromaticCisTransEnd(mol);
    if (doubtful >= 0 && !_reading_back)
        _refuseTextReadBackOtherwise(mol, ignored, kekulized, doubtful);
    SmilesSaver::saveMolecule(mol);
}

// Where an aromatic atom is doubtful, a group was written Kekule or a
// cis-trans bond's marks may stand on a single bond between aromatic atoms,
// the text is read back and prepared as the search core prepares a structure (the
// model decides its aromatic rings): it must give the same atoms with the
// same hydrogens, charges and radicals, the same bonds (the Kekule groups
// aromatic again) and the same canonical text, or the structure has no text
// and the save fails. Few molecules come here: the ordinary aromatic atoms
// are settled without reading anything back.
void CanonicalSmilesSaver::_refuseTextReadBackOtherwise(Molecule& mol, const Array<int>& ignored,
                                                         const Array<int>& kekulized, int atom)
{
    Array<char> text;
    ArrayOutput output(text);
    SmilesSaver probe(output);
    copyTextOptions(*this, probe);
    probe.vertex_ranks = vertex_ranks;
    // A molecule read from a text keeps no mapping numbers: the texts
    // compared carry none.
    probe.write_atom_mapping = false;
    probe.saveMolecule(mol);

    bool same = false;
    try
    {
        Molecule back;
        BufferScanner scanner(text.ptr(), text.size());
        SmilesLoader loader(scanner);
        loader.loadMolecule(back);
        refuseUnreadableAromaticBonds(back);
        MoleculeAromatizer::aromatizeBondsFromKekule(back, AromaticityOptions(AromaticityOptions::PLAIN));
        if (sameStructure(mol, ignored, kekulized, probe.writtenAtoms(), back))
        {
            Array<char> again;
            ArrayOutput again_output(again);
            CanonicalSmilesSaver saver(again_output);
            saver._reading_back = true;
            copyTextOptions(*this, saver);
            saver.find_invalid_stereo = find_invalid_stereo;
            saver.saveMolecule(back);
            same = again.size() == text.size() && memcmp(again.ptr(), text.ptr(), text.size()) == 0;
        }
    }
    catch (CancellationError&)
    {
        throw;
    }
    catch (Exception&)
    {
        // The text is refused on reading back: it has no reading at all.
    }
    if (!same)
        throw Error("aromatic atom #%d: no text of the structure reads back as itself", atom);
}

// An aromatic carbon whose count the molecule cannot give (one drawn with
// more than three neighbours, say) is written as a plain "c", and a reader
// gives a plain "c" one hydrogen with fewer than three written neighbours,
// else none. The clone takes that count, so that the ranking and the text
// see the molecule the text reads back as, and a second writing repeats the
// first. The model could not settle the rings of a molecule without such a
// count as it settles the text's: the first atom given one is returned (-1
// for none), so that the text is read back before it is trusted.
int CanonicalSmilesSaver::_takeReadBackHydrogens(Molecule& mol, const Array<int>& ignored)
{
    int first = -1;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        if (mol.isPseudoAtom(i) || mol.isRSite(i) || mol.isTemplateAtom(i))
            continue;
        if (mol.getAtomNumber(i) != ELEMENT_CARBON || mol.getAtomCharge(i) != 0 ||
            mol.getAtomAromaticity(i) != ATOM_AROMATIC || mol.getImplicitH_NoThrow(i, -1) >= 0)
            continue;
        const Vertex& vertex = mol.getVertex(i);
        int written = 0;
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            if (ignored[vertex.neiVertex(k)] == 0)
                written++;
        mol.setImplicitH(i, written < 3 ? 1 : 0);
        if (first < 0)
            first = i;
    }
    return first;
}

// Written aromatic bonds at an atom whose valence no element rule gives
// with its hydrogens (a ring sulfur drawn with a double bond besides its
// aromatic ones) have no Kekule form that a text could carry. Such a
// molecule is refused with the element's error, as the structure check of
// the searches refuses it; the search core runs this before it aromatizes
// a structure for its canonical text. Only molecules whose aromatic bonds
// all lie in rings take their hydrogens here: the aromatization restores
// them first for just those.
void CanonicalSmilesSaver::refuseUnreadableAromaticBonds(Molecule& mol)
{
    if (mol.rgroups.getRGroupCount() > 0)
        return;
    bool found = false;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        if (mol.getBondOrder(e) != BOND_AROMATIC)
            continue;
        if (mol.getBondTopology(e) != TOPOLOGY_RING)
            return;
        found = true;
    }
    if (!found)
        return;
    mol.restoreAromaticHydrogens(true);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.getAtomAromaticity(v) == ATOM_AROMATIC && !mol.isPseudoAtom(v) && !mol.isRSite(v) &&
            !mol.isTemplateAtom(v))
            mol.getAtomValence(v);
}

// An aromatic group (atoms joined by aromatic bonds) with an atom that the
// reader would not take back aromatic (an aromatic boron, silicon or iodine
// without a substituent, a selenium of three aromatic bonds: the element's
// rule for aromatic atoms gives them no valence) is written in a Kekule form,
// which reads back as the same structure: where the preparation of the text
// makes the ring aromatic again, this writer writes the same form again. The
// form is the one that, taking the group's bonds in canonical order, makes
// each bond double where the bonds before it allow, so that every numbering
// of the structure gives the same form. A group without a Kekule form can
// not be written: the save fails with the reader's error (and so do the
// atoms of readsBackAromatic that have no text).
int CanonicalSmilesSaver::_kekulizeUnreadableGroups(Molecule& mol, const Array<int>& ignored, Array<int>& bonds)
{
    // Most molecules have no such atom: they are looked for without any
    // scratch array, and collected only when one is found.
    bonds.clear();
    int first = -1, doubtful = -1;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd() && first < 0; i = mol.vertexNext(i))
    {
        if (mol.getAtomAromaticity(i) != ATOM_AROMATIC || mol.isPseudoAtom(i) || mol.isRSite(i) ||
            mol.isTemplateAtom(i))
            continue;
        bool doubt = false;
        if (!readsBackAromatic(mol, i, doubt))
            first = i;
        else if (doubt && doubtful < 0)
            doubtful = i;
    }
    if (first < 0)
        return doubtful;
    POOLED_LOCAL(Array<int>, unreadable);
    unreadable.clear();
    for (int i = first; i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        bool doubt = false;
        if (mol.getAtomAromaticity(i) == ATOM_AROMATIC && !mol.isPseudoAtom(i) && !mol.isRSite(i) &&
            !mol.isTemplateAtom(i) && !readsBackAromatic(mol, i, doubt))
            unreadable.push(i);
    }

    // The aromatic bonds of the groups that hold such atoms, and for each
    // bond the first such atom of its group (for the error).
    POOLED_LOCAL(Array<int>, group_atom);
    POOLED_LOCAL(Array<int>, stack);
    POOLED_LOCAL(Array<int>, bond_atom);
    group_atom.clear_resize(mol.vertexEnd());
    group_atom.fffill();
    bond_atom.clear_resize(mol.edgeEnd());
    bond_atom.fffill();
    stack.clear();
    bonds.clear();
    for (int i = 0; i < unreadable.size(); i++)
    {
        int first = unreadable[i];
        if (group_atom[first] >= 0)
            continue;
        group_atom[first] = first;
        stack.push(first);
        while (stack.size() > 0)
        {
            int atom = stack.pop();
            const Vertex& vertex = mol.getVertex(atom);
            for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            {
                int bond = vertex.neiEdge(k), nei = vertex.neiVertex(k);
                if (mol.getBondOrder(bond) != BOND_AROMATIC || bond_atom[bond] >= 0)
                    continue;
                // A Kekule form would turn an aromatic bond outside the
                // rings into a single or double one: another structure.
                if (mol.getBondTopology(bond) != TOPOLOGY_RING)
                    throw Error("aromatic atom #%d: no text of the structure reads back as itself", first);
                bond_atom[bond] = first;
                bonds.push(bond);
                if (group_atom[nei] < 0)
                {
                    group_atom[nei] = first;
                    stack.push(nei);
                }
            }
        }
    }

    // Canonical ranks of the aromatic molecule order the bonds.
    POOLED_LOCAL(Array<int>, order);
    POOLED_LOCAL(Array<int>, ranks);
    {
        MoleculeAutomorphismSearch search;
        search.find_invalid_stereocenters = false;
        search.find_invalid_cis_trans = false;
        search.find_canonical = true;
        search.canonical_final_search = true;
        search.ignore_mask = ignored.ptr();
        search.process(mol);
        search.getCanonicalNumbering(order);
    }
    ranks.clear_resize(mol.vertexEnd());
    ranks.fffill();
    for (int i = 0; i < order.size(); i++)
        ranks[order[i]] = i;
    auto key = [&](int bond) {
        const Edge& edge = mol.getEdge(bond);
        int a = ranks[edge.beg], b = ranks[edge.end];
        return std::make_pair(std::min(a, b), std::max(a, b));
    };
    std::sort(bonds.ptr(), bonds.ptr() + bonds.size(), [&](int x, int y) { return key(x) < key(y); });

    AromaticityOptions options(AromaticityOptions::PLAIN);
    options.rearomatize_check = false;
    DearomatizationsStorage storage;
    Dearomatizer dearomatizer(mol, nullptr, options);
    dearomatizer.setDearomatizationParams(DEAROMATIZATIONS_ONE_PER_STATE);
    dearomatizer.enumerateDearomatizations(storage);
    DearomatizationMatcher matcher(storage, mol, nullptr);
    POOLED_LOCAL(Array<int>, orders);
    orders.clear();
    for (int i = 0; i < bonds.size(); i++)
    {
        int bond = bonds[i];
        if (matcher.fixBond(bond, BOND_DOUBLE))
            orders.push(BOND_DOUBLE);
        else if (matcher.fixBond(bond, BOND_SINGLE))
            orders.push(BOND_SINGLE);
        else
            throwUnreadableAtom(mol, bond_atom[bond]);
    }
    for (int i = 0; i < bonds.size(); i++)
        mol.setBondOrder(bonds[i], orders[i], true);
    return first;
}

} // namespace tarvic
