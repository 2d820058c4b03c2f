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

enum class Shape { kTexture, kMask, kCornerHighlight, kEdgeHighlight };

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

constexpr SkinFrame kSkinFrames[] = {
    {"Skin Window Texture", 64, 64, 0, 0, Shape::kTexture, 0},
    {"Skin Button Texture", 32, 32, 0, 0, Shape::kTexture, 1},
    {"Skin Button Pressed Texture", 32, 32, 0, 0, Shape::kTexture, 2},
    {"Skin Button Hover Texture", 32, 32, 0, 0, Shape::kTexture, 3},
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
    {"Skin Special Top Right Highlight", kCorner, kCorner, -kCorner, 0, Shape::kCornerHighlight, 5},
};

constexpr int kTextureColors[4][3] = {{52, 70, 112}, {84, 96, 140}, {40, 48, 84}, {110, 124, 170}};

void Put(CFrame& frame, int x, int y, int red, int green, int blue, int alpha) {
    if (uint8_t* p = frame.PixelAddress(x, y)) {
        p[0] = static_cast<uint8_t>(blue);
        p[1] = static_cast<uint8_t>(green);
        p[2] = static_cast<uint8_t>(red);
        p[3] = static_cast<uint8_t>(alpha);
    }
}

// Distance of a pixel's centre from the corner's inner point, for the rounded corners.
float CornerDistance(int x, int y, int corner) {
    const float cx = (corner & 1) != 0 ? 0.0f : static_cast<float>(kCorner);
    const float cy = (corner & 2) != 0 ? 0.0f : static_cast<float>(kCorner);
    return std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
}

void DrawSkinFrame(const SkinFrame& design, CFrame& frame) {
    frame.Create(design.width, design.height, 32);
    frame.SetOffset(design.offsetX, design.offsetY);
    for (int y = 0; y < design.height; ++y) {
        for (int x = 0; x < design.width; ++x) {
            switch (design.shape) {
                case Shape::kTexture: {
                    const int* c = kTextureColors[design.variant];
                    const int shade = ((x / 4 + y / 4) & 1) != 0 ? 100 : 85;
                    Put(frame, x, y, c[0] * shade / 100, c[1] * shade / 100, c[2] * shade / 100, 255);
                    break;
                }
                case Shape::kMask:
                    Put(frame, x, y, 255, 255, 255,
                        CornerDistance(x, y, design.variant) <= static_cast<float>(kCorner) ? 255 : 0);
                    break;
                case Shape::kCornerHighlight: {
                    const float d = CornerDistance(x, y, design.variant & 3);
                    const bool ring = d >= kCorner - 1.5f && d <= kCorner;
                    const bool special = design.variant == 5;
                    Put(frame, x, y, special ? 255 : 210, special ? 150 : 224, special ? 60 : 255, ring ? 255 : 0);
                    break;
                }
                case Shape::kEdgeHighlight: {
                    const int across = design.variant == 0 || design.variant == 3 ? y : x;
                    const int light = across == 0 ? 210 : (across == 1 ? 150 : 70);
                    Put(frame, x, y, light, light, std::min(255, light + 40), 255);
                    break;
                }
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
        (void)SetProperty(*options, "General Font", "Small Blue");
        (void)SetProperty(*options, "Window/Window Heading Font", "Yellow Header");
        (void)SetProperty(*options, "Static Text Control", "Small Blue");
        (void)SetProperty(*options, "Shortcut Key Highlight Color", "255,200,64");
        (void)SetProperty(*options, "Background Color", "230,236,255");
        (void)SetProperty(*options, "Select Color", "70,90,150");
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
