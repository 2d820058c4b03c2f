// The sample pictures as drawn: the splash's stars are whole discs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/graphics/Frame.h"
#include "tools/content/ContentPictures.h"

namespace {

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;  // inclusive
    int bottom = 0;
    int pixels = 0;
};

// The boxes of the 4-connected groups of marked pixels.
std::vector<Box> Groups(std::vector<bool> marked, int width, int height) {
    std::vector<Box> boxes;
    std::vector<int> stack;
    for (int start = 0; start < width * height; ++start) {
        if (!marked[static_cast<size_t>(start)]) {
            continue;
        }
        Box box{start % width, start / width, start % width, start / width, 0};
        marked[static_cast<size_t>(start)] = false;
        stack.push_back(start);
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % width;
            const int y = at / width;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            ++box.pixels;
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                const int i = n[1] * width + n[0];
                if (n[0] >= 0 && n[0] < width && n[1] >= 0 && n[1] < height && marked[static_cast<size_t>(i)]) {
                    marked[static_cast<size_t>(i)] = false;
                    stack.push_back(i);
                }
            }
        }
        boxes.push_back(box);
    }
    return boxes;
}

TEST(ContentPicturesTest, SplashStarsAreWholeDiscs) {
    CFrame splash;
    content::DrawSplash(splash);
    const int width = splash.GetWidth();
    const int height = splash.GetHeight();
    // The background's red stays below 150 everywhere; a star's glow lifts its inner pixels (at
    // most two pixels from the centre in each direction) well above it.
    std::vector<bool> bright(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bright[static_cast<size_t>(y * width + x)] = splash.PixelAddress(x, y)[2] >= 150;
        }
    }
    const std::vector<Box> stars = Groups(bright, width, height);
    EXPECT_GE(stars.size(), 20u);
    for (const Box& star : stars) {
        // A whole star's core is at least five pixels across both ways; a cut one is narrower.
        EXPECT_GE(star.right - star.left + 1, 5) << "star at " << star.left << "," << star.top;
        EXPECT_GE(star.bottom - star.top + 1, 5) << "star at " << star.left << "," << star.top;
        EXPECT_GE(star.pixels, 21) << "star at " << star.left << "," << star.top;
    }
}

}  // namespace
