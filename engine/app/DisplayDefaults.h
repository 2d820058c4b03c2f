// The default display mode.
#pragma once

int GetDefaultScreenWidth();
int GetDefaultScreenHeight();
int GetDefaultBitDepth();
