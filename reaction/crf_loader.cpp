// CrfLoader: the compact reaction record reader.
#include "reaction/crf_loader.h"

#include "base/reusable_variables_pool.h"
#include "formats/cmf_loader.h"
#include "io/lzw_dict.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction/crf_saver.h"
#include "reaction/reaction.h"
#include "reaction/reaction_size_limit.h"

namespace tarvic
{

CrfLoader::CrfLoader(LzwDict& dict, Scanner& scanner)
    : xyz_scanner(nullptr), version(2), _scanner(scanner), _dict(&dict), _bond_rc_flags(nullptr),
      _atom_stereo_flags(nullptr), _aam(nullptr)
{
    _decoder.emplace(dict, scanner);
}

CrfLoader::CrfLoader(Scanner& scanner)
    : xyz_scanner(nullptr), version(2), _scanner(scanner), _dict(nullptr), _bond_rc_flags(nullptr),
      _atom_stereo_flags(nullptr), _aam(nullptr)
{
}

CrfLoader::~CrfLoader()
{
}

void CrfLoader::loadReaction(Reaction& reaction)
{
    unsigned int reactants = _scanner.readPackedUInt();
    unsigned int products = _scanner.readPackedUInt();
    int flags = _scanner.readByte();
    unsigned int catalysts = 0;
    if (flags & CrfSaver::FLAG_CATALYSTS)
        catalysts = _scanner.readPackedUInt();

    _bond_rc_flags = nullptr;
    _atom_stereo_flags = nullptr;
    _aam = nullptr;

    // Any flag means mapping bytes, as the writer sets bit 0 on every record.
    bool have_aam = flags != 0;

    // A reaction that already has this record's roles at indexes 0, 1, ...
    // (as when one reaction receives record after record) keeps its
    // molecule objects, which every molecule read clears, and so their
    // storage; the result is the same as after clearing the reaction.
    if (_hasLayout(reaction, reactants, products, catalysts))
    {
        reaction.name.clear();
        for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
            _loadReactionMolecule(reaction, i, have_aam);
        return;
    }

    reaction.clear();
    for (unsigned int i = 0; i < reactants; i++)
    {
        _loadReactionMolecule(reaction, reaction.addReactant(), have_aam);
        checkReactionSize<Error>(reaction);
    }
    for (unsigned int i = 0; i < products; i++)
    {
        _loadReactionMolecule(reaction, reaction.addProduct(), have_aam);
        checkReactionSize<Error>(reaction);
    }
    for (unsigned int i = 0; i < catalysts; i++)
    {
        _loadReactionMolecule(reaction, reaction.addCatalyst(), have_aam);
        checkReactionSize<Error>(reaction);
    }
}

bool CrfLoader::_hasLayout(Reaction& reaction, unsigned int reactants, unsigned int products, unsigned int catalysts)
{
    unsigned long long total = (unsigned long long)reactants + products + catalysts;
    if ((unsigned long long)reaction.count() != total || (unsigned long long)reaction.end() != total)
        return false;
    for (int i = 0; i < reaction.end(); i++)
    {
        int role = (unsigned int)i < reactants ? REACTANT
                                               : ((unsigned long long)i < (unsigned long long)reactants + products ? PRODUCT
                                                                                                                 : CATALYST);
        if (reaction.getSideType(i) != role || reaction.getBaseMolecule(i).isQueryMolecule())
            return false;
    }
    return true;
}

void CrfLoader::_loadReactionMolecule(Reaction& reaction, int idx, bool have_aam)
{
    // Every molecule block holds at least the record's end code, so input
    // that ends before a block is damaged; without this check a damaged
    // count would add empty molecules until memory runs out.
    bool at_end = _decoder ? _decoder->isEOF() : _scanner.isEOF();
    if (at_end)
        throw Error("unexpected end of the record");

    _bond_rc_flags = &reaction.getReactingCenterArray(idx);
    _atom_stereo_flags = &reaction.getInversionArray(idx);
    _aam = have_aam ? &reaction.getAAMArray(idx) : nullptr;
    _loadMolecule(reaction.getMolecule(idx));
}

void CrfLoader::_loadMolecule(Molecule& mol)
{
    POOLED_LOCAL(Array<int>, atom_flags);
    POOLED_LOCAL(Array<int>, bond_flags);

    std::optional<CmfLoader> loader;
    if (_decoder)
        loader.emplace(*_decoder);
    else
        loader.emplace(_scanner);
    loader->atom_flags = &atom_flags;
    loader->bond_flags = &bond_flags;
    loader->version = version;
    loader->loadMolecule(mol);

    const Array<int>* atom_of = loader->has_mapping ? &loader->inv_atom_mapping : nullptr;
    const Array<int>* bond_of = loader->has_mapping ? &loader->inv_bond_mapping : nullptr;

    Array<int>& inversion = *_atom_stereo_flags;
    inversion.clear_resize(mol.vertexEnd());
    inversion.zerofill();
    for (int k = 0; k < atom_flags.size(); k++)
    {
        int atom = atom_of != nullptr ? (*atom_of)[k] : k;
        if (atom_flags[k] & 1)
            inversion[atom] |= 2;
        if (atom_flags[k] & 2)
            inversion[atom] |= 1;
    }

    Array<int>& centers = *_bond_rc_flags;
    centers.clear_resize(mol.edgeEnd());
    centers.zerofill();
    for (int k = 0; k < bond_flags.size(); k++)
    {
        int bond = bond_of != nullptr ? (*bond_of)[k] : k;
        if (bond_flags[k] & 1)
            centers[bond] |= 2;
        if (bond_flags[k] & 2)
            centers[bond] |= 4;
        if (bond_flags[k] & 4)
            centers[bond] |= 8;
    }

    if (_aam != nullptr)
    {
        Array<int>& aam = *_aam;
        aam.clear_resize(mol.vertexEnd());
        aam.zerofill();
        for (int k = 0; k < mol.vertexCount(); k++)
        {
            int atom = atom_of != nullptr ? (*atom_of)[k] : k;
            int byte = _decoder ? _decoder->get() : _scanner.readByte();
            aam[atom] = byte - 1;
        }
    }

    if (xyz_scanner != nullptr)
    {
        loader->loadXyz(*xyz_scanner);
        // Mirrors the writer, which finishes its code stream before a block
        // in the record's own output and starts a new one after it: the
        // block began on the byte after the last code, and a fresh decoder
        // drops the fill bits the old one holds.
        if (_decoder && xyz_scanner == &_scanner)
        {
            loader.reset();
            _decoder.emplace(*_dict, _scanner);
        }
    }
}

} // namespace tarvic
