// Connects the hooks the engine's layers declare to what only the application has.
#pragma once

// Sets the game window's pump and size, the keyboard and mouse and the count of drawn frames into
// the layers below the application. The program's entry calls it before anything can wait,
// present or hold the screen.
void ConnectLayerHooks();
