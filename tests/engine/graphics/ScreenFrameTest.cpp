// The screen frame over the display: pictures read back at every depth, the flip chain, mode
// choice, the 16-bit layout, palettes and brightness, fades through the brightness blit types,
// lost surfaces and the hold with its windowed fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/ScreenBrightnessBlit.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Settings.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/ScreenFrame.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Window.h"
#include "tests/engine/blit/BlitTestFrames.h"
#include "tests/support/WindowPicture.h"

namespace {

using platform::Display;
using platform::DisplayOperation;

// Builds an opaque 0xAARRGGBB value, the form the presented picture stores.
uint32_t Argb(int r, int g, int b) {
    return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}
// Widen5 and Widen6 copy the top bits into the empty low bits so the extremes map exactly. For
// example, 31 becomes 248 | 7 = 255, 63 becomes 252 | 3 = 255, and 0 stays 0.
int Widen5(int v) { return (v << 3) | (v >> 2); }
int Widen6(int v) { return (v << 2) | (v >> 4); }
// Reads a 5-6-5 pixel: red in the top five bits, green in the middle six, blue in the low five.
uint32_t From565(uint32_t p) { return Argb(Widen5(p >> 11), Widen6((p >> 5) & 63), Widen5(p & 31)); }
// 5-5-5 leaves the top bit unused, so it is masked off.
uint32_t From555(uint32_t p) { return Argb(Widen5((p >> 10) & 31), Widen5((p >> 5) & 31), Widen5(p & 31)); }
// Packs the channels without widening, giving raw 16-bit pixel values for the expectations.
constexpr uint32_t Make565Channels(int r, int g, int b) { return static_cast<uint32_t>((r << 11) | (g << 5) | b); }

platform::PresentedPicture Presented() { return Display::Current()->ReadPresentedPixels(); }
// The picture is stored row by row, with width pixels per row.
uint32_t PresentedAt(int x, int y) {
    const platform::PresentedPicture picture = Presented();
    return picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
}

class ScreenFrameTest : public ::testing::Test {
protected:
    // The test hooks and the full-screen switch are process-wide, so each test starts from the
    // defaults whatever the previous test changed or failed on.
    void SetUp() override {
        Display::ResetTestHooks();
        SetScreenFullScreenForTesting(true);
    }
    void TearDown() override {
        // Destroying the screen also releases the display, as the registration test below shows,
        // so the next test opens a fresh one.
        screen.reset();
        Display::ResetTestHooks();
        SetScreenFullScreenForTesting(true);
    }

    CScreenFrame& Open(uint32_t width, uint32_t height, int bits) {
        screen.reset(new CScreenFrame());
        uint32_t w = width;
        uint32_t h = height;
        // SetVideoMode can overwrite the size it is given with the mode it chose, so it gets
        // copies. Using EXPECT rather than ASSERT still returns the screen when setting the mode
        // failed.
        EXPECT_TRUE(screen->SetVideoMode(w, h, bits, bits));
        return *screen;
    }

    // Writes value(x, y) into every pixel of the back surface, in the screen's own format.
    template <typename Value>
    void DrawPattern(Value value) {
        // The lock maps the back surface so that PixelAddress points into it; leaving the scope
        // unlocks it.
        CScreenLock lock(*screen);
        ASSERT_TRUE(lock.HasPixels());
        const int bytes = screen->GetBytesPerPixel();
        for (int y = 0; y < screen->GetHeight(); ++y) {
            for (int x = 0; x < screen->GetWidth(); ++x) {
                const uint32_t v = value(x, y);
                // Only the first GetBytesPerPixel bytes of the value are written; the checks below
                // therefore compare against its low 8, 16 or 24 bits.
                std::memcpy(screen->PixelAddress(x, y), &v, static_cast<size_t>(bytes));
            }
        }
    }

    std::unique_ptr<CScreenFrame> screen;
};

// ---------------------------------------------------------------------------------------------
// Pictures

TEST_F(ScreenFrameTest, APatternInTheBackBufferIsShownConvertedExactlyAtEveryDepth) {
    struct Case {
        const char* name;
        int bits;
        bool legacy;  // "Use Legacy Color Mode2": 5-5-5
        bool fullScreen;
    };
    for (const Case& c : {Case{"8", 8, false, true}, Case{"16 5-6-5", 16, false, true},
                          Case{"16 5-5-5", 16, true, true}, Case{"24", 24, false, true}, Case{"32", 32, false, true},
                          Case{"16 windowed", 16, false, false}, Case{"32 windowed", 32, false, false}}) {
        SCOPED_TRACE(c.name);
        // The 16-bit layout setting is read when the mode is set, so it must be written before
        // Open.
        WriteIniInt(SettingsLocation.fileName, SettingsLocation.section, "Use Legacy Color Mode2", c.legacy ? 1 : 0);
        SetScreenFullScreenForTesting(c.fullScreen);
        // A window takes the desktop's depth, so the desktop is given the depth under test.
        Display::SetDesktopBitDepthForTesting(c.bits);
        CScreenFrame& s = Open(640, 480, c.bits);
        ASSERT_EQ(s.GetWidth(), 640);
        ASSERT_EQ(s.GetBitsPerPixel(), c.bits);
        // Is565 follows the setting at every depth, not only at 16 bits.
        EXPECT_EQ(s.Is565(), !c.legacy);
        if (c.bits == 8) {
            CPalette palette;
            palette.SetKind(kPaletteRgb);
            for (int i = 0; i < 256; ++i) {
                palette.SetEntry(i, i, 255 - i, (i * 7) & 255);
            }
            // At 8 bits the pattern's low byte is a palette index, so a known palette is set
            // before drawing.
            s.SetPalette(palette);
        }
        const auto value = [](int x, int y) { return static_cast<uint32_t>(x * 2654435761u + y * 40503u) >> 3; };
        DrawPattern([&](int x, int y) { return value(x, y); });
        ASSERT_TRUE(s.Present());
        const platform::PresentedPicture picture = Presented();
        ASSERT_EQ(picture.width, 640);
        ASSERT_EQ(picture.height, 480);
        int wrong = 0;
        // Stops after three mismatches so a broken depth reports a few pixels rather than
        // thousands.
        for (int y = 0; y < 480 && wrong < 3; ++y) {
            for (int x = 0; x < 640 && wrong < 3; ++x) {
                const uint32_t v = value(x, y);
                uint32_t expected = 0;
                switch (c.bits) {
                    case 8: {
                        const int i = static_cast<int>(v & 0xFF);
                        // Entry 0 is always black and 255 white.
                        expected = i == 0     ? Argb(0, 0, 0)
                                   : i == 255 ? Argb(255, 255, 255)
                                              : Argb(i, 255 - i, (i * 7) & 255);
                        break;
                    }
                    // Sixteen-bit pixels are widened according to whichever layout is in force.
                    case 16: expected = c.legacy ? From555(v & 0xFFFF) : From565(v & 0xFFFF); break;
                    // At 24 and 32 bits the low 24 bits are the colour, and the expected pixel is
                    // opaque.
                    default: expected = 0xFF000000u | (v & 0xFFFFFF); break;
                }
                const uint32_t got = picture.pixels[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
                if (got != expected) {
                    ADD_FAILURE() << "(" << x << ", " << y << ") shows " << std::hex << got << " for " << expected;
                    ++wrong;
                }
            }
        }
        // Releases the display before the next case changes the settings it starts from.
        screen.reset();
    }
}

TEST_F(ScreenFrameTest, ColourFillsUseTheScreensPixelFormat) {
    struct Case {
        int bits;
        bool legacy;
        uint32_t expectedValue;  // the surface's pixel for white
    };
    for (const Case& c :
         {Case{16, false, 0xFFFF}, Case{16, true, 0x7FFF}, Case{24, false, 0xFFFFFF}, Case{32, false, 0xFFFFFFFF}}) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.legacy ? " 5-5-5" : ""));
        WriteIniInt(SettingsLocation.fileName, SettingsLocation.section, "Use Legacy Color Mode2", c.legacy ? 1 : 0);
        CScreenFrame& s = Open(640, 480, c.bits);
        // The rectangle reaches past the top-left corner, so the fill is clipped to (0, 0, 20,
        // 10).
        s.FillRect(CRect(-10, -10, 20, 10), CColor(255, 255, 255, 255));
        {
            CScreenLock lock(s);
            uint32_t got = 0;
            std::memcpy(&got, s.PixelAddress(0, 0), static_cast<size_t>(s.GetBytesPerPixel()));
            // White in the surface's own format: all 16 bits at 5-6-5, the low 15 at 5-5-5, and at
            // 32 bits the fourth byte as well.
            EXPECT_EQ(got, c.expectedValue);
            std::memcpy(&got, s.PixelAddress(20, 0), static_cast<size_t>(s.GetBytesPerPixel()));
            EXPECT_EQ(got, 0u);
            // A fill inside the bracket keeps the screen locked.
            s.FillRect(CRect(30, 0, 31, 1), CColor(255, 255, 255, 255));
            EXPECT_NE(s.GetPixels(), nullptr);
        }
        ASSERT_TRUE(s.Present());
        // (19, 9) is the fill's last pixel; (20, 9) lies just past its exclusive right edge.
        EXPECT_EQ(PresentedAt(19, 9), Argb(255, 255, 255));
        EXPECT_EQ(PresentedAt(30, 0), Argb(255, 255, 255));
        EXPECT_EQ(PresentedAt(20, 9), Argb(0, 0, 0));
        screen.reset();
    }
}

TEST_F(ScreenFrameTest, TheFlipChainTakesTurns) {
    CScreenFrame& s = Open(640, 480, 16);
    // Full screen at 16 bits asks for two back buffers in video memory.
    EXPECT_EQ(s.GetBackBufferCount(), 2u);
    EXPECT_EQ(s.GetBufferCount(), 4u);
    EXPECT_TRUE(s.IsInVideoMemory());
    const uint32_t colours[] = {0xF800, 0x07E0, 0x001F};
    const CColor fills[] = {CColor(255, 0, 0, 255), CColor(0, 255, 0, 255), CColor(0, 0, 255, 255)};
    for (int i = 0; i < 3; ++i) {
        const uint32_t colour = colours[i];
        s.Fill(fills[i]);
        ASSERT_TRUE(s.Present());
        // Each present shows the fill just drawn, whichever surface held it.
        EXPECT_EQ(PresentedAt(100, 100), From565(colour));
    }
    // With two back buffers the back surface now holds the picture of three presents ago.
    EXPECT_EQ(s.GetPixelValue(100, 100), colours[0]);

    // One back buffer when two cannot be had: the back surface holds the previous picture.
    screen.reset();
    // A count of 1 makes the first surface creation fail. The screen falls back to a single back
    // buffer, still in video memory.
    Display::FailForTesting(DisplayOperation::CreateSurfaces, 1);
    CScreenFrame& one = Open(640, 480, 16);
    EXPECT_EQ(one.GetBackBufferCount(), 1u);
    EXPECT_TRUE(one.IsInVideoMemory());
    for (const CColor& fill : fills) {
        one.Fill(fill);
        ASSERT_TRUE(one.Present());
    }
    // After three fills the single back surface holds the second fill, the picture before the
    // last.
    EXPECT_EQ(one.GetPixelValue(5, 5), colours[1]);

    screen.reset();
    // A second failure loses the video-memory placement as well; a third, in
    // FailedSurfacesReleaseEverything, loses the mode altogether.
    Display::FailForTesting(DisplayOperation::CreateSurfaces, 2);
    CScreenFrame& slow = Open(640, 480, 16);
    EXPECT_EQ(slow.GetBackBufferCount(), 1u);
    EXPECT_FALSE(slow.IsInVideoMemory());
}

TEST_F(ScreenFrameTest, PresentBetweenLockAndUnlockDoesNotFlip) {
    CScreenFrame& s = Open(640, 480, 16);
    // The serial counts presents. A Present refused while the screen is locked leaves it
    // unchanged, and after Unlock one Present adds exactly one.
    const uint64_t before = Presented().serial;
    s.Lock();
    EXPECT_FALSE(s.Present());
    EXPECT_EQ(Presented().serial, before);
    EXPECT_EQ(s.Unlock(), platform::DisplayResult::Ok);
    EXPECT_EQ(s.GetPixels(), nullptr);
    EXPECT_TRUE(s.Present());
    EXPECT_EQ(Presented().serial, before + 1);
    // Nothing locked: Unlock answers Ok and changes nothing.
    EXPECT_EQ(s.Unlock(), platform::DisplayResult::Ok);
}

TEST_F(ScreenFrameTest, DrawingOutsideTheBracketLocksAroundItself) {
    CScreenFrame& s = Open(640, 480, 24);
    // No lock is held here, so SetPixelColor locks and unlocks by itself. Afterwards the pointer
    // is null and the back surface is unlocked again.
    s.SetPixelColor(3, 4, CColor(10, 20, 30, 255));
    EXPECT_EQ(s.GetPixels(), nullptr);
    EXPECT_FALSE(Display::Current()->IsLocked(platform::SurfaceId::Back));
    CColor read;
    // At 24 bits the colour reads back exactly.
    EXPECT_TRUE(s.GetPixelColor(3, 4, &read));
    EXPECT_EQ(read, CColor(10, 20, 30, 255));
    s.DrawLine(0, 10, 9, 10, CColor(255, 0, 0, 255));
    s.DrawRectOutline(CRect(20, 20, 30, 30), CColor(0, 255, 0, 255));
    // The line's end point x = 9 is drawn, and the outline's right side lies at x = 29, one inside
    // the rectangle's exclusive right edge. The mask drops the byte above the colour.
    EXPECT_EQ(s.GetPixelValue(9, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(s.GetPixelValue(29, 25) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(s.GetPixels(), nullptr);

    // Inside a bracket the wrappers leave the lock alone.
    {
        CScreenLock lock(s);
        uint8_t* pixels = s.GetPixels();
        ASSERT_NE(pixels, nullptr);
        {
            CScreenLock inner(s);  // already locked: the inner holder does nothing
            EXPECT_EQ(s.GetPixels(), pixels);
        }
        // Drawing inside the bracket reuses the outer lock and keeps the same pointer.
        s.SetPixelColor(0, 0, CColor(1, 2, 3, 255));
        EXPECT_EQ(s.GetPixels(), pixels);
    }
    // Only the outer holder unlocks.
    EXPECT_EQ(s.GetPixels(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Modes

TEST_F(ScreenFrameTest, TheModeIsTheWantedOneOrTheFirstLargerOne) {
    // The chosen mode is either an exact match or the smallest kept mode that is larger.
    Display::SetModesForTesting({{800, 600, 16}, {640, 480, 16}, {640, 480, 16}, {1024, 768, 16}, {640, 480, 32}});
    screen.reset(new CScreenFrame());
    struct Case {
        uint32_t width;
        uint32_t height;
        bool set;
        uint32_t chosenWidth;
        uint32_t chosenHeight;
    };
    // Traced: 1024 x 768 is refused and the size comes back as 0 x 0. 700 x 500 has no match and
    // gets 800 x 600. 320 x 200 gets 640 x 480, the smallest larger mode.
    for (const Case& c : {Case{1024, 768, false, 0, 0}, Case{700, 500, true, 800, 600}, Case{640, 480, true, 640, 480},
                          Case{320, 200, true, 640, 480}}) {
        uint32_t w = c.width;
        uint32_t h = c.height;
        EXPECT_EQ(screen->SetVideoMode(w, h, 16, 16), c.set) << c.width;
        EXPECT_EQ(w, c.chosenWidth) << c.width;
        EXPECT_EQ(h, c.chosenHeight) << c.width;
    }
    // 1024 x 768 is not a standard mode and the repeat is dropped: two modes of 16 bits.
    ASSERT_EQ(screen->GetModeCount(), 2u);
    // The kept modes are sorted by size, smallest first.
    EXPECT_EQ(screen->GetMode(0).width, 640u);
    EXPECT_EQ(screen->GetMode(1).width, 800u);
    uint32_t w = 700;
    uint32_t h = 500;
    // PickMode also moves the size to the next larger mode, but it returns true only for an exact
    // match.
    EXPECT_FALSE(screen->PickMode(w, h));
    EXPECT_EQ(w, 800u);
    w = 800;
    h = 600;
    EXPECT_TRUE(screen->PickMode(w, h));

    // Only 800 x 600 listed: 640 x 480 becomes 800 x 600.
    screen.reset();
    Display::SetModesForTesting({{800, 600, 16}});
    screen.reset(new CScreenFrame());
    w = 640;
    h = 480;
    // SetVideoMode succeeds with the larger mode, and the display really runs at it.
    EXPECT_TRUE(screen->SetVideoMode(w, h, 16, 16));
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(screen->GetWidth(), 800);
    EXPECT_EQ(Display::Current()->GetMode().height, 600);
}

TEST_F(ScreenFrameTest, TheSameModeAgainReturnsAtOnce) {
    CScreenFrame& s = Open(640, 480, 16);
    // A count of -1 makes every later call of that operation fail, so the repeat below can succeed
    // only by not touching the display.
    Display::FailForTesting(DisplayOperation::SetMode, -1);
    Display::FailForTesting(DisplayOperation::CreateSurfaces, -1);
    uint32_t w = 640;
    uint32_t h = 480;
    EXPECT_TRUE(s.SetVideoMode(w, h, 16, 16));
    // Another depth needs the display, which now refuses: everything is released.
    EXPECT_FALSE(s.SetVideoMode(w, h, 32, 32));
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(Display::Current(), nullptr);
    EXPECT_FALSE(s.Present());
    s.Lock();
    EXPECT_EQ(s.GetPixels(), nullptr);
}

TEST_F(ScreenFrameTest, FailedSurfacesReleaseEverything) {
    // Three creation failures use up both fallbacks seen in TheFlipChainTakesTurns, so setting the
    // mode fails and the display is released.
    Display::FailForTesting(DisplayOperation::CreateSurfaces, 3);
    screen.reset(new CScreenFrame());
    uint32_t w = 640;
    uint32_t h = 480;
    EXPECT_FALSE(screen->SetVideoMode(w, h, 16, 16));
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(Display::Current(), nullptr);
    // A display that cannot be created also fails the mode.
    Display::FailForTesting(DisplayOperation::Create, 1);
    w = 640;
    h = 480;
    EXPECT_FALSE(screen->SetVideoMode(w, h, 16, 16));
    // A missing palette is not an error.
    Display::FailForTesting(DisplayOperation::CreatePalette, 1);
    w = 640;
    h = 480;
    // An 8-bit mode still succeeds without a palette; the display simply has none.
    EXPECT_TRUE(screen->SetVideoMode(w, h, 8, 8));
    EXPECT_FALSE(Display::Current()->HasPalette());
}

TEST_F(ScreenFrameTest, SixteenBitLayoutFollowsTheDisplayAndTheLegacySetting) {
    const char* file = SettingsLocation.fileName;
    const char* section = SettingsLocation.section;
    CScreenFrame& s = Open(640, 480, 16);
    EXPECT_TRUE(s.Is565());
    EXPECT_EQ(Display::Current()->GetLayout16(), platform::Layout16::Rgb565);
    // The key is written back after the first 16-bit start.
    EXPECT_EQ(ReadIniInt(file, section, "Use Legacy Color Mode2", -1), 0);
    screen.reset();

    // Any non-zero value selects 5-5-5 and is stored back as 1.
    WriteIniInt(file, section, "Use Legacy Color Mode2", 7);
    CScreenFrame& legacy = Open(640, 480, 16);
    EXPECT_FALSE(legacy.Is565());
    EXPECT_EQ(Display::Current()->GetLayout16(), platform::Layout16::Rgb555);
    EXPECT_EQ(ReadIniInt(file, section, "Use Legacy Color Mode2", -1), 1);
    // The options dialog toggles the layout; the display reads the pixels the same way.
    legacy.Set565(true);
    EXPECT_EQ(Display::Current()->GetLayout16(), platform::Layout16::Rgb565);
    screen.reset();

    // A display that reports 5-5-5 with the legacy setting is treated as 5-6-5.
    Display::SetNativeLayout16ForTesting(platform::Layout16::Rgb555);
    CScreenFrame& native555 = Open(640, 480, 16);
    EXPECT_TRUE(native555.Is565());
}

// ---------------------------------------------------------------------------------------------
// Palette and brightness

TEST_F(ScreenFrameTest, BrightnessLiftsTheDisplayPaletteOnly) {
    CScreenFrame& s = Open(640, 480, 8);
    CPalette palette;
    palette.SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        // Every entry gets the same colour, so only entry 0, which the screen keeps black, shows
        // differently.
        palette.SetEntry(i, 100, 50, 200);
    }
    s.SetPalette(palette);
    s.Clear();
    {
        CScreenLock lock(s);
        *s.PixelAddress(1, 0) = 7;
    }
    ASSERT_TRUE(s.Present());
    EXPECT_EQ(PresentedAt(0, 0), Argb(0, 0, 0));
    EXPECT_EQ(PresentedAt(1, 0), Argb(100, 50, 200));

    // The lift is (brightness - 1) x 128 cut to a whole number. For example, 1.005 gives 0.64 and
    // so nothing, 2.0 gives 128, and 1.5 gives 64.
    s.SetBrightness(1.005f);
    EXPECT_EQ(PresentedAt(1, 0), Argb(100, 50, 200));
    s.SetBrightness(2.0f);
    // 128 is added to every channel of every entry, entry 0 included.
    EXPECT_EQ(PresentedAt(0, 0), Argb(128, 128, 128));
    // Channels are clamped, so 200 + 128 shows as 255.
    EXPECT_EQ(PresentedAt(1, 0), Argb(228, 178, 255));
    // The frame's palette keeps the colours; 0 and 255 are forced.
    int r = 0;
    int g = 0;
    int b = 0;
    s.GetPalette()->GetEntry(7, &r, &g, &b);
    EXPECT_EQ(r, 100);
    s.GetPalette()->GetEntry(255, &r, &g, &b);
    EXPECT_EQ(r + g + b, 765);
    // A brightness below zero is stored as 0.
    s.SetBrightness(-3.0f);
    EXPECT_EQ(s.GetBrightness(), 0.0f);
}

TEST_F(ScreenFrameTest, SixteenBitBlitsChooseTheBrightnessTypeFromFadeAndBrightness) {
    struct Case {
        bool legacy;
        float fadeLevel;
        float brightness;
        int expectedType;  // 0 default, 1 neutral 5-5-5, 2 brighten, 3 darken
        int expectedLevel;
    };
    for (const Case& c :
         {Case{false, 0.0f, 1.0f, 3, 255}, Case{false, 1.0f, 1.02f, 0, 0}, Case{true, 1.0f, 1.02f, 1, 0},
          Case{false, 1.0f, 1.5f, 2, 64}, Case{true, 0.5f, 1.0f, 3, 128}, Case{true, 1.0f, 1.05f, 1, 0},
          Case{true, 1.0f, 1.07f, 2, 8}, Case{false, 0.99f, 1.0f, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.fadeLevel) + " x " + std::to_string(c.brightness) + (c.legacy ? " 5-5-5" : ""));
        WriteIniInt(SettingsLocation.fileName, SettingsLocation.section, "Use Legacy Color Mode2", c.legacy ? 1 : 0);
        CScreenFrame& s = Open(640, 480, 16);
        s.SetBrightness(c.brightness);
        // Advancing a one-second fade-out by 1 - level seconds leaves exactly the wanted level.
        s.StartFadeOut(1.0f);
        s.UpdateFade(1.0f - c.fadeLevel);
        ASSERT_FLOAT_EQ(s.GetFadeLevel(), c.fadeLevel);
        const BlitTypeObjects& types = GetBlitTypes();
        // Darkening levels follow (1 - fade) x 256 clamped to 255: fade 0 gives 255 and 0.5 gives
        // 128. Brightening follows (brightness - 1) x 128: 1.5 gives 64, and 1.07 gives 8.96, cut
        // to 8. A fade of 0.99, or a brightness of 1.02 (or 1.05 at 5-5-5), is too slight and
        // selects no level.
        CBlitType* chosen = s.ChooseBlitType(&GetDefaultBlit());
        // No type means the default one.
        EXPECT_EQ(s.ChooseBlitType(nullptr), c.expectedType == 0 ? nullptr : chosen);
        switch (c.expectedType) {
            case 0: EXPECT_EQ(chosen, &GetDefaultBlit()); break;
            // At 5-5-5 the neutral screen-brightness type replaces the default when no level
            // applies.
            case 1: EXPECT_EQ(chosen, static_cast<CBlitType*>(types.screenBrightness)); break;
            case 2:
                // The layout decides which of the two types of each kind is chosen.
                if (c.legacy) {
                    EXPECT_EQ(chosen, static_cast<CBlitType*>(types.screenBrighten));
                    EXPECT_EQ(types.screenBrighten->GetLevel(), c.expectedLevel);
                } else {
                    EXPECT_EQ(chosen, static_cast<CBlitType*>(types.screenBrightenAlt));
                    EXPECT_EQ(types.screenBrightenAlt->GetLevel(), c.expectedLevel);
                }
                break;
            default:
                if (c.legacy) {
                    EXPECT_EQ(chosen, static_cast<CBlitType*>(types.screenDarken));
                    EXPECT_EQ(types.screenDarken->GetLevel(), c.expectedLevel);
                } else {
                    EXPECT_EQ(chosen, static_cast<CBlitType*>(types.screenDarkenAlt));
                    EXPECT_EQ(types.screenDarkenAlt->GetLevel(), c.expectedLevel);
                }
                break;
        }
        // Other blit types are left alone.
        CBlitType* other = GetBlitTypeById(0);
        // A blit type other than the default passes through unchanged.
        EXPECT_EQ(s.ChooseBlitType(other), other);
        screen.reset();
    }
    // Deeper screens show neither fade nor brightness.
    CScreenFrame& deep = Open(640, 480, 32);
    deep.StartFadeOut(1.0f);
    deep.UpdateFade(1.0f);
    // At 32 bits the default stays even when the screen is fully faded.
    EXPECT_EQ(deep.ChooseBlitType(&GetDefaultBlit()), &GetDefaultBlit());
}

TEST_F(ScreenFrameTest, AFadeOutDarkensWhatIsDrawnStepByStep) {
    CScreenFrame& s = Open(640, 480, 16);
    CFrame white;
    white.Create(64, 32, 16);
    white.FillWithByte(0xFF);
    // Level 0.75 .. 0: darkening levels 64, 128, 192 and 255 (256 clamped).
    const uint32_t expected[] = {Make565Channels(23, 47, 23), Make565Channels(15, 31, 15), Make565Channels(7, 15, 7),
                                 0};
    s.StartFadeOut(1.0f);
    for (uint32_t pixel : expected) {
        // Each step lowers the level by 0.25 before drawing, so the first picture is drawn at 0.75
        // with darkening 64. White's 31 and 63 times 192 / 256 give 23.25 and 47.25, cut to 23 and
        // 47.
        s.UpdateFade(0.25f);
        s.Clear();
        ASSERT_TRUE(s.BlitAt(&white, 10, 10, nullptr));
        ASSERT_TRUE(s.Present());
        // The image covers (10, 10) to (73, 41); (74, 42) is outside it and stays black.
        EXPECT_EQ(PresentedAt(10, 10), From565(pixel)) << s.GetFadeLevel();
        EXPECT_EQ(PresentedAt(73, 41), From565(pixel));
        EXPECT_EQ(PresentedAt(74, 42), Argb(0, 0, 0));
    }
    // Reaching level 0 ends the fade-out.
    EXPECT_EQ(s.GetFadeState(), CScreenFrame::kFadeIdle);
    s.StartFadeIn(0.5f);
    // A half-second fade-in advanced by half a second is back at full level, so the default blit
    // draws white unchanged.
    s.UpdateFade(0.5f);
    s.Clear();
    s.BlitAt(&white, 10, 10, &GetDefaultBlit());
    s.Present();
    EXPECT_EQ(PresentedAt(10, 10), Argb(255, 255, 255));
}

// The window is given only what changed of each picture; a fade, a brightness or a palette change
// alters every pixel shown, and the window then shows every pixel of the new picture: a fade drawn
// whole at 16 bits, and brightness and palette changes at 8 bits, which change no pixel's value.
TEST_F(ScreenFrameTest, TheWindowShowsEveryPixelOfAFadeAndOfAnEightBitPaletteChange) {
    // The comparisons below read what the window holds, so a window must exist first.
    ASSERT_TRUE(platform::CreateGameWindow("Screen test"));
    // Full screen shown in a window of the picture's size.
    setenv("CAROMBLE_WINDOWED", "1", 1);
    // The screen's renderer goes before the window.
    struct Restore {
        // Destructors run even when an assertion returns early, so the screen, the variable and
        // the window are undone in that order.
        std::unique_ptr<CScreenFrame>& screen;
        ~Restore() {
            screen.reset();
            unsetenv("CAROMBLE_WINDOWED");
            platform::DestroyGameWindow();
        }
    } restore{screen};
    const auto windowShowsReadBack = [] {
        const int differ = testwindow::PixelsUnlikeReadBack(*Display::Current());
        return differ <= 0;  // -1: no renderer on this video driver, nothing to compare
    };
    {
        SCOPED_TRACE("a fade at 16 bits");
        CScreenFrame& s = Open(640, 480, 16);
        CFrame picture;
        picture.Create(640, 480, 16);
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const auto value = static_cast<uint16_t>(x * 97 + y * 31);
                std::memcpy(picture.PixelAddress(x, y), &value, sizeof value);
            }
        }
        s.StartFadeOut(1.0f);
        // Five presents are made, at levels 1, 0.75, 0.5, 0.25 and 0, and each is compared whole
        // with the read-back. The last one leaves the centre black.
        for (int step = 0; step < 5; ++step) {
            ASSERT_TRUE(s.BlitAt(&picture, 0, 0, nullptr));
            ASSERT_TRUE(s.Present());
            EXPECT_TRUE(windowShowsReadBack()) << "level " << s.GetFadeLevel();
            s.UpdateFade(0.25f);
        }
        EXPECT_EQ(PresentedAt(320, 240), Argb(0, 0, 0));
        screen.reset();
    }
    {
        SCOPED_TRACE("palette and brightness at 8 bits");
        CScreenFrame& s = Open(640, 480, 8);
        {
            CScreenLock lock(s);
            for (int y = 0; y < 480; ++y) {
                for (int x = 0; x < 640; ++x) {
                    *s.PixelAddress(x, y) = static_cast<uint8_t>(x + 3 * y);
                }
            }
        }
        ASSERT_TRUE(s.Present());
        // The first present uses the palette the screen starts with. The palette and brightness
        // changes afterwards are checked without another present.
        EXPECT_TRUE(windowShowsReadBack());
        CPalette palette;
        palette.SetKind(kPaletteRgb);
        for (int i = 0; i < 256; ++i) {
            palette.SetEntry(i, i, 255 - i, i / 2);
        }
        s.SetPalette(palette);
        EXPECT_TRUE(windowShowsReadBack());
        // Pixel (7, 0) holds index 7, and entry 7 is (7, 255 - 7, 7 / 2) = (7, 248, 3).
        EXPECT_EQ(PresentedAt(7, 0), Argb(7, 248, 3));
        s.SetBrightness(1.5f);
        EXPECT_TRUE(windowShowsReadBack());
        // Brightness 1.5 adds 64: 7 + 64 = 71, 248 + 64 is clamped to 255, and 3 + 64 = 67.
        EXPECT_EQ(PresentedAt(7, 0), Argb(71, 255, 67));
    }
}

// The screen's presents renew the budget of in-memory forms each frame; once the screen is gone
// nothing renews it, and forms are made at first use again, as before any present.
TEST_F(ScreenFrameTest, AScreenThatGoesEndsTheFormsBudget) {
    using blittest::Fill;
    blittest::Bytes row;
    for (int left = 400; left > 0; left -= 63) {
        // One row of 400 pixels is built as fills of at most 63, six of 63 and one of 22, each
        // with the value 0x1234 written low byte first.
        row.insert(row.end(), {Fill(std::min(left, 63)), 0x34, 0x12});
    }
    const std::vector<blittest::Bytes> rows(300, row);  // 120,000 pixels: two pass a frame's budget
    auto first = blittest::MakeRunLengthFrame(400, 300, 16, kFrameStorageLayered, {{0, rows}});
    auto second = blittest::MakeRunLengthFrame(400, 300, 16, kFrameStorageLayered, {{0, rows}});
    // Guards the premise: one frame fits the budget, but both together do not.
    ASSERT_GT(2 * 400 * 300, CFrame::kFormPixelsPerFrame);
    CScreenFrame& s = Open(640, 480, 16);
    // The present renews the budget, so the first frame's spans are made and the second frame's
    // are refused.
    ASSERT_TRUE(s.Present());
    EXPECT_NE(first->GetOpaqueSpans16(), nullptr);
    EXPECT_EQ(second->GetOpaqueSpans16(), nullptr);  // past this frame's budget
    screen.reset();
    // With the screen gone no budget applies, and the spans are made at first use.
    EXPECT_NE(second->GetOpaqueSpans16(), nullptr);
}

TEST_F(ScreenFrameTest, FadesRunTheirTimeAndADarkScreenComesBack) {
    // No mode is set, because fade timing needs no display.
    CScreenFrame s;
    EXPECT_EQ(s.GetFadeState(), CScreenFrame::kFadeIdle);
    EXPECT_EQ(s.GetFadeLevel(), 1.0f);
    s.StartFadeOut(0.5f);
    s.UpdateFade(0.2f);
    // After 0.2 s of a 0.5 s fade-out the level is 1 - 0.2 / 0.5 = 0.6; another 0.3 s reaches 0
    // and ends the fade.
    EXPECT_FLOAT_EQ(s.GetFadeLevel(), 0.6f);
    s.UpdateFade(0.3f);
    EXPECT_EQ(s.GetFadeLevel(), 0.0f);
    EXPECT_EQ(s.GetFadeState(), CScreenFrame::kFadeIdle);
    for (int i = 0; i < 5; ++i) {
        // Time spent idle at level 0 accumulates as dark time.
        s.UpdateFade(1.0f);
    }
    EXPECT_EQ(s.GetFadeState(), CScreenFrame::kFadeIdle);
    EXPECT_FLOAT_EQ(s.GetDarkTime(), 5.0f);
    // Past 5 s at black a fade-in of 1 s starts, and this step already counts toward it.
    s.UpdateFade(0.25f);
    EXPECT_EQ(s.GetFadeState(), CScreenFrame::kFadingIn);
    EXPECT_FLOAT_EQ(s.GetFadeDuration(), 1.0f);
    // The new fade-in has already run 0.25 s of its 1 s, so the level is 0.25 and the dark time
    // starts over.
    EXPECT_FLOAT_EQ(s.GetFadeLevel(), 0.25f);
    EXPECT_EQ(s.GetDarkTime(), 0.0f);
    s.UpdateFade(0.75f);
    EXPECT_EQ(s.GetFadeLevel(), 1.0f);
    EXPECT_EQ(s.GetFadeState(), CScreenFrame::kFadeIdle);
    // A fade of no length ends at once.
    s.StartFadeOut(0.0f);
    s.UpdateFade(0.0f);
    EXPECT_EQ(s.GetFadeLevel(), 0.0f);
}

TEST_F(ScreenFrameTest, APaletteTransitionInAWindowIsImmediateAndDrawsFourTimes) {
    platform::DriveClock(1000, 50000);  // nothing moves the clock: a stepped transition would never end
    SetScreenFullScreenForTesting(false);
    Display::SetDesktopBitDepthForTesting(16);
    CScreenFrame& s = Open(640, 480, 16);
    // Windowed at 16 bits the screen has no back buffer, only two buffers in all.
    EXPECT_EQ(s.GetBackBufferCount(), 0u);
    EXPECT_EQ(s.GetBufferCount(), 2u);
    CFrame image;
    image.Create(16, 16, 16);
    image.FillWithByte(0xFF);
    CPalette target;
    target.SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        target.SetEntry(i, 1, 2, 3);
    }
    const uint64_t before = Presented().serial;
    // In a window the transition skips its steps. The palette is set at once, and the image is
    // drawn and presented four times, raising the serial by 4.
    s.PaletteTransition(&image, nullptr, nullptr, nullptr, target, 500);
    EXPECT_EQ(Presented().serial, before + 4);
    EXPECT_EQ(PresentedAt(15, 15), Argb(255, 255, 255));
    int r = 0;
    int g = 0;
    int b = 0;
    // The frame's palette now holds the target's entries.
    s.GetPalette()->GetEntry(9, &r, &g, &b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(b, 3);
    // To black: entry 255 stays white, all the others black.
    s.TransitionToBlack(nullptr, nullptr, nullptr, nullptr, 500);
    s.GetPalette()->GetEntry(9, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
    // Gives the clock back so later tests run on real time.
    platform::ReleaseClock();
}

TEST_F(ScreenFrameTest, AFullScreenPaletteTransitionStepsTowardTheTarget) {
    CScreenFrame& s = Open(640, 480, 8);
    CPalette target;
    target.SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        target.SetEntry(i, 200, 100, 50);
    }
    const uint32_t start = platform::TickCount();
    // Full screen at 8 bits the transition steps over time, taking at least its 60 ticks, and ends
    // at the target palette, as entry 3 shows.
    s.PaletteTransition(nullptr, nullptr, nullptr, nullptr, target, 60);
    EXPECT_GE(platform::TickCount() - start, 60u);
    {
        CScreenLock lock(s);
        *s.PixelAddress(2, 2) = 3;
    }
    ASSERT_TRUE(s.Present());
    EXPECT_EQ(PresentedAt(2, 2), Argb(200, 100, 50));
}

// ---------------------------------------------------------------------------------------------
// Lost surfaces

TEST_F(ScreenFrameTest, LockRestoresLostSurfaces) {
    CScreenFrame& s = Open(640, 480, 16);
    s.Fill(CColor(255, 255, 255, 255));
    // Lost surfaces make Present fail until something restores them.
    Display::Current()->LoseSurfacesForTesting();
    EXPECT_FALSE(s.Present());
    // Lock restores the surfaces before mapping the back surface.
    s.Lock();
    ASSERT_NE(s.GetPixels(), nullptr);
    EXPECT_FALSE(Display::Current()->IsLost(platform::SurfaceId::Primary));
    EXPECT_FALSE(Display::Current()->IsLost(platform::SurfaceId::Back));
    // Restored surfaces come back black.
    EXPECT_EQ(s.GetPixelValue(0, 0), 0u);
    (void)s.Unlock();
    EXPECT_TRUE(s.Present());

    // When restoring keeps failing, Lock gives up after 100 tries and drawing does nothing.
    Display::Current()->LoseSurfacesForTesting();
    // From here on, every restore fails.
    Display::FailForTesting(DisplayOperation::Restore, -1);
    s.Lock();
    EXPECT_EQ(s.GetPixels(), nullptr);
    // With no pixels these calls have nothing to draw on: the pixel write does nothing and the
    // blit returns false.
    s.SetPixelColor(1, 1, CColor(255, 0, 0, 255));
    CFrame image;
    image.Create(4, 4, 16);
    EXPECT_FALSE(s.BlitAt(&image, 0, 0, nullptr));
    EXPECT_FALSE(s.Present());
    // Once restoring works again the next lock restores them.
    Display::FailForTesting(DisplayOperation::Restore, 0);
    s.Lock();
    EXPECT_NE(s.GetPixels(), nullptr);
    (void)s.Unlock();
}

// ---------------------------------------------------------------------------------------------
// The hold

class HoldApplication : public CApplication {
public:
    // A concrete application whose construction opens the screen the hold tests use; IsInMainMenu
    // always reports false.
    HoldApplication() : CApplication(1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 12.0f, nullptr, nullptr, nullptr) {}
    bool IsInMainMenu() override { return false; }
};

class ScreenHoldTest : public ScreenFrameTest {
protected:
    void SetUp() override {
        ScreenFrameTest::SetUp();
        // With an empty command line the application starts a 16-bit screen and records 16 as its
        // chosen depth, which the asserts below require.
        SetCommandLine("");
        app = std::make_unique<HoldApplication>();
        ASSERT_NE(app->GetScreen(), nullptr);
        ASSERT_EQ(app->GetScreen()->GetBitsPerPixel(), 16);
        ASSERT_EQ(app->GetScreen()->GetChosenBitDepth(), 16);
    }
    void TearDown() override {
        app.reset();
        ScreenFrameTest::TearDown();
    }
    std::unique_ptr<HoldApplication> app;
};

TEST_F(ScreenHoldTest, TheHoldStopsPresentingAndLocking) {
    CScreenFrame& s = *app->GetScreen();
    // Entering the hold marks the screen as held and in lock state while it stays full screen.
    // Presents are refused, and drawing does not lock the back surface.
    s.EnterGDIMode();
    EXPECT_TRUE(s.IsHeld());
    EXPECT_TRUE(s.IsLockState());
    EXPECT_TRUE(IsScreenFullScreen());
    EXPECT_FALSE(s.Present());
    s.SetPixelColor(0, 0, CColor(255, 255, 255, 255));
    EXPECT_EQ(s.GetPixels(), nullptr);
    EXPECT_FALSE(Display::Current()->IsLocked(platform::SurfaceId::Back));
    s.EnterGDIMode();  // already held: nothing
    // Leaving the hold clears the lock state, and presents work again.
    s.LeaveGDIMode();
    EXPECT_FALSE(s.IsLockState());
    EXPECT_TRUE(s.Present());
    // A locked screen cannot be held.
    s.Lock();
    // Holding a screen whose back surface is locked is refused.
    s.EnterGDIMode();
    EXPECT_FALSE(s.IsHeld());
    (void)s.Unlock();
}

TEST_F(ScreenHoldTest, AFailedFlipToTheDesktopTurnsTheScreenWindowedForGood) {
    // The single failing flip makes the hold fall back to a window at the desktop depth. The
    // screen stays 640 wide at 16 bits, with no back buffers.
    Display::FailForTesting(DisplayOperation::FlipToDesktop, 1);
    Display::SetDesktopBitDepthForTesting(16);
    CScreenFrame& s = *app->GetScreen();
    s.EnterGDIMode();
    EXPECT_FALSE(IsScreenFullScreen());
    ASSERT_NE(Display::Current(), nullptr);
    EXPECT_FALSE(Display::Current()->IsFullScreen());
    EXPECT_EQ(s.GetWidth(), 640);
    EXPECT_EQ(s.GetBitsPerPixel(), 16);
    EXPECT_EQ(s.GetBackBufferCount(), 0u);
    // The hold never leaves the back surface locked.
    EXPECT_FALSE(Display::Current()->IsLocked(platform::SurfaceId::Back));
    s.LeaveGDIMode();
    EXPECT_FALSE(s.IsLockState());
    // Drawing and presenting work in the window once the hold ends.
    s.FillRect(CRect(0, 0, 8, 8), CColor(255, 0, 0, 255));
    const uint64_t before = Presented().serial;
    EXPECT_TRUE(s.Present());
    EXPECT_EQ(Presented().serial, before + 1);
    EXPECT_EQ(PresentedAt(7, 7), Argb(255, 0, 0));
    // Later holds stay windowed: no flip to the desktop is asked for.
    Display::FailForTesting(DisplayOperation::FlipToDesktop, -1);
    s.EnterGDIMode();
    // The hold still succeeds although every flip to the desktop would now fail.
    EXPECT_TRUE(s.IsHeld());
    EXPECT_EQ(s.GetBackBufferCount(), 0u);
    s.LeaveGDIMode();
}

using ScreenHoldDeathTest = ScreenHoldTest;

TEST_F(ScreenHoldDeathTest, AWindowedFallbackWithoutAModeEndsTheProcess) {
    // EXPECT_EXIT runs the block in a child process. With no surfaces for the windowed fallback,
    // the child exits with code 255 and prints the fatal message.
    EXPECT_EXIT(
        {
            Display::FailForTesting(DisplayOperation::FlipToDesktop, 1);
            Display::FailForTesting(DisplayOperation::CreateSurfaces, -1);
            Display::SetDesktopBitDepthForTesting(16);
            app->GetScreen()->EnterGDIMode();
        },
        ::testing::ExitedWithCode(255), "FATAL ERROR.*Couldn't set the screen full screen\\.");
}

// ---------------------------------------------------------------------------------------------
// Windowed depth checks

TEST_F(ScreenFrameTest, AWindowOnADesktopOfTheWrongDepthIsRefused) {
    struct Case {
        int requested;
        int desktop;
        const char* text;  // null: accepted
    };
    // The accepted pairs are 8 on 16, 24 on 32, 32 on 16 and 16 on 16. The others end the process
    // with a BAD SCREEN MODE message, which must contain the given text exactly as written.
    for (const Case& c : {Case{8, 16, nullptr}, Case{24, 32, nullptr}, Case{32, 16, nullptr}, Case{16, 16, nullptr},
                          Case{8, 24, "tring to run it 8 bit mode"}, Case{16, 32, "trynig to run in 16 bit"},
                          Case{24, 16, "trying run in 24 bit windowed mode"}}) {
        SCOPED_TRACE(std::to_string(c.requested) + " on " + std::to_string(c.desktop));
        SetScreenFullScreenForTesting(false);
        Display::SetDesktopBitDepthForTesting(c.desktop);
        if (c.text == nullptr) {
            CScreenFrame& s = Open(640, 480, c.requested);
            // The window takes the desktop's depth.
            EXPECT_EQ(s.GetBitsPerPixel(), c.desktop);
            screen.reset();
            continue;
        }
        // Each refusal runs in a child process, which exits with code 255.
        EXPECT_EXIT(
            {
                CScreenFrame s;
                uint32_t w = 640;
                uint32_t h = 480;
                (void)s.SetVideoMode(w, h, c.requested, c.requested);
            },
            ::testing::ExitedWithCode(255), std::string("BAD SCREEN MODE.*") + c.text);
    }
}

TEST_F(ScreenFrameTest, TheScreenIsARegisteredFrameClass) {
    CClassDescriptor* descriptor = CScreenFrame::GetStaticClassDescriptor();
    // The descriptor names the class and has CFrame as its parent.
    EXPECT_STREQ(descriptor->GetName(), "CScreenFrame");
    EXPECT_EQ(descriptor->GetParent(), CFrame::GetStaticClassDescriptor());
    CObject* made = descriptor->CreateInstance(0, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(descriptor));
    delete made;
    // Destroying the screen releases the display.
    Open(640, 480, 16);
    EXPECT_NE(Display::Current(), nullptr);
    screen.reset();
    EXPECT_EQ(Display::Current(), nullptr);
}

// The depth chosen at start-up is the main screen's to report; without a main screen it is 8.
TEST_F(ScreenFrameTest, TheScreenDepthIsTheMainScreensChosenOne) {
    ASSERT_EQ(GetMainScreen(), nullptr);
    EXPECT_EQ(GetScreenBitDepth(), 8);
    CScreenFrame& s = Open(640, 480, 16);
    // A screen opened directly has chosen depth 0 until SetChosenBitDepth is called.
    EXPECT_EQ(s.GetChosenBitDepth(), 0);
    s.SetChosenBitDepth(24);
    // The screen is not the main screen yet, so its chosen depth is ignored.
    EXPECT_EQ(GetScreenBitDepth(), 8);
    SetMainScreen(&s);
    EXPECT_EQ(GetScreenBitDepth(), 24);
    SetMainScreen(nullptr);
    // Clearing the main screen falls back to 8.
    EXPECT_EQ(GetScreenBitDepth(), 8);
}

}  // namespace
