// Wires the game program together: the hooks the engine's layers and the application declare,
// set to what the application and the shell provide.
#pragma once

// Called once by the program's entry, and by the test and benchmark programs that run the game,
// before anything else.
void ConnectProgramHooks();
