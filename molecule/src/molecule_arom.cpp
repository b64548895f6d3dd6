// Aromaticity options.
#include "molecule/src/molecule_arom.h"

namespace tarvic
{

AromaticityOptions::AromaticityOptions(Method method_) : method(method_), rearomatize_check(true), require_unique(false)
{
}

} // namespace tarvic
