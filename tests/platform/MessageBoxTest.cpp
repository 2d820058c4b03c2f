#include "platform/MessageBox.h"

#include "platform/Desktop.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"
#include "platform/Window.h"
#include "tests/support/StandInBox.h"
#include "tests/support/StandInZenity.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void TearDown() override { platform::SetMessageBoxHook(nullptr); }
};

TEST_F(MessageBoxTest, HookSeesEveryBoxAndAnswersForIt) {
    struct Seen {
        std::string caption;
        std::string text;
        int buttons;
    };
    std::vector<Seen> seen;
    platform::SetMessageBoxHook([&seen](const char* caption, const char* text, int buttons) {
        seen.push_back({caption, text, buttons});
        return platform::ResultNo;
    });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ShowMessageBox("Question", "Really?", platform::BoxYesNo), platform::ResultNo);
    EXPECT_EQ(platform::ShowMessageBox(nullptr, nullptr), platform::ResultNo);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, "Question");
    EXPECT_EQ(seen[0].text, "Really?");
    EXPECT_EQ(seen[0].buttons, platform::BoxYesNo);
    EXPECT_EQ(seen[1].caption, "");
    EXPECT_EQ(seen[1].buttons, platform::BoxOk);
}

TEST_F(MessageBoxTest, HeadlessBoxesGoToStandardError) {
    struct Case {
        int buttons;
        int answer;
    };
    const Case cases[] = {
        {platform::BoxOk, platform::ResultOk},
        {platform::BoxOkCancel, platform::ResultOk},
        {platform::BoxYesNo, platform::ResultYes},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(platform::ShowMessageBox("Caf\xE9", "Costs 5\x80", c.buttons), c.answer);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Caf\u00E9: Costs 5\u20AC\n");
    }
    // A text that begins with its caption is written once.
    ::testing::internal::CaptureStderr();
    platform::ShowMessageBox("Usage:", "Usage: [options]");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Usage: [options]\n");
}

// A program that asked for it is ended by a termination signal while a box waits for its button,
// or before the box comes; without asking, the box goes on as before.
TEST_F(MessageBoxTest, ATerminationSignalEndsABoxWaitWhenAskedTo) {
    const std::string shown = (testenv::TestFolder() / "shown").string();
    platform::SetMessageBoxHook([shown](const char*, const char*, int) {
        std::FILE* file = std::fopen(shown.c_str(), "a");
        std::fputs("box\n", file);
        std::fclose(file);
        std::raise(SIGTERM);  // as if sent while the box is up
        return platform::ResultOk;
    });
    EXPECT_EXIT(
        {
            platform::CatchTerminationSignals();
            platform::EndBlockingWaitsOnRequest(0);
            platform::ShowMessageBox("Error", "text");
            std::_Exit(5);  // never reached: the box's wait ended the process
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(testenv::ReadFile(shown), "box\n");
    EXPECT_EXIT(
        {
            platform::CatchTerminationSignals();
            platform::EndBlockingWaitsOnRequest(0);
            std::raise(SIGINT);
            platform::ShowMessageBox("Error", "text");  // the request came first: no box at all
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(testenv::ReadFile(shown), "box\n");
    EXPECT_EXIT(
        {
            platform::CatchTerminationSignals();
            platform::ShowMessageBox("Error", "text");
            std::_Exit(platform::IsTerminationRequested() && platform::GetTerminationSignal() == SIGTERM ? 5 : 6);
        },
        ::testing::ExitedWithCode(5), "");
    EXPECT_EQ(testenv::ReadFile(shown), "box\nbox\n");
    // Asked for and taken back: the box goes on as before.
    EXPECT_EXIT(
        {
            platform::CatchTerminationSignals();
            platform::EndBlockingWaitsOnRequest(0);
            platform::ReturnFromBlockingWaitsOnRequest();
            platform::ShowMessageBox("Error", "text");
            std::_Exit(platform::IsTerminationRequested() ? 5 : 6);
        },
        ::testing::ExitedWithCode(5), "");
    EXPECT_EQ(testenv::ReadFile(shown), "box\nbox\nbox\n");
}

// On a display that is not there no box can be shown: SDL's own fails, and so does the zenity it tries
// (it ends as a box closed without a button). Either way the text goes to standard error; the answer is
// the one a box without a screen gives, or the one closing the box gives.
TEST_F(MessageBoxTest, ABoxNobodyCouldSeeSaysItsTextOnStandardError) {
    const struct {
        testenv::Zenity zenity;
        int buttons;
        int answer;
        const char* errors;
    } cases[] = {
        {testenv::Zenity::Missing, platform::BoxYesNo, platform::ResultYes, "^Question: Really\\?\n$"},
        {testenv::Zenity::Missing, platform::BoxOkCancel, platform::ResultOk, "^Question: Really\\?\n$"},
        {testenv::Zenity::CannotOpenDisplay, platform::BoxYesNo, platform::ResultNo,
         "^\\(zenity:[0-9]+\\): Gtk-WARNING \\*\\*: cannot open display: :[0-9]+\nQuestion: Really\\?\n$"},
        {testenv::Zenity::CannotOpenDisplay, platform::BoxOkCancel, platform::ResultCancel,
         "Gtk-WARNING.*\nQuestion: Really\\?\n$"},
    };
    const std::string display = testenv::UnusedXDisplay();
    const std::filesystem::path runtime = testenv::TestFolder() / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(testenv::ZenityName(c.zenity)) + ", buttons " + std::to_string(c.buttons));
        EXPECT_EXIT(
            {
                setenv("PATH", testenv::MakeZenityFolder(c.zenity).c_str(), 1);
                setenv("DISPLAY", display.c_str(), 1);
                unsetenv("WAYLAND_DISPLAY");
                unsetenv("SDL_VIDEODRIVER");
                setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);  // no live session's display
                std::_Exit(platform::ShowMessageBox("Question", "Really?", c.buttons));
            },
            ::testing::ExitedWithCode(c.answer), c.errors);
    }
    // The fatal box's line, which the start on a display that is not there ends with.
    for (const testenv::Zenity zenity : {testenv::Zenity::Missing, testenv::Zenity::CannotOpenDisplay}) {
        SCOPED_TRACE(testenv::ZenityName(zenity));
        EXPECT_EXIT(
            {
                setenv("PATH", testenv::MakeZenityFolder(zenity).c_str(), 1);
                setenv("DISPLAY", display.c_str(), 1);
                unsetenv("WAYLAND_DISPLAY");
                unsetenv("SDL_VIDEODRIVER");
                setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);  // no live session's display
                platform::FatalExit("FATAL ERROR", "Can't allocate my window");
            },
            ::testing::ExitedWithCode(255), "FATAL ERROR: Can't allocate my window\n$");
    }
}

// A termination signal while a box waits for its button ends the box's process, and the wait returns
// with the answer closing the box gives; nobody answered, so its text goes to standard error. A box
// asked for once the end was asked for does not come.
TEST_F(MessageBoxTest, ATerminationSignalEndsTheBoxAndItsWaitReturns) {
    const struct {
        int signal;
        int buttons;
        int answer;
    } cases[] = {
        {SIGTERM, platform::BoxOk, platform::ResultOk},
        {SIGHUP, platform::BoxYesNo, platform::ResultNo},
        {SIGINT, platform::BoxOkCancel, platform::ResultCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const std::filesystem::path idFile = testenv::TestFolder() / ("box-" + std::to_string(c.signal));
        EXPECT_EXIT(
            {
                platform::CatchTerminationSignals();
                testenv::StandInBoxEnd end = testenv::StandInBoxEnd::Other;
                platform::SetMessageBoxHook([&](const char*, const char*, int) {
                    end = testenv::ShowStandInBox(idFile, [&] { kill(getpid(), c.signal); });
                    return platform::ResultYes;
                });
                const int answer = platform::ShowMessageBox("Open By Hand", "Open it by hand", c.buttons);
                std::_Exit(end == testenv::StandInBoxEnd::Ended && answer == c.answer &&
                                   platform::GetTerminationSignal() == c.signal
                               ? 5
                               : 6);
            },
            ::testing::ExitedWithCode(5), "^Open By Hand: Open it by hand\n$");
        const pid_t box = testenv::StandInBoxId(idFile);
        EXPECT_GT(box, 0);
        EXPECT_TRUE(testenv::ProcessHasEnded(box));
    }
    EXPECT_EXIT(
        {
            platform::CatchTerminationSignals();
            platform::SetMessageBoxHook([](const char*, const char*, int) { return platform::ResultYes; });
            std::raise(SIGTERM);
            const int answer = platform::ShowMessageBox("Question", "Really?", platform::BoxYesNo);
            std::_Exit(answer == platform::ResultNo ? 5 : 6);
        },
        ::testing::ExitedWithCode(5), "^Question: Really\\?\n$");
}

// A program killed while its box is up takes the box along, and a next start finds the lock free.
TEST_F(MessageBoxTest, AKilledProgramTakesItsBoxAlongAndLeavesTheLock) {
    const std::filesystem::path idFile = testenv::TestFolder() / "box";
    EXPECT_EXIT(
        {
            if (!platform::AcquireInstanceLock("VantorCurrentlyRunningMutex")) {
                std::_Exit(1);
            }
            platform::CatchTerminationSignals();
            platform::SetMessageBoxHook([&](const char*, const char*, int) {
                (void)testenv::ShowStandInBox(idFile, [] { kill(getpid(), SIGKILL); });
                return platform::ResultOk;
            });
            platform::ShowMessageBox("Open By Hand", "Open it by hand");
            std::_Exit(2);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const pid_t box = testenv::StandInBoxId(idFile);
    ASSERT_GT(box, 0);
    // The per-test time limit guards the wait.
    while (!testenv::ProcessHasEnded(box)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(std::filesystem::exists(testenv::UnansweredFile(idFile))) << "the box outlived the program";
    EXPECT_TRUE(platform::AcquireInstanceLock("VantorCurrentlyRunningMutex"));
}

TEST_F(MessageBoxTest, FatalExitShowsTheBoxAndEndsWithMinusOne) {
    EXPECT_EXIT(platform::FatalExit("FATAL ERROR", "Can't allocate my window"), ::testing::ExitedWithCode(255),
                "^FATAL ERROR: Can't allocate my window\n$");
    EXPECT_EXIT(
        {
            if (!platform::CreateGameWindow("Caromble")) {
                std::_Exit(1);
            }
            platform::FatalExit("FATAL ERROR", "Couldn't set resolution");
        },
        ::testing::ExitedWithCode(255), "FATAL ERROR: Couldn't set resolution");
    EXPECT_EXIT(
        {
            platform::SetMessageBoxHook([](const char* caption, const char* text, int) {
                std::fprintf(stderr, "hooked %s / %s", caption, text);
                return platform::ResultOk;
            });
            platform::FatalExit("FATAL ERROR", "Can't register my game class");
        },
        ::testing::ExitedWithCode(255), "^hooked FATAL ERROR / Can't register my game class$");
}

TEST_F(MessageBoxTest, AFatalExitHookLeavesByThrowingAndOneThatReturnsStillEnds) {
    struct Caught {
        std::string what;
    };
    platform::SetFatalExitHook(
        [](const char* caption, const char* text) { throw Caught{std::string(caption) + " / " + text}; });
    try {
        platform::FatalExit("Fatal Error loading a frame", "corrupt");
        ADD_FAILURE() << "FatalExit returned";
    } catch (const Caught& caught) {
        EXPECT_EQ(caught.what, "Fatal Error loading a frame / corrupt");
    }
    platform::SetFatalExitHook(nullptr);
    EXPECT_EXIT(
        {
            platform::SetFatalExitHook([](const char*, const char*) {});
            platform::FatalExit("FATAL ERROR", "returned");
        },
        ::testing::ExitedWithCode(255), "");
}

TEST_F(MessageBoxTest, ExitProcessEndsAtOnceAfterFlushing) {
    // The death test's child runs in a folder of its own; it writes next to its parent's id.
    const auto pathFor = [](pid_t parent) {
        return std::filesystem::temp_directory_path() / ("caromble-exit-test-" + std::to_string(parent));
    };
    const std::filesystem::path path = pathFor(getpid());
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handler ran", stderr); });
            std::FILE* file = std::fopen(pathFor(getppid()).c_str(), "w");
            std::fputs("buffered", file);
            std::fputs("before", stderr);
            platform::ExitProcess(3);
        },
        ::testing::ExitedWithCode(3), "^before$");
    EXPECT_EQ(testenv::ReadFile(path), "buffered");
    std::filesystem::remove(path);
}

// Long advice is broken at blanks so that the box fits a small screen; line ends, runs of blanks and
// a word too long for a line stay as they are.
TEST(MessageBoxWrapTest, BreaksLongLinesAtBlanks) {
    struct WrapCase {
        const char* text;
        int columns;
        const char* wrapped;
    };
    const WrapCase cases[] = {
        {"short line", 20, "short line"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"one two three", 7, "one two\nthree"},  // exactly the limit
        {"a\n\nb c d", 3, "a\n\nb c\nd"},
        {" /?    Display Usage\n", 40, " /?    Display Usage\n"},
        {"see https://www.example.com/a/very/long/path for", 10, "see\nhttps://www.example.com/a/very/long/path\nfor"},
        {"\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", 7, "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9"},  // characters, not bytes
        {"", 10, ""},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::WrapMessageText(c.text, c.columns), c.wrapped);
    }
}

// A box never grows taller than the screen: lines past what it holds give way to a count of them.
TEST(MessageBoxWrapTest, TextsTallerThanTheScreenAreCut) {
    struct Case {
        const char* text;
        int lines;
        const char* cut;
    };
    const Case cases[] = {
        {"a\nb\nc", 3, "a\nb\nc"},
        {"a\nb\nc\nd", 3, "a\nb\n(2 more lines not shown)"},
        {"a\nb\nc\n", 3, "a\nb\nc\n"},
        {"a\nb\nc\nd\n", 2, "a\n(3 more lines not shown)"},
        {"a\nb\nc\nd\n", 3, "a\nb\n(2 more lines not shown)"},
        {"a\nb\nc", 0, "a\n(2 more lines not shown)"},
        {"", 2, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::CutMessageText(c.text, c.lines), c.cut) << c.text;
    }
    EXPECT_EQ(platform::GetMessageBoxLines(768), 44);
    EXPECT_EQ(platform::GetMessageBoxLines(100), 10);
}

TEST(MessageBoxWrapTest, TheLongestLineFitsTheScreen) {
    EXPECT_EQ(platform::GetMessageBoxColumns(1920), 72);
    EXPECT_EQ(platform::GetMessageBoxColumns(640), 68);
    EXPECT_EQ(platform::GetMessageBoxColumns(100), 20);
    std::string advice(217, 'x');
    for (size_t i = 5; i < advice.size(); i += 6) {
        advice[i] = ' ';
    }
    const std::string wrapped = platform::WrapMessageText(advice, platform::GetMessageBoxColumns(1024));
    size_t start = 0;
    while (start < wrapped.size()) {
        const size_t end = std::min(wrapped.find('\n', start), wrapped.size());
        EXPECT_LE(end - start, 72u);
        start = end + 1;
    }
}

// An address is broken only after its separators or before an escape, into lines a box shows whole;
// only a part longer than a line is cut, at the line's end and never inside a character.
TEST(MessageBoxWrapTest, AddressesBreakAtTheirSeparators) {
    struct Case {
        const char* address;
        int columns;
        const char* broken;
    };
    const Case cases[] = {
        {"https://example.com/a?b=1", 80, "https://example.com/a?b=1"},
        {"https://example.com/r?dest_url=https%3A%2F%2Fx.example%2Fm.zip&handel=7_12", 24,
         "https://example.com/r?\ndest_url=https%3A%2F\n%2Fx.example%2Fm.zip&\nhandel=7_12"},
        {"/a/bb/ccc", 3, "/a/\nbb/\nccc"},  // exactly the limit
        {"/a/b", 2, "/\na/\nb"},
        {"a%20b%20c", 4, "a\n%20b\n%20c"},
        {"x=abcdefghij", 4, "x=\nabcd\nefgh\nij"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9\n\xC3\xA9"},  // characters, not bytes
        {"", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(platform::BreakAddress(c.address, c.columns), c.broken);
    }
}

// A box comes up over the game's window: it takes that window's width while there is one.
TEST(MessageBoxWrapTest, ABoxTakesTheWidthOfTheWindowItStandsOver) {
    platform::SetDesktopSizeForTesting(1920, 1080);
    EXPECT_EQ(platform::GetMessageBoxOwnerWidth(), 1920);
    ASSERT_TRUE(platform::CreateGameWindow("Caromble"));
    EXPECT_EQ(platform::GetMessageBoxOwnerWidth(), 640);
    platform::SetClientSize(800, 600);
    EXPECT_EQ(platform::GetMessageBoxOwnerWidth(), 800);
    platform::DestroyGameWindow();
    EXPECT_EQ(platform::GetMessageBoxOwnerWidth(), 1920);
    platform::SetDesktopSizeForTesting(0, 0);
}

}  // namespace
