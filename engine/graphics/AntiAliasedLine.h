// Anti-aliased one-pixel lines: end points in float, stepped in 16.16 fixed point along the major
// axis, each step blending the line colour into the two pixels that straddle the exact position.
#pragma once

#include <cstdint>

#include "engine/blit/pixel/Rect.h"

class CColor;
class CFrameInterface;

// Converts, clips and draws by the frame's pixel format (8, 16 or 24 bits; 32-bit and run-length
// frames get nothing). Coordinates are the frame's hotspot coordinates; the segment is clipped in
// float first, so far-away end points cannot overflow the fixed-point conversion.
void DrawAntiAliasedLineImpl(CFrameInterface& frame, float x1, float y1, float x2, float y2, const CColor& color);

// The routines per format, on 16.16 pixel coordinates already clipped to clip (pixel coordinates);
// no pixel outside clip is written.
void DrawAntiAliasedLine8(CFrameInterface& frame, const CRect& clip, int x1, int y1, int x2, int y2, uint8_t index);
void DrawAntiAliasedLine16(CFrameInterface& frame, const CRect& clip, int x1, int y1, int x2, int y2, uint16_t pixel);
void DrawAntiAliasedLine24(CFrameInterface& frame, const CRect& clip, int x1, int y1, int x2, int y2,
                           const uint8_t* bgr);

// While it lives, anti-aliased lines write no pixel outside clip (in the hotspot coordinates of
// the frame the drawing call reaches). A clip already in force is moved by (-shiftX, -shiftY) into
// those coordinates and intersected with the new one: proxies nest.
class CAntiAliasedLineClip {
public:
    explicit CAntiAliasedLineClip(const CRect& clip, int shiftX = 0, int shiftY = 0);
    ~CAntiAliasedLineClip();
    CAntiAliasedLineClip(const CAntiAliasedLineClip&) = delete;
    CAntiAliasedLineClip& operator=(const CAntiAliasedLineClip&) = delete;

    // The clip in force, or null.
    static const CRect* Current();

private:
    bool hadClip;
    CRect saved;
};
