// The centre-screen message display.
#include "engine/ui/MessageDisplay.h"

#include "engine/blit/BlitType.h"
#include "engine/blit/PaletteBlendBlit.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/core/LocalizedString.h"
#include "engine/graphics/Font.h"

namespace {

const CLocalizedString kStartupText("Dor-U-Dedozu BIOS v4.31", "Dor-U-Dedozu startup message");

CMessageDisplay* g_display = nullptr;

// Only these four ASCII characters count as space; any other character, including other Unicode
// blanks, is kept as text.
bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The view without blanks, tabs, CR and LF at either end.
CTextView Trimmed(CTextView view) {
    uint32_t start = 0;
    uint32_t end = view.length;
    while (start < end && IsSpace(view[start])) {
        ++start;
    }
    while (end > start && IsSpace(view[end - 1])) {
        --end;
    }
    return view.Sub(start, end - start);
}

// Draw raises both shared blit types to the fade strength before drawing the lines and puts them
// back to 1 afterwards, so drawing outside the display is not left faded.
void SetFadeAlphas(float alpha) {
    GetBlitTypes().transparentMask->SetAlpha(alpha);
    GetBlitTypes().blendBlackBias->SetAlpha(alpha);
}

}  // namespace

CMessageDisplay* GetMessageDisplay() { return g_display; }

void SetMessageDisplay(CMessageDisplay* display) { g_display = display; }

CMessageDisplay::CMessageDisplay(CFont* font0, CFont* font1, CFont* font2, int x, int y, int width, int height)
    : box{x, y, x + width, y + height}, fonts{font0, font1, font2} {
    // AddText leaves the time alone, so the startup line's 4 seconds is set here directly.
    AddText(kStartupText, 1);
    timeLeft = 4.0f;
}

// Indexes 0 and 2 pick their own fonts; every other index, negative or too large included, falls
// back to font 1.
CFont* CMessageDisplay::FontFor(int index) const {
    if (index == 0) {
        return fonts[0];
    }
    return index == 2 ? fonts[2] : fonts[1];
}

// The blink phase restarts for each new message, so its first 0.75 seconds of phase show at full
// strength.
void CMessageDisplay::Show(const char* text, int fontIndex, float seconds, bool blink) {
    blinking = blink;
    blinkPhase = 0.0f;
    Clear();
    AddText(text, fontIndex);
    timeLeft = seconds;
}

void CMessageDisplay::AddText(const char* text, int fontIndex) {
    CFont* font = FontFor(fontIndex);
    if (text == nullptr || font == nullptr) {
        return;
    }
    // The copy owns the characters that the trimmed view and its sub-views point into for the
    // whole loop.
    const CString copy(text);
    const CTextView all = Trimmed(CTextView::Of(copy));
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    const int glyphHeight = font->GetGlyphBoxHeight();
    uint32_t position = 0;
    // Each pass skips blanks, asks the font how many characters fit the box width, and stores that
    // piece trimmed as one line.
    while (position < all.length) {
        while (position < all.length && IsSpace(all[position])) {
            ++position;
        }
        if (position >= all.length) {
            break;
        }
        const CTextView rest = all.Sub(position, all.length - position);
        // Forced: a word wider than the box still gives a line, so the loop always advances.
        const int taken = font->FindLineBreak(rest, width, nullptr, true);
        // Lines past ten, or past the box height, are measured but dropped while the text is still
        // consumed; with height 40 and glyph height 16, two lines fit (16 + 16 ≤ 40) and a third
        // does not (48 > 40).
        if (lineCount < kMaxLines && height >= glyphHeight + textHeight) {
            lines[lineCount] = Trimmed(rest.Sub(0, static_cast<uint32_t>(taken))).ToString();
            lineFonts[lineCount] = font;
            ++lineCount;
            textHeight += glyphHeight;
        }
        // Moves on by at least one character, so a zero answer from the font cannot stall the
        // loop.
        position += static_cast<uint32_t>(taken > 0 ? taken : 1);
    }
}

// Only lengthens the time; note that a display held with 0 seconds begins counting down once given
// any positive value.
void CMessageDisplay::ExtendTime(float seconds) {
    if (seconds > timeLeft) {
        timeLeft = seconds;
    }
}

void CMessageDisplay::Clear() {
    for (int i = 0; i < lineCount; ++i) {
        lines[i] = CString();
        lineFonts[i] = nullptr;
    }
    lineCount = 0;
    textHeight = 0;
}

void CMessageDisplay::Update(float seconds) {
    // A time of 0 means the lines are held, so Update leaves them until they are replaced or
    // cleared.
    if (!(timeLeft > 0.0f)) {
        return;
    }
    timeLeft -= seconds;
    // Cleared on reaching 0 too: a time that counts down to exactly 0 would otherwise never end.
    if (timeLeft <= 0.0f) {
        Clear();
        timeLeft = 0.0f;
    }
}

float CMessageDisplay::StepDrawAlpha() {
    // In the last half second the strength follows the time: 0.25 s left gives 0.5; a held display
    // (0 s) draws at 1.
    float alpha = timeLeft > 0.0f && timeLeft <= 0.5f ? timeLeft * 2.0f : 1.0f;
    if (blinking) {
        // The phase steps by a fixed 1/60 for each call, so blink speed follows the draw rate, not
        // the elapsed seconds.
        blinkPhase += 1.0f / 60.0f;
        if (blinkPhase > kBlinkCycle) {
            blinkPhase -= kBlinkCycle;
        }
        // Within each 1.5 cycle, phase up to 0.75 keeps the fade strength, 0.75 to 1.0 ramps from
        // 1 to 0 (0.875 gives 0.5), and above 1.0 hides the text until the phase wraps.
        if (blinkPhase > 0.75f) {
            alpha = blinkPhase > 1.0f ? 0.0f : (0.25f - (blinkPhase - 0.75f)) * 4.0f;
        }
    }
    return alpha;
}

void CMessageDisplay::Draw(CFrameInterface* surface) {
    const float alpha = StepDrawAlpha();
    if (!(alpha > 0.0f) || surface == nullptr) {
        return;
    }
    SetFadeAlphas(alpha);
    const int boxHeight = box.bottom - box.top;
    // Arithmetic halving: a block taller than the box rounds toward the top.
    int y = box.top + ((boxHeight - textHeight) >> 1);
    const int x = box.left + (box.right - box.left) / 2;
    for (int i = 0; i < lineCount; ++i) {
        lineFonts[i]->DrawString(surface, x, y, lines[i], Justify::Center);
        // Each line steps down by its own font's glyph height, the same amounts AddText summed
        // into textHeight.
        y += lineFonts[i]->GetGlyphBoxHeight();
    }
    SetFadeAlphas(1.0f);
}
