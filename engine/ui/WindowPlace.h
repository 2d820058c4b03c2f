// Where AddChild, AddChildFront, Place, OpenPopup and OpenModal put a window inside its parent,
// and the flags that tune the offsets and the parent's growth.
#pragma once

#include <cstdint>

// dx and dy are in layout units (the font height / 5) unless PlaceFlags::PixelOffsets is given;
// kDefaultGap takes the parent's margin or spacing. A kind against "the reference" needs the window
// passed beside it; one against "the previous" sibling needs a window linked before it. Inside a
// window class the member function Place hides this type: write ::Place there.
enum class Place : int32_t {
    // No placement: the window keeps its rectangle.
    Keep = 0,
    // Corners of the parent. TopLeft and TopRight start below the client top (a title bar),
    // TopRightOverFrame from the very top; TopLeftSpaced is TopLeft with the spacing as default gap.
    TopLeft = 1,
    TopRight = 2,
    TopRightOverFrame = 3,
    BottomRight = 4,
    TopLeftSpaced = 5,
    // Centred in the parent's visible area; a window taller than it keeps its bottom on the edge.
    Centered = 6,
    // Below, left edges aligned (BelowPrevious falls back to TopLeft for the first child).
    Below = 7,
    BelowPrevious = 8,
    // Below, right edges aligned.
    BelowRightAligned = 9,
    BelowPreviousRightAligned = 10,
    // Below, centred across the parent.
    CenteredBelow = 11,
    CenteredBelowPrevious = 12,
    // To the right, tops aligned.
    RightOf = 13,
    RightOfPrevious = 14,
    // To the right, centred on it vertically.
    RightOfCentered = 15,
    RightOfPreviousCentered = 16,
    // To the right, bottoms aligned.
    RightOfBottomAligned = 17,
    RightOfPreviousBottomAligned = 18,
    // Just beyond the parent's right edge, as tall as the parent (a scroll bar sliding in).
    OutsideRight = 19,
    // To the left, tops aligned.
    LeftOf = 20,
    LeftOfPrevious = 21,
    // At the mouse pointer, opening away from the screen edges and kept inside the parent.
    AtPointer = 22,
    // The bottom-left corner, dx measured from the very left.
    BottomLeft = 23,
};

enum class PlaceFlags : uint8_t {
    None = 0,
    KeepParentSize = 1,     // the parent does not grow to fit the window
    PixelOffsets = 2,       // dx and dy are pixels, not layout units
    GrowWithoutMargin = 4,  // the parent grows to the window's edge exactly
};

constexpr PlaceFlags operator|(PlaceFlags a, PlaceFlags b) {
    return static_cast<PlaceFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

constexpr bool HasFlag(PlaceFlags set, PlaceFlags flag) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) != 0;
}

// -1000 as a gap, a margin or an offset means the parent's default.
inline constexpr int kDefaultGap = -1000;
