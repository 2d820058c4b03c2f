// The message pump's translation of window messages into keyboard and mouse state, and the entry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include "engine/app/Application.h"
#include "engine/app/GameWindow.h"
#include "engine/app/ShellHooks.h"
#include "engine/core/CommandLine.h"
#include "engine/core/MessagePump.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/input/PlayerControls.h"
#include "platform/BackgroundWriter.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/EndRequestWatch.h"
#include "platform/Keys.h"
#include "platform/Process.h"
#include "platform/SdlWindow.h"
#include "platform/TerminationSignals.h"
#include "platform/TestSwitches.h"
#include "platform/Window.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::Message;
using platform::MessageType;

Message Key(MessageType type, uint32_t code, uint32_t virtualKey) {
    Message m;
    m.type = type;
    m.keyCode = code;
    m.virtualKey = virtualKey;
    return m;
}

Message Char(uint32_t c) {
    Message m;
    m.type = MessageType::Char;
    m.character = c;
    return m;
}

Message Mouse(MessageType type, platform::MouseButton button) {
    Message m;
    m.type = type;
    m.button = button;
    return m;
}

class PumpTest : public ::testing::Test {
protected:
    void SetUp() override { SetGameWindowState(true, false); }
    static void Pump(std::initializer_list<Message> messages) {
        for (const Message& m : messages) {
            platform::PostMessage(m);
        }
        PumpMessages();
    }
};

TEST_F(PumpTest, TabTypesACodeOnlyWithControl) {
    CKeyboardState& keyboard = CKeyboardState::Get();
    Pump({Key(MessageType::KeyDown, 15, platform::vk::Tab)});
    EXPECT_TRUE(keyboard.IsKeyDown(15));
    EXPECT_EQ(keyboard.GetTypedChar(), 0u);

    Pump({Key(MessageType::KeyDown, 29, platform::vk::Control), Key(MessageType::KeyDown, 15, platform::vk::Tab)});
    EXPECT_EQ(keyboard.GetTypedChar(), 9u);
}

TEST_F(PumpTest, ControlDigitTypesTheDigitAndPlainDigitOnlyItsCharacter) {
    CKeyboardState& keyboard = CKeyboardState::Get();
    Pump({Key(MessageType::KeyDown, 6, 0x35), Char('5')});
    EXPECT_EQ(keyboard.GetTypedChar(), uint32_t('5'));
    EXPECT_EQ(keyboard.GetTypedChar(), 0u);

    Pump({Key(MessageType::KeyDown, 285, platform::vk::Control), Key(MessageType::KeyDown, 6, 0x35)});
    EXPECT_EQ(keyboard.GetTypedChar(), 0x35u);
}

int g_sequenceCalls = 0;

TEST_F(PumpTest, TypedSequencesAndPlayerControlsSeeThePumpedInput) {
    g_sequenceCalls = 0;
    CKeySequenceList::Add("IDKFQ", [] { ++g_sequenceCalls; });
    Pump({Char('i'), Char('d'), Char('K'), Char('f'), Char('q')});
    EXPECT_EQ(g_sequenceCalls, 1);
    CKeySequenceList::RemoveAll();

    CPlayerControls controls(true, 0, -1, 1);
    controls.DefineAction(0, "General", "Shoot", CPlayerControls::kOnce, 0, 0, 0);
    controls.SetBinding(0, 57, 0, 0, platform::MouseButton::Right);
    Pump({Key(MessageType::KeyDown, 57, platform::vk::Space), Key(MessageType::KeyUp, 57, platform::vk::Space)});
    controls.Update(false);
    EXPECT_TRUE(controls.GetCurrentActions().IsSet(0));
    controls.Update(false);
    EXPECT_FALSE(controls.GetCurrentActions().IsSet(0));
    // A press is accepted only after the tick of the one before.
    platform::SleepMilliseconds(2);
    Pump({Mouse(MessageType::ButtonDown, platform::MouseButton::Right)});
    controls.Update(false);
    EXPECT_TRUE(controls.GetCurrentActions().IsSet(0));
    Pump({Mouse(MessageType::ButtonUp, platform::MouseButton::Right)});
    CKeyboardState::Get().ClearAll(true);
}

TEST_F(PumpTest, KeyUpKeepsThePressUntilTaken) {
    CKeyboardState& keyboard = CKeyboardState::Get();
    Pump({Key(MessageType::SysKeyDown, 0x138, platform::vk::Menu),
          Key(MessageType::SysKeyUp, 0x138, platform::vk::Menu)});
    EXPECT_FALSE(keyboard.IsKeyDown(0x138));
    EXPECT_EQ(keyboard.TakePressedKey(), 0x138u);
    EXPECT_EQ(keyboard.TakePressedKey(), 0u);
}

TEST_F(PumpTest, TypedCodesOfNavigationAndFunctionKeys) {
    struct Case {
        uint32_t virtualKey;
        uint32_t code;
    };
    const Case cases[] = {
        {platform::vk::Prior, 7},   {platform::vk::Next, 15},   {platform::vk::End, 14},   {platform::vk::Home, 5},
        {platform::vk::Left, 11},   {platform::vk::Up, 6},      {platform::vk::Right, 12}, {platform::vk::Down, 10},
        {platform::vk::Insert, 16}, {platform::vk::Delete, 17}, {platform::vk::F1, 19},    {platform::vk::F2, 0},
        {platform::vk::F3, 0},      {platform::vk::F4, 20},     {platform::vk::F5, 2},     {platform::vk::F6, 28},
        {platform::vk::F7, 21},     {platform::vk::F8, 23},     {platform::vk::F9, 29},    {platform::vk::F10, 25},
        {platform::vk::F11, 26},    {platform::vk::F12, 30},    {platform::vk::LetterA, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CodeOf(MapKeyToTypedCode(c.virtualKey)), c.code) << c.virtualKey;
    }
}

TEST_F(PumpTest, MouseButtonsDoubleClicksAndWheel) {
    CMouse& mouse = CMouse::Get();
    Message move;
    move.type = MessageType::MouseMove;
    move.x = -3;  // left of the window while captured
    move.y = -4;
    Pump({move, Mouse(MessageType::ButtonDown, platform::MouseButton::Left),
          Mouse(MessageType::ButtonDoubleClick, platform::MouseButton::Right)});
    EXPECT_EQ(mouse.GetX(), 0xFFFD);
    EXPECT_EQ(mouse.GetY(), -4);
    EXPECT_EQ(mouse.GetButtons(), platform::MouseButton::Left | platform::MouseButton::Right);
    EXPECT_EQ(mouse.GetDoubleClicks(), platform::MouseButton::Right);
    Pump({Mouse(MessageType::ButtonUp, platform::MouseButton::Left)});
    EXPECT_EQ(mouse.GetButtons(), platform::MouseButton::Right);

    Message wheel;
    wheel.type = MessageType::MouseWheel;
    wheel.wheelDelta = 120;
    Pump({wheel});
    EXPECT_FLOAT_EQ(mouse.GetWheel(), 1.0f);
    wheel.wheelDelta = -120;
    Pump({wheel, wheel});
    EXPECT_FLOAT_EQ(mouse.GetWheel(), -1.0f);
    // The mouse is the process's: the next test finds it as a start does.
    (void)mouse.TakeDoubleClick(platform::MouseButton::Right);
    mouse.ForgetButtons();
    mouse.ForgetWheel();
}

TEST_F(PumpTest, ContextMenuTypesEighteen) {
    Message m;
    m.type = MessageType::ContextMenu;
    Pump({m});
    EXPECT_EQ(CKeyboardState::Get().GetTypedChar(), 18u);
}

TEST_F(PumpTest, NestedPumpReturnsAtOnce) {
    static int seenWhileNested = -1;
    CKeyboardState::Get().SetFilter(
        [](void*, uint32_t c) {
            if (c == 'a') {
                PumpMessages();  // must not take 'b' out of the queue
                seenWhileNested = static_cast<int>(CKeyboardState::Get().GetTypedCount());
            }
            return false;
        },
        nullptr);
    Pump({Char('a'), Char('b')});
    CKeyboardState::Get().SetFilter(nullptr, nullptr);
    EXPECT_EQ(seenWhileNested, 0);
    EXPECT_EQ(CKeyboardState::Get().GetTypedChar(), uint32_t('a'));
    EXPECT_EQ(CKeyboardState::Get().GetTypedChar(), uint32_t('b'));
}

TEST_F(PumpTest, ActivationFollowsActivateMessages) {
    Message m;
    m.type = MessageType::Activate;
    m.active = false;
    GameWindowProc(m);
    EXPECT_FALSE(IsGameWindowActive());
    m.active = true;
    m.minimised = true;
    GameWindowProc(m);
    EXPECT_TRUE(IsGameWindowActive());
    EXPECT_TRUE(IsGameWindowMinimised());
}

TEST_F(PumpTest, SystemKeysThatWouldOpenTheSystemMenuAreSwallowed) {
    for (uint32_t key : {platform::vk::Menu, platform::vk::Space, platform::vk::F10, platform::vk::LWin}) {
        EXPECT_TRUE(GameWindowProc(Key(MessageType::SysKeyDown, 0, key))) << key;
    }
    EXPECT_FALSE(GameWindowProc(Key(MessageType::SysKeyDown, 62, platform::vk::F4)));
}

class DrawCountingApplication : public CApplication {
public:
    DrawCountingApplication() : CApplication(1.0f / 60, 1.0f / 60, 1.0f / 12, nullptr, nullptr, nullptr) {}
    bool Draw() override {
        ++draws;
        return CApplication::Draw();
    }
    bool IsInMainMenu() override { return false; }
    int draws = 0;
};

// What the window itself shows at a point of its client area, as 0xRRGGBB.
uint32_t WindowPixel(int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(platform::GetSdlWindow());
    if (surface == nullptr || surface->format->BytesPerPixel != 4 || x >= surface->w || y >= surface->h) {
        return 0xDEAD;
    }
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b);
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(platform::GetSdlWindow());
    event.window.event = static_cast<Uint8>(id);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class RepaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Display::ResetTestHooks();
        SetScreenFullScreenForTesting(true);
        SetCommandLine("");
        ASSERT_TRUE(platform::CreateGameWindow("Caromble"));
        SetGameWindowState(true, false);
        PumpGameWindowMessages();
    }
    void TearDown() override {
        app.reset();
        platform::DestroyGameWindow();
        platform::Display::ResetTestHooks();
        SetScreenFullScreenForTesting(true);
    }
    std::unique_ptr<DrawCountingApplication> app;
};

// Another window covers the game's and takes the focus, then goes: the game's window shows its last
// picture again at once, though inactive, and no frame is drawn for it. Full screen play shown in a
// window gets the display's last picture again; the windowed screen presents its picture again.
TEST_F(RepaintTest, AnUncoveredInactiveWindowShowsItsLastPictureAgain) {
    for (const bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        SetGameWindowState(true, false);
        app = std::make_unique<DrawCountingApplication>();
        CScreenFrame* screen = app->GetScreen();
        ASSERT_NE(screen, nullptr);
        if (windowed) {
            // The way a screen turns windowed: the flip to the desktop fails.
            platform::Display::FailForTesting(platform::DisplayOperation::FlipToDesktop, 1);
            platform::Display::SetDesktopBitDepthForTesting(screen->GetBitsPerPixel());
            screen->EnterGDIMode();
            screen->LeaveGDIMode();
            ASSERT_FALSE(IsScreenFullScreen());
        }
        CRect bounds;
        screen->GetBounds(&bounds);
        screen->FillRect(bounds, CColor(255, 0, 0, 255));
        ASSERT_TRUE(screen->Present());
        PumpGameWindowMessages();
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(platform::GetSdlWindow(), &width, &height);
        ASSERT_EQ(WindowPixel(width / 2, height / 2), 0xFF0000u);

        // Covered: what the other window drew is in the game window's pixels; it takes the focus.
        SDL_Surface* surface = SDL_GetWindowSurface(platform::GetSdlWindow());
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 255)), 0);
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        PumpGameWindowMessages();
        ASSERT_FALSE(IsGameWindowActive());
        const platform::Display* display = platform::Display::Current();
        ASSERT_NE(display, nullptr);
        const uint64_t serial = display->ReadPresentedPixels().serial;
        const int draws = app->draws;

        PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
        PumpGameWindowMessages();
        EXPECT_FALSE(IsGameWindowActive());
        EXPECT_EQ(WindowPixel(width / 2, height / 2), 0xFF0000u);
        EXPECT_EQ(WindowPixel(1, 1), 0xFF0000u);
        EXPECT_EQ(app->draws, draws);
        EXPECT_EQ(display->ReadPresentedPixels().serial, windowed ? serial + 1 : serial);
        app.reset();
        platform::Display::ResetTestHooks();
        SetScreenFullScreenForTesting(true);
    }
}

TEST(EntryTest, NotWritableProgramFolderShowsTheBoxAndEndsWithZero) {
    platform::SetFolderNotWritableForTests(testenv::TestFolder().string(), true);
    EXPECT_EXIT(std::exit(WinMain("/exit")), ::testing::ExitedWithCode(0),
                "Error: Executable path is not writable.  If you launched the application directly from the CD, "
                "please run the installer to install the application.");
}

TEST(EntryTest, ExitSwitchEndsWithZeroAfterLoading) {
    // The start-up shows the company logo, so the program needs its content (the caches of a start
    // with it: what a first start writes is the program tests' to check).
    ASSERT_TRUE(testenv::CopyBuiltSet(testenv::SetCaches::OfAStart));
    EXPECT_EXIT(std::exit(WinMain("/EXIT")), ::testing::ExitedWithCode(0), "");
}

// The program folder's write probe meets a link, the settings file's a FIFO: the link's target keeps
// its bytes, both entries go, and the start goes on with a writable folder.
TEST(EntryTest, WriteProbesNeverWriteThroughWhatHoldsTheirNames) {
    namespace fs = std::filesystem;
    const fs::path folder = testenv::TestFolder();
    // A death test's child runs the test again in its parent's folder: it finds the set built there.
    if (!fs::exists(folder / "Data")) {
        ASSERT_TRUE(testenv::CopyBuiltSet(testenv::SetCaches::OfAStart));
    }
    const fs::path precious = testenv::WriteFile("precious.txt", "the player's own bytes");
    const fs::path readability = folder / "TestDestinationReadibility.txt";
    const fs::path save = folder / "TestSave.dat";
    fs::remove_all(readability);
    fs::remove_all(save);
    fs::create_symlink(precious, readability);
    ASSERT_EQ(mkfifo(save.c_str(), 0600), 0);
    EXPECT_EXIT(std::exit(WinMain("/EXIT")), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(testenv::ReadFile(precious), "the player's own bytes");
    EXPECT_FALSE(fs::exists(fs::symlink_status(readability)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(save)));
    EXPECT_TRUE(fs::exists(folder / "Caromble.CFG")) << "the folder counts as writable";
}

class PlainApplication : public CApplication {
public:
    PlainApplication() : CApplication(1.0f / 60, 1.0f / 60, 1.0f / 12, nullptr, nullptr, nullptr) {}
    bool IsInMainMenu() override { return false; }
};

TEST(EntryTest, CloseWhileTheGameIsBeingBuiltEndsCleanlyWithZero) {
    // The start-up pumps messages (music service); the half-built object must not be deleted. The
    // close is posted in the child alone: left in this process's queue, it would end the next test
    // that pumps.
    EXPECT_EXIT(
        {
            SetGameWindowState(true, false);
            platform::Message close;
            close.type = MessageType::Close;
            platform::PostMessage(close);
            PlainApplication app;
        },
        ::testing::ExitedWithCode(0), "");
}

// Standard error becomes a pipe whose reader is gone.
void ErrorsToAPipeWithoutReader() {
    int ends[2] = {-1, -1};
    if (pipe(ends) != 0) {
        std::_Exit(3);
    }
    close(ends[0]);
    dup2(ends[1], 2);
    close(ends[1]);
}

// Ctrl+C, SIGTERM and a closed terminal's SIGHUP end the game the way closing its window does, at
// its next pump: a statistics save queued on a slowed disk (held until the request) lands first. A
// line on a standard error whose reader is gone does not end it either.
TEST(EntryTest, ATerminationSignalEndsTheGameWithItsQueuedSavesLanded) {
    const std::filesystem::path file = testenv::TestFolder() / "Stats.dat";
    const struct {
        const char* what;
        int signal;
        bool brokenPipe;
    } senders[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGINT", SIGINT, false},
        {"SIGHUP", SIGHUP, false},
        {"SIGHUP, standard error a pipe without reader", SIGHUP, true},
    };
    // Without the test switches the save is not held for the signal: it lands first, and the end
    // must still be the normal one.
    SCOPED_TRACE(platform::AreTestSwitchesBuiltIn() ? "the save held until the signal" : "the save not held");
    for (const auto& sender : senders) {
        SCOPED_TRACE(sender.what);
        testenv::WriteFile("Stats.dat", "before the game");
        EXPECT_EXIT(
            {
                platform::CatchTerminationSignals();
                platform::IgnoreBrokenPipes();
                if (sender.brokenPipe) {
                    ErrorsToAPipeWithoutReader();
                }
                setenv("CAROMBLE_SAVE_FAULT", "Stats.dat:1:hold", 1);
                platform::SaveFileInBackground(file.string(), "the game just filed");
                kill(getpid(), sender.signal);
                std::fputs("a line on standard error\n", stderr);
                std::fflush(stderr);
                PumpMessages();
                std::_Exit(4);  // never reached: the pump ends the game
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(testenv::ReadFile(file), "the game just filed");
    }
}

// A game that the window's Close finds, posted once it is built; its end is held for good where held.
bool g_heldInItsEnd = false;

class ClosedApplication : public PlainApplication {
public:
    ~ClosedApplication() override {
        while (g_heldInItsEnd) {
            pause();  // its exit save never comes: a display that does not answer holds it
        }
    }
};

std::unique_ptr<CApplication> CreateAClosedGame() {
    auto game = std::make_unique<ClosedApplication>();
    platform::Message close;
    close.type = MessageType::Close;
    platform::PostMessage(close);
    return game;
}

// The window's Close, as its close button sends it, from the entry's main loop: the end it begins is
// watched (on a short limit here) as a request's is. Held before its exit save, the game ends on the
// limit with 1 and a line that fits a close; a close that goes its own way ends with 0, unwatched. Its
// end (the exit handlers, a sanitizer's checks) may wait for a processor on a busy machine, and a
// sleeping thread's waits count: its limit is one such a machine keeps.
TEST(EntryTest, TheEndOfAClosedWindowIsWatched) {
    const struct {
        bool held;
        std::chrono::milliseconds limit;
        int code;
        const char* line;
    } cases[] = {
        {true, std::chrono::milliseconds(300), 1,
         "the game did not close within 0\\.3 s \\(the display or a disk does not answer\\): the exit save was not "
         "made"},
        {false, std::chrono::milliseconds(2000), 0, "^$"},
    };
    // ThreadSanitizer sleeps a second at the exit for the other threads to finish, which the watch would
    // count: the children go without it.
    const char* const sanitizerOptions = std::getenv("TSAN_OPTIONS");
    const testenv::ScopedVariable noSleepAtTheExit(
        "TSAN_OPTIONS",
        (sanitizerOptions != nullptr && *sanitizerOptions != '\0' ? std::string(sanitizerOptions) + ":" : std::string())
            .append("atexit_sleep_ms=0")
            .c_str());
    for (const auto& each : cases) {
        SCOPED_TRACE(each.held ? "held" : "its own way");
        EXPECT_EXIT(
            {
                alarm(10);  // the hang guard
                g_heldInItsEnd = each.held;
                platform::CatchTerminationSignals();
                platform::WatchEndRequests(each.limit);  // the entry's own start is then none
                ShellHooks hooks = GetShellHooks();
                hooks.createGame = &CreateAClosedGame;
                SetShellHooks(hooks);
                std::exit(WinMain(""));
            },
            ::testing::ExitedWithCode(each.code), ::testing::ContainsRegex(each.line));
    }
}

TEST(EntryTest, CloseMessageEndsTheProcessWithZero) {
    platform::Message close;
    close.type = MessageType::Close;
    EXPECT_EXIT(GameWindowProc(close), ::testing::ExitedWithCode(0), "");
}

// The pump's sleeps, counted instead of slept.
std::atomic<int> g_sleeps{0};
std::atomic<uint32_t> g_sleptMilliseconds{0};

void CountSleep(uint32_t ms) {
    ++g_sleeps;
    g_sleptMilliseconds += ms;
}

Message MoveTo(int32_t x) {
    Message m;
    m.type = MessageType::MouseMove;
    m.x = x;
    m.y = 7;
    return m;
}

constexpr int kBacklog = 5000;  // pointer moves: a sweep over the window queues one for each step

// Whatever the window's state, one call of the pump takes a whole backlog and what waits behind it (an
// activation: the game runs again at once). An inactive or minimised window's pump sleeps once, before
// its first look at the queue (a millisecond while running in the background); an active one's never.
// The window is there and stays minimised while the pump looks at it again and again.
TEST(InactivePumpTest, EachCallSleepsAtMostOnceAndTakesTheWholeBacklog) {
    const struct {
        const char* what;
        bool active;
        bool minimised;
        bool background;
        bool activationBehind;
        int sleeps;
        uint32_t milliseconds;
    } rows[] = {
        {"inactive", false, false, false, false, 1, 100},
        {"inactive, an activation behind the backlog", false, false, false, true, 1, 100},
        {"minimised", true, true, false, false, 1, 100},
        {"inactive, running in the background", false, false, true, false, 1, 1},
        {"active", true, false, false, false, 0, 0},
    };
    ASSERT_TRUE(platform::CreateGameWindow("Caromble"));
    for (platform::Message shown; platform::PeekMessage(shown);) {
    }
    platform::SetSleepHookForTests(&CountSleep);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PlainApplication app;
        app.SetRunInBackground(row.background);
        // SDL's dummy driver never minimises a window.
        platform::SetWindowMinimisedForTests(row.minimised);
        SetGameWindowState(row.active, row.minimised);
        for (int x = 0; x < kBacklog; ++x) {
            platform::PostMessage(MoveTo(x));
        }
        if (row.activationBehind) {
            Message activate;
            activate.type = MessageType::Activate;
            activate.active = true;
            platform::PostMessage(activate);
            platform::PostMessage(MoveTo(kBacklog));
        }
        g_sleeps = 0;
        g_sleptMilliseconds = 0;
        PumpGameWindowMessages();
        EXPECT_EQ(g_sleeps, row.sleeps);
        EXPECT_EQ(g_sleptMilliseconds, row.milliseconds);
        EXPECT_FALSE(platform::HasPostedMessages());
        EXPECT_EQ(CMouse::Get().GetX(), row.activationBehind ? kBacklog : kBacklog - 1);
        if (row.activationBehind) {
            EXPECT_TRUE(IsGameWindowActive());
        }
    }
    platform::SetSleepHookForTests(nullptr);
    platform::SetWindowMinimisedForTests(false);
    platform::DestroyGameWindow();
    SetGameWindowState(true, false);
}

// Ctrl+C, SIGTERM or SIGHUP while the window is inactive, during the pump's sleep or while it works
// through a backlog: the same call ends the game, with 0 as a close does.
TEST(InactivePumpTest, ATerminationRequestIsTakenInTheCallItComesIn) {
    for (const bool duringTheSleep : {true, false}) {
        SCOPED_TRACE(duringTheSleep ? "during the sleep" : "in the middle of the backlog");
        EXPECT_EXIT(
            {
                SetGameWindowState(false, false);
                platform::SetSleepHookForTests(duringTheSleep
                                                   ? +[](uint32_t) { platform::SetTerminationRequestedForTests(true); }
                                                   : +[](uint32_t) {});
                CKeyboardState::Get().SetFilter(
                    [](void*, uint32_t c) {
                        if (c == 'q') {
                            platform::SetTerminationRequestedForTests(true);
                        }
                        return false;
                    },
                    nullptr);
                for (int x = 0; x < kBacklog; ++x) {
                    platform::PostMessage(x == kBacklog / 2 && !duringTheSleep ? Char('q') : MoveTo(x));
                }
                PumpGameWindowMessages();
                std::_Exit(4);  // the request waits for the next call
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
