// The highlighted output of the molecule searchers: the last matched
// target, with its matched atoms and bonds highlighted, as a molfile or a
// SMILES text.
#pragma once

#include "base/array.h"

namespace tarvic
{
class Molecule;
}

namespace vorzo_core
{

// Writes the target into out (emptied first). A target without
// coordinates is laid out in 2D first, its bond directions cleared and
// marked again by its stereocentres and allene centres. bond_orders, when
// not null, holds the target's own bond orders from before aromatization,
// one per bond index; they are put back before writing.
void writeHighlightedMolfile(tarvic::Molecule& target, tarvic::Array<int>* bond_orders, tarvic::Array<char>& out);
// The same as SMILES; only the bond orders are put back.
void writeHighlightedSmiles(tarvic::Molecule& target, tarvic::Array<int>* bond_orders, tarvic::Array<char>& out);

} // namespace vorzo_core
