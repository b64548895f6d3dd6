// What a failed call failed on (vorzoGetErrorKind): the caller's structure
// or query, its option text, or anything else, for the search set-ups and
// the conversions; the failure values of the calls stay as they were.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/cancellation_handler.h"
#include "base/tests/cancel_at_poll.h"
#include "search_core/kolvo_convert_c.h"
#include "search_core/kolvo_core_c.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/tests/convert_fixture.h"
#include "search_core/vorzo_core_c.h"

namespace
{
// A failed call: its result as an int (0 for a null pointer).
struct Case
{
    const char* call;
    std::function<int()> run;
    int result;
    int kind;
};

int pointerResult(const char* result)
{
    return result == nullptr ? 0 : 1;
}

// A stop reported from the stop_at-th poll on (never when stop_at is 0),
// but only to polls through the time limit a call installs over this
// handler: once the call's limit is gone, nothing reports the stop, as
// nothing reports a call's own time limit after the call. Counts the polls.
class StopInsideTheCall : public tarvic::CancellationHandler
{
public:
    explicit StopInsideTheCall(int stop_at) : polls(0), _stopAt(stop_at)
    {
    }
    bool isCancelled() override
    {
        bool through_limit = tarvic::getCancellationHandler() != this;
        return through_limit && ++polls >= _stopAt && _stopAt > 0;
    }
    const char* cancelledRequestMessage() override
    {
        return "stop now";
    }
    int polls;

private:
    int _stopAt;
};

// Runs call with handler as the session's cancellation handler.
template <typename Call> void withHandler(tarvic::CancellationHandler* handler, Call call)
{
    std::unique_ptr<tarvic::CancellationHandler> previous = tarvic::resetCancellationHandler(handler);
    call();
    tarvic::resetCancellationHandler(previous.release());
}

} // namespace

TEST(VorzoErrorKind, SearchSetupsAndConversions)
{
    ConfiguredSession session;
    int size = 0;
    double mass = 0;
    const Case cases[] = {
        // Queries that cannot be read.
        {"sub C1CC", [] { return sulvoSetupMatch("SUB", "C1CC", ""); }, -1, VORZO_ERROR_INPUT},
        {"smarts [OX2", [] { return sulvoSetupMatch("SMARTS", "[OX2", ""); }, -1, VORZO_ERROR_INPUT},
        {"sim C1CC", [] { return sulvoSetupMatch("SIM", "C1CC", ""); }, -1, VORZO_ERROR_INPUT},
        // A gross formula query is no structure: the errors of its reader
        // are the query's too, whatever their failure value.
        {"gross > C6", [] { return sulvoSetupMatch("GROSS", "> C6", nullptr); }, -2, VORZO_ERROR_INPUT},
        {"gross >= C6Q", [] { return sulvoSetupMatch("GROSS", ">= C6Q", nullptr); }, -1, VORZO_ERROR_INPUT},
        {"rsub C1CC>>C", [] { return kolvoSetupMatch("RSUB", "C1CC>>C", ""); }, -1, VORZO_ERROR_INPUT},
        // Option texts; a number missing after AFF is the scanner's error,
        // still reported as a query that cannot be read.
        {"sub FOO", [] { return sulvoSetupMatch("SUB", "c1ccccc1", "FOO"); }, -2, VORZO_ERROR_OPTION},
        {"sub AFF", [] { return sulvoSetupMatch("SUB", "c1ccccc1", "AFF"); }, -2, VORZO_ERROR_OPTION},
        {"sub AFF 0.5 without coordinates", [] { return sulvoSetupMatch("SUB", "c1ccccc1", "AFF 0.5"); }, -2,
         VORZO_ERROR_OPTION},
        {"sub TAU R33", [] { return sulvoSetupMatch("SUB", "CCO", "TAU R33"); }, -2, VORZO_ERROR_OPTION},
        {"smarts TAU", [] { return sulvoSetupMatch("SMARTS", "[OH]", "TAU"); }, -2, VORZO_ERROR_OPTION},
        {"exact BAD", [] { return sulvoSetupMatch("EXACT", "CCO", "BAD"); }, -2, VORZO_ERROR_OPTION},
        {"sim foo", [] { return sulvoSetupMatch("SIM", "CCO", "foo"); }, -2, VORZO_ERROR_OPTION},
        {"rexact ALL NONE", [] { return kolvoSetupMatch("REXACT", "CCO>>CC=O", "ALL NONE"); }, -2,
         VORZO_ERROR_OPTION},
        // The caller's own faults and the core's state.
        {"unknown type", [] { return sulvoSetupMatch("SUBSTRUCTURE", "c1ccccc1", ""); }, -2, VORZO_ERROR_OTHER},
        {"tautomer rules not set", [] { return sulvoSetupMatch("SUB", "CCO", "TAU"); }, -2, VORZO_ERROR_OTHER},
        // Conversions.
        {"smiles C1CC", [] { return pointerResult(sulvoSMILES("C1CC", 4, 0)); }, 0, VORZO_ERROR_INPUT},
        {"inchikey garbage", [] { return pointerResult(sulvoInChIKey("garbage")); }, 0, VORZO_ERROR_INPUT},
        {"rsmiles C1CC>>C", [] { return pointerResult(kolvoRSMILES("C1CC>>C", 7)); }, 0, VORZO_ERROR_INPUT},
        {"fingerprint foo", [&size] { return pointerResult(sulvoFingerprint("CCO", 3, "foo", &size)); }, 0,
         VORZO_ERROR_OPTION},
        {"mass average", [&mass] { return sulvoMassD("CCO", 3, "average", &mass); }, -1, VORZO_ERROR_OPTION},
        {"zcm with coordinates", [&size] { return pointerResult(sulvoZCM("CCO", 3, 1, &size)); }, 0,
         VORZO_ERROR_OPTION},
        {"aam foo", [] { return pointerResult(kolvoAAM("CCO>>CC=O", 9, "foo")); }, 0, VORZO_ERROR_OPTION},
        // InChI options: a word without its mark, which the library would
        // pass over, and one the library does not know.
        {"inchi SNon", [&size] { return pointerResult(sulvoInChI("CCO", 3, "SNon", &size)); }, 0, VORZO_ERROR_OPTION},
        {"inchi -SNon SNon", [&size] { return pointerResult(sulvoInChI("CCO", 3, " -SNon\tSNon ", &size)); }, 0,
         VORZO_ERROR_OPTION},
        {"inchi -NoSuchOption", [&size] { return pointerResult(sulvoInChI("CCO", 3, "-NoSuchOption", &size)); }, 0,
         VORZO_ERROR_OPTION},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.result, c.run()) << coreError();
        // Reading the message leaves the kind.
        EXPECT_NE(std::string(""), coreError());
        EXPECT_EQ(c.kind, vorzoGetErrorKind());
    }
}

TEST(VorzoErrorKind, KeptUntilTheNextFailureAndResetWithTheSession)
{
    {
        ConfiguredSession session;
        EXPECT_EQ(VORZO_ERROR_OTHER, vorzoGetErrorKind());
        ASSERT_EQ(-1, sulvoSetupMatch("SUB", "C1CC", ""));
        ASSERT_EQ(1, sulvoSetupMatch("SUB", "CCO", "")) << coreError();
        EXPECT_EQ(VORZO_ERROR_INPUT, vorzoGetErrorKind());
        ASSERT_EQ(0, vorzoSetConfigInt("no-such-setting", 1));
        EXPECT_EQ(VORZO_ERROR_OTHER, vorzoGetErrorKind());
        ASSERT_EQ(-2, sulvoSetupMatch("SUB", "CCO", "FOO"));
    }
    ConfiguredSession fresh;
    EXPECT_EQ(VORZO_ERROR_OTHER, vorzoGetErrorKind());
}

// Every conversion and check the time limit stops fails as stopped,
// whichever step the limit stops (a reader, a search, the layout, each
// with errors of its own), so that the caller never takes it for a fault
// of the structure. With a limit of 1 ms: a ring of 60 aromatic nitrogens,
// whose hydrogens take exponential time to restore, and a chain with two
// stereocentres and no coordinates, which a molfile lays out.
TEST(VorzoErrorKind, TimeLimitIsNoFaultOfTheInput)
{
    ConfiguredSession session;
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 1));
    // Minutes of work without the limit.
    const std::string rings = ringsOfEverySize(12);
    const std::string ring = "c1" + std::string(60, 'n') + "cnc1";
    const std::string reaction = ring + ">>C";
    const std::string drawn = "C[C@H](O)" + std::string(2000, 'C') + "[C@H](O)N";
    int size = 0;
    double mass = 0;
    const Case cases[] = {
        {"cansmiles rings", [&] { return pointerResult(sulvoSMILES(rings.data(), (int)rings.size(), 1)); }, 0, 0},
        {"cansmiles ring", [&] { return pointerResult(sulvoSMILES(ring.data(), (int)ring.size(), 1)); }, 0, 0},
        {"molfile", [&] { return pointerResult(sulvoMolfile(drawn.data(), (int)drawn.size())); }, 0, 0},
        {"gross", [&] { return pointerResult(sulvoGross(ring.data(), (int)ring.size())); }, 0, 0},
        {"mass", [&] { return sulvoMassD(ring.data(), (int)ring.size(), "", &mass); }, -1, 0},
        {"fingerprint", [&] { return pointerResult(sulvoFingerprint(ring.data(), (int)ring.size(), "sim", &size)); },
         0, 0},
        {"inchi", [&] { return pointerResult(sulvoInChI(ring.data(), (int)ring.size(), "", &size)); }, 0, 0},
        {"check", [&] { return pointerResult(sulvoCheckMolecule(ring.data(), (int)ring.size())); }, 0, 0},
        {"rfingerprint",
         [&] { return pointerResult(kolvoFingerprint(reaction.data(), (int)reaction.size(), "sub", &size)); }, 0, 0},
        {"check reaction", [&] { return pointerResult(kolvoCheckReaction(reaction.data(), (int)reaction.size())); },
         0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.result, c.run());
        EXPECT_NE(std::string::npos, coreError().find("The operation timed out: 1 ms")) << coreError();
        EXPECT_EQ(VORZO_ERROR_STOPPED, vorzoGetErrorKind());
    }

    // A stop while the reader is still at work (on a slow machine the limit
    // runs out there) says nothing about the structure either.
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 0));
    const Case stops[] = {
        {"smiles CCO", [] { return pointerResult(sulvoSMILES("CCO", 3, 1)); }, 0, VORZO_ERROR_STOPPED},
        {"sub CCO", [] { return sulvoSetupMatch("SUB", "CCO", ""); }, -2, VORZO_ERROR_STOPPED},
    };
    for (const Case& c : stops)
    {
        SCOPED_TRACE(c.call);
        int polls = 0;
        tarvic::AutoCancellationHandler stop(new tarvic::test::CancelAtPoll(&polls, 1));
        EXPECT_EQ(c.result, c.run());
        EXPECT_NE(std::string::npos, coreError().find("SMILES loader: stop now")) << coreError();
        EXPECT_EQ(c.kind, vorzoGetErrorKind());
    }
}

// A step that stops with an error of its own (the layout's) while only the
// call's limit reports the stop still fails as stopped after the limit is
// gone: the error carries the stop. The ring of 302 atoms with a
// stereocentre and no coordinates is laid out by the molfile call, whose
// last poll is the layout's.
TEST(VorzoErrorKind, AStopKeptByTheErrorOfTheStoppedStep)
{
    ConfiguredSession session;
    const std::string ring = "C[C@H]1" + std::string(300, 'C') + "C1O";
    auto molfile = [&] { return sulvoMolfile(ring.data(), (int)ring.size()); };
    StopInsideTheCall* counter = new StopInsideTheCall(0);
    int polls = 0;
    withHandler(counter, [&] {
        ASSERT_NE(nullptr, molfile()) << coreError();
        polls = counter->polls;
    });
    ASSERT_GT(polls, 0);
    withHandler(new StopInsideTheCall(polls), [&] {
        EXPECT_EQ(nullptr, molfile());
        EXPECT_NE(std::string::npos, coreError().find("layout")) << coreError();
        EXPECT_NE(std::string::npos, coreError().find("stop now")) << coreError();
        EXPECT_EQ(VORZO_ERROR_STOPPED, vorzoGetErrorKind());
    });
}
