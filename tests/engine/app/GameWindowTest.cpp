// The message pump's translation of window messages into keyboard and mouse state, and the entry.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/app/Application.h"
#include "engine/app/GameWindow.h"
#include "engine/core/MessagePump.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/input/PlayerControls.h"
#include "platform/BackgroundWriter.h"
#include "platform/Clock.h"
#include "platform/Keys.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"
#include "platform/Window.h"
#include "tests/support/BuiltSet.h"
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
    // The start-up pumps messages (music service); the half-built object must not be deleted.
    SetGameWindowState(true, false);
    platform::Message close;
    close.type = MessageType::Close;
    platform::PostMessage(close);
    EXPECT_EXIT({ PlainApplication app; }, ::testing::ExitedWithCode(0), "");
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

TEST(EntryTest, CloseMessageEndsTheProcessWithZero) {
    platform::Message close;
    close.type = MessageType::Close;
    EXPECT_EXIT(GameWindowProc(close), ::testing::ExitedWithCode(0), "");
}

}  // namespace
