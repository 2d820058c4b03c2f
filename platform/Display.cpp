// The display over SDL2. Surfaces are byte buffers in the chosen depth; showing one converts it to
// 0xFFRRGGBB words (kept for read-back), which go to a streaming texture when a renderer exists.
#include "platform/Display.h"

#include "platform/Desktop.h"
#include "platform/SdlHandles.h"
#include "platform/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr std::array<DisplayMode, 8> kStandardModes = {{
    {640, 480, 8},
    {800, 600, 8},
    {640, 480, 16},
    {800, 600, 16},
    {640, 480, 24},
    {800, 600, 24},
    {640, 480, 32},
    {800, 600, 32},
}};

// Rows carry a few unused pixels, as video memory often did, so that code which takes the pitch
// for the width shows its fault at once.
constexpr int kRowPaddingPixels = 8;
constexpr int kMaxSurfaceSide = 4096;

struct TestHooks {
    std::vector<DisplayMode> modes;
    Layout16 nativeLayout = Layout16::Rgb565;
    int desktopBits = 0;
    std::array<int, static_cast<size_t>(DisplayOperation::Count)> failures{};
};

TestHooks& Hooks() {
    static TestHooks hooks;
    return hooks;
}

// Consumes one injected failure of the operation, if any.
bool InjectedFailure(DisplayOperation operation) {
    int& count = Hooks().failures[static_cast<size_t>(operation)];
    if (count == 0) {
        return false;
    }
    if (count > 0) {
        --count;
    }
    return true;
}

Display* g_current = nullptr;

bool ValidDepth(int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// A developer's request to see full screen play in a window.
bool WindowedRequested() {
    const char* value = std::getenv("CAROMBLE_WINDOWED");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

std::array<uint32_t, 256> GreyRamp() {
    std::array<uint32_t, 256> ramp{};
    for (uint32_t i = 0; i < 256; ++i) {
        ramp[i] = MakeArgb(static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
    }
    return ramp;
}

struct Surface {
    std::vector<uint8_t> memory;
    bool locked = false;
    bool lost = false;
};

// The part of `rect` inside a width x height surface; empty (left >= right) when none is.
DisplayRect Clip(const DisplayRect& rect, int width, int height) {
    return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width), std::min(rect.bottom, height)};
}

bool IsEmpty(const DisplayRect& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

}  // namespace

struct Display::State {
    DisplayMode mode;
    bool fullScreen = false;
    Layout16 layout = Layout16::Rgb565;
    int pitch = 0;
    int bytesPerPixel = 0;

    // [0] the primary, [1] the back surface, [2] the flip chain's second back buffer.
    std::vector<Surface> surfaces;
    int backBufferCount = 0;

    std::array<uint32_t, 256> palette = GreyRamp();
    bool hasPalette = false;

    std::vector<uint32_t> presented;
    int presentedWidth = 0;
    int presentedHeight = 0;
    uint64_t serial = 0;

    // The renderer belongs to the window with this id; a window that went away takes it along.
    Uint32 rendererWindowId = 0;
    Uint32 failedWindowId = 0;
    SdlRendererHandle renderer;
    SdlTextureHandle texture;
    int textureWidth = 0;
    int textureHeight = 0;

    Surface* Find(SurfaceId id) {
        const size_t index = id == SurfaceId::Primary ? 0 : 1;
        return index < surfaces.size() ? &surfaces[index] : nullptr;
    }

    uint8_t* Row(Surface& surface, int y) { return surface.memory.data() + static_cast<ptrdiff_t>(y) * pitch; }

    void DropRenderer() {
        texture.reset();
        renderer.reset();
        textureWidth = textureHeight = 0;
        rendererWindowId = 0;
    }

    SDL_Renderer* EnsureRenderer() {
        SDL_Window* window = GetSdlWindow();
        if (window == nullptr) {
            DropRenderer();
            return nullptr;
        }
        const Uint32 id = SDL_GetWindowID(window);
        if (renderer != nullptr && id == rendererWindowId) {
            return renderer.get();
        }
        DropRenderer();
        if (id == failedWindowId) {
            return nullptr;
        }
        renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC));
        if (renderer == nullptr) {
            renderer.reset(SDL_CreateRenderer(window, -1, 0));
        }
        if (renderer == nullptr) {
            failedWindowId = id;
            return nullptr;
        }
        rendererWindowId = id;
        return renderer.get();
    }

    // The streaming texture at the picture's size; the logical size letterboxes the picture into
    // the window and maps mouse positions back into picture coordinates.
    SDL_Texture* EnsureTexture(SDL_Renderer* target, int width, int height) {
        if (texture != nullptr && textureWidth == width && textureHeight == height) {
            return texture.get();
        }
        texture.reset(SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height));
        if (texture == nullptr) {
            textureWidth = textureHeight = 0;
            return nullptr;
        }
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
        SDL_RenderSetLogicalSize(target, width, height);
        textureWidth = width;
        textureHeight = height;
        return texture.get();
    }

    void Render() {
        SDL_Renderer* target = EnsureRenderer();
        if (target == nullptr) {
            return;
        }
        SDL_Texture* picture = EnsureTexture(target, presentedWidth, presentedHeight);
        if (picture == nullptr) {
            return;
        }
        SDL_UpdateTexture(picture, nullptr, presented.data(), presentedWidth * static_cast<int>(sizeof(uint32_t)));
        SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
        SDL_RenderClear(target);
        SDL_RenderCopy(target, picture, nullptr, nullptr);
        SDL_RenderPresent(target);
    }

    // Shows the primary: converts it into the read-back picture, then to the window.
    void ShowPrimary() {
        Surface* primary = Find(SurfaceId::Primary);
        if (primary == nullptr || primary->lost) {
            return;
        }
        const size_t count = static_cast<size_t>(mode.width) * static_cast<size_t>(mode.height);
        if (presented.size() != count) {
            presented.resize(count);  // only when the mode's size changes
        }
        presentedWidth = mode.width;
        presentedHeight = mode.height;
        PixelSource source;
        source.pixels = primary->memory.data();
        source.pitch = pitch;
        source.width = mode.width;
        source.height = mode.height;
        source.bitDepth = mode.bitDepth;
        source.layout = layout;
        source.palette = palette.data();
        ConvertToArgb8888(source, presented.data());
        ++serial;
        Render();
    }

    void ApplyWindowState() {
        SDL_Window* window = GetSdlWindow();
        if (window == nullptr) {
            return;
        }
        const Uint32 flags = SDL_GetWindowFlags(window);
        if (fullScreen && !WindowedRequested()) {
            if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != SDL_WINDOW_FULLSCREEN_DESKTOP) {
                // Failing leaves the window as it is; the picture is letterboxed into it either way.
                SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
            return;
        }
        if ((flags & SDL_WINDOW_FULLSCREEN) != 0) {
            SDL_SetWindowFullscreen(window, 0);
        }
        if (fullScreen) {
            // Nobody else sizes the window of full screen play shown in a window.
            SDL_SetWindowSize(window, mode.width, mode.height);
        }
    }

    void Fill(Surface& surface, const DisplayRect& rect, uint32_t value) {
        const int bpp = bytesPerPixel;
        const size_t rowBytes = static_cast<size_t>(rect.right - rect.left) * bpp;
        uint8_t* first = Row(surface, rect.top) + static_cast<ptrdiff_t>(rect.left) * bpp;
        uint8_t bytes[4];
        std::memcpy(bytes, &value, sizeof bytes);  // little-endian: the low byte first
        for (int x = rect.left; x < rect.right; ++x) {
            std::memcpy(first + static_cast<ptrdiff_t>(x - rect.left) * bpp, bytes, bpp);
        }
        for (int y = rect.top + 1; y < rect.bottom; ++y) {
            std::memcpy(Row(surface, y) + static_cast<ptrdiff_t>(rect.left) * bpp, first, rowBytes);
        }
    }
};

Display::Display() : state_(std::make_unique<State>()) { g_current = this; }

Display::~Display() {
    state_->DropRenderer();
    g_current = nullptr;
}

std::unique_ptr<Display> Display::Create() {
    if (g_current != nullptr || InjectedFailure(DisplayOperation::Create)) {
        return nullptr;
    }
    return std::unique_ptr<Display>(new Display());
}

Display* Display::Current() { return g_current; }

std::span<const DisplayMode> Display::GetModes() const {
    const std::vector<DisplayMode>& modes = Hooks().modes;
    if (!modes.empty()) {
        return modes;
    }
    return kStandardModes;
}

bool Display::SetMode(const DisplayMode& mode, bool fullScreen) {
    State& s = *state_;
    if (!s.surfaces.empty() || !ValidDepth(mode.bitDepth) || mode.width <= 0 || mode.height <= 0 ||
        mode.width > kMaxSurfaceSide || mode.height > kMaxSurfaceSide) {
        return false;
    }
    if (fullScreen) {
        const std::span<const DisplayMode> modes = GetModes();
        if (std::find(modes.begin(), modes.end(), mode) == modes.end()) {
            return false;
        }
    }
    if (InjectedFailure(DisplayOperation::SetMode)) {
        return false;
    }
    s.mode = mode;
    s.fullScreen = fullScreen;
    s.layout = Hooks().nativeLayout;
    s.bytesPerPixel = mode.bitDepth / 8;
    s.pitch = (mode.width + kRowPaddingPixels) * s.bytesPerPixel;
    s.ApplyWindowState();
    return true;
}

DisplayMode Display::GetMode() const { return state_->mode; }

bool Display::IsFullScreen() const { return state_->fullScreen; }

PixelFormat Display::GetPixelFormat() const {
    PixelFormat format;
    format.bitDepth = state_->mode.bitDepth;
    switch (format.bitDepth) {
        case 16:
            if (Hooks().nativeLayout == Layout16::Rgb565) {
                format.redMask = 0xF800;
                format.greenMask = 0x07E0;
            } else {
                format.redMask = 0x7C00;
                format.greenMask = 0x03E0;
            }
            format.blueMask = 0x001F;
            break;
        case 24:
        case 32:
            format.redMask = 0xFF0000;
            format.greenMask = 0x00FF00;
            format.blueMask = 0x0000FF;
            break;
        default: break;
    }
    return format;
}

void Display::SetLayout16(Layout16 layout) { state_->layout = layout; }

Layout16 Display::GetLayout16() const { return state_->layout; }

bool Display::CreateSurfaces(int backBufferCount) {
    State& s = *state_;
    if (s.mode.bitDepth == 0 || !s.surfaces.empty()) {
        return false;
    }
    const bool countFits = s.fullScreen ? (backBufferCount == 1 || backBufferCount == 2) : backBufferCount == 0;
    if (!countFits || InjectedFailure(DisplayOperation::CreateSurfaces)) {
        return false;
    }
    const size_t count = s.fullScreen ? static_cast<size_t>(backBufferCount) + 1 : 2;
    s.surfaces.resize(count);
    for (Surface& surface : s.surfaces) {
        surface.memory.assign(static_cast<size_t>(s.pitch) * static_cast<size_t>(s.mode.height), 0);
    }
    s.backBufferCount = backBufferCount;
    return true;
}

void Display::ReleaseSurfaces() {
    state_->surfaces.clear();
    state_->backBufferCount = 0;
}

bool Display::HasSurfaces() const { return !state_->surfaces.empty(); }

int Display::GetBackBufferCount() const { return state_->backBufferCount; }

bool Display::IsLost(SurfaceId surface) const {
    const Surface* found = state_->Find(surface);
    return found != nullptr && found->lost;
}

DisplayResult Display::Restore(SurfaceId surface) {
    State& s = *state_;
    Surface* found = s.Find(surface);
    if (found == nullptr) {
        return DisplayResult::NoSurface;
    }
    if (InjectedFailure(DisplayOperation::Restore)) {
        return DisplayResult::Failed;
    }
    const auto restore = [](Surface& one) {
        if (one.lost) {
            std::fill(one.memory.begin(), one.memory.end(), uint8_t{0});
            one.lost = false;
        }
    };
    if (surface == SurfaceId::Primary && s.fullScreen) {
        std::for_each(s.surfaces.begin(), s.surfaces.end(), restore);
    } else {
        restore(*found);
    }
    return DisplayResult::Ok;
}

DisplayResult Display::Lock(SurfaceId surface, LockedPixels& locked) {
    State& s = *state_;
    locked = LockedPixels{};
    Surface* found = s.Find(surface);
    if (found == nullptr) {
        return DisplayResult::NoSurface;
    }
    if (found->lost) {
        return DisplayResult::SurfaceLost;
    }
    if (found->locked) {
        return DisplayResult::Busy;
    }
    if (InjectedFailure(DisplayOperation::Lock)) {
        return DisplayResult::Failed;
    }
    found->locked = true;
    locked.pixels = found->memory.data();
    locked.pitch = s.pitch;
    locked.width = s.mode.width;
    locked.height = s.mode.height;
    locked.bitDepth = s.mode.bitDepth;
    return DisplayResult::Ok;
}

DisplayResult Display::Unlock(SurfaceId surface) {
    Surface* found = state_->Find(surface);
    if (found == nullptr) {
        return DisplayResult::NoSurface;
    }
    if (!found->locked) {
        return DisplayResult::NotLocked;
    }
    found->locked = false;
    if (surface == SurfaceId::Primary) {
        state_->ShowPrimary();
    }
    return DisplayResult::Ok;
}

bool Display::IsLocked(SurfaceId surface) const {
    const Surface* found = state_->Find(surface);
    return found != nullptr && found->locked;
}

DisplayResult Display::ColorFill(SurfaceId surface, const DisplayRect* rect, uint32_t value) {
    State& s = *state_;
    Surface* found = s.Find(surface);
    if (found == nullptr) {
        return DisplayResult::NoSurface;
    }
    if (found->lost) {
        return DisplayResult::SurfaceLost;
    }
    if (found->locked) {
        return DisplayResult::Busy;
    }
    const DisplayRect whole{0, 0, s.mode.width, s.mode.height};
    const DisplayRect area = Clip(rect != nullptr ? *rect : whole, s.mode.width, s.mode.height);
    if (IsEmpty(area)) {
        return DisplayResult::Ok;
    }
    s.Fill(*found, area, value);
    if (surface == SurfaceId::Primary) {
        s.ShowPrimary();
    }
    return DisplayResult::Ok;
}

DisplayResult Display::Blt(SurfaceId destination, const DisplayRect* destinationRect, SurfaceId source,
                           const DisplayRect* sourceRect) {
    State& s = *state_;
    Surface* to = s.Find(destination);
    Surface* from = s.Find(source);
    if (to == nullptr || from == nullptr) {
        return DisplayResult::NoSurface;
    }
    if (to->lost || from->lost) {
        return DisplayResult::SurfaceLost;
    }
    if (to->locked || from->locked) {
        return DisplayResult::Busy;
    }
    const int width = s.mode.width;
    const int height = s.mode.height;
    const DisplayRect whole{0, 0, width, height};
    const DisplayRect src = sourceRect != nullptr ? *sourceRect : whole;
    const DisplayRect dst = destinationRect != nullptr ? *destinationRect : whole;
    if (IsEmpty(src) || IsEmpty(dst) || src.left < 0 || src.top < 0 || src.right > width || src.bottom > height) {
        return DisplayResult::InvalidArgument;
    }
    const DisplayRect area = Clip(dst, width, height);
    if (IsEmpty(area)) {
        return DisplayResult::Ok;
    }
    const int bpp = s.bytesPerPixel;
    const int64_t srcWidth = src.right - src.left;
    const int64_t srcHeight = src.bottom - src.top;
    const int64_t dstWidth = dst.right - dst.left;
    const int64_t dstHeight = dst.bottom - dst.top;

    // A copy within one surface reads from a snapshot, so overlapping rectangles copy cleanly.
    std::vector<uint8_t> snapshot;
    const uint8_t* fromMemory = from->memory.data();
    if (from == to) {
        snapshot = from->memory;
        fromMemory = snapshot.data();
    }
    for (int y = area.top; y < area.bottom; ++y) {
        const int64_t sy = src.top + (y - dst.top) * srcHeight / dstHeight;
        const uint8_t* srcRow = fromMemory + sy * s.pitch;
        uint8_t* dstRow = s.Row(*to, y);
        if (srcWidth == dstWidth) {
            const int64_t sx = src.left + (area.left - dst.left);
            std::memcpy(dstRow + static_cast<ptrdiff_t>(area.left) * bpp, srcRow + sx * bpp,
                        static_cast<size_t>(area.right - area.left) * bpp);
            continue;
        }
        for (int x = area.left; x < area.right; ++x) {
            const int64_t sx = src.left + (x - dst.left) * srcWidth / dstWidth;
            std::memcpy(dstRow + static_cast<ptrdiff_t>(x) * bpp, srcRow + sx * bpp, bpp);
        }
    }
    if (destination == SurfaceId::Primary) {
        s.ShowPrimary();
    }
    return DisplayResult::Ok;
}

DisplayResult Display::Flip() {
    State& s = *state_;
    if (s.surfaces.empty()) {
        return DisplayResult::NoSurface;
    }
    if (!s.fullScreen) {
        return DisplayResult::InvalidArgument;
    }
    for (const Surface& surface : s.surfaces) {
        if (surface.locked) {
            return DisplayResult::Busy;
        }
        if (surface.lost) {
            return DisplayResult::SurfaceLost;
        }
    }
    if (InjectedFailure(DisplayOperation::Flip)) {
        return DisplayResult::Failed;
    }
    // The memory moves one place toward the front; the old front goes to the end of the chain.
    for (size_t i = 0; i + 1 < s.surfaces.size(); ++i) {
        std::swap(s.surfaces[i].memory, s.surfaces[i + 1].memory);
    }
    s.ShowPrimary();
    return DisplayResult::Ok;
}

bool Display::FlipToDesktop() { return !InjectedFailure(DisplayOperation::FlipToDesktop); }

bool Display::CreatePalette(std::span<const PaletteEntry, 256> entries) {
    if (InjectedFailure(DisplayOperation::CreatePalette)) {
        return false;
    }
    state_->hasPalette = true;
    return SetPaletteEntries(0, entries);
}

bool Display::HasPalette() const { return state_->hasPalette; }

bool Display::SetPaletteEntries(int first, std::span<const PaletteEntry> entries) {
    State& s = *state_;
    if (!s.hasPalette || first < 0 || first > 256 || entries.size() > s.palette.size() - static_cast<size_t>(first)) {
        return false;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const PaletteEntry& entry = entries[i];
        s.palette[static_cast<size_t>(first) + i] = MakeArgb(entry.red, entry.green, entry.blue);
    }
    if (s.mode.bitDepth == 8) {
        s.ShowPrimary();
    }
    return true;
}

void Display::ReleasePalette() {
    state_->hasPalette = false;
    state_->palette = GreyRamp();
}

PresentedPicture Display::ReadPresentedPixels() const {
    const State& s = *state_;
    PresentedPicture picture;
    picture.width = s.presentedWidth;
    picture.height = s.presentedHeight;
    picture.pixels = std::span<const uint32_t>(s.presented.data(), s.presented.size());
    picture.serial = s.serial;
    return picture;
}

int Display::GetDesktopBitDepth() {
    const int bits = Hooks().desktopBits;
    return bits != 0 ? bits : platform::GetDesktopBitDepth();
}

void Display::SetModesForTesting(std::vector<DisplayMode> modes) { Hooks().modes = std::move(modes); }

void Display::SetNativeLayout16ForTesting(Layout16 layout) { Hooks().nativeLayout = layout; }

void Display::SetDesktopBitDepthForTesting(int bits) { Hooks().desktopBits = bits; }

void Display::FailForTesting(DisplayOperation operation, int times) {
    if (operation < DisplayOperation::Count) {
        Hooks().failures[static_cast<size_t>(operation)] = times;
    }
}

void Display::ResetTestHooks() { Hooks() = TestHooks{}; }

void Display::LoseSurfacesForTesting() {
    for (Surface& surface : state_->surfaces) {
        surface.lost = true;
    }
}

ScopedSurfaceLock::ScopedSurfaceLock(Display& display, SurfaceId surface)
    : display_(display), surface_(surface), result_(display.Lock(surface, locked_)) {}

ScopedSurfaceLock::~ScopedSurfaceLock() {
    if (result_ == DisplayResult::Ok) {
        (void)display_.Unlock(surface_);
    }
}

}  // namespace platform
