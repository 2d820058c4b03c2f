// The mouse buttons, one by one and as a set (held, pressed, or bound to an action together).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

enum class MouseButton : uint8_t {
    Left,
    Right,
    Middle,
};

inline constexpr std::array<MouseButton, 3> kMouseButtons = {MouseButton::Left, MouseButton::Right,
                                                             MouseButton::Middle};

constexpr size_t IndexOf(MouseButton button) { return static_cast<size_t>(button); }

class MouseButtons {
public:
    constexpr MouseButtons() = default;
    // A button is the set of itself, so a call can pass one where a set is asked for.
    constexpr MouseButtons(MouseButton button) : bits(Bit(button)) {}

    // The stored form: bit 0 the left button, bit 1 the right, bit 2 the middle; other bits are dropped.
    static constexpr MouseButtons FromBits(uint32_t stored) {
        MouseButtons set;
        set.bits = static_cast<uint8_t>(stored & kAllBits);
        return set;
    }
    constexpr uint32_t ToBits() const { return bits; }

    constexpr bool Has(MouseButton button) const { return (bits & Bit(button)) != 0; }
    constexpr bool IsEmpty() const { return bits == 0; }
    constexpr MouseButtons Without(MouseButtons other) const { return FromBits(bits & ~other.bits); }

    friend constexpr MouseButtons operator|(MouseButtons a, MouseButtons b) { return FromBits(a.bits | b.bits); }
    friend constexpr MouseButtons operator&(MouseButtons a, MouseButtons b) { return FromBits(a.bits & b.bits); }
    constexpr MouseButtons& operator|=(MouseButtons other) { return *this = *this | other; }
    constexpr MouseButtons& operator&=(MouseButtons other) { return *this = *this & other; }
    friend constexpr bool operator==(MouseButtons, MouseButtons) = default;

private:
    static constexpr uint8_t kAllBits = 7;
    static constexpr uint8_t Bit(MouseButton button) { return static_cast<uint8_t>(1u << IndexOf(button)); }

    uint8_t bits = 0;
};

constexpr MouseButtons operator|(MouseButton a, MouseButton b) { return MouseButtons(a) | MouseButtons(b); }

}  // namespace platform
