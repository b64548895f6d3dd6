// StereoTestMolecule: the test molecule with a query switch and stereo-care
// flags, for the tests of the stereo holders.
#pragma once

#include <set>

#include "molecule/tests/test_base_molecule.h"

namespace tarvic
{

class StereoTestMolecule : public TestMolecule
{
public:
    bool isQueryMolecule() override
    {
        return query;
    }
    bool bondStereoCare(int idx) override
    {
        return stereo_care.count(idx) > 0;
    }

    // Answers as a query molecule does (absent slots are no hydrogens, a
    // lost substituent is no implicit hydrogen).
    bool query = false;
    std::set<int> stereo_care;
};

} // namespace tarvic
