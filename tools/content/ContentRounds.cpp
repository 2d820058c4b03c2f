// The sample rounds, written through the engine's own writers: background frames, the sequences of
// the creatures and the mid- and foreground layers, the themes, the layouts the round sets name, and
// the sets.
#include "tools/content/ContentRounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/Sequence.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/ObjectFile.h"
#include "engine/sound/MusicMixer.h"
#include "engine/sound/MusicTrackList.h"
#include "game/BackgroundDefinition.h"
#include "game/BackgroundSpriteAI.h"
#include "game/BrickInfo.h"
#include "game/BrickLayout.h"
#include "game/FloatingBrick.h"
#include "game/RoundSet.h"
#include "tools/content/ContentFonts.h"
#include "tools/content/ContentGameplay.h"
#include "tools/content/ContentLists.h"
#include "tools/content/ContentSounds.h"

namespace content {

namespace {

// The quality at which every sequence and frame file below is packed.
constexpr int kQuality = 65;
constexpr float kPi = 3.14159265f;
// The size of a full-screen picture; the backdrops and the vignette are made this large.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// ---------------------------------------------------------------------------------------------
// Pictures

struct Rgba {
    // Channels are plain ints, so shading may overshoot; Put clamps each one to 0 to 255.
    int red, green, blue, alpha;
};

// Bytes are written in blue, green, red, alpha order.
void Put(CFrame& frame, int x, int y, const Rgba& c) {
    uint8_t* p = frame.PixelAddress(x, y);
    p[0] = static_cast<uint8_t>(std::clamp(c.blue, 0, 255));
    p[1] = static_cast<uint8_t>(std::clamp(c.green, 0, 255));
    p[2] = static_cast<uint8_t>(std::clamp(c.red, 0, 255));
    p[3] = static_cast<uint8_t>(std::clamp(c.alpha, 0, 255));
}

// The salt gives each backdrop its own grain and stars, while the same inputs give the same value
// on every build.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t salt) {
    uint32_t h = (x * 0x9E3779B1u) ^ ((y + salt) * 0x85EBCA77u) ^ (salt * 0xC2B2AE3Du);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Opacity of a soft disc: full inside the radius, fading over one pixel.
int Disc(float dx, float dy, float radius) {
    const float distance = std::sqrt(dx * dx + dy * dy);
    // For example, a radius of 1.5 at distance 1.5 sits halfway through the fade and gives opacity
    // 128.
    return static_cast<int>(std::lround(255.0f * std::clamp(radius + 0.5f - distance, 0.0f, 1.0f)));
}

// A full-screen background: a vertical blend between two colours with grain and scattered stars.
void DrawBackdrop(CFrame& frame, const Rgba& top, const Rgba& bottom, uint32_t salt) {
    frame.Create(kScreenWidth, kScreenHeight, 32);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // Grain runs from -8 to 8 (the hash modulo 17, less 8) and is added equally to each
            // channel.
            const int grain =
                static_cast<int>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), salt) % 17u) - 8;
            // The blend position in 256ths: y 240 gives 128, halfway from the top colour to the
            // bottom one.
            const int t = y * 256 / kScreenHeight;
            Rgba c{top.red + (bottom.red - top.red) * t / 256 + grain,
                   top.green + (bottom.green - top.green) * t / 256 + grain,
                   top.blue + (bottom.blue - top.blue) * t / 256 + grain, 255};
            // Each 32-pixel cell has one candidate star, at a position drawn from the cell's hash;
            // salt + 1 keeps this hash apart from the grain hash.
            const uint32_t cell = Hash(static_cast<uint32_t>(x / 32), static_cast<uint32_t>(y / 32), salt + 1);
            const int sx = static_cast<int>(cell % 32u);
            const int sy = static_cast<int>((cell >> 8) % 32u);
            // Only cells whose hash bits 20 and 21 are both clear, about one in four, light their
            // single star pixel.
            if ((cell >> 20) % 4u == 0u && x % 32 == sx && y % 32 == sy) {
                c = Rgba{255, 255, 230, 255};
            }
            Put(frame, x, y, c);
        }
    }
    frame.SetOffset(0, 0);
}

// A glowing speck whose size pulses with the frame.
void DrawPlankton(CFrame& frame, int index) {
    frame.Create(8, 8, 32);
    // The radius is 1.5, 2, 1.5 and 1 over the four frames, so the cycle loops.
    const float radius = 1.5f + 0.5f * std::sin(static_cast<float>(index) * kPi / 2.0f);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int alpha = Disc(static_cast<float>(x) - 3.5f, static_cast<float>(y) - 3.5f, radius);
            Put(frame, x, y, Rgba{120, 255, 200, alpha * 3 / 4});
        }
    }
    frame.SetOffset(-4, -4);
}

// A fish facing right (or left, mirrored) with a tail that beats over the frames.
void DrawFish(CFrame& frame, int index, bool facesRight) {
    constexpr int kWidth = 40;
    constexpr int kHeight = 20;
    frame.Create(kWidth, kHeight, 32);
    // The tail offset is 0, 3, about 0 and -3 pixels over the four frames.
    const float beat = 3.0f * std::sin(static_cast<float>(index) * kPi / 2.0f);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The left-facing frame mirrors x, so both directions share one drawing.
            const float fx = static_cast<float>(facesRight ? x : kWidth - 1 - x);
            const float dy = static_cast<float>(y) - 10.0f;
            // Body: an ellipse; tail: a triangle behind it whose tip moves with the beat.
            const float bx = (fx - 24.0f) / 14.0f;
            // An ellipse centred at x 24 on the frame's middle row, with half axes of 14 across
            // and 7 down.
            const bool body = bx * bx + (dy / 7.0f) * (dy / 7.0f) <= 1.0f;
            // Left of x 11 the tail widens by 0.7 pixel per column, reaching 7.7 at the edge. Its
            // centre line leans by the beat: fully at x 0 and not at all at x 11.
            const bool tail = fx < 11.0f && std::fabs(dy - beat * (11.0f - fx) / 11.0f) <= (11.0f - fx) * 0.7f;
            if (body || tail) {
                // A 3 x 3 eye around x 32, two rows above the middle.
                const bool eye = std::fabs(fx - 32.0f) < 1.5f && std::fabs(dy + 2.0f) < 1.5f;
                // Green rises by 4 per row, so the body shades from top to bottom.
                Put(frame, x, y, eye ? Rgba{10, 10, 30, 255} : Rgba{255, 150 + y * 4, 40, 255});
            }
        }
    }
    frame.SetOffset(-kWidth / 2, -kHeight / 2);
}

// A lumpy rock that turns over the frames.
void DrawDebris(CFrame& frame, int index) {
    constexpr int kSide = 16;
    frame.Create(kSide, kSide, 32);
    // An eighth of a turn per frame, so the eight frames make one full turn.
    const float turn = static_cast<float>(index) * 2.0f * kPi / 8.0f;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float dx = static_cast<float>(x) - 7.5f;
            const float dy = static_cast<float>(y) - 7.5f;
            const float angle = std::atan2(dy, dx) - turn;
            // Three lobes swing the outline between 3.5 and 6.5 pixels.
            const float radius = 5.0f + 1.5f * std::sin(3.0f * angle);
            const int alpha = Disc(dx, dy, radius);
            const int shade = 90 + static_cast<int>(30.0f * std::cos(angle));
            Put(frame, x, y, Rgba{shade, shade - 10, shade - 25, alpha});
        }
    }
    frame.SetOffset(-kSide / 2, -kSide / 2);
}

// Translucent bands drifting across the playfield; still when there is one frame.
void DrawMidground(CFrame& frame, int index, const Rgba& tint) {
    constexpr int kWidth = 501;
    constexpr int kHeight = 480;
    frame.Create(kWidth, kHeight, 32);
    // A sixth of a cycle per frame. The nebula's six frames loop seamlessly, and the one-frame
    // reef stays at phase 0.
    const float phase = static_cast<float>(index) * kPi / 3.0f;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The band's centre moves between y 210 and y 270 along x.
            const float wave = std::sin(static_cast<float>(x) / 50.0f + phase) * 30.0f + 240.0f;
            const float distance = std::fabs(static_cast<float>(y) - wave);
            // Opacity is 60 on the band's centre line and fades to 0 at 40 pixels away.
            const int alpha = distance < 40.0f ? static_cast<int>(60.0f * (1.0f - distance / 40.0f)) : 0;
            if (alpha > 0) {
                Put(frame, x, y, Rgba{tint.red, tint.green, tint.blue, alpha});
            }
        }
    }
    frame.SetOffset(0, 0);
}

// A dark vignette in the screen's corners, in front of everything.
void DrawForeground(CFrame& frame) {
    frame.Create(kScreenWidth, kScreenHeight, 32);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const float dx = (static_cast<float>(x) - 320.0f) / 320.0f;
            const float dy = (static_cast<float>(y) - 240.0f) / 240.0f;
            const float d = dx * dx + dy * dy;
            // Only the corners darken. The middles of the edges have d 1 and stay clear; a corner
            // has d 2, giving (2 - 1.2) * 400 = 320, capped at 160.
            const int alpha = d > 1.2f ? static_cast<int>(std::min(160.0f, (d - 1.2f) * 400.0f)) : 0;
            if (alpha > 0) {
                Put(frame, x, y, Rgba{0, 0, 10, alpha});
            }
        }
    }
    frame.SetOffset(0, 0);
}

// ---------------------------------------------------------------------------------------------
// The tables of what is written

// The brick layer's parts are drawn at x 320; their hotspots span them over the playfield, which is
// 490 pixels wide from x 11, so neither bar nor gear reaches the score board.
constexpr int kFieldLeft = 11;
constexpr int kFieldWidth = 490;
constexpr int kLayerX = 320;

// A toothed wheel at each end of the brick layer's bar, turned by the frame.
void DrawGears(CFrame& frame, int index, bool left) {
    // The frame is as wide as the playfield, with only a 24-pixel end drawn, so the left and right
    // gears sit at the field's two ends.
    constexpr int kWidth = kFieldWidth;
    constexpr int kHeight = 24;
    frame.Create(kWidth, kHeight, 32);
    // The turn advances pi/8 per frame, and the teeth repeat every pi/4. Four frames therefore
    // advance two teeth, so looping back to frame 0 continues the turn by the same step.
    const float turn = static_cast<float>(index) * kPi / 8.0f;
    // The wheel's centre is at x 12 on the left and x 477 on the right.
    const float cx = left ? 12.0f : static_cast<float>(kWidth) - 13.0f;
    for (int y = 0; y < kHeight; ++y) {
        // Only the wheel's 24 columns are painted; the rest of the frame is left as Create made
        // it.
        for (int x = left ? 0 : kWidth - 24; x < (left ? 24 : kWidth); ++x) {
            const float dx = static_cast<float>(x) - cx;
            const float dy = static_cast<float>(y) - 11.5f;
            // The radius is 11 where the sine is positive and 9 elsewhere, giving eight square
            // teeth.
            const float radius = 9.0f + 2.0f * (std::sin(8.0f * (std::atan2(dy, dx) - turn)) > 0.0f ? 1.0f : 0.0f);
            const int alpha = Disc(dx, dy, radius);
            if (alpha > 0) {
                Put(frame, x, y, Rgba{170, 160, 140, alpha});
            }
        }
    }
    // The offset is 11 - 320 = -309 across: drawn at x 320, the frame's left edge lands on the
    // field's left edge at x 11. Vertically the frame is centred.
    frame.SetOffset(kFieldLeft - kLayerX, -kHeight / 2);
}

// The bar the carriage runs along, across the playfield.
void DrawBar(CFrame& frame, int) {
    constexpr int kWidth = kFieldWidth;
    frame.Create(kWidth, 6, 32);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            Put(frame, x, y, Rgba{110 + y * 12, 110 + y * 12, 120 + y * 12, 255});
        }
    }
    // The same -309 across, and -3 up to centre the six-pixel bar.
    frame.SetOffset(kFieldLeft - kLayerX, -3);
}

// The carriage and its claw, lowered further with each frame.
void DrawCarriage(CFrame& frame, int index) {
    constexpr int kWidth = 36;
    constexpr int kHeight = 40;
    frame.Create(kWidth, kHeight, 32);
    // The arm is 8 pixels long on frame 0, growing to 23 on frame 5.
    const int claw = 8 + index * 3;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool body = y < 10 && x >= 4 && x < kWidth - 4;
            // Two one-pixel arms, at x 8 and x 27, hang below the 10-row body.
            const bool arm = y >= 10 && y < 10 + claw && (x == 8 || x == kWidth - 9);
            if (body || arm) {
                Put(frame, x, y, body ? Rgba{200, 170, 60, 255} : Rgba{150, 150, 160, 255});
            }
        }
    }
    // The hotspot is centred across and sits in the body's middle row, so the arms hang below it.
    frame.SetOffset(-kWidth / 2, -5);
}

// A red splash that spreads and fades over the frames.
void DrawGore(CFrame& frame, int index) {
    constexpr int kSide = 24;
    frame.Create(kSide, kSide, 32);
    // The radius grows from 3 on frame 0 to 11 on frame 5. Meanwhile opacity scales by (8 - index)
    // / 8, down to 3/8 on the last frame.
    const float radius = 3.0f + 1.6f * static_cast<float>(index);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int alpha = Disc(static_cast<float>(x) - 11.5f, static_cast<float>(y) - 11.5f, radius);
            if (alpha > 0) {
                Put(frame, x, y, Rgba{230, 40, 30, alpha * (8 - index) / 8});
            }
        }
    }
    frame.SetOffset(-kSide / 2, -kSide / 2);
}

// A framed panel of one colour, the pictures shown over the field at a game's end, with its words
// centred on it when it has any (the completed game's texts are overlays).
bool DrawPanel(CFrame& frame, int width, int height, const Rgba& colour, const char* words) {
    frame.Create(width, height, 32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool border = x < 3 || y < 3 || x >= width - 3 || y >= height - 3;
            Put(frame, x, y, border ? Rgba{255, 255, 255, 255} : colour);
        }
    }
    frame.SetOffset(0, 0);
    // The font design for the words is given here directly rather than looked up by name.
    constexpr FontDesign kWords{"Panel Words", "DejaVuSans-Bold.ttf", 28, 32, 126, false, 255, 235, 200};
    std::string error;
    // With no words there is nothing to draw, and the panel succeeds. Otherwise it stands or falls
    // on DrawWords, whose error text is not kept.
    return words == nullptr || DrawWords(frame, kWords, width / 2, height / 2 + 10, words, &error);
}

// One animated sample sequence: its frame count, its rate, and the drawing called for frames 0 to
// frames - 1.
struct SequenceDesign {
    const char* entry;  // below "Resources"
    int frames;
    float framesPerSecond;
    void (*draw)(CFrame&, int);
};

// Each row is stored as "Cache/Resources/<entry>.Sequence". The captureless lambdas convert to the
// plain function pointer that draw expects.
constexpr SequenceDesign kSequences[] = {
    {"Backgrounds/Plankton", 4, 6.0f, DrawPlankton},
    {"Backgrounds/Fish Left", 4, 8.0f, [](CFrame& f, int i) { DrawFish(f, i, false); }},
    {"Backgrounds/Fish Right", 4, 8.0f, [](CFrame& f, int i) { DrawFish(f, i, true); }},
    {"Backgrounds/Debris", 8, 10.0f, DrawDebris},
    {"Backgrounds/Nebula Midground", 6, 3.0f,
     [](CFrame& f, int i) {
         DrawMidground(f, i, Rgba{160, 90, 255, 0});
     }},
    {"Backgrounds/Reef Midground", 1, 1.0f,
     [](CFrame& f, int i) {
         DrawMidground(f, i, Rgba{40, 200, 180, 0});
     }},
    {"Backgrounds/Vignette Foreground", 1, 1.0f, [](CFrame& f, int) { DrawForeground(f); }},
    {"Brick Layer/Left Gears", 4, 16.0f, [](CFrame& f, int i) { DrawGears(f, i, true); }},
    {"Brick Layer/Right Gears", 4, 16.0f, [](CFrame& f, int i) { DrawGears(f, i, false); }},
    {"Brick Layer/Bar", 1, 1.0f, DrawBar},
    {"Brick Layer/Carriage", 6, 30.0f, DrawCarriage},
    {"Small Gore", 6, 30.0f, DrawGore},
};

struct PanelDesign {
    const char* entry;
    int width;
    int height;
    Rgba colour;
    const char* words;  // drawn on the picture; null for none
};

// Stored as "Cache/Resources/<entry>.Frame" and packed lossy, like the backdrops.
constexpr PanelDesign kPanels[] = {
    {"Game Over", 200, 60, {120, 10, 10, 255}, "Game Over"},
    {"Completed Game", 400, 240, {10, 40, 110, 255}, nullptr},
};

// Played when the themes' own tracks are not in the set.
constexpr const char* kFallbackTrack = "Sample Theme.wav";

struct BackdropDesign {
    const char* entry;
    Rgba top;
    Rgba bottom;
    uint32_t salt;  // where the stars fall
};

// Stored as "Cache/Resources/<entry>.Frame"; the distinct salts give each backdrop a different
// grain and star field.
constexpr BackdropDesign kBackdrops[] = {
    {"Backgrounds/Space", {5, 5, 25, 255}, {30, 10, 60, 255}, 1},
    {"Backgrounds/Reef", {10, 60, 110, 255}, {5, 20, 45, 255}, 2},
    {"Backgrounds/Wreck", {40, 30, 25, 255}, {10, 10, 15, 255}, 3},
};

// A floating brick as LayoutFile copies it. Position, palette index, power-up, speed, both ranges
// and direction go over field by field; the three brick names go through BrickTypeIndex.
struct FloatingDesign {
    float x, y;
    uint32_t paletteIndex;
    int32_t forcePowerUp;
    float speed, range1, range2, direction;  // direction in radians
    const char* changeFrom;                  // "Brick Info" names; null for none
    const char* changeTo;
    const char* lookLike;
};

// A grid row per string, one cell per character: '.' is empty, a digit the palette index.
struct LayoutDesign {
    const char* entry;
    const char* displayName;
    const char* background;
    // Element 0 stays empty, so the digit '1' in a row names the first entry here.
    std::vector<const char*> palette;  // after the empty element 0
    std::vector<const char*> rows;
    // One offset per row, copied as it is; an empty list leaves the array with no elements.
    std::vector<int32_t> rowOffsets;
    std::vector<FloatingDesign> floating;
    // Copied in order, up to CBrickLayout::kWeightCount entries, with the built-in weights
    // switched off.
    std::vector<uint32_t> weights;  // empty: the built-in weights
};

// Columns 0 to 14: column 15 lies past the right wall.
const LayoutDesign kLayouts[] = {
    {"Rounds/Quick", "First Light", "Space", {"Bricks/Normal"}, {"", "", "......1.1.1...."}, {}, {}, {}},
    {"Rounds/Hits",
     "Hard Knocks",
     "Reef",
     {"Bricks/Normal", "Bricks/3 Hit", "Bricks/Indestructible", "Bricks/3 Hit Top", "Bricks/3 Hit Bottom"},
     {"", "...2222222222..", "..1111111111111", "...3..4..5..3..", "..1.1.1.1.1.1.1"},
     {0, 0, 16, 0, 16},
     {},
     {}},
    {"Rounds/Switches",
     "Flip the Switch",
     "Wreck",
     {"Bricks/Off On", "Bricks/On Off", "Bricks/Detinator", "Bricks/Exploding", "Bricks/Push Away", "Bricks/Normal"},
     {"", "..1.2.1.2.1.2..", "...............", "..3....6....3..", ".444.66666.444.", "..5.5.....5.5.."},
     {},
     {},
     {}},
    {"Rounds/Nudges",
     "Shove Along",
     "Reef",
     {"Bricks/Obstacle", "Bricks/Brick Shredder", "Bricks/Nudge Left", "Bricks/Nudge Right", "Bricks/Normal"},
     {"", ".1...........1.", "..5555555555...", "...3.......4...", "..5555555555...", "......2........"},
     {},
     {},
     {}},
    {"Rounds/Floating",
     "Drifters",
     "Space",
     {"Bricks/Normal", "Bricks/Power Up", "Bricks/Obstacle"},
     {"", "", "....1111111...."},
     {},
     {{100.0f, 120.0f, 1, 0, 40.0f, 60.0f, 60.0f, 0.0f, nullptr, nullptr, nullptr},
      {300.0f, 150.0f, 1, 0, 30.0f, 40.0f, 40.0f, 1.5707964f, nullptr, nullptr, "Bricks/Power Up"},
      {200.0f, 200.0f, 2, 15, 0.0f, 0.0f, 0.0f, 0.0f, nullptr, nullptr, nullptr},
      {250.0f, 90.0f, 1, 0, 0.0f, 0.0f, 0.0f, 0.0f, "Bricks/Normal", "Bricks/Power Up", nullptr},
      {380.0f, 240.0f, 3, 0, 20.0f, 30.0f, 30.0f, 3.1415927f, nullptr, nullptr, nullptr}},
     {}},
    {"Rounds/Trapped and Power Ups",
     "Jailbreak",
     "Wreck",
     {"Bricks/Trapped Ball", "Bricks/Power Up", "Bricks/Normal"},
     {"", "..33333333333..", "..32.3.1.3.23..", "..33333333333..", "...2.2...2.2..."},
     {},
     {},
     {0, 40, 5, 30, 5, 20, 10, 5, 5, 30, 2, 5, 5, 5, 5, 20}},
};

// A round number, and the name of its image, which is looked up in the sequence list.
struct CheckPointDesign {
    uint32_t round;
    const char* image;
};

struct RoundSetDesign {
    const char* entry;
    // Layout names, each resolved against the brick layout list.
    std::vector<const char*> rounds;
    std::vector<CheckPointDesign> checkPoints;
};

// Sorted by name, the order of play: a short training set, then the voyage.
const RoundSetDesign kRoundSets[] = {
    {"Round Sets/1 Training",
     {"Rounds/Quick", "Rounds/Hits", "Rounds/Switches"},
     {{0, "Checkpoints/1-1"}, {2, "Checkpoints/1-3"}}},
    {"Round Sets/2 Voyage",
     {"Rounds/Nudges", "Rounds/Floating", "Rounds/Trapped and Power Ups", "Rounds/Quick"},
     {{0, "Checkpoints/2-1"}, {1, "Checkpoints/2-2"}, {3, "Checkpoints/2-4"}}},
};

// Each theme: its pictures, shadows, creatures and the music tracks of its three intensities.
struct GeneratorDesign {
    const char* behaviour;  // class name of the prototype
    uint32_t count;
    // One of the sprite layer constants, background or foreground.
    int32_t layer;
};

struct ThemeDesign {
    const char* entry;
    bool shadows;
    CIntPair shadowOffset;
    const char* background;  // "Frames"
    const char* midground;   // "Sequences"; null for none
    const char* foreground;  // "Sequences"; null for none
    const char* tracks[3];   // full mix, medium mix, ambient
    // Each generator gets a slot in the theme's "Sprite Generators" array and a fresh prototype
    // from MakeCreature.
    std::vector<GeneratorDesign> generators;
};

// Stored as "Resources/<entry>.Background"; any track not found in "Music/" falls back to
// kFallbackTrack.
const ThemeDesign kThemes[] = {
    {"Space",
     true,
     {10, 10},
     "Backgrounds/Space",
     "Backgrounds/Nebula Midground",
     nullptr,
     {"SpaceRumble fast.ogg", "Infinity Fast.ogg", "SpaceRumble fast.ogg"},
     {{"CPlanktonAI", 12, kBackgroundSpritesLayer}, {"CRandomDebrisAI", 5, kForegroundSpritesLayer}}},
    {"Reef",
     true,
     {6, 8},
     "Backgrounds/Reef",
     "Backgrounds/Reef Midground",
     nullptr,
     {"Water Fast.ogg", "Water Fast.ogg", "Water Fast.ogg"},
     {{"CFishAI", 4, kBackgroundSpritesLayer}, {"CPlanktonAI", 20, kBackgroundSpritesLayer}}},
    {"Wreck",
     false,
     {10, 10},
     "Backgrounds/Wreck",
     nullptr,
     "Backgrounds/Vignette Foreground",
     {"Rockfast.ogg", "Rockfast.ogg", "Rockfast.ogg"},
     {{"CRandomDebrisAI", 10, kBackgroundSpritesLayer}, {"CFishAI", 2, kForegroundSpritesLayer}}},
};

// ---------------------------------------------------------------------------------------------
// Writing

std::vector<uint8_t> SequenceFile(const SequenceDesign& design) {
    // Frames are drawn from 0 upward and added in that order. The sequence is then written as
    // source into memory, or an empty vector is returned on failure.
    CSequence sequence;
    sequence.ResetProperties();
    for (int i = 0; i < design.frames; ++i) {
        auto frame = std::make_unique<CFrame>();
        design.draw(*frame, i);
        sequence.AddFrame(std::move(frame), false, false);
    }
    sequence.SetFramesPerSecond(design.framesPerSecond);
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    return sequence.WriteSource(stream, kQuality, true, true) ? BytesOf(stream) : std::vector<uint8_t>{};
}

// Backdrops are packed lossy (the false argument), at kQuality.
std::vector<uint8_t> BackdropFile(const BackdropDesign& design) {
    CFrame frame;
    DrawBackdrop(frame, design.top, design.bottom, design.salt);
    return FrameFileOf(frame, kQuality, false);
}

std::vector<uint8_t> PanelFile(const PanelDesign& design) {
    CFrame frame;
    // A panel whose words cannot be drawn gives no file at all, rather than a file without the
    // words.
    if (!DrawPanel(frame, design.width, design.height, design.colour, design.words)) {
        return {};
    }
    return FrameFileOf(frame, kQuality, false);
}

// The set's text, with its names resolved against lists holding exactly the names it uses.
std::vector<uint8_t> RoundSetFile(const RoundSetDesign& design) {
    CRoundSet set;
    set.ResetProperties();
    const CClassDescriptor* d = CRoundSet::GetStaticClassDescriptor();
    // The arrays are reached through their named property descriptors; a missing name gives null,
    // and so no file.
    const auto* rounds = static_cast<const CValueArrayProperty*>(d->FindProperty("Round List"));
    const auto* checkPoints = static_cast<const CObjectArrayProperty*>(d->FindProperty("Checkpoints"));
    // The arrays are sized before any element is written; a missing property or a failed resize
    // gives no file.
    if (rounds == nullptr || checkPoints == nullptr ||
        !rounds->Resize(&set, static_cast<uint32_t>(design.rounds.size())) ||
        !checkPoints->Resize(&set, static_cast<uint32_t>(design.checkPoints.size()))) {
        return {};
    }
    // Each name is looked up in the brick layout list, which must already be filled; an unknown
    // name is stored as -1.
    for (size_t i = 0; i < design.rounds.size(); ++i) {
        *static_cast<int32_t*>(rounds->GetElement(&set, static_cast<uint32_t>(i))) =
            GetBrickLayoutList().Find(design.rounds[i], -1);
    }
    for (size_t i = 0; i < design.checkPoints.size(); ++i) {
        // Reached only after the resize above has sized the array to the design's checkpoints.
        CCheckPointDefinition* checkPoint = set.GetCheckPoint(static_cast<uint32_t>(i));
        checkPoint->roundNumber = design.checkPoints[i].round;
        checkPoint->image = GetSequenceList().Find(design.checkPoints[i].image, -1);
    }
    return TextOf(set);
}

// No name gives 0, rather than the -1 of a failed lookup.
int32_t BrickTypeIndex(const char* name) { return name != nullptr ? GetBrickInfoList().Find(name, -1) : 0; }

// The layout's text, its names resolved against the brick types and themes of the set.
std::vector<uint8_t> LayoutFile(const LayoutDesign& design) {
    CBrickLayout layout;
    layout.ResetProperties();
    const CClassDescriptor* d = CBrickLayout::GetStaticClassDescriptor();
    const auto* palette = static_cast<const CValueArrayProperty*>(d->FindProperty("Brick Palette"));
    const auto* offsets = static_cast<const CValueArrayProperty*>(d->FindProperty("Rows Offsets"));
    const auto* floating = static_cast<const CObjectArrayProperty*>(d->FindProperty("Floating Bricks"));
    const auto* weights = static_cast<const CValueArrayProperty*>(d->FindProperty("Power Up Weights"));
    // The palette gets one more element than there are names, to make room for the empty element
    // 0.
    if (palette == nullptr || offsets == nullptr || floating == nullptr || weights == nullptr ||
        !palette->Resize(&layout, static_cast<uint32_t>(design.palette.size() + 1)) ||
        !offsets->Resize(&layout, static_cast<uint32_t>(design.rowOffsets.size())) ||
        !floating->Resize(&layout, static_cast<uint32_t>(design.floating.size()))) {
        return {};
    }
    layout.displayName.first = design.displayName;
    layout.displayName.second = design.displayName;
    layout.author = "Caromble";
    // An unknown theme name is stored as -1, so the background list must be filled first.
    layout.backgroundType = GetBackgroundDefinitionList().Find(design.background, -1);
    for (size_t i = 0; i < design.palette.size(); ++i) {
        *static_cast<int32_t*>(palette->GetElement(&layout, static_cast<uint32_t>(i + 1))) =
            BrickTypeIndex(design.palette[i]);
    }
    for (size_t i = 0; i < design.rowOffsets.size(); ++i) {
        *static_cast<int32_t*>(offsets->GetElement(&layout, static_cast<uint32_t>(i))) = design.rowOffsets[i];
    }
    CFrame& grid = layout.GetGrid();
    // Rows past the grid's height, and characters past its width, are dropped. '.', '0' and any
    // other non-digit become 0, and an empty string leaves its row unwritten. For example,
    // "......1.1.1...." sets columns 6, 8 and 10 to 1.
    for (size_t r = 0; r < design.rows.size() && static_cast<int>(r) < grid.GetHeight(); ++r) {
        for (size_t c = 0; design.rows[r][c] != 0 && static_cast<int>(c) < grid.GetWidth(); ++c) {
            const char cell = design.rows[r][c];
            // Each cell is one byte: the first channel of the grid's pixel.
            grid.PixelAddress(static_cast<int>(c), static_cast<int>(r))[0] =
                static_cast<uint8_t>(cell >= '1' && cell <= '9' ? cell - '0' : 0);
        }
    }
    // Floating bricks are filled through GetFloatingBrick after the array has been sized to the
    // design's count.
    for (size_t i = 0; i < design.floating.size(); ++i) {
        const FloatingDesign& f = design.floating[i];
        CFloatingBrick* brick = layout.GetFloatingBrick(static_cast<uint32_t>(i));
        brick->positionX = f.x;
        brick->positionY = f.y;
        brick->paletteIndex = f.paletteIndex;
        brick->forcePowerUp = f.forcePowerUp;
        brick->speed = f.speed;
        brick->range1 = f.range1;
        brick->range2 = f.range2;
        brick->direction = f.direction;
        brick->brickToChangeFrom = BrickTypeIndex(f.changeFrom);
        brick->brickToChangeTo = BrickTypeIndex(f.changeTo);
        brick->brickToLookLike = BrickTypeIndex(f.lookLike);
    }
    // Custom weights replace the built-in ones only when the design lists some.
    if (!design.weights.empty()) {
        layout.useDefaultPowerUpWeights = 0;
        layout.weightingComment = "Trapped balls and big guns come often here";
        // The Jailbreak layout lists 16 weights; any beyond kWeightCount would be left out.
        for (size_t i = 0; i < design.weights.size() && i < CBrickLayout::kWeightCount; ++i) {
            *static_cast<uint32_t*>(weights->GetElement(&layout, static_cast<uint32_t>(i))) = design.weights[i];
        }
    }
    return TextOf(layout);
}

// No name gives 0, which passes ThemeFile's negative-index check for a theme with no midground or
// foreground.
int32_t SequenceIndex(const char* name) { return name != nullptr ? GetSequenceList().Find(name, -1) : 0; }

// The prototype behaviour of a generator, its looks taken from the sample sequences.
std::unique_ptr<CSpriteAI> MakeCreature(const char* behaviour) {
    // Plankton drifts at speeds from 2 to 12 and debris from 4 to 20. Fish keep their reset speeds
    // and take one sequence per direction.
    if (std::strcmp(behaviour, "CPlanktonAI") == 0) {
        auto plankton = std::make_unique<CPlanktonAI>();
        plankton->ResetProperties();
        plankton->sequence = SequenceIndex("Backgrounds/Plankton");
        plankton->minSpeed = 2.0f;
        plankton->maxSpeed = 12.0f;
        return plankton;
    }
    if (std::strcmp(behaviour, "CFishAI") == 0) {
        auto fish = std::make_unique<CFishAI>();
        fish->ResetProperties();
        fish->leftSequence = SequenceIndex("Backgrounds/Fish Left");
        fish->rightSequence = SequenceIndex("Backgrounds/Fish Right");
        return fish;
    }
    // Any behaviour name other than the two above gets debris.
    auto debris = std::make_unique<CRandomDebrisAI>();
    debris->ResetProperties();
    debris->sequence = SequenceIndex("Backgrounds/Debris");
    debris->minSpeed = 4.0f;
    debris->maxSpeed = 20.0f;
    return debris;
}

// The theme's text; empty when a picture or track it names is missing.
std::vector<uint8_t> ThemeFile(const ThemeDesign& design) {
    CBackgroundDefinition theme;
    theme.ResetProperties();
    theme.drawShadows = design.shadows ? 1 : 0;
    theme.shadowOffset = design.shadowOffset;
    // A missing picture gives -1 here, which the check below catches.
    theme.backgroundImage = GetFrameList().Find(design.background, -1);
    theme.midgroundImage = SequenceIndex(design.midground);
    theme.foregroundImage = SequenceIndex(design.foreground);
    CMusicMixerData* music = theme.GetMusicTracks();
    // Uses the theme's own track when it is listed, and the fallback otherwise; gives -1 when
    // neither is in the track list.
    const auto track = [](const char* name) {
        const int i = CMusicTrackList::Get().Find(name, -1);
        return i >= 0 ? i : CMusicTrackList::Get().Find(kFallbackTrack, -1);
    };
    music->fullMixSong = track(design.tracks[0]);
    music->mediumMixSong = track(design.tracks[1]);
    music->ambientSong = track(design.tracks[2]);
    // Any unresolved picture or track leaves the theme unwritten, and Store reports it.
    if (theme.backgroundImage < 0 || theme.midgroundImage < 0 || theme.foregroundImage < 0 || music->fullMixSong < 0 ||
        music->mediumMixSong < 0 || music->ambientSong < 0) {
        return {};
    }
    // Generators are sized only after the checks above pass, so a failing theme never gets
    // prototypes made.
    const auto* generators = static_cast<const CObjectArrayProperty*>(
        CBackgroundDefinition::GetStaticClassDescriptor()->FindProperty("Sprite Generators"));
    if (generators == nullptr || !generators->Resize(&theme, static_cast<uint32_t>(design.generators.size()))) {
        return {};
    }
    for (size_t i = 0; i < design.generators.size(); ++i) {
        CBackgroundSpriteGenerator* generator = theme.GetGenerator(static_cast<uint32_t>(i));
        generator->count = design.generators[i].count;
        generator->layer = design.generators[i].layer;
        // release hands the raw pointer to the generator's type field, and the unique_ptr no
        // longer deletes it.
        generator->type = MakeCreature(design.generators[i].behaviour).release();
    }
    return TextOf(theme);
}

}  // namespace

// True only when every track of every theme exists under "Music/". The error_code overload turns a
// failed check into false instead of an exception.
bool HasThemeTracks(const std::filesystem::path& data) {
    for (const ThemeDesign& design : kThemes) {
        for (const char* track : design.tracks) {
            std::error_code error;
            if (!std::filesystem::exists(data / "Music" / track, error)) {
                return false;
            }
        }
    }
    return true;
}

int RoundsContentFileCount(const std::filesystem::path& data) {
    // The fallback wave adds one file, exactly when BuildRoundsContent writes it.
    const size_t fallback = HasThemeTracks(data) ? 0 : 1;
    // With the tables as they stand (12 sequences, 3 backdrops, 2 panels, 6 layouts, 2 sets and 3
    // themes), this gives 28 files, or 29 with the fallback.
    return static_cast<int>(std::size(kSequences) + std::size(kBackdrops) + std::size(kPanels) + std::size(kLayouts) +
                            std::size(kRoundSets) + std::size(kThemes) + fallback);
}

// The order follows the lookups. Pictures come first, since they name nothing; then the themes,
// which name pictures and tracks; then the layouts, which name brick types and themes; then the
// sets, which name layouts and pictures. The sequence, frame, brick info, background and layout
// lists are cleared at the end.
void BuildRoundsContent(const std::filesystem::path& data, BuildReport* report) {
    const std::filesystem::path cache = data / "Cache" / "Resources";
    for (const SequenceDesign& design : kSequences) {
        (void)Store(cache / (std::string(design.entry) + ".Sequence"), SequenceFile(design), report);
    }
    for (const BackdropDesign& design : kBackdrops) {
        (void)Store(cache / (std::string(design.entry) + ".Frame"), BackdropFile(design), report);
    }
    for (const PanelDesign& design : kPanels) {
        (void)Store(cache / (std::string(design.entry) + ".Frame"), PanelFile(design), report);
    }
    // The fallback track is written before the track list is filled, so that the theme lookups can
    // find it.
    if (!HasThemeTracks(data)) {
        (void)Store(data / "Music" / kFallbackTrack,
                    MakeWaveFile(1, 22050, 16, PcmBytes(MakeTone(110.0, 2.0, 22050, 1, 12000))), report);
    }
    const std::filesystem::path resources = data / "Resources";
    // The themes name pictures of both lists and the tracks of "Music/".
    const CDataFolderScope scope(data);
    // Filled only after every picture above has been stored, with the data folder current.
    FillSequenceList();
    FillFrameList();
    CFileSearchSpec tracks;
    tracks.SetFolder("Music/");
    // Both wave and Ogg files count as tracks, the fallback wave among them.
    tracks.AddExtension("wav");
    tracks.AddExtension("ogg");
    CMusicTrackList::Get().Fill(tracks, CFileNameList::kOrderAsFound, nullptr, 0);
    for (const ThemeDesign& design : kThemes) {
        (void)Store(resources / (std::string(design.entry) + ".Background"), ThemeFile(design), report);
    }
    // The layouts name brick types and themes; the sets name layouts and pictures.
    GetBackgroundDefinitionList().Init("Background Definition", "Resources", 0);
    (void)FillBrickInfoList();
    // Layouts are resolved against the theme and brick type lists filled just above.
    for (const LayoutDesign& design : kLayouts) {
        (void)Store(resources / (std::string(design.entry) + ".Caromble"), LayoutFile(design), report);
    }
    // The layout list is filled only after the layouts are stored, since the sets name them.
    GetBrickLayoutList().Init("Rounds", "Resources", 0);
    for (const RoundSetDesign& design : kRoundSets) {
        (void)Store(resources / (std::string(design.entry) + ".RoundSet"), RoundSetFile(design), report);
    }
    // Clearing these lists leaves no build state in them when the data folder scope ends.
    GetFrameList().Clear();
    GetBrickLayoutList().Clear();
    GetBrickInfoList().Clear();
    GetBackgroundDefinitionList().Clear();
    GetSequenceList().Clear();
}

}  // namespace content
