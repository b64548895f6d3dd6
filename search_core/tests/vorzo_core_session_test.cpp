// The call frame, session ids and the index session of the core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_core/tests/core_session.h"
#include "search_core/vorzo_core.h"
#include "search_core/vorzo_core_c.h"

namespace
{
struct HandlerCalls
{
    std::vector<std::string> messages;
    std::vector<void*> contexts;
};

HandlerCalls handler_calls;

void recordingHandler(const char* message, void* context)
{
    handler_calls.messages.push_back(message);
    handler_calls.contexts.push_back(context);
}
} // namespace

TEST(CoreFrame, FreshSessionHasEmptyTexts)
{
    ScopedCoreSession session(false);
    EXPECT_STREQ("", vorzoGetError());
    EXPECT_STREQ("", vorzoGetWarning());
}

TEST(CoreFrame, FailureKeepsMessageCallsHandlerOnceAndSurvivesLaterSuccess)
{
    ScopedCoreSession session(false);
    handler_calls = HandlerCalls();
    int marker = 0;
    vorzoSetErrorHandler(recordingHandler, &marker);

    EXPECT_EQ(0, vorzoSetConfigInt("nthreads", 1));
    EXPECT_EQ("core: context not set", coreError());
    ASSERT_EQ(1u, handler_calls.messages.size());
    EXPECT_EQ("core: context not set", handler_calls.messages[0]);
    EXPECT_EQ(&marker, handler_calls.contexts[0]);

    // A successful framed call empties the text by length only, so the
    // bytes of the last failure are still what vorzoGetError shows.
    EXPECT_EQ(1, vorzoSetContext(0));
    EXPECT_EQ("core: context not set", coreError());
    EXPECT_EQ(1u, handler_calls.messages.size());

    vorzoSetErrorHandler(nullptr, nullptr);
    EXPECT_EQ(0, vorzoSetConfigInt("no-such-key", 1));
    EXPECT_EQ(1u, handler_calls.messages.size());
}

TEST(CoreFrame, OtherErrorClassesPassThrough)
{
    ScopedCoreSession session(false);
    EXPECT_THROW(vorzo_core::vorzoFrame(0, [](vorzo_core::VorzoCore&) -> int { throw 7; }), int);
    EXPECT_EQ(-2, vorzo_core::vorzoFrame(-2, [](vorzo_core::VorzoCore&) -> int {
                  throw vorzo_core::VorzoError("boom %d", 1);
              }));
    EXPECT_EQ("core: boom 1", coreError());
}

TEST(CoreSessions, ReleasedIdComesBackReset)
{
    vorzo_session_id id = vorzoAllocateSessionID();
    vorzoSetSessionID(id);
    ASSERT_EQ(1, vorzoSetContext(0));
    ASSERT_EQ(1, vorzoSetConfigInt("nthreads", 4));
    ASSERT_EQ(1, vorzoSetConfigInt("ignore-bad-valence", 1));
    ASSERT_EQ(1, vorzoSetConfigInt("FP_ORD_SIZE", 1));
    ASSERT_EQ(1, vorzoIndexBegin());
    vorzoSetErrorHandler(recordingHandler, nullptr);
    EXPECT_EQ(0, vorzoGetConfigInt("bad", nullptr));
    vorzoReleaseSessionID(id);

    ASSERT_EQ(id, vorzoAllocateSessionID());
    vorzoSetSessionID(id);
    EXPECT_STREQ("", vorzoGetError());
    EXPECT_STREQ("", vorzoGetWarning());
    handler_calls = HandlerCalls();
    int value = -1;
    EXPECT_EQ(0, vorzoGetConfigInt("nthreads", &value));
    EXPECT_EQ("core: context not set", coreError());
    EXPECT_TRUE(handler_calls.messages.empty());

    // The index session begun before the release is still open.
    EXPECT_EQ(0, vorzoSetIndexRecordData(1, "C", 1));

    ASSERT_EQ(1, vorzoSetContext(0));
    ASSERT_EQ(1, vorzoGetConfigInt("nthreads", &value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(0, vorzoGetConfigInt("ignore-bad-valence", &value));
    EXPECT_EQ("Nullable: \"ignore-bad-valence\" variable was not set", coreError());
    // The fingerprint sizes stay, but they must be declared again.
    EXPECT_EQ(-2, vorzoIndexBegin());
    EXPECT_EQ(1, vorzoIndexEnd());
    vorzoReleaseSessionID(id);
}

TEST(CoreSessions, ContextsBelongToTheirSession)
{
    int value = 0;
    ScopedCoreSession first;
    // A setting, not a limit anything here must beat.
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 45000));
    {
        ScopedCoreSession second;
        ASSERT_EQ(1, vorzoGetConfigInt("timeout", &value));
        EXPECT_EQ(60000, value);
    }
    vorzoSetSessionID(first.id);
    ASSERT_EQ(1, vorzoSetContext(0));
    ASSERT_EQ(1, vorzoGetConfigInt("timeout", &value));
    EXPECT_EQ(45000, value);
    EXPECT_EQ(45000, vorzo_core::VorzoCore::getInstance().getTimeout());
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 0));
    EXPECT_EQ(0, vorzo_core::VorzoCore::getInstance().getTimeout());
}

TEST(CoreIndexSession, BeginNeedsContextAndFingerprintParameters)
{
    {
        ScopedCoreSession session(false);
        EXPECT_EQ(-2, vorzoIndexBegin());
        EXPECT_EQ("core: context not set", coreError());
    }
    ScopedCoreSession session;
    EXPECT_EQ(-2, vorzoIndexBegin());
    EXPECT_EQ("core: fingerprint parameters not set", coreError());
    ASSERT_EQ(1, vorzoSetConfigInt("SIM_SCREENING_PASS_MARK", 1));
    EXPECT_EQ(1, vorzoIndexBegin());
    EXPECT_EQ(1, vorzoIndexEnd());
}

TEST(CoreIndexSession, RecordBufferLivesBetweenBeginAndEnd)
{
    ScopedCoreSession session;
    vorzo_core::VorzoCore& core = vorzo_core::VorzoCore::getInstance();
    EXPECT_EQ(1, vorzoIndexEnd());
    EXPECT_EQ(-1, core.index_record_data_id);

    ASSERT_EQ(1, vorzoSetConfigInt("FP_SIM_SIZE", 8));
    ASSERT_EQ(1, vorzoIndexBegin());
    EXPECT_EQ(0, vorzoSetIndexRecordData(7, "CCO", 3));
    EXPECT_EQ(3, core.index_record_data.ref().size());
    EXPECT_EQ(0, vorzoSetIndexRecordData(7, "CCO", 0));
    EXPECT_EQ(0, core.index_record_data.ref().size());
    EXPECT_EQ(7, core.index_record_data_id);

    // A second begin starts a fresh session.
    ASSERT_EQ(0, vorzoSetIndexRecordData(8, "CC", 2));
    ASSERT_EQ(1, vorzoIndexBegin());
    EXPECT_EQ(0, core.index_record_data.ref().size());
    EXPECT_EQ(-1, core.index_record_data_id);

    ASSERT_EQ(1, vorzoIndexEnd());
    EXPECT_EQ(-1, vorzoSetIndexRecordData(1, "C", 1));
    EXPECT_EQ("obj: no object", coreError());
    EXPECT_EQ(1, vorzoIndexMarkTermintate());
}

TEST(CoreIndexSession, SkipFingerprintSwitchIsClearedByReset)
{
    ScopedCoreSession session;
    ASSERT_EQ(1, vorzoIndexSetSkipFP(1));
    EXPECT_TRUE(vorzo_core::VorzoCore::getInstance().skip_calculate_fp);
    vorzo_core::VorzoCore::getInstance().reset();
    EXPECT_FALSE(vorzo_core::VorzoCore::getInstance().skip_calculate_fp);
}
