// The switches of how points and ball speed are shown, which typed codes flip.
#pragma once

#include <cstdint>

// The score board and the points messages show points multiplied by this (1 or 57); points that
// are kept never change with it.
extern int32_t DisplayMultiplier;
// While on, the score board also shows the average ball speed.
extern bool ShowBallSpeed;
