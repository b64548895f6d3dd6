// CrfSaver: the compact reaction record writer.
#include "reaction/crf_saver.h"

#include "base/reusable_variables_pool.h"
#include "formats/cmf_saver.h"
#include "io/lzw_dict.h"
#include "io/output.h"
#include "molecule/molecule.h"
#include "reaction/reaction.h"

namespace tarvic
{

// Writes a reaction as one compact record. The counts and flags go straight to the output even
// when an encoder exists; molecule data and mapping bytes then go through the encoder in LZW mode
// or directly to the output in plain mode. saveReaction validates first, then visits reactants,
// products and catalysts in that order. For each molecule it points the three shared mark members
// at the reaction's arrays before _writeMolecule reads them.
CrfSaver::CrfSaver(LzwDict& dict, Output& output)
    : xyz_output(nullptr), save_bond_dirs(false), save_highlighting(false), save_ordering(false), _output(output),
      _atom_stereo_flags(nullptr), _bond_rc_flags(nullptr), _aam(nullptr)
{
    // Only an unused dictionary is set up here, so one that earlier records have grown keeps its
    // entries.
    if (!dict.isInitialized())
        dict.init(256, 16);
    _encoder.emplace(dict, output);
}

CrfSaver::CrfSaver(Output& output)
    : xyz_output(nullptr), save_bond_dirs(false), save_highlighting(false), save_ordering(false), _output(output),
      _atom_stereo_flags(nullptr), _bond_rc_flags(nullptr), _aam(nullptr)
{
}

CrfSaver::~CrfSaver()
{
}

void CrfSaver::saveReaction(Reaction& reaction)
{
    _checkAam(reaction);
    if (_encoder)
        _encoder->start();
    _writeReactionInfo(reaction);

    _atom_stereo_flags = nullptr;
    _bond_rc_flags = nullptr;
    _aam = nullptr;

    for (int i = reaction.reactantBegin(); i != reaction.reactantEnd(); i = reaction.reactantNext(i))
        _writeReactionMolecule(reaction, i);
    for (int i = reaction.productBegin(); i != reaction.productEnd(); i = reaction.productNext(i))
        _writeReactionMolecule(reaction, i);
    if (reaction.catalystCount() > 0)
        for (int i = reaction.catalystBegin(); i != reaction.sideEnd(); i = reaction.catalystNext(i))
            _writeReactionMolecule(reaction, i);

    // When coordinates share the coded output, _writeMolecule has started a new stream after the
    // last molecule, so this call still closes an open one.
    if (_encoder)
        _encoder->finish();
}

// Every mapping number is one byte, AAM + 1, in 1..255.
void CrfSaver::_checkAam(Reaction& reaction)
{
    const int sides[] = {REACTANT, PRODUCT, CATALYST};
    for (int side : sides)
        for (int i = reaction.sideBegin(side); i != reaction.sideEnd(); i = reaction.sideNext(side, i))
        {
            Molecule& mol = reaction.getMolecule(i);
            const Array<int>& aam = reaction.getAAMArray(i);
            for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            {
                // Widened first: the readers accept any int as a mapping
                // number, and the largest would overflow the + 1.
                long long value = (long long)aam[v] + 1;
                // Mapping numbers 0 to 254 fit: 0 is stored as 1 and 254 as 255, while -1 and 255
                // are refused.
                if (value < 1 || value > 255)
                    throw Error("bad AAM value: %lld", value);
            }
        }
}

void CrfSaver::_writeReactionInfo(Reaction& reaction)
{
    _output.writePackedUInt((unsigned int)reaction.reactantsCount());
    _output.writePackedUInt((unsigned int)reaction.productsCount());
    // The catalyst count exists only when its flag bit is set, so a reader must test the flags
    // before reading it. Two reactants and one product give 2, 1, flags 1; adding one catalyst
    // gives 2, 1, flags 3, 1.
    if (reaction.catalystCount() > 0)
    {
        _output.writeByte(FLAG_MAPPING | FLAG_CATALYSTS);
        _output.writePackedUInt((unsigned int)reaction.catalystCount());
    }
    else
        _output.writeByte(FLAG_MAPPING);
}

void CrfSaver::_writeReactionMolecule(Reaction& reaction, int idx)
{
    _atom_stereo_flags = &reaction.getInversionArray(idx);
    _bond_rc_flags = &reaction.getReactingCenterArray(idx);
    _aam = &reaction.getAAMArray(idx);
    _writeMolecule(reaction.getMolecule(idx));
}

void CrfSaver::_writeMolecule(Molecule& mol)
{
    // The constructor depends on the mode, hence the optional; a new writer per molecule keeps its
    // flags and atom sequence from mixing with the previous one's.
    std::optional<CmfSaver> saver;
    if (_encoder)
        saver.emplace(*_encoder);
    else
        saver.emplace(_output);

    // Inversion 2 (retained) is atom flag 1, inversion 1 (inverted) flag 2.
    POOLED_LOCAL(Array<int>, atom_flags);
    if (mol.vertexEnd() > 0)
    {
        atom_flags.clear_resize(mol.vertexEnd());
        atom_flags.zerofill();
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            int mark = (*_atom_stereo_flags)[v];
            if (mark == 2)
                atom_flags[v] = 1;
            else if (mark == 1)
                atom_flags[v] = 2;
        }
        // The writer holds a bare pointer, so the pooled array is declared outside this block to
        // stay alive until saveMolecule has run.
        saver->atom_flags = atom_flags.ptr();
    }

    // Reacting-centre bit values 2, 4 and 8 are bond flag bits 0, 1 and 2.
    POOLED_LOCAL(Array<int>, bond_flags);
    if (mol.edgeEnd() > 0)
    {
        bond_flags.clear_resize(mol.edgeEnd());
        bond_flags.zerofill();
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            // Other bits are dropped: 12 holds 4 and 8 and becomes 6, while 1 becomes 0.
            int rc = (*_bond_rc_flags)[e];
            int flags = 0;
            if (rc & 2)
                flags |= 1;
            if (rc & 4)
                flags |= 2;
            if (rc & 8)
                flags |= 4;
            bond_flags[e] = flags;
        }
        saver->bond_flags = bond_flags.ptr();
    }

    saver->save_bond_dirs = save_bond_dirs;
    saver->save_highlighting = save_highlighting;
    // The writer's save_mapping carries the ordering request; the reaction mapping numbers are
    // sent separately by _writeAam.
    saver->save_mapping = save_ordering;
    saver->saveMolecule(mol);

    if (mol.vertexEnd() > 0)
        _writeAam(*_aam, saver->getAtomSequence());

    if (xyz_output != nullptr)
    {
        // Coordinates in the record's own coded stream sit between two code
        // streams; the dictionary keeps its entries.
        bool own = _encoder && xyz_output == &_output;
        if (own)
            _encoder->finish();
        saver->saveXyz(*xyz_output);
        if (own)
            _encoder->start();
    }
}

// Sends the bytes in the order the molecule writer reports, not by vertex number. With sequence 2,
// 0, 1 and mapping numbers 5, 0, 7 the bytes are 8, 6, 1.
void CrfSaver::_writeAam(const Array<int>& aam, const Array<int>& sequence)
{
    for (int k = 0; k < sequence.size(); k++)
    {
        int value = aam[sequence[k]] + 1;
        if (value < 1 || value > 255)
            throw Error("bad AAM value: %d", value);
        if (_encoder)
            _encoder->send(value);
        else
            _output.writeByte((unsigned char)value);
    }
}

} // namespace tarvic
