// Starting programs and opening documents and addresses.
#pragma once

#include "platform/Spawn.h"

// Arguments go to the program as they are: no shell sees them.
// hidden has no meaning on this desktop; process, when given, receives the started process.
[[nodiscard]] bool StartProgram(const char* program, const char* argument, int hidden, platform::ProcessHandle* process,
                                const char* folder);
bool IsProcessRunning(platform::ProcessHandle process);
// Web addresses (http, https, file) and existing local files only; anything else is refused.
// A full-screen game steps aside first; without a desktop opener a box names what to open by hand.
bool OpenWithShell(const char* fileOrAddress);
