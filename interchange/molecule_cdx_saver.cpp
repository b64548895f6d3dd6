// MoleculeCdxSaver: refuses every molecule.
#include "interchange/molecule_cdx_saver.h"

namespace tarvic
{

MoleculeCdxSaver::MoleculeCdxSaver(Output& output) : _output(output)
{
}

void MoleculeCdxSaver::saveMolecule(Molecule& /*mol*/)
{
    throw Error("saveMolecule is not implemented for CDX saver");
}

} // namespace tarvic
