// The display over SDL2: surfaces emulated in memory, shown through the window presenter. Each
// shown picture's bytes are kept so that it can be read back in 0xFFRRGGBB words on demand.
#include "platform/Display.h"

#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/SdlWindow.h"
#include "platform/SurfaceMemory.h"
#include "platform/WindowPresenter.h"

#include <algorithm>
#include <array>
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

// The last picture shown, in its own depth. Its bytes are read where they were shown: the memory
// of the surface that was the primary, which the flip chain passes along without writing it. A
// copy is kept only when that memory is about to change or go away without a new picture shown,
// so that a read-back still finds the picture. Converted only when somebody reads it back.
struct ShownPicture {
    // The memory holding the shown bytes, untouched since; null when `kept` holds them.
    const uint8_t* live = nullptr;
    std::vector<uint8_t> kept;
    PixelSource source;
    std::array<uint32_t, 256> palette{};
    uint64_t serial = 0;
    std::vector<uint32_t> converted;
    uint64_t convertedSerial = 0;
};

// The first and one past the last byte in which two rows differ; first == last when they agree.
std::pair<size_t, size_t> DifferingBytes(const uint8_t* a, const uint8_t* b, size_t bytes) {
    if (std::memcmp(a, b, bytes) == 0) {
        return {0, 0};
    }
    size_t first = 0;
    while (first + 8 <= bytes && std::memcmp(a + first, b + first, 8) == 0) {
        first += 8;
    }
    while (a[first] == b[first]) {
        ++first;
    }
    size_t last = bytes;
    while (last >= first + 8 && std::memcmp(a + last - 8, b + last - 8, 8) == 0) {
        last -= 8;
    }
    while (a[last - 1] == b[last - 1]) {
        --last;
    }
    return {first, last};
}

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
    uint64_t showTicks = 0;
    uint64_t shows = 0;
    // Per row of the primary, what changed since the picture shown before it.
    std::vector<RowSpan> changedRows;
    bool anyMarked = false;

    EmulatedSurface* Find(SurfaceId id) { return memory.Find(id); }

    bool IsShownMemory(const EmulatedSurface& surface) const {
        return shown.live != nullptr && shown.live == surface.memory.data();
    }

    // The surface's memory is about to change (or go) without being shown: the shown picture's
    // bytes are kept aside first when they are there.
    void KeepShownBefore(const EmulatedSurface& surface) {
        if (!IsShownMemory(surface)) {
            return;
        }
        shown.kept.assign(surface.memory.begin(), surface.memory.end());
        shown.live = nullptr;
        shown.source.pixels = shown.kept.data();
    }

    void KeepShownBeforeAll() {
        for (const EmulatedSurface& surface : memory.All()) {
            KeepShownBefore(surface);
        }
    }

    // Whether the primary would be read as the picture shown last is: same mode, layout, rows and
    // (at 8 bits) palette; only its bytes may differ.
    bool ReadsAsShown() const {
        const PixelSource& source = shown.source;
        return shown.serial != 0 && source.width == mode.width && source.height == mode.height &&
               source.bitDepth == mode.bitDepth && source.layout == layout && source.pitch == memory.Pitch() &&
               (mode.bitDepth != 8 || shown.palette == palette);
    }

    // Marks the rows of the area as changed, whole from left to right of the area.
    void MarkChanged(const DisplayRect& area) {
        changedRows.resize(static_cast<size_t>(mode.height));
        anyMarked = true;
        for (int y = area.top; y < area.bottom; ++y) {
            RowSpan& span = changedRows[static_cast<size_t>(y)];
            span = span.left < span.right ? RowSpan{std::min(span.left, area.left), std::max(span.right, area.right)}
                                          : RowSpan{area.left, area.right};
        }
    }

    // Copies an unstretched rectangle into the shown memory row by row, each row's differing bytes
    // only, marking them changed.
    void CopyChangedRows(EmulatedSurface& to, const DisplayRect& area, const DisplayRect& dst,
                         const EmulatedSurface& from, const DisplayRect& src) {
        changedRows.resize(static_cast<size_t>(mode.height));
        const int bytesPerPixel = memory.BytesPerPixel();
        const size_t rowBytes = static_cast<size_t>(area.right - area.left) * static_cast<size_t>(bytesPerPixel);
        for (int y = area.top; y < area.bottom; ++y) {
            uint8_t* toRow = memory.Row(to, y) + static_cast<ptrdiff_t>(area.left) * bytesPerPixel;
            const uint8_t* fromRow = from.memory.data() +
                                     static_cast<ptrdiff_t>(src.top + (y - dst.top)) * memory.Pitch() +
                                     static_cast<ptrdiff_t>(src.left + (area.left - dst.left)) * bytesPerPixel;
            const auto [first, last] = DifferingBytes(toRow, fromRow, rowBytes);
            if (first == last) {
                continue;
            }
            std::memcpy(toRow + first, fromRow + first, last - first);
            MarkChanged({area.left + static_cast<int>(first) / bytesPerPixel, y,
                         area.left + static_cast<int>((last + static_cast<size_t>(bytesPerPixel) - 1) / bytesPerPixel),
                         y + 1});
        }
    }

    // Finds, row by row, the pixels in which the primary differs from the shown bytes.
    bool FindChanges(const EmulatedSurface& primary) {
        const int bytesPerPixel = memory.BytesPerPixel();
        const size_t rowBytes = static_cast<size_t>(mode.width) * static_cast<size_t>(bytesPerPixel);
        bool any = false;
        for (int y = 0; y < mode.height; ++y) {
            const ptrdiff_t offset = static_cast<ptrdiff_t>(y) * memory.Pitch();
            const auto [first, last] =
                DifferingBytes(primary.memory.data() + offset, shown.source.pixels + offset, rowBytes);
            RowSpan& span = changedRows[static_cast<size_t>(y)];
            if (first == last) {
                span = RowSpan{};
                continue;
            }
            span = RowSpan{static_cast<int>(first) / bytesPerPixel,
                           static_cast<int>((last + static_cast<size_t>(bytesPerPixel) - 1) / bytesPerPixel)};
            any = true;
        }
        return any;
    }

    // Shows the primary: converts what changed of it into the window's texture and keeps where its
    // bytes are for read-back. `known` says the changes were marked in changedRows by the writer (a
    // fill or copy into the primary in place); otherwise they are found by comparing the primary
    // with the shown bytes, which the flip chain keeps in another surface. A picture the window
    // shows already is neither converted nor presented again, unless the window needs it
    // (exposed, resized, a new renderer).
    void ShowPrimary(bool known = false) {
        const uint64_t start = ReadCounter();
        ShowPrimaryUntimed(known);
        showTicks += ReadCounter() - start;
        ++shows;
    }

    void ShowPrimaryUntimed(bool known) {
        EmulatedSurface* primary = Find(SurfaceId::Primary);
        if (primary == nullptr || primary->lost) {
            std::fill(changedRows.begin(), changedRows.end(), RowSpan{});
            anyMarked = false;
            return;
        }
        changedRows.resize(static_cast<size_t>(mode.height));
        PictureChanges changes;
        // Without a window nothing is converted, so nothing needs to know what changed.
        if (ReadsAsShown() && GetSdlWindow() != nullptr) {
            changes.all = false;
            changes.rows = changedRows.data();
            const bool changed = known ? anyMarked : IsShownMemory(*primary) ? false : FindChanges(*primary);
            if (!changed) {
                // A read-back converted already stays good.
                if (shown.convertedSerial == shown.serial) {
                    ++shown.convertedSerial;
                }
            }
        }
        shown.live = primary->memory.data();
        shown.kept.clear();
        shown.palette = palette;
        PixelSource& source = shown.source;
        source.pixels = primary->memory.data();
        source.pitch = memory.Pitch();
        source.width = mode.width;
        source.height = mode.height;
        source.bitDepth = mode.bitDepth;
        source.layout = layout;
        source.palette = shown.palette.data();
        ++shown.serial;
        presenter.Present(source, changes);
        std::fill(changedRows.begin(), changedRows.end(), RowSpan{});
        anyMarked = false;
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
    state_->KeepShownBeforeAll();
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
    const auto restore = [&s](EmulatedSurface& restored) {
        if (restored.lost) {
            s.KeepShownBefore(restored);
        }
        SurfaceMemory::Restore(restored);
    };
    if (surface == SurfaceId::Primary && s.fullScreen) {
        std::for_each(s.memory.All().begin(), s.memory.All().end(), restore);
    } else {
        restore(*found);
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
    // What is written under the lock is not known: the shown picture's bytes are kept aside.
    s.KeepShownBefore(*found);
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
    const bool inPlace = surface == SurfaceId::Primary && s.IsShownMemory(*found);
    if (inPlace) {
        s.MarkChanged(area);
    } else {
        s.KeepShownBefore(*found);
    }
    s.memory.Fill(*found, area, value);
    if (surface == SurfaceId::Primary) {
        s.ShowPrimary(inPlace);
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
    if (destination != SurfaceId::Primary || !s.IsShownMemory(*to)) {
        s.KeepShownBefore(*to);
        s.memory.Copy(*to, area, dst, *from, src);
        if (destination == SurfaceId::Primary) {
            s.ShowPrimary();
        }
        return DisplayResult::Ok;
    }
    // Into the picture the window shows: only the rows that differ are copied and converted.
    if (GetSdlWindow() != nullptr && to != from && src.right - src.left == dst.right - dst.left &&
        src.bottom - src.top == dst.bottom - dst.top) {
        s.CopyChangedRows(*to, area, dst, *from, src);
    } else {
        s.MarkChanged(area);
        s.memory.Copy(*to, area, dst, *from, src);
    }
    s.ShowPrimary(true);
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

PresentCost Display::GetPresentCost() const {
    PresentCost cost = state_->presenter.Cost();
    cost.showTicks = state_->showTicks;
    cost.shows = state_->shows;
    return cost;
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
