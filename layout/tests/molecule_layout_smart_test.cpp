// The smart mode of the molecule layout end to end: rings, macrocycles,
// bridged and spiro systems, cages from templates and several components
// drawn with sound bond lengths and spacing, trans double bonds kept, equal
// output on every run and thread, and cancellation through the graph's
// handler.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/tests/expect_error.h"
#include "layout/molecule_layout.h"
#include "layout/molecule_layout_graph_smart.h"
#include "layout/tests/layout_fixtures.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/query_molecule.h"

namespace tarvic
{
namespace
{

using namespace layout_test;

// Every test here follows one path: a SMILES or SMARTS string is loaded into a molecule,
// MoleculeLayout runs on it with its second argument true, and the coordinates that make() wrote
// into the molecule are measured. bondLength and bondsCross judge the geometry, while coordinates
// turns a drawing into text so that two drawings can be compared to the last bit. drawSmart joins
// loading, layout and dump for the runs that are compared with each other, first in one thread and
// then in two.
float bondLength(BaseMolecule& mol, int b)
{
    return Vec3f::dist(mol.getAtomXyz(mol.getEdge(b).beg), mol.getAtomXyz(mol.getEdge(b).end));
}

// Bonds with a common atom meet there in any drawing, so they are answered with false before the
// geometry is looked at.
bool bondsCross(BaseMolecule& mol, int b1, int b2)
{
    const Edge& e1 = mol.getEdge(b1);
    const Edge& e2 = mol.getEdge(b2);
    if (e1.beg == e2.beg || e1.beg == e2.end || e1.end == e2.beg || e1.end == e2.end)
        return false;
    auto at = [&](int a) { return Vec2f(mol.getAtomXyz(a).x, mol.getAtomXyz(a).y); };
    return Vec2f::segmentsIntersectInternal(at(e1.beg), at(e1.end), at(e2.beg), at(e2.end));
}

std::string coordinates(BaseMolecule& mol)
{
    std::string text;
    // An %a number made from a float takes up to about 16 characters, as in -0x1.fffffep+127, so
    // two of them with their separators fit well within 64.
    char item[64];
    for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
    {
        snprintf(item, sizeof(item), "%a,%a;", (double)mol.getAtomXyz(a).x, (double)mol.getAtomXyz(a).y);
        text += item;
    }
    return text;
}

std::string drawSmart(const char* smiles)
{
    Molecule mol;
    loadSmiles(mol, smiles);
    MoleculeLayout layout(mol, true);
    layout.make();
    return coordinates(mol);
}

TEST(SmartMoleculeLayout, SoundDrawings)
{
    struct Case
    {
        const char* title;
        const char* smiles;
        // No case sets bond_length, so the limits apply to bonds drawn about 1 long; norbornane
        // and the cages get a wider range than the simple rings because a flat drawing cannot give
        // all their bonds one length.
        float shortest, longest; // bond lengths allowed
    };
    const Case cases[] = {
        {"cyclododecane", "C1CCCCCCCCCCC1", 0.75f, 1.25f},
        {"18-crown-6", "C1COCCOCCOCCOCCOCCO1", 0.75f, 1.25f},
        {"norbornane", "C1CC2CCC1C2", 0.5f, 2.0f},
        {"spiro[4.5]decane", "C1CCC2(CC1)CCCC2", 0.75f, 1.25f},
        {"30-ring, two trans double bonds", "C1CCCCCCC/C=C/CCCCCCCCCCCCC/C=C/CCCCC1", 0.75f, 1.25f},
        {"ethane and benzene", "CC.c1ccccc1", 0.75f, 1.25f},
        {"cubane", "C12C3C4C1C5C2C3C45", 0.5f, 1.8f},
        {"adamantane", "C1C2CC3CC1CC(C2)C3", 0.5f, 1.5f},
        {"substituted macrolide", "CC1CCCCCCCCCCC(=O)OC(C)C(C)CCC1", 0.75f, 1.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        Molecule mol;
        loadSmiles(mol, c.smiles);
        MoleculeLayout layout(mol, true);
        layout.make();
        for (int b = mol.edgeBegin(); b != mol.edgeEnd(); b = mol.edgeNext(b))
        {
            float length = bondLength(mol, b);
            EXPECT_GE(length, c.shortest) << "bond " << b;
            EXPECT_LE(length, c.longest) << "bond " << b;
            // Starting after b visits each pair of bonds once.
            for (int d = mol.edgeNext(b); d != mol.edgeEnd(); d = mol.edgeNext(d))
                EXPECT_FALSE(bondsCross(mol, b, d)) << "bonds " << b << " and " << d;
        }
        // Two atoms without a bond between them can coincide while the lengths are fine and
        // nothing crosses, so the spacing is checked by itself, across components too. The 0.3 is
        // below each case's shortest bond, so bonded atoms that passed above pass here.
        for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
            for (int z = mol.vertexNext(a); z != mol.vertexEnd(); z = mol.vertexNext(z))
                EXPECT_GE(Vec3f::dist(mol.getAtomXyz(a), mol.getAtomXyz(z)), 0.3f) << "atoms " << a << " and " << z;
    }
}

TEST(SmartMoleculeLayout, TransDoubleBondsOfAMacrocycleStayTrans)
{
    Molecule mol;
    loadSmiles(mol, "C1CCCCCCC/C=C/CCCCCCCCCCCCC/C=C/CCCCC1");
    MoleculeLayout layout(mol, true);
    layout.make();
    int checked = 0;
    for (int b = mol.edgeBegin(); b != mol.edgeEnd(); b = mol.edgeNext(b))
    {
        // Parity 0 marks a bond without a cis or trans setting, which is nearly the whole ring.
        if (mol.cis_trans.getParity(b) == 0)
            continue;
        const int* subst = mol.cis_trans.getSubstituents(b);
        const Edge& edge = mol.getEdge(b);
        int side = MoleculeCisTrans::sameside(mol.getAtomXyz(edge.beg), mol.getAtomXyz(edge.end), mol.getAtomXyz(subst[0]),
                                              mol.getAtomXyz(subst[2]));
        // Parity other than CIS expects the two substituents on opposite sides, -1. A side of 0
        // matches neither, so a double bond flattened into a line fails as well.
        EXPECT_EQ(mol.cis_trans.getParity(b) == MoleculeCisTrans::CIS ? 1 : -1, side) << "bond " << b;
        checked++;
    }
    // Without the count the test would pass if the parities were lost and the loop skipped every
    // bond; the SMILES has two marked double bonds.
    EXPECT_EQ(2, checked);
}

TEST(SmartMoleculeLayout, QueryMoleculesAndRepeatedRuns)
{
    QueryMolecule query;
    BufferScanner scanner("[#6]1~[#6]~[#8]~[#6]~[#6]~[#8]~[#6]~[#6]~[#8]~[#6]~[#6]~[#8]~1");
    SmilesLoader loader(scanner);
    loader.loadSMARTS(query);
    MoleculeLayout layout(query, true);
    layout.make();
    for (int b = query.edgeBegin(); b != query.edgeEnd(); b = query.edgeNext(b))
        EXPECT_NEAR(1.f, bondLength(query, b), 0.25f) << b;

    // A second make() of the same object draws the same again.
    std::string first = coordinates(query);
    // This run starts from a molecule that already holds the first drawing, so a result that
    // leaned on the old coordinates or on leftovers in the layout object would show up as a
    // different text.
    layout.make();
    EXPECT_EQ(first, coordinates(query));
}

TEST(SmartMoleculeLayout, SameOutputOnEveryRunAndThread)
{
    const char* inputs[] = {"C1CCCCCCCCCCCCCCCCCCC(CC(=O)O)CCCCCCCCC1", "C1COCCOCCOCCOCCOCCO1.CCO",
                            "CC1CC2CCC1(C)C2c1ccccc1", "C1CCCCCCC/C=C/CCCCCCCCCCCCC/C=C/CCCCC1"};
    std::vector<std::string> alone;
    for (const char* smiles : inputs)
        alone.push_back(drawSmart(smiles));
    // By now the thread has drawn all the inputs once, so this also shows that a drawing does not
    // depend on what was drawn before it.
    for (size_t i = 0; i < alone.size(); i++)
        EXPECT_EQ(alone[i], drawSmart(inputs[i])) << inputs[i];

    std::vector<std::string> threaded[2];
    // Each thread appends only to its own threaded[k] and just reads inputs, so no lock is needed;
    // the results are read after both joins.
    auto run = [&](int k) {
        for (const char* smiles : inputs)
            threaded[k].push_back(drawSmart(smiles));
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    for (int k = 0; k < 2; k++)
        for (size_t i = 0; i < alone.size(); i++)
            EXPECT_EQ(alone[i], threaded[k][i]) << k << " " << inputs[i];
}

TEST(SmartMoleculeLayout, CancelledThroughTheGraphsHandler)
{
    Molecule mol;
    loadSmiles(mol, "C1CCCCCCCCCCC1");
    // Atoms in a row at y = 7 are unlike any drawing of a ring, so even a partly written layout
    // would change the text.
    for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
        mol.setAtomXyz(a, (float)a, 7.f, 0.f);
    std::string before = coordinates(mol);

    TimeoutCancellationHandler expired(1);
    // Sleeping 5 ms outlasts the 1 ms limit, so the outcome does not hang on how fast this small
    // ring is drawn.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    MoleculeLayout layout(mol, true);
    layout.setCancellationHandler(&expired);
    EXPECT_TARVIC_ERROR(layout.make(), MoleculeLayoutGraphSmart::Error,
                        "layout_graph_smart: Molecule layout has been cancelled: The operation timed out: 1 ms");
    EXPECT_EQ(before, coordinates(mol));

    // The same layout without the handler draws.
    MoleculeLayout free_layout(mol, true);
    // The changed text also proves that the equality after the cancelled run was not met merely
    // because the layout never writes anything.
    free_layout.make();
    EXPECT_NE(before, coordinates(mol));
}

} // namespace
} // namespace tarvic
