// MoleculeCdxSaver: the place of a binary CDX writer for molecules. Writing
// CDX is not built: every molecule is refused and nothing is written.
#pragma once

#include "base/exception.h"

namespace tarvic
{

class Molecule;
class Output;

class MoleculeCdxSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule CDX saver");

    explicit MoleculeCdxSaver(Output& output);

    MoleculeCdxSaver(const MoleculeCdxSaver&) = delete;
    MoleculeCdxSaver& operator=(const MoleculeCdxSaver&) = delete;

    // Always raises; the output is left as it was.
    void saveMolecule(Molecule& mol);

private:
    // The output it was made for; writing is not implemented.
    [[maybe_unused]] Output& _output;
};

} // namespace tarvic
