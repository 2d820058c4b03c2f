// What the game window shows, read back from SDL's renderer, against the picture the display
// reads back as shown.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/Display.h"
#include "platform/SdlWindow.h"

namespace testwindow {

// How many of the window's pixels differ from the picture read back; -1 where SDL gives the window
// no renderer. The window must be the picture's size, so one pixel is one pixel.
inline int PixelsUnlikeReadBack(const platform::Display& display) {
    SDL_Window* window = platform::GetSdlWindow();
    SDL_Renderer* renderer = window != nullptr ? SDL_GetRenderer(window) : nullptr;
    if (renderer == nullptr) {
        return -1;
    }
    const platform::PresentedPicture picture = display.ReadPresentedPixels();
    std::vector<uint32_t> shown(picture.pixels.size());
    // Read in window coordinates, then put the picture's logical size back.
    EXPECT_EQ(SDL_RenderSetLogicalSize(renderer, 0, 0), 0);
    EXPECT_EQ(SDL_RenderSetViewport(renderer, nullptr), 0);
    const SDL_Rect rect{0, 0, picture.width, picture.height};
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, shown.data(), picture.width * 4), 0);
    EXPECT_EQ(SDL_RenderSetLogicalSize(renderer, picture.width, picture.height), 0);
    int differ = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        differ += (shown[i] | 0xFF000000u) != picture.pixels[i] ? 1 : 0;
    }
    return differ;
}

}  // namespace testwindow
