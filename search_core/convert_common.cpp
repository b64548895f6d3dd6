// Steps shared by the conversion and check calls of the core.
#include "search_core/convert_common.h"

#include "graph/embedding_enumerator.h"
#include "graph/path_enumerator.h"
#include "molecule/dearomatizer.h"
#include "molecule/molecule_automorphism_search.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
CancellationHandler* timeLimitOf(VorzoCore& self)
{
    int timeout = self.getTimeout();
    return timeout > 0 ? new TimeoutCancellationHandler(timeout) : nullptr;
}
} // namespace

CallTimeLimit::CallTimeLimit(VorzoCore& self) : _installed(timeLimitOf(self))
{
}

bool isTimeout(const Exception& e)
{
    return dynamic_cast<const Dearomatizer::TimeoutException*>(&e) != nullptr ||
           dynamic_cast<const MoleculeAutomorphismSearch::TimeoutException*>(&e) != nullptr ||
           dynamic_cast<const EmbeddingEnumerator::TimeoutException*>(&e) != nullptr ||
           dynamic_cast<const PathEnumerator::TimeoutException*>(&e) != nullptr;
}

} // namespace vorzo_core
