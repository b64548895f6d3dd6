// Golden drawings of ring systems, each biconnected component drawn in its
// own frame with the pattern lookup off: per vertex its external index, its
// layout type and its exact position. Any change of these bits is a change
// of every drawing that contains such a ring system.
#pragma once

#include "layout/tests/layout_fixtures.h"

namespace tarvic
{
namespace layout_test
{

// Each entry pairs a SMILES with the expected text, one "component" block per biconnected
// component, vertices in ascending index. Every block has one vertex at the origin and a neighbour
// at (1, 0). Hexadecimal floats lose nothing in print: 0x1.8p+0 is 1.5 and -0x1.bb67aep-1 about
// -0.866. Rounding residue such as -0x1p-23, about -1.2e-7, is pinned too, so even reordering
// float operations can break a match. In the last entry the rings share only atom 3, which appears
// in both blocks, at (0, 0) and near (0.5, -1.54), since each has its own frame.
const GoldenDrawing RELATIVE_LAYOUT_GOLDEN[] = {
    {"c1ccc2ccccc2c1",
     "component\n"
     "0:2:0x0p+0,0x0p+0\n"
     "1:2:0x1p+0,0x0p+0\n"
     "2:2:0x1.8p+0,-0x1.bb67aep-1\n"
     "3:2:0x1p+0,-0x1.bb67bp+0\n"
     "4:2:0x1.7ffff4p+0,-0x1.4c8dc8p+1\n"
     "5:2:0x1.ffffe2p-1,-0x1.bb67b2p+1\n"
     "6:2:0x1.4p-20,-0x1.bb67b4p+1\n"
     "7:2:-0x1.ffffc8p-2,-0x1.4c8dc8p+1\n"
     "8:2:-0x1p-23,-0x1.bb67b2p+0\n"
     "9:2:-0x1.00000cp-1,-0x1.bb67b4p-1\n"
    },
    {"c1ccc2cc3ccccc3cc2c1",
     "component\n"
     "0:2:-0x1.fffffcp+0,0x1.5p-20\n"
     "1:2:-0x1.80000ap+0,0x1.bb679ep-1\n"
     "2:2:-0x1.000014p-1,0x1.bb67a2p-1\n"
     "3:2:0x0p+0,0x0p+0\n"
     "4:2:0x1p+0,0x0p+0\n"
     "5:2:0x1.8p+0,-0x1.bb67aep-1\n"
     "6:2:0x1.4p+1,-0x1.bb67ccp-1\n"
     "7:2:0x1.7ffffep+1,-0x1.bb67cp+0\n"
     "8:2:0x1.400008p+1,-0x1.4c8dbcp+1\n"
     "9:2:0x1.80000cp+0,-0x1.4c8dbep+1\n"
     "10:2:0x1p+0,-0x1.bb67bp+0\n"
     "11:2:-0x1p-23,-0x1.bb67b2p+0\n"
     "12:2:-0x1.00000cp-1,-0x1.bb67b4p-1\n"
     "13:2:-0x1.800004p+0,-0x1.bb678cp-1\n"
    },
    {"c1ccc2c(c1)ccc1ccccc12",
     "component\n"
     "0:2:0x1.ffffdep-1,0x1.bb67b4p+0\n"
     "1:2:0x1.2p-20,0x1.bb67b4p+0\n"
     "2:2:-0x1.ffffccp-2,0x1.bb67bep-1\n"
     "3:2:0x0p+0,0x0p+0\n"
     "4:2:0x1p+0,0x0p+0\n"
     "5:2:0x1.7ffff4p+0,0x1.bb67bep-1\n"
     "6:2:0x1.8p+0,-0x1.bb67aep-1\n"
     "7:2:0x1p+0,-0x1.bb67bp+0\n"
     "8:2:-0x1p-23,-0x1.bb67b2p+0\n"
     "9:2:-0x1.00001ap-1,-0x1.4c8dc2p+1\n"
     "10:2:-0x1.80000ep+0,-0x1.4c8dcp+1\n"
     "11:2:-0x1.fffffep+0,-0x1.bb67cap+0\n"
     "12:2:-0x1.800006p+0,-0x1.bb67dcp-1\n"
     "13:2:-0x1.00000cp-1,-0x1.bb67b4p-1\n"
    },
    {"C1CC2CCC1C2",
     "component\n"
     "0:2:0x0p+0,0x0p+0\n"
     "1:2:0x1p+0,0x0p+0\n"
     "2:2:0x1.4f1bbep+0,-0x1.e6f0ep-1\n"
     "3:2:0x1.00000cp+0,-0x1.e6f0e4p+0\n"
     "4:2:-0x1p-22,-0x1.e6f0e8p+0\n"
     "5:2:-0x1.3c6eecp-2,-0x1.e6f0eap-1\n"
     "6:1:0x1.000006p-1,-0x1.89f18ap+0\n"
    },
    {"C1C2CC3CC1CC(C2)C3",
     "component\n"
     "0:1:0x0p+0,0x0p+0\n"
     "1:2:0x1p+0,0x0p+0\n"
     "2:2:0x1.8p+0,-0x1.bb67aep-1\n"
     "3:2:0x1p+0,-0x1.bb67bp+0\n"
     "4:2:-0x1p-23,-0x1.bb67b2p+0\n"
     "5:2:-0x1.00000cp-1,-0x1.bb67b4p-1\n"
     "6:2:-0x1.fffff8p-1,0x1.8p-23\n"
     "7:2:-0x1.00001p-1,0x1.bb679cp-1\n"
     "8:2:0x1.ffffdcp-2,0x1.bb67a2p-1\n"
     "9:3:0x1.728704p+0,0x1.087d4p-2\n"
    },
    {"C1CC2CCC1CC2",
     "component\n"
     "0:2:0x0p+0,0x0p+0\n"
     "1:2:0x1p+0,0x0p+0\n"
     "2:2:0x1.8p+0,-0x1.bb67aep-1\n"
     "3:2:0x1p+0,-0x1.bb67bp+0\n"
     "4:2:-0x1p-23,-0x1.bb67b2p+0\n"
     "5:2:-0x1.00000cp-1,-0x1.bb67b4p-1\n"
     "6:1:0x1.ffff8p-4,-0x1.47d5a2p+0\n"
     "7:1:0x1.c00002p-1,-0x1.47d5a2p+0\n"
    },
    {"C12CCCCCC1CCCCC2",
     "component\n"
     "0:2:0x0p+0,0x0p+0\n"
     "1:2:0x1p+0,0x0p+0\n"
     "2:2:0x1.9f9d0ap+0,-0x1.904c34p-1\n"
     "3:2:0x1.66a5fp+0,-0x1.c1bafcp+0\n"
     "4:2:0x1.00001ep-1,-0x1.186704p+1\n"
     "5:2:-0x1.9a9774p-2,-0x1.c1bb14p+0\n"
     "6:2:-0x1.3f3a2p-1,-0x1.904c7p-1\n"
     "7:2:-0x1.9f9d1p+0,-0x1.904c64p-1\n"
     "8:2:-0x1.1f9d0cp+1,-0x1.6p-20\n"
     "9:2:-0x1.03217ep+1,0x1.f32994p-1\n"
     "10:2:-0x1.1f9d28p+0,0x1.68a7c8p+0\n"
     "11:2:-0x1.c7b9ep-3,0x1.f329b4p-1\n"
    },
    {"C1CCC2(C1)CCCCC2",
     "component\n"
     "3:2:0x0p+0,0x0p+0\n"
     "5:2:0x1p+0,0x0p+0\n"
     "6:2:0x1.8p+0,-0x1.bb67aep-1\n"
     "7:2:0x1p+0,-0x1.bb67bp+0\n"
     "8:2:-0x1p-23,-0x1.bb67b2p+0\n"
     "9:2:-0x1.00000cp-1,-0x1.bb67b4p-1\n"
     "component\n"
     "0:2:0x0p+0,0x0p+0\n"
     "1:2:0x1p+0,0x0p+0\n"
     "2:2:0x1.4f1bbep+0,-0x1.e6f0ep-1\n"
     "3:2:0x1.000006p-1,-0x1.89f18ap+0\n"
     "4:2:-0x1.3c6eecp-2,-0x1.e6f0eap-1\n"
    },
};

} // namespace layout_test
} // namespace tarvic
