// Fingerprint builder: the extra part (element-count thresholds, charge and
// isotope flags) and the similarity part from chemical atom features.
#include <algorithm>
#include <cstring>

#include "base/reusable_variables_pool.h"
#include "descriptors/molecule_fingerprint.h"
#include "descriptors/molecule_pka_model.h"
#include "molecule/element.h"
#include "molecule/molecule.h"

namespace tarvic
{

namespace
{
    enum
    {
        CLASS_CARBON,
        CLASS_NITROGEN,
        CLASS_OXYGEN,
        CLASS_PHOSPHORUS,
        CLASS_SULFUR,
        CLASS_HALOGEN,
        CLASS_OTHER,
        CLASS_CHARGED,
        CLASS_ISOTOPE,
        CLASS_COUNT
    };

    // Bit k of the table sets bit k % 8 of byte k / 8 when the count of its
    // class is strictly above the threshold.
    struct Threshold
    {
        int counted_class;
        int above;
    };

    const Threshold EXTRA_THRESHOLDS[16] = {
        {CLASS_CARBON, 13},  {CLASS_CARBON, 16},     {CLASS_CARBON, 19},     {CLASS_NITROGEN, 1},
        {CLASS_NITROGEN, 2}, {CLASS_OXYGEN, 3},      {CLASS_OXYGEN, 4},      {CLASS_PHOSPHORUS, 0},
        {CLASS_SULFUR, 0},   {CLASS_SULFUR, 1},      {CLASS_HALOGEN, 1},     {CLASS_HALOGEN, 2},
        {CLASS_OTHER, 0},    {CLASS_OTHER, 1},       {CLASS_CHARGED, 0},     {CLASS_ISOTOPE, 1},
    };

    int elementClass(int number)
    {
        switch (number)
        {
        case 6: return CLASS_CARBON;
        case 7: return CLASS_NITROGEN;
        case 8: return CLASS_OXYGEN;
        case 15: return CLASS_PHOSPHORUS;
        case 16: return CLASS_SULFUR;
        default: break;
        }
        if (number > 1 && Element::isHalogen(number))
            return CLASS_HALOGEN;
        if (number > 1)
            return CLASS_OTHER;
        return -1;
    }

    void mixFeatures(uint32_t& h, const int* f)
    {
        static const int USED[5] = {MoleculePkaModel::FEATURE_NUMBER, MoleculePkaModel::FEATURE_ISOTOPE,
                                    MoleculePkaModel::FEATURE_CHARGE, MoleculePkaModel::FEATURE_RADICAL,
                                    MoleculePkaModel::FEATURE_CONNECTIVITY};
        for (int k : USED)
            h = 37u * h + (uint32_t)f[k];
    }

    // The feature lists compared as the bytes of their 32-bit little-endian
    // values, whatever the host's byte order.
    int compareFeatureBytes(const int* a, const int* b)
    {
        for (int i = 0; i < MoleculePkaModel::FEATURE_COUNT; i++)
        {
            uint32_t x = (uint32_t)a[i], y = (uint32_t)b[i];
            for (int k = 0; k < 4; k++)
            {
                unsigned bx = (x >> (8 * k)) & 0xFF, by = (y >> (8 * k)) & 0xFF;
                if (bx != by)
                    return bx < by ? -1 : 1;
            }
        }
        return 0;
    }
} // namespace

void MoleculeFingerprintBuilder::_calcExtraBits()
{
    int counts[CLASS_COUNT] = {0};

    for (int i = _mol.vertexBegin(); i != _mol.vertexEnd(); i = _mol.vertexNext(i))
    {
        if (_mol.possibleAtomNumber(i, 1))
            continue;

        int cls = elementClass(_mol.getAtomNumber(i));
        if (cls >= 0)
            counts[cls]++;

        if (!skipExtraCharge)
        {
            int charge = _mol.getAtomCharge(i);
            if (charge != 0 && charge != -100)
                counts[CLASS_CHARGED]++;
        }
        if (_mol.getAtomIsotope(i) > 0)
            counts[CLASS_ISOTOPE]++;
    }

    unsigned char* extra = _total_fingerprint.ptr();
    for (int k = 0; k < 16; k++)
        if (counts[EXTRA_THRESHOLDS[k].counted_class] > EXTRA_THRESHOLDS[k].above)
            extra[k / 8] |= (unsigned char)(1u << (k % 8));
}

void MoleculeFingerprintBuilder::_makeFingerprint_calcChem()
{
    Molecule& given = _mol.asMolecule();

    // The features are read with freshly computed hydrogen and connectivity
    // counters. Dropping the cached counters also drops the hydrogen counts
    // the molecule was given (a reader's "[nH]"), which the aromatic atoms
    // cannot derive again: so the counters are dropped on a copy, and the
    // given counts are put back, while the caller's molecule keeps all it
    // holds.
    POOLED_LOCAL(Molecule, mol);
    POOLED_LOCAL(Array<int>, given_h);
    mol.clone(given, nullptr, nullptr, 0);
    given_h.clear_resize(mol.vertexEnd());
    given_h.fffill();
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (mol.isImplicitHSet(i))
            given_h[i] = mol.getImplicitH(i);
    mol.invalidateHCounters();
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (given_h[i] >= 0)
            mol.setImplicitH(i, given_h[i]);

    const int F = MoleculePkaModel::FEATURE_COUNT;
    POOLED_LOCAL(Array<int>, features);
    POOLED_LOCAL(Array<int>, atom_features);
    POOLED_LOCAL(Array<char>, has_features);
    POOLED_LOCAL(Array<uint32_t>, hashes);

    atom_features.clear_resize(mol.vertexEnd() * F);
    has_features.clear_resize(mol.vertexEnd());
    has_features.zerofill();

    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        if (!MoleculePkaModel::getAtomLocalFeatureSet(mol, i, features))
            continue;
        memcpy(atom_features.ptr() + i * F, features.ptr(), F * sizeof(int));
        has_features[i] = 1;
        uint32_t h = 1;
        mixFeatures(h, features.ptr());
        hashes.push(h);
    }

    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        if (!has_features[edge.beg] || !has_features[edge.end])
            continue;
        const int* fa = atom_features.ptr() + edge.beg * F;
        const int* fb = atom_features.ptr() + edge.end * F;
        const int* first = fb;
        const int* second = fa;
        if (compareFeatureBytes(fa, fb) < 0)
            std::swap(first, second);

        uint32_t h = 1;
        h = 37u * h + (uint32_t)mol.getBondOrder(e);
        h = 37u * h + (uint32_t)mol.getBondDirection(e);
        mixFeatures(h, first);
        mixFeatures(h, second);
        hashes.push(h);
    }

    std::sort(hashes.ptr(), hashes.ptr() + hashes.size());
    unsigned char* part = _total_fingerprint.ptr() + _parameters.fingerprintSizeExtOrd();
    for (int i = 0; i < hashes.size();)
    {
        int j = i + 1;
        while (j < hashes.size() && hashes[j] == hashes[i])
            j++;
        _setBits(hashes[i], part, _parameters.fingerprintSizeSim(), j - i);
        i = j;
    }
}

} // namespace tarvic
