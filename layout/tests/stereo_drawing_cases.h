// Structures whose stereo the drawing made before a molfile is written must
// state, though the standard layout misdraws it: a trans double bond in a
// ring of each size from 8 to 30 atoms (drawn cis on a regular polygon),
// two in one 30-ring, a polyene macrolide, and a bridged sulfone whose
// bridgehead gets two ring bonds in one line (readers part on a wedge on
// the third bond).
#pragma once

#include <string>
#include <vector>

namespace tarvic
{
namespace layout_test
{

inline std::vector<std::string> stereoDrawingCases()
{
    std::vector<std::string> cases;
    for (int ring = 8; ring <= 30; ring++)
        cases.push_back("C1" + std::string(ring - 4, 'C') + "/C=C/C1");
    cases.push_back("C1CCCCCC/C=C/CCCCCCCCCCCCC/C=C/CCCCCC1");
    // Natamycin: four trans double bonds in its 26-membered lactone ring.
    cases.push_back("C[C@@H]1C/C=C/C=C/C=C/C=C/[C@@H](C[C@H]2[C@@H]([C@H](C[C@](O2)(C[C@H]3[C@H](O3)/C=C/C(=O)O1)O)O)"
                    "C(=O)O)O[C@H]4[C@H]([C@H]([C@@H]([C@H](O4)C)O)N)O");
    cases.push_back("S1(=O)(=O)[C@H]2[C@H](O)CC[C@@H]1C=CC2");
    return cases;
}

} // namespace layout_test
} // namespace tarvic
