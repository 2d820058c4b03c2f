// CMessageDisplay: the centre-screen box of up to ten centred, word-wrapped lines in three fonts,
// shown for a time, optionally blinking, fading out in its last half second; and the hook through
// which play code reaches the game's one display.
#pragma once

#include <cstdint>

#include "engine/blit/pixel/Rect.h"
#include "engine/core/String.h"

class CFont;
class CFrameInterface;

class CMessageDisplay {
public:
    static constexpr int kMaxLines = 10;
    static constexpr float kBlinkCycle = 1.5f;

    // Shows the creation text in font 1 for 4 seconds.
    CMessageDisplay(CFont* font0, CFont* font1, CFont* font2, int x, int y, int width, int height);

    // Replaces the contents; 0 seconds keeps the lines until they are replaced or cleared.
    void Show(const char* text, int fontIndex, float seconds, bool blink);
    // Appends the text's lines below the others; the time left stays.
    void AddText(const char* text, int fontIndex);
    void ExtendTime(float seconds);
    void Clear();
    void Update(float seconds);
    void Draw(CFrameInterface* surface);

    int GetLineCount() const { return lineCount; }
    const CString& GetLine(int i) const { return lines[i]; }
    CFont* GetLineFont(int i) const { return lineFonts[i]; }
    float GetTimeLeft() const { return timeLeft; }
    int GetTextHeight() const { return textHeight; }
    bool IsBlinking() const { return blinking; }
    float GetBlinkPhase() const { return blinkPhase; }
    const CRect& GetBox() const { return box; }
    // The strength the next draw uses (advancing the blink phase as a draw does); 0 draws nothing.
    float StepDrawAlpha();

private:
    CFont* FontFor(int index) const;

    CRect box;
    CString lines[kMaxLines];
    CFont* lineFonts[kMaxLines] = {};
    int lineCount = 0;
    CFont* fonts[3] = {};
    float timeLeft = 0.0f;
    int textHeight = 0;
    bool blinking = false;
    float blinkPhase = 0.0f;
};

// The game's display, as the shell registered it; null before.
CMessageDisplay* GetMessageDisplay();
void SetMessageDisplay(CMessageDisplay* display);
