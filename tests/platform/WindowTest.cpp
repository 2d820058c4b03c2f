/*
 * Drives the SDL-backed game window with events pushed onto SDL's queue and checks the messages
 * read back through PeekMessage, each turned into one line of text. A fixture creates the window,
 * drains what creation queued and destroys the window afterwards. Each test pushes events, drains
 * the queue and compares the whole list in order, so a missing message fails as surely as an extra
 * one. Further tests set environment variables to check headless detection and which video driver
 * SDL may start. A fixture puts those variables and SDL's driver hint back as they were.
 */
#include "platform/Window.h"

#include "platform/Keys.h"
#include "platform/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace {

using platform::Message;
using platform::MessageType;

// One line per message with the fields its type carries, so that failures read well.
std::string Describe(const Message& m) {
    // Each lambda and switch branch writes into this shared buffer. snprintf cuts anything past 95
    // characters and always ends the text with NUL.
    char text[96];
    const auto key = [&](const char* name) {
        // %#x prints 0 for zero and lowercase hex with 0x otherwise, the form the key tables
        // expect, as in "KeyDown 0x1e 0x41": keyCode first, virtualKey second.
        std::snprintf(text, sizeof text, "%s %#x %#x", name, m.keyCode, m.virtualKey);
    };
    const auto button = [&](const char* name) {
        // The expected strings rely on IndexOf giving 0, 1 and 2 for the left, right and middle
        // buttons, so that a right press at (11, 21) reads "ButtonDown Right 11 21".
        constexpr const char* kButtonNames[] = {"Left", "Right", "Middle"};
        std::snprintf(text, sizeof text, "%s %s %d %d", name, kButtonNames[platform::IndexOf(m.button)], m.x, m.y);
    };
    const auto plain = [&](const char* name) { std::snprintf(text, sizeof text, "%s", name); };
    switch (m.type) {
        case MessageType::KeyDown: key("KeyDown"); break;
        case MessageType::KeyUp: key("KeyUp"); break;
        case MessageType::SysKeyDown: key("SysKeyDown"); break;
        case MessageType::SysKeyUp: key("SysKeyUp"); break;
        case MessageType::Char: std::snprintf(text, sizeof text, "Char %#x", m.character); break;
        case MessageType::SysChar: std::snprintf(text, sizeof text, "SysChar %#x", m.character); break;
        case MessageType::MouseMove: std::snprintf(text, sizeof text, "MouseMove %d %d", m.x, m.y); break;
        case MessageType::ButtonDown: button("ButtonDown"); break;
        case MessageType::ButtonUp: button("ButtonUp"); break;
        case MessageType::ButtonDoubleClick: button("ButtonDoubleClick"); break;
        case MessageType::MouseWheel: std::snprintf(text, sizeof text, "MouseWheel %d", m.wheelDelta); break;
        case MessageType::ContextMenu: plain("ContextMenu"); break;
        // Active comes first, then minimised, each as 0 or 1. "Activate 0 1" is an inactive,
        // minimised window.
        case MessageType::Activate: std::snprintf(text, sizeof text, "Activate %d %d", m.active, m.minimised); break;
        case MessageType::Move: std::snprintf(text, sizeof text, "Move %d %d", m.x, m.y); break;
        // Minimised comes before the size, so "Size 0 640 480" is a restored 640 by 480 window.
        case MessageType::Size: std::snprintf(text, sizeof text, "Size %d %d %d", m.minimised, m.x, m.y); break;
        case MessageType::Paint: plain("Paint"); break;
        case MessageType::Close: plain("Close"); break;
        case MessageType::Quit: plain("Quit"); break;
    }
    return text;
}

// Reads until PeekMessage returns false, so the queue is empty afterwards and the next check sees
// only what later pushes produce.
std::vector<std::string> Drain() {
    std::vector<std::string> messages;
    Message message;
    while (platform::PeekMessage(message)) {
        messages.push_back(Describe(message));
    }
    return messages;
}

// SDL_PushEvent returns 1 once the event is queued. An ASSERT in a void helper returns only from
// the helper, so a failed push then shows as a missing message in the caller's comparison.
void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// Without a keycode given, the keycode is taken from the scancode under the current layout. mod
// carries the modifier state, and that state alone turns a key into a system key in the tables
// below.
void PushKey(bool down, SDL_Scancode scancode, Uint16 mod, SDL_Keycode sym = SDLK_UNKNOWN) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym != SDLK_UNKNOWN ? sym : SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = mod;
    Push(event);
}

void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // At most size − 1 bytes are copied. The zeroed event keeps the last byte as the terminator,
    // so over-long text is cut.
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    Push(event);
}

void PushButton(bool down, Uint8 button, Uint8 clicks, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    Push(event);
}

// Both the whole-step y and the fractional preciseY are set, because the expected wheel deltas
// depend on each.
void PushWheel(int y, float preciseY, Uint32 direction) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.preciseY = preciseY;
    event.wheel.direction = direction;
    Push(event);
}

void PushWindowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    // The event carries the game window's ID, so a window must exist. The fixture's SetUp makes
    // one.
    event.window.windowID = SDL_GetWindowID(platform::GetSdlWindow());
    event.window.event = static_cast<Uint8>(id);
    event.window.data1 = data1;
    event.window.data2 = data2;
    Push(event);
}

// SetUp keeps the messages that creation produced in created_, so one test can check them and
// every test starts with an empty queue.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::CreateGameWindow("Caromble"));
        created_ = Drain();
    }
    void TearDown() override { platform::DestroyGameWindow(); }

    std::vector<std::string> created_;
};

TEST_F(WindowTest, NewWindowIsActivatedHeadlessAndSized) {
    EXPECT_TRUE(platform::HasGameWindow());
    EXPECT_TRUE(platform::IsHeadless());
    EXPECT_FALSE(platform::IsWindowMinimised());
    ASSERT_FALSE(created_.empty());
    // The first message that creation queues marks the window active and not minimised.
    EXPECT_EQ(created_.front(), "Activate 1 0");
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(platform::GetSdlWindow(), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_TRUE(SDL_IsTextInputActive());

    platform::SetClientSize(800, 600);
    SDL_GetWindowSize(platform::GetSdlWindow(), &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // The title is given as the code page's byte 0xE9 and read back from SDL as UTF-8 é, so the
    // title is converted on the way in.
    platform::SetWindowTitle("Caf\xE9");
    EXPECT_STREQ(SDL_GetWindowTitle(platform::GetSdlWindow()), "Caf\u00E9");
    platform::ShowSystemCursor(false);
    // SDL_QUERY reports the cursor's state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    platform::ShowSystemCursor(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// Alt held, or F10 alone, makes a system key. Releasing Alt is a system key-up even though mod is
// already clear. Keypad 8 gives a different virtualKey with and without KMOD_NUM. Ctrl with a
// letter also types a control character: C gives 0x3 and V gives 0x16, the letter's place in the
// alphabet. Ctrl with 5 types none.
TEST_F(WindowTest, KeysBecomeKeyOrSystemKeyMessages) {
    struct Case {
        bool down;
        SDL_Scancode scancode;
        Uint16 mod;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, SDL_SCANCODE_A, KMOD_NONE, {"KeyDown 0x1e 0x41"}},
        {false, SDL_SCANCODE_A, KMOD_NONE, {"KeyUp 0x1e 0x41"}},
        {true, SDL_SCANCODE_LALT, KMOD_LALT, {"SysKeyDown 0x38 0x12"}},
        {true, SDL_SCANCODE_A, KMOD_LALT, {"SysKeyDown 0x1e 0x41"}},
        {false, SDL_SCANCODE_A, KMOD_LALT, {"SysKeyUp 0x1e 0x41"}},
        {false, SDL_SCANCODE_LALT, KMOD_NONE, {"SysKeyUp 0x38 0x12"}},
        {true, SDL_SCANCODE_F4, KMOD_RALT, {"SysKeyDown 0x3e 0x73"}},
        {true, SDL_SCANCODE_F10, KMOD_NONE, {"SysKeyDown 0x44 0x79"}},
        {false, SDL_SCANCODE_F10, KMOD_NONE, {"SysKeyUp 0x44 0x79"}},
        {true, SDL_SCANCODE_F9, KMOD_NONE, {"KeyDown 0x43 0x78"}},
        // Ctrl with Alt (AltGr) types characters and is no system key.
        {true, SDL_SCANCODE_E, KMOD_LCTRL | KMOD_RALT, {"KeyDown 0x12 0x45"}},
        {true, SDL_SCANCODE_RALT, KMOD_LCTRL | KMOD_RALT, {"KeyDown 0x138 0x12"}},
        {true, SDL_SCANCODE_RCTRL, KMOD_RCTRL, {"KeyDown 0x11d 0x11"}},
        {true, SDL_SCANCODE_LEFT, KMOD_NONE, {"KeyDown 0x14b 0x25"}},
        {true, SDL_SCANCODE_KP_8, KMOD_NUM, {"KeyDown 0x48 0x68"}},
        {true, SDL_SCANCODE_KP_8, KMOD_NONE, {"KeyDown 0x48 0x26"}},
        {true, SDL_SCANCODE_KP_DIVIDE, KMOD_NUM, {"KeyDown 0x135 0x6f"}},
        {true, SDL_SCANCODE_TAB, KMOD_LCTRL, {"KeyDown 0xf 0x9"}},
        // Keys Windows' translation also types as control characters.
        {true, SDL_SCANCODE_RETURN, KMOD_NONE, {"KeyDown 0x1c 0xd", "Char 0xd"}},
        {true, SDL_SCANCODE_KP_ENTER, KMOD_NONE, {"KeyDown 0x11c 0xd", "Char 0xd"}},
        {true, SDL_SCANCODE_RETURN, KMOD_LALT, {"SysKeyDown 0x1c 0xd", "SysChar 0xd"}},
        {false, SDL_SCANCODE_RETURN, KMOD_NONE, {"KeyUp 0x1c 0xd"}},
        {true, SDL_SCANCODE_ESCAPE, KMOD_NONE, {"KeyDown 0x1 0x1b", "Char 0x1b"}},
        {true, SDL_SCANCODE_BACKSPACE, KMOD_NONE, {"KeyDown 0xe 0x8", "Char 0x8"}},
        {true, SDL_SCANCODE_TAB, KMOD_LSHIFT, {"KeyDown 0xf 0x9", "Char 0x9"}},
        {true, SDL_SCANCODE_C, KMOD_LCTRL, {"KeyDown 0x2e 0x43", "Char 0x3"}},
        {true, SDL_SCANCODE_V, KMOD_RCTRL | KMOD_LSHIFT, {"KeyDown 0x2f 0x56", "Char 0x16"}},
        {true, SDL_SCANCODE_5, KMOD_LCTRL, {"KeyDown 0x6 0x35"}},
    };
    // Every case is drained on its own, so a message that one case leaves behind fails that case
    // rather than the next one.
    for (const Case& c : cases) {
        PushKey(c.down, c.scancode, c.mod);
        EXPECT_EQ(Drain(), c.expected) << SDL_GetScancodeName(c.scancode) << " mod " << c.mod;
    }
}

// é becomes 0xe9 and € becomes 0x80, as in the code page table. The CJK character is dropped, and
// text made only of characters the code page cannot hold yields no message at all.
TEST_F(WindowTest, TextBecomesCodePageCharacters) {
    PushText("a\u00E9\u20AC\u4E2Dz");
    EXPECT_EQ(Drain(), (std::vector<std::string>{"Char 0x61", "Char 0xe9", "Char 0x80", "Char 0x7a"}));
    PushText("\u4E2D\U0001F600");
    EXPECT_TRUE(Drain().empty());

    // Text typed by a system key arrives as system characters, as Alt+letter does on Windows.
    PushKey(true, SDL_SCANCODE_X, KMOD_LALT);
    // The Alt state of the key event just before the text decides: after Alt+X the text arrives as
    // SysChar, after a plain X as Char. The key events themselves type nothing here.
    PushText("x");
    EXPECT_EQ(Drain(), (std::vector<std::string>{"SysKeyDown 0x2d 0x58", "SysChar 0x78"}));
    PushKey(true, SDL_SCANCODE_X, KMOD_NONE);
    PushText("x");
    EXPECT_EQ(Drain(), (std::vector<std::string>{"KeyDown 0x2d 0x58", "Char 0x78"}));
}

TEST_F(WindowTest, MouseMovesButtonsAndWheel) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100;
    motion.motion.y = 50;
    Push(motion);
    PushButton(true, SDL_BUTTON_LEFT, 1, 10, 20);
    PushButton(false, SDL_BUTTON_LEFT, 1, 10, 20);
    // clicks 2 makes a double click. clicks 3 makes a plain ButtonDown again, and a release keeps
    // ButtonUp whatever its count.
    PushButton(true, SDL_BUTTON_LEFT, 2, 10, 20);
    PushButton(true, SDL_BUTTON_LEFT, 3, 10, 20);
    PushButton(true, SDL_BUTTON_RIGHT, 2, 11, 21);
    PushButton(false, SDL_BUTTON_RIGHT, 2, 11, 21);
    PushButton(true, SDL_BUTTON_MIDDLE, 1, 12, 22);
    PushButton(false, SDL_BUTTON_MIDDLE, 1, 12, 22);
    // The X1 button produces no message, which the expected list shows by having none for it.
    PushButton(true, SDL_BUTTON_X1, 1, 0, 0);
    // One wheel step is 120, so 1 gives 120 and −2 gives −240. A flipped direction negates, so 1
    // gives −120. With y 0, preciseY 0.5 gives 60. A move of zero produces no message.
    PushWheel(1, 0.0f, SDL_MOUSEWHEEL_NORMAL);
    PushWheel(-2, 0.0f, SDL_MOUSEWHEEL_NORMAL);
    PushWheel(1, 0.0f, SDL_MOUSEWHEEL_FLIPPED);
    PushWheel(0, 0.5f, SDL_MOUSEWHEEL_NORMAL);
    PushWheel(0, 0.0f, SDL_MOUSEWHEEL_NORMAL);
    EXPECT_EQ(Drain(), (std::vector<std::string>{
                           "MouseMove 100 50",
                           "ButtonDown Left 10 20",
                           "ButtonUp Left 10 20",
                           "ButtonDoubleClick Left 10 20",
                           "ButtonDown Left 10 20",
                           "ButtonDoubleClick Right 11 21",
                           "ButtonUp Right 11 21",
                           "ButtonDown Middle 12 22",
                           "ButtonUp Middle 12 22",
                           "MouseWheel 120",
                           "MouseWheel -240",
                           "MouseWheel -120",
                           "MouseWheel 60",
                       }));
}

// Losing focus gives "Activate 0 0", and gives "Activate 0 1" once minimised. Minimising gives a
// Size with minimised 1 and size 0. Restoring reports the current 640 by 480. SDL_QUIT also
// becomes Close, never Quit.
TEST_F(WindowTest, WindowEventsBecomeActivationSizeMovePaintAndClose) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_MOVED, 30, 40);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_EQ(Drain(), (std::vector<std::string>{
                           "Activate 0 0",
                           "Size 1 0 0",
                           "Activate 0 1",
                           "Size 0 640 480",
                           "Activate 1 0",
                           "Move 30 40",
                           "Paint",
                           "Close",
                           "Close",
                       }));
}

// With the queue empty PeekMessage returns false. Messages posted after an SDL event was pushed
// still come before it, in the order they were posted.
TEST_F(WindowTest, PostedMessagesComeFirstAndInOrder) {
    Message none;
    EXPECT_FALSE(platform::PeekMessage(none));
    PushKey(true, SDL_SCANCODE_B, KMOD_NONE);
    Message quit;
    quit.type = MessageType::Quit;
    platform::PostMessage(quit);
    Message paint;
    paint.type = MessageType::Paint;
    platform::PostMessage(paint);
    EXPECT_EQ(Drain(), (std::vector<std::string>{"Quit", "Paint", "KeyDown 0x30 0x42"}));
}

// With no video driver, X display or Wayland display named, the window runs on SDL's dummy driver.
// Destroying it clears both HasGameWindow and the SDL window pointer.
TEST(WindowHeadlessTest, PicksTheDummyDriverWithoutADisplay) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(platform::IsHeadless());
    ASSERT_TRUE(platform::CreateGameWindow("Caromble"));
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");
    EXPECT_TRUE(platform::IsHeadless());
    platform::DestroyGameWindow();
    EXPECT_FALSE(platform::HasGameWindow());
    EXPECT_EQ(platform::GetSdlWindow(), nullptr);
}

// SDL_VIDEODRIVER outweighs DISPLAY: x11 is not headless even where the display is named, dummy is
// headless.
TEST(WindowHeadlessTest, ANamedDriverDecides) {
    setenv("DISPLAY", ":99", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    EXPECT_FALSE(platform::IsHeadless());
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_TRUE(platform::IsHeadless());
}

// The variables that choose SDL's video driver, as they were before the test, and SDL's hint, which
// outlives a test otherwise.
class WindowDriverChoiceTest : public ::testing::Test {
protected:
    // The order of kVariables matches the indices in saved.
    static constexpr const char* kVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"};

    // An unset variable is saved as nullopt, so TearDown unsets it again rather than setting it to
    // an empty value. The hint is reset so that an earlier test's hint picks no driver here.
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    // The window is destroyed before the variables and the hint are put back.
    void TearDown() override {
        platform::DestroyGameWindow();
        for (size_t i = 0; i < saved.size(); ++i) {
            SetOrUnset(kVariables[i], saved[i] ? saved[i]->c_str() : nullptr);
        }
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    static void SetOrUnset(const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

    std::vector<std::optional<std::string>> saved;
};

// A fresh folder in /tmp, whose path is short whatever TMPDIR is, removed with its contents at the end.
struct ShortRuntimeFolder {
    // mkdtemp replaces the Xs in pattern and makes the folder. When it fails, path stays empty,
    // which the test asserts against, and remove_all with an empty path removes nothing.
    ShortRuntimeFolder() {
        char pattern[] = "/tmp/caromble-runtime-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path = pattern;
        }
    }
    ~ShortRuntimeFolder() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing inside the destructor.
        std::filesystem::remove_all(path, ignored);
    }
    ShortRuntimeFolder(const ShortRuntimeFolder&) = delete;
    ShortRuntimeFolder& operator=(const ShortRuntimeFolder&) = delete;

    std::filesystem::path path;
};

// Where SDL, left to choose, finds no display that answers, it starts a driver that shows nothing:
// the game's window is refused with the reason on standard error, unless such a driver was asked for.
// Where the drivers asked for find none, the window is refused with SDL's reason there too.
// Where no display is named at all, the dummy driver runs the game and one line says so.
TEST_F(WindowDriverChoiceTest, ADriverThatShowsNothingIsTakenOnlyWhenAskedForOrWithoutADisplay) {
    struct Case {
        const char* name;
        bool displayNamed;    // DISPLAY names a display whose server does not run; else it is unset
        const char* wayland;  // WAYLAND_DISPLAY, where no compositor answers, or unset
        const char* driver;   // SDL_VIDEODRIVER, or unset
        bool made;
        const char* driverChosen;  // while the window exists
        const char* line;          // on standard error, or nothing there
    };
    const std::string missing = testenv::UnusedXDisplay();
    const std::string noAnswer =
        "No display answered (DISPLAY=" + missing + "): SDL could only start its \"offscreen\"";
    const std::string noCompositor =
        "No display answered (DISPLAY=(unset), WAYLAND_DISPLAY=wayland-gone): SDL could only start its \"offscreen\"";
    const std::string noDisplay = "No display was found (DISPLAY and WAYLAND_DISPLAY are unset)";
    const std::string noDriver = "No display answered (DISPLAY=" + missing +
                                 "): SDL could start none of the video drivers asked for; SDL says: ";
    // An empty driver acts as if none were set. An asked-for driver that shows nothing is taken
    // silently. Without any display the dummy driver runs and says so. With a dumb X display
    // named, only offscreen asked for is taken, so x11 followed by dummy is refused.
    const Case cases[] = {
        {"no display", false, nullptr, nullptr, true, "dummy", noDisplay.c_str()},
        {"no display, an empty driver", false, nullptr, "", true, "dummy", noDisplay.c_str()},
        {"no display, dummy", false, nullptr, "dummy", true, "dummy", nullptr},
        {"no compositor", false, "wayland-gone", nullptr, false, nullptr, noCompositor.c_str()},
        {"no server", true, nullptr, nullptr, false, nullptr, noAnswer.c_str()},
        {"no server, an empty driver", true, nullptr, "", false, nullptr, noAnswer.c_str()},
        {"no server, offscreen", true, nullptr, "offscreen", true, "offscreen", nullptr},
        {"no server, x11 then offscreen", true, nullptr, "x11,offscreen", true, "offscreen", nullptr},
        {"no server, x11", true, nullptr, "x11", false, nullptr, noDriver.c_str()},
        {"no server, wayland", true, nullptr, "wayland", false, nullptr, noDriver.c_str()},
        {"no server, x11 then dummy", true, nullptr, "x11,dummy", false, nullptr, noDriver.c_str()},
    };
    // No live session's Wayland display may answer in the place of the missing one. The folder is not
    // the test's own: below a long TMPDIR a socket's path exceeds the 108 bytes of its address, which
    // libwayland says on a line of its own.
    const ShortRuntimeFolder runtimeFolder;
    const std::filesystem::path& runtime = runtimeFolder.path;
    ASSERT_FALSE(runtime.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SetOrUnset("DISPLAY", c.displayNamed ? missing.c_str() : nullptr);
        SetOrUnset("WAYLAND_DISPLAY", c.wayland);
        // Each case points XDG_RUNTIME_DIR at the empty short folder, so no Wayland socket is
        // found there.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        SetOrUnset("SDL_VIDEODRIVER", c.driver);
        ::testing::internal::CaptureStderr();
        const bool made = platform::CreateGameWindow("Caromble");
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(platform::HasGameWindow(), c.made);
        if (c.driverChosen != nullptr) {
            EXPECT_STREQ(SDL_GetCurrentVideoDriver(), c.driverChosen);
        } else {
            EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // a refused start leaves video stopped
        }
        if (c.line != nullptr) {
            // rfind with position 0 is 0 only when said starts with the expected line.
            EXPECT_EQ(said.rfind(c.line, 0), 0u) << said;
            // More must follow than the line and its newline, as noDriver ends with "SDL says: "
            // and SDL's reason comes after it.
            EXPECT_GT(said.size(), std::string(c.line).size() + 1) << said;  // goes on: SDL says why
            // Exactly one newline means the whole message, SDL's reason included, is a single
            // line.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        // Destroying the window after each case, also after a refusal, lets the next case start
        // with video stopped.
        platform::DestroyGameWindow();
    }
}

}  // namespace
