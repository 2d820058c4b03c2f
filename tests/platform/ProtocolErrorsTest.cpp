// X protocol errors: noted by the game's handler, weighed at the pump, never the end of the process
// through Xlib's own handler.
#include "platform/ProtocolErrors.h"

#include "platform/LostDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/BackgroundWriter.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignals.h"
#include "tests/support/HeldWriter.h"
#include "tests/support/StandInZenity.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualXServer.h"

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define CAROMBLE_TEST_X11 1
#endif

namespace {

using platform::ProtocolError;
using platform::ProtocolErrorMeaning;

constexpr unsigned long kGame = 0x200008;
constexpr unsigned long kOther = 0x3a00004;

TEST(ProtocolErrorsTest, AnErrorIsWeighedByItsKindAndTheWindowItNames) {
    struct Case {
        const char* name;
        ProtocolError error;
        unsigned long gameWindow;
        unsigned long deadWindow;
        ProtocolErrorMeaning meaning;
    };
    const Case cases[] = {
        {"BadWindow on another window", {3, 25, 0, kOther}, kGame, 0, ProtocolErrorMeaning::OtherWindowGone},
        {"BadDrawable on another window", {9, 14, 0, kOther}, kGame, 0, ProtocolErrorMeaning::OtherWindowGone},
        {"BadWindow without a game window", {3, 25, 0, kGame}, 0, 0, ProtocolErrorMeaning::OtherWindowGone},
        {"BadWindow on the game's window", {3, 131, 55, kGame}, kGame, 0, ProtocolErrorMeaning::GameWindowGone},
        {"BadDrawable on the game's window", {9, 130, 3, kGame}, kGame, 0, ProtocolErrorMeaning::GameWindowGone},
        {"BadWindow on the dead window", {3, 4, 0, kGame}, kGame, kGame, ProtocolErrorMeaning::OnDeadWindow},
        {"BadMatch on the dead window", {8, 42, 0, kGame}, kGame, kGame, ProtocolErrorMeaning::OnDeadWindow},
        {"BadWindow on another window after", {3, 25, 0, kOther}, kGame, kGame, ProtocolErrorMeaning::OtherWindowGone},
        {"BadMatch on the game's window", {8, 42, 0, kGame}, kGame, 0, ProtocolErrorMeaning::Fatal},
        {"BadAtom", {5, 17, 0, 0x7ffffff}, kGame, 0, ProtocolErrorMeaning::Fatal},
        {"BadAlloc after the window died", {11, 53, 0, kOther}, kGame, kGame, ProtocolErrorMeaning::Fatal},
        {"an extension's error", {170, 152, 2, kGame}, kGame, 0, ProtocolErrorMeaning::Fatal},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::WeighProtocolError(c.error, c.gameWindow, c.deadWindow), c.meaning) << c.name;
    }
}

TEST(ProtocolErrorsTest, TheDescriptionNamesCoreErrorsAndNumbersTheRest) {
    EXPECT_EQ(platform::DescribeProtocolError({3, 131, 55, 0x20000b}), "BadWindow, request 131.55, resource 0x20000b");
    EXPECT_EQ(platform::DescribeProtocolError({1, 200, 0, 0}), "BadRequest, request 200.0, resource 0x0");
    EXPECT_EQ(platform::DescribeProtocolError({17, 1, 0, 1}), "BadImplementation, request 1.0, resource 0x1");
    EXPECT_EQ(platform::DescribeProtocolError({0, 1, 0, 1}), "error 0, request 1.0, resource 0x1");
    EXPECT_EQ(platform::DescribeProtocolError({18, 1, 0, 1}), "error 18, request 1.0, resource 0x1");
    EXPECT_EQ(platform::DescribeProtocolError({255, 255, 255, ~0UL}),
              "error 255, request 255.255, resource 0x" + std::string(sizeof(unsigned long) * 2, 'f'));
}

#ifdef CAROMBLE_TEST_X11

struct ChildEnd {
    int code = -1;
    std::string errors;  // its standard error
};

// Runs the body in a forked child, its standard error in a file, and waits for its end (the body's
// number, or whatever ended it first). The server stays the parent's.
ChildEnd RunForked(const std::function<int()>& body) {
    const std::string errorPath = (testenv::TestFolder() / "forked-errors.txt").string();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);  // a hang guard only
        const int file = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || dup2(file, 2) < 0) {
            _exit(90);
        }
        const int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    ChildEnd end;
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        end.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
        end.errors = testenv::ReadFile(errorPath);
    }
    return end;
}

// The first error of a request of ours reaches the handler once the server's answer is read.
void Provoke(::Display* display, const std::function<void()>& request) {
    request();
    XSync(display, False);
}

// The game's connection, its errors noted, with a window of its own that the last pump was told is the
// game's, and a second client's connection. Null connections when one does not open.
struct GameAndOther {
    ::Display* game = nullptr;
    ::Display* other = nullptr;
    Window window = 0;
};

GameAndOther ConnectGameAndOther(const std::string& displayName) {
    platform::NoteProtocolErrors();
    GameAndOther clients{XOpenDisplay(displayName.c_str()), XOpenDisplay(displayName.c_str())};
    if (clients.game != nullptr && clients.other != nullptr) {
        clients.window = XCreateSimpleWindow(clients.game, DefaultRootWindow(clients.game), 0, 0, 64, 64, 0, 0, 0);
        XSync(clients.game, False);
        (void)platform::TakeProtocolErrors(clients.window);
    }
    return clients;
}

// A window of the child's own connection, the game's in the test, destroyed by a second client as
// `xdotool windowclose` does; a window id nobody holds; and requests on both from the first
// connection: the game's is a close, said nowhere, once; the other is said once and the process goes
// on.
int MeetWindowsGone(const std::string& displayName) {
    platform::NoteProtocolErrors();
    ::Display* game = XOpenDisplay(displayName.c_str());
    ::Display* other = XOpenDisplay(displayName.c_str());
    if (game == nullptr || other == nullptr) {
        return 10;
    }
    const Window window = XCreateSimpleWindow(game, DefaultRootWindow(game), 0, 0, 64, 64, 0, 0, 0);
    XMapWindow(game, window);
    XSync(game, False);
    const Window nobodys = window + 0x1000;
    Provoke(game, [&] { XMapWindow(game, nobodys); });
    if (platform::TakeProtocolErrors(window)) {
        return 11;  // another window's error is no close
    }
    Provoke(other, [&] { XDestroyWindow(other, window); });
    Provoke(game, [&] {
        XMapWindow(game, window);
        XClearWindow(game, window);
        XMapWindow(game, nobodys);
    });
    if (!platform::TakeProtocolErrors(window)) {
        return 12;  // the game's window destroyed: a close
    }
    Provoke(game, [&] {
        XUnmapWindow(game, window);
        XDestroyWindow(game, window);
    });
    if (platform::TakeProtocolErrors(window)) {
        return 13;  // one close only
    }
    XCloseDisplay(other);
    XCloseDisplay(game);
    return 0;
}

// More windows' errors than the list keeps, then the game's window's, between two pumps: the game's
// window is not left out, and its destruction is a close.
int MeetTheGamesWindowGoneAfterMany(const std::string& displayName, int manyWindowsFirst) {
    // Plain names, not structured bindings: the lambdas below capture them, which clang refuses for bindings.
    const GameAndOther clients = ConnectGameAndOther(displayName);
    ::Display* const game = clients.game;
    ::Display* const other = clients.other;
    const Window window = clients.window;
    if (window == 0) {
        return 10;
    }
    Provoke(other, [&] { XDestroyWindow(other, window); });
    Provoke(game, [&] {
        for (int gone = 0; gone < manyWindowsFirst; ++gone) {
            XMapWindow(game, 0x3f00000 + gone);
        }
        XMapWindow(game, window);
    });
    if (!platform::TakeProtocolErrors(window)) {
        return 12;  // the game's window destroyed: a close
    }
    XCloseDisplay(other);
    XCloseDisplay(game);
    return 0;
}

// As SDL asks for a window's parent (its reply unread when the window is gone).
void AskForTheParent(::Display* display, Window window) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &up, &children, &count) != 0) {
        XFree(children);
    }
}

// SDL, taking an event of its full screen window, asks the window's parent and its attributes and
// translates coordinates from the parent without looking whether the question was refused: with the
// window gone, the translation names whatever the unfilled parent held. That is the gone window's error,
// said nowhere; a translation refused on its own is another window's.
int MeetATranslationFromAnUnfilledParent(const std::string& displayName) {
    // Plain names, not structured bindings: the lambdas below capture them, which clang refuses for bindings.
    const GameAndOther clients = ConnectGameAndOther(displayName);
    ::Display* const game = clients.game;
    ::Display* const other = clients.other;
    const Window window = clients.window;
    if (window == 0) {
        return 10;
    }
    const Window root = DefaultRootWindow(game);
    Provoke(other, [&] { XDestroyWindow(other, window); });
    const Window unfilled = window + 0x1000;
    Window child = 0;
    int x = 0;
    int y = 0;
    Provoke(game, [&] {
        AskForTheParent(game, window);
        XWindowAttributes attributes;
        (void)XGetWindowAttributes(game, window, &attributes);
        XTranslateCoordinates(game, unfilled, root, 0, 0, &x, &y, &child);
    });
    if (!platform::TakeProtocolErrors(window)) {
        return 12;  // the game's window destroyed: a close
    }
    Provoke(game, [&] { XTranslateCoordinates(game, unfilled + 1, root, 0, 0, &x, &y, &child); });
    if (platform::TakeProtocolErrors(window)) {
        return 13;
    }
    XCloseDisplay(other);
    XCloseDisplay(game);
    std::fprintf(stderr, "unfilled 0x%lx\n", unfilled);
    return 0;
}

// The same translation after `requestsBetween` other requests since the question for the gone window's
// parent, and after another window's error when asked: SDL's own asks follow the question closely, and
// another window's error means the translation is not theirs. Each refused window is said, but for the
// gone window's; the child then names the windows it used.
int MeetATranslationLongAfterTheQuestion(const std::string& displayName, int requestsBetween,
                                         bool anotherWindowsErrorBetween) {
    // Plain names, not structured bindings: the lambdas below capture them, which clang refuses for bindings.
    const GameAndOther clients = ConnectGameAndOther(displayName);
    ::Display* const game = clients.game;
    ::Display* const other = clients.other;
    const Window window = clients.window;
    if (window == 0) {
        return 10;
    }
    const Window root = DefaultRootWindow(game);
    Provoke(other, [&] { XDestroyWindow(other, window); });
    const Window unfilled = window + 0x1000;
    const Window nobodys = window + 0x2000;
    Provoke(game, [&] {
        AskForTheParent(game, window);
        for (int request = 0; request < requestsBetween; ++request) {
            XNoOp(game);
        }
        if (anotherWindowsErrorBetween) {
            XMapWindow(game, nobodys);
        }
        Window child = 0;
        int x = 0;
        int y = 0;
        XTranslateCoordinates(game, unfilled, root, 0, 0, &x, &y, &child);
    });
    if (!platform::TakeProtocolErrors(window)) {
        return 12;  // the game's window destroyed: a close
    }
    XCloseDisplay(other);
    XCloseDisplay(game);
    std::fprintf(stderr, "unfilled 0x%lx nobodys 0x%lx\n", unfilled, nobodys);
    return 0;
}

// Any other error: the process ends as on a lost display, with a line naming it.
int MeetAnotherError(const std::string& displayName, int manyWindowsFirst) {
    platform::NoteProtocolErrors();
    ::Display* game = XOpenDisplay(displayName.c_str());
    if (game == nullptr) {
        return 10;
    }
    // Between two pumps, more windows' errors than the list keeps may come first.
    Provoke(game, [&] {
        for (int window = 0; window < manyWindowsFirst; ++window) {
            XMapWindow(game, 0x3f00000 + window);
        }
    });
    char* name = nullptr;
    Provoke(game, [&] { name = XGetAtomName(game, 0x7ffffff); });
    if (name != nullptr) {
        return 11;
    }
    (void)platform::TakeProtocolErrors(0);
    return 12;  // not reached: the error ends the process
}

// The caller of the refused request goes on with its failed result and crashes before the pump: the
// process ends with the error's line all the same.
int CrashAfterAnotherError(const std::string& displayName) {
    platform::NoteProtocolErrors();
    ::Display* game = XOpenDisplay(displayName.c_str());
    if (game == nullptr) {
        return 10;
    }
    platform::EndCrashesAfterLostConnection(ConnectionNumber(game));
    Provoke(game, [&] { XFree(XGetAtomName(game, 0x7fffffe)); });
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
    return 11;  // not reached
}

// The body run forked on a virtual X server of its own; nothing without Xvfb.
std::optional<ChildEnd> RunForkedOnAServer(const std::function<int(const std::string& display)>& body) {
    testenv::VirtualXServer server;
    if (!server.Start()) {
        return std::nullopt;
    }
    const ChildEnd end = RunForked([&] { return body(server.display); });
    server.End();
    return end;
}

TEST(ProtocolErrorsTest, AWindowGoneIsACloseWhenItIsTheGamesAndOneLineWhenNot) {
    testenv::VirtualXServer server;
    if (!server.Start()) {
        GTEST_SKIP() << "needs Xvfb";
    }
    const ChildEnd end = RunForked([&] { return MeetWindowsGone(server.display); });
    server.End();
    EXPECT_EQ(end.code, 0) << end.errors;
    // One line, for the window nobody holds, though two of its requests were refused.
    EXPECT_TRUE(
        end.errors.starts_with("The X server refused a request on a window that is not the game's (BadWindow, "
                               "request 8.0, resource 0x"))
        << end.errors;
    EXPECT_TRUE(end.errors.ends_with("): the game goes on.\n")) << end.errors;
    EXPECT_EQ(end.errors.find('\n') + 1, end.errors.size()) << end.errors;
}

TEST(ProtocolErrorsTest, TheGamesWindowGoneIsACloseHoweverManyOtherWindowsErrorsComeFirst) {
    for (const int windowsFirst : {0, 100, 300}) {
        SCOPED_TRACE(std::to_string(windowsFirst) + " windows' errors first");
        const std::optional<ChildEnd> end = RunForkedOnAServer(
            [&](const std::string& display) { return MeetTheGamesWindowGoneAfterMany(display, windowsFirst); });
        if (!end) {
            GTEST_SKIP() << "needs Xvfb";
        }
        EXPECT_EQ(end->code, 0) << end->errors;
        // A line for each other window said, none for the game's.
        const auto lines = std::count(end->errors.begin(), end->errors.end(), '\n');
        EXPECT_LE(lines, windowsFirst) << end->errors;
        EXPECT_EQ(end->errors.find("resource 0x3f00000)") != std::string::npos, windowsFirst > 0) << end->errors;
    }
}

TEST(ProtocolErrorsTest, ATranslationFromTheGoneWindowsUnfilledParentIsSaidNowhere) {
    const std::optional<ChildEnd> forked = RunForkedOnAServer(&MeetATranslationFromAnUnfilledParent);
    if (!forked) {
        GTEST_SKIP() << "needs Xvfb";
    }
    const ChildEnd& end = *forked;
    ASSERT_EQ(end.code, 0) << end.errors;
    // Only the translation refused on its own is said; then the child names the unfilled parent.
    const size_t named = end.errors.rfind("unfilled 0x");
    ASSERT_NE(named, std::string::npos) << end.errors;
    const unsigned long unfilled = std::stoul(end.errors.substr(named + 9), nullptr, 16);
    char line[160];
    std::snprintf(line, sizeof line,
                  "The X server refused a request on a window that is not the game's (BadWindow, request 40.0, "
                  "resource 0x%lx): the game goes on.\n",
                  unfilled + 1);
    EXPECT_EQ(end.errors.substr(0, named), line);
}

// The translation is the gone window's only while it follows the question for its parent closely (eight
// requests at most, as SDL's own asks do) and no other window's error came between; otherwise it is said
// as its own window's.
TEST(ProtocolErrorsTest, ATranslationIsTheGoneWindowsOnlyCloseAfterTheQuestionForItsParent) {
    const struct {
        const char* what;
        int requestsBetween;
        bool anotherWindowsErrorBetween;
        bool theGoneWindows;
    } cases[] = {
        {"the eighth request after the question", 7, false, true},
        {"the ninth request after the question", 8, false, false},
        {"another window's error between", 0, true, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const std::optional<ChildEnd> forked = RunForkedOnAServer([&](const std::string& display) {
            return MeetATranslationLongAfterTheQuestion(display, each.requestsBetween, each.anotherWindowsErrorBetween);
        });
        if (!forked) {
            GTEST_SKIP() << "needs Xvfb";
        }
        const ChildEnd& end = *forked;
        ASSERT_EQ(end.code, 0) << end.errors;
        const size_t named = end.errors.rfind("unfilled 0x");
        ASSERT_NE(named, std::string::npos) << end.errors;
        const unsigned long unfilled = std::stoul(end.errors.substr(named + 9), nullptr, 16);
        const unsigned long nobodys =
            std::stoul(end.errors.substr(end.errors.find("nobodys 0x", named) + 8), nullptr, 16);
        std::string lines;
        char line[160];
        if (each.anotherWindowsErrorBetween) {
            std::snprintf(line, sizeof line,
                          "The X server refused a request on a window that is not the game's (BadWindow, request "
                          "8.0, resource 0x%lx): the game goes on.\n",
                          nobodys);
            lines += line;
        }
        if (!each.theGoneWindows) {
            std::snprintf(line, sizeof line,
                          "The X server refused a request on a window that is not the game's (BadWindow, request "
                          "40.0, resource 0x%lx): the game goes on.\n",
                          unfilled);
            lines += line;
        }
        EXPECT_EQ(end.errors.substr(0, named), lines);
    }
}

TEST(ProtocolErrorsTest, AnyOtherErrorEndsTheProcessWithOneAndItsName) {
    testenv::VirtualXServer server;
    if (!server.Start()) {
        GTEST_SKIP() << "needs Xvfb";
    }
    const std::string line =
        "The X server refused a request (BadAtom, request 17.0, resource 0x7ffffff): the game ends.\n";
    for (const int windowsFirst : {0, 100}) {
        SCOPED_TRACE(std::to_string(windowsFirst) + " windows' errors first");
        const ChildEnd end = RunForked([&] { return MeetAnotherError(server.display, windowsFirst); });
        EXPECT_EQ(end.code, 1) << end.errors;
        EXPECT_TRUE(end.errors.ends_with(line)) << end.errors;
        // A line for each window said, and one for the error that ends the process.
        const auto lines = std::count(end.errors.begin(), end.errors.end(), '\n');
        EXPECT_TRUE(lines > 1 ? windowsFirst > 0 && lines <= windowsFirst + 1 : lines == 1) << end.errors;
    }
    server.End();
}

TEST(ProtocolErrorsTest, ACrashBeforeThePumpTookAnotherErrorEndsWithItsLine) {
    testenv::VirtualXServer server;
    if (!server.Start()) {
        GTEST_SKIP() << "needs Xvfb";
    }
    const ChildEnd end = RunForked([&] { return CrashAfterAnotherError(server.display); });
    server.End();
    EXPECT_EQ(end.code, 1) << end.errors;
    EXPECT_EQ(end.errors,
              "The X server refused a request (BadAtom, request 17.0, resource 0x7fffffe): the game ends.\n");
}

// The process's main thread, waiting for the saves queued, lets the writer go: the end waits for them.
void LetTheWriterGoOnceTheMainThreadWaitsForIt() {
    const pid_t main = static_cast<pid_t>(syscall(SYS_gettid));
    std::thread([main] {
        while (!testenv::WaitsOnALock(main)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        testenv::LetTheWriterGo();
    }).detach();
}

// The X server of a death test: its child runs the test again from its start and takes its parent's,
// named in the environment, rather than starting one of its own (the parent ends it). A forked child would
// have no writer's thread, which a fork does not copy.
constexpr char kParentServer[] = "CAROMBLE_TEST_PARENT_X_SERVER";

struct DeathTestServer {
    testenv::VirtualXServer server;
    bool inherited = false;

    bool Start() {
        if (const char* parent = std::getenv(kParentServer); parent != nullptr) {
            const std::string named = parent;
            server.display = named.substr(0, named.find(' '));
            server.pid = static_cast<pid_t>(std::stol(named.substr(named.find(' ') + 1)));
            inherited = true;
            return true;
        }
        if (!server.Start()) {
            return false;
        }
        setenv(kParentServer, (server.display + " " + std::to_string(server.pid)).c_str(), 1);
        return true;
    }
    ~DeathTestServer() {
        if (!inherited) {
            unsetenv(kParentServer);
            server.End();
        }
    }
    DeathTestServer() = default;
    DeathTestServer(const DeathTestServer&) = delete;
    DeathTestServer& operator=(const DeathTestServer&) = delete;
};

// A save queued behind the writer (held between two saves until the end waits for it) when an error that
// ends the game comes, or when the display is lost (its server ended): the save lands before the end.
[[noreturn]] void EndWithASaveQueued(const testenv::VirtualXServer& server, bool lost, const std::string& queued) {
    alarm(60);  // a hang guard only
    if (lost) {
        platform::IgnoreBrokenPipes();  // as the game does: a write to the lost server fails
        platform::EndCleanlyOnLostDisplay();
    } else {
        platform::NoteProtocolErrors();
    }
    ::Display* game = XOpenDisplay(server.display.c_str());
    if (game == nullptr) {
        std::_Exit(10);
    }
    testenv::HoldTheWriterBetweenSaves(testenv::TestFolder() / "First.dat");
    platform::SaveFileInBackground(queued, "the player's save");
    LetTheWriterGoOnceTheMainThreadWaitsForIt();
    if (lost) {
        kill(server.pid, SIGTERM);  // it removes its socket as it goes
        for (;;) {
            XSync(game, False);  // Xlib's handler of a lost connection takes the end
        }
    }
    Provoke(game, [&] { XFree(XGetAtomName(game, 0x7fffffd)); });
    (void)platform::TakeProtocolErrors(0);
    std::_Exit(12);  // not reached: the error ends the process
}

TEST(ProtocolErrorsTest, AnErrorThatEndsTheGameOrALostDisplayLandsTheQueuedSavesFirst) {
    const struct {
        const char* what;
        bool lost;
        const char* line;
    } cases[] = {
        {"an error that ends the game", false,
         "The X server refused a request \\(BadAtom, request 17\\.0, resource 0x7fffffd\\): the game ends\\.\n$"},
        {"the display lost", true, "The X display is lost: the game ends\\.\n$"},
    };
    const std::string queued = (testenv::TestFolder() / "Queued.dat").string();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        DeathTestServer server;
        if (!server.Start()) {
            GTEST_SKIP() << "needs Xvfb";
        }
        testenv::WriteFile("Queued.dat", "before");
        EXPECT_EXIT(EndWithASaveQueued(server.server, each.lost, queued), ::testing::ExitedWithCode(1), each.line);
        EXPECT_EQ(testenv::ReadFile(queued), "the player's save");
    }
}

constexpr char kBoxCaption[] = "A Box Under Test";

// A window that shows, a child of the root named `name`; 0 while there is none.
Window FindShownWindowNamed(::Display* display, const char* name) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        // The name in whatever encoding: an ASCII one is the same bytes in each.
        XTextProperty named{};
        XWindowAttributes attributes{};
        if (XGetWMName(display, children[i], &named) != 0 && named.value != nullptr &&
            std::string(reinterpret_cast<const char*>(named.value), named.nitems) == name &&
            XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable) {
            found = children[i];
        }
        XFree(named.value);
    }
    XFree(children);
    return found;
}

// Once the box's window is destroyed, the box's process ends at its next request and a zenity's box shows
// at once; once that is answered, the box's wait returns at once. Each step has this long: a hang guard
// only, which fails a box that goes on within seconds.
constexpr std::chrono::seconds kBoxStepLimit{10};

// The process that shows the box. Each process it forks (the client below, the box's own, a zenity) is
// ended with it: none outlives it holding the death test's pipes open.
std::atomic<pid_t> g_boxShower{0};

void EndWithTheBoxShower() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_boxShower.load()) {
        std::_Exit(22);  // it had ended before the line above
    }
}

// Ends the process that shows the box, saying which step took longer than its limit: it ends the rest
// with it.
[[noreturn]] void EndTheBoxShower(const std::string& step) {
    const std::string line = step + " took more than " + std::to_string(kBoxStepLimit.count()) + " s\n";
    (void)!write(2, line.data(), line.size());
    kill(getppid(), SIGKILL);
    std::_Exit(21);
}

// Another client: once the box shows, it destroys the box's window (and notes it in `destroyed`); the
// waiting zenity's box it answers with Cancel. The process that shows the box ends it once the box has
// ended; a box that does not end is ended by it.
[[noreturn]] void DestroyTheBoxsWindow(const std::string& displayName, const std::filesystem::path& zenity,
                                       bool answerZenity, std::atomic<bool>* destroyed) {
    // A window among the root's children may go while it is asked about.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    ::Display* other = XOpenDisplay(displayName.c_str());
    if (other == nullptr) {
        std::_Exit(20);
    }
    Window box = 0;
    while ((box = FindShownWindowNamed(other, kBoxCaption)) == 0) {
        usleep(1000);
    }
    XDestroyWindow(other, box);
    XSync(other, False);
    XCloseDisplay(other);
    destroyed->store(true);
    if (answerZenity && !testenv::AnswerZenity(zenity, "Cancel", kBoxStepLimit)) {
        EndTheBoxShower("zenity's box after the window's destruction");
    }
    std::this_thread::sleep_for(kBoxStepLimit);
    EndTheBoxShower(answerZenity ? "the box's end after zenity's answer"
                                 : "the box's end after its window's destruction");
}

// The number of threads of this process.
int CountThreads() {
    const std::string status = testenv::ReadFile("/proc/self/status");
    const size_t at = status.find("Threads:");
    return at == std::string::npos ? 0 : std::atoi(status.c_str() + at + 8);
}

// The game shows a box (the video system's own, in a process it forks); once it shows, another client
// destroys the box's window, and the box's next request on it fails: the box's process ends at that
// error and its wait returns. A box that went on would wait for good on a window that is gone. The box
// is forked from a process with no other thread, as the game's boxes are as far as X and the heap go
// (its other threads make no X requests, and the C library's fork takes its heap's locks along). The
// process exits with the box's answer, 50 when the window was not destroyed.
[[noreturn]] void DestroyTheWindowOfABox(const std::string& displayName, testenv::Zenity zenity) {
    alarm(60);  // the hang guard of a box that never shows
    setenv("DISPLAY", displayName.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const std::filesystem::path folder = testenv::MakeZenityFolder(zenity);
    setenv("PATH", folder.c_str(), 1);
    platform::NoteProtocolErrors();
    if (CountThreads() != 1) {
        std::_Exit(51);
    }
    g_boxShower.store(getpid());
    pthread_atfork(nullptr, nullptr, &EndWithTheBoxShower);
    // Shared with the client, which notes in it that it destroyed the window.
    void* shared = mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::_Exit(52);
    }
    auto* destroyed = new (shared) std::atomic<bool>(false);
    std::fflush(nullptr);
    const pid_t other = fork();
    if (other == 0) {
        DestroyTheBoxsWindow(displayName, folder, zenity == testenv::Zenity::Waits, destroyed);
    }
    if (other < 0) {
        std::_Exit(51);
    }
    const int answer =
        platform::ShowMessageBox(kBoxCaption, "Its window is destroyed by another client.", platform::BoxOkCancel);
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    std::_Exit(destroyed->load() ? answer : 50);
}

// After the box's process ended, the video system shows the box, which has no parent window, through
// zenity where there is one: where zenity shows it, the player answers it there; where zenity cannot show
// it, the box's text goes to standard error and closing the box is the answer; where there is none, the
// text goes there too and the answer is the one where no box can come (OK).
TEST(ProtocolErrorsTest, ABoxsProcessEndsAtItsFirstError) {
    constexpr char kBoxLine[] = "The X server refused a request of a box: the box ends\\.\n";
    constexpr char kTextLine[] = "A Box Under Test: Its window is destroyed by another client\\.\n";
    const struct {
        testenv::Zenity zenity;
        int answer;
        std::string errors;  // standard error, whole
    } cases[] = {
        {testenv::Zenity::Missing, platform::ResultOk, std::string("^") + kBoxLine + kTextLine + "$"},
        {testenv::Zenity::CannotOpenDisplay, platform::ResultCancel,
         std::string("^") + kBoxLine + "\\(zenity:[0-9]+\\): Gtk-WARNING \\*\\*: cannot open display: :[0-9]+\n" +
             kTextLine + "$"},
        {testenv::Zenity::Waits, platform::ResultCancel, std::string("^") + kBoxLine + "$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testenv::ZenityName(c.zenity));
        DeathTestServer server;
        if (!server.Start()) {
            GTEST_SKIP() << "needs Xvfb";
        }
        EXPECT_EXIT(DestroyTheWindowOfABox(server.server.display, c.zenity), ::testing::ExitedWithCode(c.answer),
                    c.errors);
        if (c.zenity == testenv::Zenity::Waits) {
            const std::string shown = testenv::ZenityShown(testenv::TestFolder() / "zenity");
            EXPECT_NE(shown.find("--title\nA Box Under Test\n"), std::string::npos) << shown;
            EXPECT_NE(shown.find("--text\nIts window is destroyed by another client.\n"), std::string::npos) << shown;
        }
    }
}

#endif

}  // namespace
