// Steps shared by the conversion and check calls of the core.
#include "search_core/convert_common.h"

using namespace tarvic;

namespace vorzo_core
{

CallTimeLimit::CallTimeLimit(VorzoCore& self) : _installed(self.getTimeout())
{
}

bool isTimeout(const Exception& e)
{
    // The test uses the dynamic type, so pass the caught reference: a copy sliced to Exception
    // gives false.
    return dynamic_cast<const CancellationError*>(&e) != nullptr;
}

const char* checkProblem(VorzoCore& self, bool (*is_structure_error)(const Exception&), const Exception& e) noexcept
{
    // Building the text can itself throw, and an exception leaving this noexcept function would
    // end the process.
    try
    {
        self.buffer.readString(e.message(), false);
        if (!is_structure_error(e))
            self.buffer.appendString(" INTERNAL ERROR", false);
        // The zero must follow the optional suffix, and ptr() is read after this push because
        // growth may move the buffer.
        self.buffer.push(0);
        return self.buffer.ptr();
    }
    catch (...)
    {
        return "INTERNAL UNKNOWN ERROR";
    }
}

} // namespace vorzo_core
