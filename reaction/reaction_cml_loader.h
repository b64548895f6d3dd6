// ReactionCmlLoader: a reaction written in CML into a Reaction; each molecule
// of its reactant, product and spectator lists is read by the CML molecule
// reader.
#pragma once

#include "base/exception.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

class Reaction;
class Scanner;

class ReactionCmlLoader
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction CML loader");

    // The scanner must outlive the loader; the load reads it to its end.
    explicit ReactionCmlLoader(Scanner& scanner);

    ReactionCmlLoader(const ReactionCmlLoader&) = delete;
    ReactionCmlLoader& operator=(const ReactionCmlLoader&) = delete;

    // Clears the reaction and fills it: molecules in list order, the
    // reactants, then the products, then the spectators as catalysts.
    void loadReaction(Reaction& rxn);

    // Options handed to every molecule reader; false after construction.
    StereocentersOptions stereochemistry_options;
    bool ignore_bad_valence;

private:
    Scanner& _scanner;
};

} // namespace tarvic
