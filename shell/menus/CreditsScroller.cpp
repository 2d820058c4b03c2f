// The credits text: reading the kept lines, and drawing them scrolled by the clock.
#include "shell/menus/CreditsScroller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/core/FileStream.h"
#include "engine/core/SystemHelpers.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"

namespace {

// Two line heights a second.
constexpr float kSpeedPerLineHeight = 0.002f;
// Space between lines beyond the font's own line height.
constexpr int kLineGap = 4;
// The underlines' shade of red or green.
constexpr int kUnderlineLevel = 156;

// Puts the blit type's alpha back on every way out of a draw.
class CScopedAlpha {
public:
    explicit CScopedAlpha(CBlitType* type) : blit(type), saved(type->GetAlpha()) {}
    CScopedAlpha(const CScopedAlpha&) = delete;
    CScopedAlpha& operator=(const CScopedAlpha&) = delete;
    ~CScopedAlpha() { blit->SetAlpha(saved); }

private:
    CBlitType* blit;
    float saved;
};

// Lines fade in over the bottom eighth of the height (the last 5 pixels stay clear) and out over
// the top eighth.
float LineAlpha(int y, int height) {
    const float eighth = static_cast<float>(height) * 0.125f;
    if (eighth <= 0.0f) {
        return 1.0f;
    }
    if (y < height / 8) {
        return std::clamp(static_cast<float>(y) / eighth, 0.0f, 1.0f);
    }
    if (y > height * 7 / 8 - 5) {
        return std::clamp(1.0f - (static_cast<float>(y) - static_cast<float>(height) * 0.875f + 5.0f) / eighth, 0.0f,
                          1.0f);
    }
    return 1.0f;
}

}  // namespace

CCreditsScroller::CCreditsScroller(const char* fileName, CFont* lineFont)
    : text(std::make_unique<char[]>(static_cast<size_t>(kSlots) * kLineSize)), font(lineFont) {
    lineHeight = (font != nullptr ? font->GetLineHeight() : 0) + kLineGap;
    speed = static_cast<float>(lineHeight) * kSpeedPerLineHeight;
    startTime = GetTickCount32();
    Read(fileName);
}

CCreditsScroller::~CCreditsScroller() = default;

void CCreditsScroller::Read(const char* fileName) {
    CFileStream stream;
    if (fileName == nullptr || !stream.Open(fileName, kOpenRead)) {
        return;
    }
    // A line counts only once it was read; a comment ("/" first) is overwritten by the next line.
    while (lineCount < kMaxLines && stream.ReadLine(Slot(lineCount), kLineSize)) {
        if (Slot(lineCount)[0] != '/') {
            ++lineCount;
        }
    }
    // A failed read may have left part of a line in the next slot.
    for (int i = lineCount; i < kSlots; ++i) {
        Slot(i)[0] = 0;
    }
    stream.Close();
}

void CCreditsScroller::Draw(CFrameInterface* surface, const CRect& area) {
    if (surface == nullptr || font == nullptr || lineHeight <= 0) {
        return;
    }
    const uint32_t now = GetTickCount32();
    const int width = area.Width();
    const int height = area.Height();
    const auto scrolled = static_cast<int>(std::lround(static_cast<float>(now - startTime) * speed));
    const int visible = height / lineHeight;
    const int first = std::max(0, scrolled / lineHeight - visible - 1);
    const int end = first + visible + 2;
    CBlitType* mask = GetBlitTypes().transparentMask;
    {
        CScopedAlpha keep(mask);
        // Only kept lines are drawn: the window of lines reaches past the last one near a pass's end.
        const int last = std::min(end, lineCount);
        for (int i = first; i < last; ++i) {
            const int y = height - scrolled + i * lineHeight;
            const float alpha = LineAlpha(y, height);
            mask->SetAlpha(alpha);
            DrawLine(surface, i, area.left + width / 2, area.top + y, alpha);
        }
    }
    // The last line has long left the top: start over from the first.
    if (lineCount + 2 * visible < end) {
        startTime = now;
    }
}

void CCreditsScroller::DrawLine(CFrameInterface* surface, int index, int x, int y, float alpha) const {
    const char* line = GetLine(index);
    const char* colon = std::strrchr(line, ':');
    if (colon != nullptr && colon != line) {
        char before[kLineSize];
        const size_t length = static_cast<size_t>(colon - line);
        std::memcpy(before, line, length);
        before[length] = 0;
        font->DrawText(surface, x, y, before, Justify::Right);
        font->DrawText(surface, x, y, colon + 1, Justify::Left);
        return;
    }
    if (line[0] != '_' && line[0] != '+') {
        font->DrawText(surface, x, y, line, Justify::Center);
        return;
    }
    const char* heading = line + 1;
    font->DrawText(surface, x, y, heading, Justify::Center);
    const int w = font->GetTextWidth(heading);
    const int under = y + font->GetLineHeight() + 1;
    const bool red = line[0] == '_';
    // Palette pictures take no translucent fill: the shade itself darkens with the fade.
    CColor colour;
    if (surface->GetBitsPerPixel() == 8) {
        const auto level = static_cast<int>(std::lround(alpha * kUnderlineLevel));
        colour.Set(red ? level : 0, red ? 0 : level, 0, 255);
    } else {
        colour.Set(red ? kUnderlineLevel : 0, red ? 0 : kUnderlineLevel, 0, static_cast<int>(std::lround(alpha * 255)));
    }
    surface->FillBox(x - w / 2, under, x + w / 2 + 1, under + 1, colour);
}
