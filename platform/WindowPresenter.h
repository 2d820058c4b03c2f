// Shows pictures in the game window: a renderer for the window, a streaming texture at the
// picture's size that the conversion writes into directly, letterboxed into the window.
#pragma once

#include "platform/DisplayTypes.h"
#include "platform/PixelConversion.h"
#include "platform/SdlHandles.h"

#include <cstdint>

namespace platform {

// Counter ticks spent presenting, split between our conversion and SDL's hand-over to the window.
struct PresentCost {
    uint64_t conversionTicks = 0;
    uint64_t handOverTicks = 0;
    uint64_t presents = 0;
    // Presents left out: the window showed the picture already.
    uint64_t unchanged = 0;
    uint64_t ticksPerSecond = 1;
    // The display's whole work for the pictures it showed (keeping what a read-back needs, finding
    // what changed, the conversion and SDL's hand-over), in ticks of platform::ReadCounter.
    uint64_t showTicks = 0;
    uint64_t shows = 0;
};

// Whether an OpenGL renderer string (GL_RENDERER) names a rasterizer that runs on the CPU, as
// Mesa's llvmpipe and softpipe do.
bool NamesCpuRasterizer(const char* glRenderer);

class WindowPresenter {
public:
    WindowPresenter() = default;
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Converts what changed of the picture into the texture and shows it; nothing without a window
    // or renderer. The whole picture is converted into a new texture, or when the last conversion
    // failed. A picture without changes is shown again only when the window needs it: a new
    // renderer or texture, a new output size, or a repaint request.
    void Present(const PixelSource& picture, const PictureChanges& changes);
    // The window was exposed or resized: the next present shows the picture even when unchanged.
    static void RequestRepaint();
    // Shows the picture the texture holds, the one presented last, once more: nothing is converted.
    // Nothing before a present into this window's renderer.
    void ShowAgain();
    // Makes the window's renderer now, while the window is still windowed: making it after a full
    // screen switch waits for the switch to finish.
    void PrepareRenderer();
    // Full screen fills the desktop (a window when CAROMBLE_WINDOWED=1); windowed leaves the size.
    static void ApplyWindowState(const DisplayMode& mode, bool fullScreen);
    void Drop();

    const PresentCost& Cost() const { return cost_; }

private:
    struct SDL_Renderer* EnsureRenderer();
    struct SDL_Texture* EnsureTexture(SDL_Renderer* target, int width, int height);

    // The renderer belongs to the window with this id; a window that went away takes it along.
    uint32_t rendererWindowId_ = 0;
    uint32_t failedWindowId_ = 0;
    SdlRendererHandle renderer_;
    SdlTextureHandle texture_;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    // The texture holds the last picture presented, so only what changed needs converting.
    bool textureFilled_ = false;
    bool software_ = false;
    // The renderer draws on the CPU: SDL's software renderer or an OpenGL rasterizer without a
    // graphics processor.
    bool cpuRasterizer_ = false;
    // The output size at the last clear of a software renderer.
    int clearedWidth_ = 0;
    int clearedHeight_ = 0;
    // The output size at the last present; 0 x 0 until a present of this texture.
    int presentedWidth_ = 0;
    int presentedHeight_ = 0;
    PresentCost cost_;
};

}  // namespace platform
