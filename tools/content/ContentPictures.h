// The pictures of the sample content, drawn from arithmetic alone so every build is identical.
#pragma once

#include <cstdint>

class CFrame;

namespace content {

// The game palette: entry 0 black (transparent), a 6 x 6 x 6 colour cube, a grey ramp, white last.
void GamePaletteColor(int index, uint8_t* red, uint8_t* green, uint8_t* blue);

// Raw 32-bit pictures with their offsets (minus the hotspot's pixel position).
// 1 x 1 and fully transparent: entry 0 of the frame list, meaning no frame.
void DrawNoneFrame(CFrame& frame);
// 320 x 160, soft translucent edges; its hotspot is its top-left pixel, so the splash presenter,
// which centres a frame's bounds, shows it exactly centred.
void DrawCompanyLogo(CFrame& frame);
// 640 x 480, opaque, textured: a picture that packs far better lossy than lossless.
void DrawSplash(CFrame& frame);

// Frame index of the 32 x 32 spinner: a dot with soft edges a little further round each frame,
// hotspot in the middle.
void DrawSpinnerFrame(CFrame& frame, int index);
inline constexpr int kSpinnerFrames = 8;
inline constexpr int kSpinnerSide = 32;

inline constexpr int kLogoWidth = 320;
inline constexpr int kLogoHeight = 160;
inline constexpr int kLogoEdge = 16;  // width of the translucent border

}  // namespace content
