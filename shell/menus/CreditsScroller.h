// The credits text: lines read once from a file and scrolled up by the clock, fading in near the
// bottom and out near the top, with a colon splitting a line about the centre and "_" and "+"
// underlining a heading in red or green.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/blit/pixel/Rect.h"

class CFont;
class CFrameInterface;

class CCreditsScroller {
public:
    // Each kept line holds at most 255 characters and its terminator.
    static constexpr int kLineSize = 256;
    static constexpr int kMaxLines = 999;
    static constexpr int kSlots = kMaxLines + 1;

    // Reads the file through the engine's file rules; a file that does not open keeps no line.
    CCreditsScroller(const char* fileName, CFont* font);
    ~CCreditsScroller();
    CCreditsScroller(const CCreditsScroller&) = delete;
    CCreditsScroller& operator=(const CCreditsScroller&) = delete;

    // Draws the lines scrolled to now into the area of the surface, which is clipped to it.
    void Draw(CFrameInterface* surface, const CRect& area);

    int GetLineCount() const { return lineCount; }
    const char* GetLine(int index) const { return &text[static_cast<size_t>(index) * kLineSize]; }
    int GetLineHeight() const { return lineHeight; }
    float GetSpeed() const { return speed; }
    uint32_t GetStartTime() const { return startTime; }

private:
    char* Slot(int index) { return &text[static_cast<size_t>(index) * kLineSize]; }
    void Read(const char* fileName);
    void DrawLine(CFrameInterface* surface, int index, int x, int y, float alpha) const;

    std::unique_ptr<char[]> text;
    CFont* font;
    uint32_t startTime = 0;
    float speed = 0.0f;
    int lineHeight = 0;
    int lineCount = 0;
};
