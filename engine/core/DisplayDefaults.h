// The default display mode and the bit depth chosen at start-up.
#pragma once

int GetDefaultScreenWidth();
int GetDefaultScreenHeight();
int GetDefaultBitDepth();
// The application's chosen bit depth, or 8 when there is no application.
int GetScreenBitDepth();
