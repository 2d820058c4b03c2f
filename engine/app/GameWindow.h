// The program entry, the game window's message handling and the message pump that feeds the
// keyboard and mouse state.
#pragma once

#include <cstdint>

#include "engine/input/TypedCodes.h"
#include "platform/Window.h"

// The process entry: single instance, window, write test, the game object, then the main loop.
// Returns only when start-up fails (-1 for a second copy, 0 when the folder is not writable).
int WinMain(const char* commandLine);

// The game window's message pump, which PumpMessages runs: removes and handles every waiting
// message, feeding the keyboard and mouse state; a nested call returns at once.
void PumpGameWindowMessages();

// Handles one message of the game window; true when it was consumed.
bool GameWindowProc(const platform::Message& message);

// The engine's typed code for a non-character key (virtual-key code), 0 for none.
TypedKey MapKeyToTypedCode(uint32_t virtualKey);

// Gives the window a caption and the screen's client size, inside the desktop.
void SizeWindowForWindowedMode();

// The activation state the pump keeps (the last activation and minimise messages).
bool IsGameWindowActive();
bool IsGameWindowMinimised();
void SetGameWindowState(bool active, bool minimised);

// Called by the window procedure when the window closes: stops sound, deletes the game object the
// entry owns, ends the process with 0.
[[noreturn]] void ShutdownGame();
