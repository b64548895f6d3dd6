// CanonicalRSmilesSaver: canonical reaction SMILES of a plain reaction, one
// text for every storage order and component grouping of its sides, with
// map numbers renumbered in canonical order across the sides.
#pragma once

#include "reaction/rsmiles_saver.h"

namespace tarvic
{

class CanonicalSmilesSaver;

class CanonicalRSmilesSaver : public RSmilesSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "canonical SMILES saver for reactions");

    explicit CanonicalRSmilesSaver(Output& output);
    ~CanonicalRSmilesSaver();

    // The name is not written.
    void saveReaction(Reaction& reaction);

protected:
    void _saveReaction();
    void _writeMolecule(int index, CanonicalSmilesSaver& saver);
};

} // namespace tarvic
