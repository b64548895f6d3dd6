// VorzoIndex: the binding shared by every index record.
#include "search_core/vorzo_index.h"

namespace vorzo_core
{

VorzoIndex::VorzoIndex() : skip_calculate_fp(false), defer_coding(false), _context(nullptr)
{
}

VorzoIndex::~VorzoIndex()
{
}

void VorzoIndex::init(VorzoContext& context)
{
    _context = &context;
}

} // namespace vorzo_core
