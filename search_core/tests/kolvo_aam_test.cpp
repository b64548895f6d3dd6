// The atom-to-atom mapping object: mode words and the rxnfile result.
#include <gtest/gtest.h>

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
class KolvoAAMTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
    int mapped = 0;
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
    {
        BaseMolecule& mol = reaction.getBaseMolecule(i);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            mapped += reaction.getAAM(i, v) != 0;
    }
    return mapped;
}
} // namespace

TEST_F(KolvoAAMTest, ClearInAnyLetterCaseRemovesEveryNumber)
{
    for (const char* mode : {"CLEAR", "clear", "ClEaR"})
    {
        SCOPED_TRACE(mode);
        KolvoAAM aam(context());
        aam.loadReaction("[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]");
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
    EXPECT_TARVIC_ERROR(aam.parse("CLEARX"), KolvoAAM::Error, "kolvo AAM: unknown mode: CLEARX");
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
    aam.loadReaction(first);
    aam.parse("clear");
    Array<char> second;
    aam.getResult(second);
    Reaction again;
    BufferScanner scanner(second);
    RxnfileLoader(scanner).loadReaction(again);
    Molecule& a = laid_out.getMolecule(laid_out.reactantBegin());
    Molecule& b = again.getMolecule(again.reactantBegin());
    ASSERT_EQ(a.vertexCount(), b.vertexCount());
    for (int v = a.vertexBegin(); v != a.vertexEnd(); v = a.vertexNext(v))
    {
        EXPECT_FLOAT_EQ(a.getAtomXyz(v).x, b.getAtomXyz(v).x);
        EXPECT_FLOAT_EQ(a.getAtomXyz(v).y, b.getAtomXyz(v).y);
    }
}
