// Points and ball-speed display switches.
#include "game/ScoreDisplay.h"

int32_t DisplayMultiplier = 1;
bool ShowBallSpeed = false;
