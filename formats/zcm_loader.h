// ZcmLoader: reads the compact molecule container that ZcmSaver writes, and
// its older form.
#pragma once

#include "base/exception.h"

namespace tarvic
{

class Molecule;
class Scanner;

class ZcmLoader
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "ZCM loader");

    explicit ZcmLoader(Scanner& scanner);

    ZcmLoader(const ZcmLoader&) = delete;
    ZcmLoader& operator=(const ZcmLoader&) = delete;

    // Clears mol and reads one container into it.
    void loadMolecule(Molecule& mol);

protected:
    Scanner& _scanner;
};

} // namespace tarvic
