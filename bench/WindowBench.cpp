// Drawing a skinned dialog: a 640 x 480 frame window of the alpha skin with a title, 20 push
// buttons and 5 check and choice buttons, drawn onto a 16-bit frame, beside a full-frame
// TextureWrap16 fill of the same size from the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/GlyphFont.h"
#include "bench/ReferenceTiming.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/TileBlit.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/ProxyFrame.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JFrameWindow.h"
#include "engine/ui/SkinBorder.h"
#include "engine/ui/SkinTheme.h"
#include "engine/ui/WindowToolkit.h"

namespace {

namespace fs = std::filesystem;

// The parent folders are created first because the paths nest under Cache/Resources; if Open
// fails, nothing is written and no error is reported.
void WriteBytes(const fs::path& path, const uint8_t* data, size_t size) {
    fs::create_directories(path.parent_path());
    CFileStream stream;
    if (stream.Open(path.string().c_str(), kOpenCreate | kOpenWrite | kOpenLiteral)) {
        stream.Write(data, static_cast<uint32_t>(size));
    }
}

// A ".Frame" source of a 32-bit picture, and a side file keeping tiled pictures raw.
void WriteFrame(const fs::path& data, const char* name, int w, int h, int ox, int oy,
                const std::function<uint32_t(int, int)>& argb, bool raw) {
    CFrame picture;
    picture.Create(w, h, 32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = argb(x, y);
            uint8_t* p = picture.PixelAddress(x, y);
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
            p[3] = static_cast<uint8_t>(c >> 24);
        }
    }
    // The record is built in memory: the origin (ox, oy) as two 32-bit values, then the image
    // record, whose result is discarded.
    CFileStream stream;
    stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    stream.WriteInt32(ox);
    stream.WriteInt32(oy);
    (void)CFrame::WriteImageRecord(picture, stream, 65, true);
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    WriteBytes(data / "Cache" / "Resources" / (std::string(name) + ".Frame"), memory->GetData(), stream.GetSize());
    // Only tiled pictures (Texture, Button and the four edges) get the side file that turns
    // run-length encoding off; the corner masks and rings are written without it.
    if (raw) {
        const std::string side = "CStandAloneFrame\n{\n\tRun Length Encode=0\n}\n";
        WriteBytes(data / "Resources" / (std::string(name) + ".txt"), reinterpret_cast<const uint8_t*>(side.data()),
                   side.size());
    }
}

// Glyphs of a cross: two opaque columns and a row, a translucent column beside them.
std::unique_ptr<CFont> MakeFont() {
    // The alpha of each glyph pixel: 255 in columns 2 and 3 and row 5, 128 in column 4, otherwise
    // 0; code 32 has no cross but still gets the translucent column 4.
    return bench::MakeGlyphFont(255, 230, 200, [](int code, int x, int y) {
        return code != 32 && (x == 2 || x == 3 || y == 5) ? 255 : (x == 4 ? 128 : 0);
    });
}

// The scene: the frames of a skin in a folder of their own, loaded at 16 bits through "Frames".
class SkinnedDialog {
public:
    // Everything is written under a folder in the temporary directory, which the destructor
    // removes.
    SkinnedDialog() : folder(fs::temp_directory_path() / "caromble-window-bench") {
        const fs::path data = folder / "Data";
        const auto solid = [](uint32_t argb) { return [argb](int, int) { return argb; }; };
        // A checker of 4 x 4 squares in two opaque blues.
        const auto checker = [](int x, int y) { return ((x / 4 + y / 4) & 1) != 0 ? 0xFF344670u : 0xFF2C3C60u; };
        WriteFrame(data, "!None", 1, 1, 0, 0, solid(0), false);
        WriteFrame(data, "Texture", 64, 64, 0, 0, checker, true);
        WriteFrame(data, "Button", 32, 32, 0, 0, solid(0xFF50608Cu), true);
        // The right corners are offset -10 in x and the bottom ones -10 in y; e.g. i = 1 (TR)
        // gives cx = 0, cy = 10, so the disc's centre lies at the box's lower left and the box's
        // top right is rounded.
        const int offsets[4][2] = {{0, 0}, {-10, 0}, {0, -10}, {-10, -10}};
        const char* masks[4] = {"TL Alpha", "TR Alpha", "BL Alpha", "BR Alpha"};
        const char* corners[4] = {"TL Hi", "TR Hi", "BL Hi", "BR Hi"};
        for (int i = 0; i < 4; ++i) {
            const int cx = (i & 1) != 0 ? 0 : 10;
            const int cy = (i & 2) != 0 ? 0 : 10;
            const auto round = [cx, cy](int x, int y) {
                const int dx = x - cx;
                const int dy = y - cy;
                // Opaque white within radius 10 of the corner's centre (d² <= 100), clear
                // elsewhere.
                return dx * dx + dy * dy <= 100 ? 0xFFFFFFFFu : 0u;
            };
            WriteFrame(data, masks[i], 10, 10, offsets[i][0], offsets[i][1], round, false);
            const auto ring = [cx, cy](int x, int y) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // Only a thin band between d² = 72 and 100, about 8.5 to 10 pixels from the
                // centre, is lit.
                return d2 <= 100 && d2 >= 72 ? 0xFFD2E0FFu : 0u;
            };
            WriteFrame(data, corners[i], 10, 10, offsets[i][0], offsets[i][1], ring, false);
        }
        WriteFrame(data, "H Edge", 8, 3, 0, 0, solid(0xFFA0A8C8u), true);
        WriteFrame(data, "V Edge", 3, 8, 0, 0, solid(0xFFA0A8C8u), true);
        WriteFrame(data, "V Edge R", 3, 8, -3, 0, solid(0xFF606888u), true);
        WriteFrame(data, "H Edge B", 8, 3, 0, -3, solid(0xFF606888u), true);

        // The screen depth and data folder are set before the frame list is filled, so the entries
        // come from the folder just written; the old folder is kept for the destructor to restore.
        screen.SetChosenBitDepth(16);
        SetMainScreen(&screen);
        previousData = GetDataFolder();
        SetDataFolder(data.string().c_str());
        (void)FillFrameList();
        // Every entry is loaded here, ignoring failures, so that loading happens during setup
        // rather than in the timed draws.
        for (int i = 0; i < GetFrameList().GetCount(); ++i) {
            (void)GetFrameList().LoadEntry(i);
        }
        font = MakeFont();
        SetDefaultWindowFont(font.get());

        theme.ResetProperties();
        CAlphaSkinData* options = theme.GetOptions();
        auto* border = static_cast<CAlphaSkinBorder*>(options->windowBorder);
        const auto index = [](const char* name) { return GetFrameList().Find(name, -1); };
        border->backgroundTexture = index("Texture");
        // The order of these names gives each of the border's kFrameCount slots its frame.
        const char* names[CAlphaSkinBorder::kFrameCount] = {"TL Alpha", "TR Alpha", "BL Alpha", "BR Alpha", "TL Hi",
                                                            "H Edge",   "TR Hi",    "V Edge",   "V Edge R", "BL Hi",
                                                            "H Edge B", "BR Hi",    "TR Hi"};
        for (int i = 0; i < CAlphaSkinBorder::kFrameCount; ++i) {
            border->frames[i] = index(names[i]);
        }
        static_cast<CClassicSkinBorder*>(options->buttonBorder)->backgroundTexture = index("Button");
        SetDefaultTheme(&theme);

        frame = std::make_unique<CJFrameWindow>(nullptr, "Video Options");
        frame->SetRect(CRect(0, 0, 640, 480));
        // Twenty buttons in 4 columns and 5 rows: e.g. button 13 sits at x = 20 + 1 * 150 = 170, y
        // = 50 + 3 * 50 = 200.
        for (int i = 0; i < 20; ++i) {
            auto* button = frame->AddChild(
                std::make_unique<CJButton>(frame.get(), CString(("Button " + std::to_string(i)).c_str())), Place::Keep,
                nullptr, 0, 0, PlaceFlags::KeepParentSize);
            button->SetBounds(20 + (i % 4) * 150, 50 + (i / 4) * 50, 130, 30);
        }
        CJButton* group = nullptr;
        // The three check buttons form one group, each given the previous one (the first gets
        // null); the two choice buttons get none, at x = 380 and 500.
        for (int i = 0; i < 5; ++i) {
            std::unique_ptr<CJButton> owned;
            if (i < 3) {
                owned = std::make_unique<CJCheckButton>(frame.get(), "Option", group);
            } else {
                owned = std::make_unique<CJChoiceButton>(frame.get(), "Choice");
            }
            CJButton* button =
                frame->AddChild(std::move(owned), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
            group = i < 3 ? button : nullptr;
            button->MoveTo(20 + i * 120, 330);
        }
        // A 640 x 480 16-bit target, drawn through a proxy clipped to its whole area.
        target.Create(640, 480, 16);
        proxy = std::make_unique<COffsetClippedProxyFrame>(&target);
        proxy->SetClipRect(CRect(0, 0, 640, 480));
        root = std::make_unique<CJWindow>(nullptr, "root");
        root->SetRect(CRect(0, 0, 640, 480));
        // The frame window moves into root, which owns it from here; the member is empty
        // afterwards.
        root->AddChild(std::move(frame), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    }

    // Root goes first, so the windows are gone before the frame list, theme and font they use are
    // cleared; then the old folder and screen are restored and the temporary folder is removed,
    // ignoring errors.
    ~SkinnedDialog() {
        root.reset();
        GetFrameList().Clear();
        SetDefaultTheme(nullptr);
        SetDefaultWindowFont(nullptr);
        SetDataFolder(previousData.c_str());
        SetMainScreen(nullptr);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    SkinnedDialog(const SkinnedDialog&) = delete;
    SkinnedDialog& operator=(const SkinnedDialog&) = delete;

    // The whole window tree is drawn onto the target through the clipped proxy.
    void Draw() { root->Draw(proxy.get()); }
    // The reference: the checker texture wrapped over the same 640 x 480 target the dialog fills.
    void Fill() {
        CFrame* texture = GetFrameList().GetFrameByName("Texture");
        const CRect whole(0, 0, 640, 480);
        TextureWrap16(*texture, whole, target, whole, *GetBlitTypes().textureWrap);
    }

private:
    fs::path folder;
    std::string previousData;
    CScreenFrame screen;
    std::unique_ptr<CFont> font;
    CJWindowAlphaTheme theme;
    std::unique_ptr<CJFrameWindow> frame;
    std::unique_ptr<CJWindow> root;
    CFrame target;
    std::unique_ptr<COffsetClippedProxyFrame> proxy;
};

// The scene is built once, outside timing; every run draws over the same target.
void BM_SkinnedDialogDraw16(benchmark::State& state) {
    SkinnedDialog dialog;
    bench::RunAgainstReference(
        state, [&] { dialog.Draw(); }, [&] { dialog.Fill(); });
}
BENCHMARK(BM_SkinnedDialogDraw16)->Apply(bench::ReferenceCase);

}  // namespace
