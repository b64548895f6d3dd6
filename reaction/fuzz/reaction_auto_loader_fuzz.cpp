// Feeds arbitrary bytes to the reaction format detector, as a reaction and
// as a query reaction, each on a fresh loader. The first byte selects
// whether the rest goes in as it stands or wrapped in gzip, so that the
// inflating path and its nested loaders see the same variety. Any reader may refuse the input
// with its error; a crash, a sanitizer report or a hang is a fault.
#include <cstddef>
#include <cstdint>

#include "base/array.h"
#include "base/exception.h"
#include "io/gzip_output.h"
#include "io/output.h"
#include "io/scanner.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/reaction_auto_loader.h"

using namespace tarvic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Array<char> input;
    if ((data[0] & 1) != 0)
    {
        ArrayOutput target(input);
        GZipOutput gzip(target, 6);
        gzip.write(data + 1, (int)size - 1);
    }
    else
        input.copy((const char*)data + 1, (int)size - 1);

    try
    {
        BufferScanner scanner(input);
        ReactionAutoLoader loader(scanner);
        Reaction rxn;
        loader.loadReaction(rxn);
    }
    catch (Exception&)
    {
    }
    try
    {
        BufferScanner scanner(input);
        ReactionAutoLoader loader(scanner);
        QueryReaction rxn;
        loader.loadQueryReaction(rxn);
    }
    catch (Exception&)
    {
    }
    return 0;
}
