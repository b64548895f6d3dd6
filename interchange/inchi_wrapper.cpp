// InchiWrapper: the library input built from a molecule, the calls under
// inchi_lock, and molecules rebuilt from the library's records.
#include "interchange/inchi_wrapper.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "interchange/inchi_library.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

namespace
{

enum
{
    // Atomic numbers, compared below with what getAtomNumber() returns.
    ELEM_H = 1,
    ELEM_C = 6,
    ELEM_O = 8,
    ELEM_S = 16
};

// Bond orders as the molecule stores them. Orders 1 to 3 have the same values as the library's
// single, double and triple codes, so parseInchiOutput can hand the library's type straight to
// addBond().
enum
{
    BOND_SINGLE = 1,
    BOND_DOUBLE = 2,
    BOND_AROMATIC = 4
};

const int ATOM_AROMATIC = 1;

// Owns one library structure and frees what the library allocated inside it.
template <typename T> class InchiMemObject
{
public:
    typedef void (*Free)(T*);

    // The free function must be the library's own for T, since the memory inside the record comes
    // from the library's allocator.
    explicit InchiMemObject(Free free) : _free(free)
    {
        // The destructor runs even if the library call throws or fills nothing, so the pointers in
        // the record must start as null rather than as stack garbage.
        memset(&_obj, 0, sizeof(_obj));
    }
    ~InchiMemObject()
    {
        _free(&_obj);
    }
    // A copy would hold the same inner pointers and free them a second time.
    InchiMemObject(const InchiMemObject&) = delete;
    InchiMemObject& operator=(const InchiMemObject&) = delete;

    T& ref()
    {
        return _obj;
    }

private:
    T _obj;
    Free _free;
};

// Maps a molecule's bond order to the library's code and throws on an order outside 1 to 4. Order
// 4 can still turn up after saveMoleculeIntoInchi has dearomatized its copy, because a partly
// converted copy is accepted there.
int getInchiBondType(int order)
{
    switch (order)
    {
    case 1:
        return INCHI_BOND_TYPE_SINGLE;
    case 2:
        return INCHI_BOND_TYPE_DOUBLE;
    case 3:
        return INCHI_BOND_TYPE_TRIPLE;
    case 4:
        return INCHI_BOND_TYPE_ALTERN;
    }
    throw InchiWrapper::Error("unexpected bond order %d", order);
}

// The 2D stereo code of the bond atom-nei as the atom's record states it.
int bondStereoCode(Molecule& mol, int atom, int nei, int bond)
{
    if (mol.cis_trans.isIgnored(bond))
        return INCHI_BOND_STEREO_DOUBLE_EITHER;
    // A wedge has a narrow end, so the direction is asked from both atoms. The 1-codes mean that
    // it starts at atom, the 2-codes that it starts at nei. A bond drawn up from A to B is thus
    // 1UP in A's record and 2UP in B's.
    int d1 = mol.getBondDirection2(atom, nei);
    int d2 = mol.getBondDirection2(nei, atom);
    if (d1 == BOND_EITHER)
        return INCHI_BOND_STEREO_SINGLE_1EITHER;
    if (d2 == BOND_EITHER)
        return INCHI_BOND_STEREO_SINGLE_2EITHER;
    if (d1 == BOND_UP)
        return INCHI_BOND_STEREO_SINGLE_1UP;
    if (d2 == BOND_UP)
        return INCHI_BOND_STEREO_SINGLE_2UP;
    if (d1 == BOND_DOWN)
        return INCHI_BOND_STEREO_SINGLE_1DOWN;
    if (d2 == BOND_DOWN)
        return INCHI_BOND_STEREO_SINGLE_2DOWN;
    return INCHI_BOND_STEREO_NONE;
}

// Copies a library text that may be absent (null) into a zero-terminated
// array; false, leaving the array alone, when it is absent.
bool copyText(const char* text, Array<char>& out)
{
    if (text == nullptr)
        return false;
    out.readString(text, true);
    return true;
}

// Tells whether a record names the given atom among its neighbours. The bond count comes from the
// library and is clamped to 0..MAXVAL, so the loop stays inside the fixed array.
bool listsNeighbour(const inchi_Atom& record, int atom)
{
    int slots = record.num_bonds < 0 ? 0 : (record.num_bonds > MAXVAL ? MAXVAL : record.num_bonds);
    for (int k = 0; k < slots; k++)
        if (record.neighbor[k] == atom)
            return true;
    return false;
}

// For messages formatted with %s, where a null pointer would be undefined behaviour.
const char* textOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

// Mode 1 makes _addStereocentre add absolute centres. It is set here because clear() does not
// touch the mode.
InchiWrapper::InchiWrapper() : tetrahedralStereoMode(1)
{
    clear();
}

// Puts back the default option and empties the texts kept from earlier calls. With this option the
// library answers an empty structure with a warning instead of an error.
void InchiWrapper::clear()
{
    setOptions("/WarnOnEmptyStructure");
    warning.clear();
    log.clear();
    auxInfo.clear();
}

// Replaces the stored options with a zero-terminated copy in which each slash becomes a dash:
// "/SNon /RecMet" is kept as "-SNon -RecMet". The loop makes no distinction between a slash that
// starts an option and one inside it.
void InchiWrapper::setOptions(const char* opt)
{
    options.readString(opt, true);
    for (int i = 0; i < options.size(); i++)
        if (options[i] == '/')
            options[i] = '-';
}

const char* InchiWrapper::version()
{
    return "InChI version 1, Software v. 1.05 (API Library)";
}

// Builds the input records, runs the library under the lock and copies its texts out before the
// output is freed. The inchi array is written last, so a call that throws leaves it as it was.
void InchiWrapper::saveMoleculeIntoInchi(Molecule& mol, Array<char>& inchi)
{
    POOLED_LOCAL_RAW(Array<inchi_Atom>, atoms);
    POOLED_LOCAL_RAW(Array<inchi_Stereo0D>, stereo);
    POOLED_LOCAL(Molecule, dearomatized);

    // The library reads Kekule structures: an aromatic molecule is converted
    // through a dearomatized copy.
    Molecule* target = &mol;
    bool aromatic = false;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd() && !aromatic; e = mol.edgeNext(e))
        aromatic = mol.getBondOrder(e) == BOND_AROMATIC;
    if (aromatic)
    {
        dearomatized.clone(mol, nullptr, nullptr, 0);
        AromaticityOptions arom_options(AromaticityOptions::EXTENDED);
        // With this set, a structure that has several Kekule forms is reported by an exception
        // instead of one form being picked silently.
        arom_options.require_unique = true;
        try
        {
            dearomatized.dearomatize(arom_options);
        }
        catch (NonUniqueDearomatizationException&)
        {
            // Handlers are tried in order, so this one stays first: an ambiguous structure is the
            // caller's to deal with and must not be absorbed by the handler below.
            throw;
        }
        catch (DearomatizationException&)
        {
            // The copy is converted as far as it got.
        }
        target = &dearomatized;
    }

    inchi_Input input;
    // Done before the lock is taken, so refusals such as a pseudoatom or too many atoms are thrown
    // without holding up other threads.
    generateInchiInput(*target, input, atoms, stereo);

    InchiLocker locker;
    // Declared after the locker and so destroyed before it: the library's memory is freed while
    // the lock is still held.
    InchiMemObject<inchi_Output> output(FreeINCHI);
    int ret = InchiLibrary::getInchi(&input, &output.ref());

    inchi_Output& out = output.ref();
    // The message, log and aux info are copied before the return code is tested, so a caller that
    // catches the generation error can still read them.
    copyText(out.szMessage, warning);
    if (out.szLog != nullptr)
    {
        static const char unrecognized[] = "Unrecognized option:";
        // Tested ahead of the return code, so a mistyped option is reported as such even when the
        // library went on and produced an InChI.
        if (strncmp(out.szLog, unrecognized, sizeof(unrecognized) - 1) == 0)
        {
            // The first line without its closing character.
            const char* eol = strchr(out.szLog, '\n');
            int len = eol != nullptr ? (int)(eol - out.szLog) : (int)strlen(out.szLog);
            Array<char> line;
            // The message format ends with its own full stop, hence the dropped character. A first
            // line of 30 characters gives len 30 and 29 copied; an empty line gives 0 rather than
            // -1.
            line.copy(out.szLog, len > 0 ? len - 1 : 0);
            line.push(0);
            throw UnknownOptionError("Tarvic-InChI: %s.", line.ptr());
        }
        copyText(out.szLog, log);
    }
    copyText(out.szAuxInfo, auxInfo);
    if (ret != inchi_Ret_OKAY && ret != inchi_Ret_WARNING)
        throw Error("Tarvic-InChI: InChI generation failed: %s. Code: %d.", textOrEmpty(out.szMessage), ret);
    // A successful code does not by itself guarantee a text, and readString() below needs one.
    if (out.szInChI == nullptr)
        throw Error("Tarvic-InChI: InChI generation failed: %s. Code: %d.", textOrEmpty(out.szMessage), ret);
    inchi.readString(out.szInChI, true);
}

// Refused before any record is filled: the atom record has 20 neighbour
// slots and counts and indexes are 16-bit.
void InchiWrapper::_checkLimits(Molecule& mol)
{
    // 1023 atoms pass and 1024 are refused. This bound is also what makes the casts of atom
    // indexes to AT_NUM lossless further on.
    if (mol.vertexCount() > InchiLibrary::MAX_ATOMS)
        throw Error("Molecule with %d atoms cannot be converted into InChI (%d is the limit)", mol.vertexCount(),
                    InchiLibrary::MAX_ATOMS);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.getVertex(v).degree() > InchiLibrary::MAX_NEIGHBOURS)
            throw Error("atom #%d has %d neighbours, InChI allows at most %d", v, mol.getVertex(v).degree(),
                        InchiLibrary::MAX_NEIGHBOURS);
}

// Fills input with pointers into atoms, stereo and the member _sent_options, copying none of them.
// The caller must keep both arrays alive and unchanged until the library call returns, and must
// not build another input on this wrapper in between.
void InchiWrapper::generateInchiInput(Molecule& mol, inchi_Input& input, Array<inchi_Atom>& atoms,
                                      Array<inchi_Stereo0D>& stereo)
{
    _checkLimits(mol);

    POOLED_LOCAL_RAW(Array<int>, mapping);
    // Vertex indexes can have gaps after deletions, while the library wants atoms numbered from 0
    // without holes. Vertices 0, 2 and 5 become atoms 0, 1 and 2, so the table is sized by
    // vertexEnd() and not by the count.
    mapping.clear_resize(mol.vertexEnd());
    mapping.fffill();
    int count = 0;
    // The whole table is built before the first record, because an atom's neighbours may come
    // later in the vertex order.
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        mapping[v] = count++;

    atoms.clear_resize(mol.vertexCount());
    // _fillAtomRecord sets just the fields it needs. The rest, such as the counts of isotopic
    // hydrogens and the unused neighbour slots, must read as zero.
    if (atoms.size() > 0)
        memset(atoms.ptr(), 0, atoms.sizeInBytes());
    stereo.clear();

    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        _fillAtomRecord(mol, v, mapping, atoms[mapping[v]]);

    _addCisTransRecords(mol, mapping, stereo);
    const char* stereo_option = _addStereocentreRecords(mol, mapping, stereo);

    // The and/or option goes with this call only; the caller's options stay.
    _sent_options.copy(options);
    // The terminator is taken off so that the stereo option lands inside the string, then put back
    // at the end: "-SNon" with racemic centres is sent as "-SNon -SRac". The space is added when
    // there is something to separate.
    if (_sent_options.size() > 0 && _sent_options.top() == 0)
        _sent_options.pop();
    if (stereo_option != nullptr)
    {
        if (_sent_options.size() > 0)
            _sent_options.push(' ');
        _sent_options.appendString(stereo_option, false);
    }
    _sent_options.push(0);

    memset(&input, 0, sizeof(input));
    input.atom = atoms.size() > 0 ? atoms.ptr() : nullptr;
    input.num_atoms = (AT_NUM)atoms.size();
    input.stereo0D = stereo.size() > 0 ? stereo.ptr() : nullptr;
    input.num_stereo0D = (AT_NUM)stereo.size();
    input.szOptions = _sent_options.ptr();
}

// Writes one atom with its bonds into a record that the caller has zeroed. Pseudoatoms and R-sites
// have no element symbol to give the library, so they end the conversion.
void InchiWrapper::_fillAtomRecord(Molecule& mol, int v, const Array<int>& mapping, inchi_Atom& record)
{
    int number = mol.getAtomNumber(v);
    if (number == Molecule::ELEM_PSEUDO)
        throw Error("Molecule with pseudoatom (%s) cannot be converted into InChI", mol.getPseudoAtom(v));
    if (number == Molecule::ELEM_RSITE)
        throw Error("Molecule with RGroups cannot be converted into InChI");

    const char* symbol = Element::toString(number);
    // strncpy() adds no terminator when the symbol fills the field, so the last byte is set by
    // hand.
    strncpy(record.elname, symbol, InchiLibrary::MAX_SYMBOL_CHARS);
    record.elname[InchiLibrary::MAX_SYMBOL_CHARS] = 0;

    const Vec3f& xyz = mol.getAtomXyz(v);
    record.x = xyz.x;
    record.y = xyz.y;
    record.z = xyz.z;

    const Vertex& vertex = mol.getVertex(v);
    int slot = 0;
    // slot counts from 0 separately from i, because neighbour iterators may skip values while the
    // record's slots must be contiguous. _checkLimits has already ensured that the slots suffice.
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i), slot++)
    {
        int nei = vertex.neiVertex(i);
        int bond = vertex.neiEdge(i);
        record.neighbor[slot] = (AT_NUM)mapping[nei];
        record.bond_type[slot] = (S_CHAR)getInchiBondType(mol.getBondOrder(bond));
        record.bond_stereo[slot] = (S_CHAR)bondStereoCode(mol, v, nei, bond);
    }
    record.num_bonds = (AT_NUM)vertex.degree();

    record.isotopic_mass = (AT_NUM)mol.getAtomIsotope(v);
    record.radical = (S_CHAR)mol.getAtomRadical_NoThrow(v, 0);
    record.charge = (S_CHAR)mol.getAtomCharge(v);

    // -1 lets the library add the hydrogens; a count the molecule states
    // (or must state) is passed, except on a neutral aromatic carbon.
    record.num_iso_H[0] = -1;
    if (Molecule::shouldWriteHCount(mol, v) || mol.isExplicitValenceSet(v) || mol.isImplicitHSet(v))
    {
        bool plain_aromatic_carbon = mol.getAtomAromaticity(v) == ATOM_AROMATIC && number == ELEM_C &&
                                     mol.getAtomCharge(v) == 0 && mol.getAtomRadical_NoThrow(v, 0) == 0;
        if (!plain_aromatic_carbon)
            record.num_iso_H[0] = (S_CHAR)mol.getImplicitH_NoThrow(v, -1);
    }
    // For sulfur of valence 4 the molecule's own count is passed whatever the test above decided.
    // If the molecule has none, the fallback -1 again leaves the hydrogens to the library.
    if (number == ELEM_S && mol.getAtomValence_NoThrow(v, -1) == 4)
        record.num_iso_H[0] = (S_CHAR)mol.getImplicitH_NoThrow(v, -1);
}

// Adds a record for each double bond that has a parity and a known substituent at both ends. The
// neighbours run along the chain: substituent, begin atom, end atom, substituent.
void InchiWrapper::_addCisTransRecords(Molecule& mol, const Array<int>& mapping, Array<inchi_Stereo0D>& stereo)
{
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        int parity = mol.cis_trans.getParity(e);
        if (parity == 0)
            continue;
        int subst[4];
        mol.cis_trans.getSubstituents_All(e, subst);
        // The record names one atom on either side of the bond; without both there is nothing to
        // measure the parity against.
        if (subst[0] < 0 || subst[2] < 0)
            continue;
        const Edge& edge = mol.getEdge(e);
        inchi_Stereo0D& record = stereo.push();
        memset(&record, 0, sizeof(record));
        record.type = INCHI_StereoType_DoubleBond;
        // A double bond has no central atom; the bond is given by the two middle neighbours.
        record.central_atom = NO_ATOM;
        record.neighbor[0] = (AT_NUM)mapping[subst[0]];
        record.neighbor[1] = (AT_NUM)mapping[edge.beg];
        record.neighbor[2] = (AT_NUM)mapping[edge.end];
        record.neighbor[3] = (AT_NUM)mapping[subst[2]];
        // subst[0] and subst[2] are the reference pair, so CIS (same side) is odd. _setCisTrans
        // reads the parity back by the same convention.
        record.parity = parity == MoleculeCisTrans::CIS ? INCHI_PARITY_ODD : INCHI_PARITY_EVEN;
    }
}

// Adds a tetrahedral record for each centre of defined configuration and returns the option for
// and/or centres, or null when there are none. Centres of type STEREO_ANY get no record.
const char* InchiWrapper::_addStereocentreRecords(Molecule& mol, const Array<int>& mapping, Array<inchi_Stereo0D>& stereo)
{
    const char* option = nullptr;
    MoleculeStereocenters& centres = mol.stereocenters;
    for (int pos = centres.begin(); pos != centres.end(); pos = centres.next(pos))
    {
        int atom, type, group;
        int pyramid[4];
        centres.get(pos, atom, type, group, pyramid);
        if (type == MoleculeStereocenters::STEREO_ANY)
            continue;
        if (type == MoleculeStereocenters::STEREO_AND)
            option = "-SRac";
        else if (type == MoleculeStereocenters::STEREO_OR)
            option = "-SRel";
        // Entries become library indexes; -1 marks the implicit hydrogen and must survive, as the
        // test below looks for it.
        for (int i = 0; i < 4; i++)
            if (pyramid[i] != -1)
                pyramid[i] = mapping[pyramid[i]];

        inchi_Stereo0D& record = stereo.push();
        memset(&record, 0, sizeof(record));
        record.type = INCHI_StereoType_Tetrahedral;
        record.central_atom = (AT_NUM)mapping[atom];
        // Moving the hydrogen from last to first place is an odd permutation of four, so the
        // parity flips. Pyramid (5, 6, 7, -1) at centre 4 becomes neighbours (4, 5, 6, 7) with odd
        // parity.
        if (pyramid[3] == -1)
        {
            // The implicit hydrogen stands as the centre itself.
            record.neighbor[0] = record.central_atom;
            for (int i = 0; i < 3; i++)
                record.neighbor[i + 1] = (AT_NUM)pyramid[i];
            record.parity = INCHI_PARITY_ODD;
        }
        else
        {
            for (int i = 0; i < 4; i++)
                record.neighbor[i] = (AT_NUM)pyramid[i];
            record.parity = INCHI_PARITY_EVEN;
        }
    }
    return option;
}

// Checks the text, lets the library turn it into atom records and rebuilds the molecule from them.
// The molecule is cleared first, so its former content is gone even when the text is refused.
void InchiWrapper::loadMoleculeFromInchi(const char* inchi, Molecule& mol)
{
    mol.clear();
    Array<char> reason;
    if (!InchiLibrary::checkText(inchi, reason))
        throw Error("Tarvic-InChI: malformed InChI: %s", reason.ptr());

    InchiLocker locker;
    // The library's input fields are non-const char pointers, so it gets the wrapper's own copy
    // instead of the caller's text.
    _text.readString(inchi, true);
    _sent_options.copy(options);
    // The library needs a terminated string, and the options array may be empty or lack the zero.
    if (_sent_options.size() == 0 || _sent_options.top() != 0)
        _sent_options.push(0);

    inchi_InputINCHI input;
    input.szInChI = _text.ptr();
    input.szOptions = _sent_options.ptr();

    InchiMemObject<inchi_OutputStruct> output(FreeStructFromINCHI);
    int ret = InchiLibrary::getStructFromInchi(&input, &output.ref());

    inchi_OutputStruct& out = output.ref();
    copyText(out.szMessage, warning);
    copyText(out.szLog, log);
    if (ret != inchi_Ret_OKAY && ret != inchi_Ret_WARNING)
        throw Error("Tarvic-InChI: InChI loading failed: %s. Code: %d.", textOrEmpty(out.szMessage), ret);

    // The library's records do not tell absolute, relative and racemic centres apart, so this is
    // read from the text: /s2 makes the centres OR and /s3 makes them AND in _addStereocentre.
    tetrahedralStereoMode = 1;
    if (strstr(inchi, "/s2") != nullptr)
        tetrahedralStereoMode = 2;
    else if (strstr(inchi, "/s3") != nullptr)
        tetrahedralStereoMode = 3;

    // A plain view of the library's arrays, which lets this method and loadMoleculeFromAux share
    // one parser. The arrays belong to output, so parsing has to finish before it goes out of
    // scope.
    InchiOutput records;
    records.atom = out.atom;
    records.stereo0D = out.stereo0D;
    records.num_atoms = out.num_atoms;
    records.num_stereo0D = out.num_stereo0D;
    parseInchiOutput(records, mol);
}

void InchiWrapper::loadMoleculeFromAux(const char* aux, Molecule& mol)
{
    mol.clear();
    InchiLocker locker;
    _text.readString(aux, true);

    InchiMemObject<inchi_Input> input(Free_inchi_Input);
    InchiInpData data;
    memset(&data, 0, sizeof(data));
    // The library fills the structure owned by input, so its arrays are freed on the error path as
    // well.
    data.pInp = &input.ref();

    int ret = InchiLibrary::getInputFromAuxInfo(_text.ptr(), &data);
    if (ret != inchi_Ret_OKAY && ret != inchi_Ret_WARNING)
    {
        // The message goes through %s, so the fixed buffer is terminated first in case the text
        // fills it.
        data.szErrMsg[sizeof(data.szErrMsg) - 1] = 0;
        throw Error("Tarvic-InChI: Aux InChI loading failed: %s. Code: %d.", data.szErrMsg, ret);
    }

    InchiOutput records;
    records.atom = input.ref().atom;
    records.stereo0D = input.ref().stereo0D;
    records.num_atoms = input.ref().num_atoms;
    records.num_stereo0D = input.ref().num_stereo0D;
    parseInchiOutput(records, mol);
}

// Rebuilds a molecule in a fixed order: atoms, bonds, isotopic hydrogens, atom properties,
// nitrogen charges and last stereo, which needs the finished bonds. A negative count or a null
// array is read as no atoms. Bad indexes throw and leave the molecule partly built.
void InchiWrapper::parseInchiOutput(const InchiOutput& out, Molecule& mol)
{
    mol.clear();
    int count = out.num_atoms > 0 && out.atom != nullptr ? out.num_atoms : 0;

    // InChI index i is atom i.
    for (int i = 0; i < count; i++)
    {
        // One byte longer than the field, so the symbol is terminated even if the library used all
        // of its bytes.
        char symbol[ATOM_EL_LEN + 1];
        memcpy(symbol, out.atom[i].elname, ATOM_EL_LEN);
        symbol[ATOM_EL_LEN] = 0;
        mol.addAtom(Element::fromString(symbol));
    }

    for (int j = 0; j < count; j++)
    {
        const inchi_Atom& record = out.atom[j];
        int slots = record.num_bonds < 0 ? 0 : (record.num_bonds > MAXVAL ? MAXVAL : record.num_bonds);
        for (int k = 0; k < slots; k++)
        {
            int nei = record.neighbor[k];
            // Must come before listsNeighbour, which is given out.atom[nei].
            if (nei < 0 || nei >= count || nei == j)
                throw Error("Tarvic-InChI: atom %d has a bad neighbour %d", j, nei);
            // A bond listed by both its atoms is taken once, from the lower
            // one; a bond only one atom lists is taken from that atom.
            if (nei < j && listsNeighbour(out.atom[nei], j))
                continue;
            // A record may name the same neighbour in two slots; the second one is dropped here.
            if (mol.findEdgeIndex(j, nei) >= 0)
                continue;
            int type = record.bond_type[k];
            if (type == INCHI_BOND_TYPE_NONE)
                throw BaseMolecule::Error("Tarvic-InChI: NONE-typed bonds are not supported");
            if (type >= INCHI_BOND_TYPE_ALTERN)
                throw BaseMolecule::Error("Tarvic-InChI: ALTERN-typed bonds are not supported");
            int bond = mol.addBond(j, nei, type);
            int code = record.bond_stereo[k] < 0 ? -record.bond_stereo[k] : record.bond_stereo[k];
            if (code == INCHI_BOND_STEREO_SINGLE_1UP)
                mol.setBondDirection(bond, BOND_UP);
            else if (code == INCHI_BOND_STEREO_SINGLE_1DOWN)
                mol.setBondDirection(bond, BOND_DOWN);
            else if (code == INCHI_BOND_STEREO_SINGLE_1EITHER)
                mol.setBondDirection(bond, BOND_EITHER);
            else if (code == INCHI_BOND_STEREO_DOUBLE_EITHER)
                mol.cis_trans.ignore(bond);
            else if (code != INCHI_BOND_STEREO_NONE)
                throw Error("unknown number for bond stereo: %d", code);
        }
    }

    // Isotopic hydrogens become atoms after all InChI atoms.
    for (int j = 0; j < count; j++)
        for (int isotope = 1; isotope <= NUM_H_ISOTOPES; isotope++)
            for (int n = 0; n < out.atom[j].num_iso_H[isotope]; n++)
            {
                // The slot number is the hydrogen's mass, so num_iso_H[2] == 1 adds one deuterium.
                // New atoms get indexes from count upwards, which keeps the InChI indexes used by
                // the loops below valid.
                int h = mol.addAtom(ELEM_H);
                mol.setAtomIsotope(h, isotope);
                mol.addBond(j, h, BOND_SINGLE);
            }

    for (int j = 0; j < count; j++)
    {
        const inchi_Atom& record = out.atom[j];
        mol.setAtomCharge(j, record.charge);
        mol.setAtomXyz(j, (float)record.x, (float)record.y, (float)record.z);
        // The library gives the mass as a shift from the element's default, with the flag added to
        // mark it. With a default of 12, flag + 1 yields isotope 13.
        if (record.isotopic_mass != 0)
            mol.setAtomIsotope(j, Element::getDefaultIsotope(mol.getAtomNumber(j)) + record.isotopic_mass - ISOTOPIC_SHIFT_FLAG);
        if (record.radical != 0)
            mol.setAtomRadical(j, record.radical);
        // A negative count means that none was given, and the molecule is left to work it out.
        if (record.num_iso_H[0] >= 0)
            mol.setImplicitH(j, record.num_iso_H[0]);
    }

    // Runs before the stereo records because it can turn a double bond into a single one, and
    // _setCisTrans then passes over a record for that bond.
    neutralizeV5Nitrogen(mol);

    int stereo_count = out.num_stereo0D > 0 && out.stereo0D != nullptr ? out.num_stereo0D : 0;
    for (int s = 0; s < stereo_count; s++)
    {
        const inchi_Stereo0D& record = out.stereo0D[s];
        // The range is checked here once; _setCisTrans and _addStereocentre use the indexes
        // unchecked.
        for (int i = 0; i < 4; i++)
            if (record.neighbor[i] < 0 || record.neighbor[i] >= count)
                throw Error("Tarvic-InChI: stereo record %d names a bad atom %d", s, record.neighbor[i]);
        if (record.type == INCHI_StereoType_DoubleBond)
        {
            if (record.parity == INCHI_PARITY_ODD || record.parity == INCHI_PARITY_EVEN)
                _setCisTrans(mol, record);
        }
        else if (record.type == INCHI_StereoType_Tetrahedral && record.parity != INCHI_PARITY_NONE)
        {
            if (record.central_atom < 0 || record.central_atom >= count)
                throw Error("Tarvic-InChI: stereo record %d names a bad atom %d", s, record.central_atom);
            _addStereocentre(mol, record);
        }
    }
}

// Converts the record's parity, stated for its own two outer atoms, into one for the substituent
// pair that the molecule registered. A bond that is missing or not double is skipped without an
// error.
void InchiWrapper::_setCisTrans(Molecule& mol, const inchi_Stereo0D& record)
{
    const AT_NUM* n = record.neighbor;
    int bond = mol.findEdgeIndex(n[1], n[2]);
    if (bond < 0 || mol.getBondOrder(bond) != BOND_DOUBLE)
        return;
    if (!mol.cis_trans.registerBondAndSubstituents(bond))
        throw Error("Tarvic-InChI: Unsupported cis-trans configuration for bond %d (atoms %d-%d-%d-%d)", bond, n[0], n[1],
                    n[2], n[3]);

    // a at the bond's begin atom, b at its end atom.
    int a, b;
    const Edge& edge = mol.getEdge(bond);
    // The molecule may store the bond in the opposite direction to the record, in which case the
    // outer atoms change places too.
    if (edge.beg == n[1])
    {
        a = n[0];
        b = n[3];
    }
    else if (edge.beg == n[2])
    {
        a = n[3];
        b = n[0];
    }
    else
        throw Error("Tarvic-InChI: Internal error: cannot find cis-trans bond indices");

    const int* subst = mol.cis_trans.getSubstituents(bond);
    bool match;
    // Substituents 0 and 2 lie on one side under CIS, and so do 1 and 3. If a is subst[0] but b is
    // subst[3], match is false, and an odd record (a and b together) comes out as TRANS.
    if (a == subst[0])
        match = b == subst[2];
    else if (a == subst[1])
        match = b == subst[3];
    else
        throw Error("Tarvic-InChI: Internal error: cannot find cis-trans bond indices (#2)");
    // Odd: a and b on the same side.
    if (record.parity == INCHI_PARITY_EVEN)
        match = !match;
    mol.cis_trans.setParity(bond, match ? MoleculeCisTrans::CIS : MoleculeCisTrans::TRANS);
}

void InchiWrapper::_addStereocentre(Molecule& mol, const inchi_Stereo0D& record)
{
    const AT_NUM* n = record.neighbor;
    int pyramid[4];
    if (record.central_atom == n[0])
    {
        // The centre stands for its implicit hydrogen.
        pyramid[0] = n[2];
        pyramid[1] = n[1];
        pyramid[2] = n[3];
        pyramid[3] = -1;
    }
    else
    {
        for (int i = 0; i < 4; i++)
            pyramid[i] = n[i];
    }
    // Swapping two entries reverses the handedness, so the pyramid is added in the sense of even
    // parity.
    if (record.parity == INCHI_PARITY_ODD)
    {
        int t = pyramid[0];
        pyramid[0] = pyramid[1];
        pyramid[1] = t;
    }

    if (record.parity == INCHI_PARITY_ODD || record.parity == INCHI_PARITY_EVEN)
    {
        int type;
        switch (tetrahedralStereoMode)
        {
        case 1:
            type = MoleculeStereocenters::STEREO_ABS;
            break;
        case 2:
            type = MoleculeStereocenters::STEREO_OR;
            break;
        case 3:
            type = MoleculeStereocenters::STEREO_AND;
            break;
        default:
            return;
        }
        mol.stereocenters.add(record.central_atom, type, 0, pyramid);
    }
    else if (record.parity == INCHI_PARITY_UNKNOWN || record.parity == INCHI_PARITY_UNDEFINED)
        mol.stereocenters.add(record.central_atom, MoleculeStereocenters::STEREO_ANY, 0, pyramid);
}

// Rewrites a five-valent nitrogen in its charge-separated form, as in a nitro group: N(=O)=O
// becomes [N+](=O)[O-]. The first neutral, non-radical oxygen or sulfur on a double bond takes the
// negative charge.
void InchiWrapper::neutralizeV5Nitrogen(Molecule& mol)
{
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        if (!mol.isNitrogenV5(v))
            continue;
        const Vertex& vertex = mol.getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            int nei = vertex.neiVertex(i);
            int bond = vertex.neiEdge(i);
            int number = mol.getAtomNumber(nei);
            if (mol.getBondOrder(bond) != BOND_DOUBLE || (number != ELEM_O && number != ELEM_S))
                continue;
            if (mol.getAtomCharge(nei) != 0 || mol.getAtomRadical_NoThrow(nei, 0) != 0)
                continue;
            mol.setAtomCharge(v, 1);
            mol.setAtomCharge(nei, -1);
            mol.setBondOrder(bond, BOND_SINGLE);
            // One bond per nitrogen is enough; going on would charge a second neighbour and upset
            // the balance.
            break;
        }
    }
}

// Computes the key under the lock and turns each failure code into an error with the code's name.
void InchiWrapper::InChIKey(const char* inchi, Array<char>& key)
{
    InchiLocker locker;
    // An InChIKey has 27 characters, and the library writes a terminating zero after them.
    key.clear_resize(28);
    key.zerofill();
    int ret = InchiLibrary::getInchiKeyFromInchi(inchi, key.ptr());
    switch (ret)
    {
    case INCHIKEY_OK:
        return;
    case INCHIKEY_UNKNOWN_ERROR:
        throw Error("INCHIKEY_UNKNOWN_ERROR");
    case INCHIKEY_EMPTY_INPUT:
        throw Error("INCHIKEY_EMPTY_INPUT");
    case INCHIKEY_INVALID_INCHI_PREFIX:
        throw Error("INCHIKEY_INVALID_INCHI_PREFIX");
    case INCHIKEY_NOT_ENOUGH_MEMORY:
        throw Error("INCHIKEY_NOT_ENOUGH_MEMORY");
    case INCHIKEY_INVALID_INCHI:
        throw Error("INCHIKEY_INVALID_INCHI");
    case INCHIKEY_INVALID_STD_INCHI:
        throw Error("INCHIKEY_INVALID_STD_INCHI");
    default:
        throw Error("Undefined error");
    }
}

} // namespace tarvic
