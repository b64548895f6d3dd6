// CmfLoader: the CMF record reader and the coordinate block reader.
#include "formats/cmf_loader.h"

#include <array>
#include <cstring>
#include <utility>

#include "io/lzw_decoder.h"
#include "io/lzw_dict.h"
#include "io/scanner.h"
#include "formats/cmf_symbol_codes.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/structure_limits.h"

namespace tarvic
{

namespace
{

bool isLabelCode(int code)
{
    return (code >= CMF_MIN_ELEMENT && code <= CMF_MAX_ELEMENT) || code == CMF_PSEUDOATOM || code == CMF_RSITE ||
           code == CMF_RSITE_EXT;
}

bool isCycleCode(int code)
{
    return code == CMF_CYCLES_PLUS || (code >= CMF_CYCLES && code < CMF_CYCLES + CMF_NUM_OF_CYCLES);
}

// Far above any ring count a record can hold, and far below int overflow.
const int MAX_CYCLE_NUMBER = 1 << 24;

} // namespace

LOCAL_POOL_DEFINE(CmfLoader);

#define CMF_LOADER_BIND_MEMBERS                                                                                        \
    LOCAL_POOL_INIT(), LOCAL_POOL_BIND(atom_mapping), LOCAL_POOL_BIND(bond_mapping), LOCAL_POOL_BIND(inv_atom_mapping),    \
        LOCAL_POOL_BIND(inv_bond_mapping), LOCAL_POOL_BIND(_atoms), LOCAL_POOL_BIND(_bonds),                           \
        LOCAL_POOL_BIND(_pseudo_labels), LOCAL_POOL_BIND(_attachments), LOCAL_POOL_BIND(_sgroup_order),                \
        LOCAL_POOL_BIND(_atom_stack), LOCAL_POOL_BIND(_cycles), LOCAL_POOL_BIND(_text)

CmfLoader::CmfLoader(LzwDict& dict, Scanner& scanner) : CMF_LOADER_BIND_MEMBERS
{
    _init();
    _decoder_obj.emplace(dict, scanner);
    _lzw_scanner.emplace(*_decoder_obj);
    _scanner = &*_lzw_scanner;
}

CmfLoader::CmfLoader(LzwDecoder& decoder) : CMF_LOADER_BIND_MEMBERS
{
    _init();
    _lzw_scanner.emplace(decoder);
    _scanner = &*_lzw_scanner;
}

CmfLoader::CmfLoader(Scanner& scanner) : CMF_LOADER_BIND_MEMBERS
{
    _init();
    _scanner = &scanner;
}

#undef CMF_LOADER_BIND_MEMBERS

CmfLoader::~CmfLoader()
{
}

void CmfLoader::_init()
{
    skip_cistrans = false;
    skip_stereocenters = false;
    skip_valence = false;
    version = 2;
    atom_flags = nullptr;
    bond_flags = nullptr;
    has_mapping = false;
    _scanner = nullptr;
    _mol = nullptr;
    // The pooled arrays keep what an earlier holder left in them.
    atom_mapping.clear();
    bond_mapping.clear();
    inv_atom_mapping.clear();
    inv_bond_mapping.clear();
    _sgroup_order.clear();
}

bool CmfLoader::_getNextCode(int& code)
{
    if (_scanner->isEOF())
        return false;
    code = _scanner->readByte();
    return true;
}

int CmfLoader::_readCode(const char* eof_message)
{
    int code;
    if (!_getNextCode(code))
        throw Error("%s", eof_message);
    return code;
}

unsigned int CmfLoader::_readPacked()
{
    return _scanner->readPackedUInt();
}

int CmfLoader::_stackTop(int code)
{
    if (_atom_stack.size() == 0)
        throw Error("unexpected code: %d", code);
    return _atom_stack.top();
}

void CmfLoader::loadMolecule(Molecule& mol)
{
    mol.clear();
    _mol = nullptr;
    has_mapping = false;
    _sgroup_order.clear();
    atom_mapping.clear();
    bond_mapping.clear();
    inv_atom_mapping.clear();
    inv_bond_mapping.clear();

    _atoms.clear();
    _bonds.clear();
    _pseudo_labels.clear();
    _attachments.clear();
    _atom_stack.clear();
    _cycles.clear();

    int code;
    // An empty input is no record: the molecule stays empty and loadXyz
    // still refuses to run.
    if (!_getNextCode(code))
        return;

    bool ext = _readAtomPart(code);
    _buildMolecule(mol);
    if (ext)
        _readExtSection(mol);

    if (atom_flags != nullptr)
    {
        atom_flags->clear();
        for (int i = 0; i < _atoms.size(); i++)
            atom_flags->push(_atoms[i].flags);
    }
    if (bond_flags != nullptr)
    {
        bond_flags->clear();
        for (int i = 0; i < _bonds.size(); i++)
            bond_flags->push(_bonds[i].flags);
    }

    _applyStereo(mol);
    _mol = &mol;
    if (has_mapping)
        _applyMapping(mol);
}

// Replays the atom part with an atom stack; returns true when it ended with
// the extension section's announcement.
bool CmfLoader::_readAtomPart(int code)
{
    bool first = true;
    bool have = true;
    int pending_bond = -1;

    while (have)
    {
        if (code == CMF_TERMINATOR || code == CMF_EXT)
            break;

        if (!first)
        {
            int n;
            while (_readCycleNumber(code, n))
            {
                // The writer takes the lowest free number, so an opening is
                // never beyond the numbers in use.
                if (n > _cycles.size())
                    throw Error("cycle number %d out of range", n);
                if (n == _cycles.size())
                    _cycles.push(-1);
                if (_cycles[n] != -1)
                    throw Error("cycle #%d already in use", n);
                _cycles[n] = _stackTop(code);
                if (!(have = _getNextCode(code)))
                    break;
            }
            if (!have || code == CMF_TERMINATOR || code == CMF_EXT)
                break;
        }

        if (code == CMF_SEPARATOR)
        {
            _stackTop(code);
            _atom_stack.pop();
            first = true;
            have = _getNextCode(code);
            continue;
        }
        if (code == CMF_OPEN_BRACKET)
        {
            _atom_stack.push(_stackTop(code));
            have = _getNextCode(code);
            continue;
        }
        if (code == CMF_CLOSE_BRACKET)
        {
            _stackTop(code);
            _atom_stack.pop();
            have = _getNextCode(code);
            continue;
        }

        if (!first)
        {
            int beg = _stackTop(code);
            checkStructureBonds<Error>(_bonds.size() + 1LL);
            _BondDesc& bond = _bonds.push();
            std::memset(&bond, 0, sizeof(bond));
            bond.beg = beg;
            bond.end = -1;
            _readBond(code, bond);

            int n;
            if (_readCycleNumber(code, n))
            {
                if (n >= _cycles.size() || _cycles[n] == -1)
                    throw Error("bad cycle number after bond symbol");
                _bonds.top().end = _cycles[n];
                _cycles[n] = -1;
                have = _getNextCode(code);
                continue;
            }
            pending_bond = _bonds.size() - 1;
        }

        if (!isLabelCode(code))
            throw Error("unexpected code: %d", code);

        int idx = _atoms.size();
        checkStructureAtoms<Error>(idx + 1LL);
        _AtomDesc& atom = _atoms.push();
        std::memset(&atom, 0, sizeof(atom));
        atom.pseudo_atom_idx = -1;
        atom.hydrogens = -1;
        atom.valence = -1;
        if (!first)
            _atom_stack.pop();
        _atom_stack.push(idx);
        first = false;
        if (pending_bond >= 0)
        {
            _bonds[pending_bond].end = idx;
            pending_bond = -1;
        }
        have = _readAtom(code, _atoms[idx], idx);
    }
    return have && code == CMF_EXT;
}

// Reads one label and its properties; code holds the label on entry and
// the first code after the record on a true return (false: end of input).
bool CmfLoader::_readAtom(int& code, _AtomDesc& atom, int atom_idx)
{
    if (code == CMF_PSEUDOATOM)
    {
        int len = _readCode("pseudo-atom identifier must be followed by length");
        if (len == 0)
            throw Error("empty pseudo-atom");
        _text.clear();
        for (int i = 0; i < len; i++)
            _text.push((char)_readCode("pseudo-atom label is incomplete"));
        atom.label = 0;
        atom.pseudo_atom_idx = _pseudo_labels.add(_text);
    }
    else if (code == CMF_RSITE)
    {
        atom.label = Molecule::ELEM_RSITE;
        atom.rsite_bits = _scanner->readByte();
    }
    else if (code == CMF_RSITE_EXT)
    {
        atom.label = Molecule::ELEM_RSITE;
        atom.rsite_bits = (int)_readPacked();
    }
    else
        atom.label = code;

    if (!_getNextCode(code))
        return false;

    if (code >= CMF_CHARGES + CMF_MIN_CHARGE && code <= CMF_CHARGES + CMF_MAX_CHARGE && code != CMF_SEPARATOR)
    {
        atom.charge = code - CMF_CHARGES;
        if (!_getNextCode(code))
            return false;
    }
    if (code == CMF_CHARGE_EXT)
    {
        atom.charge = (int)_scanner->readByte() - 128;
        if (!_getNextCode(code))
            return false;
    }

    // Pseudo-atoms and R-sites measure isotopes against element 0, as the
    // writer does.
    int element = atom.label == Molecule::ELEM_RSITE ? 0 : atom.label;
    if (code >= CMF_ISOTOPE_ZERO && code <= CMF_ISOTOPE_MINUS2)
    {
        static const int shift[] = {0, 1, 2, -1, -2};
        atom.isotope = Element::getDefaultIsotope(element) + shift[code - CMF_ISOTOPE_ZERO];
        if (!_getNextCode(code))
            return false;
    }
    if (code == CMF_ISOTOPE_OTHER)
    {
        int diff = _readCode("expecting mass difference");
        atom.isotope = Element::getDefaultIsotope(element) + diff - 100;
        if (!_getNextCode(code))
            return false;
    }

    if (code >= CMF_RADICAL_SINGLET && code <= CMF_RADICAL_TRIPLET)
    {
        atom.radical = code - CMF_RADICAL_SINGLET + 1;
        if (!_getNextCode(code))
            return false;
    }

    if (code >= CMF_STEREO_ANY && code <= CMF_STEREO_LAST)
    {
        int stereo = code;
        if (stereo > CMF_STEREO_ABS_0)
        {
            stereo -= CMF_STEREO_INVERT;
            atom.stereo_invert_pyramid = true;
        }
        if (stereo == CMF_STEREO_ANY)
            atom.stereo_type = MoleculeStereocenters::STEREO_ANY;
        else if (stereo <= CMF_STEREO_AND_0 + 4)
        {
            atom.stereo_type = MoleculeStereocenters::STEREO_AND;
            atom.stereo_group = stereo - CMF_STEREO_AND_0;
        }
        else if (stereo <= CMF_STEREO_OR_0 + 4)
        {
            atom.stereo_type = MoleculeStereocenters::STEREO_OR;
            atom.stereo_group = stereo - CMF_STEREO_OR_0;
        }
        else
            atom.stereo_type = MoleculeStereocenters::STEREO_ABS;
        if (!_getNextCode(code))
            return false;
    }

    if (code == CMF_STEREO_ALLENE_0 + 1 || code == CMF_STEREO_ALLENE_0 + 2)
    {
        atom.allene_stereo_parity = code - CMF_STEREO_ALLENE_0;
        if (!_getNextCode(code))
            return false;
    }

    if (code >= CMF_IMPLICIT_H && code <= CMF_IMPLICIT_H + CMF_MAX_IMPLICIT_H)
    {
        atom.hydrogens = code - CMF_IMPLICIT_H;
        if (!_getNextCode(code))
            return false;
    }

    if (code >= CMF_VALENCE && code <= CMF_VALENCE + CMF_MAX_VALENCE)
    {
        atom.valence = code - CMF_VALENCE;
        if (!_getNextCode(code))
            return false;
    }
    if (code == CMF_VALENCE_EXT)
    {
        atom.valence = (int)_readPacked();
        if (!_getNextCode(code))
            return false;
    }

    while (code == CMF_ATTACHPT)
    {
        _AttachmentDesc& att = _attachments.push();
        att.atom = atom_idx;
        att.order = _readCode("expected attachment index");
        if (!_getNextCode(code))
            return false;
    }

    while (code >= CMF_ATOM_FLAGS && code < CMF_ATOM_FLAGS + CMF_NUM_OF_ATOM_FLAGS)
    {
        atom.flags |= 1 << (code - CMF_ATOM_FLAGS);
        if (!_getNextCode(code))
            return false;
    }

    if (code == CMF_HIGHLIGHTED)
    {
        atom.highlighted = true;
        if (!_getNextCode(code))
            return false;
    }
    return true;
}

// Reads a bond code and its modifiers; code holds the first code after it.
void CmfLoader::_readBond(int& code, _BondDesc& bond)
{
    switch (code)
    {
    case CMF_BOND_SINGLE_CHAIN: bond.type = 1; break;
    case CMF_BOND_SINGLE_RING: bond.type = 1; bond.in_ring = true; break;
    case CMF_BOND_DOUBLE_CHAIN: bond.type = 2; break;
    case CMF_BOND_DOUBLE_RING: bond.type = 2; bond.in_ring = true; break;
    case CMF_BOND_DOUBLE_CHAIN_CIS: bond.type = 2; bond.cis_trans = MoleculeCisTrans::CIS; break;
    case CMF_BOND_DOUBLE_CHAIN_TRANS: bond.type = 2; bond.cis_trans = MoleculeCisTrans::TRANS; break;
    case CMF_BOND_DOUBLE_RING_CIS:
        bond.type = 2;
        bond.cis_trans = MoleculeCisTrans::CIS;
        bond.in_ring = true;
        break;
    case CMF_BOND_DOUBLE_RING_TRANS:
        bond.type = 2;
        bond.cis_trans = MoleculeCisTrans::TRANS;
        bond.in_ring = true;
        break;
    case CMF_BOND_TRIPLE_CHAIN: bond.type = 3; break;
    case CMF_BOND_TRIPLE_RING: bond.type = 3; bond.in_ring = true; break;
    case CMF_BOND_AROMATIC: bond.type = 4; bond.in_ring = true; break;
    case CMF_BOND_DOUBLE_IGNORED_CIS_TRANS_RING:
        bond.type = 2;
        bond.cis_trans = -1;
        bond.in_ring = true;
        break;
    case CMF_BOND_DOUBLE_IGNORED_CIS_TRANS_CHAIN: bond.type = 2; bond.cis_trans = -1; break;
    default: throw Error("cannot decode bond: code %d", code);
    }

    while (true)
    {
        code = _readCode("nothing is after the bond code");
        if (code >= CMF_BOND_FLAGS && code < CMF_BOND_FLAGS + CMF_NUM_OF_BOND_FLAGS)
            bond.flags |= 1 << (code - CMF_BOND_FLAGS);
        else if (code == CMF_BOND_UP)
            bond.direction = BOND_UP;
        else if (code == CMF_BOND_DOWN)
            bond.direction = BOND_DOWN;
        else if (code == CMF_BOND_EITHER)
            bond.direction = BOND_EITHER;
        else if (code == CMF_BOND_SWAP_ENDS)
            bond.swap = true;
        else if (code == CMF_HIGHLIGHTED)
            bond.highlighted = true;
        else
            return;
    }
}

// False, reading nothing, when code starts no cycle number; otherwise n is
// the number and code its last code.
bool CmfLoader::_readCycleNumber(int& code, int& n)
{
    if (!isCycleCode(code))
        return false;
    n = 0;
    while (code == CMF_CYCLES_PLUS)
    {
        n += CMF_NUM_OF_CYCLES;
        if (n > MAX_CYCLE_NUMBER)
            throw Error("cycle number %d out of range", n);
        code = _readCode("CYCLES_PLUS symbol must not be the last one");
    }
    if (code < CMF_CYCLES || code >= CMF_CYCLES + CMF_NUM_OF_CYCLES)
        throw Error("CYCLES_PLUS symbol must be followed by a cycle number");
    n += code - CMF_CYCLES;
    return true;
}

void CmfLoader::_buildMolecule(Molecule& mol)
{
    for (int i = 0; i < _atoms.size(); i++)
    {
        const _AtomDesc& desc = _atoms[i];
        int idx = mol.addAtom(desc.label);
        if (desc.pseudo_atom_idx >= 0)
            mol.setPseudoAtom(idx, _pseudo_labels.at(desc.pseudo_atom_idx));
        // Bit 31 (R-group 32) makes the int negative: any bit counts.
        if (desc.rsite_bits != 0)
            mol.setRSiteBits(idx, desc.rsite_bits);
        mol.setAtomCharge(idx, desc.charge);
        mol.setAtomIsotope(idx, desc.isotope);
        if (desc.hydrogens >= 0)
            mol.setImplicitH(idx, desc.hydrogens);
        mol.setAtomRadical(idx, desc.radical);
        if (desc.highlighted)
            mol.highlightAtom(idx);
    }

    for (int i = 0; i < _bonds.size(); i++)
    {
        const _BondDesc& desc = _bonds[i];
        int idx = desc.swap ? mol.addBond_Silent(desc.end, desc.beg, desc.type)
                            : mol.addBond_Silent(desc.beg, desc.end, desc.type);
        mol.setEdgeTopology(idx, desc.in_ring ? 1 : 2);
        if (desc.direction != 0)
            mol.setBondDirection(idx, desc.direction);
        if (desc.highlighted)
            mol.highlightBond(idx);
    }

    for (int i = 0; i < _attachments.size(); i++)
        mol.addAttachmentPoint(_attachments[i].order, _attachments[i].atom);

    // The stream's ring and chain marks stand; no ring perception.
    mol.validateEdgeTopologies();
}

void CmfLoader::_applyStereo(Molecule& mol)
{
    if (!skip_cistrans)
        for (int i = 0; i < _bonds.size(); i++)
        {
            int parity = _bonds[i].cis_trans;
            if (parity == 0)
                continue;
            if (parity == -1)
                mol.cis_trans.ignore(i);
            else
                mol.cis_trans.setParity(i, parity);
            mol.cis_trans.restoreSubstituents(i);
        }

    if (!skip_valence)
        for (int i = 0; i < _atoms.size(); i++)
            if (_atoms[i].valence >= 0)
                mol.setValence(i, _atoms[i].valence);

    if (!skip_stereocenters)
        for (int i = 0; i < _atoms.size(); i++)
            if (_atoms[i].stereo_type != 0)
                mol.stereocenters.add(i, _atoms[i].stereo_type, _atoms[i].stereo_group, _atoms[i].stereo_invert_pyramid);

    for (int i = 0; i < _atoms.size(); i++)
    {
        int parity = _atoms[i].allene_stereo_parity;
        if (parity == 0)
            continue;
        int left, right, subst[4];
        bool pure_h[4];
        if (!MoleculeAlleneStereo::possibleCenter(mol, i, left, right, subst, pure_h))
            throw Error("invalid molecule allene stereo marker");
        // The stored parity refers to each end's substituents in ascending
        // index order.
        if (subst[1] != -1 && subst[1] < subst[0])
            std::swap(subst[0], subst[1]);
        if (subst[3] != -1 && subst[3] < subst[2])
            std::swap(subst[2], subst[3]);
        if (pure_h[0])
        {
            std::swap(subst[0], subst[1]);
            parity = 3 - parity;
        }
        if (pure_h[2])
        {
            std::swap(subst[2], subst[3]);
            parity = 3 - parity;
        }
        mol.allene_stereo.add(i, left, right, subst, parity);
    }
}

// ---- extension section ----

void CmfLoader::_readString(Array<char>& dest)
{
    unsigned int len = _readPacked();
    dest.clear();
    // One byte at a time: a stored length is no reason to allocate.
    for (unsigned int i = 0; i < len; i++)
        dest.push((char)_scanner->readByte());
    dest.push(0);
}

void CmfLoader::_readPositions(Array<int>& dest, int limit)
{
    unsigned int count = _readPacked();
    dest.clear();
    for (unsigned int i = 0; i < count; i++)
    {
        unsigned int value = _readPacked();
        if (value >= (unsigned int)limit)
            throw Error("position %d out of range", (int)value);
        dest.push((int)value);
    }
}

void CmfLoader::_readBaseSGroup(SGroup& sgroup, int atom_count, int bond_count)
{
    _readPositions(sgroup.atoms, atom_count);
    _readPositions(sgroup.bonds, bond_count);
}

// A mapping must be a permutation of the record's atoms (or bonds).
void CmfLoader::_readMapping(Array<int>& mapping, Array<int>& inverse, int count)
{
    unsigned int stored = _readPacked();
    if (stored != (unsigned int)count)
        throw Error("invalid order mapping");
    mapping.clear();
    inverse.clear_resize(count);
    inverse.fffill();
    for (int i = 0; i < count; i++)
    {
        unsigned int value = _readPacked();
        if (value >= (unsigned int)count || inverse[(int)value] != -1)
            throw Error("invalid order mapping");
        inverse[(int)value] = i;
        mapping.push((int)value);
    }
}

void CmfLoader::_readExtSection(Molecule& mol)
{
    int atom_count = _atoms.size();
    int bond_count = _bonds.size();
    _sgroup_order.clear();

    while (true)
    {
        int code = _readCode("_readExtSection: unexpected end of the stream");
        if (code == CMF_TERMINATOR)
            break;

        if (code >= CMF_DATASGROUP && code <= CMF_GENERICSGROUP)
        {
            static const int types[] = {SGroup::SG_TYPE_DAT, SGroup::SG_TYPE_SUP, SGroup::SG_TYPE_SRU,
                                        SGroup::SG_TYPE_MUL, SGroup::SG_TYPE_GEN};
            int idx = mol.sgroups.addSGroup(types[code - CMF_DATASGROUP]);
            SGroup& sg = mol.sgroups.getSGroup(idx);
            _readBaseSGroup(sg, atom_count, bond_count);

            if (sg.type == SGroup::SG_TYPE_DAT)
            {
                DataSGroup& dsg = static_cast<DataSGroup&>(sg);
                _readString(dsg.description);
                _readString(dsg.data_name);
                _readString(dsg.data_type);
                _readString(dsg.query_code);
                _readString(dsg.query_oper);
                _readString(dsg.data);
                int flags = _scanner->readByte();
                dsg.display_code = flags & 0x0F;
                dsg.detached = (flags & (1 << 4)) != 0;
                dsg.relative = (flags & (1 << 5)) != 0;
                dsg.display_units = (flags & (1 << 6)) != 0;
                dsg.num_chars = (int)_readPacked();
                dsg.tag = (char)_scanner->readByte();
            }
            else if (sg.type == SGroup::SG_TYPE_SUP)
            {
                Superatom& sa = static_cast<Superatom&>(sg);
                _readString(sa.label);
                _readString(sa.class_name);
                int byte = _scanner->readByte();
                sa.display_option = byte & 1;
                int connections = byte >> 1;
                sa.bond_connections.clear();
                for (int j = 0; j < connections; j++)
                {
                    unsigned int value = _readPacked();
                    // value - 1 is a bond of the record or -1 for none.
                    if (value > (unsigned int)bond_count)
                        throw Error("position %d out of range", (int)value - 1);
                    Superatom::_BondConnection& bc = sa.bond_connections.push();
                    bc.bond = (int)value - 1;
                    bc.bond_dir.set(0, 0);
                }
            }
            else if (sg.type == SGroup::SG_TYPE_SRU)
            {
                RepeatingUnit& ru = static_cast<RepeatingUnit&>(sg);
                if (version >= 2)
                    _readString(ru.subscript);
                else
                    ru.subscript.readString("n", true);
                ru.connectivity = (int)_readPacked();
            }
            else if (sg.type == SGroup::SG_TYPE_MUL)
            {
                MultipleGroup& mg = static_cast<MultipleGroup&>(sg);
                _readPositions(mg.parent_atoms, atom_count);
                mg.multiplier = (int)_readPacked();
            }
            _sgroup_order.push(idx);
        }
        else if (code == CMF_RSITE_ATTACHMENTS)
        {
            unsigned int rsite = _readPacked();
            if (rsite >= (unsigned int)atom_count)
                throw Error("position %d out of range", (int)rsite);
            unsigned int count = _readPacked();
            for (unsigned int j = 0; j < count; j++)
            {
                unsigned int att = _readPacked();
                if (att >= (unsigned int)atom_count)
                    throw Error("position %d out of range", (int)att);
                mol.setRSiteAttachmentOrder((int)rsite, (int)att, (int)j);
            }
        }
        else if (code == CMF_MAPPING)
        {
            _readMapping(atom_mapping, inv_atom_mapping, atom_count);
            _readMapping(bond_mapping, inv_bond_mapping, bond_count);
            has_mapping = true;
        }
        else
            throw Error("unexpected code: %d", code);
    }
}

namespace
{

int mapped(const Array<int>* map, int value)
{
    return map == nullptr ? value : map->at(value);
}

void copyPositions(const Array<int>& from, Array<int>& to, const Array<int>* map)
{
    to.clear();
    for (int i = 0; i < from.size(); i++)
        to.push(mapped(map, from[i]));
}

// Appends a copy of the fields a CMF item carries, with atom and bond
// positions translated through the maps (null: unchanged).
void copyRecordSGroup(SGroup& from, MoleculeSGroups& to, const Array<int>* atom_map, const Array<int>* bond_map)
{
    SGroup& sg = to.getSGroup(to.addSGroup(from.type));
    copyPositions(from.atoms, sg.atoms, atom_map);
    copyPositions(from.bonds, sg.bonds, bond_map);
    sg.brackets.copy(from.brackets);
    if (from.type == SGroup::SG_TYPE_DAT)
    {
        DataSGroup& f = static_cast<DataSGroup&>(from);
        DataSGroup& t = static_cast<DataSGroup&>(sg);
        t.copyFields(f);
    }
    else if (from.type == SGroup::SG_TYPE_SUP)
    {
        Superatom& f = static_cast<Superatom&>(from);
        Superatom& t = static_cast<Superatom&>(sg);
        t.label.copy(f.label);
        t.class_name.copy(f.class_name);
        t.display_option = f.display_option;
        // The writer's own bond indices, not stream positions.
        t.bond_connections.copy(f.bond_connections);
    }
    else if (from.type == SGroup::SG_TYPE_SRU)
    {
        RepeatingUnit& f = static_cast<RepeatingUnit&>(from);
        RepeatingUnit& t = static_cast<RepeatingUnit&>(sg);
        t.subscript.copy(f.subscript);
        t.connectivity = f.connectivity;
    }
    else if (from.type == SGroup::SG_TYPE_MUL)
    {
        MultipleGroup& f = static_cast<MultipleGroup&>(from);
        MultipleGroup& t = static_cast<MultipleGroup&>(sg);
        copyPositions(f.parent_atoms, t.parent_atoms, atom_map);
        t.multiplier = f.multiplier;
    }
}

} // namespace

// Rebuilds the molecule in the writer's atom and bond order. The S-groups
// are carried by hand: a molecule copy would drop those without atoms and
// bonds and translate superatom connections, which already hold the
// writer's bond indices. Their indices stay, so the coordinate block finds
// them in item order.
void CmfLoader::_applyMapping(Molecule& mol)
{
    POOLED_LOCAL(Molecule, kept);
    for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
        copyRecordSGroup(mol.sgroups.getSGroup(i), kept.sgroups, &inv_atom_mapping, &inv_bond_mapping);
    mol.sgroups.clear();

    POOLED_LOCAL(Molecule, tmp);
    tmp.makeEdgeSubmolecule(mol, atom_mapping, bond_mapping, nullptr, 0);
    mol.clone(tmp, nullptr, nullptr, 0);

    mol.sgroups.clear();
    for (int i = kept.sgroups.begin(); i != kept.sgroups.end(); i = kept.sgroups.next(i))
        copyRecordSGroup(kept.sgroups.getSGroup(i), mol.sgroups, nullptr, nullptr);
    kept.sgroups.clear();
}

// ---- coordinate block ----

void CmfLoader::loadXyz(Scanner& scanner)
{
    if (_mol == nullptr)
        throw Error("loadMolecule() must be called prior to loadXyz()");
    Molecule& mol = *_mol;

    CmfSaver::VecRange range;
    range.xyz_min.x = scanner.readBinaryFloat();
    range.xyz_min.y = scanner.readBinaryFloat();
    range.xyz_min.z = scanner.readBinaryFloat();
    range.xyz_range.x = scanner.readBinaryFloat();
    range.xyz_range.y = scanner.readBinaryFloat();
    range.xyz_range.z = scanner.readBinaryFloat();
    range.have_z = scanner.readByte() != 0;

    for (int i = 0; i < _atoms.size(); i++)
    {
        Vec3f pos;
        _readVec3f(scanner, pos, range);
        int idx = has_mapping ? inv_atom_mapping[i] : i;
        mol.setAtomXyz(idx, pos);
    }
    _readSGroupXYZ(scanner, mol, range);
    mol.has_xyz = true;
}

// m + (w / 65535) * r in 32-bit floats, step by step.
float CmfLoader::_readFloatInRange(Scanner& scanner, float min, float range)
{
    unsigned short word = scanner.readBinaryWord();
    // volatile keeps the compiler from fusing the steps into one
    // multiply-add, which would round differently.
    volatile float t = (float)word / 65535.0f;
    t = t * range;
    t = t + min;
    return t;
}

void CmfLoader::_readVec3f(Scanner& scanner, Vec3f& pos, const CmfSaver::VecRange& range)
{
    pos.x = _readFloatInRange(scanner, range.xyz_min.x, range.xyz_range.x);
    pos.y = _readFloatInRange(scanner, range.xyz_min.y, range.xyz_range.y);
    pos.z = range.have_z ? _readFloatInRange(scanner, range.xyz_min.z, range.xyz_range.z) : 0.0f;
}

void CmfLoader::_readVec2f(Scanner& scanner, Vec2f& pos, const CmfSaver::VecRange& range)
{
    pos.x = _readFloatInRange(scanner, range.xyz_min.x, range.xyz_range.x);
    pos.y = _readFloatInRange(scanner, range.xyz_min.y, range.xyz_range.y);
}

void CmfLoader::_readDir2f(Scanner& scanner, Vec2f& dir, const CmfSaver::VecRange& range)
{
    dir.x = _readFloatInRange(scanner, -range.xyz_range.x, 2 * range.xyz_range.x);
    dir.y = _readFloatInRange(scanner, -range.xyz_range.y, 2 * range.xyz_range.y);
}

void CmfLoader::_readBaseSGroupXyz(Scanner& scanner, SGroup& sgroup, const CmfSaver::VecRange& range)
{
    unsigned int count = scanner.readPackedUInt();
    sgroup.brackets.clear();
    // Bracket by bracket: the stored count is no reason to allocate.
    for (unsigned int i = 0; i < count; i++)
    {
        std::array<Vec2f, 2> bracket;
        _readVec2f(scanner, bracket[0], range);
        _readVec2f(scanner, bracket[1], range);
        sgroup.brackets.push(bracket);
    }
}

void CmfLoader::_readSGroupXYZ(Scanner& scanner, Molecule& mol, const CmfSaver::VecRange& range)
{
    for (int i = 0; i < _sgroup_order.size(); i++)
    {
        int idx = _sgroup_order[i];
        if (!mol.sgroups.hasSGroup(idx))
            continue;
        SGroup& sg = mol.sgroups.getSGroup(idx);
        switch (sg.type)
        {
        case SGroup::SG_TYPE_GEN:
        case SGroup::SG_TYPE_SRU:
        case SGroup::SG_TYPE_MUL: _readBaseSGroupXyz(scanner, sg, range); break;
        case SGroup::SG_TYPE_DAT:
            _readBaseSGroupXyz(scanner, sg, range);
            _readVec2f(scanner, static_cast<DataSGroup&>(sg).display_pos, range);
            break;
        case SGroup::SG_TYPE_SUP: {
            _readBaseSGroupXyz(scanner, sg, range);
            Superatom& sa = static_cast<Superatom&>(sg);
            for (int j = 0; j < sa.bond_connections.size(); j++)
                _readDir2f(scanner, sa.bond_connections[j].bond_dir, range);
            break;
        }
        default: break;
        }
    }
}

} // namespace tarvic
