// CrfSaver: writes a plain reaction as a compact reaction record: the side
// counts and a flags byte, then per molecule its compact molecule record with
// the inversion and reacting-centre marks as atom and bond flags, one
// mapping byte per atom and, when asked, its coordinate block. In LZW mode
// the molecule blocks are coded on a dictionary shared between records.
#pragma once

#include <optional>

#include "base/array.h"
#include "base/exception.h"
#include "io/lzw_encoder.h"

namespace tarvic
{

class LzwDict;
class Molecule;
class Output;
class Reaction;

class CrfSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "CRF saver");

    // LZW mode; an uninitialised dictionary is set up for 256 symbols and
    // 16-bit codes.
    CrfSaver(LzwDict& dict, Output& output);
    // Plain mode.
    explicit CrfSaver(Output& output);
    ~CrfSaver();

    CrfSaver(const CrfSaver&) = delete;
    CrfSaver& operator=(const CrfSaver&) = delete;

    // A reaction with a mapping number the record cannot hold is refused
    // before anything is written, so neither the output nor a shared
    // dictionary changes.
    void saveReaction(Reaction& reaction);

    // Receives the coordinate block after each molecule; may be the record's
    // own output.
    Output* xyz_output;
    bool save_bond_dirs;
    bool save_highlighting;
    // The molecules' own atom and bond order, which the reader restores.
    bool save_ordering;

    // Flag bits of the byte after the counts.
    enum
    {
        FLAG_MAPPING = 1,
        FLAG_CATALYSTS = 2
    };

protected:
    void _checkAam(Reaction& reaction);
    void _writeReactionInfo(Reaction& reaction);
    void _writeReactionMolecule(Reaction& reaction, int idx);
    void _writeMolecule(Molecule& mol);
    void _writeAam(const Array<int>& aam, const Array<int>& sequence);

    Output& _output;
    std::optional<LzwEncoder> _encoder;

    // The marks of the molecule being written.
    const Array<int>* _atom_stereo_flags;
    const Array<int>* _bond_rc_flags;
    const Array<int>* _aam;
};

} // namespace tarvic
