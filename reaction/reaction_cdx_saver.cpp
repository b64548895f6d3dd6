// ReactionCdxSaver: refuses every reaction.
#include "reaction/reaction_cdx_saver.h"

namespace tarvic
{

ReactionCdxSaver::ReactionCdxSaver(Output& output) : _output(output)
{
}

void ReactionCdxSaver::saveReaction(Reaction& /*rxn*/)
{
    throw Error("saveReaction is not implemented for CDX saver");
}

} // namespace tarvic
