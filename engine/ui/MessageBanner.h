// CMessageBanner: one timed, word-wrapped text in a translucent black box, centred in an area,
// fading out during its last half second.
#pragma once

#include "engine/blit/pixel/Rect.h"
#include "engine/core/String.h"
#include "engine/graphics/Color.h"

class CFont;
class CFrameInterface;

class CMessageBanner {
public:
    CMessageBanner();
    ~CMessageBanner();
    CMessageBanner(const CMessageBanner&) = delete;
    CMessageBanner& operator=(const CMessageBanner&) = delete;

    void SetFont(CFont* newFont) { font = newFont; }
    void SetArea(const CRect& newArea) { area = newArea; }
    // seconds -1 shows for 4 s; y is the text centre's offset from the area's top, -1 the middle.
    void Show(const char* text, float seconds, int y);
    void Update(float seconds);
    void Draw(CFrameInterface* surface);

    const CString& GetText() const { return text; }
    float GetTimeLeft() const { return timeLeft; }
    const CRect& GetBox() const { return box; }
    const CRect& GetArea() const { return area; }

private:
    CFont* font = nullptr;
    CString text;
    float timeLeft = 0.0f;
    CRect area;
    CRect box;
    CColor boxColor;
};
