// The timed message banner.
#include "engine/ui/MessageBanner.h"

#include "engine/blit/BlitType.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"

namespace {
constexpr int kLineGap = 2;
constexpr int kBoxMargin = 5;
}  // namespace

// The box fill defaults to black at alpha 128; Draw scales that alpha down while the banner fades.
CMessageBanner::CMessageBanner() : boxColor(0, 0, 0, 128) {}

CMessageBanner::~CMessageBanner() { text = CString(); }

void CMessageBanner::Show(const char* newText, float seconds, int y) {
    // Only exactly -1 selects the default 4 seconds; any other value, 0 included, is used as
    // given, and 0 leaves Draw showing nothing.
    timeLeft = seconds == -1.0f ? 4.0f : seconds;
    // Without a font the text is stored unwrapped and the box keeps whatever it held before.
    if (font == nullptr) {
        text = newText;
        return;
    }
    const int areaWidth = area.right - area.left;
    text = font->WrapText(newText, areaWidth);
    const int h = font->GetTextHeight(text.GetText(), kLineGap);
    const int w = font->GetMultiLineTextWidth(text.GetText());
    // y counts from the area's top: for an area from 100 to 300, y becomes 100, so the box top is
    // 200 - h/2 and the text centre sits at 200.
    if (y == -1) {
        y = (area.bottom - area.top) / 2;
    }
    box.top = area.top + y - h / 2;
    // For an area width of 400 and text width 100, the box starts 150 pixels in from the area's
    // left.
    box.left = area.left + (areaWidth - w) / 2;
    box.right = box.left + w;
    box.bottom = box.top + h;
}

void CMessageBanner::Update(float seconds) {
    timeLeft -= seconds;
    // Expiry drops the text and pins the time at 0, so a later Draw returns early.
    if (timeLeft < 0.0f) {
        text = CString();
        timeLeft = 0.0f;
    }
}

void CMessageBanner::Draw(CFrameInterface* surface) {
    if (font == nullptr || !(timeLeft > 0.0f) || surface == nullptr) {
        return;
    }
    // An empty area is taken from the surface bounds, but only a later Show lays out against it.
    if (area.right == area.left) {
        surface->GetBounds(&area);
    }
    float f = 1.0f;
    CBlitType* type = font->GetBlitType();
    // During the last half second both glyphs and box fade together: at 0.25 s left, f is 0.5 and
    // the box alpha falls from 128 to 64.
    if (timeLeft < 0.5f) {
        f = timeLeft / 0.5f;
        if (type != nullptr) {
            type->SetAlpha(f);
        }
    }
    const CColor fill(boxColor.GetRed(), boxColor.GetGreen(), boxColor.GetBlue(),
                      static_cast<int>(static_cast<float>(boxColor.GetAlpha()) * f));
    surface->FillBox(box.left - kBoxMargin, box.top - kBoxMargin, box.right + kBoxMargin, box.bottom + kBoxMargin,
                     fill);
    (void)font->DrawMultiLineText(surface, box.left + (box.right - box.left) / 2, box.top, text.GetText(), kLineGap,
                                  Justify::Center);
    // The font's blit type goes back to full alpha so later text drawn with that font is not left
    // faded.
    if (type != nullptr) {
        type->SetAlpha(1.0f);
    }
}
