// Drawing steps of the standard layout graph that are not built yet.
#include "layout/molecule_layout_graph.h"

namespace tarvic
{

void MoleculeLayoutGraphSimple::layout(BaseMolecule& /*molecule*/, float /*bond_length*/, const Filter* /*filter*/,
                                       bool /*respect_existing*/)
{
    throw Error("molecule layout is not available yet");
}

void MoleculeLayoutGraphSimple::_assignAbsoluteCoordinates(float /*bond_length*/)
{
    throw Error("molecule layout is not available yet");
}

void MoleculeLayoutGraphSimple::_assignRelativeCoordinates(int& /*fixed_component*/, const MoleculeLayoutGraph& /*supergraph*/)
{
    throw Error("molecule layout is not available yet");
}

} // namespace tarvic
