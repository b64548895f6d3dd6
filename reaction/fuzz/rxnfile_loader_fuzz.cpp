// Feeds arbitrary bytes to the rxnfile reader as a reaction and as a query
// reaction, each on a fresh reader; every reaction that loads is written as
// V2000 and as V3000 and the text is read back. Readers and writers may
// refuse with their errors; a crash, a sanitizer report, another exception
// type or a hang is a fault.
#include <cstddef>
#include <cstdint>

#include "base/exception.h"
#include "io/output.h"
#include "io/scanner.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/rxnfile_loader.h"
#include "reaction/rxnfile_saver.h"

using namespace tarvic;

namespace
{

bool load(const char* data, int size, BaseReaction& rxn)
{
    BufferScanner scanner(data, size);
    RxnfileLoader loader(scanner);
    try
    {
        if (rxn.isQueryReaction())
            loader.loadQueryReaction(rxn.asQueryReaction());
        else
            loader.loadReaction(rxn.asReaction());
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

void writeAndReread(BaseReaction& rxn)
{
    for (int mode : {1, 2})
    {
        Array<char> text;
        try
        {
            ArrayOutput out(text);
            RxnfileSaver saver(out);
            saver.mode = mode;
            saver.omit_date = true;
            saver.saveBaseReaction(rxn);
        }
        catch (Exception&)
        {
            continue;
        }
        if (rxn.isQueryReaction())
        {
            QueryReaction back;
            load(text.ptr(), text.size(), back);
        }
        else
        {
            Reaction back;
            load(text.ptr(), text.size(), back);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    {
        Reaction rxn;
        if (load((const char*)data, (int)size, rxn))
            writeAndReread(rxn);
    }
    {
        QueryReaction rxn;
        if (load((const char*)data, (int)size, rxn))
            writeAndReread(rxn);
    }
    return 0;
}
