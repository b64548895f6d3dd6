// Shared fixtures of the reaction matching tests: reactions and query
// reactions read from reaction SMILES or SMARTS and aromatized as the search
// core prepares them, a handler that cancels at once, and the message of an
// error.
#pragma once

#include <string>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "io/scanner.h"
#include "molecule/molecule_arom.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"

namespace tarvic
{
namespace reaction_matching_test
{

inline void loadReaction(const std::string& text, Reaction& rxn, bool aromatize = true)
{
    BufferScanner scanner(text.c_str(), (int)text.size());
    RSmilesLoader loader(scanner);
    loader.loadReaction(rxn);
    if (aromatize)
        rxn.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

// SMILES read as a query reaction, or SMARTS.
inline void loadQuery(const std::string& text, QueryReaction& rxn, bool smarts = false)
{
    BufferScanner scanner(text.c_str(), (int)text.size());
    RSmilesLoader loader(scanner);
    loader.smarts_mode = smarts;
    loader.loadQueryReaction(rxn);
    rxn.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

// The reacting-centre mark of bond `bond` of the molecule at pool index idx.
inline void setMark(BaseReaction& rxn, int idx, int bond, int mark)
{
    rxn.getReactingCenterArray(idx)[bond] = mark;
}

class CancelledHandler : public CancellationHandler
{
public:
    bool isCancelled() override
    {
        return true;
    }
    const char* cancelledRequestMessage() override
    {
        return "stopped by test";
    }
};

template <typename Call> std::string errorOf(Call call)
{
    try
    {
        call();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "no error";
}

} // namespace reaction_matching_test
} // namespace tarvic
