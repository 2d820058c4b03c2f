// The screen frame: the frame that stands for the display. Display mode and surfaces, locking the
// back surface around drawing, presenting, screen fades, palette transitions, brightness and the
// hold that lets the desktop draw during blocking requests.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/graphics/Frame.h"
#include "platform/Display.h"

class CScreenFrame : public CFrame {
    CAROMBLE_OBJECT_CLASS(CScreenFrame)

public:
    static constexpr uint32_t kMaxModes = 10;

    struct Mode {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t bitDepth = 0;
    };

    enum FadeState : uint32_t { kFadingIn = 0, kFadingOut = 1, kFadeIdle = 2 };

    CScreenFrame();
    ~CScreenFrame() override;

    // Drawing operations. Outside a Lock .. Unlock bracket each one locks and unlocks around itself.
    // On a 16-bit screen a blit through the default blit type (or none) goes through the screen
    // brightness type that shows the current fade level and brightness.
    bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) override;
    // Fills through the display's colour fill, clipped to the frame.
    void ClearRect(const CRect& rect) override;
    void Clear() override;
    void Fill(const CColor& color) override;
    void FillRect(const CRect& rect, const CColor& color) override;
    void DrawLine(int x1, int y1, int x2, int y2, const CColor& color) override;
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) override;
    bool GetPixelColor(int x, int y, CColor* color) override;
    uint32_t GetPixelValue(int x, int y) override;
    void SetPixelColor(int x, int y, const CColor& color) override;
    void RemapRect(const CRect& rect, const uint8_t* table) override;
    virtual void DrawRectOutline(const CRect& rect, const CColor& color);
    virtual void DrawBevel(const CRect& rect, const CColor& topLeft, const CColor& bottomRight);

    // Chooses and sets the mode nearest to width x height (both become the chosen size, 0 on
    // failure) and builds the surfaces. In a window the depth is the desktop's; a requested depth
    // the desktop cannot show ends the process with the "BAD SCREEN MODE" box.
    [[nodiscard]] bool SetVideoMode(uint32_t& width, uint32_t& height, int bitDepth, int requestedBitDepth);
    // Makes the back surface's memory the frame's pixels, restoring lost surfaces (up to 100
    // tries; the frame stays without pixels when all fail). Nothing when it has pixels already.
    void Lock();
    // Ends a Lock; Ok when nothing was locked.
    platform::DisplayResult Unlock();
    // Full screen: flips the chain (false while locked or held, or when the flip fails).
    // Windowed: copies the back surface to the window (true once surfaces exist).
    bool Present();
    // Clears and presents every buffer of the chain.
    void ClearBackBuffers();
    // Entries 0 and 255 become black and white; the brightness lifts the display's entries only.
    void SetPalette(const CPalette& palette);
    // Negative factors become 0; re-applies the frame's palette.
    void SetBrightness(float factor);
    void StartFadeIn(float seconds);
    void StartFadeOut(float seconds);
    // Advances the running fade; after more than 5 s at black a fade-in of 1 s starts by itself.
    void UpdateFade(float seconds);
    // Moves the palette to the target over the time (full screen only; at once in a window),
    // redrawing and presenting the image on screens deeper than 8 bits; then sets the target and
    // presents the image four times. The image goes through the given rectangles and type when
    // all three are given, else whole at (0, 0).
    void PaletteTransition(CFrameInterface* image, const CRect* sourceRect, const CRect* destRect, CBlitType* type,
                           const CPalette& target, uint32_t milliseconds);
    void TransitionToBlack(CFrameInterface* image, const CRect* sourceRect, const CRect* destRect, CBlitType* type,
                           uint32_t milliseconds);
    // The hold: presenting and locking stop until LeaveGDIMode. In full screen the desktop is
    // shown; when that fails the screen turns windowed at the desktop's depth for good.
    void EnterGDIMode();
    void LeaveGDIMode();
    // Clears and presents the chain when the main screen has surfaces, then releases the
    // palette, the surfaces and the display.
    void ReleaseSurfaces();

    // The mode table: sorted, without repeats. PickMode takes the exact size (true) or the first
    // mode at least as large, whose size replaces the wanted one (false); 0 x 0 when none is.
    bool PickMode(uint32_t& width, uint32_t& height) const;
    void RemoveDuplicateModes();
    uint32_t GetModeCount() const { return modeCount; }
    const Mode& GetMode(uint32_t index) const { return modes[index < kMaxModes ? index : 0]; }

    uint32_t GetBufferCount() const { return bufferCount; }
    uint32_t GetBackBufferCount() const { return backBufferCount; }
    bool IsInVideoMemory() const { return inVideoMemory; }
    // 16-bit pixels are 5-6-5 (true) or 5-5-5; the display reads them the same way.
    bool Is565() const { return is565; }
    void Set565(bool on);
    float GetBrightness() const { return brightness; }
    uint32_t GetFadeState() const { return fadeState; }
    float GetFadeLevel() const { return fadeLevel; }
    float GetFadeDuration() const { return fadeDuration; }
    float GetFadeTimeLeft() const { return fadeTimeLeft; }
    float GetDarkTime() const { return darkTime; }
    // The bit depth the game chose at start-up, 0 until it has chosen; GetScreenBitDepth reports
    // it for the main screen.
    int32_t GetChosenBitDepth() const { return chosenBitDepth; }
    void SetChosenBitDepth(int32_t bits) { chosenBitDepth = bits; }
    // Locked or held.
    bool IsLockState() const;
    bool IsHeld() const;

    // The blit type a blit onto this screen draws with instead of the given one.
    CBlitType* ChooseBlitType(CBlitType* type);

private:
    // Ends a real lock: unlocks the back surface and forgets its memory.
    void EndLock();
    // Runs op on the frame, locking around it when the screen is neither locked nor held.
    template <typename Op>
    auto WithLock(Op op);
    void ColorFill(const CRect& rect, uint32_t value);
    uint32_t FillValue(const CColor& color) const;
    bool FailVideoMode(uint32_t& width, uint32_t& height);
    // The steps of SetVideoMode.
    bool OpenDisplay();
    // The mode table of the depth, sorted and without repeats.
    void ListModes(int bitDepth);
    // Full screen: the flip chain with two back buffers, else one. Windowed: the picture alone.
    bool CreateSurfaceChain();
    void SetGreyRamp();
    // The back surface's row length in bytes, read under a lock.
    bool ProbePitch(int& pitchBytes);
    // The frame takes the mode's size and depth, the 16-bit layout and the surface's rows.
    void AdoptSurfaceFormat(const platform::DisplayMode& mode, int pitchBytes);
    bool HasSurfaces() const;

    uint32_t bufferCount = 0;
    uint32_t backBufferCount = 0;
    uint32_t modeCount = 0;
    bool inVideoMemory = false;
    std::array<Mode, kMaxModes> modes{};
    bool is565 = true;
    float brightness = 1.0f;
    uint32_t fadeState = kFadeIdle;
    float fadeLevel = 1.0f;
    float fadeDuration = 0.0f;
    float fadeTimeLeft = 0.0f;
    float darkTime = 0.0f;
    int32_t chosenBitDepth = 0;
    // The display and what is kept beside it. The lock state of the screen is "locked or held";
    // the two are kept apart so that the hold never leaves the back surface locked and a windowed
    // present can copy while it is in force.
    std::unique_ptr<platform::Display> display;
    bool locked = false;
    bool held = false;
    CPalette black;
    CPalette transitionStart;
    CPalette transitionWork;
};

// The screen the application presents: set once it exists, cleared once it is gone; null without
// an application.
CScreenFrame* GetMainScreen();
void SetMainScreen(CScreenFrame* screen);

// The bit depth chosen at start-up for the main screen, or 8 (a palette display) without one. It
// chooses the per-depth image caches and the palette blend tables.
int GetScreenBitDepth();

// Fades and palette transitions show one step per refresh of a 60 Hz display. Waits until the
// refresh after the one of the previous call, then sets next to the one after; a next of 0 starts
// the schedule without waiting. A late step starts the schedule again instead of hurrying.
void WaitForDisplayRefresh(uint64_t& next);

// Readies the game window for windowed play (caption, client size of the screen). The window
// belongs to the application, which sets the hook; the hold calls it when full screen fails.
using WindowedModeHook = void (*)();
void SetWindowedModeHook(WindowedModeHook hook);

// Whether the screen is full screen: true from start until the hold has to turn it windowed.
bool IsScreenFullScreen();
// Tests choose full screen or windowed play directly.
void SetScreenFullScreenForTesting(bool fullScreen);

// Locks the screen for the life of the holder, unless it was locked already; unlocks only what it
// locked.
class CScreenLock {
public:
    explicit CScreenLock(CScreenFrame& screen);
    ~CScreenLock();
    CScreenLock(const CScreenLock&) = delete;
    CScreenLock& operator=(const CScreenLock&) = delete;

    // The screen's pixels are present (the lock succeeded or was in force already).
    bool HasPixels() const { return screen_.GetPixels() != nullptr; }

private:
    CScreenFrame& screen_;
    bool locked_ = false;
};
