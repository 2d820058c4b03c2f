// The presenter over SDL's renderer. The texture is locked and the picture converted into its
// memory, so no second copy of the converted picture is made on our side.
#include "platform/WindowPresenter.h"

#include "platform/PresentGapLog.h"
#include "platform/SdlWindow.h"
#include "platform/TestSwitches.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/WindowManager.h"
#include "platform/WindowShowWatch.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace platform {
namespace {

// A developer's request to see full screen play in a window.
bool WindowedRequested() {
    const char* value = std::getenv("CAROMBLE_WINDOWED");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// Set while the window covers the desktop by its own size and place (no window manager does it).
bool g_coversDesktop = false;

// Set when the window lost what it showed (exposed, resized) and the picture must be shown again.
bool g_repaintRequested = false;

// Without a window manager a full screen request only changes what SDL believes the window's size
// is, while the window itself keeps its own: the picture would be laid out for the desktop and
// shown cut in the small window. The window takes the desktop's place and size itself instead; the
// renderer letterboxes into the size it really has.
void CoverDesktop(SDL_Window* window) {
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(window, 0);
    }
    SDL_Rect bounds{0, 0, 0, 0};
    const int index = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        return;
    }
    g_coversDesktop = true;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_RaiseWindow(window);
}

// Once a process, when asked: the wall clock at the first picture handed to the window.
void NoteFirstPresent() {
    static bool noted = false;
    if (noted) {
        return;
    }
    noted = true;
    if (!IsFirstPresentNotedForTests()) {
        return;
    }
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "first present %lld\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()));
    std::fflush(stderr);
}

// Whether the renderer just made draws on the CPU. An OpenGL renderer's context is current right
// after its creation, so its own name for the rasterizer can be asked.
bool DrawsOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        return false;
    }
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        return true;
    }
    if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0 || SDL_GL_GetCurrentContext() == nullptr) {
        return false;
    }
    using GetString = const unsigned char*(SDLCALL*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) {
        return false;
    }
    return NamesCpuRasterizer(reinterpret_cast<const char*>(getString(kGlRenderer)));
}

// Converts each row's changed pixels into the locked area of the texture, whose first pixel is
// (area.x, area.y) of the picture.
void ConvertChangedRows(const PixelSource& picture, const RowSpan* rows, const SDL_Rect& area, uint32_t* out,
                        int pitch) {
    const int bytesPerPixel = picture.bitDepth / 8;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const RowSpan& span = rows[y];
        if (span.left >= span.right) {
            continue;
        }
        PixelSource row = picture;
        row.pixels = picture.pixels + static_cast<ptrdiff_t>(y) * picture.pitch +
                     static_cast<ptrdiff_t>(span.left) * bytesPerPixel;
        row.width = span.right - span.left;
        row.height = 1;
        auto* to =
            reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + static_cast<ptrdiff_t>(y - area.y) * pitch) +
            (span.left - area.x);
        ConvertToArgb8888(row, to, pitch);
    }
}

}  // namespace

bool NamesCpuRasterizer(const char* glRenderer) {
    if (glRenderer == nullptr) {
        return false;
    }
    const std::string lower = FoldedCopy(glRenderer);
    for (const char* name : {"llvmpipe", "softpipe", "software rasterizer", "swrast"}) {
        if (lower.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

WindowPresenter::~WindowPresenter() { Drop(); }

void WindowPresenter::RequestRepaint() { g_repaintRequested = true; }

void WindowPresenter::PrepareRenderer() { (void)EnsureRenderer(); }

void WindowPresenter::Drop() {
    if (IsGameWindowGone()) {
        // Tearing the renderer down would draw on the window another client destroyed.
        (void)texture_.release();
        (void)renderer_.release();
    }
    clearedWidth_ = clearedHeight_ = 0;
    presentedWidth_ = presentedHeight_ = 0;
    texture_.reset();
    renderer_.reset();
    textureWidth_ = textureHeight_ = 0;
    textureFilled_ = false;
    rendererWindowId_ = 0;
    cpuRasterizer_ = false;
}

SDL_Renderer* WindowPresenter::EnsureRenderer() {
    SDL_Window* window = GetSdlWindow();
    if (window == nullptr) {
        Drop();
        return nullptr;
    }
    const Uint32 id = SDL_GetWindowID(window);
    if (renderer_ != nullptr && id == rendererWindowId_) {
        return renderer_.get();
    }
    Drop();
    if (id == failedWindowId_) {
        return nullptr;
    }
    {
        // An OpenGL renderer makes the window again, shown again (unless it is hidden) and waited for.
        std::optional<WindowShowWait> shown;
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) == 0) {
            shown.emplace(GetShownWindow());
        }
        renderer_.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC));
        if (renderer_ == nullptr) {
            renderer_.reset(SDL_CreateRenderer(window, -1, 0));
        }
    }
    if (renderer_ == nullptr) {
        failedWindowId_ = id;
        // Nothing can be shown in this window (as on a desktop of 256 colours, for which SDL has no
        // renderer): said once, as the window stays blank.
        std::fprintf(stderr, "The game's window cannot be drawn: %s\n", SDL_GetError());
        std::fflush(stderr);
        return nullptr;
    }
    rendererWindowId_ = id;
    cpuRasterizer_ = DrawsOnCpu(renderer_.get());
    // A renderer may have to make the window anew (for OpenGL), and the new one starts at the old
    // place: it takes the desktop's again.
    if (g_coversDesktop) {
        CoverDesktop(window);
    }
    return renderer_.get();
}

// The logical size letterboxes the picture into the window and maps mouse positions back into
// picture coordinates.
SDL_Texture* WindowPresenter::EnsureTexture(SDL_Renderer* target, int width, int height) {
    if (texture_ != nullptr && textureWidth_ == width && textureHeight_ == height) {
        return texture_.get();
    }
    texture_.reset(SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height));
    textureFilled_ = false;
    if (texture_ == nullptr) {
        textureWidth_ = textureHeight_ = 0;
        return nullptr;
    }
    // A renderer without a graphics processor stretches on the CPU, every frame: there the nearest
    // pixel costs a fraction of filtering (a third of the whole present under a software OpenGL).
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_SetTextureScaleMode(texture_.get(), software_ || cpuRasterizer_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    // Every pixel is opaque: copied, not blended.
    SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
    clearedWidth_ = clearedHeight_ = 0;
    presentedWidth_ = presentedHeight_ = 0;
    SDL_RenderSetLogicalSize(target, width, height);
    textureWidth_ = width;
    textureHeight_ = height;
    return texture_.get();
}

void WindowPresenter::Present(const PixelSource& picture, const PictureChanges& changes) {
    SDL_Renderer* target = EnsureRenderer();
    if (target == nullptr) {
        return;
    }
    SDL_Texture* texture = EnsureTexture(target, picture.width, picture.height);
    if (texture == nullptr) {
        return;
    }
    // The rows and columns that changed; the whole picture where the texture lacks the last one.
    const bool whole = changes.all || changes.rows == nullptr || !textureFilled_;
    SDL_Rect area{0, 0, picture.width, picture.height};
    if (!whole) {
        int left = picture.width;
        int right = 0;
        int top = picture.height;
        int bottom = 0;
        for (int y = 0; y < picture.height; ++y) {
            const RowSpan& span = changes.rows[y];
            if (span.left < span.right) {
                left = std::min(left, span.left);
                right = std::max(right, span.right);
                top = std::min(top, y);
                bottom = y + 1;
            }
        }
        area = top < bottom ? SDL_Rect{left, top, right - left, bottom - top} : SDL_Rect{0, 0, 0, 0};
    }
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(target, &outputWidth, &outputHeight);
    if (area.w == 0 && !g_repaintRequested && outputWidth == presentedWidth_ && outputHeight == presentedHeight_) {
        ++cost_.unchanged;
        return;
    }
    g_repaintRequested = false;
    presentedWidth_ = outputWidth;
    presentedHeight_ = outputHeight;
    const uint64_t start = SDL_GetPerformanceCounter();
    if (area.w > 0) {
        // Only the locked area is handed to the renderer again.
        void* memory = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, &area, &memory, &pitch) != 0) {
            textureFilled_ = false;
            return;
        }
        auto* out = static_cast<uint32_t*>(memory);
        if (whole) {
            ConvertToArgb8888(picture, out, pitch);
        } else {
            ConvertChangedRows(picture, changes.rows, area, out, pitch);
        }
        SDL_UnlockTexture(texture);
        textureFilled_ = true;
    }
    const uint64_t converted = SDL_GetPerformanceCounter();
    // The bars around the picture are black. A software renderer draws into the window's own pixels,
    // which keep them from one picture to the next, so it clears only when the window's size changes.
    if (!software_ || outputWidth != clearedWidth_ || outputHeight != clearedHeight_) {
        SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
        SDL_RenderClear(target);
        clearedWidth_ = outputWidth;
        clearedHeight_ = outputHeight;
    }
    SDL_RenderCopy(target, texture, nullptr, nullptr);
    SDL_RenderPresent(target);
    PresentGapLog::Get().NotePresent();
    NoteFirstPresent();
    cost_.conversionTicks += converted - start;
    cost_.handOverTicks += SDL_GetPerformanceCounter() - converted;
    cost_.ticksPerSecond = SDL_GetPerformanceFrequency();
    ++cost_.presents;
}

void WindowPresenter::ShowAgain() {
    SDL_Window* window = GetSdlWindow();
    if (window == nullptr || renderer_ == nullptr || texture_ == nullptr ||
        SDL_GetWindowID(window) != rendererWindowId_ || (presentedWidth_ == 0 && presentedHeight_ == 0)) {
        return;
    }
    SDL_Renderer* target = renderer_.get();
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(target, &outputWidth, &outputHeight);
    // After a present the renderer's buffer holds nothing certain, the bars included.
    SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
    SDL_RenderClear(target);
    clearedWidth_ = outputWidth;
    clearedHeight_ = outputHeight;
    SDL_RenderCopy(target, texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(target);
    PresentGapLog::Get().NotePresent();
    presentedWidth_ = outputWidth;
    presentedHeight_ = outputHeight;
    g_repaintRequested = false;
}

bool IsWindowFullScreen() {
    SDL_Window* window = GetSdlWindow();
    return window != nullptr && (g_coversDesktop || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0);
}

void WindowPresenter::ApplyWindowState(const DisplayMode& mode, bool fullScreen) {
    SDL_Window* window = GetSdlWindow();
    if (window == nullptr) {
        return;
    }
    const Uint32 flags = SDL_GetWindowFlags(window);
    if (fullScreen && !WindowedRequested()) {
        if (!DesktopSizesFullScreenWindows(window)) {
            CoverDesktop(window);
            return;
        }
        if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != SDL_WINDOW_FULLSCREEN_DESKTOP) {
            // Failing leaves the window as it is; the picture is letterboxed into it either way.
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        return;
    }
    if ((flags & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(window, 0);
    }
    if (g_coversDesktop) {
        g_coversDesktop = false;
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, mode.width, mode.height);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    if (fullScreen) {
        // Nobody else sizes the window of full screen play shown in a window.
        SDL_SetWindowSize(window, mode.width, mode.height);
    }
}

}  // namespace platform
