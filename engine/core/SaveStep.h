// A save's step for the layers above the core that do not use the platform layer themselves (the game's
// statistics): every disk call of a save, from its first look at the file to its last sync, is made while
// one lives, so that the end of the program waits for it however slow the disk (platform/EndRequestWatch.h).
#pragma once

#include "platform/EndRequestWatch.h"

class CSaveStep {
public:
    CSaveStep();
    ~CSaveStep();
    CSaveStep(const CSaveStep&) = delete;
    CSaveStep& operator=(const CSaveStep&) = delete;

private:
    platform::SaveStepUnderWay step;
};
