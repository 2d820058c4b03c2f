// Entry, window procedure and message pump.
#include "engine/app/GameWindow.h"

#include <cstdlib>
#include <memory>

#include "engine/app/Application.h"
#include "engine/app/ScreenSize.h"
#include "engine/app/ShellHooks.h"
#include "engine/core/CommandLine.h"
#include "engine/core/LogSection.h"
#include "engine/core/MessagePump.h"
#include "engine/core/ProgramFolders.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/input/TypedCodes.h"
#include "engine/sound/SoundManager.h"
#include "platform/BackgroundWriter.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/EndRequestWatch.h"
#include "platform/FileSystem.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"

namespace {

// Key codes are scan codes with the extended-key bit: 0 to 511.
constexpr uint32_t kKeyCodeMask = CKeyboardState::kKeyCount - 1;

bool g_windowActive = false;
bool g_windowMinimised = false;
bool g_inPump = false;
// The game object's one owner is the entry's; it holds the object once CreateGame has returned. A
// close that arrives while the object is still being built (its start-up pumps messages) must not
// delete half an object.
std::unique_ptr<CApplication>* g_gameOwner = nullptr;

constexpr const char* kMutexName = "VantorCurrentlyRunningMutex";
// A Linux desktop has no one task bar to point at: the player switches to the game's window.
constexpr const char* kAlreadyRunningText =
    "This program is already running.  Switch to its window to continue playing.";
constexpr const char* kNotWritableText =
    "Executable path is not writable.  If you launched the application directly from the CD, please run the "
    "installer to install the application.";

bool IsRunning() { return g_windowActive && !g_windowMinimised; }

void FeedInput(const platform::Message& message) {
    CKeyboardState& keyboard = CKeyboardState::Get();
    CMouse& mouse = CMouse::Get();
    switch (message.type) {
        case platform::MessageType::ContextMenu: keyboard.PutTypedChar(CodeOf(TypedKey::ContextMenu)); break;
        case platform::MessageType::KeyDown:
        case platform::MessageType::SysKeyDown:
            keyboard.PutTypedChar(CodeOf(MapKeyToTypedCode(message.virtualKey)));
            keyboard.OnKeyDown(message.keyCode & kKeyCodeMask);
            break;
        case platform::MessageType::KeyUp:
        case platform::MessageType::SysKeyUp: keyboard.OnKeyUp(message.keyCode & kKeyCodeMask); break;
        case platform::MessageType::Char:
        case platform::MessageType::SysChar: keyboard.PutTypedChar(message.character & 0xFF); break;
        case platform::MessageType::MouseMove:
            // As the window message carries them: x unsigned 16 bits, y signed 16 bits.
            mouse.OnMove(static_cast<int32_t>(static_cast<uint16_t>(message.x)),
                         static_cast<int32_t>(static_cast<int16_t>(message.y)));
            break;
        case platform::MessageType::ButtonDown: mouse.OnButtonDown(message.button); break;
        case platform::MessageType::ButtonUp: mouse.OnButtonUp(message.button); break;
        case platform::MessageType::ButtonDoubleClick: mouse.OnDoubleClick(message.button); break;
        case platform::MessageType::MouseWheel: mouse.OnWheel(static_cast<int16_t>(message.wheelDelta)); break;
        default: break;
    }
}

}  // namespace

bool IsGameWindowActive() { return g_windowActive; }
bool IsGameWindowMinimised() { return g_windowMinimised; }

void SetGameWindowState(bool active, bool minimised) {
    g_windowActive = active;
    g_windowMinimised = minimised;
}

TypedKey MapKeyToTypedCode(uint32_t virtualKey) {
    namespace vk = platform::vk;
    bool control = CKeyboardState::Get().IsControlDown();
    switch (virtualKey) {
        case vk::Tab: return control ? TypedKey::Tab : TypedKey::None;
        case vk::Prior: return TypedKey::PageUp;
        case vk::Next: return TypedKey::PageDown;
        case vk::End: return TypedKey::End;
        case vk::Home: return TypedKey::Home;
        case vk::Left: return TypedKey::Left;
        case vk::Up: return TypedKey::Up;
        case vk::Right: return TypedKey::Right;
        case vk::Down: return TypedKey::Down;
        case vk::Insert: return TypedKey::Insert;
        case vk::Delete: return TypedKey::Delete;
        case vk::F1: return TypedKey::F1;
        case vk::F4: return TypedKey::F4;
        case vk::F5: return TypedKey::F5;
        case vk::F6: return TypedKey::F6;
        case vk::F7: return TypedKey::F7;
        case vk::F8: return TypedKey::F8;
        case vk::F9: return TypedKey::F9;
        case vk::F10: return TypedKey::F10;
        case vk::F11: return TypedKey::F11;
        case vk::F12: return TypedKey::F12;
        default: break;
    }
    // Ctrl with a digit key types the digit's own code.
    if (virtualKey >= vk::Digit0 && virtualKey <= vk::Digit0 + 9) {
        return control ? static_cast<TypedKey>(virtualKey) : TypedKey::None;
    }
    return TypedKey::None;
}

void PumpGameWindowMessages() {
    if (g_inPump) {
        return;
    }
    g_inPump = true;
    const auto inBackground = [] { return TheApplication != nullptr && TheApplication->GetRunInBackground(); };
    // An inactive window throttles the main loop to about ten rounds a second (every round while
    // running in the background): each call sleeps once, before its first look at the queue, and then
    // takes all that waits. A pointer crossing the inactive window queues a move for every step, and
    // such a backlog must never hold an activation or a termination request behind it.
    if (!IsRunning()) {
        platform::SleepMilliseconds(inBackground() ? 1 : 100);
    }
    for (;;) {
        // Ctrl+C, SIGTERM or a closed terminal (SIGHUP) ends the game as closing its window does: the
        // game saves what it keeps and the queued saves land first. Looked at before every message.
        if (platform::IsTerminationRequested()) {
            ShutdownGame();
        }
        const bool throttled = !IsRunning() && !inBackground();
        platform::Message message;
        const bool got = platform::PeekMessage(message);
        if (throttled) {
            g_windowMinimised = platform::IsWindowMinimised();
        }
        if (!got) {
            break;
        }
        FeedInput(message);
        GameWindowProc(message);
    }
    g_inPump = false;
}

void ShutdownGame() {
    platform::NoteEndBegun();
    GetSoundManager().StopAllVoices();
    GetSoundManager().RestorePrimaryVolume();
    // Half an object is never deleted: what the unfinished start has read is saved instead.
    if (g_gameOwner == nullptr && GetShellHooks().saveUnfinishedStart != nullptr) {
        GetShellHooks().saveUnfinishedStart();
    }
    if (g_gameOwner == nullptr || *g_gameOwner == nullptr) {
        platform::ExitProcess(0);
    }
    g_gameOwner->reset();
    platform::DestroyGameWindow();
    platform::FinishBackgroundSaves();
    std::exit(0);
}

bool GameWindowProc(const platform::Message& message) {
    using platform::MessageType;
    switch (message.type) {
        case MessageType::Close:
        case MessageType::Quit: ShutdownGame();
        case MessageType::Move:
        case MessageType::Size:
            g_windowMinimised = message.type == MessageType::Size ? message.minimised : platform::IsWindowMinimised();
            if (TheApplication != nullptr) {
                TheApplication->SetActive(IsRunning());
                TheApplication->RequestFrame();
            }
            return false;
        case MessageType::Activate:
            g_windowActive = message.active;
            g_windowMinimised = message.minimised;
            if (TheApplication != nullptr) {
                TheApplication->SetActive(IsRunning());
                CKeyboardState& keyboard = CKeyboardState::Get();
                keyboard.ClearAll(true);
                keyboard.ClearPressed(true);
                keyboard.ClearDown(true);
                TheApplication->ResetFrameRateMeters();
                TheApplication->RequestFrame();
            }
            return false;
        case MessageType::Paint:
            // An uncovered window shows its picture again, active or not. Full screen play (in a window
            // on a desktop too) would flip to the next frame: the display shows the last one again, and
            // the next frame the game runs is drawn whole.
            if (TheApplication != nullptr) {
                TheApplication->RequestFrame();
            }
            if (TheApplication != nullptr && TheApplication->GetScreen() != nullptr && !IsScreenFullScreen()) {
                TheApplication->GetScreen()->Present();
            } else if (platform::Display* display = platform::Display::Current()) {
                display->ShowAgain();
            }
            return true;
        case MessageType::SysKeyDown: {
            namespace vk = platform::vk;
            uint32_t key = message.virtualKey & 0xFF;
            // Alt, Alt+Space, F10 and the Windows keys never open a system menu.
            return key == vk::Menu || key == vk::Space || key == vk::LWin || key == vk::RWin || key == vk::Apps ||
                   key == vk::F10;
        }
        default: return false;
    }
}

void SizeWindowForWindowedMode() {
    int width = kScreenWidth;
    int height = kScreenHeight;
    if (TheApplication != nullptr && TheApplication->GetScreen() != nullptr) {
        width = TheApplication->GetScreen()->GetWidth();
        height = TheApplication->GetScreen()->GetHeight();
    }
    platform::SetClientSize(width, height);
}

int WinMain(const char* commandLine) {
    // Before the video system starts, which would otherwise take Ctrl+C and SIGTERM for itself and
    // leave SIGHUP to end the process at once. A game started under nohup keeps running when its
    // terminal closes.
    platform::CatchTerminationSignals(true);
    // A display that does not answer holds the main loop where it never looks at a request: the
    // program then still ends within seconds, its queued saves landed.
    platform::WatchEndRequests();
    platform::IgnoreBrokenPipes();
    if (!platform::AcquireInstanceLock(kMutexName)) {
        // The second copy has nothing to save: a signal while its box waits ends it.
        platform::EndBlockingWaitsOnRequest(-1);
        platform::ShowMessageBox("Program Already Running", kAlreadyRunningText);
        return -1;
    }
    SetCommandLine(commandLine);

    if (!platform::CreateGameWindow(kProductName)) {
        platform::FatalExit("FATAL ERROR", "Can't allocate my window");
    }
    // A newly shown window is the foreground one, so the game's start-up pumps messages at full
    // speed instead of sleeping as for a window in the background.
    SetGameWindowState(true, false);

    SetCurrentFolderToProgram();

    // The probe never writes through a link or another entry that holds its name.
    if (!platform::ProbeNewFile("TestDestinationReadibility.txt")) {
        platform::EndBlockingWaitsOnRequest(0);  // nothing to save yet either
        platform::ShowMessageBox("Error", kNotWritableText);
        return 0;
    }

    // The process ends by exit, never by returning: the owner lives until the window closes.
    std::unique_ptr<CApplication> game;
    {
        const CLogSection setup("Setup Game");
        if (GetShellHooks().createGame != nullptr) {
            game = GetShellHooks().createGame();
        }
        g_gameOwner = &game;
    }

    if (TheApplication != nullptr && TheApplication->GetScreen() != nullptr && !IsScreenFullScreen()) {
        SizeWindowForWindowedMode();
    }

    for (;;) {
        PumpMessages();
        bool run = IsRunning();
        if (TheApplication != nullptr) {
            TheApplication->SetWindowActive(run);
        }
        if (TheApplication != nullptr && (run || TheApplication->GetRunInBackground())) {
            TheApplication->NoteMessagesPumped();
            TheApplication->RunFrame();
            // Until the next step is owed the game is idle: the messages are taken again when it is.
            platform::WaitPrecisely(TheApplication->GetTimeToNextStep());
        }
    }
}
