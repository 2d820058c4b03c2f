// The message pump of the game window, reachable from every layer (the entry defines it).
#pragma once

// Removes and handles every waiting window message; a nested call returns at once.
void PumpMessages();
