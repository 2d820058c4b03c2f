// The splash presenter: centred drawing, palette transitions for 8-bit images and screen fades for
// the others, and the minimum time that a key or a new mouse button press cuts short.
#include "engine/graphics/SplashPresenter.h"

#include <algorithm>

#include "engine/blit/BlitType.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/MessagePump.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameOverlayOptions.h"
#include "engine/graphics/ScreenFrame.h"
#include "platform/Clock.h"
#include "platform/TestSwitches.h"

namespace {

CSplashHost* g_host = nullptr;

// The pictures fade in and out in half a second; the test build's short splash cuts every wait.
float FadeSeconds() { return platform::AreSplashWaitsShortForTests() ? 0.0f : 0.5f; }
uint32_t TransitionMilliseconds() { return platform::AreSplashWaitsShortForTests() ? 0 : 500; }

// The presenter's draws count as the application's.
void CountDraw() {
    if (g_host != nullptr) {
        g_host->CountDraw();
    }
}

// The palette an image is shown in: its own, or for an 8-bit image without one the game palette
// whose indexes it holds (frames converted for an 8-bit screen keep no palette of their own).
const CPalette* ImagePalette(CFrame* frame) {
    if (frame->HasPaletteValue() && frame->GetPalette()->HasData()) {
        return frame->GetPalette();
    }
    if (frame->GetBitsPerPixel() == 8 && GetGamePalette().HasData()) {
        return &GetGamePalette();
    }
    return nullptr;
}

// frame at the depth, drawn whole at (0, 0) of a clone of it.
CFrame* CopyAtDepth(CFrame* frame, int bitsPerPixel) {
    CObject* clone = frame->Clone();
    auto* copy = clone != nullptr ? dynamic_cast<CFrame*>(clone) : nullptr;
    if (copy == nullptr) {
        delete clone;
        copy = new CFrame();
    }
    CRect bounds;
    frame->GetBounds(&bounds);
    copy->Create(frame->GetWidth(), frame->GetHeight(), bitsPerPixel);
    copy->Blit(frame, bounds, CRect(0, 0, frame->GetWidth(), frame->GetHeight()), &GetDefaultBlit());
    return copy;
}

}  // namespace

void SetSplashHost(CSplashHost* host) { g_host = host; }

CSplashHost* GetSplashHost() { return g_host; }

CFrameHolder::~CFrameHolder() {
    if (owned) {
        delete frame;
    }
}

CSplashPresenter::CSplashPresenter() = default;

CSplashPresenter::~CSplashPresenter() = default;

void CSplashPresenter::ReleaseImage() { image.reset(); }

void CSplashPresenter::ShowFrame(CFrame* frame, CFrameOverlayOptions* overlays, const CStringPairArray* arguments) {
    Show(std::make_unique<CFrameHolder>(frame, false), overlays, arguments);
}

void CSplashPresenter::Show(std::unique_ptr<CFrameHolder> holder, CFrameOverlayOptions* overlays,
                            const CStringPairArray* arguments) {
    if (holder == nullptr || holder->GetFrame() == nullptr || holder->GetFrame()->GetPixels() == nullptr) {
        return;  // the holder goes, and an owned frame with it
    }
    Hide();
    image = std::move(holder);
    CScreenFrame* screen = GetMainScreen();
    if (overlays != nullptr) {
        CFrame* frame = image->GetFrame();
        const int depth = screen != nullptr ? screen->GetBitsPerPixel() : frame->GetBitsPerPixel();
        // The texts never land on a frame the caller keeps.
        if (!image->OwnsFrame() || frame->GetBitsPerPixel() != depth) {
            image = std::make_unique<CFrameHolder>(CopyAtDepth(frame, depth), true);
        }
        overlays->Draw(image->GetFrame(), arguments);
    }
    if (screen == nullptr) {
        return;
    }
    CFrame* frame = image->GetFrame();
    if (const CPalette* palette = ImagePalette(frame)) {
        DrawFourTimes(screen);
        screen->PaletteTransition(frame, &sourceRect, &destinationRect, blitType, *palette, TransitionMilliseconds());
        return;
    }
    // Black at once, then a fade-in of half a second (it shows in 16-bit play).
    screen->StartFadeOut(1.0f);
    screen->UpdateFade(1.0f);
    screen->StartFadeIn(FadeSeconds());
    uint32_t previous = platform::TickCount();
    uint64_t refresh = 0;
    while (screen->GetFadeLevel() < 1.0f) {
        WaitForDisplayRefresh(refresh);
        DrawFourTimes(screen);
        const uint32_t now = platform::TickCount();
        screen->UpdateFade(static_cast<float>(now - previous) * 0.001f);
        previous = now;
    }
    DrawFourTimes(screen);
}

void CSplashPresenter::Hide() {
    WaitMinimumTime();
    CScreenFrame* screen = GetMainScreen();
    CFrame* frame = GetImage();
    if (screen != nullptr) {
        if (frame == nullptr) {
            screen->TransitionToBlack(nullptr, nullptr, nullptr, nullptr, TransitionMilliseconds());
        } else if (ImagePalette(frame) != nullptr) {
            screen->TransitionToBlack(frame, &sourceRect, &destinationRect, blitType, TransitionMilliseconds());
        } else {
            screen->StartFadeOut(FadeSeconds());
            uint32_t previous = platform::TickCount();
            uint64_t refresh = 0;
            while (screen->GetFadeLevel() > 0.0f) {
                WaitForDisplayRefresh(refresh);
                const uint32_t now = platform::TickCount();
                screen->UpdateFade(static_cast<float>(now - previous) * 0.001f);
                previous = now;
                DrawFourTimes(screen);
            }
            DrawFourTimes(screen);
        }
    }
    ReleaseImage();
}

void CSplashPresenter::WaitMinimumTime() {
    if (g_host != nullptr) {
        g_host->ClearKeys();
    }
    uint32_t now = platform::TickCount();
    platform::MouseButtons held = g_host != nullptr ? g_host->GetMouseButtons() : platform::MouseButtons();
    constexpr float kLongestWait = 4.0e6f;  // seconds; its milliseconds still fit the tick's 32 bits
    float seconds = minimumTime;
    if (platform::IsSplashHeldForTests()) {
        seconds = kLongestWait;
    } else if (platform::AreSplashWaitsShortForTests()) {
        seconds = 0.0f;
    }
    const auto minimum = static_cast<uint32_t>(std::clamp(seconds, 0.0f, kLongestWait) * 1000.0f);
    if (lastShowTime != 0 && now - lastShowTime < minimum) {
        // The picture stands still: the wait sleeps on the clock, looking at the keys and buttons
        // once a display refresh.
        uint64_t refresh = 0;
        do {
            WaitForDisplayRefresh(refresh);
            PumpMessages();
            now = platform::TickCount();
            if (g_host == nullptr) {
                continue;
            }
            if (g_host->TakePressedKey() != 0) {
                break;
            }
            const platform::MouseButtons buttons = g_host->GetMouseButtons();
            // A button held when the wait began counts once it has been released and pressed again.
            if (!buttons.Without(held).IsEmpty()) {
                break;
            }
            held &= buttons;
        } while (now - lastShowTime < minimum);
    }
    if (g_host != nullptr) {
        g_host->ClearKeys();
    }
    lastShowTime = now;
}

void CSplashPresenter::DrawCentered(CScreenFrame* screen) {
    if (screen == nullptr) {
        return;
    }
    screen->Clear();
    CFrame* frame = GetImage();
    if (frame == nullptr) {
        return;
    }
    CRect bounds;
    frame->GetBounds(&bounds);
    const int dx = (screen->GetWidth() - bounds.Width()) / 2;
    const int dy = (screen->GetHeight() - bounds.Height()) / 2;
    sourceRect = bounds;
    destinationRect = bounds.Moved(dx, dy);
    blitType = &GetDefaultBlit();
    screen->Blit(frame, sourceRect, destinationRect, blitType);
}

void CSplashPresenter::DrawFourTimes(CScreenFrame* screen) {
    for (int i = 0; i < 4; ++i) {
        screen->Lock();
        DrawCentered(screen);
        (void)screen->Unlock();
        screen->Present();
    }
    CountDraw();
}
