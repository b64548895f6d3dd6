// The steps the format-detector fuzz programs of molecules and reactions
// share: the input they build from the fuzzer's bytes, and one load of it on
// a fresh loader that may refuse it with its error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/array.h"
#include "base/exception.h"
#include "io/gzip_output.h"
#include "io/output.h"
#include "io/scanner.h"

namespace auto_loader_fuzz
{

// The first byte selects whether the rest goes in as it stands or wrapped
// in gzip, so that the inflating path and its nested loaders see the same
// variety. False for empty data.
inline bool buildInput(const uint8_t* data, size_t size, tarvic::Array<char>& input)
{
    if (size < 1)
        return false;
    if ((data[0] & 1) != 0)
    {
        tarvic::ArrayOutput target(input);
        tarvic::GZipOutput gzip(target, 6);
        gzip.write(data + 1, (int)size - 1);
    }
    else
        input.copy((const char*)data + 1, (int)size - 1);
    return true;
}

// Loads the input into a fresh Structure by load(loader, structure) on a
// fresh Loader; the readers' errors are refusals, not faults.
template <typename Loader, typename Structure, typename Load> void loadRefusing(const tarvic::Array<char>& input, Load load)
{
    try
    {
        tarvic::BufferScanner scanner(input);
        Loader loader(scanner);
        Structure structure;
        load(loader, structure);
    }
    catch (tarvic::Exception&)
    {
    }
}

} // namespace auto_loader_fuzz
