/*
 * Checks the 16-bit to 32-bit ARGB conversion. The scalar Argb16 is pinned channel by channel for
 * the 5-6-5 and 5-5-5 layouts, and ConvertToArgb8888 is then held to Argb16 for every pixel under
 * both vector paths. SetForceBaselineVectors is process-wide state, so the second test switches it
 * and sets it back to false at its end.
 */
#include "platform/PixelConversion.h"

#include <gtest/gtest.h>

#include "platform/CpuFeatures.h"

#include <cstring>
#include <random>
#include <vector>

namespace {

using platform::Layout16;

// Each 16-bit pixel widens to the sum of its channels (no channel leaks into another), and the
// top bit of a 5-5-5 pixel is ignored.
TEST(PixelConversionTest, SixteenBitPixelsKeepTheirChannelsApart) {
    using platform::Argb16;
    // All 65536 values are tried. The OR of the per-channel results equals the whole only when
    // every result carries the same 0xFF alpha and each channel lands in its own byte. For 5-5-5
    // the masks leave out 0x8000, so a pixel with that bit set must convert as if it were clear.
    for (uint32_t p = 0; p < 65536; ++p) {
        const auto pixel = static_cast<uint16_t>(p);
        ASSERT_EQ(Argb16(pixel, Layout16::Rgb565), Argb16(pixel & 0xF800, Layout16::Rgb565) |
                                                       Argb16(pixel & 0x07E0, Layout16::Rgb565) |
                                                       Argb16(pixel & 0x001F, Layout16::Rgb565))
            << p;
        ASSERT_EQ(Argb16(pixel, Layout16::Rgb555), Argb16(pixel & 0x7C00, Layout16::Rgb555) |
                                                       Argb16(pixel & 0x03E0, Layout16::Rgb555) |
                                                       Argb16(pixel & 0x001F, Layout16::Rgb555))
            << p;
    }
    for (uint32_t v = 0; v < 32; ++v) {
        const uint32_t wide = platform::Widen5(v);
        // A lone red value v lands, widened, in bits 16-23 under the opaque alpha; a lone 5-5-5
        // blue value lands in the low byte.
        EXPECT_EQ(Argb16(static_cast<uint16_t>(v << 11), Layout16::Rgb565), 0xFF000000u | wide << 16);
        EXPECT_EQ(Argb16(static_cast<uint16_t>(v << 10), Layout16::Rgb555), 0xFF000000u | wide << 16);
        EXPECT_EQ(Argb16(static_cast<uint16_t>(v), Layout16::Rgb555), 0xFF000000u | wide);
    }
    for (uint32_t v = 0; v < 64; ++v) {
        EXPECT_EQ(Argb16(static_cast<uint16_t>(v << 5), Layout16::Rgb565),
                  0xFF000000u | uint32_t{platform::Widen6(v)} << 8);
    }
    EXPECT_EQ(platform::Widen5(31), 255);
    EXPECT_EQ(platform::Widen6(63), 255);
    // 16 and 32 are the top bit alone. Copying the high bits down into the freed low bits gives
    // 10000100 = 132 and 10000010 = 130, and the all-ones values reach 255.
    EXPECT_EQ(platform::Widen5(16), 132);
    EXPECT_EQ(platform::Widen6(32), 130);
}

// Both vector forms (AVX2 where the processor has it, and SSE2) give every pixel the scalar widening,
// at every width, from rows starting at any byte, into rows with spare words.
TEST(PixelConversionTest, VectorFormsMatchTheScalarWideningAtEveryWidthAndAlignment) {
    std::mt19937 rng(12);
    for (const bool baseline : {false, true}) {
        platform::SetForceBaselineVectors(baseline);
        for (Layout16 layout : {Layout16::Rgb565, Layout16::Rgb555}) {
            for (int width = 1; width <= 70; ++width) {
                for (int misalign = 0; misalign < 4; ++misalign) {
                    const int height = 3;
                    // Six spare bytes end each source row, so a read past the width would pull in
                    // random bytes that the check below catches.
                    const int pitch = 2 * width + 6;
                    std::vector<uint8_t> bytes(static_cast<size_t>(pitch * height + misalign));
                    for (uint8_t& byte : bytes) {
                        byte = static_cast<uint8_t>(rng());
                    }
                    platform::PixelSource source;
                    // An offset of 1 or 3 bytes puts every pixel at an odd address, which is also
                    // why the check reads each pixel with memcpy.
                    source.pixels = bytes.data() + misalign;
                    source.pitch = pitch;
                    source.width = width;
                    source.height = height;
                    source.bitDepth = 16;
                    source.layout = layout;
                    const int outWords = width + 3;
                    // Each output row has three spare words preset to a marker; the pitch passed
                    // is in bytes, 4 per word.
                    std::vector<uint32_t> out(static_cast<size_t>(outWords * height), 0x12345678u);
                    platform::ConvertToArgb8888(source, out.data(), outWords * 4);
                    for (int y = 0; y < height; ++y) {
                        for (int x = 0; x < outWords; ++x) {
                            const uint32_t got = out[static_cast<size_t>(y * outWords + x)];
                            if (x >= width) {
                                ASSERT_EQ(got, 0x12345678u) << "spare word written";
                                continue;
                            }
                            uint16_t pixel;
                            std::memcpy(&pixel, source.pixels + y * pitch + 2 * x, 2);
                            ASSERT_EQ(got, platform::Argb16(pixel, layout))
                                << "width " << width << " misalign " << misalign << " x " << x << " baseline "
                                << baseline;
                        }
                    }
                }
            }
        }
    }
    // Restores the normal path choice for the tests that run after this one.
    platform::SetForceBaselineVectors(false);
}

}  // namespace
