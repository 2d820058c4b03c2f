// X protocol errors (requests the server refused): Xlib's own handler ends the process at the first,
// whatever it names. The game's notes each one and goes on; the main thread weighs them at its next pump.
#pragma once

#include <cstdint>
#include <string>

union SDL_Event;

namespace platform {

// A refused request, as the server reports it.
struct ProtocolError {
    uint8_t errorCode = 0;
    uint8_t requestCode = 0;     // the request's major opcode
    uint8_t minorCode = 0;       // an extension's own request
    unsigned long resource = 0;  // the id the request named
};

enum class ProtocolErrorMeaning {
    OtherWindowGone,  // BadWindow or BadDrawable naming a window that is not the game's: said, play goes on
    GameWindowGone,   // BadWindow or BadDrawable naming the game's window: another client destroyed it
    OnDeadWindow,     // naming the game's window once it was found destroyed: nothing more to say
    Fatal,            // anything else: the game ends as on a lost display
};

// gameWindow: the game's X window (0 for none); deadWindow: the game's window found destroyed (0 while
// none was).
ProtocolErrorMeaning WeighProtocolError(const ProtocolError& error, unsigned long gameWindow, unsigned long deadWindow);

// "BadWindow, request 25.0, resource 0x1a00004": the core protocol's name of the error where it has one.
std::string DescribeProtocolError(const ProtocolError& error);

// From this call on, in this process, X protocol errors are noted and the request that met one goes
// on (with the error's result). Called before SDL's video starts, for the game only: SDL's own handler,
// set then, passes every error to the one it replaced. A box's process (forked by SDL) ends with
// code 1 at its first error, as under Xlib's handler: it never looks at what was noted.
void NoteProtocolErrors();

// The game's X window now (SDL makes a new one when the renderer needs it); 0 without one.
unsigned long GetGameXWindow();

// On the main thread, at each pump: weighs the errors noted since the last call. A window that is not
// the game's is said on standard error, once for each of the last 16 windows said (one said before
// them is said again when it comes back); an error of any other meaning ends the process as the lost
// display does, naming it. True once, when the game's window was found destroyed by another client
// (here or by TakeGameWindowEvent): the caller closes the game as its close button does. An error naming
// the window the last call was given is never left out, however many other errors come with it.
[[nodiscard]] bool TakeProtocolErrors(unsigned long gameWindow);

// From this call on SDL hands each X event of its windows on (SDL_SYSWMEVENT). Called once the game's
// window is up: no refused request may be left to tell that another client destroyed it (an unmapped
// window is asked nothing, and a burst of other windows' errors may come with the one that names it).
void WatchGameWindowEvents();

// On the main thread, for each event the pump takes: true once, when it tells that gameWindow (the game's
// X window now) was destroyed.
[[nodiscard]] bool TakeGameWindowEvent(const SDL_Event& event, unsigned long gameWindow);

// Safe in a crash handler: when an error that ends the game was noted and the pump has not taken it
// (the request's caller went on with the failed result and crashed), writes the error's line and
// ends the process with code 1 at once (the sound is not stopped and the queued saves are not waited
// for); otherwise returns.
void EndOnNotedEndingError();

}  // namespace platform
