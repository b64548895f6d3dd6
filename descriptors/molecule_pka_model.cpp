// The atom feature set of the acidity model.
#include "descriptors/molecule_pka_model.h"

#include "base/reusable_variables_pool.h"
#include "molecule/base_molecule.h"
#include "molecule/element.h"

namespace tarvic
{

bool MoleculePkaModel::getAtomLocalFeatureSet(BaseMolecule& mol, int idx, Array<int>& features)
{
    if (mol.isPseudoAtom(idx) || mol.isRSite(idx) || mol.isTemplateAtom(idx))
    {
        // An R-site has no element symbol to describe it by: its label
        // ("R1") stands in.
        POOLED_LOCAL(Array<char>, description);
        if (mol.isRSite(idx))
            mol.getAtomSymbol(idx, description);
        else
            mol.getAtomDescription(idx, description);
        throw Error("pKa model can't used with atom : %s", description.ptr());
    }

    int number = mol.getAtomNumber(idx);
    if (number == 1)
        return false;

    int valence = mol.getAtomValence(idx);
    int charge = mol.getAtomCharge(idx);
    int radical = mol.getAtomRadical(idx);
    int isotope = mol.getAtomIsotope(idx);
    int aromaticity = mol.getAtomAromaticity(idx);
    int connectivity = mol.getAtomConnectivity(idx);

    int lone_pairs = -1;
    try
    {
        int pairs = 0;
        if (BaseMolecule::getVacantPiOrbitals(Element::group(number), charge, radical, connectivity, &pairs) >= 0)
            lone_pairs = pairs;
    }
    catch (Exception&)
    {
        lone_pairs = -1;
    }

    int counts[5] = {0, 0, 0, 0, 0}; // by order 0 to 4
    const Vertex& vertex = mol.getVertex(idx);
    for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
    {
        int order = mol.getBondOrder(vertex.neiEdge(i));
        if (order >= 0 && order <= 4)
            counts[order]++;
    }

    features.clear_resize(FEATURE_COUNT);
    features[FEATURE_NUMBER] = number;
    features[FEATURE_VALENCE] = valence;
    features[FEATURE_CHARGE] = charge;
    features[FEATURE_RADICAL] = radical;
    features[FEATURE_ISOTOPE] = isotope;
    features[FEATURE_AROMATICITY] = aromaticity;
    features[FEATURE_LONE_PAIRS] = lone_pairs;
    features[FEATURE_CONNECTIVITY] = connectivity;
    features[FEATURE_SINGLE_BONDS] = counts[1];
    features[FEATURE_DOUBLE_BONDS] = counts[2];
    features[FEATURE_AROMATIC_BONDS] = counts[4];
    features[FEATURE_TRIPLE_BONDS] = counts[3];
    features[FEATURE_ZERO_BONDS] = counts[0];
    return true;
}

} // namespace tarvic
