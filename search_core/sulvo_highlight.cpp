// Highlighted targets of the molecule searchers as molfile or SMILES.
#include "search_core/sulvo_highlight.h"

#include "base/profiling.h"
#include "formats/molfile_saver.h"
#include "formats/smiles_saver.h"
#include "io/output.h"
#include "layout/molfile_layout.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
// Orders saved for another target (fewer than its bond slots) are never
// put back.
void restoreBondOrders(Molecule& target, Array<int>* bond_orders)
{
    if (bond_orders != nullptr && bond_orders->size() >= target.edgeEnd())
        Molecule::loadBondOrders(target, *bond_orders);
}
} // namespace

void writeHighlightedMolfile(Molecule& target, Array<int>* bond_orders, Array<char>& out)
{
    if (!target.has_xyz)
    {
        profilingTimerStart(layout_timer, "match.layout");
        MolfileLayout::draw(target);
    }
    restoreBondOrders(target, bond_orders);
    ArrayOutput output(out);
    MolfileSaver(output).saveMolecule(target);
}

void writeHighlightedSmiles(Molecule& target, Array<int>* bond_orders, Array<char>& out)
{
    restoreBondOrders(target, bond_orders);
    ArrayOutput output(out);
    SmilesSaver(output).saveMolecule(target);
}

} // namespace vorzo_core
