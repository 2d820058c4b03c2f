// The main menu's sample content, drawn from arithmetic alone.
#include "tools/content/ContentMenu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/graphics/Frame.h"
#include "tools/content/ContentGame.h"
#include "tools/content/ContentLists.h"

namespace content {

namespace {

// Entries of the "Sequences" list under this prefix are menu buttons; stripping the prefix leaves
// the name that MakeMenuButtonSequence switches on.
constexpr const char* kPrefix = "Interface/Menu Button/";
constexpr const char* kReadme = "readme.htm";

// Channels run from 0 to 255 but are held in floats, so blends and shading keep their fractions
// until Paint rounds them.
struct Colour {
    float red, green, blue;
};

// A linear blend from a (t 0) to b (t 1). For example, red 0 and red 200 at t 0.25 give red 50.
Colour Mix(Colour a, Colour b, float t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

// Blends the colour over what the pixel holds, by the cover (0 to 1).
void Paint(CFrame& frame, int x, int y, Colour c, float cover) {
    // Returning here also keeps an untouched blank pixel (old alpha 0) from dividing by a zero
    // alpha below.
    if (cover <= 0.0f) {
        return;
    }
    uint8_t* p = frame.PixelAddress(x, y);
    const float old = static_cast<float>(p[3]) / 255.0f;
    // Source-over coverage: a cover of 0.5 over an old alpha of 0.5 gives 0.75.
    const float alpha = cover + old * (1.0f - cover);
    const auto mix = [&](uint8_t was, float now) {
        // Each channel is blended by weight of alpha, then divided back by the new alpha. On a
        // blank pixel the result is exactly the painted colour.
        const float value = (now * cover + static_cast<float>(was) * old * (1.0f - cover)) / alpha;
        return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    };
    p[0] = mix(p[0], c.blue);
    p[1] = mix(p[1], c.green);
    p[2] = mix(p[2], c.red);
    p[3] = static_cast<uint8_t>(std::clamp(std::lround(alpha * 255.0f), 0L, 255L));
}

// Signed distance from a rounded box (centre, half sizes, corner radius): negative inside.
float RoundedBoxDistance(float px, float py, float cx, float cy, float hx, float hy, float radius) {
    const float qx = std::fabs(px - cx) - (hx - radius);
    const float qy = std::fabs(py - cy) - (hy - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // The distance beyond the inner rectangle, plus the nearer side's negative depth when inside,
    // less the radius. At the centre this comes to minus the smaller half size, which is -23 for a
    // full panel.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A one-pixel soft edge: distance 0 on the outline gives half cover, -0.5 and below gives full
// cover, and 0.5 and above gives none.
float Cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// The offset is (-145, -27), the integer halves of 291 x 54, which puts the hotspot in the middle.
void StartFrame(CFrame& frame) {
    frame.Create(kMenuButtonWidth, kMenuButtonHeight, 32);
    frame.SetOffset(-(kMenuButtonWidth / 2), -(kMenuButtonHeight / 2));
}

struct PanelLook {
    Colour top;
    Colour bottom;
    Colour rim;
    float drop;  // pressed panels sit a pixel lower
};

// Light panels under the skin's dark button text: normal, hovered (lighter, a bright rim), pressed.
constexpr PanelLook kPanelLooks[] = {
    {{208, 218, 242}, {162, 178, 220}, {90, 112, 178}, 0.0f},
    {{228, 236, 255}, {188, 204, 244}, {120, 200, 255}, 0.0f},
    {{176, 188, 222}, {146, 162, 204}, {60, 78, 140}, 1.0f},
};

// The panel squeezed to a share of its width about its centre line (a flip seen edge-on at 0).
void PaintPanel(CFrame& frame, const PanelLook& look, float widthShare) {
    // A full-width panel has half width 96, so it is 192 pixels across. The floor of 0.5, and the
    // radius capped at the half width, keep the box valid as the share nears 0.
    const float halfWidth = std::max(0.5f, 96.0f * widthShare);
    const float centreY = static_cast<float>(kMenuButtonHeight) / 2.0f + look.drop;
    // Turned away, the panel shows darker.
    const float light = 0.45f + 0.55f * widthShare;
    for (int y = 0; y < kMenuButtonHeight; ++y) {
        for (int x = 0; x < kMenuButtonWidth; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float d = RoundedBoxDistance(px, py, static_cast<float>(kPanelCentreX), centreY, halfWidth, 23.0f,
                                               std::min(8.0f, halfWidth));
            // More than one pixel outside, the cover is already 0, so these pixels are skipped.
            if (d > 1.0f) {
                continue;
            }
            Colour c = Mix(look.top, look.bottom, py / static_cast<float>(kMenuButtonHeight));
            // The outermost two pixels inside the outline, and the soft fringe outside it, take
            // the rim colour.
            if (d > -2.0f) {
                c = look.rim;
            }
            Paint(frame, x, y, {c.red * light, c.green * light, c.blue * light}, Cover(d));
        }
    }
}

// Steel, lighter at its upper edge; the hovered arm glows along its middle.
Colour ArmColour(float py, float top, float bottom, bool hovered) {
    // t runs from 0 to 1 down the part's own height, so each part shades from its own top edge.
    const float t = std::clamp((py - top) / (bottom - top), 0.0f, 1.0f);
    Colour c = Mix({170, 180, 200}, {60, 66, 84}, t);
    if (hovered) {
        // The glow is 1 at mid-height and falls to 0 at t 0.3 and t 0.7.
        const float glow = std::max(0.0f, 1.0f - std::fabs(t - 0.5f) * 5.0f);
        c = Mix(c, {120, 230, 255}, glow);
    }
    return c;
}

}  // namespace

void DrawArmFrame(CFrame& frame, bool hovered) {
    StartFrame(frame);
    for (int y = 0; y < kMenuButtonHeight; ++y) {
        for (int x = 0; x < kMenuButtonWidth; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            // The rod from the right edge, the clamp that holds the panel, and a joint.
            const float rod = RoundedBoxDistance(px, py, 250.0f, 27.0f, 48.0f, 6.0f, 3.0f);
            const float clamp = RoundedBoxDistance(px, py, 200.0f, 27.0f, 10.0f, 15.0f, 4.0f);
            const float joint = std::hypot(px - 246.0f, py - 27.0f) - 10.0f;
            const float d = std::min({rod, clamp, joint});
            if (d > 1.0f) {
                continue;
            }
            // The nearest shape picks the shading span, with the joint first, then the clamp, then
            // the rod on ties. Each span matches its shape's height: joint 17 to 37, clamp 12 to
            // 42, rod 21 to 33.
            const float top = joint <= d + 0.01f ? 17.0f : (clamp <= d + 0.01f ? 12.0f : 21.0f);
            Colour c = ArmColour(py, top, 54.0f - top, hovered);
            // A band 1.5 pixels deep inside each outline, and the fringe outside it, is darkened
            // 60% toward near black.
            if (d > -1.5f) {
                c = Mix(c, {20, 22, 30}, 0.6f);
            }
            Paint(frame, x, y, c, Cover(d));
        }
    }
}

// An out-of-range look is clamped to the nearest of the three table rows.
void DrawPanelFrame(CFrame& frame, int look) {
    StartFrame(frame);
    PaintPanel(frame, kPanelLooks[std::clamp(look, 0, 2)], 1.0f);
}

void DrawPanelFlipFrame(CFrame& frame, int i) {
    StartFrame(frame);
    // Frame 0 is already an eighth of the way turned and the last frame is fully open. The share
    // runs from sin(pi/16), about 0.2 (half width about 19), up to 1.
    const float turned = static_cast<float>(i + 1) / static_cast<float>(kPanelFlipFrames);
    PaintPanel(frame, kPanelLooks[kPanelNormal], std::sin(turned * 1.5707964f));
}

// Each known name picks a frame count, a rate and a drawing. Any other name gives an empty vector,
// which Store reports as an error.
std::vector<uint8_t> MakeMenuButtonSequence(const char* name) {
    if (std::strcmp(name, "Arm Normal") == 0) {
        return SequenceOf(1, 1.0f, [](CFrame& frame, int) { DrawArmFrame(frame, false); });
    }
    if (std::strcmp(name, "Arm Hover") == 0) {
        return SequenceOf(1, 1.0f, [](CFrame& frame, int) { DrawArmFrame(frame, true); });
    }
    if (std::strcmp(name, "Panel Flip") == 0) {
        // A third of a second: 8 frames at 24 a second.
        return SequenceOf(kPanelFlipFrames, 24.0f, DrawPanelFlipFrame);
    }
    if (std::strcmp(name, "Panel Normal") == 0) {
        return SequenceOf(1, 1.0f, [](CFrame& frame, int) { DrawPanelFrame(frame, kPanelNormal); });
    }
    if (std::strcmp(name, "Panel Hover") == 0) {
        return SequenceOf(1, 1.0f, [](CFrame& frame, int) { DrawPanelFrame(frame, kPanelHover); });
    }
    if (std::strcmp(name, "Panel Pressed") == 0) {
        return SequenceOf(1, 1.0f, [](CFrame& frame, int) { DrawPanelFrame(frame, kPanelPressed); });
    }
    return {};
}

std::vector<uint8_t> MakeReadme() {
    const std::string page =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head><meta charset=\"us-ascii\"><title>Caromble Help</title></head>\n"
        "<body>\n"
        "<h1>Caromble</h1>\n"
        "<p>Keep the balls in play with your ship and clear every round of its bricks. Capsules that fall from "
        "broken bricks change your ship or your balls; catch the ones you want.</p>\n"
        "<h2>Keys</h2>\n"
        "<ul>\n"
        "<li>Escape or Timeout: pause the game and open the game menu.</li>\n"
        "<li>F1: the controls of player 1.</li>\n"
        "<li>F5: the background detail (animated, still, none).</li>\n"
        "<li>F10: a screen shot in the game's folder.</li>\n"
        "</ul>\n"
        "<h2>The main menu</h2>\n"
        "<p>Rest the pointer on a wall of the little box on the left and the balls roll towards that wall. "
        "Bring them all into the green zone for more balls.</p>\n"
        "<p>Play Game chooses a player and starts or resumes a game; Statistics shows the players' records; "
        "Options holds the sound, video and control settings.</p>\n"
        "</body>\n"
        "</html>\n";
    // The page's characters as bytes, with no terminating null.
    return {page.begin(), page.end()};
}

bool IsMenuEntry(const ManifestEntry& entry) {
    if (std::strcmp(entry.list, "Sequences") == 0) {
        return std::strncmp(entry.entry, kPrefix, std::strlen(kPrefix)) == 0;
    }
    // Outside "Sequences", only "readme.htm" in "Program Folder" matches.
    return std::strcmp(entry.list, "Program Folder") == 0 && std::strcmp(entry.entry, kReadme) == 0;
}

// This relies on IsMenuEntry having accepted the entry, since anything outside "Sequences" is
// written as the readme. For example, "Interface/Menu Button/Panel Flip" passes "Panel Flip" to
// MakeMenuButtonSequence.
bool BuildMenuEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report) {
    if (std::strcmp(entry.list, "Sequences") == 0) {
        return Store(data / entry.file, MakeMenuButtonSequence(entry.entry + std::strlen(kPrefix)), report);
    }
    return Store(data / entry.file, MakeReadme(), report);
}

}  // namespace content
