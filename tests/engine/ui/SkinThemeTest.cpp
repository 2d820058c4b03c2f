// Skin borders drawn and read back at 16 and 32 bits, skins that leave parts out, the alpha theme's
// window settings and button painter, and skin files naming what the lists lack.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/ProxyFrame.h"
#include "engine/object/ObjectFile.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JFrameWindow.h"
#include "engine/ui/SkinBorder.h"
#include "engine/ui/SkinPainters.h"
#include "engine/ui/SkinTheme.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

using uitest::WindowTest;

class PlainApplication : public CApplication {
public:
    // The application is built with fixed time steps and no extra objects, and never reports being
    // in the main menu.
    PlainApplication() : CApplication(1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 12.0f, nullptr, nullptr, nullptr) {}
    bool IsInMainMenu() override { return false; }
};

// Writes "Cache/Resources/<name>.Frame" from a 32-bit picture with its hotspot offsets.
void WriteFrame(const char* name, int width, int height, int offsetX, int offsetY,
                const std::function<CColor(int, int)>& pixel, bool raw) {
    CFrame picture;
    picture.Create(width, height, 32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const CColor c = pixel(x, y);
            uint8_t* p = picture.PixelAddress(x, y);
            // The picture's bytes are written in blue, green, red, alpha order.
            p[0] = static_cast<uint8_t>(c.GetBlue());
            p[1] = static_cast<uint8_t>(c.GetGreen());
            p[2] = static_cast<uint8_t>(c.GetRed());
            p[3] = static_cast<uint8_t>(c.GetAlpha());
        }
    }
    CFileStream stream;
    stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    // The hotspot offsets are written ahead of the image record in the same stream.
    stream.WriteInt32(offsetX);
    stream.WriteInt32(offsetY);
    ASSERT_TRUE(CFrame::WriteImageRecord(picture, stream, 65, true));
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    testenv::WriteFile(std::string("Data/Cache/Resources/") + name + ".Frame",
                       std::string(memory->GetData(), memory->GetData() + stream.GetSize()));
    // Only frames written raw get a resource description, which makes them stand-alone frames
    // without run-length encoding.
    if (raw) {
        testenv::WriteFile(std::string("Data/Resources/") + name + ".txt",
                           "CStandAloneFrame\n{\n\tRun Length Encode=0\n}\n");
    }
}

const CColor kRed(200, 0, 0, 255);
const CColor kWhite(255, 255, 255, 255);
const CColor kGreen(0, 200, 0, 255);

class SkinThemeTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The application reads the screen bit depth from the command line, so it is set to 16
        // before the application is created.
        SetCommandLine("/ScreenBitDepth 16");
        WriteFrame(
            "!None", 1, 1, 0, 0, [](int, int) { return CColor(0, 0, 0, 0); }, false);
        WriteFrame(
            "Tex", 8, 8, 0, 0, [](int, int) { return kRed; }, true);
        // A corner mask with its outermost pixel cut away.
        WriteFrame(
            "Mask TL", 4, 4, 0, 0, [](int x, int y) { return CColor(255, 255, 255, x + y == 0 ? 0 : 255); }, false);
        WriteFrame(
            "Hi TL", 3, 3, 0, 0, [](int, int) { return kWhite; }, false);
        WriteFrame(
            "Hi Edge", 2, 2, 0, 0, [](int, int) { return kGreen; }, true);
        WriteFrame(
            "Hi Far", 40, 40, -20, -20, [](int, int) { return kWhite; }, false);
        // A corner highlight lit at its inner pixel alone.
        WriteFrame(
            "Hi Dot", 3, 3, 0, 0, [](int x, int y) { return CColor(255, 255, 255, x + y == 4 ? 255 : 0); }, false);
        // The application is made after the frames are written, so its frame list picks them up;
        // the assertion checks they were loaded.
        app = std::make_unique<PlainApplication>();
        ASSERT_GT(GetFrameList().GetCount(), 5);
        surface.Create(64, 64, 16);
        surface.Fill(CColor(0, 0, 0, 255));
    }
    void TearDown() override {
        app.reset();
        SetCommandLine("");
        WindowTest::TearDown();
    }

    // Gives -1 when no frame of that name is in the list.
    static int Frame(const char* name) { return GetFrameList().Find(name, -1); }

    CColor At(int x, int y) {
        CColor c;
        EXPECT_TRUE(surface.GetPixelColor(x, y, &c));
        return c;
    }

    void Draw(CSkinBorder* border, const CRect& rect, bool fill = true) {
        // Draws through a proxy clipped to the window's rectangle, the way a window draws into its
        // own area.
        COffsetClippedProxyFrame proxy(&surface);
        proxy.SetClipRect(rect);
        CJWindowAlphaTheme::DrawSkinBorder(&proxy, rect, border, fill, false);
    }

    std::unique_ptr<PlainApplication> app;
    CFrame surface;
};

TEST_F(SkinThemeTest, ClassicBorderInsetsItsTextureInsideTwoRings) {
    CClassicSkinBorder border;
    border.ResetProperties();
    border.backgroundTexture = Frame("Tex");
    border.textureMargin = 4;
    // The rectangle starts at 10 and the texture margin is 4, so the texture begins at 14 and x 12
    // lies between the rings and the texture.
    Draw(&border, CRect(10, 10, 50, 50));
    EXPECT_LT(At(12, 30).GetRed(), 100);
    EXPECT_GT(At(14, 30).GetRed(), 150);
    // The top outer ring is white at alpha 24 over black: a faint grey; the bottom one stays dark.
    EXPECT_GT(At(30, 10).GetRed(), 0);
    EXPECT_EQ(At(30, 49).GetRed(), 0);
}

TEST_F(SkinThemeTest, AlphaCornersCutTheTextureAndAPartialGroupIsSkipped) {
    CAlphaSkinBorder border;
    border.ResetProperties();
    border.backgroundTexture = Frame("Tex");
    Draw(&border, CRect(0, 0, 20, 20));
    // Without a top-left mask the texture fills the corner square to its outermost pixel.
    EXPECT_GT(At(0, 0).GetRed(), 150);  // no top-left mask: square
    surface.Fill(CColor(0, 0, 0, 255));
    // The mask's pixel (0, 0) has alpha 0 and every other pixel alpha 255.
    border.frames[CAlphaSkinBorder::kTopLeftAlpha] = Frame("Mask TL");
    Draw(&border, CRect(0, 0, 20, 20));
    EXPECT_EQ(At(0, 0).GetRed(), 0);    // the mask's cut pixel keeps the background
    EXPECT_GT(At(1, 1).GetRed(), 150);  // the mask took the texture's colour
    EXPECT_GT(At(10, 10).GetRed(), 150);
    EXPECT_GT(At(19, 19).GetRed(), 150);
}

TEST_F(SkinThemeTest, HighlightsNeedTheTopLeftOneAndSkipTheMissing) {
    CAlphaSkinBorder border;
    border.ResetProperties();
    border.frames[CAlphaSkinBorder::kTopCenterHighlight] = Frame("Hi Edge");
    border.frames[CAlphaSkinBorder::kCenterLeftHighlight] = Frame("Hi Edge");
    // With only edge highlights and no top-left one, the whole highlight group is skipped and no
    // green reaches the edge.
    Draw(&border, CRect(10, 10, 40, 40), false);
    EXPECT_EQ(At(20, 10).GetGreen(), 0);
    // Once the top-left highlight is there, it and the edges are drawn.
    border.frames[CAlphaSkinBorder::kTopLeftHighlight] = Frame("Hi TL");
    Draw(&border, CRect(10, 10, 40, 40), false);
    EXPECT_GT(At(10, 10).GetRed(), 200);
    EXPECT_GT(At(20, 10).GetGreen(), 150);
    EXPECT_GT(At(10, 25).GetGreen(), 150);
}

TEST_F(SkinThemeTest, WidenedClippingStaysOnTheTarget) {
    CAlphaSkinBorder border;
    border.ResetProperties();
    // Every frame from the top-left highlight up to the last is set to the 40 x 40 frame whose
    // offsets shift it 20 pixels up and left.
    for (int i = CAlphaSkinBorder::kTopLeftHighlight; i < CAlphaSkinBorder::kFrameCount; ++i) {
        border.frames[i] = Frame("Hi Far");
    }
    Draw(&border, CRect(0, 0, 64, 64), false);
    // Drawn past the window's own clip but never past the surface.
    EXPECT_GT(At(63, 63).GetRed(), 200);
}

// On a 32-bit screen the frames stay raw 32-bit pixels: their alpha still cuts the corner and
// leaves a highlight's clear pixels out.
TEST_F(SkinThemeTest, AtThirtyTwoBitsTheAlphaStillShapesCornersAndHighlights) {
    // The application is recreated with the new depth, since the depth is read when the
    // application is made.
    app.reset();
    SetCommandLine("/ScreenBitDepth 32");
    app = std::make_unique<PlainApplication>();
    surface.Create(64, 64, 32);
    surface.Fill(CColor(0, 0, 0, 255));
    CAlphaSkinBorder border;
    border.ResetProperties();
    border.backgroundTexture = Frame("Tex");
    border.frames[CAlphaSkinBorder::kTopLeftAlpha] = Frame("Mask TL");
    border.frames[CAlphaSkinBorder::kTopLeftHighlight] = Frame("Hi Dot");
    // The highlight frame keeps 32 bits per pixel on a 32-bit screen.
    ASSERT_EQ(GetFrameList().GetFrame(Frame("Hi Dot"))->GetBitsPerPixel(), 32);
    Draw(&border, CRect(10, 10, 40, 40));
    EXPECT_EQ(At(10, 10).GetRed(), 0);  // the mask's cut pixel keeps the background
    // The mask took the texture's colour, each of its rows above the middle band.
    for (const CRect& pixel :
         {CRect(11, 11, 12, 12), CRect(13, 10, 14, 11), CRect(12, 11, 13, 12), CRect(11, 12, 12, 13)}) {
        EXPECT_GT(At(pixel.left, pixel.top).GetRed(), 150) << pixel.left << ", " << pixel.top;
        EXPECT_EQ(At(pixel.left, pixel.top).GetGreen(), 0) << pixel.left << ", " << pixel.top;
    }
    // "Hi Dot" is lit only where x + y == 4, its pixel (2, 2), which lands at (12, 12) in a
    // rectangle starting at 10.
    EXPECT_EQ(At(11, 10).GetGreen(), 0);  // the highlight's clear pixels leave it
    EXPECT_EQ(At(12, 12).GetGreen(), 255);
}

TEST_F(SkinThemeTest, AlphaThemeSetsWindowsUpAndPaintsButtonStates) {
    CJWindowAlphaTheme theme;
    theme.ResetProperties();
    CAlphaSkinData* data = theme.GetOptions();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(dynamic_cast<CAlphaSkinBorder*>(data->GetWindowBorder()), nullptr);
    auto* normal = dynamic_cast<CClassicSkinBorder*>(data->GetButtonBorder());
    ASSERT_NE(normal, nullptr);
    // The normal button border is a classic one whose top outer ring has alpha 24.
    EXPECT_EQ(normal->topOuterColor.GetAlpha(), 24);
    EXPECT_EQ(data->GetGeneralFont(), font.get());
    // The colours are set before any button is made, so the checks below show what a new button
    // takes from them.
    data->selectColor = CColor(1, 2, 3, 255);
    data->backgroundColor = CColor(9, 8, 7, 255);

    CJWindow parent(nullptr, "parent");
    parent.SetTheme(&theme);
    parent.SetRect(CRect(0, 0, 64, 64));
    auto ownedButton = std::make_unique<CJButton>(&parent, "Go");
    auto* button = ownedButton.get();
    EXPECT_EQ(button->GetTheme(), &theme);
    // A new button takes the select colour as its extra colour and the background colour as its
    // text colour.
    EXPECT_EQ(button->GetExtraColor().GetBlue(), 3);
    EXPECT_EQ(button->GetTextColor().GetRed(), 9);
    EXPECT_FALSE(button->HasOutline());
    parent.AddChild(std::move(ownedButton), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    button->SetRect(CRect(0, 0, 40, 20));

    // The normal button border is textured red and the pressed one green, so a sample at the
    // button's centre shows which border was drawn.
    normal->backgroundTexture = Frame("Tex");
    auto* pressedBorder = new CClassicSkinBorder();
    pressedBorder->ResetProperties();
    pressedBorder->backgroundTexture = Frame("Hi Edge");
    data->pressedButtonBorder = pressedBorder;
    parent.Draw(&surface);
    EXPECT_GT(At(20, 10).GetRed(), 150);
    (void)parent.OnMouseDown(platform::MouseButton::Left, CWindowPoint{5, 5});
    parent.Draw(&surface);
    EXPECT_GT(At(20, 10).GetGreen(), 150);
    (void)parent.OnMouseUp(platform::MouseButton::Left, CWindowPoint{5, 5});

    // Taking the border away leaves the button transparent and without a border.
    EXPECT_TRUE(button->PainterEvent(GetRemoveButtonBorderEvent()));
    EXPECT_TRUE(button->IsTransparent());
    EXPECT_FALSE(button->PainterEvent(GetRemoveButtonBorderEvent() + 1000));
    surface.Fill(CColor(0, 0, 0, 255));
    parent.Draw(&surface);
    // With no border and a transparent button, the area stays black.
    EXPECT_EQ(At(20, 2).GetRed(), 0);
}

TEST_F(SkinThemeTest, AlphaHeadingMayStandAboveTheFrame) {
    CJWindowAlphaTheme theme;
    theme.ResetProperties();
    // A negative heading offset lifts the heading above the frame's top edge.
    theme.GetOptions()->headingOffset = -12;
    // The frame window is created without a parent, so it takes this default theme; the default is
    // cleared at the end so it does not reach other tests.
    SetDefaultTheme(&theme);
    CJWindow root(nullptr, "root");
    root.SetRect(CRect(0, 0, 64, 64));
    auto* frame = root.AddChild(std::make_unique<CJFrameWindow>(nullptr, "T"), Place::Keep, nullptr, 0, 0,
                                PlaceFlags::KeepParentSize);
    frame->SetRect(CRect(0, 20, 64, 64));
    COffsetClippedProxyFrame proxy(&surface);
    proxy.SetClipRect(CRect(0, 0, 64, 64));
    root.Draw(&proxy);
    // The heading's top row lies at 20 - 12 + 5 = 13, above the frame's top edge at 20.
    EXPECT_GT(At(32, 14).GetRed(), 200);
    EXPECT_EQ(At(32, 12).GetRed(), 0);
    SetDefaultTheme(nullptr);
}

TEST_F(SkinThemeTest, SkinFilesLoadWithDefaultsForWhatTheyLeaveOut) {
    // A skin file whose theme block sets nothing at all.
    testenv::WriteFile("Data/Resources/Bare.JWindowSkin", "CJWindowAlphaTheme\n{\n}\n");
    CObject* object = LoadObjectFromFile("Resources/Bare.JWindowSkin", 0, false);
    auto* theme = dynamic_cast<CJWindowAlphaTheme*>(object);
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(theme->GetOptions(), nullptr);
    // Left out of the file, the window border defaults to an alpha border and the button border to
    // a classic one, while no pressed border is made.
    EXPECT_NE(dynamic_cast<CAlphaSkinBorder*>(theme->GetOptions()->GetWindowBorder()), nullptr);
    EXPECT_NE(dynamic_cast<CClassicSkinBorder*>(theme->GetOptions()->GetButtonBorder()), nullptr);
    EXPECT_EQ(theme->GetOptions()->GetPressedButtonBorder(), nullptr);
    // The loaded object is deleted by the test when done.
    delete object;
}

using SkinThemeDeathTest = SkinThemeTest;

TEST_F(SkinThemeDeathTest, SkinNamingAMissingFrameEndsInTheNotFoundReport) {
    testenv::WriteFile("Data/Resources/Broken.JWindowSkin",
                       "CJWindowAlphaTheme\n{\n\tOptions=CAlphaSkinData\n\t{\n\t\tWindow Border=CAlphaSkinBorder\n"
                       "\t\t{\n\t\t\tTop Left Alpha=Nowhere\n\t\t}\n\t}\n}\n");
    // A skin naming a frame the list does not hold ends the process with exit code 255.
    EXPECT_EXIT((void)LoadObjectFromFile("Resources/Broken.JWindowSkin", 0, false), ::testing::ExitedWithCode(255), "");
}

}  // namespace
