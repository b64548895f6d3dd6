// Feeds arbitrary bytes to the compact reaction record reader, plain or
// LZW-coded on a dictionary trained by fixture records as an index's would
// be. Input: one selector byte (bit 0: the record is LZW-coded; bit 1: a
// coordinate block follows every molecule in the record), then the record.
// Every reaction read is written again, plainly and coded on a fresh
// dictionary. A record may be refused with a toolkit error; anything else (a
// crash, a sanitizer report, another exception type, a hang) is a fault.
#include <cstddef>
#include <cstdint>

#include "base/exception.h"
#include "io/lzw_dict.h"
#include "io/output.h"
#include "io/scanner.h"
#include "reaction/crf_loader.h"
#include "reaction/crf_saver.h"
#include "reaction/fuzz/crf_fixtures.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"

using namespace tarvic;

namespace
{

// Built on first use: the dictionary grown by every fixture record.
LzwDict& trainedDictionary()
{
    static LzwDict* dict = nullptr;
    if (dict == nullptr)
    {
        dict = new LzwDict();
        for (const char* text : crf_fuzz::FIXTURES)
        {
            BufferScanner scanner(text);
            Reaction rxn;
            RSmilesLoader(scanner).loadReaction(rxn);
            Array<char> record;
            ArrayOutput out(record);
            CrfSaver saver(*dict, out);
            saver.save_ordering = true;
            saver.saveReaction(rxn);
        }
    }
    return *dict;
}

void writeAgain(Reaction& rxn)
{
    Array<char> record;
    try
    {
        ArrayOutput out(record);
        CrfSaver saver(out);
        saver.save_ordering = true;
        saver.saveReaction(rxn);
    }
    catch (Exception&)
    {
    }
    try
    {
        LzwDict dict;
        ArrayOutput out(record);
        CrfSaver saver(dict, out);
        saver.saveReaction(rxn);
    }
    catch (Exception&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 16))
        return 0;
    LzwDict& dict = trainedDictionary();
    int selector = data[0];
    BufferScanner record((const char*)data + 1, (int)size - 1);

    Reaction rxn;
    try
    {
        if (selector & 1)
        {
            CrfLoader loader(dict, record);
            if (selector & 2)
                loader.xyz_scanner = &record;
            loader.loadReaction(rxn);
        }
        else
        {
            CrfLoader loader(record);
            if (selector & 2)
                loader.xyz_scanner = &record;
            loader.loadReaction(rxn);
        }
    }
    catch (Exception&)
    {
        return 0;
    }
    writeAgain(rxn);
    return 0;
}
