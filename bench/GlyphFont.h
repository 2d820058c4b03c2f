// Fonts for the text benchmarks: glyphs 32 to 126 of 7 x 12 pixels in one colour, shaped by an
// alpha function, converted to 16 bits and run-length encoded as the font list loads them for a
// 16-bit screen.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"

namespace bench {

inline constexpr int kGlyphWidth = 7;
inline constexpr int kGlyphHeight = 12;

// alpha(code, x, y) gives each glyph pixel's alpha; the colour is given as blue, green, red.
template <typename Alpha>
std::unique_ptr<CFont> MakeGlyphFont(uint8_t blue, uint8_t green, uint8_t red, Alpha alpha) {
    auto font = std::make_unique<CFont>();
    font->SetCodeRange(32, 126);
    font->SetStoredLineHeight(kGlyphHeight + 2);
    CFrameLoadStep chain(kStepHead);
    chain.AddStep(kStepConvertDepth);
    static_cast<CFrameConvertDepthStep*>(chain.FindStep(kStepConvertDepth))->SetDepth(16);
    chain.AddStep(kStepRunLengthEncode);
    for (int code = 32; code <= 126; ++code) {
        auto glyph = std::make_unique<CFrame>();
        glyph->Create(kGlyphWidth, kGlyphHeight, 32);
        for (int y = 0; y < kGlyphHeight; ++y) {
            for (int x = 0; x < kGlyphWidth; ++x) {
                uint8_t* p = glyph->PixelAddress(x, y);
                p[0] = blue;
                p[1] = green;
                p[2] = red;
                p[3] = static_cast<uint8_t>(alpha(code, x, y));
            }
        }
        chain.ApplyAll(*glyph);
        font->AddFrame(std::move(glyph), false, false);
    }
    return font;
}

// Vertical strokes: opaque in their core, translucent at their edges, clear around them.
inline std::unique_ptr<CFont> MakeFont() {
    return MakeGlyphFont(255, 200, 120, [](int code, int x, int y) {
        const float d = std::fabs(static_cast<float>(x) - 3.0f + 0.4f * std::sin(static_cast<float>(code + y)));
        return code == 32 ? 0 : static_cast<int>(std::fmin(255.0f, std::fmax(0.0f, (2.0f - d) * 255.0f)));
    });
}

}  // namespace bench
