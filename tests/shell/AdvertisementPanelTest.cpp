// The advertisement panel: the pictures it takes from the frame list, their order, the timer and
// the transition, and what it draws.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/ScreenSize.h"
#include "engine/blit/BlitType.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/input/KeyboardState.h"
#include "platform/Display.h"
#include "shell/AdvertisementPanel.h"
#include "shell/Game.h"
#include "shell/menus/MainMenuDialog.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A 108 x 108 picture of one colour, hotspot top-left, as its ".Frame" source.
void WriteAdvertisement(const std::string& name, uint8_t red) {
    CFrame frame;
    frame.Create(108, 108, 32);
    for (int i = 0; i < 108 * 108; ++i) {
        uint8_t* p = frame.GetPixels() + i * 4;
        p[2] = red;
        p[3] = 255;
    }
    CFileStream stream;
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead));
    stream.WriteInt32(0);
    stream.WriteInt32(0);
    ASSERT_TRUE(CFrame::WriteImageRecord(frame, stream, 65, true));
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    testenv::WriteFile("Cache/Resources/" + name + ".Frame",
                       std::string(reinterpret_cast<const char*>(memory->GetData()), stream.GetSize()));
}

class AdvertisementPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteAdvertisement("!None", 0);
        WriteAdvertisement("Advertisement 1", 200);
        WriteAdvertisement("Logo", 10);
        WriteAdvertisement("ads/big advertisement", 100);
        WriteAdvertisement("Advertisement 2", 50);
        // Converted as they load to 16 bits, the depth of the game's tests.
        CFrameLoadStep steps(kStepHead);
        steps.AddStep(kStepConvertDepth);
        static_cast<CFrameConvertDepthStep*>(steps.FindStep(kStepConvertDepth))->SetDepth(16);
        GetFrameList().SetLoadOptions(steps);
        ASSERT_GT(FillFrameList(), 0);
    }
    void TearDown() override { GetFrameList().Clear(); }

    static int Index(const char* name) { return GetFrameList().Find(name, -1); }
};

TEST_F(AdvertisementPanelTest, TakesTheAdvertisementsInListOrderAndCyclesThem) {
    CAdvertisementPanel panel;
    ASSERT_EQ(panel.GetAdvertisements().size(), 3u);
    const int first = panel.GetAdvertisements()[0];
    EXPECT_EQ(panel.GetCurrent(), first);
    EXPECT_EQ(panel.GetPrevious(), first);
    EXPECT_EQ(panel.GetFade(), 0.0f);
    // Every 10 s the next one: 2, 3, 1, 2.
    for (int step : {1, 2, 0, 1}) {
        panel.Update(9.5f);
        EXPECT_EQ(panel.GetFade(), 0.0f);
        const int before = panel.GetCurrent();
        panel.Update(0.5f);
        EXPECT_EQ(panel.GetCurrent(), panel.GetAdvertisements()[step]);
        EXPECT_EQ(panel.GetPrevious(), before);
        EXPECT_FLOAT_EQ(panel.GetFade(), 1.0f - 0.5f / 1.5f);
    }
    EXPECT_NE(Index("Logo"), panel.GetCurrent());
}

TEST_F(AdvertisementPanelTest, ALongStepEndsTheTransition) {
    CAdvertisementPanel panel;
    panel.ShowNext();
    EXPECT_EQ(panel.GetFade(), 1.0f);
    panel.Update(2.0f);
    EXPECT_EQ(panel.GetFade(), 0.0f);
}

TEST_F(AdvertisementPanelTest, DrawsThePictureAndMidwayTheNewOneInTheFirstColumn) {
    CAdvertisementPanel panel;
    CFrame* first = GetFrameList().GetFrame(panel.GetCurrent());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetBitsPerPixel(), 16);
    const int bytes = first->GetBytesPerPixel();
    CFrame surface;
    surface.Create(kScreenWidth, kScreenHeight, first->GetBitsPerPixel());
    const auto pixel = [&](const CFrame& frame, int x, int y) {
        const uint8_t* p = frame.GetPixels() + (static_cast<ptrdiff_t>(y) * frame.GetPitch() + x) * bytes;
        return std::vector<uint8_t>(p, p + bytes);
    };
    const std::vector<uint8_t> none(static_cast<size_t>(bytes), 0);
    panel.Draw(&surface);
    EXPECT_EQ(pixel(surface, 524, 337), pixel(*first, 0, 0));
    EXPECT_EQ(pixel(surface, 631, 444), pixel(*first, 107, 107));
    EXPECT_EQ(pixel(surface, 523, 337), none);
    EXPECT_EQ(pixel(surface, 632, 445), none);

    // Halfway through the change column 0 has turned: only the new picture, undarkened.
    panel.ShowNext();
    panel.Update(0.75f);
    CFrame* second = GetFrameList().GetFrame(panel.GetCurrent());
    ASSERT_NE(pixel(*second, 9, 50), pixel(*first, 9, 50));
    CFrame midway;
    midway.Create(kScreenWidth, kScreenHeight, first->GetBitsPerPixel());
    panel.Draw(&midway);
    EXPECT_EQ(pixel(midway, 524 + 9, 400), pixel(*second, 9, 63));
    EXPECT_EQ(pixel(midway, 523, 400), none);
}

// The sample set's advertisements as a player sees them on the score board.
class SampleAdvertisementTest : public BuiltSetGameTest {
protected:
    static constexpr int kCentreX = 524 + 54;
    static constexpr int kCentreY = 337 + 54;

    // The presented colour at the panel's centre.
    static uint32_t PanelCentre() {
        const platform::PresentedPicture shown = platform::Display::Current()->ReadPresentedPixels();
        return shown.pixels[static_cast<size_t>(kCentreY) * static_cast<size_t>(shown.width) + kCentreX] & 0xFFFFFF;
    }
    // The colour of an advertisement's centre at the screen's depth, as the panel draws it.
    static uint32_t PictureCentre(const char* name) {
        CFrame* picture = GetFrameList().GetFrameByName(name);
        CFrame one;
        one.Create(1, 1, picture->GetBitsPerPixel());
        (void)one.BlitAt(picture, -54, -54, &GetDefaultBlit());
        CColor colour;
        (void)one.GetPixelColor(0, 0, &colour);
        return static_cast<uint32_t>(colour.GetRed() << 16 | colour.GetGreen() << 8 | colour.GetBlue());
    }
    // Within the rounding of a 16-bit screen's channels.
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 8) {
                return false;
            }
        }
        return true;
    }
    // Updates for the seconds, then one draw: the panel's changes wait in the redraw region.
    static void Run(CGame* game, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
            game->Update(1.0f / 60.0f);
        }
        (void)game->Draw();
    }
};

TEST_F(SampleAdvertisementTest, ThePanelShowsEachPictureTenSecondsAndTheCodeSkipsOne) {
    std::unique_ptr<CApplication> app = CreateGameOnRunningClock();
    CGame* game = RunningGame();
    game->SetWindowActive(true);
    CloseMainMenu();
    game->Update(1.0f / 60.0f);
    game->StartNewGame(Difficulty::Normal, 0);
    CAdvertisementPanel* panel = game->GetAdvertisementPanel();
    ASSERT_EQ(panel->GetAdvertisements().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetFrameList().GetName(panel->GetAdvertisements()[static_cast<size_t>(i)]),
                  "Advertisement " + std::to_string(i + 1));
    }
    const uint32_t first = PictureCentre("Advertisement 1");
    const uint32_t second = PictureCentre("Advertisement 2");
    const uint32_t third = PictureCentre("Advertisement 3");
    ASSERT_FALSE(Near(first, second));
    ASSERT_FALSE(Near(second, third));

    Run(game, 1.0f);
    EXPECT_PRED2(Near, PanelCentre(), first);
    // Just before 10 s the first picture is still there; 10 s and the 1.5 s turn later, the second.
    Run(game, 8.9f);
    EXPECT_PRED2(Near, PanelCentre(), first);
    Run(game, 1.6f + 1.5f);
    EXPECT_PRED2(Near, PanelCentre(), second);
    // The typed code turns to the third at once.
    for (char c : std::string("swapzo")) {
        CKeyboardState::Get().PutTypedChar(static_cast<uint8_t>(c));
    }
    Run(game, 1.6f);
    EXPECT_PRED2(Near, PanelCentre(), third);
}

}  // namespace
