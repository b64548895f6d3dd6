// Opening files by name, and formatting texts of any length into a byte array.
#include "io/open_file.h"

namespace tarvic
{

FILE* openFile(Encoding /*encoding*/, const char* name, const char* mode)
{
    return fopen(name, mode);
}

int formatText(Array<char>& buf, const char* format, va_list args)
{
    while (true)
    {
        va_list copy;
        va_copy(copy, args);
        int r = vsnprintf(buf.ptr(), buf.size(), format, copy);
        va_end(copy);
        if (r >= 0 && r < buf.size())
            return r;
        // A negative result gives no size hint: double and try again.
        buf.resize(r >= 0 ? r + 1 : buf.size() * 2);
    }
}

} // namespace tarvic
