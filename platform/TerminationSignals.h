// Termination requests from outside the program (Ctrl+C, SIGTERM, a closed terminal). Once caught
// they no longer end the process at once: they are remembered, and the program cancels its work and
// ends its own way, cleaning up behind it.
#pragma once

namespace platform {

// From now on SIGINT, SIGTERM and SIGHUP only raise the request. Call it before the video system
// starts, so it never turns them into a window's quit request.
void CatchTerminationSignals();
bool IsTerminationRequested();
// Tests raise and clear the request without a signal.
void SetTerminationRequestedForTests(bool requested);

}  // namespace platform
