// How drawn text sits against its anchor x, and the numbers stored files use for it.
#pragma once

#include <cstdint>

// Where text sits against its x: starting there, centred on it, or ending there.
enum class Justify : int32_t {
    Left = 0,
    Center = 1,
    Right = 2,
};

// The numbers object files store for a justification; any other number reads as left.
inline constexpr int32_t kJustifyLeft = 0;
inline constexpr int32_t kJustifyCenter = 1;
inline constexpr int32_t kJustifyRight = 2;
constexpr Justify JustifyFromStored(int32_t stored) {
    return stored == kJustifyCenter ? Justify::Center : (stored == kJustifyRight ? Justify::Right : Justify::Left);
}
