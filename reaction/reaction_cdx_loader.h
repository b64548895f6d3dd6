// ReactionCdxLoader: the place of a binary CDX reader for reactions. Reading
// reactions from CDX is not built: every load is refused with an error, so
// that no caller takes an empty reaction for a read one.
#pragma once

#include "base/exception.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

class Reaction;
class Scanner;

class ReactionCdxLoader
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction CDX loader");

    // The scanner must outlive the loader.
    explicit ReactionCdxLoader(Scanner& scanner);

    ReactionCdxLoader(const ReactionCdxLoader&) = delete;
    ReactionCdxLoader& operator=(const ReactionCdxLoader&) = delete;

    // Clears the reaction and raises; nothing is read.
    void loadReaction(Reaction& rxn);

    // The options of the other reaction readers, false after construction
    // and not used.
    StereocentersOptions stereochemistry_options;
    bool ignore_bad_valence;

private:
    // The input it was made for; reading is not implemented.
    [[maybe_unused]] Scanner& _scanner;
};

} // namespace tarvic
