// Reaction reading, reacting-centre correction and aromatization as the
// reaction searchers, records and the mapping object use them.
#include "search_core/kolvo_reaction_steps.h"

#include "base/array.h"
#include "io/scanner.h"
#include "molecule/base_molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/reaction_auto_loader.h"
#include "reaction/rsmiles_loader.h"
#include "reaction_matching/reaction_automapper.h"
#include "search_core/match_aromatization.h"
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

void loadCheckedReaction(const VorzoContext& context, Scanner& scanner, Reaction& reaction)
{
    loadReaction(context, scanner, reaction);
    Reaction::checkForConsistency(reaction);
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

namespace
{
bool hasMappingNumbers(BaseReaction& reaction)
{
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
    {
        BaseMolecule& mol = reaction.getBaseMolecule(i);
        const Array<int>& numbers = reaction.getAAMArray(i);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            if (v < numbers.size() && numbers[v] != 0)
                return true;
    }
    return false;
}
} // namespace

void correctReactingCenters(BaseReaction& reaction)
{
    // Without a mapping number no bond has a partner, so the correction
    // keeps every mark; skipping it saves the aromatized copy of the whole
    // reaction it would make first, the costliest step of most records.
    if (!hasMappingNumbers(reaction))
        return;
    ReactionAutomapper(reaction).correctReactingCenters(true);
}

void automapReaction(BaseReaction& reaction, int mode)
{
    ReactionAutomapper(reaction).automap(mode);
}

void aromatizeReaction(BaseReaction& reaction)
{
    aromatizeForMatching(reaction);
}

} // namespace vorzo_core
