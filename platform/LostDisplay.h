// The end of the program when its X display goes away (the server ended, a remote or nested display
// closed): Xlib then ends the process through exit.
#pragma once

namespace platform {

// Once SDL's video runs on X: when the connection is lost, the sound stops and the saves already
// handed to the background writer land before Xlib's own handler says so and exits with code 1. No
// save of the program's own is asked for. Elsewhere, or a second time, it does nothing.
void EndCleanlyOnLostDisplay();

}  // namespace platform
