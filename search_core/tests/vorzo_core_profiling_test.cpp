// Profiling and memory-check calls of the core.
#include <gtest/gtest.h>

#include <string>

#include "search_core/tests/core_session.h"
#include "search_core/vorzo_core.h"
#include "search_core/vorzo_core_c.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORE_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CORE_TEST_ASAN 1
#endif

#ifdef CORE_TEST_ASAN
// The memory check asks for an impossible block on purpose: the allocator
// is to answer null, as the C library does, instead of stopping the program.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

TEST(CoreProfiling, CountersKeepCurrentAndSessionStatistics)
{
    ScopedCoreSession session(false);
    vorzoProfilingReset(1);
    vorzoProfIncCounter("x", 5);
    vorzoProfIncCounter("x", 7);
    for (int whole : {0, 1})
    {
        SCOPED_TRACE(whole);
        EXPECT_EQ(2u, vorzoProfilingGetCount("x", whole));
        EXPECT_EQ(12u, vorzoProfilingGetValue("x", whole));
    }

    vorzoProfilingReset(0);
    EXPECT_EQ(0u, vorzoProfilingGetCount("x", 0));
    EXPECT_EQ(0u, vorzoProfilingGetValue("x", 0));
    EXPECT_EQ(2u, vorzoProfilingGetCount("x", 1));
    EXPECT_EQ(12u, vorzoProfilingGetValue("x", 1));

    vorzoProfilingReset(1);
    EXPECT_EQ(0u, vorzoProfilingGetCount("x", 1));
}

TEST(CoreProfiling, TimersAddMicroseconds)
{
    ScopedCoreSession session(false);
    vorzoProfilingReset(1);
    unsigned long long start = vorzoProfNanoClock();
    EXPECT_GE(vorzoProfNanoClock(), start);
    vorzoProfIncTimer("core-test.timer", 1500000);
    vorzoProfIncTimer("core-test.timer", 500000);
    EXPECT_FLOAT_EQ(2.0f, vorzoProfilingGetTime("core-test.timer", 0));
    EXPECT_EQ(2u, vorzoProfilingGetCount("core-test.timer", 1));
}

TEST(CoreProfiling, StatisticsTableShowsOnlyLabelsWithCalls)
{
    ScopedCoreSession session(false);
    vorzoProfilingReset(1);

    std::string fresh = vorzoProfilingGetStatistics(1);
    EXPECT_NE(std::string::npos, fresh.find("Session statistics"));
    EXPECT_NE(std::string::npos, fresh.find("st.dev."));
    EXPECT_EQ(std::string::npos, fresh.find("core-test"));

    // An unknown label is registered and reads 0, but has no calls.
    EXPECT_EQ(0u, vorzoProfilingGetCount("no-such-label", 0));
    EXPECT_EQ(std::string::npos, std::string(vorzoProfilingGetStatistics(1)).find("no-such-label"));

    vorzoProfIncCounter("core-test.counted", 3);
    std::string table = vorzoProfilingGetStatistics(0);
    EXPECT_NE(std::string::npos, table.find("core-test.counted"));

    // Without print_all a label needs calls since the last partial reset.
    vorzoProfilingReset(0);
    EXPECT_EQ(std::string::npos, std::string(vorzoProfilingGetStatistics(0)).find("core-test.counted"));
    EXPECT_NE(std::string::npos, std::string(vorzoProfilingGetStatistics(1)).find("core-test.counted"));
}

TEST(CoreProfiling, NullLabelsFailWithoutCrashing)
{
    ScopedCoreSession session(false);
    EXPECT_EQ(~0ULL, vorzoProfilingGetCount(nullptr, 0));
    EXPECT_EQ("core: profiling label is null", coreError());
    EXPECT_EQ(~0ULL, vorzoProfilingGetValue(nullptr, 1));
    EXPECT_FLOAT_EQ(-1.0f, vorzoProfilingGetTime(nullptr, 0));
    vorzoProfIncCounter(nullptr, 1);
    vorzoProfIncTimer(nullptr, 1);
}

TEST(CoreMemoryCheck, BlockHoldsItsOffsetsModulo256)
{
    ScopedCoreSession session(false);
    EXPECT_EQ(1, vorzoCheckMemoryFree());

    ASSERT_EQ(1, vorzoCheckMemoryAllocate(300));
    auto* block = static_cast<unsigned char*>(vorzo_core::VorzoCore::getInstance().test_ptr);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0, block[0]);
    EXPECT_EQ(255, block[255]);
    EXPECT_EQ(43, block[299]);

    // A second allocation replaces the block (the sanitizer build would
    // report the first one if it were lost).
    ASSERT_EQ(1, vorzoCheckMemoryAllocate(10));
    EXPECT_EQ(1, vorzoCheckMemoryFree());
    EXPECT_EQ(nullptr, vorzo_core::VorzoCore::getInstance().test_ptr);
}

TEST(CoreMemoryCheck, ImpossibleSizeFailsWithoutPrefix)
{
    ScopedCoreSession session(false);
    EXPECT_EQ(-1, vorzoCheckMemoryAllocate(-1));
    EXPECT_EQ("self.test_ptr == 0", coreError());
    EXPECT_EQ(nullptr, vorzo_core::VorzoCore::getInstance().test_ptr);
}
