// MoleculeIonizer: sets the charges of a molecule to its protonation state at
// a given pH, from the acid and basic sites of the pKa model.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "descriptors/molecule_pka_model.h"

namespace tarvic
{

class Molecule;

class MoleculeIonizer
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Molecule Ionizer");

    MoleculeIonizer();

    MoleculeIonizer(const MoleculeIonizer&) = delete;
    MoleculeIonizer& operator=(const MoleculeIonizer&) = delete;

    // Every acid site whose pKa lies below pH + tolerance loses a proton,
    // then every basic site whose pKa lies above pH - tolerance gains one.
    // Charges change only after the estimate has finished, so a failed call
    // leaves them as they were. Returns true.
    static bool ionize(Molecule& mol, float ph, float tolerance, const IonizeOptions& options);

private:
    LOCAL_POOL_DECLARE();

    static void _setCharges(Molecule& mol, float ph, float tolerance, const IonizeOptions& options,
                            const Array<int>& acid_sites, const Array<int>& basic_sites,
                            const Array<float>& acid_pkas, const Array<float>& basic_pkas);
};

} // namespace tarvic
