// The splash window. Its picture sits inside the border, the bar below the picture; the border is
// drawn into the window's own pixels since the popup has no frame of its own.
#include "wrapper/SplashWindow.h"

#include <algorithm>

#include "engine/core/SystemHelpers.h"
#include "platform/Clock.h"
#include "platform/TerminationSignals.h"
#include "wrapper/SplashImages.h"
#include "wrapper/WrapperSettings.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kThinBorderColor = 0x000000;
constexpr uint32_t kThickBorderColor = 0xC0C0C0;
constexpr uint32_t kPumpSleepMilliseconds = 10;
constexpr uint32_t kFrameMilliseconds = 16;
// While only the clock moves the bar (the copy done), it is shown again at most this often: each
// showing presents the whole window, which costs as much as many waits without it.
constexpr uint32_t kTimeBarStepMilliseconds = 500;

// A settings colour (red in the low byte) as a pixel (red in the third byte).
uint32_t ColorToPixel(uint32_t color) { return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF); }

int BarHeight(const CWrapperSettings& settings) {
    return settings.showProgressBar ? std::clamp(settings.progressBarHeight, 0, kMaxProgressBarHeight) : 0;
}

void FillRect(uint32_t* pixels, int pitch, int left, int top, int right, int bottom, uint32_t value) {
    for (int y = top; y < bottom; ++y) {
        std::fill(pixels + static_cast<ptrdiff_t>(y) * pitch + left, pixels + static_cast<ptrdiff_t>(y) * pitch + right,
                  value);
    }
}

}  // namespace

std::unique_ptr<CSplashWindow> CSplashWindow::Create(const CWrapperSettings& settings) {
    if (!platform::CreatePopupWindow("", kSplashWindowClass)) {
        return nullptr;
    }
    // The desktop is asked only now that the video system runs (before, it answers a fallback size).
    const platform::WindowPlacement placement = ComputeSplashPlacement(settings, platform::GetDesktopSize());
    std::unique_ptr<CSplashWindow> window(new CSplashWindow());
    window->display = platform::Display::Create();
    if (window->display == nullptr || !window->display->SetMode({placement.width, placement.height, 32}, false) ||
        !window->display->CreateSurfaces(0)) {
        return nullptr;  // the destructor takes the popup down again
    }
    // The first picture makes the renderer, which may make the window anew at the origin: the window
    // is placed only once that has happened.
    window->Paint(settings);
    platform::PlaceWindow(placement);
    return window;
}

CSplashWindow::~CSplashWindow() {
    display.reset();
    platform::DestroyGameWindow();
}

void CSplashWindow::Paint(const CWrapperSettings& settings) {
    platform::LockedPixels locked;
    if (display->Lock(platform::SurfaceId::Primary, locked) != platform::DisplayResult::Ok) {
        return;
    }
    DrawSplash(settings, reinterpret_cast<uint32_t*>(locked.pixels), locked.pitch / 4, locked.width, locked.height);
    (void)display->Unlock(platform::SurfaceId::Primary);
    paintedFill = GetSplashBarFill(settings);
}

bool CSplashWindow::IsCurrent(const CWrapperSettings& settings) const {
    return paintedFill == GetSplashBarFill(settings);
}

int GetSplashBorderWidth(int32_t borderStyle) {
    switch (borderStyle) {
        case kBorderThin: return 1;
        case kBorderThick: return 3;
        default: return 0;
    }
}

platform::WindowPlacement ComputeSplashPlacement(const CWrapperSettings& settings, platform::DesktopSize desktop) {
    const int border = GetSplashBorderWidth(settings.borderStyle);
    platform::WindowPlacement placement;
    placement.width = settings.splashWidth + 2 * border;
    placement.height = settings.splashHeight + 2 * border + BarHeight(settings);
    placement.x = (desktop.width - placement.width) / 2;
    placement.y = (desktop.height - placement.height) / 2;
    return placement;
}

int GetSplashBarFill(const CWrapperSettings& settings) {
    if (BarHeight(settings) == 0) {
        return -1;
    }
    const float fraction =
        settings.progressBarType == kProgressTotal ? settings.shownFraction : settings.extractedFraction;
    const int width = settings.splashWidth;
    return std::clamp(static_cast<int>(static_cast<float>(width) * std::clamp(fraction, 0.0f, 1.0f)), 0, width);
}

void DrawSplash(const CWrapperSettings& settings, uint32_t* pixels, int pitch, int width, int height) {
    const int border = GetSplashBorderWidth(settings.borderStyle);
    const int pictureWidth = settings.splashWidth;
    const int pictureHeight = settings.splashHeight;
    if (width < pictureWidth + 2 * border || height < pictureHeight + 2 * border + BarHeight(settings)) {
        return;
    }
    FillRect(pixels, pitch, 0, 0, width, height,
             settings.borderStyle == kBorderThick ? kThickBorderColor : kThinBorderColor);
    const CSplashBitmap* bitmap = settings.splashBitmap.get();
    for (int y = 0; y < pictureHeight; ++y) {
        uint32_t* row = pixels + static_cast<ptrdiff_t>(y + border) * pitch + border;
        if (bitmap != nullptr) {
            std::copy_n(bitmap->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pictureWidth),
                        pictureWidth, row);
        } else {
            std::fill_n(row, pictureWidth, kWhite);
        }
    }
    const int barHeight = BarHeight(settings);
    const int filled = GetSplashBarFill(settings);
    if (barHeight == 0 || filled < 0) {
        return;
    }
    const int top = border + pictureHeight;
    FillRect(pixels, pitch, border, top, border + filled, top + barHeight, ColorToPixel(settings.foregroundColor));
    FillRect(pixels, pitch, border + filled, top, border + pictureWidth, top + barHeight,
             ColorToPixel(settings.backgroundColor));
}

void LoadSplashPicture(CWrapperSettings& settings, CZipLiteArchive& archive) {
    settings.splashBitmap = LoadSplashJpeg(archive, "splash.jpg");
    if (settings.splashBitmap == nullptr) {
        settings.splashBitmap = LoadSplashBmp(archive, "splash.bmp");
    }
    if (settings.splashBitmap != nullptr) {
        settings.splashWidth = settings.splashBitmap->width;
        settings.splashHeight = settings.splashBitmap->height;
    }
}

void ShowSplashWindow(CWrapperSettings& settings) {
    if (settings.verySilent) {
        return;
    }
    settings.splashWindow = CSplashWindow::Create(settings);
    if (settings.splashWindow != nullptr) {
        settings.splashWindow->Paint(settings);
        settings.lastPaintTick = GetTickCount32();
        ++settings.paintCount;
    }
}

void CloseSplashWindow(CWrapperSettings& settings) {
    settings.splashWindow.reset();
    settings.running = false;
}

namespace {

// How a moved bar is paced: shown at most once in the time, or at once (the copy's last chunk).
struct BarPace {
    uint32_t milliseconds = 0;
    bool atOnce = false;
};

// Pumps the messages, moves the bar to the share done and shows it again when it has moved, as the
// pace has it; an uncovered window is shown again at once.
int PumpSplash(float done, BarPace pace) {
    CWrapperSettings& settings = WrapperSettings();
    if (settings.verySilent) {
        return platform::IsTerminationRequested() ? 1 : 0;
    }
    settings.extractedFraction = done;
    const uint32_t elapsed = GetTickCount32() - settings.startTick;
    settings.timeFraction =
        settings.splashTime == 0 ? 1.0f : static_cast<float>(elapsed) / static_cast<float>(settings.splashTime);
    settings.shownFraction = std::min(settings.timeFraction, settings.extractedFraction);
    bool uncovered = false;
    platform::Message message;
    while (platform::PeekMessage(message)) {
        if (message.type == platform::MessageType::Close || message.type == platform::MessageType::Quit) {
            CloseSplashWindow(settings);
        } else if (message.type == platform::MessageType::Paint) {
            uncovered = true;
        }
    }
    // A still splash is not drawn again: only a moved bar or an uncovered window is.
    const uint32_t now = GetTickCount32();
    if (settings.splashWindow != nullptr &&
        (uncovered || (!settings.splashWindow->IsCurrent(settings) &&
                       (pace.atOnce || now - settings.lastPaintTick >= pace.milliseconds)))) {
        settings.splashWindow->Paint(settings);
        settings.lastPaintTick = now;
        ++settings.paintCount;
    }
    // A termination signal ends the splash too, and the copy under way; the wrapper starts nothing.
    if (platform::IsTerminationRequested()) {
        CloseSplashWindow(settings);
        return 1;
    }
    return 0;
}

}  // namespace

void ShareSplashBar(CWrapperSettings& settings, uint64_t checkedBytes, uint64_t copiedBytes) {
    const uint64_t total = checkedBytes + copiedBytes;
    settings.checkShare =
        total == 0 ? 0.0f : static_cast<float>(static_cast<double>(checkedBytes) / static_cast<double>(total));
}

int PumpSplashProgress(float remaining) {
    // Showing a picture waits for the display's next frame: during the copy the bar is shown at most
    // once a frame, so the disk sets the pace. The last chunk is shown at once.
    const float share = WrapperSettings().checkShare;
    return PumpSplash(share + (1.0f - share) * (1.0f - remaining), {kFrameMilliseconds, remaining <= 0.0f});
}

int PumpSplashCheckProgress(float remaining) {
    return PumpSplash(WrapperSettings().checkShare * (1.0f - remaining), {kFrameMilliseconds, false});
}

void WaitOutSplash(CWrapperSettings& settings) {
    if (settings.verySilent) {
        return;
    }
    while (settings.running) {
        // The copy is done: only the clock moves the bar now, and it is shown in steps.
        PumpSplash(1.0f, {kTimeBarStepMilliseconds, false});
        if (settings.shownFraction >= 1.0f) {
            CloseSplashWindow(settings);
        } else if (settings.running) {
            platform::SleepMilliseconds(kPumpSleepMilliseconds);
        }
    }
}
