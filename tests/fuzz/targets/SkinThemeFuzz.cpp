// A skin theme (".JWindowSkin") loaded as the "Skin Themes" list loads it: its skin data and
// borders naming frames of the frame list, then a window, a frame window, a button and a text
// painted with it at 16 and 8 bits, the button pressed, and the theme written back.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/ProxyFrame.h"
#include "engine/object/ObjectFile.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JFrameWindow.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/SkinBorder.h"
#include "engine/ui/SkinTheme.h"
#include "engine/ui/WindowToolkit.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Writes "Cache/Resources/<name>.Frame": a square of one colour.
void WriteFrame(const std::filesystem::path& folder, const char* name, int side, uint8_t alpha) {
    // Every pixel gets the same three colour bytes plus the given alpha.
    CFrame picture;
    picture.Create(side, side, 32);
    for (int p = 0; p < side * side; ++p) {
        uint8_t* pixel = picture.GetPixels() + 4 * p;
        pixel[0] = 40;
        pixel[1] = 120;
        pixel[2] = 200;
        pixel[3] = alpha;
    }
    CFileStream stream;
    // When the file can't be opened the frame is simply left out, and a later Find of that name
    // finds nothing.
    if (!stream.Open((folder / "Cache/Resources" / (std::string(name) + ".Frame")).string().c_str(),
                     kOpenCreate | kOpenWrite | kOpenLiteral)) {
        return;
    }
    stream.WriteInt32(0);
    stream.WriteInt32(0);
    (void)CFrame::WriteImageRecord(picture, stream, 65, true);
}

// The frames a skin names ("!None", a texture and a corner) in the frame list and a font in the
// font list. Once per process.
void FillSkinLists() {
    // The static lambda runs once per process. Both the fuzz entry and the seed builder call this,
    // so whichever runs first writes the files and fills the lists.
    static const bool filled = [] {
        const std::filesystem::path folder = std::filesystem::path(fuzz::WorkFolder()) / "Skin Data";
        std::filesystem::create_directories(folder / "Cache/Resources");
        std::filesystem::create_directories(folder / "Resources");
        // "!None" is a fully transparent 1x1 square, "Tex" an opaque 8x8 and "Corner" a half-alpha
        // 4x4. The seeds look up the last two by name.
        WriteFrame(folder, "!None", 1, 0);
        WriteFrame(folder, "Tex", 8, 255);
        WriteFrame(folder, "Corner", 4, 128);
        fuzz::WriteSheetFont(folder.string(), "Sans");
        // The data folder is set only after the files exist and before both lists are filled.
        SetDataFolder(folder.string().c_str());
        (void)FillFrameList();
        (void)FillFontList();
        return true;
    }();
    (void)filled;
}

// Each paint gets a fresh surface at the given depth, behind a proxy clipped to the full 96x64
// rectangle.
void Paint(CJWindow& root, int depth) {
    CFrame surface;
    surface.Create(96, 64, depth);
    COffsetClippedProxyFrame proxy(&surface);
    proxy.SetClipRect(CRect(0, 0, 96, 64));
    root.Draw(&proxy);
}

void FuzzSkinTheme(const uint8_t* data, size_t size) {
    FillSkinLists();
    (void)fuzz::WriteFile("Skin Data/Resources/Fuzz.JWindowSkin", data, size);
    std::unique_ptr<CObject> object(LoadObjectFromFile("Resources/Fuzz.JWindowSkin", 0, false));
    // The input may load as some other class or as nothing. Only a CSkinTheme goes on, and the
    // unique_ptr frees whatever was loaded either way.
    auto* theme = dynamic_cast<CSkinTheme*>(object.get());
    if (theme == nullptr) {
        return;
    }
    {
        // The toolkit and every window live only inside this block, so they are gone before the
        // theme is written back at the end.
        fuzz::ToolkitScope toolkit;
        SetDefaultTheme(theme);
        CJWindow root(nullptr, "root");
        root.SetTheme(theme);
        root.SetRect(CRect(0, 0, 96, 64));
        // The frame window fills the root below a 10-pixel strip; the button and the text are its
        // children.
        auto* frame = root.AddChild(std::make_unique<CJFrameWindow>(nullptr, "TITLE"), Place::Keep, nullptr, 0, 0,
                                    PlaceFlags::KeepParentSize);
        frame->SetRect(CRect(0, 10, 96, 64));
        auto* button = frame->AddChild(std::make_unique<CJButton>(frame, "GO"), Place::Keep, nullptr, 0, 0,
                                       PlaceFlags::KeepParentSize);
        button->SetRect(CRect(4, 4, 44, 24));
        auto* text = frame->AddChild(std::make_unique<CJStaticText>(frame, "TEXT"), Place::Keep, nullptr, 0, 0,
                                     PlaceFlags::KeepParentSize);
        text->SetRect(CRect(4, 28, 60, 40));
        Paint(root, 16);
        (void)root.OnMouseDown(platform::MouseButton::Left, CWindowPoint{10, 20});
        Paint(root, 16);
        (void)root.OnMouseUp(platform::MouseButton::Left, CWindowPoint{10, 20});
        (void)button->PainterEvent(GetRemoveButtonBorderEvent());
        Paint(root, 8);
        Paint(root, 32);
    }
    fuzz::RoundTripObject(*theme);
}

// FillSkinLists must run first, because the second seed's borders store indexes that Find looks up
// in the frame list.
std::vector<std::string> SkinThemeSeeds() {
    FillSkinLists();
    std::vector<std::string> seeds;
    CJWindowAlphaTheme theme;
    theme.ResetProperties();
    seeds.push_back(WriteObjectText(theme));
    CAlphaSkinData* options = theme.GetOptions();
    if (options != nullptr) {
        options->headingOffset = -12;
        options->selectColor = CColor(1, 2, 3, 255);
        if (auto* border = dynamic_cast<CClassicSkinBorder*>(options->GetButtonBorder())) {
            // The button border's texture becomes the index of "Tex" in the frame list.
            border->backgroundTexture = GetFrameList().Find("Tex", -1);
        }
        if (auto* border = dynamic_cast<CAlphaSkinBorder*>(options->GetWindowBorder())) {
            // Every entry of the window border's frames is pointed at the "Corner" index.
            for (int& each : border->frames) {
                each = GetFrameList().Find("Corner", -1);
            }
        }
        seeds.push_back(WriteObjectText(theme));
    }
    CJWindowClassicTheme classic;
    seeds.push_back(WriteObjectText(classic));
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("skin-theme", FuzzSkinTheme, SkinThemeSeeds);
