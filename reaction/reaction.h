// Reaction: the reaction of plain molecules, with the operations that apply a
// molecule operation to every molecule in turn.
#pragma once

#include "reaction/base_reaction.h"

namespace tarvic
{

class Molecule;

class Reaction : public BaseReaction
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction");

    Reaction();
    ~Reaction() override;

    BaseReaction* neu() override;
    void clear() override;

    // True when some molecule changed; every molecule is processed.
    bool aromatize(const AromaticityOptions& options) override;
    // True when every molecule has a Kekule form; every molecule is
    // processed, also after a failure.
    bool dearomatize(const AromaticityOptions& options) override;

    Reaction& asReaction() override;

    // Raises the molecule model's error for a molecule that is not plain.
    Molecule& getMolecule(int idx);

    // The bond orders of each molecule by pool index; entries of orders
    // beyond the reaction's end() stay as they are.
    static void saveBondOrders(Reaction& reaction, ObjArray<Array<int>>& orders);
    static void loadBondOrders(Reaction& reaction, ObjArray<Array<int>>& orders);
    // The first molecule with a bad valence raises its error.
    static void checkForConsistency(Reaction& reaction);

    // Every implicit hydrogen of every molecule becomes an explicit atom.
    void unfoldHydrogens();

protected:
    int _addBaseMolecule(int side) override;
};

} // namespace tarvic
