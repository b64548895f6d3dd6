// Feeds arbitrary bytes to the reaction format detector, as a reaction and
// as a query reaction, each on a fresh loader. The first byte selects
// whether the rest goes in as it stands or wrapped in gzip, so that the
// inflating path and its nested loaders see the same variety. Any reader
// may refuse the input with its error; a crash, a sanitizer report or a
// hang is a fault.
#include <cstddef>
#include <cstdint>

#include "base/array.h"
#include "interchange/fuzz/auto_loader_fuzz.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/reaction_auto_loader.h"

using namespace tarvic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Array<char> input;
    if (!auto_loader_fuzz::buildInput(data, size, input))
        return 0;
    auto_loader_fuzz::loadRefusing<ReactionAutoLoader, Reaction>(
        input, [](ReactionAutoLoader& loader, Reaction& rxn) { loader.loadReaction(rxn); });
    auto_loader_fuzz::loadRefusing<ReactionAutoLoader, QueryReaction>(
        input, [](ReactionAutoLoader& loader, QueryReaction& rxn) { loader.loadQueryReaction(rxn); });
    return 0;
}
