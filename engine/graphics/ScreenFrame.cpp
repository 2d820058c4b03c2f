// The screen frame over the platform display. The display's back surface stands for the DirectDraw
// back buffer: its memory becomes the frame's pixels only between Lock and Unlock, fills use the
// display's colour fill, and presenting flips the chain or copies to the window's picture.
#include "engine/graphics/ScreenFrame.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/blit/BlitType.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/ScreenBrightnessBlit.h"
#include "engine/core/Settings.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

// CScreenFrame is registered under CFrame and has no properties of its own to list.
CAROMBLE_REGISTER_CLASS(CScreenFrame, CFrame, 1.0f)
void CScreenFrame::BuildPropertyList() {}

namespace {

using platform::DisplayResult;
using platform::SurfaceId;

// 256 entries of three bytes each.
constexpr size_t kPaletteBytes = 768;

// Full screen from the start of the process until the hold has to turn it windowed; that lasts for
// the rest of the run, whichever screen object holds the display.
bool g_fullScreen = true;

// Set through SetMainScreen; GetScreenBitDepth reads it, and ReleaseSurfaces and EnterGDIMode act
// on it.
CScreenFrame* g_mainScreen = nullptr;
// Called each time the screen has to be made ready for windowed play; left unset, nothing is
// called.
WindowedModeHook g_windowedModeHook = nullptr;

void ReadyWindowForWindowedPlay() {
    if (g_windowedModeHook != nullptr) {
        g_windowedModeHook();
    }
}

// Standard 4:3 modes of the asked depth only, at most ten.
void EnumDisplayModeCallback(const platform::DisplayMode& mode, int bitDepth, std::array<CScreenFrame::Mode, 10>& table,
                             uint32_t& count) {
    // Modes of another depth are dropped, and a zero height is dropped before it can divide.
    if (mode.bitDepth != bitDepth || mode.height <= 0) {
        return;
    }
    const float aspect = static_cast<float>(mode.width) / static_cast<float>(mode.height);
    // Only 640x480 and 800x600 pass, and both have the 4:3 ratio the aspect test accepts; the
    // count check keeps the table to its ten slots.
    const bool standard = (mode.width == 640 && mode.height == 480) || (mode.width == 800 && mode.height == 600);
    if (aspect > 1.233333f && aspect < 1.433333f && standard && count < CScreenFrame::kMaxModes) {
        table[count++] = {static_cast<uint32_t>(mode.width), static_cast<uint32_t>(mode.height),
                          static_cast<uint32_t>(bitDepth)};
    }
}

// In a window the desktop's depth must suit the one the game asked for.
void CheckDesktopDepth(int requested, int desktop) {
    const char* text = nullptr;
    // An 8-bit request fails only on a 24- or 32-bit desktop, 16 needs a 16-bit desktop, 24 needs
    // 24 or 32; any other requested depth is never refused.
    if (requested == 8 && (desktop == 24 || desktop == 32)) {
        text =
            "You are tring to run it 8 bit mode.  You must set your screen to 256 (8-bit), 32768 (15-bit), or "
            "65536 (16-bit) color mode before running this application in a window.";
    } else if (requested == 16 && desktop != 16) {
        text =
            "You are trynig to run in 16 bit.  Y must set your screen to 16 bit, 65536 colors, before running "
            "this application.";
    } else if (requested == 24 && desktop != 24 && desktop != 32) {
        text =
            "You are trying run in 24 bit windowed mode.  You must set your screen 24 bit, millions of colors, "
            "before running this application.";
    }
    if (text != nullptr) {
        platform::FatalExit("BAD SCREEN MODE", text);
    }
}

// The fields are passed on in left, top, right, bottom order.
platform::DisplayRect ToDisplayRect(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

CScreenFrame::CScreenFrame() {
    // black stays all zeros as the goal of TransitionToBlack; the frame's own palette also starts
    // all black.
    ConstructOwnProperties();
    black.SetKind(kPaletteRgb);
    std::memset(black.GetData(), 0, kPaletteBytes);
    transitionStart.SetKind(kPaletteRgb);
    transitionWork.SetKind(kPaletteRgb);
    CreateOwnPalette();
    std::memset(GetPalette()->GetData(), 0, kPaletteBytes);
}

CScreenFrame::~CScreenFrame() {
    // Surfaces go before the form budget ends and the properties are torn down.
    ReleaseSurfaces();
    // Nothing renews the forms' budget once the screen that presents is gone: later draws make
    // their forms at first use again.
    CFrame::EndFormBudget();
    DestructOwnProperties();
}

CScreenFrame* GetMainScreen() { return g_mainScreen; }

void SetMainScreen(CScreenFrame* screen) { g_mainScreen = screen; }

// Without a main screen the depth is taken to be 8.
int GetScreenBitDepth() { return g_mainScreen != nullptr ? g_mainScreen->GetChosenBitDepth() : 8; }

// Paces to 60 Hz on the counter; next = 0 means no wait. With frequency 6000 the period is 100:
// next 1000 at now 950 waits 50/6000 s and moves next to 1100; at now 1250, more than a period
// late, next restarts at 1350.
void WaitForDisplayRefresh(uint64_t& next) {
    const uint64_t frequency = platform::CounterFrequency();
    // The floor of 1 keeps the period above zero for a counter slower than 60 Hz.
    const uint64_t period = std::max<uint64_t>(frequency / 60, 1);
    uint64_t now = platform::ReadCounter();
    if (next != 0 && now < next) {
        platform::WaitPrecisely(static_cast<double>(next - now) / static_cast<double>(frequency));
        now = platform::ReadCounter();
    }
    next = next != 0 && now < next + period ? next + period : now + period;
}

void SetWindowedModeHook(WindowedModeHook hook) { g_windowedModeHook = hook; }

bool IsScreenFullScreen() { return g_fullScreen; }

void SetScreenFullScreenForTesting(bool fullScreen) { g_fullScreen = fullScreen; }

bool CScreenFrame::IsLockState() const { return locked || held; }

bool CScreenFrame::IsHeld() const { return held; }

bool CScreenFrame::HasSurfaces() const { return display != nullptr && display->HasSurfaces(); }

void CScreenFrame::Set565(bool on) {
    // The layout is recorded even without a display and passed on to the display when there is
    // one.
    is565 = on;
    if (display != nullptr) {
        display->SetLayout16(on ? platform::Layout16::Rgb565 : platform::Layout16::Rgb555);
    }
}

// ---------------------------------------------------------------------------------------------
// Display mode

bool CScreenFrame::FailVideoMode(uint32_t& width, uint32_t& height) {
    // Zeroed sizes tell the caller that no mode was set.
    ReleaseSurfaces();
    width = 0;
    height = 0;
    return false;
}

bool CScreenFrame::SetVideoMode(uint32_t& width, uint32_t& height, int bitDepth, int requestedBitDepth) {
    // Only CreateSurfaceChain sets this back to true.
    inVideoMemory = false;
    // The same depth and size with live surfaces need nothing. In a window the depth is replaced
    // after this check, so the comparison uses the depth the caller passed.
    if (GetBitsPerPixel() == bitDepth && static_cast<uint32_t>(GetWidth()) == width &&
        static_cast<uint32_t>(GetHeight()) == height && HasSurfaces()) {
        return true;
    }
    ReleaseSurfaces();
    if (!g_fullScreen) {
        // A window always takes the desktop's depth, which must suit the depth the game asked for.
        bitDepth = platform::Display::GetDesktopBitDepth();
        CheckDesktopDepth(requestedBitDepth, bitDepth);
    }
    if (!OpenDisplay()) {
        return FailVideoMode(width, height);
    }
    ListModes(bitDepth);
    // The return value is not used; the sizes decide. An exact match keeps them, else the first
    // listed mode at least as large is taken (700x500 with 640x480 and 800x600 listed gives
    // 800x600), else both become 0.
    PickMode(width, height);
    if (width == 0 || height == 0) {
        return FailVideoMode(width, height);
    }
    const platform::DisplayMode mode{static_cast<int>(width), static_cast<int>(height), bitDepth};
    // A window has no display mode of its own, but the display needs the picture's size and depth.
    if (!display->SetMode(mode, g_fullScreen) || !CreateSurfaceChain()) {
        return FailVideoMode(width, height);
    }
    // The grey ramp palette is made before the pitch is probed and the frame's palette is applied.
    SetGreyRamp();
    int pitchBytes = 0;
    if (!ProbePitch(pitchBytes)) {
        return FailVideoMode(width, height);
    }
    AdoptSurfaceFormat(mode, pitchBytes);
    GetPalette()->SetKind(kPaletteRgb);
    SetPalette(*GetPalette());

    // Two more than the back buffers: with two back buffers, ClearBackBuffers fills and presents
    // four times.
    bufferCount = backBufferCount + 2;
    ClearBackBuffers();
    return true;
}

bool CScreenFrame::OpenDisplay() {
    if (display == nullptr) {
        // The display is made on first use and kept until ReleaseSurfaces drops it.
        display = platform::Display::Create();
    }
    return display != nullptr;
}

void CScreenFrame::ListModes(int bitDepth) {
    modeCount = 0;
    for (const platform::DisplayMode& mode : display->GetModes()) {
        EnumDisplayModeCallback(mode, bitDepth, modes, modeCount);
    }
    // Sorting by width then height lets PickMode's second pass find the smallest mode that fits,
    // and puts duplicates next to each other for RemoveDuplicateModes.
    std::stable_sort(modes.begin(), modes.begin() + modeCount, [](const Mode& a, const Mode& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    RemoveDuplicateModes();
}

bool CScreenFrame::CreateSurfaceChain() {
    if (!g_fullScreen) {
        // A window gets no back buffers and no video-memory flag.
        backBufferCount = 0;
        return display->CreateSurfaces(0);
    }
    // Two back buffers, else one; the last try stands for the chain outside video memory.
    if (display->CreateSurfaces(2)) {
        backBufferCount = 2;
        inVideoMemory = true;
    } else if (display->CreateSurfaces(1)) {
        backBufferCount = 1;
        inVideoMemory = true;
    } else if (display->CreateSurfaces(1)) {
        backBufferCount = 1;
        inVideoMemory = false;
    } else {
        return false;
    }
    return true;
}

void CScreenFrame::SetGreyRamp() {
    // A grey ramp until the frame's palette is applied; no palette is not an error.
    std::array<platform::PaletteEntry, 256> ramp{};
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        ramp[static_cast<size_t>(i)] = {v, v, v, 1};
    }
    (void)display->CreatePalette(ramp);
}

bool CScreenFrame::ProbePitch(int& pitchBytes) {
    platform::LockedPixels probe;
    // The back surface is locked briefly only to read its pitch in bytes.
    if (display->Lock(SurfaceId::Back, probe) != DisplayResult::Ok) {
        return false;
    }
    pitchBytes = probe.pitch;
    (void)display->Unlock(SurfaceId::Back);
    return true;
}

void CScreenFrame::AdoptSurfaceFormat(const platform::DisplayMode& mode, int pitchBytes) {
    SetSize(mode.width, mode.height);
    SetPixelFormat(mode.bitDepth);
    const int bytesPerPixel = mode.bitDepth / 8;
    // The byte pitch becomes a pitch in pixels: 1600 bytes at 16 bits is 800; a depth below 8
    // would give zero bytes per pixel, so the byte value is kept then.
    const int pitch = bytesPerPixel > 0 ? pitchBytes / bytesPerPixel : pitchBytes;
    if (mode.bitDepth == 16) {
        // A green mask of 0x7E0 is six green bits, that is 5-6-5.
        bool fiveSixFive = display->GetPixelFormat().greenMask == 0x7E0;
        const int legacy =
            ReadIniInt(SettingsLocation.fileName, SettingsLocation.section, "Use Legacy Color Mode2", 0) != 0 ? 1 : 0;
        // The setting is written back as 0 or 1, so the file holds the key after every 16-bit mode
        // set; when it is 1 the layout the display reports is inverted.
        WriteIniInt(SettingsLocation.fileName, SettingsLocation.section, "Use Legacy Color Mode2", legacy);
        if (legacy != 0) {
            fiveSixFive = !fiveSixFive;
        }
        Set565(fiveSixFive);
    }
    BuildRowOffsets(pitch, 1);
}

bool CScreenFrame::PickMode(uint32_t& width, uint32_t& height) const {
    // An exact match leaves width and height as they are.
    for (uint32_t i = 0; i < modeCount; ++i) {
        if (modes[i].width == width && modes[i].height == height) {
            return true;
        }
    }
    for (uint32_t i = 0; i < modeCount; ++i) {
        if (modes[i].width >= width && modes[i].height >= height) {
            width = modes[i].width;
            height = modes[i].height;
            return false;
        }
    }
    width = 0;
    height = 0;
    return false;
}

void CScreenFrame::RemoveDuplicateModes() {
    // Compacts in place, which finds duplicates only because the table is sorted: 640x480,
    // 640x480, 800x600 becomes two modes.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < modeCount; ++i) {
        if (kept > 0 && modes[kept - 1].width == modes[i].width && modes[kept - 1].height == modes[i].height) {
            continue;
        }
        modes[kept++] = modes[i];
    }
    modeCount = kept;
}

void CScreenFrame::ReleaseSurfaces() {
    // Before the surfaces go, the main screen is cleared and presented once per buffer in its
    // chain.
    if (HasSurfaces() && g_mainScreen != nullptr) {
        CScreenFrame* screen = g_mainScreen;
        for (uint32_t i = 0; i < backBufferCount + 1; ++i) {
            screen->Clear();
            screen->Present();
        }
    }
    // The frame must not keep pointing into surfaces that go away.
    EndLock();
    if (display != nullptr) {
        display->ReleasePalette();
        display->ReleaseSurfaces();
        // Dropping the display makes the next SetVideoMode create a new one through OpenDisplay.
        display.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// Locking

void CScreenFrame::Lock() {
    // Already holding pixels, or having no surfaces, means there is nothing to lock.
    if (GetPixels() != nullptr || !HasSurfaces()) {
        return;
    }
    // Up to 100 tries, restoring lost surfaces first; if every try fails the frame keeps no pixels
    // and GetPixels stays null.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (display->IsLost(SurfaceId::Primary) && display->Restore(SurfaceId::Primary) != DisplayResult::Ok) {
            continue;
        }
        if (display->IsLost(SurfaceId::Back) && display->Restore(SurfaceId::Back) != DisplayResult::Ok) {
            continue;
        }
        platform::LockedPixels pixels;
        if (display->Lock(SurfaceId::Back, pixels) == DisplayResult::Ok) {
            locked = true;
            // The back surface's memory becomes block 0, using the row offsets built when the mode
            // was set.
            SetBlock(0, pixels.pixels, GetRowOffsets(), true);
            return;
        }
    }
}

// EndLock drops the unlock result; Unlock below returns it, or NoSurface when there is no display.
void CScreenFrame::EndLock() {
    if (!locked) {
        return;
    }
    if (display != nullptr) {
        (void)display->Unlock(SurfaceId::Back);
    }
    SetBlock(0, nullptr, GetRowOffsets());
    locked = false;
}

DisplayResult CScreenFrame::Unlock() {
    if (!locked) {
        return DisplayResult::Ok;
    }
    const DisplayResult result = display != nullptr ? display->Unlock(SurfaceId::Back) : DisplayResult::NoSurface;
    SetBlock(0, nullptr, GetRowOffsets());
    locked = false;
    return result;
}

template <typename Op>
auto CScreenFrame::WithLock(Op op) {
    if (IsLockState()) {
        return op();
    }
    Lock();
    struct Release {
        CScreenFrame& screen;
        ~Release() { screen.EndLock(); }
    } release{*this};
    return op();
}

// The screen is locked only if it has no pixels yet, and the destructor unlocks only a lock this
// object took and got.
CScreenLock::CScreenLock(CScreenFrame& screen) : screen_(screen) {
    if (screen.GetPixels() == nullptr) {
        screen.Lock();
        locked_ = screen.GetPixels() != nullptr;
    }
}

CScreenLock::~CScreenLock() {
    if (locked_) {
        (void)screen_.Unlock();
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

CBlitType* CScreenFrame::ChooseBlitType(CBlitType* type) {
    // Only 16-bit screens drawing with no blit type or the default one get a brightness blit in
    // its place.
    if (GetBitsPerPixel() != 16 || (type != nullptr && type != &GetDefaultBlit())) {
        return type;
    }
    // Above 1 brightens, below darkens, with darkening scaled twice as steeply: fadeLevel 0.5 at
    // brightness 1 gives -0.5, so a = -128, a darken of 128; brightness 1.25 at full fade gives a
    // = 32.
    const float x = fadeLevel * brightness - 1.0f;
    int a = static_cast<int>(x * 128.0f);
    if (a < 0) {
        a = static_cast<int>(x * 256.0f);
    }
    const BlitTypeObjects& types = GetBlitTypes();
    // 5-5-5 screens need a level of 8 either way and otherwise use the plain brightness blit;
    // 5-6-5 screens need 4 and otherwise keep the type passed in.
    if (!is565) {
        if (a >= 8) {
            types.screenBrighten->SetLevel(a);
            return types.screenBrighten;
        }
        if (-a >= 8) {
            types.screenDarken->SetLevel(-a);
            return types.screenDarken;
        }
        return types.screenBrightness;
    }
    if (a >= 4) {
        types.screenBrightenAlt->SetLevel(a);
        return types.screenBrightenAlt;
    }
    if (-a >= 4) {
        types.screenDarkenAlt->SetLevel(-a);
        return types.screenDarkenAlt;
    }
    return type;
}

bool CScreenFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) {
    CBlitType* chosen = ChooseBlitType(type);
    // The blit type is chosen before the lock is taken.
    return WithLock([&] { return CFrame::Blit(source, sourceRect, destRect, chosen); });
}

uint32_t CScreenFrame::FillValue(const CColor& color) const {
    CColor c = color;
    switch (GetBitsPerPixel()) {
        case 8: return c.GetIndex();
        case 16: {
            const uint32_t p = c.Get565();
            // For 5-5-5 the green field shifts down one bit and loses its lowest bit: white 0xFFFF
            // becomes 0x7FFF.
            return is565 ? p : ((p >> 1) & 0x7FE0) | (p & 0x1F);
        }
        case 24:
            // 24- and 32-bit values are packed with blue in the lowest byte.
            return static_cast<uint32_t>(c.GetBlue()) | (static_cast<uint32_t>(c.GetGreen()) << 8) |
                   (static_cast<uint32_t>(c.GetRed()) << 16);
        case 32:
            return static_cast<uint32_t>(c.GetBlue()) | (static_cast<uint32_t>(c.GetGreen()) << 8) |
                   (static_cast<uint32_t>(c.GetRed()) << 16) | (static_cast<uint32_t>(c.GetAlpha()) << 24);
        default: return 0;
    }
}

void CScreenFrame::ColorFill(const CRect& rect, uint32_t value) {
    CRect r = rect;
    CRect bounds;
    GetBounds(&bounds);
    // The rectangle is clipped to the frame; no overlap, or no surfaces, means no fill.
    if (!RectIntersect(bounds, r) || !HasSurfaces()) {
        return;
    }
    // The frame's offset is taken away to reach surface coordinates.
    r.Offset(-GetOffsetX(), -GetOffsetY());
    // The display cannot fill a locked surface: the lock is given up for the fill and taken again.
    const bool relock = locked;
    EndLock();
    const platform::DisplayRect area = ToDisplayRect(r);
    (void)display->ColorFill(SurfaceId::Back, &area, value);
    if (relock) {
        Lock();
    }
}

// Clearing is a fill with value 0.
void CScreenFrame::ClearRect(const CRect& rect) { ColorFill(rect, 0); }

void CScreenFrame::FillRect(const CRect& rect, const CColor& color) { ColorFill(rect, FillValue(color)); }

void CScreenFrame::Clear() {
    CRect bounds;
    GetBounds(&bounds);
    ClearRect(bounds);
}

void CScreenFrame::Fill(const CColor& color) {
    CRect bounds;
    GetBounds(&bounds);
    FillRect(bounds, color);
}

void CScreenFrame::DrawLine(int x1, int y1, int x2, int y2, const CColor& color) {
    WithLock([&] { CFrame::DrawLine(x1, y1, x2, y2, color); });
}

void CScreenFrame::DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) {
    WithLock([&] { CFrame::DrawAntiAliasedLine(x1, y1, x2, y2, color); });
}

bool CScreenFrame::GetPixelColor(int x, int y, CColor* color) {
    return WithLock([&] { return CFrame::GetPixelColor(x, y, color); });
}

uint32_t CScreenFrame::GetPixelValue(int x, int y) {
    return WithLock([&] { return CFrame::GetPixelValue(x, y); });
}

void CScreenFrame::SetPixelColor(int x, int y, const CColor& color) {
    WithLock([&] { CFrame::SetPixelColor(x, y, color); });
}

void CScreenFrame::RemapRect(const CRect& rect, const uint8_t* table) {
    WithLock([&] { CFrame::RemapRect(rect, table); });
}

void CScreenFrame::DrawRectOutline(const CRect& rect, const CColor& color) {
    WithLock([&] { CFrameInterface::DrawRectOutline(rect, color); });
}

void CScreenFrame::DrawBevel(const CRect& rect, const CColor& topLeft, const CColor& bottomRight) {
    WithLock([&] { CFrameInterface::DrawBevel(rect, topLeft, bottomRight); });
}

// ---------------------------------------------------------------------------------------------
// Presenting

bool CScreenFrame::Present() {
    // The next frame's draws may make forms again, whichever loop draws it.
    CFrame::RenewFormBudget();
    // In full screen nothing flips while the screen is locked or held, or without a display; the
    // flip's result is returned.
    if (g_fullScreen) {
        if (locked || held || display == nullptr) {
            return false;
        }
        return display->Flip() == DisplayResult::Ok;
    }
    if (!HasSurfaces()) {
        return false;
    }
    // The window's picture is the primary surface, which the display fits to the client area.
    const platform::DisplayMode mode = display->GetMode();
    // The whole mode area is copied; the copy's result is not checked and the call reports
    // success.
    const platform::DisplayRect whole{0, 0, mode.width, mode.height};
    (void)display->Blt(SurfaceId::Primary, &whole, SurfaceId::Back, &whole);
    return true;
}

void CScreenFrame::ClearBackBuffers() {
    for (uint32_t i = 0; i < bufferCount; ++i) {
        CRect bounds;
        GetBounds(&bounds);
        // Each buffer is filled with CColor(0, 0, 1, 255) when the 15-bit inverse table has data,
        // and cleared to 0 otherwise, then presented.
        if (InvColorTable15.HasData()) {
            FillRect(bounds, CColor(0, 0, 1, 255));
        } else {
            ClearRect(bounds);
        }
        Present();
    }
}

// ---------------------------------------------------------------------------------------------
// Palette, brightness and fades

void CScreenFrame::SetPalette(const CPalette& palette) {
    // Palettes without data or not in RGB form are ignored.
    if (!palette.HasData() || palette.GetKind() != kPaletteRgb) {
        return;
    }
    CFrame::SetPalette(palette);
    CPalette& own = *GetPalette();
    // After the copy, entry 0 is forced to black and entry 255 to white.
    own.SetEntry(0, 0, 0, 0);
    own.SetEntry(255, 255, 255, 255);
    const uint8_t* bgr = own.GetData();
    // Only brightness above about 1.01 lifts the hardware palette, by (brightness - 1) * 128 per
    // channel: 1.5 adds 64, so 200 clamps to 255. Darkening is not done here.
    const int lift = brightness - 1.0f > 0.01f ? static_cast<int>((brightness - 1.0f) * 128.0f) : 0;
    std::array<platform::PaletteEntry, 256> entries{};
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto channel = [lift](uint8_t v) { return static_cast<uint8_t>(std::clamp(v + lift, 0, 255)); };
        // The palette's bytes are stored blue, green, red; display entries take red, green, blue.
        entries[i] = {channel(bgr[3 * i + 2]), channel(bgr[3 * i + 1]), channel(bgr[3 * i]), 1};
    }
    // The hardware palette is set only when the display has one, while the 16-bit colour arrays
    // are rebuilt every time.
    if (display != nullptr && display->HasPalette()) {
        (void)display->SetPaletteEntries(0, entries);
    }
    BuildPaletteColorArrays16(own);
}

void CScreenFrame::SetBrightness(float factor) {
    // Negative factors become 0, and the palette is applied again so its lift follows the new
    // brightness.
    brightness = factor < 0.0f ? 0.0f : factor;
    SetPalette(*GetPalette());
}

void CScreenFrame::StartFadeIn(float seconds) {
    fadeState = kFadingIn;
    fadeDuration = seconds;
    fadeTimeLeft = seconds;
    darkTime = 0.0f;
}

void CScreenFrame::StartFadeOut(float seconds) {
    fadeState = kFadingOut;
    fadeDuration = seconds;
    fadeTimeLeft = seconds;
    darkTime = 0.0f;
}

void CScreenFrame::UpdateFade(float seconds) {
    // Time at near-zero level is counted even with no fade under way; five seconds of it starts a
    // one-second fade in, and starting any fade resets the count.
    if (fadeLevel <= 0.001f) {
        darkTime += seconds;
        // Nothing stays black for long by accident: a screen left dark comes back by itself.
        if (darkTime > 5.0f) {
            StartFadeIn(1.0f);
        }
    }
    if (fadeState == kFadeIdle) {
        return;
    }
    fadeTimeLeft = std::max(fadeTimeLeft - seconds, 0.0f);
    // A fade of no length is over at once.
    const float share = fadeDuration > 0.0f ? fadeTimeLeft / fadeDuration : 0.0f;
    fadeLevel = fadeState == kFadingIn ? 1.0f - share : share;
    // A finished fade lands exactly on 1 or 0 and goes idle.
    if (fadeTimeLeft == 0.0f) {
        fadeLevel = fadeState == kFadingIn ? 1.0f : 0.0f;
        fadeState = kFadeIdle;
    }
}

void CScreenFrame::PaletteTransition(CFrameInterface* image, const CRect* sourceRect, const CRect* destRect,
                                     CBlitType* type, const CPalette& target, uint32_t milliseconds) {
    const auto drawImage = [&] {
        // 8-bit screens draw no image here. A blit of the given rectangles needs both rectangles
        // and the type; otherwise the image is drawn at 0, 0 with the default blit.
        if (image == nullptr || GetBitsPerPixel() == 8) {
            return;
        }
        if (sourceRect != nullptr && destRect != nullptr && type != nullptr) {
            Blit(image, *sourceRect, *destRect, type);
        } else {
            BlitAt(image, 0, 0, &GetDefaultBlit());
        }
        Present();
    };
    const bool rgbTarget = target.HasData() && target.GetKind() == kPaletteRgb;
    // The palette is stepped over time only in full screen and towards an RGB target; otherwise
    // the target is applied at once below.
    if (g_fullScreen && rgbTarget) {
        transitionStart.Copy(*GetPalette());
        transitionWork.SetKind(kPaletteRgb);
        const uint8_t* start = transitionStart.GetData();
        const uint8_t* goal = target.GetData();
        uint8_t* work = transitionWork.GetData();
        const uint32_t t0 = platform::TickCount();
        const uint32_t end = t0 + milliseconds;
        uint64_t refresh = 0;
        do {
            WaitForDisplayRefresh(refresh);
            const uint32_t now = platform::TickCount();
            // f is the elapsed share clamped to 1, and 1 at once for zero milliseconds. A start of
            // 100, a goal of 200 and f = 0.25 give 125.
            const float f = milliseconds > 0
                                ? std::min(static_cast<float>(now - t0) / static_cast<float>(milliseconds), 1.0f)
                                : 1.0f;
            for (size_t i = 0; i < kPaletteBytes; ++i) {
                // The difference is taken in int, so a goal below the start steps downwards.
                work[i] = static_cast<uint8_t>(static_cast<int>(start[i] + (goal[i] - start[i]) * f));
            }
            SetPalette(transitionWork);
            drawImage();
        } while (static_cast<int32_t>(platform::TickCount() - end) < 0);
    }
    // The exact target is applied last, whether or not it was stepped towards.
    SetPalette(target);
    // Every buffer of the chain ends up holding the image.
    for (int i = 0; i < 4; ++i) {
        drawImage();
    }
}

void CScreenFrame::TransitionToBlack(CFrameInterface* image, const CRect* sourceRect, const CRect* destRect,
                                     CBlitType* type, uint32_t milliseconds) {
    // black is the all-zero palette made in the constructor.
    PaletteTransition(image, sourceRect, destRect, type, black, milliseconds);
}

// ---------------------------------------------------------------------------------------------
// The hold

void CScreenFrame::EnterGDIMode() {
    // Only a screen with a display that is neither locked nor already held enters the hold.
    if (display == nullptr || locked || held) {
        return;
    }
    held = true;
    // In a window, or when the display can show the desktop over full screen, being held is
    // enough; otherwise play turns windowed for the rest of the run.
    if (!g_fullScreen || display->FlipToDesktop()) {
        return;
    }
    ReadyWindowForWindowedPlay();
    if (g_mainScreen != nullptr) {
        ReleaseSurfaces();
        g_fullScreen = false;
        uint32_t width = static_cast<uint32_t>(GetWidth());
        uint32_t height = static_cast<uint32_t>(GetHeight());
        // The size is taken after ReleaseSurfaces, and windowed mode replaces the depth of 8 with
        // the desktop's, checked against the main screen's chosen depth.
        if (!SetVideoMode(width, height, 8, GetScreenBitDepth())) {
            platform::FatalExit("FATAL ERROR", "Couldn't set the screen full screen.");
        }
        // Leaving full screen may bring back the window's earlier size; it gets the picture's.
        ReadyWindowForWindowedPlay();
    }
}

void CScreenFrame::LeaveGDIMode() {
    // Leaving the hold only clears the flag; it does not bring back full screen.
    if (display != nullptr && held) {
        held = false;
    }
}
