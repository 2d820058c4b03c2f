// Frame lists: filling "Frames" from TGA files or the cache folder, loading entries through their
// side object files, and the stand-alone frame's load settings.
#include <gtest/gtest.h>
#include <memory>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameCache.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/RunLengthEncoder.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/graphics/StandAloneFrame.h"
#include "engine/object/PropertyDescriptor.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Writes a cached frame file to path: a 4 x 3, 32-bit picture whose 12 pixels get 200 in byte 2
// and 255 in byte 3, stored as an image record at quality 65 after two zero 32-bit words. The
// record is built in memory and then copied out whole.
void WriteSource(const std::string& path) {
    CFrame picture;
    picture.Create(4, 3, 32);
    for (int i = 0; i < 12; ++i) {
        picture.GetPixels()[4 * i + 2] = 200;
        picture.GetPixels()[4 * i + 3] = 255;
    }
    CFileStream stream;
    // A memory buffer lets the finished bytes be read back through GetBuffer below; the cast there
    // relies on this being a CMemoryFileBuf.
    stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    stream.WriteInt32(0);
    stream.WriteInt32(0);
    // ASSERT_TRUE in a void helper only returns from this helper on failure; the calling test
    // keeps running but is already marked failed.
    ASSERT_TRUE(CFrame::WriteImageRecord(picture, stream, 65, true));
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    // GetSize bounds the copy, so only the bytes actually written reach the file.
    testenv::WriteFile(path, std::string(memory->GetData(), memory->GetData() + stream.GetSize()));
}

// Lists entry names in index order, so comparing the result also checks the list's ordering.
std::vector<std::string> Names(const CResourceList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.emplace_back(list.GetName(i));
    }
    return names;
}

// Starts at the step after the head, so a chain holding only its head gives an empty vector and
// the head's own type is never included.
std::vector<int32_t> TypesOf(const CFrameLoadStep& chain) {
    std::vector<int32_t> types;
    for (const CFrameLoadStep* step = chain.GetNext(); step != nullptr; step = step->GetNext()) {
        types.push_back(step->GetType());
    }
    return types;
}

class FrameResourceListTest : public ::testing::Test {
protected:
    // The frame list and the compression setting are process-wide, so each test clears the list
    // and turns compression back on, the state the other tests assume.
    void TearDown() override {
        GetFrameList().Clear();
        SetFrameCompression(true);
    }
};

TEST_F(FrameResourceListTest, FramesComeFromTheCacheFolderWhenThereAreNoTgaFiles) {
    WriteSource("Cache/Resources/Logo.Frame");
    WriteSource("Cache/Resources/!None.Frame");
    WriteSource("Cache/Resources/Ships/Cruiser.Frame");
    testenv::WriteFile("Cache/Resources/-Logo.frm16", "not listed");
    // Three .Frame caches are counted, one of them in a subfolder; the -Logo.frm16 file is not.
    EXPECT_EQ(FillFrameList(), 3);
    // Names keep their subfolder path without the extension, and !None sorts ahead of Logo.
    EXPECT_EQ(Names(GetFrameList()), (std::vector<std::string>{"!None", "Logo", "Ships/Cruiser"}));
    EXPECT_STREQ(GetFrameList().GetListName(), "Frames");

    // No side file exists for Cruiser, so its entry loads as a plain CFrame with pixels.
    CFrame* cruiser = GetFrameList().GetFrameByName("Ships/Cruiser");
    ASSERT_NE(cruiser, nullptr);
    EXPECT_NE(cruiser->GetPixels(), nullptr);
    EXPECT_EQ(cruiser->GetClassDescriptor(), CFrame::GetStaticClassDescriptor());

    // Once a TGA exists in Resources, the next fill takes TGA files instead of the cache folder,
    // so Title replaces the three cached names even though its contents are not an image.
    testenv::WriteFile("Resources/Title.TGA", "x");
    EXPECT_EQ(FillFrameList(), 1);
    EXPECT_EQ(Names(GetFrameList()), (std::vector<std::string>{"Title"}));
}

TEST_F(FrameResourceListTest, WithoutCompressionOnlyCachesAreListed) {
    WriteSource("Cache/Resources/Logo.Frame");
    SetFrameCompression(false);
    EXPECT_EQ(FillFrameList(), 0);  // a fresh set has no caches yet
    // An empty .frm file is enough to be listed, so with compression off the count follows the
    // .frm files rather than the .Frame cache.
    testenv::WriteFile("Cache/Resources/Logo.frm", "");
    EXPECT_EQ(FillFrameList(), 1);
}

TEST_F(FrameResourceListTest, SideObjectFileChoosesTheClassWhenItIsAFrame) {
    struct Case {
        const char* side;
        const CClassDescriptor* expected;
    };
    // Frame classes named in the side file are created as named; a non-frame class, CScreenFrame
    // or no side file at all each fall back to CFrame.
    const Case cases[] = {
        {"CStandAloneFrame\r\n{\r\n}\r\n", CStandAloneFrame::GetStaticClassDescriptor()},
        {"CDIBFrame\r\n{\r\n}\r\n", CDIBFrame::GetStaticClassDescriptor()},
        {"CPaletteHolder\r\n{\r\n}\r\n", CFrame::GetStaticClassDescriptor()},
        {"CScreenFrame\r\n{\r\n}\r\n", CFrame::GetStaticClassDescriptor()},
        {nullptr, CFrame::GetStaticClassDescriptor()},
    };
    WriteSource("Cache/Resources/Logo.Frame");
    for (const Case& c : cases) {
        // Removing the side file first keeps one case's file from reaching the next, above all the
        // last case, which must run with none.
        std::filesystem::remove(testenv::TestFolder() / "Resources/Logo.txt");
        if (c.side != nullptr) {
            testenv::WriteFile("Resources/Logo.txt", c.side);
        }
        CFrameLoadStep steps(kStepHead);
        CObject* object = LoadFrameObject("Resources", "Logo", &steps, true, 0, nullptr);
        ASSERT_NE(object, nullptr);
        // Streams the side text, or none, so a failure names its case.
        EXPECT_EQ(object->GetClassDescriptor(), c.expected) << (c.side != nullptr ? c.side : "none");
        EXPECT_NE(static_cast<CFrame*>(object)->GetPixels(), nullptr);
        // LoadFrameObject hands the object to the caller, which deletes it.
        delete object;
    }
}

TEST_F(FrameResourceListTest, EntryPathsAreTheSideFiles) {
    WriteSource("Cache/Resources/Logo.Frame");
    FillFrameList();
    CString path;
    // The entry path names the side .txt file in Resources, not the .Frame cache the entry was
    // listed from.
    GetFrameList().GetEntryPath(0, &path);
    EXPECT_STREQ(path.GetText(), "Resources/Logo.txt");
    CFrame* logo = GetFrameList().GetFrame(0);
    EXPECT_TRUE(GetFrameList().GetObjectPath(logo, &path));
    // A frame the list does not hold has no path, so GetObjectPath reports false for it.
    CFrame stranger;
    EXPECT_FALSE(GetFrameList().GetObjectPath(&stranger, &path));
}

TEST_F(FrameResourceListTest, ListWithoutOptionsTakesTheDefaultChainOnItsFirstLoad) {
    WriteSource("Cache/Resources/Logo.Frame");
    FillFrameList();
    // Before any frame loads, the list's load chain is empty; the first GetFrame fills in a
    // default chain of five steps that dithers, and sets the declared item class to
    // CStandAloneFrame.
    EXPECT_TRUE(TypesOf(GetFrameList().GetLoadOptions()).empty());
    ASSERT_NE(GetFrameList().GetFrame(0), nullptr);
    EXPECT_EQ(TypesOf(GetFrameList().GetLoadOptions()), (std::vector<int32_t>{3, 6, 7, 8, 11}));
    EXPECT_TRUE(GetFrameList().GetLoadOptions().Dithers());
    EXPECT_EQ(GetFrameList().GetDeclaredItemClass(), CStandAloneFrame::GetStaticClassDescriptor());
}

TEST(StandAloneFrameTest, LoadSettingsShapeTheChain) {
    CStandAloneFrame frame;
    frame.ResetProperties();
    // ResetProperties turns on run-length encoding, color-0 cropping and dithering, and sets
    // quality 65, the same value WriteSource stores.
    EXPECT_EQ(frame.GetLoadFlags(), kLoadRunLengthEncode | kLoadCropColor0 | kLoadDoDither);
    EXPECT_EQ(frame.GetQuality(), 65u);

    CFrameLoadStep given(kStepHead);
    given.AddStep(kStepCenterHotSpot);
    given.AddStep(kStepConvertDepth);
    CFrameLoadStep chain(kStepHead);
    // The given chain's center-hot-spot and depth steps do not carry over: the result has two
    // steps, shaped by the frame's own settings.
    frame.MakeLoadSteps(&given, chain);
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{8, 11}));
    EXPECT_TRUE(chain.Dithers());

    CPropertyDescriptor* rle = CStandAloneFrame::GetStaticClassDescriptor()->FindProperty("Run Length Encode");
    CPropertyDescriptor* center = CStandAloneFrame::GetStaticClassDescriptor()->FindProperty("Center Hot Spot");
    CPropertyDescriptor* dither = CStandAloneFrame::GetStaticClassDescriptor()->FindProperty("Do Dither");
    ASSERT_TRUE(rle != nullptr && center != nullptr && dither != nullptr);
    // Each property is found by its display name and set from text: run-length off, center hot
    // spot on, dithering off.
    rle->FromText(&frame, "0", nullptr);
    center->FromText(&frame, "1", nullptr);
    dither->FromText(&frame, "0", nullptr);
    // Even with a run-length step now in the given chain, the result has two steps and no
    // dithering, following the changed settings.
    given.AddStep(kStepRunLengthEncode);
    CFrameLoadStep adjusted(kStepHead);
    frame.MakeLoadSteps(&given, adjusted);
    EXPECT_EQ(TypesOf(adjusted), (std::vector<int32_t>{2, 11}));
    EXPECT_FALSE(adjusted.Dithers());

    CFrameLoadStep fromDefaults(kStepHead);
    // With no given chain the result has five steps, not the two a given chain yields.
    frame.MakeLoadSteps(nullptr, fromDefaults);
    EXPECT_EQ(TypesOf(fromDefaults), (std::vector<int32_t>{2, 3, 6, 7, 11}));
}

TEST(StandAloneFrameTest, FillThresholdIsRestoredAfterAnAllCopyLoad) {
    CStandAloneFrame frame;
    frame.ResetProperties();
    // RLE All Copy is set through its property; the load of Missing then fails for lack of a file,
    // yet the run-length fill threshold is expected back at 8, so the restore also happens on a
    // failed load.
    CStandAloneFrame::GetStaticClassDescriptor()->FindProperty("RLE All Copy")->FromText(&frame, "1", nullptr);
    EXPECT_NE(frame.GetLoadFlags() & kLoadRleAllCopy, 0u);
    CFrameLoadStep steps(kStepHead);
    EXPECT_FALSE(frame.LoadFrame("Resources", "Missing", &steps, true, 0));
    EXPECT_EQ(GetRunLengthFillThreshold(), 8);
}

}  // namespace
