// CanonicalRSmilesSaver: each side merged into one molecule and written by
// one canonical SMILES writer, so map numbers run on from reactants to
// products; the extended block follows the canonical atom order.
#include "reaction/canonical_rsmiles_saver.h"

#include "base/reusable_variables_pool.h"
#include "formats/canonical_smiles_saver.h"
#include "io/output.h"
#include "molecule/molecule.h"
#include "reaction/reaction.h"

namespace tarvic
{

CanonicalRSmilesSaver::CanonicalRSmilesSaver(Output& output) : RSmilesSaver(output)
{
}

CanonicalRSmilesSaver::~CanonicalRSmilesSaver()
{
}

void CanonicalRSmilesSaver::saveReaction(Reaction& source)
{
    POOLED_LOCAL(Reaction, reaction);
    reaction.name.copy(source.name);

    const int sides[] = {REACTANT, CATALYST, PRODUCT};
    for (int side : sides)
    {
        if (source.sideBegin(side) == source.sideEnd())
            continue;
        int idx;
        if (side == REACTANT)
            idx = reaction.addReactant();
        else if (side == CATALYST)
            idx = reaction.addCatalyst();
        else
            idx = reaction.addProduct();
        Molecule& merged = reaction.getMolecule(idx);
        for (int i = source.sideBegin(side); i != source.sideEnd(); i = source.sideNext(side, i))
            merged.mergeWithMolecule(source.getMolecule(i), nullptr, 0);
    }

    _plain_reaction = &reaction;
    _reaction = &reaction;
    _query_reaction = nullptr;
    _saveReaction();
}

void CanonicalRSmilesSaver::_saveReaction()
{
    _atom_order.clear();
    _bond_order.clear();
    _component_counts.clear();
    _bond_ring_cistrans.clear();
    _block_open = false;

    CanonicalSmilesSaver saver(_output);
    const int sides[] = {REACTANT, CATALYST, PRODUCT};
    for (int s = 0; s < 3; s++)
    {
        if (s > 0)
            _output.writeChar('>');
        int first = _reaction->sideBegin(sides[s]);
        if (first != _reaction->sideEnd())
            _writeMolecule(first, saver);
    }

    _writeFragmentsInfo();
    _writeRingCisTrans();
    _writeStereogroups();
    _writeRadicals();
    _writePseudoAtoms();
    _writeHighlighting();
    if (_block_open)
        _output.writeChar('|');
}

void CanonicalRSmilesSaver::_writeMolecule(int index, CanonicalSmilesSaver& saver)
{
    saver.write_extended_block = false;
    saver.detach_rsites = false;
    saver.rsite_as_map_number = false;
    saver.write_atom_mapping = true;
    saver.smarts_mode = smarts_mode;
    Molecule& mol = _plain_reaction->getMolecule(index);
    // The canonical writer writes nothing for a molecule without atoms and
    // leaves its lists of the previous side; such a side adds nothing.
    if (mol.vertexCount() == 0)
    {
        _component_counts.push(0);
        return;
    }
    saver.saveMolecule(mol);
    _recordWritten(index, saver);
}

} // namespace tarvic
