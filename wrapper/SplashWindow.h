// The splash window: the picture, its border and the progress bar drawn on a 32-bit windowed
// display in an always-on-top popup centred on the desktop, and the progress callback that repaints
// it and pumps its messages.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Desktop.h"
#include "platform/Display.h"
#include "platform/Window.h"

struct CWrapperSettings;
class CZipLiteArchive;

// The splash window's class, as window managers and desktop tools see it.
inline constexpr const char* kSplashWindowClass = "Parcelo";

// The popup and its display; both go when the object does.
class CSplashWindow {
public:
    // The window sized for the settings' picture, border and bar, painted and centred on the desktop
    // it opens on. Null when no window or display can be had (a window larger than the display
    // allows among them).
    static std::unique_ptr<CSplashWindow> Create(const CWrapperSettings& settings);
    ~CSplashWindow();
    CSplashWindow(const CSplashWindow&) = delete;
    CSplashWindow& operator=(const CSplashWindow&) = delete;

    // Draws the splash into the window and shows it.
    void Paint(const CWrapperSettings& settings);
    // Whether the window shows the splash as the settings have it now (the bar's filled part).
    bool IsCurrent(const CWrapperSettings& settings) const;

private:
    CSplashWindow() = default;
    std::unique_ptr<platform::Display> display;
    int paintedFill = -2;  // the bar's filled pixels when last painted; -1 without a bar
};

// Pixels of border around the picture: 0 none, 1 thin, 3 thick.
int GetSplashBorderWidth(int32_t borderStyle);
// The window's size (picture, border, bar) centred on the desktop, halves truncated toward zero.
platform::WindowPlacement ComputeSplashPlacement(const CWrapperSettings& settings, platform::DesktopSize desktop);
// The pixels of the bar's filled part; -1 without a bar.
int GetSplashBarFill(const CWrapperSettings& settings);
// Draws the splash into rows of 0x00RRGGBB pixels of the window's size.
void DrawSplash(const CWrapperSettings& settings, uint32_t* pixels, int pitchPixels, int width, int height);

// "splash.jpg", else "splash.bmp"; the splash size becomes the picture's (480 x 360 without one).
void LoadSplashPicture(CWrapperSettings& settings, CZipLiteArchive& archive);
// Creates, places and shows the window (nothing when very silent).
void ShowSplashWindow(CWrapperSettings& settings);
// Destroys the window; the splash wait then ends.
void CloseSplashWindow(CWrapperSettings& settings);

// Shares the bar between the pass that checks every entry before the copy and the copy, by the bytes
// each reads: the pass fills the bar's first part, the copy the rest.
void ShareSplashBar(CWrapperSettings& settings, uint64_t checkedBytes, uint64_t copiedBytes);
// The progress callback and message pump: remaining is the share of the copy still to come. Returns 0,
// or 1 once a termination request has come (the copy then stops).
int PumpSplashProgress(float remaining);
// The same for the check pass: remaining is the share of the pass still to come.
int PumpSplashCheckProgress(float remaining);
// Keeps the splash up until its time has passed (and the copy is done), pumping every 10 ms and
// painting only when the window was uncovered or the bar has moved, at most every half second (each
// painting shows the whole window); ends at once when very silent, and early when the window is closed.
void WaitOutSplash(CWrapperSettings& settings);
