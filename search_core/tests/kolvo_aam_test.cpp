// The atom-to-atom mapping object: mode words and the rxnfile result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tests/expect_error.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction/reaction.h"
#include "reaction/rxnfile_loader.h"
#include "search_core/kolvo_aam.h"
#include "search_core/tests/core_session.h"
#include "search_core/tests/kolvo_fixture.h"
#include "search_core/vorzo_context.h"

using namespace tarvic;
using vorzo_core::KolvoAAM;
using vorzo_core::VorzoContext;

namespace
{
// Drives a KolvoAAM through its cycle: load a reaction, parse a mode word that changes the
// atom-to-atom numbers, then write the reaction as an rxnfile. The fixture keeps a core session
// open for each test and hands out context 0 of it. Most checks read the written rxnfile back into
// a fresh Reaction, so they cover the output text as well as the mapping; others look at the
// object's own reaction through getReaction().
class KolvoAAMTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The session member is constructed before SetUp runs, so a session exists by the time the
        // defaults are set.
        configureReactionDefaults();
    }

    VorzoContext& context()
    {
        return *VorzoContext::get(0);
    }

    void result(KolvoAAM& aam, Reaction& reaction)
    {
        Array<char> out;
        aam.getResult(out);
        BufferScanner scanner(out);
        RxnfileLoader(scanner).loadReaction(reaction);
    }

    ScopedCoreSession session;
};

int mappedAtoms(Reaction& reaction)
{
    // An atom counts when its number is nonzero, and both sides are counted: a fully mapped
    // CCO>>CC=O gives 3 + 3 = 6.
    int mapped = 0;
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
    {
        BaseMolecule& mol = reaction.getBaseMolecule(i);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            mapped += reaction.getAAM(i, v) != 0;
    }
    return mapped;
}
// The mapping numbers of every molecule in atom order.
std::vector<std::vector<int>> numbersOf(Reaction& reaction)
{
    // Unmapped atoms are recorded as 0, so [CH3:5]CO>>[CH3:5]C=O gives {{5, 0, 0}, {5, 0, 0}}
    // before mapping. Comparing two results therefore also compares the number of molecules and
    // their atom order.
    std::vector<std::vector<int>> numbers;
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
    {
        BaseMolecule& mol = reaction.getBaseMolecule(i);
        numbers.emplace_back();
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            numbers.back().push_back(reaction.getAAM(i, v));
    }
    return numbers;
}

// Every number on the product side stands on one reactant atom of the same
// element.
void expectConsistentMapping(Reaction& reaction)
{
    for (int p = reaction.productBegin(); p != reaction.productEnd(); p = reaction.productNext(p))
    {
        BaseMolecule& product = reaction.getBaseMolecule(p);
        for (int v = product.vertexBegin(); v != product.vertexEnd(); v = product.vertexNext(v))
        {
            int number = reaction.getAAM(p, v);
            if (number == 0)
                continue;
            // Counts reactant molecules that hold the number, not atoms, since findAtomByAAM
            // yields one atom index per molecule. The sum must be exactly 1: 0 means the number
            // has no source, 2 that two reactants share it. Reactant numbers with no product atom
            // are not looked at.
            int found = 0;
            for (int r = reaction.reactantBegin(); r != reaction.reactantEnd(); r = reaction.reactantNext(r))
            {
                int atom = reaction.findAtomByAAM(r, number);
                if (atom >= 0)
                {
                    found++;
                    EXPECT_EQ(product.getAtomNumber(v), reaction.getBaseMolecule(r).getAtomNumber(atom));
                }
            }
            EXPECT_EQ(1, found) << "number " << number;
        }
    }
}
} // namespace

TEST_F(KolvoAAMTest, MappingWords)
{
    struct Case
    {
        const char* reaction;
        const char* mode;
        int mapped_atoms;
        bool numbers_kept;
    };
    // Each reaction has three heavy atoms on either side, hence 6 throughout. numbers_kept is set
    // only where KEEP meets a fully numbered input; false means the numbers are not compared, not
    // that they must differ.
    const Case cases[] = {
        {"CCO>>CC=O", "DISCARD", 6, false},
        {"[CH3:7][CH2:9][OH:8]>>[CH3:9][CH:7]=[O:8]", "discard", 6, false},
        {"[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", "Keep", 6, true},
        {"[CH3:1][Cl:2].[OH2:3]>>[CH3:1][OH:3].[ClH:2]", "KEEP", 6, true},
        {"[CH3:5]CO>>[CH3:5]C=O", "KEEP", 6, false},
        {"[CH3:7][CH2:8][OH:9]>>[CH3:7][CH:8]=[O:9]", "ALTER", 6, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.reaction) + " " + c.mode);
        KolvoAAM aam(context());
        aam.loadReaction(c.reaction);
        // Taken by value before parse, which changes the numbers in the very reaction that
        // getReaction() refers to.
        std::vector<std::vector<int>> before = numbersOf(aam.getReaction());
        aam.parse(c.mode);
        Reaction mapped;
        result(aam, mapped);
        EXPECT_EQ(c.mapped_atoms, mappedAtoms(mapped));
        expectConsistentMapping(mapped);
        if (c.numbers_kept)
        {
            EXPECT_EQ(before, numbersOf(mapped));
        }
    }
}

TEST_F(KolvoAAMTest, KeepLeavesNumberedAtomsAlone)
{
    KolvoAAM aam(context());
    aam.loadReaction("[CH3:5]CO>>[CH3:5]C=O");
    aam.parse("KEEP");
    Reaction& reaction = aam.getReaction();
    // Atom 0 is the first atom of the SMILES, the CH3 that carried 5 on both sides. The unnumbered
    // atoms may get any other number.
    EXPECT_EQ(5, reaction.getAAM(reaction.reactantBegin(), 0));
    EXPECT_EQ(5, reaction.getAAM(reaction.productBegin(), 0));
}

TEST_F(KolvoAAMTest, ClearInAnyLetterCaseRemovesEveryNumber)
{
    for (const char* mode : {"CLEAR", "clear", "ClEaR"})
    {
        SCOPED_TRACE(mode);
        KolvoAAM aam(context());
        aam.loadReaction("[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]");
        // Shows that the numbers were read in the first place; without this the zero below could
        // come from a load that dropped them.
        ASSERT_EQ(6, mappedAtoms(aam.getReaction()));
        aam.parse(mode);
        Reaction shown;
        result(aam, shown);
        EXPECT_EQ(0, mappedAtoms(shown));
        EXPECT_EQ(2, shown.count());
    }
}

TEST_F(KolvoAAMTest, UnknownModeFailsAfterTheLoadAndLeavesTheReaction)
{
    KolvoAAM aam(context());
    aam.loadReaction("[CH3:1][OH:2]>>[CH2:1]=[O:2]");
    EXPECT_TARVIC_ERROR(aam.parse("foo"), KolvoAAM::Error, "kolvo AAM: unknown mode: foo");
    // A known word with a letter added is refused too, so the whole word has to match, not just
    // its start. This second call also shows the object can still be used after the first one
    // threw.
    EXPECT_TARVIC_ERROR(aam.parse("CLEARX"), KolvoAAM::Error, "kolvo AAM: unknown mode: CLEARX");
    // Two numbered atoms on each side, 2 + 2 = 4, are still there after both failures.
    EXPECT_EQ(4, mappedAtoms(aam.getReaction()));
}

TEST_F(KolvoAAMTest, ResultIsLaidOutOnlyWithoutCoordinates)
{
    KolvoAAM aam(context());
    aam.loadReaction("CCO>>CC=O");
    aam.parse("clear");
    Reaction laid_out;
    result(aam, laid_out);
    EXPECT_TRUE(BaseReaction::haveCoord(laid_out));

    // An rxnfile with coordinates comes back with the same ones.
    Array<char> first;
    aam.getResult(first);
    // Loading into the same object replaces its reaction, this time with one that already has
    // coordinates.
    aam.loadReaction(first);
    aam.parse("clear");
    Array<char> second;
    aam.getResult(second);
    Reaction again;
    BufferScanner scanner(second);
    RxnfileLoader(scanner).loadReaction(again);
    // Both sides of the comparison were read from rxnfile text, so they went through the same
    // rounding. laid_out comes from an earlier getResult call than first, so the check also relies
    // on repeated calls giving the same coordinates.
    Molecule& a = laid_out.getMolecule(laid_out.reactantBegin());
    Molecule& b = again.getMolecule(again.reactantBegin());
    // Must stop the test on a mismatch, because the loop uses the atom indexes of a to read b.
    ASSERT_EQ(a.vertexCount(), b.vertexCount());
    for (int v = a.vertexBegin(); v != a.vertexEnd(); v = a.vertexNext(v))
    {
        EXPECT_FLOAT_EQ(a.getAtomXyz(v).x, b.getAtomXyz(v).x);
        EXPECT_FLOAT_EQ(a.getAtomXyz(v).y, b.getAtomXyz(v).y);
    }
}

TEST_F(KolvoAAMTest, LaidOutResultKeepsStereocentres)
{
    // Read from SMILES, the centres have no wedges until the layout's
    // coordinates exist and the centres mark their bonds again.
    for (const char* mode : {"CLEAR", "DISCARD"})
    {
        SCOPED_TRACE(mode);
        KolvoAAM aam(context());
        // Each molecule has one centre, and the methoxy product differs from the reactant. Only
        // the number of centres is checked below, not their handedness.
        aam.loadReaction("C[C@H](N)O>>C[C@@H](N)OC");
        aam.parse(mode);
        Reaction shown;
        result(aam, shown);
        for (int i = shown.begin(); i != shown.end(); i = shown.next(i))
        {
            Molecule& mol = shown.getMolecule(i);
            EXPECT_EQ(1, mol.stereocenters.size()) << "molecule " << i;
        }
    }
}
