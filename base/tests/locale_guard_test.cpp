// Per-thread "C" numeric locale.
#include "base/locale_guard.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

using namespace tarvic;

namespace
{
    // snprintf takes the decimal mark from the calling thread's numeric locale, so 1.5 becomes
    // "1,5" under de_DE and "1.5" under "C".
    std::string formatted()
    {
        char buf[32];
        snprintf(buf, sizeof(buf), "%.1f", 1.5);
        return buf;
    }
} // namespace

// Builds a comma-decimal locale once into a temporary LOCPATH and makes it
// the process's numeric locale for each test.
class LocaleGuardTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/tarvic_locale_XXXXXX";
        if (mkdtemp(tmpl) == nullptr)
            return;
        _dir = tmpl;
        std::string cmd = "localedef -i de_DE -f UTF-8 '" + _dir + "/de_DE.UTF-8' >/dev/null 2>&1";
        // Stays false when localedef is missing or fails, and the tests are then skipped.
        _built = system(cmd.c_str()) == 0;
    }
    static void TearDownTestSuite()
    {
        // Empty when no directory could be made, in which case there is nothing to remove.
        if (!_dir.empty())
        {
            std::string cmd = "rm -rf '" + _dir + "'";
            EXPECT_EQ(0, system(cmd.c_str()));
        }
    }
    void SetUp() override
    {
        if (_built)
        {
            // Must come before setlocale, which searches this path for the locale.
            setenv("LOCPATH", _dir.c_str(), 1);
            _switched = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        }
        if (!_switched)
        {
            // Skipping here keeps the test body from running; TearDown still runs.
            GTEST_SKIP() << "no comma-decimal locale can be built here (package locales)";
        }
    }
    void TearDown() override
    {
        if (_switched)
            setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
    }
    static std::string _dir;
    static bool _built;
    bool _switched = false;
};
std::string LocaleGuardTest::_dir;
bool LocaleGuardTest::_built = false;

TEST_F(LocaleGuardTest, PointInsideCommaOutside)
{
    EXPECT_EQ("1,5", formatted());
    {
        LocaleGuard guard;
        EXPECT_EQ("1.5", formatted());
        {
            LocaleGuard nested;
            EXPECT_EQ("1.5", formatted());
        }
        // The end of the nested guard must bring back the outer guard's "C" locale, not the
        // process's comma locale.
        EXPECT_EQ("1.5", formatted());
    }
    EXPECT_EQ("1,5", formatted());
}

TEST_F(LocaleGuardTest, OtherThreadsKeepTheirLocale)
{
    LocaleGuard guard;
    std::string other;
    // The guard covers the thread that made it, so the new thread formats with the process's
    // locale.
    std::thread t([&] { other = formatted(); });
    t.join();
    EXPECT_EQ("1,5", other);
    EXPECT_EQ("1.5", formatted());
}
