// ReactionCdxLoader: refuses every load after clearing the reaction.
#include "reaction/reaction_cdx_loader.h"

#include "reaction/reaction.h"

namespace tarvic
{

ReactionCdxLoader::ReactionCdxLoader(Scanner& scanner) : ignore_bad_valence(false), _scanner(scanner)
{
}

void ReactionCdxLoader::loadReaction(Reaction& rxn)
{
    rxn.clear();
    throw Error("loadReaction is not implemented for CDX loader");
}

} // namespace tarvic
