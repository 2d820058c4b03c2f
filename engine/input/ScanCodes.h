// Key codes of the keyboard state (the scan code, plus 256 for an extended key) that the program
// asks about by name. The numbers are stored: the settings file keeps bindings by them.
#pragma once

#include <cstdint>

namespace scancode {

// No key: an action without a key binding.
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kLeftControl = 29;
inline constexpr uint32_t kRightControl = 285;
inline constexpr uint32_t kLeftShift = 42;
inline constexpr uint32_t kRightShift = 54;
inline constexpr uint32_t kLeftAlt = 56;
inline constexpr uint32_t kRightAlt = 312;
inline constexpr uint32_t kSpace = 57;
// The Pause key gives the plain code that Num Lock gives with the extended bit.
inline constexpr uint32_t kPause = 69;
inline constexpr uint32_t kNumpad5 = 76;

}  // namespace scancode
