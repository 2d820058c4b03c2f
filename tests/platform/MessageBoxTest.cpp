#include "platform/MessageBox.h"

#include "platform/Desktop.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"
#include "platform/Window.h"
#include "tests/support/StandInBox.h"
#include "tests/support/StandInZenity.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualXServer.h"

#include <gmock/gmock.h>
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

#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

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

// A text in well-formed UTF-8 beyond ASCII holds a name the file system gave and goes out as it is named;
// every other text is the game's own, in Windows-1252.
TEST_F(MessageBoxTest, APathShowsAsTheFileSystemNamesIt) {
    struct Case {
        const char* text;
        const char* said;
    };
    const Case cases[] = {
        {"This file, /home/p/T\xC3\xA9l\xC3\xA9"
         "chargements/setup, could not be read.",
         "This file, /home/p/T\u00E9l\u00E9"
         "chargements/setup, could not be read."},
        {"In /tmp/r\xC3\xA9pertoire/caromble-0/", "In /tmp/r\u00E9pertoire/caromble-0/"},
        {"/tmp/\xE2\x82\xAC/\xF0\x9F\x98\x80", "/tmp/\u20AC/\U0001F600"},
        {"T\xE9l\xE9"
         "chargements",
         "T\u00E9l\u00E9"
         "chargements"},  // the game's
        {"\xA9 2006 \x93Quoted\x94 \x80", "\u00A9 2006 \u201CQuoted\u201D \u20AC"},
        {"\xC3\xA9\xE9", "\u00C3\u00A9\u00E9"},                        // not UTF-8 as a whole
        {"\xC0\xAF \xED\xA0\x80", "\u00C0\u00AF \u00ED\u00A0\u20AC"},  // overlong, a surrogate
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ::testing::internal::CaptureStderr();
        platform::ShowMessageBox("Error", c.text);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string("Error: ") + c.said + "\n");
    }
    ::testing::internal::CaptureStderr();
    platform::ShowMessageBox("Caf\xC3\xA9", "x");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Caf\u00E9: x\n");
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

// Long advice is broken at blanks so that the box fits a small screen; line ends and runs of blanks stay
// as they are. A word too long for a line (a path) goes on from where the line is and breaks after a
// separator, or anywhere where it has none.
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
        {"see https://www.example.com/a/very/long/path for", 10,
         "see\nhttps://\nwww.exampl\ne.com/a/\nvery/long/\npath for"},
        {"In /home/player/T\xC3\xA9l\xC3\xA9"
         "chargements/setup, a",
         12,
         "In /home/\nplayer/\nT\xC3\xA9l\xC3\xA9"
         "chargeme\nnts/setup, a"},
        {"a abcdefghijklmnopqrstuvwxyz", 10, "a\nabcdefghij\nklmnopqrst\nuvwxyz"},
        {"ab /cdefghijklmnopq", 10, "ab /\ncdefghijkl\nmnopq"},
        {"abc /defghijklm", 5, "abc /\ndefgh\nijklm"},
        {"abcd /efghij", 5, "abcd\n/\nefghi\nj"},  // no room for the blank and a character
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
    // Lines are 23 pixels apart in the box, which takes 130 more, and a window manager's frame 70.
    EXPECT_EQ(platform::GetMessageBoxLines(768), 24);
    EXPECT_EQ(platform::GetMessageBoxLines(480), 12);
    EXPECT_EQ(platform::GetMessageBoxLines(100), 3);
}

// Where the wrapped text is taller than the box may be, a word longer than a line gives way in its middle,
// a line at a time and down to a line, so that the first line, the reason and the advice stay whole; only
// a text that still does not fit is cut at its end.
TEST(MessageBoxWrapTest, ALongPathGivesWayInItsMiddle) {
    const std::string path = "/home/player/" + std::string(60, 'a') +
                             "/T\xC3\xA9l\xC3\xA9"
                             "chargements/setup";
    const std::string text = "Couldn't copy installer.\n\nThis file, " + path + ", could not be read.\n\nAdvice here.";
    struct Case {
        int lines;
        const char* fitted;
    };
    const Case cases[] = {
        {20,
         "Couldn't copy installer.\n\nThis file, /home/player/\naaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n/T\xC3\xA9l\xC3\xA9"
         "chargements/setup, could\nnot be read.\n\nAdvice here."},
        {9,
         "Couldn't copy installer.\n\nThis file, /home/player/\naaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n/T\xC3\xA9l\xC3\xA9"
         "chargements/setup, could\nnot be read.\n\nAdvice here."},
        // 36 characters of the path's 96, then 30.
        {7,
         "Couldn't copy installer.\n\nThis file, /home/player/\naaaa...argements/setup, could\nnot be read.\n\nAdvice "
         "here."},
        {6,
         "Couldn't copy installer.\n\nThis file,\n/home/player/a...ements/setup,\ncould not be read.\n"
         "(2 more lines not shown)"},
        {3, "Couldn't copy installer.\n\n(5 more lines not shown)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(platform::FitMessageText(text, 30, c.lines), c.fitted);
    }
}

TEST(MessageBoxWrapTest, TheLongestLineFitsTheScreen) {
    EXPECT_EQ(platform::GetMessageBoxColumns(1920), 72);
    EXPECT_EQ(platform::GetMessageBoxColumns(640), 54);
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

#if __has_include(<X11/Xlib.h>)

constexpr char kScreenBoxCaption[] = "A Box Measured";

// Where a box's window stands on the root, without a window manager.
struct BoxGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The box's window once it shows, or 0: on a server of its own without a window manager it is the one
// window shown on the root.
Window FindTheBox(::Display* display) {
    Window unused = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &unused, &unused, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable) {
            found = children[i];
        }
    }
    XFree(children);
    return found;
}

// Another client: once the box shows, it writes where the box stands into the pipe and presses Return on it.
[[noreturn]] void MeasureAndAnswerTheBox(const std::string& displayName, int pipe) {
    alarm(60);                                                     // a hang guard only
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // a window may go while it is asked about
    ::Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        std::_Exit(20);
    }
    Window box = 0;
    while ((box = FindTheBox(display)) == 0) {
        usleep(1000);
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, box, &attributes);
    const BoxGeometry geometry{attributes.x, attributes.y, attributes.width, attributes.height};
    if (write(pipe, &geometry, sizeof geometry) != sizeof geometry) {
        std::_Exit(21);
    }
    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.display = display;
    key.xkey.window = box;
    key.xkey.root = DefaultRootWindow(display);
    key.xkey.same_screen = True;
    key.xkey.keycode = XKeysymToKeycode(display, XK_Return);
    XSendEvent(display, box, True, KeyPressMask, &key);
    key.xkey.type = KeyRelease;
    XSendEvent(display, box, True, KeyReleaseMask, &key);
    XSync(display, False);
    XCloseDisplay(display);
    std::_Exit(0);
}

// Shows the box on a 640 x 480 screen of its own, without a window manager, while another client measures
// and answers it. Ends with 0 when the box stood whole on the screen (its button at its foot on it too) with
// room below for the 40 pixels a window manager's title bar moves it down by (openbox and i3 do), and was
// answered OK; 10 when no box came, 11 when it stood off the screen.
[[noreturn]] void ShowTheBoxOnASmallScreen(const std::string& text) {
    // The hang guard ends the server and the other client too: either would hold the death test's standard
    // error open, and the test would wait on it for good.
    static testenv::VirtualXServer server;
    static pid_t other = -1;
    std::signal(SIGALRM, [](int) {
        kill(server.pid, SIGKILL);
        kill(other, SIGKILL);
        std::_Exit(40);
    });
    alarm(120);
    if (!server.Start()) {
        std::_Exit(30);
    }
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("PATH", testenv::MakeZenityFolder(testenv::Zenity::Missing).c_str(), 1);
    int ends[2] = {-1, -1};
    if (pipe(ends) != 0) {
        std::_Exit(31);
    }
    std::fflush(nullptr);
    other = fork();
    if (other == 0) {
        close(ends[0]);
        MeasureAndAnswerTheBox(server.display, ends[1]);
    }
    close(ends[1]);
    const int answer = platform::ShowMessageBox(kScreenBoxCaption, text.c_str());
    kill(other, SIGKILL);  // it has ended, unless the box never came
    waitpid(other, nullptr, 0);
    BoxGeometry box;
    const bool shown = read(ends[0], &box, sizeof box) == sizeof box;
    server.End();
    if (!shown) {
        std::fputs("no box came\n", stderr);
        std::_Exit(10);
    }
    std::fprintf(stderr, "the box: %d x %d at (%d, %d)\n", box.width, box.height, box.x, box.y);
    constexpr int kTitleBar = 40;
    const bool onScreen = box.x >= 0 && box.y >= 0 && box.x + box.width <= 640 && box.y + kTitleBar + box.height <= 480;
    std::_Exit(!onScreen ? 11 : answer == platform::ResultOk ? 0 : 12);
}

bool HasVirtualXServer() { return std::system("command -v Xvfb > /dev/null 2>&1") == 0; }

// The wrapper's box for a TMPDIR it could not use, as it words it.
std::string FolderBox(const std::string& folder) {
    return "Couldn't copy out the exe file.\n\nNo private folder could be made in " + folder +
           " (No such file or directory).\n\nPlease set TMPDIR to another folder that can run programs, then start "
           "this file again. If the problem persists then please contact Quillon Entertainment for assistance (see "
           "https://www.quillonarcade.example/support for contact details).";
}

// A folder's path of about the bytes given, in folders of up to 60 bytes beyond ASCII here and there.
std::string LongPath(size_t bytes) {
    std::string path =
        "/home/player/T\xC3\xA9l\xC3\xA9"
        "chargements";
    for (int folder = 0; path.size() < bytes; ++folder) {
        path += "/r\xC3\xA9pertoire-" + std::to_string(folder) + "-" + std::string(40, 'a' + folder % 26);
    }
    return path.substr(0, bytes);
}

// However long its path or many its lines, a box stands whole on the screen with its button, and standard
// error has the whole text, the path as the file system names it.
TEST(MessageBoxScreenTest, ABoxStandsWholeOnTheScreenWithItsButton) {
    if (!HasVirtualXServer()) {
        GTEST_SKIP() << "needs Xvfb";
    }
    std::string lines;
    for (int i = 1; i <= 40; ++i) {
        lines += "Line " + std::to_string(i) + " of a long report\r\n";
    }
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a 300-byte folder", FolderBox(LongPath(300))},
        {"a 4085-byte folder", FolderBox(LongPath(4085))},
        {"40 lines", lines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(ShowTheBoxOnASmallScreen(c.text), ::testing::ExitedWithCode(0), ::testing::HasSubstr(c.text));
    }
}

#endif

}  // namespace
