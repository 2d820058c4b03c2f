// The display over SDL2: surfaces emulated in memory, shown through the window presenter. Each
// shown picture's bytes are kept so that it can be read back in 0xFFRRGGBB words on demand.
#include "platform/Display.h"

#include "platform/Desktop.h"
#include "platform/SurfaceMemory.h"
#include "platform/WindowPresenter.h"

#include <algorithm>
#include <array>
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

std::array<uint32_t, 256> GreyRamp() {
    std::array<uint32_t, 256> ramp{};
    for (uint32_t i = 0; i < 256; ++i) {
        ramp[i] = MakeArgb(static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
    }
    return ramp;
}

// The last picture shown, kept in its own depth; converted only when somebody reads it back.
struct ShownPicture {
    std::vector<uint8_t> bytes;
    PixelSource source;
    std::array<uint32_t, 256> palette{};
    uint64_t serial = 0;
    std::vector<uint32_t> converted;
    uint64_t convertedSerial = 0;
};

}  // namespace

struct Display::State {
    DisplayMode mode;
    bool fullScreen = false;
    Layout16 layout = Layout16::Rgb565;
    SurfaceMemory memory;
    int backBufferCount = 0;

    std::array<uint32_t, 256> palette = GreyRamp();
    bool hasPalette = false;

    ShownPicture shown;
    WindowPresenter presenter;

    EmulatedSurface* Find(SurfaceId id) { return memory.Find(id); }

    // Whether the primary would show exactly the picture shown last: same bytes, mode, layout and
    // palette.
    bool SameAsShown(const EmulatedSurface& primary) const {
        const PixelSource& source = shown.source;
        return shown.serial != 0 && source.width == mode.width && source.height == mode.height &&
               source.bitDepth == mode.bitDepth && source.layout == layout && source.pitch == memory.Pitch() &&
               (mode.bitDepth != 8 || shown.palette == palette) && shown.bytes.size() == primary.memory.size() &&
               std::equal(shown.bytes.begin(), shown.bytes.end(), primary.memory.begin());
    }

    // Shows the primary: keeps its bytes for read-back and converts it into the window's texture.
    // A picture the window shows already is neither converted nor presented again, unless the
    // window needs it (exposed, resized, a new renderer).
    void ShowPrimary() {
        EmulatedSurface* primary = Find(SurfaceId::Primary);
        if (primary == nullptr || primary->lost) {
            return;
        }
        if (SameAsShown(*primary)) {
            // A read-back converted already stays good.
            if (shown.convertedSerial == shown.serial) {
                ++shown.convertedSerial;
            }
            ++shown.serial;
            presenter.Present(shown.source, false);
            return;
        }
        shown.bytes.assign(primary->memory.begin(), primary->memory.end());
        shown.palette = palette;
        PixelSource& source = shown.source;
        source.pixels = shown.bytes.data();
        source.pitch = memory.Pitch();
        source.width = mode.width;
        source.height = mode.height;
        source.bitDepth = mode.bitDepth;
        source.layout = layout;
        source.palette = shown.palette.data();
        ++shown.serial;
        presenter.Present(source, true);
    }
};

Display::Display() : state_(std::make_unique<State>()) { g_current = this; }

Display::~Display() {
    state_->presenter.Drop();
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
    if (!s.memory.Empty() || !ValidDepth(mode.bitDepth) || mode.width <= 0 || mode.height <= 0 ||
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
    s.memory.SetGeometry(mode.width, mode.height, mode.bitDepth / 8);
    // The renderer is made while the window is still windowed: made after the switch to full
    // screen, it waits for the switch to finish, delaying the first picture.
    s.presenter.PrepareRenderer();
    WindowPresenter::ApplyWindowState(mode, fullScreen);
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
    if (s.mode.bitDepth == 0 || !s.memory.Empty()) {
        return false;
    }
    const bool countFits = s.fullScreen ? (backBufferCount == 1 || backBufferCount == 2) : backBufferCount == 0;
    if (!countFits || InjectedFailure(DisplayOperation::CreateSurfaces)) {
        return false;
    }
    const size_t count = s.fullScreen ? static_cast<size_t>(backBufferCount) + 1 : 2;
    s.memory.Create(count);
    s.backBufferCount = backBufferCount;
    return true;
}

void Display::ReleaseSurfaces() {
    state_->memory.Release();
    state_->backBufferCount = 0;
}

bool Display::HasSurfaces() const { return !state_->memory.Empty(); }

int Display::GetBackBufferCount() const { return state_->backBufferCount; }

bool Display::IsLost(SurfaceId surface) const {
    const EmulatedSurface* found = state_->Find(surface);
    return found != nullptr && found->lost;
}

DisplayResult Display::Restore(SurfaceId surface) {
    State& s = *state_;
    EmulatedSurface* found = s.Find(surface);
    if (found == nullptr) {
        return DisplayResult::NoSurface;
    }
    if (InjectedFailure(DisplayOperation::Restore)) {
        return DisplayResult::Failed;
    }
    if (surface == SurfaceId::Primary && s.fullScreen) {
        std::for_each(s.memory.All().begin(), s.memory.All().end(), &SurfaceMemory::Restore);
    } else {
        SurfaceMemory::Restore(*found);
    }
    return DisplayResult::Ok;
}

DisplayResult Display::Lock(SurfaceId surface, LockedPixels& locked) {
    State& s = *state_;
    locked = LockedPixels{};
    EmulatedSurface* found = s.Find(surface);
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
    locked.pitch = s.memory.Pitch();
    locked.width = s.mode.width;
    locked.height = s.mode.height;
    locked.bitDepth = s.mode.bitDepth;
    return DisplayResult::Ok;
}

DisplayResult Display::Unlock(SurfaceId surface) {
    EmulatedSurface* found = state_->Find(surface);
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
    const EmulatedSurface* found = state_->Find(surface);
    return found != nullptr && found->locked;
}

DisplayResult Display::ColorFill(SurfaceId surface, const DisplayRect* rect, uint32_t value) {
    State& s = *state_;
    EmulatedSurface* found = s.Find(surface);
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
    const DisplayRect area = s.memory.Clip(rect != nullptr ? *rect : whole);
    if (IsEmpty(area)) {
        return DisplayResult::Ok;
    }
    s.memory.Fill(*found, area, value);
    if (surface == SurfaceId::Primary) {
        s.ShowPrimary();
    }
    return DisplayResult::Ok;
}

DisplayResult Display::Blt(SurfaceId destination, const DisplayRect* destinationRect, SurfaceId source,
                           const DisplayRect* sourceRect) {
    State& s = *state_;
    EmulatedSurface* to = s.Find(destination);
    EmulatedSurface* from = s.Find(source);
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
    const DisplayRect area = s.memory.Clip(dst);
    if (IsEmpty(area)) {
        return DisplayResult::Ok;
    }
    s.memory.Copy(*to, area, dst, *from, src);
    if (destination == SurfaceId::Primary) {
        s.ShowPrimary();
    }
    return DisplayResult::Ok;
}

DisplayResult Display::Flip() {
    State& s = *state_;
    if (s.memory.Empty()) {
        return DisplayResult::NoSurface;
    }
    if (!s.fullScreen) {
        return DisplayResult::InvalidArgument;
    }
    for (const EmulatedSurface& surface : s.memory.All()) {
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
    s.memory.TurnFlipChain();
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

void Display::ShowAgain() { state_->presenter.ShowAgain(); }

PresentedPicture Display::ReadPresentedPixels() const {
    ShownPicture& shown = state_->shown;
    PresentedPicture picture;
    if (shown.serial == 0) {
        return picture;
    }
    const PixelSource& source = shown.source;
    if (shown.convertedSerial != shown.serial) {
        shown.converted.resize(static_cast<size_t>(source.width) * static_cast<size_t>(source.height));
        ConvertToArgb8888(source, shown.converted.data(), source.width * static_cast<int>(sizeof(uint32_t)));
        shown.convertedSerial = shown.serial;
    }
    picture.width = source.width;
    picture.height = source.height;
    picture.pixels = shown.converted;
    picture.serial = shown.serial;
    return picture;
}

PresentCost Display::GetPresentCost() const { return state_->presenter.Cost(); }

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
    for (EmulatedSurface& surface : state_->memory.All()) {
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
