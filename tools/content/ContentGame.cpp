// The game object's sample content, drawn from arithmetic alone.
#include "tools/content/ContentGame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>

#include "engine/core/SystemHelpers.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "shell/online/ModuleInfo.h"
#include "tools/content/ContentLists.h"

namespace content {

namespace {

// The manifest entry names of the two sequences drawn here. IsGameEntry and MakeGameSequenceFile
// compare against them.
constexpr const char* kPointer = "MouseCursor";
constexpr const char* kMenuBall = "Menu Ball";

struct Point {
    float x;
    float y;
};

// Channels are plain ints that may leave 0..255 after mixing or grain; Put clamps them.
struct Colour {
    int red, green, blue;
};

// The arrow's outline, tip at (1, 1) so its black border reaches pixel (0, 0).
constexpr Point kArrow[] = {{1, 1}, {1, 16}, {5, 12}, {8, 18}, {10, 17}, {7, 11}, {12, 11}};
// The polygon spans x 1 to 12 and y 1 to 18, and the frame adds room for the black ring around it.
constexpr int kArrowWidth = 13;
constexpr int kArrowHeight = 20;

// The walls of the menu-ball toy and its inner block, as the game collides the balls with them.
constexpr Point kOutline[] = {{49, 414},  {130, 414}, {130, 260}, {197, 260}, {197, 414}, {275, 414},
                              {275, 275}, {213, 232}, {275, 190}, {275, 100}, {214, 51},  {49, 51}};
// Inside and EdgeDistance treat both outlines as closed, joining the last point back to the first.
constexpr Point kInnerBlock[] = {{130, 197}, {130, 107}, {196, 107}, {196, 197}};

// The box is half-open, so Holds on {198, 266, 274, 411} accepts x 198 to 273 and y 266 to 410.
struct Box {
    int left, top, right, bottom;  // right and bottom excluded

    [[nodiscard]] bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Where the balls must come to rest.
constexpr Box kTargetZone = {198, 266, 274, 411};
// The score board's text areas (message box, round title and numbers) and the advertisement hole.
constexpr Box kScoreWells[] = {{528, 32, 622, 131}, {524, 143, 631, 306}};
// This area is left unpainted by DrawScoreBoardFrame, so whatever lies behind the picture shows
// through.
constexpr Box kAdvertisement = {524, 337, 632, 445};
// The main menu's button column and credits plate.
constexpr Box kButtonPanel = {345, 18, 636, 262};
constexpr Box kCreditsPlate = {305, 348, 630, 433};

// Writes in blue, green, red, alpha byte order. Each value is clamped, so 260 is written as 255
// and −3 as 0.
void Put(CFrame& frame, int x, int y, Colour c, int alpha) {
    uint8_t* p = frame.PixelAddress(x, y);
    p[0] = static_cast<uint8_t>(std::clamp(c.blue, 0, 255));
    p[1] = static_cast<uint8_t>(std::clamp(c.green, 0, 255));
    p[2] = static_cast<uint8_t>(std::clamp(c.red, 0, 255));
    p[3] = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
}

// Steps linearly from a to b, rounding each channel: halfway from {8, 6, 30} to {30, 12, 50} gives
// {19, 9, 40}.
Colour Mix(Colour a, Colour b, float t) {
    return {static_cast<int>(std::lround(static_cast<float>(a.red) + (static_cast<float>(b.red - a.red)) * t)),
            static_cast<int>(std::lround(static_cast<float>(a.green) + (static_cast<float>(b.green - a.green)) * t)),
            static_cast<int>(std::lround(static_cast<float>(a.blue) + (static_cast<float>(b.blue - a.blue)) * t))};
}

// Even-odd rule at the point.
bool Inside(std::span<const Point> polygon, float x, float y) {
    // Counts the edges crossed by a rightward ray from the point. The straddle test skips
    // horizontal edges, so the division never meets b.y equal to a.y. An empty polygon gives false
    // because the loop never runs.
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// For each edge, projects the point onto the segment and clamps the parameter to the endpoints,
// then keeps the smallest distance. An empty polygon leaves 1e9.
float EdgeDistance(std::span<const Point> polygon, float x, float y) {
    float best = 1e9f;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const float dx = polygon[i].x - polygon[j].x;
        const float dy = polygon[i].y - polygon[j].y;
        const float t =
            std::clamp(((x - polygon[j].x) * dx + (y - polygon[j].y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        best = std::min(best, std::hypot(x - polygon[j].x - t * dx, y - polygon[j].y - t * dy));
    }
    return best;
}

// A fixed scatter of values for stars and grain.
uint32_t Hash(uint32_t x, uint32_t y) {
    // Unsigned multiplications wrap, so the same x and y always give the same value. Every build
    // therefore draws the same stars and grain.
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

}  // namespace

// Tests pixel centres against the arrow. A pixel outside it with any of its eight neighbours
// inside becomes the black rim, and all other pixels are not written.
void DrawPointerFrame(CFrame& frame) {
    frame.Create(kArrowWidth, kArrowHeight, 32);
    const auto inside = [](int x, int y) {
        return Inside(kArrow, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    };
    for (int y = 0; y < kArrowHeight; ++y) {
        for (int x = 0; x < kArrowWidth; ++x) {
            if (inside(x, y)) {
                Put(frame, x, y, {255, 255, 255}, 255);
                continue;
            }
            bool border = false;
            for (int dy = -1; dy <= 1 && !border; ++dy) {
                for (int dx = -1; dx <= 1 && !border; ++dx) {
                    border = inside(x + dx, y + dy);
                }
            }
            if (border) {
                Put(frame, x, y, {0, 0, 0}, 255);
            }
        }
    }
    frame.SetOffset(0, 0);
}

// The ball's radius is 6. The highlight sits 0.45 radius from the centre, at i eighths of a turn.
// Its offset is subtracted from y, so it turns counter-clockwise on screen: i = 2 puts it at (6,
// 3.3), the top of the ball.
void DrawMenuBallFrame(CFrame& frame, int i) {
    frame.Create(kMenuBallSide, kMenuBallSide, 32);
    const float radius = kMenuBallSide / 2.0f;
    const float angle = 6.2831853f * static_cast<float>(i) / kMenuBallFrames;
    const float hx = radius + 0.45f * radius * std::cos(angle);
    const float hy = radius - 0.45f * radius * std::sin(angle);
    for (int y = 0; y < kMenuBallSide; ++y) {
        for (int x = 0; x < kMenuBallSide; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            // Coverage fades over one pixel at the edge: a pixel centre exactly 6 from the centre
            // gets 0.5.
            const float cover = std::clamp(radius - std::hypot(px - radius, py - radius) + 0.5f, 0.0f, 1.0f);
            if (cover <= 0.0f) {
                continue;
            }
            // The shine reaches zero at 0.6 radius (3.6 pixels) from the highlight, where the
            // colour becomes the plain orange.
            const float shine = std::max(0.0f, 1.0f - std::hypot(px - hx, py - hy) / (0.6f * radius));
            const Colour c = Mix({200, 120, 30}, {255, 250, 220}, shine);
            Put(frame, x, y, c, static_cast<int>(std::lround(255.0f * cover)));
        }
    }
    // Puts the hotspot at the ball's centre.
    frame.SetOffset(-kMenuBallSide / 2, -kMenuBallSide / 2);
}

// Calls the callback once for each frame index, then writes the sequence through SequenceFileOf.
std::vector<uint8_t> SequenceOf(int frames, float fps, void (*draw)(CFrame&, int)) {
    CSequence sequence;
    sequence.ResetProperties();
    for (int i = 0; i < frames; ++i) {
        auto frame = std::make_unique<CFrame>();
        draw(*frame, i);
        sequence.AddFrame(std::move(frame), false, false);
    }
    sequence.SetFramesPerSecond(fps);
    return SequenceFileOf(sequence);
}

namespace {

// A raised rim one pixel wide around the box, lighter above and left, darker below and right.
bool Rim(const Box& box, int x, int y, Colour* c) {
    // The ring is the box grown by one pixel, minus the box itself. Its top and left pixels take
    // {20, 24, 40}, including the two corners that touch them. The bottom and right pixels take
    // {110, 130, 170}.
    if (!Box{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1}.Holds(x, y) || box.Holds(x, y)) {
        return false;
    }
    *c = (x < box.left || y < box.top) ? Colour{20, 24, 40} : Colour{110, 130, 170};
    return true;
}

// The order of the tests decides overlaps. Well interiors come first, then well rims, then the
// advertisement's double rim (rings at two pixels and at one pixel). Next is the three-column left
// edge with its light line at x 506, and everything else is steel.
Colour ScoreBoardPixel(int x, int y) {
    Colour c{};
    for (const Box& well : kScoreWells) {
        if (well.Holds(x, y)) {
            return {10, 12, 24};
        }
        if (Rim(well, x, y, &c)) {
            return c;
        }
    }
    if (Rim(Box{kAdvertisement.left - 2, kAdvertisement.top - 2, kAdvertisement.right + 2, kAdvertisement.bottom + 2},
            x, y, &c) ||
        Rim(kAdvertisement, x, y, &c)) {
        return c;
    }
    if (x < kScoreBoardLeft + 3) {
        return x == kScoreBoardLeft + 1 ? Colour{150, 170, 210} : Colour{30, 36, 60};
    }
    // Brushed steel: a vertical shade with fine horizontal grain.
    const float shade = 1.0f - static_cast<float>(y) / 480.0f * 0.4f;
    const int grain = static_cast<int>(Hash(static_cast<uint32_t>(y), 7u) % 9u) - 4;
    return {static_cast<int>(58.0f * shade) + grain, static_cast<int>(68.0f * shade) + grain,
            static_cast<int>(98.0f * shade) + grain};
}

// About one pixel in 700, chosen by the hash, becomes a star. Its brightness is 140 to 255, with
// blue 30 higher, capped at 255.
Colour MenuBackground(int x, int y) {
    const Colour sky = Mix({8, 6, 30}, {30, 12, 50}, static_cast<float>(y) / 480.0f);
    const uint32_t h = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    if (h % 700u == 0u) {
        const int light = 140 + static_cast<int>((h >> 12) % 116u);
        return {light, light, std::min(255, light + 30)};
    }
    return sky;
}

// The toy's walls, floor and target zone; false outside it.
bool ToyPixel(int x, int y, Colour* c) {
    // Walls are tested first: within 2.5 pixels of either outline's edges, the colour runs from
    // light at the edge to dark at 2.5. Next comes the inner block's fill, then false outside the
    // outline. After that come the target zone's diagonal stripes in bands of six, and otherwise
    // the floor with a grid line every 16 pixels.
    const float px = static_cast<float>(x) + 0.5f;
    const float py = static_cast<float>(y) + 0.5f;
    const float wall = std::min(EdgeDistance(kOutline, px, py), EdgeDistance(kInnerBlock, px, py));
    if (wall < 2.5f) {
        *c = Mix({170, 200, 240}, {70, 90, 140}, wall / 2.5f);
        return true;
    }
    if (Inside(kInnerBlock, px, py)) {
        *c = {40, 50, 80};
        return true;
    }
    if (!Inside(kOutline, px, py)) {
        return false;
    }
    if (kTargetZone.Holds(x, y)) {
        *c = (x + y) % 12 < 6 ? Colour{24, 80, 44} : Colour{30, 96, 52};
        return true;
    }
    *c = (x % 16 == 0 || y % 16 == 0) ? Colour{26, 44, 58} : Colour{16, 30, 40};
    return true;
}

// The toy is drawn over everything. Each panel takes a rim, and its fill mixes the starry
// background 70% toward dark blue, so stars show only faintly there.
Colour MenuPixel(int x, int y) {
    Colour c{};
    if (ToyPixel(x, y, &c)) {
        return c;
    }
    if (Rim(kButtonPanel, x, y, &c) || Rim(kCreditsPlate, x, y, &c)) {
        return c;
    }
    if (kButtonPanel.Holds(x, y) || kCreditsPlate.Holds(x, y)) {
        return Mix(MenuBackground(x, y), {20, 26, 52}, 0.7f);
    }
    return MenuBackground(x, y);
}

}  // namespace

// Accepts only the pointer and the menu ball from "Sequences", and every entry of "Module Info".
bool IsGameEntry(const ManifestEntry& entry) {
    if (std::strcmp(entry.list, "Sequences") == 0) {
        return std::strcmp(entry.entry, kPointer) == 0 || std::strcmp(entry.entry, kMenuBall) == 0;
    }
    return std::strcmp(entry.list, "Module Info") == 0;
}

std::vector<uint8_t> MakeGameModuleInfo() {
    CModuleInfo module;
    module.ResetProperties();
    module.displayName = "Caromble";
    module.buildNumber = static_cast<uint32_t>(GetBuildNumber());
    GetVersionBuildText(&module.displayVersion);
    return TextOf(module);
}

// The pointer's capture-free lambda converts to the function pointer that SequenceOf takes. The
// ball's 8 frames at 12 per second make one turn in two thirds of a second.
std::vector<uint8_t> MakeGameSequenceFile(const char* name) {
    if (std::strcmp(name, kPointer) == 0) {
        return SequenceOf(1, 1.0f, [](CFrame& frame, int) { DrawPointerFrame(frame); });
    }
    if (std::strcmp(name, kMenuBall) == 0) {
        return SequenceOf(kMenuBallFrames, 12.0f, DrawMenuBallFrame);
    }
    return {};
}

// Paints only the columns from kScoreBoardLeft onward and skips the advertisement hole, so both
// areas stay as Create left them.
void DrawScoreBoardFrame(CFrame& frame) {
    frame.Create(640, 480, 32);
    for (int y = 0; y < 480; ++y) {
        for (int x = kScoreBoardLeft; x < 640; ++x) {
            if (!kAdvertisement.Holds(x, y)) {
                Put(frame, x, y, ScoreBoardPixel(x, y), 255);
            }
        }
    }
    frame.SetOffset(0, 0);
}

void DrawMainMenuPicture(CFrame& frame) {
    frame.Create(640, 480, 32);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            Put(frame, x, y, MenuPixel(x, y), 255);
        }
    }
    frame.SetOffset(0, 0);
}

// Every entry outside "Sequences" is written as the module info, whatever its list.
bool BuildGameEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report) {
    if (std::strcmp(entry.list, "Sequences") == 0) {
        return Store(data / entry.file, MakeGameSequenceFile(entry.entry), report);
    }
    return Store(data / entry.file, MakeGameModuleInfo(), report);
}

}  // namespace content
