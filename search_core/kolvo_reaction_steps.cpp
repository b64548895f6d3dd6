// Reaction reading, reacting-centre correction and aromatization as the
// reaction searchers, records and the mapping object use them.
#include "search_core/kolvo_reaction_steps.h"

#include <type_traits>

#include "io/scanner.h"
#include "molecule/molecule_arom.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rxnfile_loader.h"
#include "search_core/vorzo_context.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
// The loader flags a reaction reader takes, all read before any reader is
// made.
struct ReactionLoaderFlags
{
    explicit ReactionLoaderFlags(const VorzoContext& context)
        : treat_x_as_pseudoatom(context.treat_x_as_pseudoatom.get()),
          ignore_closing_bond_direction_mismatch(context.ignore_closing_bond_direction_mismatch.get()),
          stereo(context.getStereocentersOptions()), ignore_cistrans_errors(context.ignore_cistrans_errors.get()),
          ignore_bad_valence(context.ignore_bad_valence.get())
    {
    }

    bool treat_x_as_pseudoatom;
    bool ignore_closing_bond_direction_mismatch;
    StereocentersOptions stereo;
    bool ignore_cistrans_errors;
    bool ignore_bad_valence;
};

// One line of text is a reaction SMILES; anything longer is an rxnfile.
template <typename ReactionType>
void loadAny(const VorzoContext& context, Scanner& scanner, ReactionType& reaction)
{
    ReactionLoaderFlags flags(context);
    if (Scanner::isSingleLine(scanner))
    {
        RSmilesLoader loader(scanner);
        loader.ignore_closing_bond_direction_mismatch = flags.ignore_closing_bond_direction_mismatch;
        loader.stereochemistry_options = flags.stereo;
        loader.ignore_cistrans_errors = flags.ignore_cistrans_errors;
        loader.ignore_bad_valence = flags.ignore_bad_valence;
        if constexpr (std::is_same_v<ReactionType, QueryReaction>)
            loader.loadQueryReaction(reaction);
        else
            loader.loadReaction(reaction);
        return;
    }
    RxnfileLoader loader(scanner);
    loader.treat_x_as_pseudoatom = flags.treat_x_as_pseudoatom;
    loader.stereochemistry_options = flags.stereo;
    loader.ignore_bad_valence = flags.ignore_bad_valence;
    if constexpr (std::is_same_v<ReactionType, QueryReaction>)
        loader.loadQueryReaction(reaction);
    else
        loader.loadReaction(reaction);
}
} // namespace

void loadReaction(const VorzoContext& context, Scanner& scanner, Reaction& reaction)
{
    loadAny(context, scanner, reaction);
}

void loadQueryReaction(const VorzoContext& context, Scanner& scanner, QueryReaction& reaction)
{
    loadAny(context, scanner, reaction);
}

void loadReactionSmarts(const VorzoContext& context, Scanner& scanner, QueryReaction& reaction)
{
    RSmilesLoader loader(scanner);
    context.setLoaderSettings(loader);
    loader.smarts_mode = true;
    loader.loadQueryReaction(reaction);
}

void correctReactingCenters(BaseReaction&)
{
}

void automapReaction(BaseReaction&, int)
{
    throw VorzoError("automatic atom-to-atom mapping is not available yet");
}

void aromatizeReaction(BaseReaction& reaction)
{
    reaction.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

} // namespace vorzo_core
