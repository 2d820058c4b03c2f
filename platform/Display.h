// The display: modes, surfaces in a chosen pixel depth, a flip chain, an 8-bit palette and
// presenting to the game window. The depth is emulated in memory and converted when shown.
#pragma once

#include "platform/DisplayTypes.h"
#include "platform/PixelConversion.h"
#include "platform/WindowPresenter.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

// The longest side of a mode or surface the display makes.
inline constexpr int kMaxSurfaceSide = 4096;

class Display {
public:
    // The one display of the process; null while another exists.
    [[nodiscard]] static std::unique_ptr<Display> Create();
    // The display that exists now, or null.
    static Display* Current();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Every mode full screen can use: 640 x 480 and 800 x 600 at 8, 16, 24 and 32 bits.
    std::span<const DisplayMode> GetModes() const;
    // Full screen takes a listed mode; windowed any size at any of the four depths. Fails while
    // surfaces exist. Full screen fills the desktop (a window when CAROMBLE_WINDOWED=1), keeping the
    // picture's aspect; windowed leaves the window's size to its owner. The 16-bit layout becomes
    // the native one.
    [[nodiscard]] bool SetMode(const DisplayMode& mode, bool fullScreen);
    DisplayMode GetMode() const;  // 0 x 0 x 0 before a mode is set
    bool IsFullScreen() const;
    // The native format of the mode's pixels: 16-bit is 5-6-5 (green mask 0x7E0).
    PixelFormat GetPixelFormat() const;
    // How 16-bit pixels are read when shown; the engine may choose 5-5-5 over the native layout.
    void SetLayout16(Layout16 layout);
    Layout16 GetLayout16() const;

    // Full screen: a flip chain of the primary and 1 or 2 back buffers. Windowed: 0, the primary
    // and an off-screen back surface. Every surface is the mode's size and starts black. Fails
    // when surfaces exist.
    [[nodiscard]] bool CreateSurfaces(int backBufferCount);
    void ReleaseSurfaces();
    bool HasSurfaces() const;
    int GetBackBufferCount() const;

    bool IsLost(SurfaceId surface) const;
    // Makes a lost surface usable again, black. Restoring the primary of a flip chain restores the
    // whole chain.
    DisplayResult Restore(SurfaceId surface);
    DisplayResult Lock(SurfaceId surface, LockedPixels& locked);
    // Unlocking the primary shows it.
    DisplayResult Unlock(SurfaceId surface);
    bool IsLocked(SurfaceId surface) const;
    // Fills the rectangle (null: the whole surface), clipped to the surface, with a pixel value
    // in the surface's format: the low 8, 16, 24 (blue in the low byte) or 32 bits. A fill of the
    // primary shows it.
    DisplayResult ColorFill(SurfaceId surface, const DisplayRect* rect, uint32_t value);
    // Copies a rectangle (null: the whole surface), stretching when the sizes differ. The source
    // rectangle must lie inside its surface; the destination is clipped to its own. A copy to the
    // primary shows it.
    DisplayResult Blt(SurfaceId destination, const DisplayRect* destinationRect, SurfaceId source,
                      const DisplayRect* sourceRect);
    // Full screen only: the back buffer becomes the front and is shown; the surfaces' contents
    // take turns, so afterwards the back surface holds what the chain's last buffer held (with one
    // back buffer, the previous front).
    DisplayResult Flip();
    // Lets the desktop show over the game; never fails unless a test makes it fail.
    [[nodiscard]] bool FlipToDesktop();

    // The 8-bit palette, applied when a picture is shown. Without one, entry i is grey i.
    [[nodiscard]] bool CreatePalette(std::span<const PaletteEntry, 256> entries);
    bool HasPalette() const;
    // Fails without a palette or when the entries run past 255. On an 8-bit display a change
    // shows the primary again at once, as a hardware palette would.
    [[nodiscard]] bool SetPaletteEntries(int first, std::span<const PaletteEntry> entries);
    void ReleasePalette();

    // The window shows the picture presented last once more, as it was shown (the window was
    // uncovered); nothing before the first present.
    void ShowAgain();

    // Converted on the first read after each present.
    PresentedPicture ReadPresentedPixels() const;
    // Time spent in the presents so far: our conversion and SDL's own copy to the window.
    PresentCost GetPresentCost() const;

    // Bits per pixel of the desktop (or the depth a test set).
    static int GetDesktopBitDepth();

    // Test hooks. They last until ResetTestHooks and also apply to displays created later.
    static void SetModesForTesting(std::vector<DisplayMode> modes);  // empty: the standard list
    static void SetNativeLayout16ForTesting(Layout16 layout);
    static void SetDesktopBitDepthForTesting(int bits);  // 0: ask the desktop
    // The next `times` calls of the operation fail; a negative count fails every call, 0 none.
    static void FailForTesting(DisplayOperation operation, int times);
    static void ResetTestHooks();
    // Every surface becomes lost, as when another program takes the screen.
    void LoseSurfacesForTesting();

private:
    Display();
    struct State;
    std::unique_ptr<State> state_;
};

// Locks a surface for the life of the holder.
class ScopedSurfaceLock {
public:
    ScopedSurfaceLock(Display& display, SurfaceId surface);
    ~ScopedSurfaceLock();
    ScopedSurfaceLock(const ScopedSurfaceLock&) = delete;
    ScopedSurfaceLock& operator=(const ScopedSurfaceLock&) = delete;

    DisplayResult Result() const { return result_; }
    bool IsLocked() const { return result_ == DisplayResult::Ok; }
    const LockedPixels& Pixels() const { return locked_; }

private:
    Display& display_;
    SurfaceId surface_;
    LockedPixels locked_;
    DisplayResult result_;
};

}  // namespace platform
