// The advertisement panel: the pictures it takes from the frame list, their order, the timer and
// the transition, and what it draws.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/FrameResourceList.h"
#include "shell/AdvertisementPanel.h"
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
    surface.Create(640, 480, first->GetBitsPerPixel());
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
    midway.Create(640, 480, first->GetBitsPerPixel());
    panel.Draw(&midway);
    EXPECT_EQ(pixel(midway, 524 + 9, 400), pixel(*second, 9, 63));
    EXPECT_EQ(pixel(midway, 523, 400), none);
}

}  // namespace
