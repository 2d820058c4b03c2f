// Video options and the display mode chosen at start-up.
#pragma once

// Sets the screen's mode from the settings and switches, or from the given mode when width and
// height are not 0. Ends the process when no mode can be set.
void SetStartupDisplayMode(int bits, int width, int height);
