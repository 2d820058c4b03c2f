// The game window over SDL2: SDL events become the messages a Windows game window would receive,
// in the order they happened, behind whatever was posted by hand.
#include "platform/Window.h"

#include "platform/Keys.h"
#include "platform/LostDisplay.h"
#include "platform/ProtocolErrors.h"
#include "platform/SdlWindow.h"
#include "platform/TerminationSignals.h"
#include "platform/Text.h"
#include "platform/WindowPresenter.h"
#include "platform/WindowShowWatch.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {
namespace {

constexpr int kDefaultClientWidth = 640;
constexpr int kDefaultClientHeight = 480;

// Static initialisation runs on the thread that starts the program.
const std::thread::id g_mainThread = std::this_thread::get_id();

class SdlVideo {
public:
    SdlVideo() : ok_(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~SdlVideo() {
        if (ok_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

struct SdlWindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
using SdlWindowHandle = std::unique_ptr<SDL_Window, SdlWindowDeleter>;

class TextInput {
public:
    TextInput() { SDL_StartTextInput(); }
    ~TextInput() { SDL_StopTextInput(); }
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;
};

// Members in the order they are built; they are torn down in reverse.
struct GameWindow {
    SdlVideo video;
    SdlWindowHandle window;
    std::unique_ptr<TextInput> textInput;
    bool minimised = false;      // as the window events told us, in event order
    bool lastKeyWasSys = false;  // characters follow the kind of the key message that typed them
    ShownWindow whose = ShownWindow::Game;
};

std::unique_ptr<GameWindow> g_window;

// The game's window once another client destroyed it, kept where nothing tears it down: SDL, asked to
// destroy it, would hide it first and wait for good for the server to say it was unmapped, and ending
// SDL's video destroys every window left.
GameWindow* g_goneWindow = nullptr;

uint32_t g_minimiseCount = 0;
bool g_minimisedForTests = false;

std::mutex g_queueMutex;
std::deque<Message> g_queue;

bool NamesHeadlessDriver(const char* driver) {
    return driver != nullptr && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0);
}

bool HasDisplay() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

// SDL takes an empty SDL_VIDEODRIVER as none.
bool NamesNoDriver() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen == nullptr || *chosen == '\0';
}

// Neither a display nor a driver named: the game runs on SDL's dummy driver.
bool NamesNeitherDisplayNorDriver() { return NamesNoDriver() && !HasDisplay(); }

// Whether SDL will end up on a driver without a screen, judged before video starts.
bool ExpectsHeadless() {
    if (!NamesNoDriver()) {
        return NamesHeadlessDriver(std::getenv("SDL_VIDEODRIVER"));
    }
    return NamesHeadlessDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER)) || !HasDisplay();
}

Message MakeMessage(MessageType type) {
    Message message;
    message.type = type;
    return message;
}

bool WindowFlagMinimised() {
    return g_window != nullptr &&
           (g_minimisedForTests || (SDL_GetWindowFlags(g_window->window.get()) & SDL_WINDOW_MINIMIZED) != 0);
}

// The control code Windows' key translation would type for this key, 0 for none.
uint32_t ControlCharacter(const SDL_Keysym& key) {
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    switch (key.scancode) {
        case SDL_SCANCODE_BACKSPACE: return ctrl ? 0x7F : 0x08;
        case SDL_SCANCODE_TAB: return ctrl ? 0 : 0x09;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return ctrl ? 0x0A : 0x0D;
        case SDL_SCANCODE_ESCAPE: return 0x1B;
        default: break;
    }
    // Ctrl with Alt is AltGr on many layouts: its characters come as text.
    if (!ctrl || alt) {
        return 0;
    }
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
        return static_cast<uint32_t>(key.sym - SDLK_a + 1);
    }
    switch (key.sym) {
        case SDLK_LEFTBRACKET: return 0x1B;
        case SDLK_BACKSLASH: return 0x1C;
        case SDLK_RIGHTBRACKET: return 0x1D;
        default: return 0;
    }
}

void TranslateKey(const SDL_KeyboardEvent& event, std::deque<Message>& out) {
    const SDL_Keysym& key = event.keysym;
    const bool down = event.type == SDL_KEYDOWN;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool isAlt = key.scancode == SDL_SCANCODE_LALT || key.scancode == SDL_SCANCODE_RALT;
    // As on Windows: Alt itself, F10, and keys while Alt (without Ctrl) is held are system keys.
    const bool sys = key.scancode == SDL_SCANCODE_F10 || (!ctrl && (isAlt || (key.mod & KMOD_ALT) != 0));
    const KeyCodes codes = TranslateScancode(key.scancode, (key.mod & KMOD_NUM) != 0);

    Message message = MakeMessage(down ? (sys ? MessageType::SysKeyDown : MessageType::KeyDown)
                                       : (sys ? MessageType::SysKeyUp : MessageType::KeyUp));
    message.keyCode = codes.scanCode;
    message.virtualKey = codes.virtualKey;
    out.push_back(message);
    if (!down) {
        return;
    }
    g_window->lastKeyWasSys = sys;
    if (const uint32_t control = ControlCharacter(key); control != 0) {
        Message character = MakeMessage(sys ? MessageType::SysChar : MessageType::Char);
        character.character = control;
        out.push_back(character);
    }
}

void TranslateText(const SDL_TextInputEvent& event, std::deque<Message>& out) {
    const std::string bytes = Utf8ToCp1252(std::string_view(event.text, strnlen(event.text, sizeof(event.text))));
    for (const char byte : bytes) {
        Message message = MakeMessage(g_window->lastKeyWasSys ? MessageType::SysChar : MessageType::Char);
        message.character = static_cast<unsigned char>(byte);
        out.push_back(message);
    }
}

std::optional<MouseButton> ButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return std::nullopt;
    }
}

void TranslateButton(const SDL_MouseButtonEvent& event, std::deque<Message>& out) {
    const std::optional<MouseButton> button = ButtonOf(event.button);
    if (!button) {
        return;
    }
    MessageType type = MessageType::ButtonUp;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        // Windows reports clicks as down, double, down, double...: every second click is a double.
        type = (event.clicks >= 2 && event.clicks % 2 == 0) ? MessageType::ButtonDoubleClick : MessageType::ButtonDown;
    }
    Message message = MakeMessage(type);
    message.button = *button;
    message.x = event.x;
    message.y = event.y;
    out.push_back(message);
}

void TranslateWheel(const SDL_MouseWheelEvent& event, std::deque<Message>& out) {
    // Fine-grained devices report fractions of a notch; Windows counts them in 120ths.
    int32_t delta = event.preciseY != 0.0f ? static_cast<int32_t>(std::lround(event.preciseY * 120.0f)) : event.y * 120;
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) {
        delta = -delta;
    }
    if (delta == 0) {
        return;
    }
    Message message = MakeMessage(MessageType::MouseWheel);
    message.wheelDelta = delta;
    out.push_back(message);
}

void TranslateWindowEvent(const SDL_WindowEvent& event, std::deque<Message>& out) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            Message message = MakeMessage(MessageType::Activate);
            message.active = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            message.minimised = g_window->minimised || WindowFlagMinimised();
            out.push_back(message);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            if (event.event != SDL_WINDOWEVENT_SIZE_CHANGED) {
                g_window->minimised = event.event == SDL_WINDOWEVENT_MINIMIZED;
            }
            WindowPresenter::RequestRepaint();
            Message message = MakeMessage(MessageType::Size);
            message.minimised = g_window->minimised;
            if (!message.minimised) {
                SDL_GetWindowSize(g_window->window.get(), &message.x, &message.y);
            }
            out.push_back(message);
            break;
        }
        case SDL_WINDOWEVENT_MOVED: {
            Message message = MakeMessage(MessageType::Move);
            message.x = event.data1;
            message.y = event.data2;
            out.push_back(message);
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            WindowPresenter::RequestRepaint();
            out.push_back(MakeMessage(MessageType::Paint));
            break;
        case SDL_WINDOWEVENT_CLOSE: out.push_back(MakeMessage(MessageType::Close)); break;
        default: break;
    }
}

void TranslateEvent(const SDL_Event& event, std::deque<Message>& out) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: TranslateKey(event.key, out); break;
        case SDL_TEXTINPUT: TranslateText(event.text, out); break;
        case SDL_MOUSEMOTION: {
            Message message = MakeMessage(MessageType::MouseMove);
            message.x = event.motion.x;
            message.y = event.motion.y;
            out.push_back(message);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: TranslateButton(event.button, out); break;
        case SDL_MOUSEWHEEL: TranslateWheel(event.wheel, out); break;
        case SDL_WINDOWEVENT: TranslateWindowEvent(event.window, out); break;
        case SDL_QUIT: out.push_back(MakeMessage(MessageType::Close)); break;
        default: break;
    }
}

}  // namespace

namespace {

// Starts video for the one window: SDL's dummy driver where no display is named and no driver asked
// for. Null when video does not start.
std::unique_ptr<GameWindow> StartVideo() {
    if (NamesNeitherDisplayNorDriver()) {
        // Over an empty SDL_VIDEODRIVER too, which would otherwise keep the hint from counting.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    SDL_ClearError();
    auto state = std::make_unique<GameWindow>();
    if (!state->video.ok()) {
        return nullptr;
    }
    return state;
}

bool OpenWindow(std::unique_ptr<GameWindow> state, const char* title, int x, int y, int width, int height,
                Uint32 flags) {
    const std::string utf8Title = Cp1252ToUtf8(title != nullptr ? title : "");
    {
        // A shown window is waited for until the window manager has carried out the request; a hidden
        // one is not waited for.
        std::optional<WindowShowWait> shown;
        if ((flags & SDL_WINDOW_HIDDEN) == 0) {
            shown.emplace(state->whose);
        }
        state->window.reset(SDL_CreateWindow(utf8Title.c_str(), x, y, width, height, flags));
    }
    if (state->window == nullptr) {
        return false;
    }
    state->textInput = std::make_unique<TextInput>();
    g_window = std::move(state);
    return true;
}

// Whether one of the drivers in SDL's comma-separated list has no screen.
bool ListsHeadlessDriver(const char* list) {
    std::string_view rest = list != nullptr ? list : "";
    while (!rest.empty()) {
        const size_t comma = std::min(rest.find(','), rest.size());
        if (NamesHeadlessDriver(std::string(rest.substr(0, comma)).c_str())) {
            return true;
        }
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    return false;
}

// With no driver named, SDL falls back to its offscreen driver when no display answers: the game
// would run where nobody sees it, holding the single-instance lock.
bool ShowsNothingUnasked() {
    return NamesHeadlessDriver(SDL_GetCurrentVideoDriver()) && !ListsHeadlessDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER));
}

// One line on standard error: the displays named, what SDL's video did, and SDL's own reason.
void ReportNoDisplayAnswered(const std::string& outcome, const std::string& sdlReason) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string named = std::string("DISPLAY=") + (display != nullptr ? display : "(unset)");
    if (wayland != nullptr && *wayland != '\0') {
        named += std::string(", WAYLAND_DISPLAY=") + wayland;
    }
    std::fprintf(stderr, "No display answered (%s): %s%s%s\n", named.c_str(), outcome.c_str(),
                 sdlReason.empty() ? "" : "; SDL says: ", sdlReason.c_str());
}

}  // namespace

bool CreateGameWindow(const char* title) {
    if (g_window != nullptr) {
        SetWindowTitle(title);
        return true;
    }
    EndCleanlyOnLostDisplay();
    NoteProtocolErrors();
    std::unique_ptr<GameWindow> state = StartVideo();
    if (state == nullptr) {
        // The drivers SDL_VIDEODRIVER names found no display that answers.
        ReportNoDisplayAnswered("SDL could start none of the video drivers asked for", SDL_GetError());
        return false;
    }
    if (ShowsNothingUnasked()) {
        ReportNoDisplayAnswered(std::string("SDL could only start its \"") + SDL_GetCurrentVideoDriver() +
                                    "\" video driver, which shows no window",
                                SDL_GetError());
        return false;  // video stops with the state
    }
    if (NamesNeitherDisplayNorDriver()) {
        std::fputs(
            "No display was found (DISPLAY and WAYLAND_DISPLAY are unset): the game runs without a window; "
            "SDL_VIDEODRIVER=dummy runs it so on purpose.\n",
            stderr);
    }
    if (!OpenWindow(std::move(state), title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultClientWidth,
                    kDefaultClientHeight, SDL_WINDOW_SHOWN)) {
        return false;
    }
    EndCleanlyOnLostDisplay();
    WatchGameWindowEvents();
    Message activate = MakeMessage(MessageType::Activate);
    activate.active = true;
    PostMessage(activate);
    return true;
}

bool CreatePopupWindow(const char* title, const char* className) {
    if (g_window != nullptr) {
        return false;
    }
    if (className != nullptr && *className != 0) {
        // SDL reads the class from here when it makes the X window.
        setenv("SDL_VIDEO_X11_WMCLASS", className, 1);
    }
    std::unique_ptr<GameWindow> state = StartVideo();
    if (state == nullptr) {
        return false;
    }
    state->whose = ShownWindow::Installer;
    return OpenWindow(std::move(state), title, 0, 0, 1, 1,
                      SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
}

void PlaceWindow(const WindowPlacement& placement) {
    if (g_window == nullptr) {
        return;
    }
    SDL_Window* window = g_window->window.get();
    SDL_SetWindowSize(window, std::max(placement.width, 1), std::max(placement.height, 1));
    SDL_SetWindowPosition(window, placement.x, placement.y);
    // The popup's program has nothing of its own to clean up before it shows anything: a termination
    // request ends the wait for the window manager as it ends a box's.
    const BlockingWait ended;
    const WindowShowWait shown(g_window->whose, GetGameXWindow());
    SDL_ShowWindow(window);
}

bool GetWindowPlacement(WindowPlacement* placement) {
    if (g_window == nullptr || placement == nullptr) {
        return false;
    }
    SDL_Window* window = g_window->window.get();
    SDL_GetWindowPosition(window, &placement->x, &placement->y);
    SDL_GetWindowSize(window, &placement->width, &placement->height);
    return true;
}

void DestroyGameWindow() {
    g_window.reset();
    ForgetDisplayConnection();
    std::lock_guard guard(g_queueMutex);
    g_queue.clear();
}

bool HasGameWindow() { return g_window != nullptr; }

bool IsHeadless() {
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr) {
        return NamesHeadlessDriver(driver);
    }
    return ExpectsHeadless();
}

bool PeekMessage(Message& message) {
    std::unique_lock lock(g_queueMutex);
    if (g_queue.empty() && g_window != nullptr) {
        // Translate SDL's events one at a time until one gives a message, so that the rest stay
        // behind anything posted meanwhile.
        lock.unlock();
        std::deque<Message> translated;
        const unsigned long gameWindow = GetGameXWindow();
        bool destroyed = false;
        SDL_Event event;
        while (translated.empty() && !destroyed && SDL_PollEvent(&event) != 0) {
            destroyed = TakeGameWindowEvent(event, gameWindow);
            TranslateEvent(event, translated);
        }
        // The game's window destroyed by another client, as its own event or a refused request tells,
        // closes the game as its close button does; nothing touches the window from here on.
        const bool refused = TakeProtocolErrors(gameWindow);
        if (destroyed || refused) {
            g_goneWindow = g_window.release();
            translated.push_back(MakeMessage(MessageType::Close));
        }
        lock.lock();
        g_queue.insert(g_queue.end(), translated.begin(), translated.end());
    }
    if (g_queue.empty()) {
        return false;
    }
    message = g_queue.front();
    g_queue.pop_front();
    return true;
}

void PostMessage(const Message& message) {
    std::lock_guard guard(g_queueMutex);
    g_queue.push_back(message);
}

bool HasPostedMessages() {
    std::lock_guard guard(g_queueMutex);
    return !g_queue.empty();
}

bool IsWindowMinimised() { return WindowFlagMinimised(); }

void MinimiseWindow() {
    if (g_window != nullptr) {
        ++g_minimiseCount;
        SDL_MinimizeWindow(g_window->window.get());
    }
}

uint32_t GetMinimiseCountForTests() { return g_minimiseCount; }

void SetWindowMinimisedForTests(bool minimised) { g_minimisedForTests = minimised; }

void SetWindowTitle(const char* title) {
    if (g_window != nullptr) {
        SDL_SetWindowTitle(g_window->window.get(), Cp1252ToUtf8(title != nullptr ? title : "").c_str());
    }
}

void SetClientSize(int width, int height) {
    if (g_window != nullptr && width > 0 && height > 0) {
        SDL_SetWindowSize(g_window->window.get(), width, height);
    }
}

void ShowSystemCursor(bool show) {
    // SDL sets the cursor on each of its windows, the one another client destroyed too.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && g_goneWindow == nullptr) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

void WarpPointer(int x, int y) {
    if (g_window != nullptr) {
        SDL_WarpMouseInWindow(g_window->window.get(), x, y);
    }
}

SDL_Window* GetSdlWindow() { return g_window != nullptr ? g_window->window.get() : nullptr; }

ShownWindow GetShownWindow() { return g_window != nullptr ? g_window->whose : ShownWindow::Game; }

bool IsGameWindowGone() { return g_goneWindow != nullptr; }

bool IsMainThread() { return std::this_thread::get_id() == g_mainThread; }

void ReleaseDisplayForExit() {
    if (!IsMainThread()) {
        return;
    }
    g_window.reset();
    // Other units may hold their own references on video; the display modes must go back anyway. Not
    // when another client destroyed the game's window: SDL would wait for good destroying it.
    if (SDL_GetCurrentVideoDriver() != nullptr && !IsGameWindowGone()) {
        SDL_VideoQuit();
    }
    ForgetDisplayConnection();
}

}  // namespace platform
