// Video options and the start-up display mode.
#include "shell/options/VideoOptions.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/app/DisplayDefaults.h"
#include "engine/core/CommandLine.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/Settings.h"
#include "engine/core/ValueNameList.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JDropList.h"
#include "engine/ui/JPanel.h"
#include "engine/ui/JSlider.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/JTabControl.h"
#include "platform/MessageBox.h"
#include "shell/GameHost.h"

namespace {

const CLocalizedString kTitle("Configure Video", "");
const CLocalizedString kGeneralText("General", "");
const CLocalizedString kInfoText("Info", "");
const CLocalizedString kBrightnessText("   &Brightness:", "");
const CLocalizedString kPixelFormatText("Pixel Format:", "");
const CLocalizedString kBackBuffersText("Back Buffers:", "");
const CLocalizedString kVideoMemoryText("In Video memory", "");
const CLocalizedString kSystemMemoryText("In System memory", "");
const CLocalizedString kDoneText(" &Done ", "");
const CLocalizedString kFixColorsText("Fix Colors", "");
const CLocalizedString kBackgroundText("Background:", "");
const CLocalizedString kNoBackgroundText("No Background Image", "");
const CLocalizedString kStillBackgroundText("Still Background Image", "");
const CLocalizedString kAnimatedBackgroundText("Animated Background", "");

// Stored key for brightness; Notify writes the slider's value here through the deferred settings,
// and ReadScreenBrightness reads it back at start-up.
constexpr const char* kBrightnessKey = "Screen Brightness";
constexpr const char* kLegacyColorKey = "Use Legacy Color Mode2";
// Upper bound both for a stored brightness and for the slider, whose lower end is 1.0.
constexpr float kBrightest = 1.5f;
// The single-precision step of one slider position, halved: 100 positions span 1.0 .. 1.5.
constexpr float kBrightnessPerPosition = 0.01f;

// Settings file and section are looked up from SettingsLocation at each call, so every read and
// write in this file follows its current value.
const char* File() { return SettingsLocation.fileName; }
const char* Section() { return SettingsLocation.section; }

// The background detail levels by name, filled on first use; the index is the level.
CNamedList* BackgroundDetailNames() {
    // Static, so every background drop list of every dialog shares the one list.
    static CStringValueList names;
    // Filled only while empty, so later calls return the same three entries without adding
    // duplicates.
    if (names.GetCount() == 0) {
        // Each entry's data is the count before it is added, giving no background 0, still 1 and
        // animated 2.
        for (const CLocalizedString* text : {&kNoBackgroundText, &kStillBackgroundText, &kAnimatedBackgroundText}) {
            (void)names.Add(text->GetText(), names.GetCount());
        }
    }
    return &names;
}

}  // namespace

float ReadScreenBrightness() {
    // Missing key gives 1.0.
    const double stored = ReadIniFloat(File(), Section(), kBrightnessKey, 1.0f);
    // A NaN or infinite value would pass through clamp unchanged, so it is replaced first.
    if (!std::isfinite(stored)) {
        return 1.0f;
    }
    // Allows 0 .. 1.5, wider than the slider's 1.0 .. 1.5: a stored 0.8 is applied as 0.8, while
    // the dialog's slider shows it at position 0.
    return static_cast<float>(std::clamp(stored, 0.0, static_cast<double>(kBrightest)));
}

// Slider position for a brightness, also used to place the slider from the screen's current
// brightness.
uint32_t BrightnessToSliderPosition(float brightness) {
    if (!std::isfinite(brightness)) {
        brightness = 1.0f;
    }
    // Below 1.0 maps to position 0 and above 1.5 to the top, e.g. 2.0 gives 100.
    brightness = std::clamp(brightness, 1.0f, kBrightest);
    // Conversion truncates rather than rounds: 1.25 gives 50, and anything just under 1.005 gives
    // 0.
    const auto position = static_cast<uint32_t>((brightness - 1.0f) * 200.0f);
    // Second bound against a float product a hair over 100.
    return std::min(position, CVideoOptionsDialog::kSliderTop);
}

float SliderPositionToBrightness(uint32_t position) {
    // Positions past the top count as the top, so the result never exceeds kBrightest; 40 gives 40
    // x 0.5 x 0.01 + 1 = 1.2.
    const auto clamped = static_cast<float>(std::min(position, CVideoOptionsDialog::kSliderTop));
    return clamped * 0.5f * kBrightnessPerPosition + 1.0f;
}

void SetStartupDisplayMode(CApplication& app, int bits, int width, int height) {
    CScreenFrame* screen = app.GetScreen();
    // Without a screen nothing is read, written or set.
    if (screen == nullptr) {
        return;
    }
    // The stored size goes back at once, so the file always names the size the game starts at
    // when no switch is given.
    int storedWidth = ReadIniInt(File(), Section(), "Screen Width", GetDefaultScreenWidth());
    int storedHeight = ReadIniInt(File(), Section(), "Screen Height", GetDefaultScreenHeight());
    WriteIniInt(File(), Section(), "Screen Width", storedWidth);
    WriteIniInt(File(), Section(), "Screen Height", storedHeight);
    // Either size being 0 means the caller gave no mode, and then the passed bits are also
    // ignored: depth comes from the settings, then the switch; a given mode ignores the switches
    // entirely.
    if (width == 0 || height == 0) {
        width = GetCommandLineNumber("/ScreenWidth", storedWidth);
        height = GetCommandLineNumber("/ScreenHeight", storedHeight);
        bits = ReadIniInt(File(), Section(), "Screen Bit Depth", GetDefaultBitDepth());
        bits = GetCommandLineNumber("/ScreenBitDepth", bits);
    }
    auto modeWidth = static_cast<uint32_t>(width);
    auto modeHeight = static_cast<uint32_t>(height);
    bool set = screen->SetVideoMode(modeWidth, modeHeight, bits, bits);
    // Retry happens only for a 24-bit request; a failed 16- or 32-bit request goes straight to the
    // fatal exit.
    if (!set && bits == 24) {
        // A display without 24-bit modes runs the 24-bit request at 32 bits.
        modeWidth = static_cast<uint32_t>(width);
        modeHeight = static_cast<uint32_t>(height);
        set = screen->SetVideoMode(modeWidth, modeHeight, 32, 24);
    }
    if (!set) {
        // Process ends here, so the code below always runs on a screen with a mode set.
        platform::FatalExit("FATAL ERROR", "Couldn't set resolution");
    }
    // The requested depth chooses the image caches, also when the 32-bit retry was used.
    screen->SetChosenBitDepth(bits);
    // Brightness comes from the settings file, not from what the screen held before.
    screen->SetBrightness(ReadScreenBrightness());
}

// ---------------------------------------------------------------------------------------------
// The dialog

CVideoOptionsDialog::CVideoOptionsDialog(CJWindow* parent, CGameHost* game)
    : CJDialog(parent, kTitle.GetText()), game(game) {
    AddCloseButton();
    // Without an application or screen the dialog still builds: brightness shows as 1.0 and the
    // info page reports 0 back buffers.
    CScreenFrame* screen = TheApplication != nullptr ? TheApplication->GetScreen() : nullptr;
    // Pages are built first and owned here until handed to the tab control below; the raw pointers
    // stay in use after that hand-over.
    auto ownedGeneralPage = std::make_unique<CJPanel>(this, kGeneralText.GetText());
    generalPage = ownedGeneralPage.get();
    auto ownedInfoPage = std::make_unique<CJPanel>(this, kInfoText.GetText());
    infoPage = ownedInfoPage.get();

    auto ownedBrightnessLabel = std::make_unique<CJStaticText>(generalPage, kBrightnessText);
    brightnessLabel = ownedBrightnessLabel.get();
    brightnessLabel->SetAlignment(Justify::Right);
    generalPage->AddChild(std::move(ownedBrightnessLabel), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap,
                          PlaceFlags::None);
    // Passes kSliderTop + 1 with the top position at kSliderTop, the same bound both conversion
    // functions use.
    auto ownedBrightnessSlider = std::make_unique<CJSlider>(generalPage, kSliderTop + 1, 0);
    brightnessSlider = ownedBrightnessSlider.get();
    brightnessSlider->SetValue(BrightnessToSliderPosition(screen != nullptr ? screen->GetBrightness() : 1.0f), true);
    // Slider is given the label's width.
    brightnessSlider->SetWidth(brightnessLabel->GetWidth());
    generalPage->AddChild(std::move(ownedBrightnessSlider), Place::RightOfPrevious, nullptr, kDefaultGap, kDefaultGap,
                          PlaceFlags::None);

    // Pixel format row exists only on 16-bit screens; otherwise pixelFormatLabel and
    // pixelFormatText stay null, which the layout below and SetPixelFormatText check.
    if (screen != nullptr && screen->GetBitsPerPixel() == 16) {
        auto ownedPixelFormatLabel = std::make_unique<CJStaticText>(infoPage, kPixelFormatText);
        pixelFormatLabel = ownedPixelFormatLabel.get();
        pixelFormatLabel->SetAlignment(Justify::Right);
        infoPage->AddChild(std::move(ownedPixelFormatLabel), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap,
                           PlaceFlags::None);
        // Created with a placeholder; SetPixelFormatText replaces it at once through
        // SetTextKeepSize.
        pixelFormatText =
            infoPage->AddChild(std::make_unique<CJStaticText>(infoPage, "xxxxxxxxx"), Place::RightOfPrevious, nullptr,
                               kDefaultGap, kDefaultGap, PlaceFlags::None);
        SetPixelFormatText();
    }
    auto ownedBackBuffersLabel = std::make_unique<CJStaticText>(infoPage, kBackBuffersText);
    backBuffersLabel = ownedBackBuffersLabel.get();
    backBuffersLabel->SetAlignment(Justify::Right);
    // Back buffers row goes under the pixel format row when there is one, else at the top of the
    // page.
    if (pixelFormatLabel != nullptr) {
        infoPage->AddChild(std::move(ownedBackBuffersLabel), Place::BelowRightAligned, pixelFormatLabel, kDefaultGap,
                           kDefaultGap, PlaceFlags::None);
    } else {
        infoPage->AddChild(std::move(ownedBackBuffersLabel), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap,
                           PlaceFlags::None);
    }
    CString buffers;
    const bool inVideoMemory = screen != nullptr && screen->IsInVideoMemory();
    // Example: two back buffers in video memory read "2 In Video memory"; no screen reads "0 In
    // System memory".
    buffers.Format("%d %s", screen != nullptr ? static_cast<int>(screen->GetBackBufferCount()) : 0,
                   (inVideoMemory ? kVideoMemoryText : kSystemMemoryText).GetText().GetText());
    backBuffersText = infoPage->AddChild(std::make_unique<CJStaticText>(infoPage, buffers), Place::RightOfPrevious,
                                         nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    // Fix Colors is added on every screen, even where no pixel format row is shown.
    fixColorsButton = infoPage->AddChild(std::make_unique<CJButton>(infoPage, kFixColorsText), Place::BelowPrevious,
                                         nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);

    auto ownedTabControl = std::make_unique<CJTabControl>(this);
    tabControl = ownedTabControl.get();
    (void)tabControl->AddPage(std::move(ownedGeneralPage));
    (void)tabControl->AddPage(std::move(ownedInfoPage));
    // Dialog opens on the General page.
    tabControl->SelectPage(0, true);
    AddChild(std::move(ownedTabControl), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    doneButton = AddChild(std::make_unique<CJButton>(this, kDoneText), Place::CenteredBelowPrevious, nullptr, 0, 6,
                          PlaceFlags::None);
    // Default and cancel both map to Done, so every way out goes through its Close in Notify.
    SetDefaultButton(doneButton);
    SetCancelButton(doneButton);
}

CVideoOptionsDialog::~CVideoOptionsDialog() = default;

// Order matters: the tab control is sized to its pages and the dialog grown to it before Done is
// placed below it and the dialog grown again.
void CVideoOptionsDialog::LayOutAroundPages() {
    tabControl->FitToPages();
    GrowToFit(tabControl, kDefaultGap);
    doneButton->Place(Place::CenteredBelowPrevious, nullptr, 0, 6, PlaceFlags::None);
    GrowToFit(doneButton, kDefaultGap);
}

void CVideoOptionsDialog::RedrawScene() {
    // Without a game, changes apply to the screen only and nothing is redrawn.
    if (game != nullptr) {
        game->InvalidateScreen();
    }
}

void CVideoOptionsDialog::SetPixelFormatText() {
    // Nothing to update on screens other than 16 bits.
    if (pixelFormatText == nullptr) {
        return;
    }
    const CScreenFrame* screen = TheApplication != nullptr ? TheApplication->GetScreen() : nullptr;
    // No screen reads as "565"; with the legacy flag set the text becomes e.g. "555 Legacy Mode".
    CString text(screen == nullptr || screen->Is565() ? "565" : "555");
    if (ReadIniInt(File(), Section(), kLegacyColorKey, 0) != 0) {
        text += " Legacy Mode";
    }
    pixelFormatText->SetTextKeepSize(text.GetText());
}

void CVideoOptionsDialog::Update(float seconds) {
    // A dragged slider is written once it is let go, not at every step of the drag.
    if (!brightnessSlider->HoldsPress()) {
        // Brightness changes collect in pending and reach the file here, at the next update with
        // the slider released.
        pending.Flush();
    }
    CJDialog::Update(seconds);
}

void CVideoOptionsDialog::Notify(CJWindow* child, WindowNotice code) {
    CScreenFrame* screen = TheApplication != nullptr ? TheApplication->GetScreen() : nullptr;
    // Done returns before the base Notify, since the dialog no longer exists.
    if (code == WindowNotice::Invoked && child == doneButton) {
        // The dialog is gone after Close: nothing of it is touched.
        (void)Close();
        return;
    }
    if (code == WindowNotice::Invoked && child == fixColorsButton) {
        // Stored flag toggles: any nonzero value becomes 0, and 0 becomes 1; it is written at
        // once, not deferred.
        WriteIniInt(File(), Section(), kLegacyColorKey, ReadIniInt(File(), Section(), kLegacyColorKey, 0) != 0 ? 0 : 1);
        if (screen != nullptr) {
            // Screen's layout flips independently of the stored flag, and only when there is a
            // screen.
            screen->Set565(!screen->Is565());
        }
        RedrawScene();
        SetPixelFormatText();
    } else if (code == WindowNotice::Changed && child == brightnessSlider) {
        // Brightness applies to the screen live at each change, while the file write waits in
        // pending.
        const float brightness = SliderPositionToBrightness(brightnessSlider->GetValue());
        pending.SetFloat(kBrightnessKey, brightness);
        if (screen != nullptr) {
            screen->SetBrightness(brightness);
        }
        RedrawScene();
    }
    // Every notice but Done also reaches the base dialog.
    CJDialog::Notify(child, code);
}

// ---------------------------------------------------------------------------------------------
// The game's dialog

CGameVideoOptionsDialog::CGameVideoOptionsDialog(CJWindow* parent, CGameHost* game)
    : CVideoOptionsDialog(parent, game) {
    // Background row joins the General page under the brightness row.
    CJPanel* page = GetGeneralPage();
    backgroundLabel =
        page->AddChild(std::make_unique<CJStaticText>(page, kBackgroundText), Place::BelowPreviousRightAligned, nullptr,
                       kDefaultGap, kDefaultGap, PlaceFlags::None);
    // List is built from the shared names, whose data are the level numbers 0 .. 2.
    backgroundList = page->AddChild(std::make_unique<CJDropList>(page, BackgroundDetailNames(), 999999),
                                    Place::RightOfPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    // The levels read from least to most detail, not alphabetically as drop lists are built.
    backgroundList->SetSortFlag(0);
    // List is given again once sorting is off, so its entries follow the name list's index order.
    backgroundList->SetNamedList(BackgroundDetailNames());
    // Without a game the list shows the animated level.
    const BackgroundDetail shown = game != nullptr ? game->GetBackgroundDetailLevel() : BackgroundDetail::Animated;
    backgroundList->SelectByData(StoredBackgroundDetail(shown), true);
    // Dialog is re-laid out because the General page grew by a row.
    LayOutAroundPages();
}

CGameVideoOptionsDialog::~CGameVideoOptionsDialog() = default;

void CGameVideoOptionsDialog::Notify(CJWindow* child, WindowNotice code) {
    if (code == WindowNotice::Changed && child == backgroundList) {
        // The list's data is the level's stored number.
        const int selected = backgroundList->GetSelectedItem();
        // Nothing selected (a negative index) or an index past the levels changes nothing; without
        // a game the choice is only shown.
        if (game != nullptr && selected >= 0 && selected < kBackgroundDetailCount) {
            const BackgroundDetail level = BackgroundDetailFromStored(selected, BackgroundDetail::Animated);
            // Game is told only on a real change, so reselecting the current level does nothing.
            if (level != game->GetBackgroundDetailLevel()) {
                game->SetBackgroundDetailLevel(level);
            }
        }
    }
    CVideoOptionsDialog::Notify(child, code);
}
