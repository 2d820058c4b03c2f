// The end of the game when its X display goes away (the server ended, a remote or nested display
// closed).
#pragma once

namespace platform {

// Once SDL's video runs on X: when the connection is lost, the sound stops, the saves already handed
// to the background writer land and the process ends with code 1, running no exit handler or static
// destructor (Xlib's own handler would exit). No save of the game's own is asked for. Elsewhere, or a
// second time, it does nothing.
void EndCleanlyOnLostDisplay();

}  // namespace platform
