// The game shell's part in the entry and in the application's start-up. The shell sits above the
// application: it sets these when the program starts, and the entry and the application call them.
#pragma once

#include <memory>

class CApplication;

struct ShellHooks {
    // Builds and loads the main game object and hands it to the entry.
    std::unique_ptr<CApplication> (*createGame)() = nullptr;
    // Sets the screen's mode from the settings and switches, or from the given mode. Both are called
    // by the application's constructor, which passes itself: it is not built yet.
    void (*setStartupDisplayMode)(CApplication& app, int bits, int width, int height) = nullptr;
    // Applies the sound settings to the sound manager and the application's music volume.
    void (*applySoundSettings)(CApplication& app) = nullptr;
    // Called by an end (a close or a signal) that comes while createGame still builds the game, which
    // the entry then never deletes: makes the exit save of what the start has read so far, and
    // nothing before the statistics are read.
    void (*saveUnfinishedStart)() = nullptr;
};

void SetShellHooks(const ShellHooks& hooks);
const ShellHooks& GetShellHooks();
