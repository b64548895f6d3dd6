// Feeds arbitrary bytes to the reaction CML reader. A text may be refused
// with the reader's or the molecule reader's errors; anything else (a crash,
// a sanitizer report, another exception type, a hang) is a fault.
#include <cstddef>
#include <cstdint>

#include "base/exception.h"
#include "io/scanner.h"
#include "reaction/reaction.h"
#include "reaction/reaction_cml_loader.h"

using namespace tarvic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    BufferScanner scanner(data, (int)size);
    ReactionCmlLoader loader(scanner);
    Reaction rxn;
    try
    {
        loader.loadReaction(rxn);
    }
    catch (Exception&)
    {
    }
    return 0;
}
