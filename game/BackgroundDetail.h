// How much of a round's background theme is drawn. The settings keep the level as its number.
#pragma once

#include <cstdint>

enum class BackgroundDetail : int32_t {
    None = 0,      // a black background
    Still = 1,     // the theme's picture
    Animated = 2,  // the picture with the theme's sprites, shadows and midground
};

inline constexpr int32_t kBackgroundDetailCount = 3;

// A stored number as a level; a number that is no level reads as the fallback.
constexpr BackgroundDetail BackgroundDetailFromStored(int32_t stored, BackgroundDetail fallback) {
    return stored >= 0 && stored < kBackgroundDetailCount ? static_cast<BackgroundDetail>(stored) : fallback;
}

constexpr int32_t StoredBackgroundDetail(BackgroundDetail detail) { return static_cast<int32_t>(detail); }
