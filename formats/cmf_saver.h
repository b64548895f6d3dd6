// CmfSaver: writes a plain Molecule as a CMF record, the compact byte code
// the search index stores for every structure, plainly or through a shared
// LZW dictionary, and the quantised coordinate block that goes apart from it.
#pragma once

#include <optional>

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "io/lzw_encoder.h"
#include "math/vec2f.h"
#include "math/vec3f.h"

namespace tarvic
{

class Molecule;
class Output;
class SGroup;

class CmfSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "CMF saver");

    // LZW-coded: an uninitialised dictionary is initialised for bytes with
    // 16-bit codes; every saveMolecule finishes its own encoder.
    CmfSaver(LzwDict& dict, Output& output);
    // Through the caller's encoder, started by every saveMolecule and never
    // finished here.
    explicit CmfSaver(LzwEncoder& encoder);
    // Plain codes.
    explicit CmfSaver(Output& output);
    ~CmfSaver();

    CmfSaver(const CmfSaver&) = delete;
    CmfSaver& operator=(const CmfSaver&) = delete;

    void saveMolecule(Molecule& mol);
    // The coordinate block of the molecule of the last saveMolecule.
    void saveXyz(Output& output);
    // Atom indices of the last molecule in the order written.
    const Array<int>& getAtomSequence();

    // Options, set before saveMolecule: per atom index bits 0-1, per bond
    // index bits 0-2 (null for none).
    const int* atom_flags;
    const int* bond_flags;
    bool save_bond_dirs;
    bool save_highlighting;
    bool save_mapping;

    // The box of a coordinate block.
    struct VecRange
    {
        Vec3f xyz_min;
        Vec3f xyz_range;
        bool have_z;
    };

protected:
    // Writer index to stream position, for the extension section.
    struct Mapping
    {
        const Array<int>* atom_mapping;
        const Array<int>* bond_mapping;
    };

    void _init();
    void _writeRecord(Molecule& mol);
    void _encodeAtom(Molecule& mol, int idx, const int* mapping);
    void _encodeBond(Molecule& mol, int idx, const int* mapping);
    void _encodeCycleNumber(int n);
    void _encodeString(const Array<char>& str);
    void _encodeUIntArray(const Array<int>& data, const Array<int>& mapping);
    void _encodeBaseSGroup(Molecule& mol, SGroup& sgroup, const Mapping& mapping);
    void _encodeExtSection(Molecule& mol, const Mapping& mapping);
    void _writeExtStart(bool& started);

    void _writeFloatInRange(Output& output, float v, float min, float range);
    void _writeVec3f(Output& output, const Vec3f& pos, const VecRange& range);
    void _writeVec2f(Output& output, const Vec2f& pos, const VecRange& range);
    void _writeDir2f(Output& output, const Vec2f& dir, const VecRange& range);
    void _writeBaseSGroupXyz(Output& output, SGroup& sgroup, const VecRange& range);
    void _writeSGroupsXyz(Molecule& mol, Output& output, const VecRange& range);
    void _updateSGroupsXyzMinMax(Molecule& mol, Vec3f& min, Vec3f& max);
    void _updateBaseSGroupXyzMinMax(SGroup& sgroup, Vec3f& min, Vec3f& max);

    Output* _output;
    // Held in place: a writer per record costs no allocation here.
    std::optional<LzwEncoder> _encoder_obj;
    std::optional<LzwOutput> _encoder_output_obj;
    LzwEncoder* _ext_encoder;
    Molecule* _mol;

    LOCAL_POOL_DECLARE();
    Array<int>& _atom_sequence;
    Array<int>& _atom_mapping;
    Array<int>& _bond_mapping;
    Array<int>& _branch_counters;
    Array<int>& _cycle_slots;
};

} // namespace tarvic
