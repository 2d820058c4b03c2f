// The splash presenter: one still image centred on an otherwise cleared screen while the program
// is busy, faded in and out, kept up for a minimum time unless a key or a mouse button is pressed.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/blit/pixel/Rect.h"
#include "platform/MouseButton.h"

class CBlitType;
class CFrame;
class CFrameOverlayOptions;
class CScreenFrame;
class CStringPairArray;

// A frame and whether the holder deletes it.
class CFrameHolder {
public:
    CFrameHolder(CFrame* held, bool owner) : frame(held), owned(owner) {}
    ~CFrameHolder();
    CFrameHolder(const CFrameHolder&) = delete;
    CFrameHolder& operator=(const CFrameHolder&) = delete;

    CFrame* GetFrame() const { return frame; }
    bool OwnsFrame() const { return owned; }

private:
    CFrame* frame;
    bool owned;
};

// What the presenter needs of the layers above it: the user's keys and mouse buttons while it
// waits, and the program's count of drawn frames. The application sets it at start; without one a
// wait runs its full time and nothing is counted.
class CSplashHost {
public:
    virtual ~CSplashHost() = default;
    // Pumps messages and forgets every key pressed or typed so far.
    virtual void ClearKeys() = 0;
    // Takes a key pressed since the keys were last cleared or taken; 0 for none.
    virtual uint32_t TakePressedKey() = 0;
    virtual platform::MouseButtons GetMouseButtons() = 0;
    // The presenter drew the screen for one frame of the program.
    virtual void CountDraw() = 0;
};

void SetSplashHost(CSplashHost* host);
CSplashHost* GetSplashHost();

// Draws straight to the main screen (GetMainScreen), outside the frame driver, and blocks its caller
// while fading and waiting (pumping window messages meanwhile).
class CSplashPresenter {
public:
    CSplashPresenter();
    ~CSplashPresenter();
    CSplashPresenter(const CSplashPresenter&) = delete;
    CSplashPresenter& operator=(const CSplashPresenter&) = delete;

    // Hides the previous image and fades the new one in. With overlay options the texts are drawn
    // on the image, on a copy at the screen's depth unless the holder owns a frame of that depth.
    // A missing frame, or one without pixels, is dropped and nothing is shown.
    void Show(std::unique_ptr<CFrameHolder> image, CFrameOverlayOptions* overlays, const CStringPairArray* arguments);
    // The frame stays the caller's.
    void ShowFrame(CFrame* frame, CFrameOverlayOptions* overlays, const CStringPairArray* arguments);
    // Waits out the minimum time, fades out and lets the image go.
    void Hide();
    // Waits until the minimum time since the current image started has passed, or a key or a
    // newly pressed mouse button ends the wait; the start time then becomes now.
    void WaitMinimumTime();
    // Clears the screen and draws the image centred.
    void DrawCentered(CScreenFrame* screen);
    void ReleaseImage();

    float GetMinimumTime() const { return minimumTime; }
    void SetMinimumTime(float seconds) { minimumTime = seconds; }
    // Tick count when the current image started; 0 before anything was shown.
    uint32_t GetLastShowTime() const { return lastShowTime; }
    CFrame* GetImage() const { return image != nullptr ? image->GetFrame() : nullptr; }
    const CRect& GetSourceRect() const { return sourceRect; }
    const CRect& GetDestinationRect() const { return destinationRect; }

private:
    // Four times lock, draw centred, unlock and present, so every buffer of the chain holds the
    // image; counted as one draw of the application.
    void DrawFourTimes(CScreenFrame* screen);

    uint32_t lastShowTime = 0;
    float minimumTime = 3.0f;
    CRect sourceRect;
    CRect destinationRect;
    CBlitType* blitType = nullptr;
    std::unique_ptr<CFrameHolder> image;
};
