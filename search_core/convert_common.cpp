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
    return dynamic_cast<const CancellationError*>(&e) != nullptr;
}

} // namespace vorzo_core
