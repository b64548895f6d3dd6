// The protonation state of a molecule at a given pH.
#include "descriptors/molecule_ionizer.h"

#include "base/reusable_variables_pool.h"
#include "molecule/molecule.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(MoleculeIonizer)

MoleculeIonizer::MoleculeIonizer() : LOCAL_POOL_INIT()
{
}

bool MoleculeIonizer::ionize(Molecule& mol, float ph, float tolerance, const IonizeOptions& options)
{
    POOLED_LOCAL(Array<int>, acid_sites);
    POOLED_LOCAL(Array<int>, basic_sites);
    POOLED_LOCAL(Array<float>, acid_pkas);
    POOLED_LOCAL(Array<float>, basic_pkas);

    MoleculePkaModel::estimate_pKa(mol, options, acid_sites, basic_sites, acid_pkas, basic_pkas);
    if (acid_sites.size() == 0 && basic_sites.size() == 0)
        return true;
    _setCharges(mol, ph, tolerance, options, acid_sites, basic_sites, acid_pkas, basic_pkas);
    return true;
}

void MoleculeIonizer::_setCharges(Molecule& mol, float ph, float tolerance, const IonizeOptions& /*options*/,
                                  const Array<int>& acid_sites, const Array<int>& basic_sites,
                                  const Array<float>& acid_pkas, const Array<float>& basic_pkas)
{
    // The charge is read at each change, so an atom that is both an acid
    // and a basic site can take both steps. Setting the charge drops the
    // atom's cached hydrogens, which then follow from its valence.
    for (int i = 0; i < acid_sites.size(); i++)
        if (tolerance > acid_pkas[i] - ph)
            mol.setAtomCharge(acid_sites[i], mol.getAtomCharge(acid_sites[i]) - 1);
    for (int i = 0; i < basic_sites.size(); i++)
        if (basic_pkas[i] - ph > -tolerance)
            mol.setAtomCharge(basic_sites[i], mol.getAtomCharge(basic_sites[i]) + 1);
}

// The wrapper of the molecule class lives here, above the molecule library,
// so that library does not depend on this one.
bool Molecule::ionize(float ph, float tolerance, const IonizeOptions& options)
{
    updateEditRevision();
    return MoleculeIonizer::ionize(*this, ph, tolerance, options);
}

} // namespace tarvic
