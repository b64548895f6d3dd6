// CmfLoader: rebuilds a plain Molecule from a CMF record, plain or LZW-coded
// against the shared dictionary, and reads its coordinate block. Stored
// bytes reach it from index pages and from SQL, so every position, count
// and text length read is checked against what the record holds.
#pragma once

#include <optional>

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/string_pool.h"
#include "io/lzw_decoder.h"
#include "formats/cmf_saver.h"

namespace tarvic
{

class Molecule;
class Scanner;
class SGroup;

class CmfLoader
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "CMF loader");

    // The dictionary must hold every entry its encoders created; it is only
    // read.
    CmfLoader(LzwDict& dict, Scanner& scanner);
    explicit CmfLoader(LzwDecoder& decoder);
    // Plain codes.
    explicit CmfLoader(Scanner& scanner);
    ~CmfLoader();

    CmfLoader(const CmfLoader&) = delete;
    CmfLoader& operator=(const CmfLoader&) = delete;

    // Clears mol and rebuilds it from one record.
    void loadMolecule(Molecule& mol);
    // The coordinate block of the molecule of the last loadMolecule.
    void loadXyz(Scanner& scanner);

    // Options.
    bool skip_cistrans;
    bool skip_stereocenters;
    bool skip_valence;
    // Below 2: repeating units carry no subscript text.
    int version;

    // Outputs: when set, filled with the flags of each atom and bond in
    // stream order.
    Array<int>* atom_flags;
    Array<int>* bond_flags;

protected:
    // The scratch block comes first: the pooled members below bind to it.
    LOCAL_POOL_DECLARE();

public:
    // Set when the record carried the writer's atom and bond order; then the
    // molecule is in the writer's order, atom_mapping[i] is the stream
    // position of the writer's atom i, and the inverses give the index of
    // each stream position.
    bool has_mapping;
    Array<int>& atom_mapping;
    Array<int>& bond_mapping;
    Array<int>& inv_atom_mapping;
    Array<int>& inv_bond_mapping;

protected:
    struct _AtomDesc
    {
        int label;
        int pseudo_atom_idx;
        int isotope;
        int charge;
        int hydrogens;
        int valence;
        int radical;
        int stereo_type;
        int stereo_group;
        bool stereo_invert_pyramid;
        int allene_stereo_parity;
        int flags;
        int rsite_bits;
        bool highlighted;
    };

    struct _BondDesc
    {
        int beg;
        int end;
        int type;
        int cis_trans;
        bool in_ring;
        int direction;
        bool swap;
        int flags;
        bool highlighted;
    };

    struct _AttachmentDesc
    {
        int atom;
        int order;
    };

    void _init();
    bool _getNextCode(int& code);
    int _readCode(const char* eof_message);
    unsigned int _readPacked();
    bool _readAtom(int& code, _AtomDesc& atom, int atom_idx);
    void _readBond(int& code, _BondDesc& bond);
    bool _readCycleNumber(int& code, int& n);
    bool _readAtomPart(int code);
    void _buildMolecule(Molecule& mol);
    void _readExtSection(Molecule& mol);
    void _readString(Array<char>& dest);
    void _readPositions(Array<int>& dest, int limit);
    void _readBaseSGroup(SGroup& sgroup, int atom_count, int bond_count);
    void _readMapping(Array<int>& mapping, Array<int>& inverse, int count);
    void _applyStereo(Molecule& mol);
    void _applyMapping(Molecule& mol);
    int _stackTop(int code);

    float _readFloatInRange(Scanner& scanner, float min, float range);
    void _readVec3f(Scanner& scanner, Vec3f& pos, const CmfSaver::VecRange& range);
    void _readVec2f(Scanner& scanner, Vec2f& pos, const CmfSaver::VecRange& range);
    void _readDir2f(Scanner& scanner, Vec2f& dir, const CmfSaver::VecRange& range);
    void _readBaseSGroupXyz(Scanner& scanner, SGroup& sgroup, const CmfSaver::VecRange& range);
    void _readSGroupXYZ(Scanner& scanner, Molecule& mol, const CmfSaver::VecRange& range);

    Scanner* _scanner;
    // Held in place: a loader per record costs no allocation here.
    std::optional<LzwDecoder> _decoder_obj;
    std::optional<LzwScanner> _lzw_scanner;
    Molecule* _mol;

    Array<_AtomDesc>& _atoms;
    Array<_BondDesc>& _bonds;
    StringPool& _pseudo_labels;
    Array<_AttachmentDesc>& _attachments;
    Array<int>& _sgroup_order;
    Array<int>& _atom_stack;
    Array<int>& _cycles;
    Array<char>& _text;
};

} // namespace tarvic
