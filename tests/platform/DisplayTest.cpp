/*
 * Tests the platform Display: a primary surface with back buffers or a windowed copy, locks,
 * colour fills, stretched copies (Blt), an 8-bit palette, lost and restored surfaces, and a
 * presented picture read back as ARGB with a serial that counts presents. Each test opens a game
 * window and creates the single Display that Create allows. Start sets a mode before creating
 * surfaces, because the mode cannot change while surfaces exist. Static test hooks inject
 * failures, mode lists, lost surfaces, native layouts and desktop depths, and TearDown clears
 * them. The last tests check that an unchanged picture is not presented again and that the window
 * shows exactly the read-back picture.
 */
#include "platform/Display.h"

#include "platform/Desktop.h"
#include "platform/PixelConversion.h"
#include "platform/SdlWindow.h"
#include "platform/Window.h"
#include "tests/support/WindowPicture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Display;
using platform::DisplayMode;
using platform::DisplayOperation;
using platform::DisplayRect;
using platform::DisplayResult;
using platform::Layout16;
using platform::LockedPixels;
using platform::PaletteEntry;
using platform::ScopedSurfaceLock;
using platform::SurfaceId;

// Writes the first bitDepth/8 bytes of value in memory (its low bytes on a little-endian host) at
// row y, using pitch as the row stride.
void WritePixel(const LockedPixels& locked, int x, int y, uint32_t value) {
    const int bpp = locked.bitDepth / 8;
    std::memcpy(locked.pixels + y * locked.pitch + x * bpp, &value, bpp);
}

// Starts from zero so that, for depths under 32 bits, the unread upper bytes stay clear.
uint32_t ReadPixel(const LockedPixels& locked, int x, int y) {
    const int bpp = locked.bitDepth / 8;
    uint32_t value = 0;
    std::memcpy(&value, locked.pixels + y * locked.pitch + x * bpp, bpp);
    return value;
}

// Reads the whole presented picture on each call and indexes it row-major with width as the
// stride; the index is computed in size_t.
uint32_t PresentedAt(const Display& display, int x, int y) {
    const platform::PresentedPicture picture = display.ReadPresentedPixels();
    return picture.pixels[static_cast<size_t>(y) * picture.width + x];
}

// Entry i is red i, green 255-i, blue i^0x5A, so different indices give different colours and a
// wrong lookup shows.
std::vector<PaletteEntry> TestPalette() {
    std::vector<PaletteEntry> entries(256);
    for (int i = 0; i < 256; ++i) {
        entries[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i ^ 0x5A), 1};
    }
    return entries;
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window must exist before Create; an ASSERT failure here stops the test before its
        // body runs.
        ASSERT_TRUE(platform::CreateGameWindow("Display test"));
        display = Display::Create();
        ASSERT_NE(display, nullptr);
    }

    void TearDown() override {
        // The display goes first, then the hooks are cleared so the next test starts from the
        // defaults, then the window goes.
        display.reset();
        Display::ResetTestHooks();
        platform::DestroyGameWindow();
    }

    // A mode with its surfaces: full screen with a flip chain, or windowed with 0 back buffers.
    void Start(int bits, int backBuffers, bool fullScreen = true, int width = 640, int height = 480) {
        ASSERT_TRUE(display->SetMode({width, height, bits}, fullScreen));
        // A windowed mode gets 0 back buffers because windowed CreateSurfaces refuses any flip
        // chain.
        ASSERT_TRUE(display->CreateSurfaces(fullScreen ? backBuffers : 0));
    }

    // The back surface's picture shown: flipped in full screen, copied to the primary in a window.
    void Present() {
        if (display->IsFullScreen()) {
            ASSERT_EQ(display->Flip(), DisplayResult::Ok);
        } else {
            ASSERT_EQ(display->Blt(SurfaceId::Primary, nullptr, SurfaceId::Back, nullptr), DisplayResult::Ok);
        }
    }

    std::unique_ptr<Display> display;
};

TEST_F(DisplayTest, ListsTheStandardModesAndSetsOnlyThoseFullScreen) {
    // 640x480 and 800x600 at 8, 16, 24 and 32 bits, ordered by depth and then by size.
    const std::vector<DisplayMode> expected = {{640, 480, 8},  {800, 600, 8},  {640, 480, 16}, {800, 600, 16},
                                               {640, 480, 24}, {800, 600, 24}, {640, 480, 32}, {800, 600, 32}};
    const auto modes = display->GetModes();
    EXPECT_EQ(std::vector<DisplayMode>(modes.begin(), modes.end()), expected);

    EXPECT_FALSE(display->SetMode({1024, 768, 16}, true));
    EXPECT_FALSE(display->SetMode({640, 480, 15}, true));
    // Windowed still refuses a depth of 15 and a zero width, though it accepts the unlisted
    // 700x500 below.
    EXPECT_FALSE(display->SetMode({640, 480, 15}, false));
    EXPECT_FALSE(display->SetMode({0, 480, 32}, false));
    // Failed SetMode calls leave the mode at its default.
    EXPECT_EQ(display->GetMode(), DisplayMode{});

    EXPECT_TRUE(display->SetMode({700, 500, 32}, false));
    EXPECT_FALSE(display->IsFullScreen());
    EXPECT_TRUE(display->SetMode({800, 600, 16}, true));
    EXPECT_TRUE(display->IsFullScreen());
    EXPECT_EQ(display->GetMode(), (DisplayMode{800, 600, 16}));

    // The mode stays while surfaces exist.
    ASSERT_TRUE(display->CreateSurfaces(1));
    EXPECT_FALSE(display->SetMode({640, 480, 16}, true));
    display->ReleaseSurfaces();
    EXPECT_TRUE(display->SetMode({640, 480, 16}, true));

    Display::SetModesForTesting({{800, 600, 16}});
    // The replaced list makes 640x480 fail in full screen.
    EXPECT_FALSE(display->SetMode({640, 480, 16}, true));
    EXPECT_TRUE(display->SetMode({800, 600, 16}, true));
}

TEST_F(DisplayTest, OnlyOneDisplayExistsAtATime) {
    EXPECT_EQ(Display::Current(), display.get());
    // Create returns nullptr while another Display exists.
    EXPECT_EQ(Display::Create(), nullptr);
    display.reset();
    EXPECT_EQ(Display::Current(), nullptr);

    // A count of 1 makes only the next Create fail; the following Create succeeds.
    Display::FailForTesting(DisplayOperation::Create, 1);
    EXPECT_EQ(Display::Create(), nullptr);
    display = Display::Create();
    EXPECT_NE(display, nullptr);
}

TEST_F(DisplayTest, SurfaceCountsFollowTheMode) {
    ASSERT_TRUE(display->SetMode({640, 480, 16}, true));
    // Full screen accepts 1 or 2 back buffers; 0 and 3 are refused.
    EXPECT_FALSE(display->CreateSurfaces(0));
    EXPECT_FALSE(display->CreateSurfaces(3));
    // Two injected failures: the calls with 2 and then 1 back buffers fail, and the third call
    // succeeds.
    Display::FailForTesting(DisplayOperation::CreateSurfaces, 2);
    EXPECT_FALSE(display->CreateSurfaces(2));
    EXPECT_FALSE(display->CreateSurfaces(1));
    EXPECT_TRUE(display->CreateSurfaces(1));
    EXPECT_EQ(display->GetBackBufferCount(), 1);
    // A second CreateSurfaces while surfaces exist fails.
    EXPECT_FALSE(display->CreateSurfaces(1));
    display->ReleaseSurfaces();
    EXPECT_FALSE(display->HasSurfaces());

    ASSERT_TRUE(display->SetMode({640, 480, 16}, false));
    EXPECT_FALSE(display->CreateSurfaces(1));
    EXPECT_TRUE(display->CreateSurfaces(0));
    EXPECT_EQ(display->GetBackBufferCount(), 0);
    // A window has no flip chain, so Flip reports InvalidArgument rather than Failed.
    EXPECT_EQ(display->Flip(), DisplayResult::InvalidArgument);

    display->ReleaseSurfaces();
    LockedPixels locked;
    EXPECT_EQ(display->Lock(SurfaceId::Back, locked), DisplayResult::NoSurface);
    EXPECT_EQ(display->Flip(), DisplayResult::NoSurface);
}

// Each pair is written both at the start of row 0 and at the right end of row 479.
struct PatternCase {
    const char* name;
    int bits;
    Layout16 layout;
    std::vector<std::pair<uint32_t, uint32_t>> pixels;  // surface value, expected 0xAARRGGBB
};

// A pattern at the start of the first row and the end of the last row (where a wrong pitch shows)
// comes out converted exactly, through a flip and through a windowed copy.
TEST_F(DisplayTest, PresentsEveryDepthConvertedExactly) {
    const std::vector<PaletteEntry> palette = TestPalette();
    const auto paletteColour = [&](int i) {
        return platform::MakeArgb(palette[i].red, palette[i].green, palette[i].blue);
    };
    // The 5-6-5 channels are widened by copying their top bits into the freed low bits. For
    // example, 0x0821 holds 1, 1 and 1, which become 0x08, 0x04 and 0x08. Under 5-5-5, the top bit
    // is ignored, so 0xFFFF is white and 0x8000 is black. 24-bit and 32-bit values pass their RGB
    // straight through, the 0x44 top byte is dropped, and alpha becomes FF. 8-bit values are
    // looked up in TestPalette.
    const std::vector<PatternCase> cases = {
        {"5-6-5",
         16,
         Layout16::Rgb565,
         {{0x0000, 0xFF000000},
          {0xFFFF, 0xFFFFFFFF},
          {0xF800, 0xFFFF0000},
          {0x07E0, 0xFF00FF00},
          {0x001F, 0xFF0000FF},
          {0x0821, 0xFF080408},
          {0x8410, 0xFF848284},
          {0x7BEF, 0xFF7B7D7B}}},
        {"5-5-5",
         16,
         Layout16::Rgb555,
         {{0x0000, 0xFF000000},
          {0x7FFF, 0xFFFFFFFF},
          {0xFFFF, 0xFFFFFFFF},
          {0x7C00, 0xFFFF0000},
          {0x03E0, 0xFF00FF00},
          {0x001F, 0xFF0000FF},
          {0x0421, 0xFF080808},
          {0x8000, 0xFF000000}}},
        {"24-bit",
         24,
         Layout16::Rgb565,
         {{0x000000, 0xFF000000}, {0x332211, 0xFF332211}, {0xFFFFFF, 0xFFFFFFFF}, {0x0000FF, 0xFF0000FF}}},
        {"32-bit",
         32,
         Layout16::Rgb565,
         {{0x00000000, 0xFF000000}, {0x44332211, 0xFF332211}, {0x00FF0000, 0xFFFF0000}, {0xFFFFFFFF, 0xFFFFFFFF}}},
        {"8-bit",
         8,
         Layout16::Rgb565,
         {{0, paletteColour(0)}, {1, paletteColour(1)}, {128, paletteColour(128)}, {255, paletteColour(255)}}},
    };
    for (const PatternCase& c : cases) {
        for (const bool fullScreen : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fullScreen ? " full screen" : " windowed"));
            display.reset();
            // The display is recreated for every case so that a layout or palette from the
            // previous case cannot carry over.
            display = Display::Create();
            ASSERT_NE(display, nullptr);
            Start(c.bits, 1, fullScreen);
            display->SetLayout16(c.layout);
            // The palette is created at every depth, and creation succeeds at every depth.
            ASSERT_TRUE(display->CreatePalette(std::span<const PaletteEntry, 256>(palette.data(), 256)));

            const int count = static_cast<int>(c.pixels.size());
            {
                ScopedSurfaceLock lock(*display, SurfaceId::Back);
                ASSERT_TRUE(lock.IsLocked());
                for (int i = 0; i < count; ++i) {
                    WritePixel(lock.Pixels(), i, 0, c.pixels[i].first);
                    // x = 640 - count + i puts the last pattern pixel at x 639 of the last row.
                    WritePixel(lock.Pixels(), 640 - count + i, 479, c.pixels[i].first);
                }
            }
            const uint64_t serial = display->ReadPresentedPixels().serial;
            Present();

            const platform::PresentedPicture picture = display->ReadPresentedPixels();
            // One present adds exactly one to the serial.
            EXPECT_EQ(picture.serial, serial + 1);
            ASSERT_EQ(picture.width, 640);
            ASSERT_EQ(picture.height, 480);
            ASSERT_EQ(picture.pixels.size(), 640u * 480u);
            const uint32_t background = c.pixels[0].second;  // every case starts with pixel value 0
            std::vector<uint32_t> expected(640 * 480, background);
            for (int i = 0; i < count; ++i) {
                expected[i] = c.pixels[i].second;
                // This is the same place in the row-major picture: row 479 times width 640, plus
                // the column.
                expected[479 * 640 + 640 - count + i] = c.pixels[i].second;
            }
            for (size_t i = 0; i < expected.size(); ++i) {
                // ASSERT stops at the first mismatch, so a bad case reports one pixel rather than
                // thousands.
                ASSERT_EQ(picture.pixels[i], expected[i]) << "pixel " << i % 640 << ", " << i / 640;
            }
        }
    }
}

TEST_F(DisplayTest, PaletteChangesShowAtOnceOnEightBitScreens) {
    Start(8, 1);
    // Without a palette entry i is grey i, and entries cannot be set.
    ASSERT_EQ(display->ColorFill(SurfaceId::Back, nullptr, 7), DisplayResult::Ok);
    Present();
    // With no palette, index 7 shows as grey 0x07 in each channel.
    EXPECT_EQ(PresentedAt(*display, 10, 10), 0xFF070707u);
    const PaletteEntry orange{200, 100, 50, 1};
    // Entries cannot be set before a palette exists.
    EXPECT_FALSE(display->SetPaletteEntries(7, std::span(&orange, 1)));

    std::vector<PaletteEntry> grey(256);
    for (int i = 0; i < 256; ++i) {
        grey[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 1};
    }
    ASSERT_TRUE(display->CreatePalette(std::span<const PaletteEntry, 256>(grey.data(), 256)));
    // Starting at 250 with 7 entries reaches index 256, past the end, so the call fails; a
    // negative start also fails.
    EXPECT_FALSE(display->SetPaletteEntries(250, std::span(grey.data(), 7)));
    EXPECT_FALSE(display->SetPaletteEntries(-1, std::span(grey.data(), 1)));

    // The shown picture takes the new colour without a flip, as a hardware palette would.
    ASSERT_EQ(display->ColorFill(SurfaceId::Back, nullptr, 7), DisplayResult::Ok);
    ASSERT_TRUE(display->SetPaletteEntries(7, std::span(&orange, 1)));
    // The entry 200, 100, 50 shows as 0xC8, 0x64, 0x32 on the presented picture before any flip.
    EXPECT_EQ(PresentedAt(*display, 10, 10), 0xFFC86432u);
    Present();
    EXPECT_EQ(PresentedAt(*display, 639, 479), 0xFFC86432u);

    display->ReleasePalette();
    EXPECT_FALSE(display->HasPalette());
    Present();
    // After ReleasePalette, index 7 reads as grey again.
    EXPECT_EQ(PresentedAt(*display, 0, 0), 0xFF070707u);
}

TEST_F(DisplayTest, PaletteChangesLeaveDeeperScreensAlone) {
    Start(16, 1);
    const std::vector<PaletteEntry> palette = TestPalette();
    const uint64_t serial = display->ReadPresentedPixels().serial;
    ASSERT_TRUE(display->CreatePalette(std::span<const PaletteEntry, 256>(palette.data(), 256)));
    ASSERT_TRUE(display->SetPaletteEntries(0, std::span(palette.data(), 3)));
    // At 16 bits, palette changes leave the serial as it was, so nothing is presented.
    EXPECT_EQ(display->ReadPresentedPixels().serial, serial);
}

// After flip k the back surface holds what was drawn at step k - n (n back buffers), or black.
TEST_F(DisplayTest, FlipChainContentsTakeTurnsInOrder) {
    for (const int backBuffers : {1, 2}) {
        SCOPED_TRACE(backBuffers);
        display.reset();
        display = Display::Create();
        ASSERT_NE(display, nullptr);
        Start(16, backBuffers);
        EXPECT_EQ(display->GetBackBufferCount(), backBuffers);
        // 0x0841 is 1, 2 and 1 in the 5-6-5 channels, so a step up to 7 gives distinct colours
        // with no carry; for example, step 3 is 0x18C3. Steps of 0 or less are black.
        const auto valueOf = [](int step) { return step <= 0 ? 0u : static_cast<uint32_t>(step) * 0x0841u; };
        for (int step = 1; step <= 7; ++step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(display->ColorFill(SurfaceId::Back, nullptr, valueOf(step)), DisplayResult::Ok);
            ASSERT_EQ(display->Flip(), DisplayResult::Ok);
            EXPECT_EQ(PresentedAt(*display, 320, 240),
                      platform::Argb16(static_cast<uint16_t>(valueOf(step)), Layout16::Rgb565));
            {
                ScopedSurfaceLock front(*display, SurfaceId::Primary);
                ASSERT_TRUE(front.IsLocked());
                // After the flip, the primary holds what this step drew.
                EXPECT_EQ(ReadPixel(front.Pixels(), 5, 5), valueOf(step));
            }
            ScopedSurfaceLock back(*display, SurfaceId::Back);
            ASSERT_TRUE(back.IsLocked());
            // With one back buffer, the back holds step-1; with two, it holds step-2. For example,
            // with two back buffers, step 2 gives valueOf(0), which is black.
            EXPECT_EQ(ReadPixel(back.Pixels(), 639, 479), valueOf(step - backBuffers));
        }
    }
}

TEST_F(DisplayTest, LockGivesPointerAndPitch) {
    for (const int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        display.reset();
        display = Display::Create();
        ASSERT_NE(display, nullptr);
        Start(bits, 2, true, 800, 600);
        LockedPixels locked;
        ASSERT_EQ(display->Lock(SurfaceId::Back, locked), DisplayResult::Ok);
        EXPECT_NE(locked.pixels, nullptr);
        EXPECT_EQ(locked.width, 800);
        EXPECT_EQ(locked.height, 600);
        EXPECT_EQ(locked.bitDepth, bits);
        // The pitch may pad each row but stays at least the width in bytes and a whole number of
        // pixels.
        EXPECT_GE(locked.pitch, 800 * bits / 8);
        EXPECT_EQ(locked.pitch % (bits / 8), 0);
        EXPECT_TRUE(display->IsLocked(SurfaceId::Back));
        // The value is masked to the depth: 0xEF at 8 bits, 0xCDEF at 16 bits, 0xABCDEF at 24 and
        // 32 bits.
        WritePixel(locked, 799, 599, 0x00ABCDEF & ((bits == 32) ? 0xFFFFFFFF : (1u << bits) - 1));

        LockedPixels again;
        // While the back is locked, a second lock, a fill, a copy and a flip all report Busy, and
        // the flip presents nothing.
        EXPECT_EQ(display->Lock(SurfaceId::Back, again), DisplayResult::Busy);
        EXPECT_EQ(display->ColorFill(SurfaceId::Back, nullptr, 1), DisplayResult::Busy);
        EXPECT_EQ(display->Blt(SurfaceId::Primary, nullptr, SurfaceId::Back, nullptr), DisplayResult::Busy);
        const uint64_t serial = display->ReadPresentedPixels().serial;
        EXPECT_EQ(display->Flip(), DisplayResult::Busy);
        EXPECT_EQ(display->ReadPresentedPixels().serial, serial);

        ASSERT_EQ(display->Unlock(SurfaceId::Back), DisplayResult::Ok);
        // A second unlock reports NotLocked.
        EXPECT_EQ(display->Unlock(SurfaceId::Back), DisplayResult::NotLocked);
        ScopedSurfaceLock scoped(*display, SurfaceId::Back);
        ASSERT_TRUE(scoped.IsLocked());
        // A fresh lock reads back the pixel written under the first lock, so Unlock kept the
        // write.
        EXPECT_EQ(ReadPixel(scoped.Pixels(), 799, 599), 0x00ABCDEFu & ((bits == 32) ? 0xFFFFFFFF : (1u << bits) - 1));
    }
    // The holder unlocked on leaving its scope.
    EXPECT_FALSE(display->IsLocked(SurfaceId::Back));
}

TEST_F(DisplayTest, UnlockingThePrimaryShowsIt) {
    Start(32, 1);
    const uint64_t serial = display->ReadPresentedPixels().serial;
    {
        ScopedSurfaceLock front(*display, SurfaceId::Primary);
        ASSERT_TRUE(front.IsLocked());
        WritePixel(front.Pixels(), 3, 4, 0x00102030);
    }
    // Unlocking the primary presents once, without a flip.
    EXPECT_EQ(display->ReadPresentedPixels().serial, serial + 1);
    // At 32 bits the 0x00 top byte is shown as alpha FF.
    EXPECT_EQ(PresentedAt(*display, 3, 4), 0xFF102030u);
}

struct FillCase {
    const char* name;
    bool whole;
    DisplayRect rect;
    DisplayRect filled;  // what must change; empty for nothing
};

TEST_F(DisplayTest, ColourFillsAreClippedToTheSurface) {
    Start(32, 1);
    // Rectangles are left, top, right, bottom with right and bottom exclusive. Parts outside the
    // surface are cut away; empty or inverted rectangles fill nothing but still return Ok.
    const std::vector<FillCase> cases = {
        {"whole surface", true, {}, {0, 0, 640, 480}},
        {"inside", false, {10, 20, 30, 25}, {10, 20, 30, 25}},
        {"over the top left", false, {-10, -10, 5, 5}, {0, 0, 5, 5}},
        {"over the bottom right", false, {630, 470, 700, 500}, {630, 470, 640, 480}},
        {"right of the surface", false, {700, 0, 800, 10}, {}},
        {"no width", false, {5, 5, 5, 10}, {}},
        {"inverted", false, {20, 20, 10, 10}, {}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the surface to 0 first means each case sees only its own fill.
        ASSERT_EQ(display->ColorFill(SurfaceId::Back, nullptr, 0), DisplayResult::Ok);
        ASSERT_EQ(display->ColorFill(SurfaceId::Back, c.whole ? nullptr : &c.rect, 0x00123456), DisplayResult::Ok);
        ScopedSurfaceLock lock(*display, SurfaceId::Back);
        ASSERT_TRUE(lock.IsLocked());
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const bool inside =
                    x >= c.filled.left && x < c.filled.right && y >= c.filled.top && y < c.filled.bottom;
                ASSERT_EQ(ReadPixel(lock.Pixels(), x, y), inside ? 0x00123456u : 0u) << x << ", " << y;
            }
        }
    }
}

TEST_F(DisplayTest, ColourFillValuesFollowTheDepth) {
    // The fill stores the low bitDepth/8 bytes of 0xAB123456, low byte first; at 8 bits that is
    // only 0x56.
    const std::vector<std::pair<int, std::vector<uint8_t>>> cases = {
        {8, {0x56}}, {16, {0x56, 0x34}}, {24, {0x56, 0x34, 0x12}}, {32, {0x56, 0x34, 0x12, 0xAB}}};
    for (const auto& [bits, bytes] : cases) {
        SCOPED_TRACE(bits);
        display.reset();
        display = Display::Create();
        ASSERT_NE(display, nullptr);
        Start(bits, 1);
        // This rectangle covers pixels 1 and 2 of row 1.
        const DisplayRect rect{1, 1, 3, 2};
        ASSERT_EQ(display->ColorFill(SurfaceId::Back, &rect, 0xAB123456), DisplayResult::Ok);
        ScopedSurfaceLock lock(*display, SurfaceId::Back);
        ASSERT_TRUE(lock.IsLocked());
        const int bpp = bits / 8;
        // Row 1 begins one pitch in. Pixels 0 and 3 must stay zero, so the fill touched neither
        // neighbour.
        const uint8_t* row = lock.Pixels().pixels + lock.Pixels().pitch;
        const std::vector<uint8_t> written(row, row + 4 * bpp);
        std::vector<uint8_t> expected(bpp, 0);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        expected.resize(4 * bpp, 0);
        EXPECT_EQ(written, expected);
    }
}

TEST_F(DisplayTest, CopiesClipStretchAndOverlap) {
    // A 16-bit window, so the back is copied to the primary rather than flipped.
    Start(16, 0, false);
    {
        ScopedSurfaceLock lock(*display, SurfaceId::Back);
        ASSERT_TRUE(lock.IsLocked());
        WritePixel(lock.Pixels(), 0, 0, 0xF800);
        WritePixel(lock.Pixels(), 1, 0, 0x001F);
    }
    // Stretched 2 x 1 to 4 x 2 at the right edge, half of it cut off.
    const DisplayRect source{0, 0, 2, 1};
    // The destination is 4x2 from a 2x1 source, so each source pixel covers 2x2. Columns 640 and
    // 641 fall off the 640-wide surface, which leaves only the red first source pixel at 638 and
    // 639; row 12 lies below the exclusive bottom.
    const DisplayRect destination{638, 10, 642, 12};
    ASSERT_EQ(display->Blt(SurfaceId::Primary, &destination, SurfaceId::Back, &source), DisplayResult::Ok);
    EXPECT_EQ(PresentedAt(*display, 637, 10), 0xFF000000u);
    EXPECT_EQ(PresentedAt(*display, 638, 10), 0xFFFF0000u);
    EXPECT_EQ(PresentedAt(*display, 639, 10), 0xFFFF0000u);
    EXPECT_EQ(PresentedAt(*display, 638, 11), 0xFFFF0000u);
    EXPECT_EQ(PresentedAt(*display, 639, 12), 0xFF000000u);

    const DisplayRect outside{600, 0, 641, 10};
    // A source rectangle running past the surface is refused, not clipped as a destination is.
    EXPECT_EQ(display->Blt(SurfaceId::Primary, nullptr, SurfaceId::Back, &outside), DisplayResult::InvalidArgument);
    const DisplayRect empty{5, 5, 5, 6};
    EXPECT_EQ(display->Blt(SurfaceId::Primary, &empty, SurfaceId::Back, nullptr), DisplayResult::InvalidArgument);
    const DisplayRect away{700, 0, 710, 10};
    // A destination wholly outside the surface is still accepted.
    EXPECT_EQ(display->Blt(SurfaceId::Primary, &away, SurfaceId::Back, &source), DisplayResult::Ok);

    // Within one surface, one pixel to the right: the pair moves as a whole.
    const DisplayRect from{0, 0, 3, 1};
    const DisplayRect to{1, 0, 4, 1};
    // The ranges overlap, and the result matches a copy taken before any write. Pixel 1 gets red,
    // pixel 2 gets blue, and pixel 3 gets the former pixel 2, which was 0.
    ASSERT_EQ(display->Blt(SurfaceId::Back, &to, SurfaceId::Back, &from), DisplayResult::Ok);
    ScopedSurfaceLock lock(*display, SurfaceId::Back);
    ASSERT_TRUE(lock.IsLocked());
    EXPECT_EQ(ReadPixel(lock.Pixels(), 0, 0), 0xF800u);
    EXPECT_EQ(ReadPixel(lock.Pixels(), 1, 0), 0xF800u);
    EXPECT_EQ(ReadPixel(lock.Pixels(), 2, 0), 0x001Fu);
    EXPECT_EQ(ReadPixel(lock.Pixels(), 3, 0), 0u);
}

TEST_F(DisplayTest, LostSurfacesComeOnlyFromTheHookAndRestoreBlack) {
    Start(16, 2);
    ASSERT_EQ(display->ColorFill(SurfaceId::Back, nullptr, 0x1234), DisplayResult::Ok);
    EXPECT_FALSE(display->IsLost(SurfaceId::Primary));
    EXPECT_FALSE(display->IsLost(SurfaceId::Back));

    // The fill and the checks above showed no loss until the hook was used.
    display->LoseSurfacesForTesting();
    EXPECT_TRUE(display->IsLost(SurfaceId::Primary));
    EXPECT_TRUE(display->IsLost(SurfaceId::Back));
    LockedPixels locked;
    EXPECT_EQ(display->Lock(SurfaceId::Back, locked), DisplayResult::SurfaceLost);
    // A lock on a lost surface leaves the pointer null.
    EXPECT_EQ(locked.pixels, nullptr);
    EXPECT_EQ(display->ColorFill(SurfaceId::Back, nullptr, 1), DisplayResult::SurfaceLost);
    EXPECT_EQ(display->Blt(SurfaceId::Primary, nullptr, SurfaceId::Back, nullptr), DisplayResult::SurfaceLost);
    EXPECT_EQ(display->Flip(), DisplayResult::SurfaceLost);

    Display::FailForTesting(DisplayOperation::Restore, 1);
    // One injected failure leaves the primary lost until the next restore.
    EXPECT_EQ(display->Restore(SurfaceId::Primary), DisplayResult::Failed);
    EXPECT_TRUE(display->IsLost(SurfaceId::Primary));
    // Restoring the front of a flip chain restores the whole chain.
    EXPECT_EQ(display->Restore(SurfaceId::Primary), DisplayResult::Ok);
    EXPECT_FALSE(display->IsLost(SurfaceId::Back));
    ASSERT_EQ(display->Lock(SurfaceId::Back, locked), DisplayResult::Ok);
    // The restored back is black, though it held 0x1234 before the loss.
    EXPECT_EQ(ReadPixel(locked, 100, 100), 0u);
    ASSERT_EQ(display->Unlock(SurfaceId::Back), DisplayResult::Ok);
    EXPECT_EQ(display->Flip(), DisplayResult::Ok);
}

TEST_F(DisplayTest, WindowedSurfacesAreRestoredOneByOne) {
    Start(32, 0, false);
    display->LoseSurfacesForTesting();
    // In a window, restoring the primary leaves the back lost; each surface needs its own Restore.
    EXPECT_EQ(display->Restore(SurfaceId::Primary), DisplayResult::Ok);
    EXPECT_FALSE(display->IsLost(SurfaceId::Primary));
    EXPECT_TRUE(display->IsLost(SurfaceId::Back));
    EXPECT_EQ(display->Restore(SurfaceId::Back), DisplayResult::Ok);
    EXPECT_EQ(display->Blt(SurfaceId::Primary, nullptr, SurfaceId::Back, nullptr), DisplayResult::Ok);
}

TEST_F(DisplayTest, LockFailuresCanBeInjected) {
    Start(16, 1);
    // A count of -1 fails every call until a count of 0 clears it.
    Display::FailForTesting(DisplayOperation::Lock, -1);
    LockedPixels locked;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(display->Lock(SurfaceId::Back, locked), DisplayResult::Failed);
    }
    // A failed lock does not leave the surface marked locked.
    EXPECT_FALSE(display->IsLocked(SurfaceId::Back));
    Display::FailForTesting(DisplayOperation::Lock, 0);
    EXPECT_EQ(display->Lock(SurfaceId::Back, locked), DisplayResult::Ok);
    EXPECT_EQ(display->Unlock(SurfaceId::Back), DisplayResult::Ok);
}

TEST_F(DisplayTest, FlipToDesktopFailsOnlyThroughTheHook) {
    Start(16, 1);
    EXPECT_TRUE(display->FlipToDesktop());
    EXPECT_TRUE(display->FlipToDesktop());
    // A count of 1 fails one call; -1 fails calls until ResetTestHooks.
    Display::FailForTesting(DisplayOperation::FlipToDesktop, 1);
    EXPECT_FALSE(display->FlipToDesktop());
    EXPECT_TRUE(display->FlipToDesktop());
    Display::FailForTesting(DisplayOperation::FlipToDesktop, -1);
    EXPECT_FALSE(display->FlipToDesktop());
    EXPECT_FALSE(display->FlipToDesktop());
    Display::ResetTestHooks();
    EXPECT_TRUE(display->FlipToDesktop());
}

TEST_F(DisplayTest, PixelFormatReportsTheNativeLayout) {
    // Native green masks: 5-6-5 at 16 bits, 0xFF00 at 24 and 32 bits, none at 8 bits. The red and
    // blue checks after the loop see 32 bits, the last mode set.
    const std::vector<std::pair<int, uint32_t>> greenMasks = {{8, 0}, {16, 0x07E0}, {24, 0xFF00}, {32, 0xFF00}};
    for (const auto& [bits, green] : greenMasks) {
        ASSERT_TRUE(display->SetMode({640, 480, bits}, true));
        EXPECT_EQ(display->GetPixelFormat().bitDepth, bits);
        EXPECT_EQ(display->GetPixelFormat().greenMask, green) << bits;
    }
    EXPECT_EQ(display->GetPixelFormat().redMask, 0xFF0000u);
    EXPECT_EQ(display->GetPixelFormat().blueMask, 0xFFu);

    // The engine's choice of layout lasts until the next mode, which starts from the native one.
    ASSERT_TRUE(display->SetMode({640, 480, 16}, true));
    EXPECT_EQ(display->GetLayout16(), Layout16::Rgb565);
    display->SetLayout16(Layout16::Rgb555);
    // The masks stay native 5-6-5 after SetLayout16; only GetLayout16 follows the chosen layout.
    EXPECT_EQ(display->GetPixelFormat().greenMask, 0x07E0u);
    ASSERT_TRUE(display->SetMode({640, 480, 16}, true));
    EXPECT_EQ(display->GetLayout16(), Layout16::Rgb565);

    // A native layout set for tests makes 16-bit modes start as 5-5-5, with masks to match.
    Display::SetNativeLayout16ForTesting(Layout16::Rgb555);
    ASSERT_TRUE(display->SetMode({800, 600, 16}, true));
    EXPECT_EQ(display->GetLayout16(), Layout16::Rgb555);
    EXPECT_EQ(display->GetPixelFormat().redMask, 0x7C00u);
    EXPECT_EQ(display->GetPixelFormat().greenMask, 0x03E0u);
    EXPECT_EQ(display->GetPixelFormat().blueMask, 0x001Fu);
}

TEST_F(DisplayTest, DesktopDepthCanBeSetByTests) {
    EXPECT_EQ(Display::GetDesktopBitDepth(), platform::GetDesktopBitDepth());
    Display::SetDesktopBitDepthForTesting(16);
    EXPECT_EQ(Display::GetDesktopBitDepth(), 16);
    // A depth of 0 removes the override.
    Display::SetDesktopBitDepthForTesting(0);
    EXPECT_EQ(Display::GetDesktopBitDepth(), platform::GetDesktopBitDepth());
}

TEST_F(DisplayTest, FullScreenFillsTheDesktopUnlessAWindowIsAsked) {
    SDL_Window* window = platform::GetSdlWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(display->SetMode({640, 480, 16}, true));
    // Full screen uses SDL's desktop full-screen flag rather than changing the screen mode.
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});

    ASSERT_TRUE(display->SetMode({640, 480, 16}, false));
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);

    // With this variable set, a full-screen mode still reports full screen, but the window keeps a
    // normal frame sized to the mode.
    setenv("CAROMBLE_WINDOWED", "1", 1);
    ASSERT_TRUE(display->SetMode({800, 600, 16}, true));
    EXPECT_TRUE(display->IsFullScreen());
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // Unset so later tests get real full screen again.
    unsetenv("CAROMBLE_WINDOWED");
}

// Where SDL gives the window a renderer, the picture keeps its aspect: a 640 x 480 picture in a
// 960 x 480 window has black bars of 160 pixels on either side.
TEST_F(DisplayTest, LetterboxesThePictureIntoTheWindow) {
    SDL_Window* window = platform::GetSdlWindow();
    ASSERT_NE(window, nullptr);
    Start(16, 0, false);
    // The scale is the smaller of 960/640 and 480/480, which is 1. The 640-wide picture therefore
    // leaves (960-640)/2 = 160 pixels on each side.
    platform::SetClientSize(960, 480);
    ASSERT_EQ(display->ColorFill(SurfaceId::Back, nullptr, 0xF800), DisplayResult::Ok);
    Present();
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    // The check comes after Present, so the present runs even on drivers with no renderer.
    if (renderer == nullptr) {
        GTEST_SKIP() << "no renderer on this video driver";
    }
    int width = 0;
    int height = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &width, &height), 0);
    ASSERT_EQ(width, 960);
    ASSERT_EQ(height, 480);
    // Read in window coordinates, then put the picture's logical size back.
    ASSERT_EQ(SDL_RenderSetLogicalSize(renderer, 0, 0), 0);
    ASSERT_EQ(SDL_RenderSetViewport(renderer, nullptr), 0);
    const auto windowPixel = [&](int x, int y) {
        uint32_t pixel = 0;
        const SDL_Rect rect{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
        // Alpha is forced, so only the colour is compared.
        return pixel | 0xFF000000u;
    };
    // x 100 is in the left bar (0 to 159), x 170 to 790 lie inside the picture, and x 850 is in
    // the right bar (800 to 959).
    EXPECT_EQ(windowPixel(100, 240), 0xFF000000u);
    EXPECT_EQ(windowPixel(170, 10), 0xFFFF0000u);
    EXPECT_EQ(windowPixel(480, 240), 0xFFFF0000u);
    EXPECT_EQ(windowPixel(790, 470), 0xFFFF0000u);
    EXPECT_EQ(windowPixel(850, 240), 0xFF000000u);
    // The logical size is restored so later presents letterbox again.
    ASSERT_EQ(SDL_RenderSetLogicalSize(renderer, 640, 480), 0);
}

TEST_F(DisplayTest, PresentsWithoutAGameWindow) {
    display.reset();
    platform::DestroyGameWindow();
    // The Display is created after the window is destroyed; the presented picture is still kept
    // and read back.
    display = Display::Create();
    ASSERT_NE(display, nullptr);
    Start(24, 1);
    ASSERT_EQ(display->ColorFill(SurfaceId::Back, nullptr, 0x0000FF), DisplayResult::Ok);
    Present();
    // The 24-bit value 0x0000FF shows as opaque blue.
    EXPECT_EQ(PresentedAt(*display, 0, 0), 0xFF0000FFu);
}

}  // namespace

// A picture the window shows already is neither converted nor presented again; a changed pixel, an
// 8-bit palette change, a new 16-bit layout and a repaint request each present.
TEST_F(DisplayTest, AnUnchangedPictureIsNotPresentedAgain) {
    // change runs between two presents, and presents says whether the second one must really
    // present.
    struct Case {
        const char* name;
        int bits;
        void (*change)(Display&);
        bool presents;
    };
    const Case cases[] = {
        {"nothing at 16 bits", 16, [](Display&) {}, false},
        {"nothing at 8 bits", 8, [](Display&) {}, false},
        {"a pixel", 16,
         [](Display& d) {
             ScopedSurfaceLock back(d, SurfaceId::Back);
             WritePixel(back.Pixels(), 5, 5, 0x1234);
         },
         true},
        {"the 8-bit palette", 8,
         [](Display& d) {
             const std::vector<PaletteEntry> entries(1, PaletteEntry{9, 8, 7, 1});
             ASSERT_TRUE(d.SetPaletteEntries(0, entries));
         },
         true},
        {"the 16-bit layout", 16, [](Display& d) { d.SetLayout16(Layout16::Rgb555); }, true},
        {"a repaint request", 16, [](Display&) { platform::WindowPresenter::RequestRepaint(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Surfaces are released before Start, since the mode cannot change while they exist.
        // Palette and layout are reset too, so each case starts windowed at 5-6-5 with no palette.
        display->ReleaseSurfaces();
        display->ReleasePalette();
        display->SetLayout16(Layout16::Rgb565);
        Start(c.bits, 0, false);
        if (c.bits == 8) {
            ASSERT_TRUE(display->CreatePalette(std::span<const PaletteEntry, 256>(TestPalette().data(), 256)));
        }
        // The first present shows the starting picture; the second is compared against it.
        Present();
        const uint64_t presents = display->GetPresentCost().presents;
        const uint64_t unchanged = display->GetPresentCost().unchanged;
        const uint64_t serial = display->ReadPresentedPixels().serial;
        c.change(*display);
        Present();
        // Presenting counts as showing either way, and the read-back is the picture shown.
        EXPECT_GE(display->ReadPresentedPixels().serial, serial + 1);
        EXPECT_EQ(display->GetPresentCost().presents > presents, c.presents);
        if (!c.presents) {
            // A skipped present adds exactly one to the unchanged count.
            EXPECT_EQ(display->GetPresentCost().unchanged, unchanged + 1);
        }
    }
}

// Only what changed of a picture is converted into the window's texture: after every kind of
// change (a few pixels, one pixel, nothing, all of it, a fill or copy into the primary, a write under
// the primary's lock, the 8-bit palette, the 16-bit layout) the window shows exactly the picture
// read back, through the flip chains and in a window, at 8, 16 and 32 bits.
TEST_F(DisplayTest, TheWindowShowsEachPictureWhenOnlyPartsOfItChange) {
    struct Setup {
        const char* name;
        int backBuffers;
        bool fullScreen;
    };
    const Setup setups[] = {{"one back buffer", 1, true}, {"two back buffers", 2, true}, {"a window", 0, false}};
    // Full screen shown in a window of the picture's size.
    setenv("CAROMBLE_WINDOWED", "1", 1);
    for (const Setup& setup : setups) {
        for (const int bits : {8, 16, 32}) {
            SCOPED_TRACE(std::string(setup.name) + " at " + std::to_string(bits) + " bits");
            display->ReleaseSurfaces();
            display->ReleasePalette();
            display->SetLayout16(Layout16::Rgb565);
            Start(bits, setup.backBuffers, setup.fullScreen);
            // A client area the size of the picture maps window pixels one to one onto the
            // picture.
            platform::SetClientSize(640, 480);
            if (bits == 8) {
                ASSERT_TRUE(display->CreatePalette(std::span<const PaletteEntry, 256>(TestPalette().data(), 256)));
            }
            // The mask keeps pattern values within the depth: 0xFF, 0xFFFF, or the low 24 bits at
            // 32, so the top byte stays 0.
            const uint32_t mask = bits == 32 ? 0xFFFFFFu : (1u << bits) - 1;
            // A pixel value as the window shows it, before the palette or layout changes.
            const auto shownAs = [&](uint32_t value) {
                if (bits == 8) {
                    const PaletteEntry entry = TestPalette()[value];
                    return platform::MakeArgb(entry.red, entry.green, entry.blue);
                }
                return bits == 16 ? platform::Argb16(static_cast<uint16_t>(value), Layout16::Rgb565)
                                  : 0xFF000000u | value;
            };
            // The picture drawn whole into the back surface, then shown.
            const auto show = [&](int seed, auto&& change) {
                {
                    ScopedSurfaceLock back(*display, SurfaceId::Back);
                    ASSERT_TRUE(back.IsLocked());
                    for (int y = 0; y < 480; ++y) {
                        for (int x = 0; x < 640; ++x) {
                            // Seed 1 at (110, 205) gives 770 + 2665 + 101 = 3536, which is 0xDD0
                            // at 16 bits and 0xD0 at 8 bits.
                            WritePixel(back.Pixels(), x, y, (x * 7 + y * 13 + seed * 101) & mask);
                        }
                    }
                    // change runs under the same lock, after the pattern is drawn, so it
                    // overwrites part of the pattern before Present.
                    change(back.Pixels());
                }
                Present();
            };
            const auto none = [](const LockedPixels&) {};
            struct Step {
                const char* name;
                std::function<void()> run;
            };
            const Step steps[] = {
                {"first", [&] { show(1, none); }},
                {"a block",
                 [&] {
                     show(1, [&](const LockedPixels& p) {
                         for (int y = 200; y < 210; ++y) {
                             for (int x = 100; x < 110; ++x) {
                                 WritePixel(p, x, y, 0x5A5A5A5Au & mask);
                             }
                         }
                     });
                     EXPECT_EQ(PresentedAt(*display, 105, 205), shownAs(0x5A5A5A5Au & mask));
                     // The pixel just right of the 10x10 block keeps its pattern value, so the
                     // block did not spill over.
                     EXPECT_EQ(PresentedAt(*display, 110, 205), shownAs((110 * 7 + 205 * 13 + 101) & mask));
                 }},
                {"the last pixel", [&] { show(1, [&](const LockedPixels& p) { WritePixel(p, 639, 479, 3); }); }},
                {"the same again", [&] { show(1, [&](const LockedPixels& p) { WritePixel(p, 639, 479, 3); }); }},
                {"all of it", [&] { show(2, none); }},
                {"a fill of the primary",
                 [&] {
                     const DisplayRect rect{300, 10, 320, 470};
                     // A fill of the primary shows without any Present.
                     ASSERT_EQ(display->ColorFill(SurfaceId::Primary, &rect, 0x77), DisplayResult::Ok);
                     EXPECT_EQ(PresentedAt(*display, 305, 100), shownAs(0x77));
                 }},
                {"a copy into the primary",
                 [&] {
                     const DisplayRect from{0, 0, 50, 40};
                     const DisplayRect to{500, 400, 550, 440};
                     // The 50x40 top-left of the back lands at 500, 400 on the primary.
                     ASSERT_EQ(display->Blt(SurfaceId::Primary, &to, SurfaceId::Back, &from), DisplayResult::Ok);
                 }},
                {"a write under the primary's lock",
                 [&] {
                     ScopedSurfaceLock primary(*display, SurfaceId::Primary);
                     ASSERT_TRUE(primary.IsLocked());
                     WritePixel(primary.Pixels(), 0, 0, 0x99 & mask);
                     // Until the unlock shows it, the picture read back is the one shown.
                     EXPECT_EQ(PresentedAt(*display, 0, 0), shownAs((2 * 101) & mask));
                 }},
                {"the palette or the layout",
                 [&] {
                     if (bits == 8) {
                         const std::vector<PaletteEntry> entries(200, PaletteEntry{9, 8, 7, 1});
                         // 200 entries from index 20 cover indices 20 to 219.
                         ASSERT_TRUE(display->SetPaletteEntries(20, entries));
                     } else {
                         // At 16 bits, 5-5-5 changes how every pixel converts, and show presents
                         // again. At 32 bits, the layout has no effect on the picture.
                         display->SetLayout16(Layout16::Rgb555);
                         show(2, none);
                     }
                 }},
            };
            for (const Step& step : steps) {
                SCOPED_TRACE(step.name);
                step.run();
                // A negative count means the driver has no renderer. The variable is unset first
                // because GTEST_SKIP ends the test at once.
                const int differ = testwindow::PixelsUnlikeReadBack(*display);
                if (differ < 0) {
                    unsetenv("CAROMBLE_WINDOWED");
                    GTEST_SKIP() << "no renderer on this video driver";
                }
                EXPECT_EQ(differ, 0);
            }
        }
    }
    // Unset so later tests get real full screen again.
    unsetenv("CAROMBLE_WINDOWED");
}
