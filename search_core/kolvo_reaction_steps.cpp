// Reaction reading, reacting-centre correction and aromatization as the
// reaction searchers, records and the mapping object use them.
#include "search_core/kolvo_reaction_steps.h"

#include "io/scanner.h"
#include "molecule/molecule_arom.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/reaction_auto_loader.h"
#include "reaction/rsmiles_loader.h"
#include "reaction_matching/reaction_automapper.h"
#include "search_core/vorzo_context.h"

using namespace tarvic;

namespace vorzo_core
{

void loadReaction(const VorzoContext& context, Scanner& scanner, Reaction& reaction)
{
    ReactionAutoLoader loader(scanner);
    context.setLoaderSettings(loader);
    loader.loadReaction(reaction);
}

void loadQueryReaction(const VorzoContext& context, Scanner& scanner, QueryReaction& reaction)
{
    ReactionAutoLoader loader(scanner);
    context.setLoaderSettings(loader);
    loader.loadQueryReaction(reaction);
}

void loadReactionSmarts(const VorzoContext& context, Scanner& scanner, QueryReaction& reaction)
{
    RSmilesLoader loader(scanner);
    context.setLoaderSettings(loader);
    loader.smarts_mode = true;
    loader.loadQueryReaction(reaction);
}

void correctReactingCenters(BaseReaction& reaction)
{
    ReactionAutomapper(reaction).correctReactingCenters(true);
}

void automapReaction(BaseReaction& reaction, int mode)
{
    ReactionAutomapper(reaction).automap(mode);
}

void aromatizeReaction(BaseReaction& reaction)
{
    reaction.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

} // namespace vorzo_core
