// The default blit type's plain routines, checked pixel by pixel against their formulas over
// sub-rectangles of larger frames, so that every byte outside the destination rectangle must stay.
#include "engine/blit/DefaultBlit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/pixel/SpanTables.h"
#include "engine/core/Cpu.h"
#include "engine/graphics/Palette.h"
#include "tests/engine/blit/BlitTestFrames.h"

namespace {

using blittest::Bytes;
using blittest::Fill;
using blittest::Le16;
using blittest::MakeRawFrame;
using blittest::MakeRunLengthFrame;
using blittest::NoiseBytes;
using blittest::PixelBytes;
using blittest::Skip;

// A routine-free subclass used only to carry the factor: the routines read it from the CBlitType
// passed to them, so any instance with SetAlpha called serves.
class TestBlit : public CBlitType {
public:
    TestBlit() = default;
};

// expected(destination pixel bytes to update, source pixel bytes, column within the row, row width)
using PixelRule = std::function<void(uint8_t* d, const uint8_t* s, int column, int width)>;

struct Geometry {
    int width;
    int height;
};

// Draws a width x height rectangle from (1, 2) of a noisy source into (3, 1) of a noisy destination
// two pixels wider and taller on each side, and compares every destination byte with the rule.
void CheckRoutine(BlitterRoutine routine, int sourceBits, int destinationBits, float alpha, const PixelRule& rule,
                  Geometry g, uint32_t seed, Bytes sourceBytes = {}) {
    // For a 4 x 2 blit the source is 7 x 6 and the destination 9 x 5. The destination rectangle
    // covers columns 3 to 6 and rows 1 to 2. That leaves three noise columns on the left, two on
    // the right, one row above and two below, where nothing may be written.
    const int sw = g.width + 3;
    const int sh = g.height + 4;
    const int dw = g.width + 5;
    const int dh = g.height + 3;
    // Bytes per pixel: the depths used are 8, 16, 24 and 32 bits, so 1 to 4.
    const int sb = sourceBits / 8;
    const int db = destinationBits / 8;
    // Callers pass their own source bytes when pixel values must be placed, such as the forced
    // alpha bytes of the 32-bit tests; otherwise the source is noise.
    if (sourceBytes.empty()) {
        sourceBytes = NoiseBytes(static_cast<size_t>(sw) * sh * sb, seed);
    }
    auto source = MakeRawFrame(sw, sh, sourceBits, sourceBytes);
    // The destination's seed differs from the source's, so the two frames hold different noise.
    auto destination = MakeRawFrame(dw, dh, destinationBits, NoiseBytes(static_cast<size_t>(dw) * dh * db, seed + 7));
    const CRect sr(1, 2, 1 + g.width, 2 + g.height);
    const CRect dr(3, 1, 3 + g.width, 1 + g.height);

    // The expected image starts as a copy of the destination, and only pixels inside the rectangle
    // go through the rule, so every other byte must come back unchanged.
    Bytes expected = PixelBytes(*destination);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            // Offsets treat both frames as packed rows of width x bytes per pixel, the layout the
            // byte-by-byte comparison below also uses.
            const uint8_t* s = source->GetPixels() + ((sr.top + y) * sw + sr.left + x) * sb;
            uint8_t* d = expected.data() + ((dr.top + y) * dw + dr.left + x) * db;
            // The rule edits d in place starting from the destination's old bytes, so blend rules
            // see the value under the pixel.
            rule(d, s, x, g.width);
        }
    }

    TestBlit type;
    type.SetAlpha(alpha);
    // The routine is called directly, with no lookup, on the rectangles as given.
    routine(*source, sr, *destination, dr, type);
    const Bytes actual = PixelBytes(*destination);
    ASSERT_EQ(actual.size(), expected.size());
    // The first differing byte stops the test and is reported as a channel of a destination pixel
    // at its coordinates.
    for (size_t i = 0; i < actual.size(); ++i) {
        const int pixel = static_cast<int>(i) / db;
        ASSERT_EQ(actual[i], expected[i]) << "byte " << i % db << " of pixel (" << pixel % dw << ", " << pixel / dw
                                          << ") for a " << g.width << " x " << g.height << " blit at alpha " << alpha;
    }
}

// 16-bit pixels are stored low byte first.
uint32_t Load16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }

void Store16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Each channel moves by floor(difference x level / steps), rounding toward minus infinity.
uint32_t PlainBlend(uint32_t d, uint32_t s, int alphaByte) {
    const auto channel = [](int dc, int sc, int level, int steps) {
        return dc + static_cast<int>(std::floor(static_cast<double>((sc - dc) * level) / steps));
    };
    // The 5-bit channels move by alpha byte >> 3 out of 32 steps, and the 6-bit green by >> 2 out
    // of 64. At byte 128 from black to white: red floor(31 x 16 / 32) = 15, green floor(63 x 32 /
    // 64) = 31, blue 15, which packs to 0x7BEF.
    const int k5 = alphaByte >> 3;
    const int k6 = alphaByte >> 2;
    const int r = channel(static_cast<int>(d >> 11), static_cast<int>(s >> 11), k5, 32);
    const int g = channel(static_cast<int>(d >> 5) & 63, static_cast<int>(s >> 5) & 63, k6, 64);
    const int b = channel(static_cast<int>(d) & 31, static_cast<int>(s) & 31, k5, 32);
    return static_cast<uint32_t>(r << 11 | g << 5 | b);
}

// The nearest integer to the weighted mean of the two channels.
uint32_t RoundedBlend(uint32_t d, uint32_t s, int alphaByte) {
    const auto channel = [](int dc, int sc, int level, int max) {
        return static_cast<int>(std::lround(static_cast<double>(sc * level + dc * (max - level)) / max));
    };
    // The same levels are used over 31 and 63 steps, rounded to nearest. At byte 128 from black to
    // white, red is lround(31 x 16 / 31) = 16, green 32 and blue 16, giving 0x8410 where the
    // shifted rule gives 0x7BEF.
    const int k5 = alphaByte >> 3;
    const int k6 = alphaByte >> 2;
    const int r = channel(static_cast<int>(d >> 11), static_cast<int>(s >> 11), k5, 31);
    const int g = channel(static_cast<int>(d >> 5) & 63, static_cast<int>(s >> 5) & 63, k6, 63);
    const int b = channel(static_cast<int>(d) & 31, static_cast<int>(s) & 31, k5, 31);
    return static_cast<uint32_t>(r << 11 | g << 5 | b);
}

int AlphaByteOfFactor(float alpha) { return static_cast<int>(std::nearbyint(alpha * 255.0f)); }

// d + (s - d) x f / 255, truncated toward zero.
void ExpectedBlend24(uint8_t* d, const uint8_t* s, int f) {
    for (int c = 0; c < 3; ++c) {
        const double moved = static_cast<double>((s[c] - d[c]) * f) / 255.0;
        d[c] = static_cast<uint8_t>(d[c] + static_cast<int>(std::trunc(moved)));
    }
}

// Tests overwrite the shared channel and inverse colour tables. SetUp builds the alpha and span
// tables and snapshots the overwritten ones for TearDown.
class DefaultBlitTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildAlphaTables();
        FillSpanTables();
        std::copy(std::begin(ChannelTable5), std::end(ChannelTable5), savedChannels.begin());
        savedInverse15.Copy(InvColorTable15);
        savedInverse16.Copy(InvColorTable16);
    }
    // The tables of the conversions to 8 bits go back as they were: the channel table filled on its
    // own would have every later 16-bit packing read red and green as zero.
    void TearDown() override {
        std::copy(savedChannels.begin(), savedChannels.end(), std::begin(ChannelTable5));
        blittest::PutBack(InvColorTable15, savedInverse15);
        blittest::PutBack(InvColorTable16, savedInverse16);
    }

private:
    std::array<uint32_t, 256> savedChannels{};
    CPalette savedInverse15;
    CPalette savedInverse16;
};

TEST_F(DefaultBlitTest, Blit16To16CopiesAtFullAlphaAndBlendsWithTheShiftedRuleOtherwise) {
    const float alphas[] = {1.0f, 0.5f, 0.0f, 0.01f, 0.3f, 0.77f, 0.999f};
    // At exactly 1.0 the routine copies. Every other factor, 0.999 included, takes the shifted
    // blend, and at 0.0 both levels are zero so the destination stays.
    for (float alpha : alphas) {
        const int a = AlphaByteOfFactor(alpha);
        // Widths 1, 3, 9 and 33 cover a single pixel and rows that are not multiples of 2, 4 or 8.
        for (Geometry g : {Geometry{1, 1}, Geometry{3, 2}, Geometry{9, 3}, Geometry{33, 2}}) {
            CheckRoutine(
                &Blit16To16, 16, 16, alpha,
                [alpha, a](uint8_t* d, const uint8_t* s, int, int) {
                    Store16(d, alpha == 1.0f ? Load16(s) : PlainBlend(Load16(d), Load16(s), a));
                },
                g, 11);
        }
    }
}

TEST_F(DefaultBlitTest, Blit16To16MMXRoundsFourPixelBlocksAndShiftsTheRest) {
    const float alphas[] = {1.0f, 0.5f, 0.0f, 0.3f, 0.77f, 0.999f};
    for (float alpha : alphas) {
        const int a = AlphaByteOfFactor(alpha);
        for (int width = 1; width <= 19; ++width) {
            CheckRoutine(
                &Blit16To16MMX, 16, 16, alpha,
                [alpha, a](uint8_t* d, const uint8_t* s, int column, int rowWidth) {
                    if (alpha == 1.0f) {
                        Store16(d, Load16(s));
                    } else if (column < rowWidth / 4 * 4) {
                        Store16(d, RoundedBlend(Load16(d), Load16(s), a));
                    } else {
                        Store16(d, PlainBlend(Load16(d), Load16(s), a));
                    }
                },
                Geometry{width, 2}, 20 + static_cast<uint32_t>(width));
        }
    }
}

TEST_F(DefaultBlitTest, SixteenBitWorkedExamples) {
    struct Case {
        BlitterRoutine routine;
        uint32_t destination;
        uint32_t source;
        float alpha;
        uint32_t expected;
    };
    // At byte 128 the shifted rule gives 0x7BEF and the rounded one 0x8410. At byte 3 both levels
    // are 0, so nothing moves. 254.9 / 255 still rounds to byte 255 but is not 1.0: the shifted
    // rule then stops at red floor(31 x 31 / 32) = 30, green 62, blue 30 (0xF7DE), or at 0 going
    // down, while the rounded rule reaches 31, 63, 31.
    const Case cases[] = {
        {&Blit16To16, 0x0000, 0xFFFF, 128 / 255.0f, 0x7BEF},
        {&Blit16To16MMX, 0x0000, 0xFFFF, 128 / 255.0f, 0x8410},  // a 4-pixel row is one block
        {&Blit16To16, 0x1234, 0xFFFF, 3 / 255.0f, 0x1234},       // k5 = k6 = 0
        {&Blit16To16, 0x0000, 0xFFFF, 254.9f / 255.0f, 0xF7DE},
        {&Blit16To16, 0xFFFF, 0x0000, 254.9f / 255.0f, 0x0000},
        {&Blit16To16MMX, 0x0000, 0xFFFF, 254.9f / 255.0f, 0xFFFF},
    };
    for (const Case& c : cases) {
        // Two bytes fill all four pixels of the frame, which the check of every pixel below relies
        // on; a 4-pixel row is one whole block for the MMX routine.
        auto source = MakeRawFrame(4, 1, 16, {static_cast<uint8_t>(c.source), static_cast<uint8_t>(c.source >> 8)});
        auto destination =
            MakeRawFrame(4, 1, 16, {static_cast<uint8_t>(c.destination), static_cast<uint8_t>(c.destination >> 8)});
        TestBlit type;
        type.SetAlpha(c.alpha);
        c.routine(*source, CRect(0, 0, 4, 1), *destination, CRect(0, 0, 4, 1), type);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Load16(destination->GetPixels() + 2 * x), c.expected)
                << std::hex << c.source << " over " << c.destination;
        }
    }
}

TEST_F(DefaultBlitTest, Blit16To16VariantsAgreeWhereTheirRulesDo) {
    // At alpha 1.0 both copy; at alpha 0 both keep the destination.
    for (float alpha : {1.0f, 0.0f}) {
        for (BlitterRoutine routine : {&Blit16To16, &Blit16To16MMX}) {
            CheckRoutine(
                routine, 16, 16, alpha,
                [alpha](uint8_t* d, const uint8_t* s, int, int) {
                    if (alpha == 1.0f) {
                        Store16(d, Load16(s));
                    }
                },
                Geometry{13, 3}, 5);
        }
    }
}

TEST_F(DefaultBlitTest, Blit8To8CopiesOrUsesThe20_80TableWhateverTheFactor) {
    // A synthetic table indexed by destination x 256 + source replaces the global pointer, so the
    // expected byte for each pair is known.
    std::vector<uint8_t> table(65536);
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<uint8_t>((i >> 8) * 7 + (i & 0xFF) * 3);
    }
    const uint8_t* saved = Alpha20_80Table;
    Alpha20_80Table = table.data();
    // Below 1.0 the factor's value does not change the result, even at 0.0: every pixel goes
    // through the table.
    for (float alpha : {0.3f, 0.9f, 0.0f}) {
        CheckRoutine(
            &Blit8To8, 8, 8, alpha, [&table](uint8_t* d, const uint8_t* s, int, int) { *d = table[*d * 256 + *s]; },
            Geometry{11, 3}, 3);
    }
    // Only at exactly 1.0 is the source byte copied.
    CheckRoutine(
        &Blit8To8, 8, 8, 1.0f, [](uint8_t* d, const uint8_t* s, int, int) { *d = *s; }, Geometry{11, 3}, 3);
    Alpha20_80Table = saved;
}

TEST_F(DefaultBlitTest, Blit8To16UsesTheGamePaletteArrayAtAnyFactor) {
    // The 565 array gets a known pattern. Each source index is converted through it with no
    // blending, even at 0.4.
    for (int i = 0; i < 256; ++i) {
        GamePalette565[i] = static_cast<uint32_t>(i * 251 + 3) & 0xFFFF;
    }
    for (float alpha : {1.0f, 0.4f}) {
        CheckRoutine(
            &Blit8To16, 8, 16, alpha, [](uint8_t* d, const uint8_t* s, int, int) { Store16(d, GamePalette565[*s]); },
            Geometry{7, 3}, 4);
    }
}

TEST_F(DefaultBlitTest, Blit8ToDeepUsesTheSourcePaletteThenTheGamePalette) {
    // rgb gives each palette index a colour, with salt 1 for the game palette and 2 for the
    // frame's own, so the result shows which palette was read.
    const auto rgb = [](int i, int salt) {
        return std::array<int, 3>{(i * 3 + salt) & 0xFF, (i * 5 + salt) & 0xFF, (i * 11 + salt) & 0xFF};
    };
    const int w = 6;
    const int h = 2;
    for (int bits : {24, 32}) {
        const int db = bits / 8;
        for (bool ownPalette : {true, false}) {
            GetGamePalette().SetKind(kPaletteRgb);
            for (int i = 0; i < 256; ++i) {
                const auto c = rgb(i, 1);
                GetGamePalette().SetEntry(i, c[0], c[1], c[2]);
            }
            auto source = MakeRawFrame(w, h, 8, NoiseBytes(w * h, 9));
            if (ownPalette) {
                source->CreateOwnPalette();
                for (int i = 0; i < 256; ++i) {
                    const auto c = rgb(i, 2);
                    source->GetPalette()->SetEntry(i, c[0], c[1], c[2]);
                }
            }
            auto destination = MakeRawFrame(w, h, bits);
            TestBlit type;
            bits == 24 ? Blit8To24(*source, CRect(0, 0, w, h), *destination, CRect(0, 0, w, h), type)
                       : Blit8To32(*source, CRect(0, 0, w, h), *destination, CRect(0, 0, w, h), type);
            for (int p = 0; p < w * h; ++p) {
                const auto c = rgb(source->GetPixels()[p], ownPalette ? 2 : 1);
                const uint8_t* d = destination->GetPixels() + p * db;
                // Destination bytes are in blue, green, red order, and a 32-bit destination gets
                // alpha 255 at factor 1.0.
                EXPECT_EQ(d[0], c[2]) << "blue";
                EXPECT_EQ(d[1], c[1]) << "green";
                EXPECT_EQ(d[2], c[0]) << "red";
                if (bits == 32) {
                    EXPECT_EQ(d[3], 255);
                }
            }
        }
    }
    // Below 1.0 the palette colour blends in at either depth; a 32-bit destination keeps its alpha.
    for (int bits : {24, 32}) {
        auto source = MakeRawFrame(1, 1, 8, {3});
        source->CreateOwnPalette();
        source->GetPalette()->SetEntry(3, 100, 255, 0);
        // Entry 3 is red 100, green 255, blue 0. It goes over (200, 10, 100) in blue, green, red
        // order at byte 102: blue 200 - 80 = 120, green 10 + 245 x 102 / 255 = 108, red unchanged
        // at 100.
        Bytes before = {200, 10, 100};
        if (bits == 32) {
            before.push_back(77);
        }
        auto destination = MakeRawFrame(1, 1, bits, before);
        TestBlit type;
        type.SetAlpha(0.4f);
        bits == 24 ? Blit8To24(*source, CRect(0, 0, 1, 1), *destination, CRect(0, 0, 1, 1), type)
                   : Blit8To32(*source, CRect(0, 0, 1, 1), *destination, CRect(0, 0, 1, 1), type);
        EXPECT_EQ(PixelBytes(*destination), bits == 24 ? (Bytes{120, 108, 100}) : (Bytes{120, 108, 100, 77})) << bits;
    }
    // With no colour table at all nothing is drawn.
    GetGamePalette().Free();
    auto source = MakeRawFrame(2, 1, 8, {5, 6});
    // The single byte 9 fills both destination pixels, so six 9s mean nothing was written.
    auto destination = MakeRawFrame(2, 1, 24, {9});
    TestBlit type;
    Blit8To24(*source, CRect(0, 0, 2, 1), *destination, CRect(0, 0, 2, 1), type);
    EXPECT_EQ(PixelBytes(*destination), Bytes(6, 9));
}

TEST_F(DefaultBlitTest, ConversionsToEightBitReadTheInverseTables) {
    // A fresh inverse table maps each colour to its offset modulo 256.
    InvColorTable16.SetKind(kPaletteInverse16);
    // For 16 to 8, the colour's offset modulo 256 is its low byte, s[0], and the factor 0.5 plays
    // no part.
    CheckRoutine(
        &Blit16To8, 16, 8, 0.5f, [](uint8_t* d, const uint8_t* s, int, int) { *d = s[0]; }, Geometry{9, 2}, 6);
    InvColorTable15.SetKind(kPaletteInverse15);
    // The 15-bit conversion reduces each 8-bit channel to 5 bits through this table. Rounding i x
    // 31 / 255 maps 255 to 31 and 128 to 16, and the fresh table answers with the low byte of the
    // packed value.
    for (int i = 0; i < 256; ++i) {
        ChannelTable5[i] = static_cast<uint32_t>(std::floor(i * 31.0 / 255.0 + 0.5));
    }
    CheckRoutine(
        &Blit24To8, 24, 8, 1.0f,
        [](uint8_t* d, const uint8_t* s, int, int) {
            *d = static_cast<uint8_t>(ChannelTable5[s[2]] << 10 | ChannelTable5[s[1]] << 5 | ChannelTable5[s[0]]);
        },
        Geometry{9, 2}, 7);
}

TEST_F(DefaultBlitTest, ConversionsToEightBitDrawNothingWithoutTheirTables) {
    InvColorTable16.Free();
    InvColorTable15.Free();
    // With the inverse tables freed, both routines draw nothing: the rule changes nothing, so the
    // destination must equal its noise.
    CheckRoutine(
        &Blit16To8, 16, 8, 1.0f, [](uint8_t*, const uint8_t*, int, int) {}, Geometry{4, 2}, 8);
    CheckRoutine(
        &Blit24To8, 24, 8, 1.0f, [](uint8_t*, const uint8_t*, int, int) {}, Geometry{4, 2}, 8);
}

TEST_F(DefaultBlitTest, SixteenBitExpandsWithZeroLowBits) {
    // Each channel is shifted up with zero low bits, so the top of 5 bits is 31 << 3 = 248 and of
    // 6 bits 63 << 2 = 252, never 255.
    const auto expand = [](const uint8_t* s, uint8_t* bgr) {
        const uint32_t p = Load16(s);
        bgr[0] = static_cast<uint8_t>((p & 31) << 3);
        bgr[1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
        bgr[2] = static_cast<uint8_t>((p >> 11) << 3);
    };
    // At either deep depth a factor below 1.0 blends the expanded colour in.
    for (int bits : {24, 32}) {
        for (float alpha : {1.0f, 0.2f, 0.4f, 0.0f}) {
            const int a = AlphaByteOfFactor(alpha);
            CheckRoutine(
                bits == 24 ? &Blit16To24 : &Blit16To32, 16, bits, alpha,
                [expand, alpha, a, bits](uint8_t* d, const uint8_t* s, int, int) {
                    uint8_t bgr[3];
                    expand(s, bgr);
                    // Below 1.0 only the three colour bytes blend, and a 32-bit destination's
                    // fourth byte is left as it was.
                    if (alpha != 1.0f) {
                        ExpectedBlend24(d, bgr, a);
                        return;
                    }
                    std::memcpy(d, bgr, 3);
                    if (bits == 32) {
                        d[3] = 255;
                    }
                },
                Geometry{5, 3}, bits == 24 ? 9 : 10);
        }
    }
    auto white = MakeRawFrame(1, 1, 16, {0xFF, 0xFF});
    auto destination = MakeRawFrame(1, 1, 24);
    TestBlit type;
    Blit16To24(*white, CRect(0, 0, 1, 1), *destination, CRect(0, 0, 1, 1), type);
    EXPECT_EQ(PixelBytes(*destination), (Bytes{248, 252, 248})) << "not white";
}

TEST_F(DefaultBlitTest, Blit24To16PacksByRoundingWithoutChannelTables) {
    // Zeroing the channel table shows the packing does not read it: a table lookup would give
    // black.
    std::fill(std::begin(ChannelTable5), std::end(ChannelTable5), 0u);
    CheckRoutine(
        &Blit24To16, 24, 16, 0.5f,
        [](uint8_t* d, const uint8_t* s, int, int) {
            // Each channel rounds by adding half a step before the shift and is capped, since (255
            // + 4) >> 3 = 32 would overflow 5 bits; the factor 0.5 plays no part.
            const int r = std::min((s[2] + 4) >> 3, 31);
            const int g = std::min((s[1] + 2) >> 2, 63);
            const int b = std::min((s[0] + 4) >> 3, 31);
            Store16(d, static_cast<uint32_t>(r << 11 | g << 5 | b));
        },
        Geometry{7, 2}, 12);
    // Bytes are blue, green, red. The first pixel is white; the second has only red 4, which
    // rounds to (4 + 4) >> 3 = 1, packed as 1 << 11 = 0x0800.
    auto source = MakeRawFrame(2, 1, 24, {255, 255, 255, 0, 0, 4});
    auto destination = MakeRawFrame(2, 1, 16);
    TestBlit type;
    Blit24To16(*source, CRect(0, 0, 2, 1), *destination, CRect(0, 0, 2, 1), type);
    EXPECT_EQ(Load16(destination->GetPixels()), 0xFFFFu);
    EXPECT_EQ(Load16(destination->GetPixels() + 2), 0x0800u) << "red 4 rounds to 1";
}

TEST_F(DefaultBlitTest, CopiesBetweenDeepFormats) {
    // At factor 1.0 the 24- and 32-bit copies are exact, and 24 to 32 adds alpha 255.
    CheckRoutine(
        &Blit24To24, 24, 24, 1.0f, [](uint8_t* d, const uint8_t* s, int, int) { std::memcpy(d, s, 3); }, Geometry{6, 3},
        13);
    CheckRoutine(
        &Blit32To32, 32, 32, 1.0f, [](uint8_t* d, const uint8_t* s, int, int) { std::memcpy(d, s, 4); }, Geometry{6, 3},
        14);
    CheckRoutine(
        &Blit24To32, 24, 32, 1.0f,
        [](uint8_t* d, const uint8_t* s, int, int) {
            std::memcpy(d, s, 3);
            d[3] = 255;
        },
        Geometry{6, 3}, 15);
}

// A factor below 1.0 works on 24- and 32-bit destinations as on the others: a picture drawn at 40 %
// shows the destination through it. A 32-bit destination's alpha byte stays.
TEST_F(DefaultBlitTest, DeepDestinationsBlendByTheFactor) {
    // 20 x 7 is the source size CheckRoutine uses for a 17 x 3 blit.
    Bytes source32 = NoiseBytes(static_cast<size_t>(20) * 7 * 4, 19);
    const uint8_t special[] = {0, 1, 5, 6, 128, 250, 251, 252, 253, 255};
    // Pixel 3i's alpha byte, at offset 12i + 3, gets special[i] for i from 0 to 9.
    for (size_t i = 0; i < sizeof special; ++i) {
        source32[i * 4 * 3 + 3] = special[i];
    }
    for (float alpha : {0.4f, 0.5f, 0.99f, 0.1f, 0.0f}) {
        const int a = AlphaByteOfFactor(alpha);
        for (int bits : {24, 32}) {
            CheckRoutine(
                bits == 24 ? &Blit24To24 : &Blit24To32, 24, bits, alpha,
                [a](uint8_t* d, const uint8_t* s, int, int) { ExpectedBlend24(d, s, a); }, Geometry{6, 3},
                bits == 24 ? 13 : 15);
        }
        CheckRoutine(
            &Blit32To32, 32, 32, alpha,
            [a](uint8_t* d, const uint8_t* s, int, int) {
                // For a 32-bit source the factor scales each pixel's alpha. Pixels with alpha 5 or
                // less are skipped, the level is alpha x byte / 255 truncated, and a level of 251
                // or more copies the colour. At 0.4 an alpha-255 pixel blends at 255 x 102 / 255 =
                // 102.
                if (s[3] <= 5) {
                    return;
                }
                const int e = s[3] * a / 255;
                if (e >= 251) {
                    std::memcpy(d, s, 3);
                } else {
                    ExpectedBlend24(d, s, e);
                }
            },
            Geometry{17, 3}, 0, source32);
    }
    // A worked example: destination (200, 10, 100), source (0, 255, 100) at 0.4 (alpha byte 102):
    // -200 x 102 / 255 = -80 and 245 x 102 / 255 = 98.
    struct Example {
        BlitterRoutine routine;
        int sourceBits;
        int destinationBits;
    };
    const Example examples[] = {
        {&Blit24To24, 24, 24}, {&Blit24To32, 24, 32}, {&Blit32To24, 32, 24}, {&Blit32To32, 32, 32}};
    for (const Example& e : examples) {
        Bytes pixel = {0, 255, 100};
        // 32-bit sources get alpha 255, so their level equals the factor's byte, 102, and all four
        // routines give the same blend.
        if (e.sourceBits == 32) {
            pixel.push_back(255);
        }
        Bytes under = {200, 10, 100};
        Bytes blended = {120, 108, 100};
        // A 32-bit destination's alpha byte, 77, comes through unchanged.
        if (e.destinationBits == 32) {
            under.push_back(77);
            blended.push_back(77);
        }
        auto source = MakeRawFrame(1, 1, e.sourceBits, pixel);
        auto destination = MakeRawFrame(1, 1, e.destinationBits, under);
        TestBlit type;
        type.SetAlpha(0.4f);
        e.routine(*source, CRect(0, 0, 1, 1), *destination, CRect(0, 0, 1, 1), type);
        EXPECT_EQ(PixelBytes(*destination), blended) << e.sourceBits << " to " << e.destinationBits;
    }
}

TEST_F(DefaultBlitTest, Blit32To24BlendsByEachPixelsAlpha) {
    // Alpha bytes of every kind of pixel appear in the noise; the low ones are forced in.
    Bytes source = NoiseBytes(static_cast<size_t>(20) * 7 * 4, 16);
    const uint8_t special[] = {0, 1, 5, 6, 128, 250, 251, 252, 253, 255};
    for (size_t i = 0; i < sizeof special; ++i) {
        source[i * 4 * 3 + 3] = special[i];
    }
    // At factor 1.0 the pixel's own alpha is the blend level. 253 and above copy, 0 leaves the
    // destination, and every other value, even 1 to 5, blends by itself.
    CheckRoutine(
        &Blit32To24, 32, 24, 1.0f,
        [](uint8_t* d, const uint8_t* s, int, int) {
            if (s[3] >= 253) {
                std::memcpy(d, s, 3);
            } else if (s[3] != 0) {
                ExpectedBlend24(d, s, s[3]);
            }
        },
        Geometry{17, 3}, 0, source);
    // Below 1.0 the thresholds move: alpha 5 or less is skipped, and the scaled level copies from
    // 251 up. At 0.99 (byte 252), alpha 253 gives 253 x 252 / 255 = 250, which blends.
    for (float alpha : {0.5f, 0.99f, 0.1f}) {
        const int a = AlphaByteOfFactor(alpha);
        CheckRoutine(
            &Blit32To24, 32, 24, alpha,
            [a](uint8_t* d, const uint8_t* s, int, int) {
                if (s[3] <= 5) {
                    return;
                }
                const int e = s[3] * a / 255;
                if (e >= 251) {
                    std::memcpy(d, s, 3);
                } else {
                    ExpectedBlend24(d, s, e);
                }
            },
            Geometry{17, 3}, 0, source);
    }
}

TEST_F(DefaultBlitTest, Blit32To24WorkedExamples) {
    struct Case {
        uint8_t alpha;
        Bytes expected;
    };
    // Destination (200, 10, 100), source (0, 255, 100) as blue, green, red.
    const Case cases[] = {
        {0, {200, 10, 100}},
        {253, {0, 255, 100}},
        {128, {200 - 100, 10 + 122, 100}},  // -200 x 128 / 255 = -100.4 -> -100; 245 x 128 / 255 = 122.9 -> 122
    };
    for (const Case& c : cases) {
        // The alpha bytes 0, 253 and 128 exercise the keep, copy and blend branches at factor 1.0.
        auto source = MakeRawFrame(1, 1, 32, {0, 255, 100, c.alpha});
        auto destination = MakeRawFrame(1, 1, 24, {200, 10, 100});
        TestBlit type;
        Blit32To24(*source, CRect(0, 0, 1, 1), *destination, CRect(0, 0, 1, 1), type);
        EXPECT_EQ(PixelBytes(*destination), c.expected) << int(c.alpha);
    }
}

TEST_F(DefaultBlitTest, RoutinesWithAFactorSelectItsAlphaRow) {
    TestBlit type;
    type.SetAlpha(0.4f);
    auto source = MakeRawFrame(2, 2, 24);
    auto destination = MakeRawFrame(2, 2, 24);
    // CurrentAlphaRow is global, and presetting it to another row shows whether the routine writes
    // it. At 0.4 the routine selects row 102, the alpha byte; at 1.0 it leaves the row, so the
    // preset row 7 survives.
    CurrentAlphaRow = AlphaScaleTable[255];
    Blit24To24(*source, CRect(0, 0, 2, 2), *destination, CRect(0, 0, 2, 2), type);
    EXPECT_EQ(CurrentAlphaRow, AlphaScaleTable[102]);
    type.SetAlpha(1.0f);
    CurrentAlphaRow = AlphaScaleTable[7];
    Blit24To24(*source, CRect(0, 0, 2, 2), *destination, CRect(0, 0, 2, 2), type);
    EXPECT_EQ(CurrentAlphaRow, AlphaScaleTable[7]) << "left alone at 1.0";
}

// Whatever the source's format, the default type draws a picture at 40 % onto a 24- or 32-bit
// destination as a blend: every routine it finds for those destinations, run-length ones included.
TEST_F(DefaultBlitTest, EveryRoutineForADeepDestinationBlendsByTheFactor) {
    // Blue 0, green 248, red 96 (exact in 5-6-5) over (200, 10, 100) at alpha byte 102: -200 x 102 /
    // 255 = -80, 238 x 102 / 255 = 95.2 and -4 x 102 / 255 = -1.6, each truncated toward zero.
    const Bytes colour = {0, 248, 96};
    const Bytes blended = {120, 105, 99};
    // A translucent run-length pixel of alpha 128 at level 128 x 102 / 255 = 51: -40, 47.6, -0.8.
    const Bytes translucent = {160, 57, 100};
    // Red 96 >> 3 = 12 and green 248 >> 2 = 62 pack as 12 << 11 | 62 << 5 with blue 0, which
    // expands back exactly to (0, 248, 96).
    const Bytes pixel16 = Le16((96 >> 3) << 11 | (248 >> 2) << 5);

    struct Source {
        const char* name;
        std::unique_ptr<CFrame> frame;
        Bytes second;  // what the frame's second pixel becomes
    };
    std::vector<Source> sources;
    auto indexed = MakeRawFrame(2, 1, 8, {3});
    indexed->CreateOwnPalette();
    indexed->GetPalette()->SetEntry(3, colour[2], colour[1], colour[0]);
    // The indexed frame's single byte 3 fills both pixels, and its own palette entry 3 holds the
    // colour, given as red, green, blue.
    sources.push_back({"8-bit", std::move(indexed), blended});
    sources.push_back({"16-bit", MakeRawFrame(2, 1, 16, pixel16), blended});
    sources.push_back({"24-bit", MakeRawFrame(2, 1, 24, colour), blended});
    sources.push_back({"32-bit", MakeRawFrame(2, 1, 32, {colour[0], colour[1], colour[2], 255}), blended});
    // An opaque pixel, then a translucent one.
    sources.push_back({"run-length 16-bit",
                       MakeRunLengthFrame(2, 1, 16, kStorageLayered,
                                          {{0, {{Fill(1), pixel16[0], pixel16[1], Skip(1)}}},
                                           {4, {{Skip(1), Fill(1), pixel16[0], pixel16[1]}}},
                                           {3, {{128}}}}),
                       translucent});

    // A private default type rather than the shared one, so setting 0.4 here leaves
    // GetDefaultBlit's factor untouched.
    CDefaultBlit type;
    type.SetAlpha(0.4f);
    for (int bits : {24, 32}) {
        for (const Source& source : sources) {
            Bytes under = {200, 10, 100};
            if (bits == 32) {
                under.push_back(77);
            }
            auto destination = MakeRawFrame(2, 1, bits, under);
            // Blit goes through the type's lookup for the two frames' formats, and the assertion
            // requires it to succeed for each pair here.
            ASSERT_TRUE(destination->Blit(source.frame.get(), CRect(0, 0, 2, 1), CRect(0, 0, 2, 1), &type))
                << source.name << " onto " << bits << " bits";
            // Expected bytes: the blended first pixel, the destination's own alpha byte when it
            // has one, then the second pixel's result and that alpha byte again.
            Bytes expected = blended;
            expected.insert(expected.end(), under.begin() + 3, under.end());
            expected.insert(expected.end(), source.second.begin(), source.second.end());
            expected.insert(expected.end(), under.begin() + 3, under.end());
            EXPECT_EQ(PixelBytes(*destination), expected) << source.name << " onto " << bits << " bits";
        }
    }
}

TEST_F(DefaultBlitTest, FramesDrawThroughTheDefaultType) {
    auto source = MakeRawFrame(4, 3, 16, NoiseBytes(24, 17));
    auto destination = MakeRawFrame(4, 3, 16);
    // With the shared default type at its untouched factor, a 16-to-16 blit is a straight copy.
    EXPECT_TRUE(destination->Blit(source.get(), CRect(0, 0, 4, 3), CRect(0, 0, 4, 3), &GetDefaultBlit()));
    EXPECT_EQ(PixelBytes(*destination), PixelBytes(*source));

    auto deep = MakeRawFrame(4, 3, 32, NoiseBytes(48, 18));
    auto untouched = MakeRawFrame(4, 3, 16, {0x5A});
    // Blit's result is not checked here; only that the 0x5A bytes survive.
    untouched->Blit(deep.get(), CRect(0, 0, 4, 3), CRect(0, 0, 4, 3), &GetDefaultBlit());
    EXPECT_EQ(PixelBytes(*untouched), Bytes(24, 0x5A)) << "no routine for 32 onto 16: nothing drawn";
}

}  // namespace
