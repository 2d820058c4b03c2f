// What the engine asks of the desktop itself.
#pragma once

namespace platform {

// Bits per pixel of the desktop's display mode (32 when it cannot be asked).
int GetDesktopBitDepth();

struct DesktopSize {
    int width = 0;
    int height = 0;
};
// The desktop's size in pixels, of the screen the window is on (640 x 480 when it cannot be asked),
// or the size a test set.
DesktopSize GetDesktopSize();
// Tests give the desktop a size of their choosing; 0 x 0 asks the desktop again.
void SetDesktopSizeForTesting(int width, int height);

}  // namespace platform
