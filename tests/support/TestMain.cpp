// Test main: every test starts in a fresh folder of its own.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/TestEnvironment.h"

#ifdef CAROMBLE_TEST_GAME_PROGRAM
#include "engine/core/FileStream.h"
#include "engine/core/LocalizationTable.h"
#include "engine/core/LocalizedString.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/input/KeyboardState.h"
#include "engine/ui/WindowToolkit.h"
#include "shell/ProgramHooks.h"
#endif

namespace {

// What an earlier test of the same process (a game it started, above all) leaves set, back as a
// fresh process has it, so that a test binary passes run whole as well as one test at a time.
void ResetWhatAGameLeaves() {
#ifdef CAROMBLE_TEST_GAME_PROGRAM
    SetDataFolder(".");
    SetKeyboardNavigation(false);
    CLocalizationTable::Clear();
    CLocalizedString::TranslateRegistered();
    CKeyboardState::Get().ClearAll(true);
    GetFrameList().ResetLoadOptions();
#endif
}

class FreshFolderListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        testenv::EnterFreshFolder();
        ResetWhatAGameLeaves();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { testenv::LeaveFolder(); }
};

}  // namespace

int main(int argc, char** argv) {
#ifdef CAROMBLE_TEST_GAME_PROGRAM
    ConnectProgramHooks();
#endif
    // A death test's child starts where the test program started; it belongs in its parent's folder.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) {
            testenv::EnterParentFolder();
        }
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFolderListener);
    return RUN_ALL_TESTS();
}
