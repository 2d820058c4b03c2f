// A font for the text benchmarks: glyphs 32 to 126 as vertical strokes with soft edges, converted
// to 16 bits and run-length encoded as the font list loads them for a 16-bit screen.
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

inline std::unique_ptr<CFont> MakeFont() {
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
                const float d = std::fabs(static_cast<float>(x) - 3.0f + 0.4f * std::sin(static_cast<float>(code + y)));
                // A stroke: opaque in its core, translucent at its edges, clear around it.
                const int alpha =
                    code == 32 ? 0 : static_cast<int>(std::fmin(255.0f, std::fmax(0.0f, (2.0f - d) * 255.0f)));
                uint8_t* p = glyph->PixelAddress(x, y);
                p[0] = 255;
                p[1] = 200;
                p[2] = 120;
                p[3] = static_cast<uint8_t>(alpha);
            }
        }
        chain.ApplyAll(*glyph);
        font->AddFrame(std::move(glyph), false, false);
    }
    return font;
}

}  // namespace bench
