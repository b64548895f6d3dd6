// Fuzz target of the bound text of a mass search, which comes from the
// caller: a text either fails with a toolkit error or is one decimal number
// between blanks, and gives a value that is a number (a bound too large
// for a float is infinite, never NaN).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/array.h"
#include "base/exception.h"
#include "pg_common/vorzo_pg_text_reader.h"

namespace
{
// Whether every byte is a blank or one a decimal number is written with.
bool onlyNumberBytes(const char* text)
{
    for (const char* p = text; *p != 0; p++)
        if (!VorzoPgTextReader::isBlank((unsigned char)*p) && !VorzoPgTextReader::isDigit((unsigned char)*p) &&
            strchr("+-.eE", *p) == nullptr)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvic::Array<char> text;
    text.copy((const char*)data, (int)size);
    text.push(0);
    float value;
    try
    {
        value = VorzoPgTextReader::readMassBound(text.ptr());
    }
    catch (tarvic::Exception&)
    {
        return 0;
    }
    if (std::isnan(value) || !onlyNumberBytes(text.ptr()))
        abort();
    return 0;
}
