// Screen frame. Until the display exists the screen is the game window at the chosen size.
#include "engine/graphics/ScreenFrame.h"

#include "platform/Window.h"

CScreenFrame::CScreenFrame() = default;
CScreenFrame::~CScreenFrame() = default;

bool CScreenFrame::SetVideoMode(int bits, int newWidth, int newHeight, int) {
    if (newWidth <= 0 || newHeight <= 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return false;
    }
    width = newWidth;
    height = newHeight;
    bitDepth = bits;
    platform::SetClientSize(width, height);
    return true;
}

bool CScreenFrame::Present() { return true; }

void CScreenFrame::UpdateFade(float) {}

bool IsScreenFullScreen() { return true; }
