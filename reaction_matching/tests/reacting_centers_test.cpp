// The reacting-centre correction and the mapping check behind it: codes
// derived from mapping numbers, the judgement of marks, numbers without a
// partner, numbers taken back for contradicted marks, the same marks on many
// threads, and the cancellation wrapper.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/os_command_dispatcher.h"
#include "base/ptr_array.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule.h"
#include "reaction_matching/reaction_automapper.h"
#include "reaction_matching/tests/reaction_automapper_test_peer.h"
#include "reaction_matching/tests/reaction_matching_fixture.h"

using namespace tarvic;
using namespace tarvic::reaction_matching_test;

namespace
{

void correct(Reaction& rxn)
{
    ReactionAutomapper mapper(rxn);
    mapper.correctReactingCenters(true);
}

} // namespace

TEST(ReactingCentersTest, CodesFromNumbers)
{
    struct Case
    {
        const char* reaction;
        const char* marks;
        const char* numbers;
    };
    const Case cases[] = {
        // Kept and order-changed bonds.
        {"[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", "R: 2 8 | P: 2 8", "1 2 3 | 1 2 3"},
        // A bond broken and one made.
        {"[CH3:1][Cl:2].[OH2:3]>>[CH3:1][OH:3].[ClH:2]", "R: 4 | R: | P: 4 | P:", "1 2 | 3 | 1 3 | 2"},
        // No numbers: nothing is judged worth a code, every mark stays 0.
        {"CCO>>CC=O", "R: 0 0 | P: 0 0", "0 0 0 | 0 0 0"},
        // Numbers without a partner go; the unnumbered partner neighbour of
        // the kept one stands for the other end, so no code.
        {"[CH3:1][CH3:2]>>[CH3:1][CH3:7]", "R: 0 | P: 0", "1 0 | 1 0"},
        // Catalyst numbers go.
        {"C>[NH3:4]>C", "R: | C: | P:", "0 | 0 | 0"},
        // Huge numbers cost nothing.
        {"[CH3:2000000000][OH:7]>>[CH2:2000000000]=[O:7]", "R: 8 | P: 8", "2000000000 7 | 2000000000 7"},
        // An unnumbered end whose partner has no unnumbered neighbour that
        // could stand for it: made or broken.
        {"[CH3:1]O>>[CH4:1]", "R: 4 | P:", "1 0 | 1"},
        {"[CH3:1]O>>[CH3:1]O", "R: 0 | P: 0", "1 0 | 1 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reaction);
        Reaction rxn;
        loadReaction(c.reaction, rxn);
        correct(rxn);
        EXPECT_EQ(c.marks, marks(rxn));
        EXPECT_EQ(c.numbers, numbers(rxn));
    }
}

TEST(ReactingCentersTest, AromaticityFromTheAromatizedCopy)
{
    // A Kekule shift: every ring bond changes order as drawn, but is
    // aromatic on both sides.
    Reaction shift;
    loadReaction("[CH:1]1=[CH:2][CH:3]=[CH:4][CH:5]=[CH:6]1>>[CH:1]1[CH:2]=[CH:3][CH:4]=[CH:5][CH:6]=1", shift, false);
    correct(shift);
    EXPECT_EQ("R: 2 2 2 2 2 2 | P: 2 2 2 2 2 2", marks(shift));

    // Equal orders, aromatic on one side only: 10; order changes: 8.
    Reaction opened;
    loadReaction("[CH:1]1=[CH:2][CH:3]=[CH:4][CH:5]=[CH:6]1>>[CH2:1]=[CH:2][CH:3]=[CH:4][CH:5]=[CH2:6]", opened,
                 false);
    correct(opened);
    EXPECT_EQ("R: 10 10 10 10 10 4 | P: 10 10 10 10 10", marks(opened));

    // The source is not aromatized by the check.
    EXPECT_EQ(2, opened.getMolecule(opened.reactantBegin()).getBondOrder(0));
}

TEST(ReactingCentersTest, Judgement)
{
    // The bond whose mark is set, its code from the numbers, and per mark
    // whether it stands.
    struct Case
    {
        const char* reaction;
        int molecule_side;
        int bond;
        int code;
    };
    const Case bonds[] = {
        {"[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", REACTANT, 0, 2},
        {"[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", REACTANT, 1, 8},
        {"[CH3:1][Cl:2].[OH2:3]>>[CH3:1][OH:3].[ClH:2]", REACTANT, 0, 4},
        {"[CH:1]1=[CH:2][CH:3]=[CH:4][CH:5]=[CH:6]1>>[CH2:1]=[CH:2][CH:3]=[CH:4][CH:5]=[CH2:6]", REACTANT, 0, 10},
    };
    const int tried_marks[] = {0, 1, 2, -1, 4, 8, 10, 12};
    // Which codes each mark accepts.
    auto accepts = [](int mark, int code) {
        switch (mark)
        {
        case 2:
        case -1:
            return code == 2;
        case 8:
            return code == 8;
        case 10:
            return code == 2 || code == 8 || code == 10;
        case 12:
            return code == 4 || code == 8 || code == 12;
        case 4:
            return code == 4;
        default:
            return false;
        }
    };
    for (const Case& c : bonds)
        for (int mark : tried_marks)
        {
            SCOPED_TRACE(std::string(c.reaction) + " mark " + std::to_string(mark));
            Reaction rxn;
            loadReaction(c.reaction, rxn, false);
            int mol = rxn.sideBegin(c.molecule_side);
            setMark(rxn, mol, c.bond, mark);
            ReactionAutomapper mapper(rxn);
            bool stands = accepts(mark, c.code);
            // The correction replaces a contradicted mark by the code.
            mapper.correctReactingCenters(false);
            EXPECT_EQ(stands ? mark : c.code, rxn.getReactingCenter(mol, c.bond));
        }
}

TEST(ReactingCentersTest, CheckAloneChangesOnlyNumbersWithoutPartner)
{
    Reaction rxn;
    loadReaction("[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3].[NH3:9]", rxn, false);
    for (int e = 0; e < 2; e++)
        setMark(rxn, rxn.reactantBegin(), e, 10);
    ReactionAutomapper mapper(rxn);
    EXPECT_TRUE(ReactionAutomapperTestPeer::check(mapper, false, false, false) == false);
    EXPECT_EQ("R: 10 10 | P: 0 0 | P:", marks(rxn));
    EXPECT_EQ("1 2 3 | 1 2 3 | 0", numbers(rxn));

    // With every judged mark standing, the check passes.
    for (int e = 0; e < 2; e++)
        setMark(rxn, rxn.productBegin(), e, 10);
    EXPECT_TRUE(ReactionAutomapperTestPeer::check(mapper, false, false, false));
}

TEST(ReactingCentersTest, ContradictedReactantMarksDropNumbers)
{
    // C-O changes order; marked "no change" on the reactant, its end numbers
    // leave every atom carrying them.
    Reaction rxn;
    loadReaction("[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", rxn, false);
    setMark(rxn, rxn.reactantBegin(), 0, 2);
    setMark(rxn, rxn.reactantBegin(), 1, 2);
    ReactionAutomapper mapper(rxn);
    EXPECT_FALSE(ReactionAutomapperTestPeer::check(mapper, false, true, false));
    EXPECT_EQ("1 0 0 | 1 0 0", numbers(rxn));
    EXPECT_EQ("R: 2 2 | P: 0 0", marks(rxn));

    // The same contradiction on a product bond, or a mark 0, removes
    // nothing.
    const int product_marks[][2] = {{0, 0}, {2, 2}};
    for (const auto& m : product_marks)
    {
        Reaction other;
        loadReaction("[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]", other, false);
        setMark(other, other.productBegin(), 0, m[0]);
        setMark(other, other.productBegin(), 1, m[1]);
        ReactionAutomapper keep(other);
        ReactionAutomapperTestPeer::check(keep, false, true, false);
        EXPECT_EQ("1 2 3 | 1 2 3", numbers(other));
    }

    // An aromatic numbered reactant bond marked -1 merges -1 into its code
    // and always loses its numbers.
    Reaction ring;
    loadReaction("[cH:1]1[cH:2][cH:3][cH:4][cH:5][cH:6]1>>[cH:1]1[cH:2][cH:3][cH:4][cH:5][cH:6]1", ring);
    setMark(ring, ring.reactantBegin(), 0, -1);
    ReactionAutomapper aromatic(ring);
    ReactionAutomapperTestPeer::check(aromatic, false, true, false);
    EXPECT_EQ("0 0 3 4 5 6 | 0 0 3 4 5 6", numbers(ring));
}

TEST(ReactingCentersTest, QueryReactions)
{
    QueryReaction query;
    loadQuery("[C:1][C:2][O:3]>>[C:1][C:2]=[O:3]", query);
    ReactionAutomapper mapper(query);
    mapper.correctReactingCenters(true);
    EXPECT_EQ("R: 2 8 | P: 2 8", marks(query));
}

namespace
{

// Corrects a slice of reactions per command, as the index build does on
// its workers.
class CorrectCommand : public OsCommand
{
public:
    void execute(OsCommandResult& /*result*/) override
    {
        for (Reaction* rxn : reactions)
            correct(*rxn);
    }
    void clear() override
    {
        reactions.clear();
    }
    std::vector<Reaction*> reactions;
};

class CorrectDispatcher : public OsCommandDispatcher
{
public:
    explicit CorrectDispatcher(PtrArray<Reaction>& reactions)
        : OsCommandDispatcher(0, true), _reactions(reactions), _next(0)
    {
    }

protected:
    OsCommand* _allocateCommand() override
    {
        return new CorrectCommand();
    }
    bool _setupCommand(OsCommand& command) override
    {
        if (_next >= _reactions.size())
            return false;
        CorrectCommand& c = static_cast<CorrectCommand&>(command);
        for (int k = 0; k < 7 && _next < _reactions.size(); k++)
            c.reactions.push_back(_reactions[_next++]);
        return true;
    }

private:
    PtrArray<Reaction>& _reactions;
    int _next;
};

const char* const THREAD_SET[] = {
    "[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]",
    "[CH3:1][Cl:2].[OH2:3]>>[CH3:1][OH:3].[ClH:2]",
    "[CH:1]1=[CH:2][CH:3]=[CH:4][CH:5]=[CH:6]1>>[CH2:1]=[CH:2][CH:3]=[CH:4][CH:5]=[CH2:6]",
    "[CH3:1][C:2](=[O:3])[OH:4].[OH:5][CH2:6][CH3:7]>>[CH3:1][C:2](=[O:3])[O:5][CH2:6][CH3:7].[OH2:4]",
    ("[Br:1][c:2]1[cH:3][cH:4][cH:5][cH:6][cH:7]1.[OH:8][B:9]([OH:10])[CH3:11]>>"
     "[CH3:11][c:2]1[cH:3][cH:4][cH:5][cH:6][cH:7]1"),
    "CCO>>CC=O",
    "[CH3:1][CH3:2]>>[CH3:1][CH3:7]",
};

} // namespace

TEST(ReactingCentersTest, ManyThreadsGiveTheMarksOfOne)
{
    const int n = (int)(sizeof(THREAD_SET) / sizeof(THREAD_SET[0]));
    PtrArray<Reaction> one, many;
    for (int r = 0; r < 40; r++)
        for (int i = 0; i < n; i++)
        {
            loadReaction(THREAD_SET[i], *one.add(new Reaction()));
            loadReaction(THREAD_SET[i], *many.add(new Reaction()));
        }
    for (int i = 0; i < one.size(); i++)
        correct(*one[i]);
    CorrectDispatcher dispatcher(many);
    dispatcher.run(8);
    for (int i = 0; i < one.size(); i++)
    {
        SCOPED_TRACE(THREAD_SET[i % n]);
        EXPECT_EQ(marks(*one[i]), marks(*many[i]));
        EXPECT_EQ(numbers(*one[i]), numbers(*many[i]));
    }
}

namespace
{

// Records its own destruction.
class FlagHandler : public CancellationHandler
{
public:
    explicit FlagHandler(bool* destroyed) : _destroyed(destroyed)
    {
    }
    ~FlagHandler() override
    {
        *_destroyed = true;
    }
    bool isCancelled() override
    {
        return false;
    }
    const char* cancelledRequestMessage() override
    {
        return "";
    }

private:
    bool* _destroyed;
};

} // namespace

TEST(AAMCancellationWrapperTest, RestoresThePreviousHandler)
{
    bool outer_gone = false, inner_gone = false;
    FlagHandler* outer = new FlagHandler(&outer_gone);
    resetCancellationHandler(outer);
    {
        AAMCancellationWrapper wrapper(nullptr);
        EXPECT_EQ(nullptr, getCancellationHandler());
    }
    EXPECT_EQ(outer, getCancellationHandler());
    EXPECT_FALSE(outer_gone);

    {
        FlagHandler* inner = new FlagHandler(&inner_gone);
        AAMCancellationWrapper wrapper(inner);
        EXPECT_EQ(inner, getCancellationHandler());
        wrapper.reset();
        EXPECT_TRUE(inner_gone);
        EXPECT_EQ(outer, getCancellationHandler());
    }
    EXPECT_EQ(outer, getCancellationHandler());
    EXPECT_FALSE(outer_gone);

    // A handler that replaced the wrapper's inside the scope is the one
    // reset() destroys; the replaced one went back to whoever replaced it.
    bool replaced_gone = false, replacement_gone = false;
    {
        AAMCancellationWrapper wrapper(new FlagHandler(&replaced_gone));
        std::unique_ptr<CancellationHandler> replaced = resetCancellationHandler(new FlagHandler(&replacement_gone));
        wrapper.reset();
        EXPECT_TRUE(replacement_gone);
        EXPECT_FALSE(replaced_gone);
    }
    EXPECT_TRUE(replaced_gone);
    EXPECT_EQ(outer, getCancellationHandler());

    std::unique_ptr<CancellationHandler> last = resetCancellationHandler(nullptr);
    EXPECT_EQ(outer, last.get());
}
