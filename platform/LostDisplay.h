// The end of the game when its X display goes away (the server ended, a remote or nested display
// closed).
#pragma once

namespace platform {

// From this call on, when an X connection is lost, the sound stops, the saves already handed to the
// background writer land and the process ends with code 1, running no exit handler or static
// destructor (Xlib's own handler would exit). No save of the game's own is asked for. Called before
// SDL's video starts, for the game only (the installer wrapper leaves on a lost display through its
// exit handlers), and again once the game's window is up: on X, a crash that comes after the
// window's connection is lost then ends the process the same way (below).
void EndCleanlyOnLostDisplay();

// Some libraries talk to the display server without checking its replies (the OpenGL driver while it
// sets up a renderer): the server gone, they crash before Xlib notices. From this call on, a crash
// (SIGSEGV, SIGBUS) while the connection's socket has reached its end prints the lost display's line
// and ends the process with code 1; only what is safe in a signal handler runs, so no sound is stopped
// and no save is waited for. Once an X protocol error that ends the game has been noted, any crash, on
// any thread and whatever its cause (before the pump takes the error, or while the end it begins runs),
// ends so with that error's line (EndOnNotedEndingError). Any other crash reaches the handler that was
// there before (the sanitizers', the default one), as if this one did not exist. The connection counts as lost once
// the server has closed its end, whether or not bytes it sent before are still unread.
void EndCrashesAfterLostConnection(int connection);

// The display's connection is closed: from this call on every crash reaches the handler before, as its
// number may name another socket later. A later EndCrashesAfterLostConnection watches again.
void ForgetDisplayConnection();

// The lost display's end, from the main thread or Xlib's handler: the sound stops, the saves already handed
// to the background writer land, the line goes to standard error and the process ends with code 1,
// running no exit handler or static destructor. A second thread that comes here meanwhile waits for the
// first to end the process.
[[noreturn]] void EndAsOnLostDisplay(const char* line);

}  // namespace platform
