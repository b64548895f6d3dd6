// CrfLoader: reads a compact reaction record that CrfSaver wrote, plain or
// coded on the writer's shared LZW dictionary, into a plain reaction.
#pragma once

#include <optional>

#include "base/array.h"
#include "base/exception.h"
#include "io/lzw_decoder.h"

namespace tarvic
{

class LzwDict;
class Molecule;
class Reaction;
class Scanner;

class CrfLoader
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "CRF loader");

    // LZW mode: the dictionary must have grown at least as far as when the
    // record was written.
    CrfLoader(LzwDict& dict, Scanner& scanner);
    // Plain mode.
    explicit CrfLoader(Scanner& scanner);
    ~CrfLoader();

    CrfLoader(const CrfLoader&) = delete;
    CrfLoader& operator=(const CrfLoader&) = delete;

    // Clears the reaction and reads one record; a damaged record leaves it
    // partly filled.
    void loadReaction(Reaction& reaction);

    // Source of the coordinate block after each molecule; may be the
    // record's own scanner.
    Scanner* xyz_scanner;
    // Compact molecule record version: 1 for the older container.
    int version;

protected:
    static bool _hasLayout(Reaction& reaction, unsigned int reactants, unsigned int products, unsigned int catalysts);
    void _loadReactionMolecule(Reaction& reaction, int idx, bool have_aam);
    void _loadMolecule(Molecule& mol);

    Scanner& _scanner;
    LzwDict* _dict;
    std::optional<LzwDecoder> _decoder;

    // The marks of the molecule being read; the mapping numbers only when
    // the record carries them.
    Array<int>* _bond_rc_flags;
    Array<int>* _atom_stereo_flags;
    Array<int>* _aam;
};

} // namespace tarvic
