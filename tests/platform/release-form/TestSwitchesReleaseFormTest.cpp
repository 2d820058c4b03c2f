// The test switches' reader as a player's build compiles it (without CAROMBLE_TEST_SWITCHES): every
// switch reads as off, whatever the environment says.
#include "platform/TestSwitches.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(TestSwitchesReleaseFormTest, EverySwitchIsOffWhateverTheEnvironmentSays) {
    // Checked first: in a build with the switches built in, the values set below would be read,
    // and the expectations would fail for a reason other than the one this test is about.
    ASSERT_FALSE(platform::AreTestSwitchesBuiltIn());
    // Each variable gets a value a test build would act on, so an off reading shows that the
    // environment is ignored, not merely unset; the final 1 overwrites any value already there.
    setenv("CAROMBLE_SAVE_FAULT", "Stats.dat:1:kill", 1);
    setenv("CAROMBLE_SAVE_VERSIONS", "/tmp", 1);
    setenv("CAROMBLE_SHORT_SPLASH", "1", 1);
    setenv("CAROMBLE_WINDOW_SHOW_LIMIT", "4000", 1);
    setenv("CAROMBLE_HELD_SPLASH", "1", 1);
    setenv("CAROMBLE_UNMADE_WATCH_THREAD", "asker", 1);
    setenv("CAROMBLE_NOTE_FIRST_PRESENT", "1", 1);
    setenv("CAROMBLE_HTTP_TEST_PORT", "8080", 1);
    setenv("CAROMBLE_HTTP_TEST_CA_FILE", "/tmp/authority.pem", 1);
    setenv("CAROMBLE_COPY_PAUSE", "/tmp/copied", 1);
    setenv("CAROMBLE_PRESENT_GAPS", "/tmp/gaps", 1);
    setenv("CAROMBLE_BAD_SPOT", "4096", 1);
    // The five failure counters share one nonzero count.
    for (const char* name : {"CAROMBLE_FAILED_OPEN", "CAROMBLE_FAILED_SIZE", "CAROMBLE_FAILED_SEEK",
                             "CAROMBLE_FAILED_READ", "CAROMBLE_ENDED_READ"}) {
        setenv(name, "3", 1);
    }
    // Off reads as an empty optional, an empty string, zero or WatchThread::None.
    EXPECT_FALSE(platform::GetSaveFaultForTests().has_value());
    EXPECT_EQ(platform::GetSavedVersionsFolderForTests(), "");
    EXPECT_FALSE(platform::AreSplashWaitsShortForTests());
    EXPECT_EQ(platform::GetWindowShowLimitForTests(), 0u);
    EXPECT_FALSE(platform::IsSplashHeldForTests());
    EXPECT_EQ(platform::GetUnmadeWatchThreadForTests(), platform::WatchThread::None);
    EXPECT_FALSE(platform::IsFirstPresentNotedForTests());
    EXPECT_EQ(platform::GetHttpTestPortForTests(), 0);
    EXPECT_EQ(platform::GetHttpCaFileForTests(), "");
    EXPECT_EQ(platform::GetCopyPauseFileForTests(), "");
    EXPECT_EQ(platform::GetPresentGapLogPathForTests(), "");
    // The bad spot alone reads -1 when off.
    EXPECT_EQ(platform::GetBadSpotForTests(), -1);
    // Walking kFileCalls checks every listed call, including any added to the list later.
    for (const platform::FileCall call : platform::kFileCalls) {
        EXPECT_EQ(platform::GetFailedCallForTests(call), 0);
    }
    EXPECT_EQ(platform::GetEndedReadForTests(), 0);
}

}  // namespace
