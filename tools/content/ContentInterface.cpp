// The window toolkit's sample content, drawn here and written through the engine's own writers.
#include "tools/content/ContentInterface.h"

#include "tools/content/ContentLists.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/StandAloneFrame.h"
#include "engine/graphics/TgaImage.h"
#include "engine/object/ClassDescriptor.h"
#include "engine/object/ObjectFile.h"
#include "engine/object/PropertyDescriptor.h"
#include "engine/ui/SkinBorder.h"
#include "engine/ui/SkinTheme.h"

namespace content {

namespace {

enum class Shape { kTexture, kMask, kCornerHighlight, kEdgeHighlight, kCloseButton };

// One frame of the skin: its size, hotspot, picture and the side file's load settings.
struct SkinFrame {
    const char* name;
    int width;
    int height;
    int offsetX;
    int offsetY;
    Shape shape;
    int variant;  // texture colour, or which corner (0 top left, 1 top right, 2 bottom left, 3 bottom right)
};

constexpr int kCorner = 10;
// The close corner: the top-right highlight with the frame's close button drawn on it. The toolkit
// puts the 13-pixel button 2 pixels in from the frame's top and right.
constexpr int kCloseCorner = 18;
constexpr int kCloseButton = 13;
constexpr int kCloseInset = 2;

// The skin window texture's colour, shared with the corner masks.
constexpr int kSkinWindowTexture = 4;

constexpr SkinFrame kSkinFrames[] = {
    {"Skin Window Texture", 64, 64, 0, 0, Shape::kTexture, kSkinWindowTexture},
    {"Skin Button Texture", 32, 32, 0, 0, Shape::kTexture, 5},
    {"Skin Button Pressed Texture", 32, 32, 0, 0, Shape::kTexture, 6},
    {"Skin Button Hover Texture", 32, 32, 0, 0, Shape::kTexture, 7},
    {"Skin Top Left Alpha", kCorner, kCorner, 0, 0, Shape::kMask, 0},
    {"Skin Top Right Alpha", kCorner, kCorner, -kCorner, 0, Shape::kMask, 1},
    {"Skin Bottom Left Alpha", kCorner, kCorner, 0, -kCorner, Shape::kMask, 2},
    {"Skin Bottom Right Alpha", kCorner, kCorner, -kCorner, -kCorner, Shape::kMask, 3},
    {"Skin Top Left Highlight", kCorner, kCorner, 0, 0, Shape::kCornerHighlight, 0},
    {"Skin Top Center Highlight", 8, 3, 0, 0, Shape::kEdgeHighlight, 0},
    {"Skin Top Right Highlight", kCorner, kCorner, -kCorner, 0, Shape::kCornerHighlight, 1},
    {"Skin Center Left Highlight", 3, 8, 0, 0, Shape::kEdgeHighlight, 1},
    {"Skin Center Right Highlight", 3, 8, -3, 0, Shape::kEdgeHighlight, 2},
    {"Skin Bottom Left Highlight", kCorner, kCorner, 0, -kCorner, Shape::kCornerHighlight, 2},
    {"Skin Bottom Center Highlight", 8, 3, 0, -3, Shape::kEdgeHighlight, 3},
    {"Skin Bottom Right Highlight", kCorner, kCorner, -kCorner, -kCorner, Shape::kCornerHighlight, 3},
    {"Skin Special Top Right Highlight", kCloseCorner, kCloseCorner, -kCloseCorner, 0, Shape::kCloseButton, 1},
};

// The classic window and title textures (dark, under light text), then the skin's window, button,
// pressed and hovered textures: light, so its dark texts keep their contrast on a brightened screen.
constexpr int kTextureColors[8][3] = {{52, 70, 112},   {84, 96, 140},   {40, 48, 84},    {110, 124, 170},
                                      {200, 208, 228}, {182, 194, 228}, {160, 174, 212}, {210, 220, 246}};
constexpr int kSkinTextures = 4;

void Put(CFrame& frame, int x, int y, int red, int green, int blue, int alpha) {
    if (uint8_t* p = frame.PixelAddress(x, y)) {
        p[0] = static_cast<uint8_t>(blue);
        p[1] = static_cast<uint8_t>(green);
        p[2] = static_cast<uint8_t>(red);
        p[3] = static_cast<uint8_t>(alpha);
    }
}

// A texture's pixel: its colour in checks of 4 pixels, every other check a shade darker.
void PutTexturePixel(CFrame& frame, int x, int y, int variant, int alpha) {
    const int* c = kTextureColors[variant];
    const int dark = variant >= kSkinTextures ? 93 : 85;
    const int shade = ((x / 4 + y / 4) & 1) != 0 ? 100 : dark;
    Put(frame, x, y, c[0] * shade / 100, c[1] * shade / 100, c[2] * shade / 100, alpha);
}

// Distance of a pixel's centre from the corner's inner point, for the rounded corners.
float CornerDistance(int x, int y, int corner) {
    const float cx = (corner & 1) != 0 ? 0.0f : static_cast<float>(kCorner);
    const float cy = (corner & 2) != 0 ? 0.0f : static_cast<float>(kCorner);
    return std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
}

// The highlight ring of a rounded corner, at (x, y) of the frame for (cornerX, cornerY) of the corner.
void PutCornerRing(CFrame& frame, int x, int y, int cornerX, int cornerY, int corner) {
    const float d = CornerDistance(cornerX, cornerY, corner);
    const bool ring = d >= kCorner - 1.5f && d <= kCorner;
    Put(frame, x, y, 210, 224, 255, ring ? 255 : 0);
}

// A straight highlight, `across` pixels in from the frame's outer edge.
void PutEdge(CFrame& frame, int x, int y, int across) {
    const int light = across == 0 ? 210 : (across == 1 ? 150 : 70);
    Put(frame, x, y, light, light, std::min(255, light + 40), 255);
}

// The close corner: the edges and the ring the plain top-right corner would have (the top edge runs
// on to the ring, the right edge starts below it), and over them a raised red square with a white
// cross, the close button as players know it.
void PutClosePixel(CFrame& frame, int x, int y) {
    constexpr int kRingLeft = kCloseCorner - kCorner;
    Put(frame, x, y, 0, 0, 0, 0);
    if (x >= kRingLeft && y < kCorner) {
        PutCornerRing(frame, x, y, x - kRingLeft, y, 1);
    } else if (y < 3) {
        PutEdge(frame, x, y, y);
    } else if (y >= kCorner && x >= kCloseCorner - 4 && x < kCloseCorner - 1) {
        PutEdge(frame, x, y, x - (kCloseCorner - 4));
    }
    const int left = kCloseCorner - kCloseInset - kCloseButton;
    const int bx = x - left;
    const int by = y - kCloseInset;
    if (bx < 0 || by < 0 || bx >= kCloseButton || by >= kCloseButton) {
        return;
    }
    const int last = kCloseButton - 1;
    const bool corner = (bx == 0 || bx == last) && (by == 0 || by == last);
    if (corner) {
        return;  // rounded by one pixel
    }
    if (bx == 0 || by == 0 || bx == last || by == last) {
        Put(frame, x, y, 70, 12, 12, 255);  // dark outline
        return;
    }
    // The cross's two strokes, about two pixels wide, kept two pixels from the outline.
    const float u = static_cast<float>(bx) - static_cast<float>(last) / 2.0f;
    const float v = static_cast<float>(by) - static_cast<float>(last) / 2.0f;
    const bool inCross =
        std::max(std::fabs(u), std::fabs(v)) <= 3.0f && (std::fabs(u - v) <= 1.0f || std::fabs(u + v) <= 1.0f);
    if (inCross) {
        Put(frame, x, y, 255, 255, 255, 255);
    } else if (bx == 1 || by == 1) {
        Put(frame, x, y, 240, 120, 110, 255);  // lit upper and left rims
    } else if (bx == last - 1 || by == last - 1) {
        Put(frame, x, y, 140, 24, 20, 255);
    } else {
        Put(frame, x, y, 205, 44, 36, 255);
    }
}

void DrawSkinFrame(const SkinFrame& design, CFrame& frame) {
    frame.Create(design.width, design.height, 32);
    frame.SetOffset(design.offsetX, design.offsetY);
    for (int y = 0; y < design.height; ++y) {
        for (int x = 0; x < design.width; ++x) {
            switch (design.shape) {
                case Shape::kTexture: PutTexturePixel(frame, x, y, design.variant, 255); break;
                case Shape::kMask:
                    // On 8-bit screens no texture is tiled into a run-length mask and its own colours
                    // show: they are the window texture's.
                    PutTexturePixel(frame, x, y, kSkinWindowTexture,
                                    CornerDistance(x, y, design.variant) <= static_cast<float>(kCorner) ? 255 : 0);
                    break;
                case Shape::kCornerHighlight: PutCornerRing(frame, x, y, x, y, design.variant); break;
                case Shape::kEdgeHighlight: {
                    const int across = design.variant == 0 || design.variant == 3 ? y : x;
                    PutEdge(frame, x, y, across);
                    break;
                }
                case Shape::kCloseButton: PutClosePixel(frame, x, y); break;
            }
        }
    }
}

// Names are given with their group path; the descriptor may hold the last part alone.
bool SetProperty(CObject& object, const char* name, const char* value) {
    CPropertyDescriptor* property = object.GetClassDescriptor()->FindProperty(name);
    if (property == nullptr && std::strrchr(name, '/') != nullptr) {
        property = object.GetClassDescriptor()->FindProperty(std::strrchr(name, '/') + 1);
    }
    return property != nullptr && property->FromText(&object, value, nullptr);
}

std::vector<uint8_t> FrameSource(const SkinFrame& design) {
    CFrame frame;
    DrawSkinFrame(design, frame);
    return FrameFileOf(frame, 65, true);
}

// Tiled textures are kept raw; the corner masks keep every pixel as a copy run, so that a texture
// tiled into them keeps their shape.
std::vector<uint8_t> SideFile(const SkinFrame& design) {
    CStandAloneFrame settings;
    settings.ResetProperties();
    if (design.shape == Shape::kTexture || design.shape == Shape::kEdgeHighlight) {
        (void)SetProperty(settings, "Run Length Encode", "0");
    }
    if (design.shape == Shape::kMask) {
        (void)SetProperty(settings, "RLE All Copy", "1");
    }
    (void)SetProperty(settings, "Loss Less", "1");
    return TextOf(settings);
}

CObject* ClassicBorder(const char* texture, int margin) {
    auto* border = new CClassicSkinBorder();
    border->ResetProperties();
    (void)SetProperty(*border, "Background Texture", texture);
    border->textureMargin = margin;
    return border;
}

// The skin's text with the font and frame lists filled, which its properties name entries of.
template <typename Fill>
std::vector<uint8_t> SkinText(const std::filesystem::path& data, Fill fill) {
    const CDataFolderScope scope(data);
    (void)GetFontList().Init("Fonts", "Fonts", 0);
    (void)GetFrameList().Init("Frames", "Resources", 0);
    CJWindowAlphaTheme theme;
    theme.ResetProperties();
    std::vector<uint8_t> bytes;
    if (theme.GetOptions() != nullptr) {
        fill(*theme.GetOptions());
        bytes = TextOf(theme);
    }
    GetFrameList().Clear();
    GetFontList().Clear();
    return bytes;
}

// "Caromble": fonts, colours, the window border with all thirteen frames and its texture, and
// the three button borders. The frames must be written first: the skin names them by list entry.
std::vector<uint8_t> MakeCarombleSkin(const std::filesystem::path& data) {
    return SkinText(data, [](CAlphaSkinData& skin) {
        CAlphaSkinData* options = &skin;
        (void)SetProperty(*options, "General Font", "Small Navy");
        (void)SetProperty(*options, "Window/Window Heading Font", "Navy Header");
        (void)SetProperty(*options, "Static Text Control", "Small Navy");
        (void)SetProperty(*options, "Shortcut Key Highlight Color", "200,90,0");
        (void)SetProperty(*options, "Background Color", "238,242,255");
        (void)SetProperty(*options, "Select Color", "255,210,110");
        options->headingOffset = -2;
        auto* window = static_cast<CAlphaSkinBorder*>(options->windowBorder);
        (void)SetProperty(*window, "Background Texture", "Skin Window Texture");
        // The skin's frames from the top-left alpha on are in the border's property order.
        for (int i = 0; i < CAlphaSkinBorder::kFrameCount; ++i) {
            const auto which = static_cast<CAlphaSkinBorder::Frame>(i);
            (void)SetProperty(*window, CAlphaSkinBorder::GetFramePropertyName(which), kSkinFrames[4 + i].name);
        }
        delete options->buttonBorder;
        options->buttonBorder = ClassicBorder("Skin Button Texture", 2);
        options->pressedButtonBorder = ClassicBorder("Skin Button Pressed Texture", 2);
        options->hoverButtonBorder = ClassicBorder("Skin Button Hover Texture", 2);
    });
}

std::vector<uint8_t> MakeTexture(const SkinFrame& design) {
    CFrame frame;
    DrawSkinFrame(design, frame);
    std::vector<uint8_t> tga;
    if (!EncodeTGA(&frame, &tga)) {
        return {};
    }
    return tga;
}

}  // namespace

std::vector<const char*> GetSkinFrameNames() {
    std::vector<const char*> names;
    for (const SkinFrame& frame : kSkinFrames) {
        names.push_back(frame.name);
    }
    return names;
}

bool IsInterfaceEntry(const ManifestEntry& entry) {
    return std::strcmp(entry.list, "User Interface Textures") == 0 || std::strcmp(entry.list, "Skin Themes") == 0;
}

int InterfaceFileCount(const ManifestEntry& entry) {
    if (std::strcmp(entry.list, "User Interface Textures") == 0) {
        return 2;
    }
    const bool skin = std::strcmp(entry.list, "Skin Themes") == 0 && std::strcmp(entry.entry, "Caromble") == 0;
    return skin ? 1 + 2 * static_cast<int>(std::size(kSkinFrames)) : 1;
}

bool BuildInterfaceEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report) {
    if (std::strcmp(entry.list, "User Interface Textures") == 0) {
        // The frame list loads ".Frame" sources from the cache folder; the TGA is the shipped picture.
        const bool title = std::strcmp(entry.entry, "Window Title Tile") == 0;
        const SkinFrame design{entry.entry, title ? 16 : 64, title ? 16 : 64, 0, 0, Shape::kTexture, title ? 3 : 0};
        return Store(data / entry.file, MakeTexture(design), report) &&
               Store(data / "Cache" / "Interface" / "Textures" / (std::string(entry.entry) + ".Frame"),
                     FrameSource(design), report);
    }
    if (std::strcmp(entry.entry, "Caromble") != 0) {
        return Store(data / entry.file, SkinText(data, [](CAlphaSkinData&) {}), report);
    }
    bool ok = true;
    for (const SkinFrame& frame : kSkinFrames) {
        ok = Store(data / "Cache" / "Resources" / (std::string(frame.name) + ".Frame"), FrameSource(frame), report) &&
             Store(data / "Resources" / (std::string(frame.name) + ".txt"), SideFile(frame), report) && ok;
    }
    return ok && Store(data / entry.file, MakeCarombleSkin(data), report);
}

}  // namespace content
