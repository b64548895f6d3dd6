// CmfSaver: the CMF record writer and the coordinate block writer.
#include "formats/cmf_saver.h"

#include <cstring>

#include "graph/dfs_walk.h"
#include "io/lzw_dict.h"
#include "io/lzw_encoder.h"
#include "io/output.h"
#include "formats/cmf_symbol_codes.h"
#include "molecule/element.h"
#include "molecule/molecule.h"

namespace tarvic
{

// Turns a molecule into a compact byte record and, on request, a separate block of quantised
// coordinates. A depth-first walk fixes the order in which atoms and bonds are written, and the
// mappings from molecule index to stream position built along the way are reused for stereo
// parities, groups and attachment lists. All record bytes go through one output pointer, which
// leads either straight to the caller's output or through an LZW encoder. The coordinate block
// carries no atom numbers or group types of its own, so it follows the atom sequence left by the
// last successful save, and saveMolecule must come before saveXyz.
LOCAL_POOL_DEFINE(CmfSaver);

// Codes the record with an encoder owned by this object. _output ends up pointing at a member of
// the saver itself, so it is valid only as long as the saver stays where it is.
CmfSaver::CmfSaver(LzwDict& dict, Output& output)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_atom_sequence), LOCAL_POOL_BIND(_atom_mapping), LOCAL_POOL_BIND(_bond_mapping),
      LOCAL_POOL_BIND(_branch_counters), LOCAL_POOL_BIND(_cycle_slots)
{
    // Must run before the output is wired up, because it resets _output to null.
    _init();
    // A dictionary that is already initialised is left as it is, so entries gathered from earlier
    // records stay usable.
    if (!dict.isInitialized())
        dict.init(256, 16);
    _encoder_obj.emplace(dict, output);
    // The wrapper is built on the encoder made just above, so these two steps cannot change
    // places.
    _encoder_output_obj.emplace(*_encoder_obj);
    _output = &*_encoder_output_obj;
}

// Codes through an encoder that belongs to the caller. saveMolecule starts it for each record but
// does not finish it; finish is called only on the encoder the saver owns.
CmfSaver::CmfSaver(LzwEncoder& encoder)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_atom_sequence), LOCAL_POOL_BIND(_atom_mapping), LOCAL_POOL_BIND(_bond_mapping),
      LOCAL_POOL_BIND(_branch_counters), LOCAL_POOL_BIND(_cycle_slots)
{
    _init();
    _ext_encoder = &encoder;
    _encoder_output_obj.emplace(encoder);
    _output = &*_encoder_output_obj;
}

// Writes plain codes: with neither encoder set, the start and finish steps in saveMolecule are
// skipped.
CmfSaver::CmfSaver(Output& output)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_atom_sequence), LOCAL_POOL_BIND(_atom_mapping), LOCAL_POOL_BIND(_bond_mapping),
      LOCAL_POOL_BIND(_branch_counters), LOCAL_POOL_BIND(_cycle_slots)
{
    _init();
    _output = &output;
}

CmfSaver::~CmfSaver()
{
}

void CmfSaver::_init()
{
    atom_flags = nullptr;
    bond_flags = nullptr;
    save_bond_dirs = false;
    save_highlighting = false;
    save_mapping = false;
    _output = nullptr;
    _ext_encoder = nullptr;
    _mol = nullptr;
    // The pooled arrays keep what an earlier holder left in them.
    _atom_sequence.clear();
}

// Molecule atom indices in stream order: element k is the atom written k-th. The reference is to
// the saver's own array, which the next save clears and refills.
const Array<int>& CmfSaver::getAtomSequence()
{
    return _atom_sequence;
}

void CmfSaver::saveMolecule(Molecule& mol)
{
    // At most one of the two encoders exists, depending on the constructor used, and it has to be
    // started before the first byte of the record.
    if (_ext_encoder != nullptr)
        _ext_encoder->start();
    if (_encoder_obj)
        _encoder_obj->start();

    // A failed save leaves no molecule for saveXyz.
    _mol = nullptr;
    _writeRecord(mol);

    if (_encoder_obj)
        _encoder_obj->finish();
    // Set only once the record is complete. This is a pointer, not a copy, so the molecule must
    // still be alive and unchanged when saveXyz is called.
    _mol = &mol;
}

// The depth-first walk gives the atom order; branches are bracketed like
// parentheses and every ring closure gets the lowest free cycle number.
void CmfSaver::_writeRecord(Molecule& mol)
{
    DfsWalk walk(mol);
    walk.walk();
    const Array<DfsWalk::SeqElem>& seq = walk.getSequence();

    // Filled before anything is written, because the parity of an atom or double bond may depend
    // on neighbours that come later in the stream.
    walk.calcMapping(_atom_mapping);
    _atom_sequence.clear();
    // Sized by the end of the index range rather than by the atom count, since the counters are
    // looked up by vertex index and indices may have gaps.
    _branch_counters.clear_resize(mol.vertexEnd());
    _branch_counters.zerofill();
    // The position in this array is the cycle number and the value is the atom that opened the
    // ring, or -1 when the number is free.
    _cycle_slots.clear();
    _bond_mapping.clear_resize(mol.edgeEnd());
    // Every entry becomes -1, which marks a bond not yet written; _encodeUIntArray and the mapping
    // output rely on that mark.
    _bond_mapping.fffill();
    int bond_counter = 0;
    const int* mapping = _atom_mapping.ptr();

    for (int i = 0; i < seq.size(); i++)
    {
        int v = seq[i].vertex;
        int p = seq[i].parent_vertex;
        int e = seq[i].parent_edge;

        // An element without a parent starts a new connected component. The first one needs no
        // separator before it.
        if (i > 0 && p == -1)
            _output->writeByte(CMF_SEPARATOR);

        if (p != -1)
        {
            // Each branch of p but the last is bracketed. With n = 3, c = 0 opens, c = 1 closes
            // and opens, and c = 2 only closes, which gives the shape A(B)(C)D. With n = 1 no
            // bracket is written. Ring closures pass through here too, so they count as branches
            // of p.
            int n = walk.numBranches(p);
            int& c = _branch_counters[p];
            if (n > 1 && c > 0)
                _output->writeByte(CMF_CLOSE_BRACKET);
            if (n > 1 && c < n - 1)
                _output->writeByte(CMF_OPEN_BRACKET);
            c++;
            if (c > n)
                throw Error("unexpected branch");

            _encodeBond(mol, e, mapping);
            // Bonds are numbered in the order they are written, ring closures included.
            _bond_mapping[e] = bond_counter++;

            int dir = mol.getBondDirection(e);
            // The direction belongs to the bond as stored, from beg to end, while the stream runs
            // from p to v. If the stored bond runs the other way, a swap code goes first so that
            // the direction keeps its meaning.
            if (save_bond_dirs && dir != 0)
            {
                const Edge& edge = mol.getEdge(e);
                if (edge.beg == v && edge.end == p)
                    _output->writeByte(CMF_BOND_SWAP_ENDS);
                else if (edge.beg != p || edge.end != v)
                    throw Error("internal");
                if (dir == BOND_UP)
                    _output->writeByte(CMF_BOND_UP);
                else if (dir == BOND_DOWN)
                    _output->writeByte(CMF_BOND_DOWN);
                else
                    _output->writeByte(CMF_BOND_EITHER);
            }

            // For a closure, v is an atom already written, the one that opened the ring. Only the
            // bond and the cycle number are stored, and the loop goes on without writing the atom
            // a second time.
            if (walk.isClosure(e))
            {
                // If v opened several rings, the lowest of its slots is taken. Any of them would
                // do, as each one leads back to v.
                int slot = _cycle_slots.find(v);
                if (slot == -1)
                    throw Error("cycle number not found");
                _encodeCycleNumber(slot);
                // Freed at once, so that a later ring can reuse the number and the numbers stay
                // small.
                _cycle_slots[slot] = -1;
                continue;
            }
        }

        _encodeAtom(mol, v, mapping);
        _atom_sequence.push(v);

        // One number is reserved for each ring that closes on this atom later. For a single
        // six-membered ring, the first atom is followed by cycle 0, and the last atom's closing
        // bond is followed by cycle 0 again.
        int openings = walk.numOpenings(v);
        for (int k = 0; k < openings; k++)
        {
            int slot = _cycle_slots.find(-1);
            if (slot == -1)
            {
                slot = _cycle_slots.size();
                _cycle_slots.push(v);
            }
            else
                _cycle_slots[slot] = v;
            _encodeCycleNumber(slot);
        }
    }

    Mapping ext_mapping;
    ext_mapping.atom_mapping = &_atom_mapping;
    ext_mapping.bond_mapping = &_bond_mapping;
    // Comes after the walk because it refers to atoms and bonds by stream position, and the bond
    // positions are complete only now.
    _encodeExtSection(mol, ext_mapping);
    _output->writeByte(CMF_TERMINATOR);
}

// Each CMF_CYCLES_PLUS adds CMF_NUM_OF_CYCLES to the code that follows. For n = CMF_NUM_OF_CYCLES
// + 2, one plus code is written and then CMF_CYCLES + 2; smaller numbers take a single byte.
void CmfSaver::_encodeCycleNumber(int n)
{
    while (n >= CMF_NUM_OF_CYCLES)
    {
        _output->writeByte(CMF_CYCLES_PLUS);
        n -= CMF_NUM_OF_CYCLES;
    }
    _output->writeByte(CMF_CYCLES + n);
}

// Writes the label first and then the optional properties, each with its own code, so a property
// at its default costs nothing. The mapping turns stereo parities into ones that hold for the
// stream order.
void CmfSaver::_encodeAtom(Molecule& mol, int idx, const int* mapping)
{
    // Set for pseudo-atoms and R-sites. They have no element number, so radical, hydrogen count
    // and valence are left out for them.
    bool special = false;
    int number = 0;

    if (mol.isPseudoAtom(idx))
    {
        const char* label = mol.getPseudoAtom(idx);
        size_t len = std::strlen(label);
        if (len < 1)
            throw Error("empty pseudo-atom");
        // The length goes into a single byte, and the label is stored without a terminating zero.
        if (len > 255)
            throw Error("pseudo-atom labels %d characters long are not supported (255 is the limit)", (int)len);
        _output->writeByte(CMF_PSEUDOATOM);
        _output->writeByte((unsigned char)len);
        _output->write(label, (int)len);
        special = true;
    }
    else if (mol.isRSite(idx))
    {
        unsigned int bits = mol.getRSiteBits(idx);
        // Up to eight R-group bits fit the short form; a site using a higher bit takes the packed
        // form under its own code.
        if (bits > 255)
        {
            _output->writeByte(CMF_RSITE_EXT);
            _output->writePackedUInt(bits);
        }
        else
        {
            _output->writeByte(CMF_RSITE);
            _output->writeByte((unsigned char)bits);
        }
        special = true;
    }
    else
    {
        number = mol.getAtomNumber(idx);
        if (number < CMF_MIN_ELEMENT || number > CMF_MAX_ELEMENT)
            throw Error("unexpected atom label");
        _output->writeByte((unsigned char)number);
    }

    int charge = mol.getAtomCharge(idx);
    if (charge != 0)
    {
        if (charge >= CMF_MIN_CHARGE && charge <= CMF_MAX_CHARGE)
            _output->writeByte((unsigned char)(CMF_CHARGES + charge));
        else
        {
            // Compared before the offset is added: a charge near the int
            // limits must not overflow.
            if (charge < -128 || charge > 127)
                throw Error("unexpected atom charge: %d", charge);
            _output->writeByte(CMF_CHARGE_EXT);
            // The shift maps -128..127 onto 0..255, so a charge of 100 sent this way is stored as
            // 228.
            _output->writeByte((unsigned char)(charge + 128));
        }
    }

    int isotope = mol.getAtomIsotope(idx);
    // Zero means no isotope was set and writes nothing. An isotope set explicitly to the element's
    // default still gets CMF_ISOTOPE_ZERO, so the two cases stay distinct.
    if (isotope > 0)
    {
        // In 64 bits: an isotope near the int limit must not overflow.
        long long diff = (long long)isotope - Element::getDefaultIsotope(number);
        switch (diff)
        {
        case 0: _output->writeByte(CMF_ISOTOPE_ZERO); break;
        case 1: _output->writeByte(CMF_ISOTOPE_PLUS1); break;
        case 2: _output->writeByte(CMF_ISOTOPE_PLUS2); break;
        case -1: _output->writeByte(CMF_ISOTOPE_MINUS1); break;
        case -2: _output->writeByte(CMF_ISOTOPE_MINUS2); break;
        default:
            // The limits are what one byte holds after adding 100: a difference of -100 is stored
            // as 0 and 155 as 255.
            if (diff < -100 || diff > 155)
                throw Error("unexpected %s isotope: %d", Element::toString(number), isotope);
            _output->writeByte(CMF_ISOTOPE_OTHER);
            _output->writeByte((unsigned char)(diff + 100));
        }
    }

    if (!special)
    {
        int radical = 0;
        // When the radical cannot be worked out for this atom, the value stays 0 and no code is
        // written; the save goes on.
        try
        {
            radical = mol.getAtomRadical(idx);
        }
        catch (Element::Error&)
        {
        }
        if (radical == 1)
            _output->writeByte(CMF_RADICAL_SINGLET);
        else if (radical == 2)
            _output->writeByte(CMF_RADICAL_DOUBLET);
        else if (radical == 3)
            _output->writeByte(CMF_RADICAL_TRIPLET);
        else if (radical > 0)
            throw Error("bad radical value: %d", radical);
    }

    int stereo_type = mol.stereocenters.getType(idx);
    if (stereo_type == MoleculeStereocenters::STEREO_ANY)
        _output->writeByte(CMF_STEREO_ANY);
    else if (stereo_type != 0)
    {
        int type, group, pyramid[4];
        mol.stereocenters.get(idx, type, group, pyramid);
        // Handedness is stored relative to the neighbours' stream positions, not their molecule
        // indices. If the renumbering flips the pyramid, the invert code records it. A last entry
        // of -1 means only three neighbours are present, so only those are compared.
        bool rigid = MoleculeStereocenters::isPyramidMappingRigid(pyramid, pyramid[3] == -1 ? 3 : 4, mapping);
        int code;
        if (type == MoleculeStereocenters::STEREO_ABS)
            code = CMF_STEREO_ABS_0;
        else
        {
            if (group < 1 || group > 4)
                throw Error("stereogroup number %d out of range", group);
            // Groups run from 1 to 4 and are added to the base code, so an AND centre in group 2
            // becomes CMF_STEREO_AND_0 + 2, plus CMF_STEREO_INVERT if it is flipped.
            code = (type == MoleculeStereocenters::STEREO_AND ? CMF_STEREO_AND_0 : CMF_STEREO_OR_0) + group;
        }
        if (!rigid)
            code += CMF_STEREO_INVERT;
        _output->writeByte((unsigned char)code);
    }

    if (mol.allene_stereo.isCenter(idx))
    {
        int left, right, parity, subst[4];
        mol.allene_stereo.getByAtomIdx(idx, left, right, subst, parity);
        // The stored parity refers to each end's substituents in ascending
        // stream position, as the reader orders them.
        if (subst[1] != -1 && mapping[subst[1]] != -1 && mapping[subst[1]] < mapping[subst[0]])
            parity = 3 - parity;
        if (subst[3] != -1 && mapping[subst[3]] != -1 && mapping[subst[3]] < mapping[subst[2]])
            parity = 3 - parity;
        _output->writeByte((unsigned char)(CMF_STEREO_ALLENE_0 + parity));
    }

    if (!special)
    {
        bool write_h = false;
        try
        {
            write_h = Molecule::shouldWriteHCount(mol, idx);
        }
        catch (Element::Error&)
        {
        }
        if (write_h)
        {
            int hydrogens = -1;
            try
            {
                hydrogens = mol.getImplicitH(idx);
            }
            catch (Element::Error&)
            {
                // If the count cannot be computed, it is dropped from the record instead of
                // failing the whole save.
                write_h = false;
            }
            if (write_h)
            {
                if (hydrogens < 0 || hydrogens > CMF_MAX_IMPLICIT_H)
                    throw Error("implicit hydrogen count %d out of range", hydrogens);
                _output->writeByte((unsigned char)(CMF_IMPLICIT_H + hydrogens));
            }
        }

        int charge_now = mol.getAtomCharge(idx);
        // Aromatic carbon and oxygen without charge are the usual case and go without a valence
        // code. Other aromatic atoms store theirs, as does any atom whose valence was set
        // explicitly.
        bool uncharged_c_or_o = charge_now == 0 && (number == 6 || number == 8);
        if (mol.isExplicitValenceSet(idx) || (mol.getAtomAromaticity(idx) == 1 && !uncharged_c_or_o))
        {
            bool have = true;
            int valence = 0;
            try
            {
                valence = mol.getAtomValence(idx);
            }
            catch (Element::Error&)
            {
                have = false;
            }
            if (have)
            {
                if (valence >= 0 && valence <= CMF_MAX_VALENCE)
                    _output->writeByte((unsigned char)(CMF_VALENCE + valence));
                else
                {
                    _output->writeByte(CMF_VALENCE_EXT);
                    _output->writePackedUInt((unsigned int)valence);
                }
            }
        }
    }

    // Attachment points are kept by order rather than by atom, so every list is scanned for this
    // atom. An atom that serves under two orders gets two entries.
    for (int order = 1; order <= mol.attachmentPointCount(); order++)
    {
        int att;
        for (int k = 0; (att = mol.getAttachmentPoint(order, k)) != -1; k++)
        {
            if (att != idx)
                continue;
            // The order is stored in one byte.
            if (order > 255)
                throw Error("attachment point order %d is not supported (255 is the limit)", order);
            _output->writeByte(CMF_ATTACHPT);
            _output->writeByte((unsigned char)order);
        }
    }

    // One byte is written per set bit: flags of 5 give CMF_ATOM_FLAGS and CMF_ATOM_FLAGS + 2. The
    // array is indexed by molecule index, and bits from CMF_NUM_OF_ATOM_FLAGS upwards are not
    // stored.
    if (atom_flags != nullptr)
        for (int bit = 0; bit < CMF_NUM_OF_ATOM_FLAGS; bit++)
            if (atom_flags[idx] & (1 << bit))
                _output->writeByte((unsigned char)(CMF_ATOM_FLAGS + bit));

    if (save_highlighting && mol.isAtomHighlighted(idx))
        _output->writeByte(CMF_HIGHLIGHTED);
}

// Packs order, ring membership and cis-trans state into one code, followed by flag and
// highlighting codes. _writeRecord adds the direction after these.
void CmfSaver::_encodeBond(Molecule& mol, int idx, const int* mapping)
{
    int order = mol.getBondOrder(idx);
    bool ring = mol.getBondTopology(idx) == 1;

    if (order == 1)
        _output->writeByte(ring ? CMF_BOND_SINGLE_RING : CMF_BOND_SINGLE_CHAIN);
    else if (order == 3)
        _output->writeByte(ring ? CMF_BOND_TRIPLE_RING : CMF_BOND_TRIPLE_CHAIN);
    else if (order == 4)
        _output->writeByte(CMF_BOND_AROMATIC);
    else if (order == 2)
    {
        int parity = mol.cis_trans.getParity(idx);
        if (parity != 0)
        {
            // Cis and trans are defined against chosen substituents. The parity is converted to
            // the choice that follows from stream order, so the stored value need not equal the
            // one in the molecule.
            int mapped = MoleculeCisTrans::applyMapping(parity, mol.cis_trans.getSubstituents(idx), mapping, true);
            if (mapped == MoleculeCisTrans::CIS)
                _output->writeByte(ring ? CMF_BOND_DOUBLE_RING_CIS : CMF_BOND_DOUBLE_CHAIN_CIS);
            else
                _output->writeByte(ring ? CMF_BOND_DOUBLE_RING_TRANS : CMF_BOND_DOUBLE_CHAIN_TRANS);
        }
        else if (mol.cis_trans.isIgnored(idx))
            _output->writeByte(ring ? CMF_BOND_DOUBLE_IGNORED_CIS_TRANS_RING : CMF_BOND_DOUBLE_IGNORED_CIS_TRANS_CHAIN);
        else
            _output->writeByte(ring ? CMF_BOND_DOUBLE_RING : CMF_BOND_DOUBLE_CHAIN);
    }
    else
        throw Error("bad bond order: %d", order);

    if (bond_flags != nullptr)
        for (int bit = 0; bit < CMF_NUM_OF_BOND_FLAGS; bit++)
            if (bond_flags[idx] & (1 << bit))
                _output->writeByte((unsigned char)(CMF_BOND_FLAGS + bit));

    if (save_highlighting && mol.isBondHighlighted(idx))
        _output->writeByte(CMF_HIGHLIGHTED);
}

// A text without its trailing zero byte, if it has one.
void CmfSaver::_encodeString(const Array<char>& str)
{
    int len = str.size();
    // An array holding "abc" and its zero byte has size 4 and is stored with length 3. An empty
    // array is stored as length 0 with no text.
    if (len > 0 && str[len - 1] == 0)
        len--;
    _output->writePackedUInt((unsigned int)len);
    _output->write(str.ptr(), len);
}

// Writes the number of entries, then each entry translated from molecule index to stream position.
// An entry outside the mapping, or one that was never written to the stream (-1), fails the save.
void CmfSaver::_encodeUIntArray(const Array<int>& data, const Array<int>& mapping)
{
    _output->writePackedUInt((unsigned int)data.size());
    for (int i = 0; i < data.size(); i++)
    {
        int index = data[i];
        if (index < 0 || index >= mapping.size())
            throw Error("Internal error: index is invald: %d", index);
        int mapped = mapping[index];
        if (mapped < 0)
            throw Error("Internal error: mapping is invald");
        _output->writePackedUInt((unsigned int)mapped);
    }
}

void CmfSaver::_encodeBaseSGroup(Molecule& /*mol*/, SGroup& sgroup, const Mapping& mapping)
{
    _encodeUIntArray(sgroup.atoms, *mapping.atom_mapping);
    _encodeUIntArray(sgroup.bonds, *mapping.bond_mapping);
}

// Writes the section marker just before the first extra item and remembers that in the caller's
// flag, so a record without extras carries no marker and one with several carries it once.
void CmfSaver::_writeExtStart(bool& started)
{
    if (!started)
        _output->writeByte(CMF_EXT);
    started = true;
}

void CmfSaver::_encodeExtSection(Molecule& mol, const Mapping& mapping)
{
    const Array<int>& atom_mapping = *mapping.atom_mapping;
    const Array<int>& bond_mapping = *mapping.bond_mapping;
    bool started = false;

    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        if (!mol.isRSite(i))
            continue;
        int count = 0;
        // Counting stops at the first order without an atom, so orders are expected to run from 0
        // without gaps.
        while (mol.getRSiteAttachmentPointByOrder(i, count) >= 0)
            count++;
        if (count == 0)
            continue;
        _writeExtStart(started);
        _output->writeByte(CMF_RSITE_ATTACHMENTS);
        int idx = atom_mapping[i];
        if (idx < 0)
            throw Error("Internal error: idx < 0");
        _output->writePackedUInt((unsigned int)idx);
        _output->writePackedUInt((unsigned int)count);
        for (int j = 0; j < count; j++)
        {
            int idx2 = atom_mapping[mol.getRSiteAttachmentPointByOrder(i, j)];
            if (idx2 < 0)
                throw Error("Internal error: idx2 < 0");
            _output->writePackedUInt((unsigned int)idx2);
        }
    }

    if (mol.sgroups.getSGroupCount() > 0)
        _writeExtStart(started);

    for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
    {
        SGroup& sg = mol.sgroups.getSGroup(i);
        switch (sg.type)
        {
        case SGroup::SG_TYPE_GEN:
            _output->writeByte(CMF_GENERICSGROUP);
            _encodeBaseSGroup(mol, sg, mapping);
            break;
        case SGroup::SG_TYPE_DAT: {
            DataSGroup& dsg = static_cast<DataSGroup&>(sg);
            // The code must stay within the low four bits of the flags byte built below.
            if (dsg.display_code < 0 || dsg.display_code > 9)
                throw Error("DataSGroup dasp_pos field should be less than 10: %d", dsg.display_code);
            _output->writeByte(CMF_DATASGROUP);
            _encodeBaseSGroup(mol, sg, mapping);
            _encodeString(dsg.description);
            _encodeString(dsg.data_name);
            _encodeString(dsg.data_type);
            _encodeString(dsg.query_code);
            _encodeString(dsg.query_oper);
            _encodeString(dsg.data);
            // Bits 0 to 3 hold the display code and bits 4, 5 and 6 the three switches. Display
            // code 3 with detached and display_units set gives 3 + 16 + 64 = 83.
            int flags = dsg.display_code;
            if (dsg.detached)
                flags |= 1 << 4;
            if (dsg.relative)
                flags |= 1 << 5;
            if (dsg.display_units)
                flags |= 1 << 6;
            _output->writeByte((unsigned char)flags);
            _output->writePackedUInt((unsigned int)dsg.num_chars);
            _output->writeChar(dsg.tag);
            break;
        }
        case SGroup::SG_TYPE_SUP: {
            Superatom& sa = static_cast<Superatom&>(sg);
            int connections = sa.bond_connections.size();
            // Seven bits hold the count; a larger one would be misread.
            if (connections > 127)
                throw Error("superatoms with %d bond connections are not supported (127 is the limit)", connections);
            _output->writeByte(CMF_SUPERATOM);
            _encodeBaseSGroup(mol, sg, mapping);
            _encodeString(sa.label);
            _encodeString(sa.class_name);
            // The low bit is the display option and the upper seven are the connection count:
            // option 1 with two connections gives 1 + 4 = 5.
            _output->writeByte((unsigned char)((sa.display_option & 1) | (connections << 1)));
            for (int j = 0; j < connections; j++)
                _output->writePackedUInt((unsigned int)(sa.bond_connections[j].bond + 1));
            break;
        }
        case SGroup::SG_TYPE_SRU: {
            RepeatingUnit& ru = static_cast<RepeatingUnit&>(sg);
            _output->writeByte(CMF_REPEATINGUNIT);
            _encodeBaseSGroup(mol, sg, mapping);
            _encodeString(ru.subscript);
            _output->writePackedUInt((unsigned int)ru.connectivity);
            break;
        }
        case SGroup::SG_TYPE_MUL: {
            MultipleGroup& mg = static_cast<MultipleGroup&>(sg);
            // The packed form holds unsigned numbers only, so a negative multiplier cannot be
            // stored.
            if (mg.multiplier < 0)
                throw Error("internal error: SGroup multiplier is negative: %d", mg.multiplier);
            _output->writeByte(CMF_MULTIPLEGROUP);
            _encodeBaseSGroup(mol, sg, mapping);
            _encodeUIntArray(mg.parent_atoms, atom_mapping);
            _output->writePackedUInt((unsigned int)mg.multiplier);
            break;
        }
        default: break;
        }
    }

    if (save_mapping)
    {
        _writeExtStart(started);
        _output->writeByte(CMF_MAPPING);
        // Atoms first, then bonds. Positions are written in ascending molecule index and unused
        // indices are skipped: {2, -1, 0, 1} is stored as count 3, then 2, 0, 1.
        for (int pass = 0; pass < 2; pass++)
        {
            const Array<int>& m = pass == 0 ? atom_mapping : bond_mapping;
            int count = 0;
            for (int i = 0; i < m.size(); i++)
                if (m[i] >= 0)
                    count++;
            _output->writePackedUInt((unsigned int)count);
            for (int i = 0; i < m.size(); i++)
                if (m[i] >= 0)
                    _output->writePackedUInt((unsigned int)m[i]);
        }
    }
}

// ---- coordinate block ----

void CmfSaver::saveXyz(Output& output)
{
    if (_mol == nullptr)
        throw Error("saveMolecule() must be called prior to saveXyz()");
    Molecule& mol = *_mol;
    if (!mol.has_xyz)
        throw Error("saveXyz(): molecule has no XYZ");

    Vec3f min(10000, 10000, 10000);
    Vec3f max(-10000, -10000, -10000);
    for (int i = 0; i < _atom_sequence.size(); i++)
    {
        const Vec3f& pos = mol.getAtomXyz(_atom_sequence[i]);
        min.min(pos);
        max.max(pos);
    }
    // Brackets and label positions may lie outside the atoms. Without widening the box here,
    // _writeFloatInRange would reject them.
    _updateSGroupsXyzMinMax(mol, min, max);

    VecRange range;
    range.xyz_min = min;
    range.xyz_range.diff(max, min);
    output.writeBinaryFloat(range.xyz_min.x);
    output.writeBinaryFloat(range.xyz_min.y);
    output.writeBinaryFloat(range.xyz_min.z);
    output.writeBinaryFloat(range.xyz_range.x);
    output.writeBinaryFloat(range.xyz_range.y);
    output.writeBinaryFloat(range.xyz_range.z);
    // For a flat molecule all z values equal the minimum within this threshold, so the flag is 0
    // and _writeVec3f leaves z out, saving one word per atom.
    range.have_z = range.xyz_range.z >= 0.000001f;
    output.writeByte(range.have_z ? 1 : 0);

    for (int i = 0; i < _atom_sequence.size(); i++)
        _writeVec3f(output, mol.getAtomXyz(_atom_sequence[i]), range);
    _writeSGroupsXyz(mol, output, range);
}

void CmfSaver::_updateBaseSGroupXyzMinMax(SGroup& sgroup, Vec3f& min, Vec3f& max)
{
    for (int i = 0; i < sgroup.brackets.size(); i++)
        for (int j = 0; j < 2; j++)
        {
            // Brackets are planar and count as z = 0. If the atoms lie in another plane, this
            // alone gives the box a depth and z gets written.
            Vec3f point(sgroup.brackets[i][j].x, sgroup.brackets[i][j].y, 0);
            min.min(point);
            max.max(point);
        }
}

void CmfSaver::_updateSGroupsXyzMinMax(Molecule& mol, Vec3f& min, Vec3f& max)
{
    for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
    {
        SGroup& sg = mol.sgroups.getSGroup(i);
        // Relies on the supported group types being consecutive in the enumeration, from
        // SG_TYPE_GEN to SG_TYPE_MUL.
        if (sg.type < SGroup::SG_TYPE_GEN || sg.type > SGroup::SG_TYPE_MUL)
            continue;
        _updateBaseSGroupXyzMinMax(sg, min, max);
        if (sg.type == SGroup::SG_TYPE_DAT)
        {
            DataSGroup& dsg = static_cast<DataSGroup&>(sg);
            Vec3f point(dsg.display_pos.x, dsg.display_pos.y, 0);
            min.min(point);
            max.max(point);
        }
    }
}

// Quantises v inside [min, min + range] to a 16-bit word, in 32-bit floats
// and in this order, so that every host stores the same word.
void CmfSaver::_writeFloatInRange(Output& output, float v, float min, float range)
{
    // A box with no extent along this axis would mean dividing by zero; its points all coincide,
    // so 0 is stored.
    if (range > 0.000001f)
    {
        // volatile keeps the compiler from fusing the steps into one
        // multiply-add, which would round differently.
        volatile float t = (v - min) / range;
        t = t * 65535.0f;
        // Adding a half makes the cast below round to nearest. The minimum gives 0.5 and is stored
        // as 0, the midpoint gives 32768, and the maximum gives 65535.5 and is stored as 65535.
        t = t + 0.5f;
        float q = t;
        // Written as a negated test so that a NaN, which fails every comparison, is rejected
        // before the cast to int.
        if (!(q >= 0.0f && q < 65536.0f))
            throw Error("Internal error: Value %f is outsize of [%f, %f]", (double)v, (double)min, (double)(min + range));
        output.writeBinaryWord((unsigned short)((int)q & 0xFFFF));
    }
    else
        output.writeBinaryWord(0);
}

void CmfSaver::_writeVec3f(Output& output, const Vec3f& pos, const VecRange& range)
{
    _writeFloatInRange(output, pos.x, range.xyz_min.x, range.xyz_range.x);
    _writeFloatInRange(output, pos.y, range.xyz_min.y, range.xyz_range.y);
    if (range.have_z)
        _writeFloatInRange(output, pos.z, range.xyz_min.z, range.xyz_range.z);
}

void CmfSaver::_writeVec2f(Output& output, const Vec2f& pos, const VecRange& range)
{
    _writeFloatInRange(output, pos.x, range.xyz_min.x, range.xyz_range.x);
    _writeFloatInRange(output, pos.y, range.xyz_min.y, range.xyz_range.y);
}

// A direction can point either way, so each component is scaled over [-range, range] instead of
// the box itself. With a box 4 wide, 0 is stored as (0 + 4) / 8, which is 32768. The interval is
// twice as wide, so the steps are twice as coarse as for positions.
void CmfSaver::_writeDir2f(Output& output, const Vec2f& dir, const VecRange& range)
{
    _writeFloatInRange(output, dir.x, -range.xyz_range.x, 2 * range.xyz_range.x);
    _writeFloatInRange(output, dir.y, -range.xyz_range.y, 2 * range.xyz_range.y);
}

void CmfSaver::_writeBaseSGroupXyz(Output& output, SGroup& sgroup, const VecRange& range)
{
    // The bracket count is stored even when it is zero, so a group without brackets still takes up
    // its place in the block.
    output.writePackedUInt((unsigned int)sgroup.brackets.size());
    for (int i = 0; i < sgroup.brackets.size(); i++)
    {
        _writeVec2f(output, sgroup.brackets[i][0], range);
        _writeVec2f(output, sgroup.brackets[i][1], range);
    }
}

// Goes through the groups in the same order as _encodeExtSection. No type is written here, so the
// two must stay in step: a type added to one switch needs its case in the other.
void CmfSaver::_writeSGroupsXyz(Molecule& mol, Output& output, const VecRange& range)
{
    for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
    {
        SGroup& sg = mol.sgroups.getSGroup(i);
        switch (sg.type)
        {
        case SGroup::SG_TYPE_GEN:
        case SGroup::SG_TYPE_SRU:
        case SGroup::SG_TYPE_MUL: _writeBaseSGroupXyz(output, sg, range); break;
        case SGroup::SG_TYPE_DAT:
            _writeBaseSGroupXyz(output, sg, range);
            _writeVec2f(output, static_cast<DataSGroup&>(sg).display_pos, range);
            break;
        case SGroup::SG_TYPE_SUP: {
            _writeBaseSGroupXyz(output, sg, range);
            Superatom& sa = static_cast<Superatom&>(sg);
            for (int j = 0; j < sa.bond_connections.size(); j++)
                _writeDir2f(output, sa.bond_connections[j].bond_dir, range);
            break;
        }
        default: break;
        }
    }
}

} // namespace tarvic
