// The one game window and its event queue, delivered as the messages the engine's pump expects.
#pragma once

#include <cstdint>

#include "platform/MouseButton.h"

namespace platform {

enum class MessageType : uint8_t {
    KeyDown,  // keyCode, virtualKey
    KeyUp,
    SysKeyDown,  // keys while Alt is down, Alt itself, F10
    SysKeyUp,
    Char,        // character: one Windows-1252 byte; Backspace, Tab, Enter, Escape and
    SysChar,     // Ctrl+letter give their control codes (8, 9, 13, 27, 1..26)
    MouseMove,   // x, y in client coordinates
    ButtonDown,  // button; x, y
    ButtonUp,
    ButtonDoubleClick,
    MouseWheel,  // wheelDelta: 120 per notch, positive away from the user
    ContextMenu,
    Activate,  // active, minimised
    Move,      // x, y: the window's new position
    Size,      // minimised; x, y: the new client width and height (0 when minimised)
    Paint,
    Close,
    Quit,
};

struct Message {
    MessageType type = MessageType::Paint;
    uint32_t keyCode = 0;
    uint32_t virtualKey = 0;
    uint32_t character = 0;
    int32_t x = 0;
    int32_t y = 0;
    MouseButton button = MouseButton::Left;
    int32_t wheelDelta = 0;
    bool active = false;
    bool minimised = false;
};

// Creates the window, shown, with a client area of 640 x 480. Without a display (no DISPLAY and
// no WAYLAND_DISPLAY, SDL_VIDEODRIVER unset or empty) SDL's dummy video driver is chosen, and a line
// on standard error says so. False, video stopped again, when SDL, left to choose, found no display
// that answers and took a driver that shows nothing; the reason and DISPLAY go to standard error.
// Queues an activation, as a newly shown window gets one.
bool CreateGameWindow(const char* title);
// The window's client area on the desktop.
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// The popup form of the one window: undecorated, always on top and without a task-bar entry.
// It starts hidden; PlaceWindow shows it. False while a window exists or when none can be made.
// The class name (X11's WM_CLASS) is the one window managers and desktop tools see.
bool CreatePopupWindow(const char* title, const char* className = nullptr);
// Moves and sizes the client area (sides of at least 1) and shows the window.
void PlaceWindow(const WindowPlacement& placement);
// False without a window.
bool GetWindowPlacement(WindowPlacement* placement);
void DestroyGameWindow();
bool HasGameWindow();
bool IsHeadless();  // running on the dummy video driver

// Takes one waiting message without blocking; false when the queue is empty.
bool PeekMessage(Message& message);
// Adds a message to the end of the queue (tests inject input this way; the quit request too).
void PostMessage(const Message& message);
// True while posted messages wait to be taken (tests wait for the pump to catch up).
bool HasPostedMessages();

bool IsWindowMinimised();
// Whether the game's window covers the display: SDL's full screen, or without a window manager the
// borderless window in the desktop's place; false without a window.
bool IsWindowFullScreen();
// Sends the game's window to the task bar; nothing without a window.
void MinimiseWindow();
// Tests: how often the window was sent to the task bar (SDL's dummy driver cannot show it).
uint32_t GetMinimiseCountForTests();
// Tests: while set, the game's window reads as minimised, as SDL's dummy driver never has it.
void SetWindowMinimisedForTests(bool minimised);
void SetWindowTitle(const char* title);
void SetClientSize(int width, int height);
void ShowSystemCursor(bool show);
// Moves the system pointer to a point of the client area; nothing without a window.
void WarpPointer(int x, int y);

}  // namespace platform
