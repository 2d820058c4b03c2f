// The one place where the game program's layers are connected.
#include "shell/ProgramHooks.h"

#include "engine/app/LayerHooks.h"
#include "engine/app/ShellHooks.h"
#include "shell/Game.h"
#include "shell/options/SoundOptions.h"
#include "shell/options/VideoOptions.h"

void ConnectProgramHooks() {
    // The layers below the application wait, present and read keys through the application.
    ConnectLayerHooks();
    // The entry and the application's start-up build the game, set the display mode, apply the
    // sound settings and save a start that ends unfinished through the shell.
    SetShellHooks({&CreateGame, &SetStartupDisplayMode, &ApplySoundSettings, &SaveUnfinishedStart});
}
