// The font the toolkit benchmarks draw with: glyphs 32 to 126 as opaque white boxes 6 wide and 15
// high, as the toolkit tests use.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/Color.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"

namespace bench {

inline std::unique_ptr<CFont> MakeBoxFont() {
    auto font = std::make_unique<CFont>();
    font->SetStoredLineHeight(15);
    font->SetCodeRange(32, 126);
    for (uint32_t code = 32; code <= 126; ++code) {
        auto glyph = std::make_unique<CFrame>();
        glyph->Create(6, 15, 32);
        glyph->Fill(CColor(255, 255, 255, 255));
        font->AddFrame(std::move(glyph), false, false);
    }
    return font;
}

}  // namespace bench
