// What the engine asks of the desktop itself.
#pragma once

namespace platform {

// Bits per pixel of the desktop's display mode (32 when it cannot be asked).
int GetDesktopBitDepth();

}  // namespace platform
