// Video options and the start-up display mode.
#include "shell/VideoOptions.h"

#include "engine/app/Application.h"
#include "engine/app/DisplayDefaults.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Settings.h"
#include "engine/graphics/ScreenFrame.h"
#include "platform/MessageBox.h"

// Does nothing when there is no application or it has no screen.
void SetStartupDisplayMode(int bits, int width, int height) {
    CScreenFrame* screen = TheApplication != nullptr ? TheApplication->GetScreen() : nullptr;
    if (screen == nullptr) {
        return;
    }
    // A width or height of 0 takes all three values from the settings file, with the display
    // defaults as fallbacks, then passes each through its command-line switch, with the settings
    // value as the fallback.
    bool fromSettings = width == 0 || height == 0;
    if (fromSettings) {
        const char* file = SettingsLocation.fileName;
        const char* section = SettingsLocation.section;
        width = ReadIniInt(file, section, "Screen Width", GetDefaultScreenWidth());
        height = ReadIniInt(file, section, "Screen Height", GetDefaultScreenHeight());
        bits = ReadIniInt(file, section, "Screen Bit Depth", GetDefaultBitDepth());
        width = GetCommandLineNumber("/ScreenWidth", width);
        height = GetCommandLineNumber("/ScreenHeight", height);
        bits = GetCommandLineNumber("/ScreenBitDepth", bits);
    }
    int chosen = bits;
    uint32_t modeWidth = static_cast<uint32_t>(width);
    uint32_t modeHeight = static_cast<uint32_t>(height);
    // The asked depth is passed twice. Only a failed 24-bit request gets a second try: at 32 bits
    // with 24 as the last argument, and chosen then records 32.
    bool set = screen->SetVideoMode(modeWidth, modeHeight, bits, bits);
    if (!set && bits == 24) {
        chosen = 32;
        // The size is set again from the asked width and height before the retry.
        modeWidth = static_cast<uint32_t>(width);
        modeHeight = static_cast<uint32_t>(height);
        set = screen->SetVideoMode(modeWidth, modeHeight, 32, 24);
    }
    if (!set) {
        platform::FatalExit("FATAL ERROR", "Couldn't set resolution");
    }
    // The depth that worked is stored only for a mode read from the settings, not for one the
    // caller passed.
    if (fromSettings) {
        screen->SetChosenBitDepth(chosen);
    }
    // Brightness always comes from the settings, default 1, however the mode was chosen.
    screen->SetBrightness(static_cast<float>(
        ReadIniFloat(SettingsLocation.fileName, SettingsLocation.section, "Screen Brightness", 1.0f)));
}

CVideoOptionsDialog::CVideoOptionsDialog(CJWindow* parent) : CJDialog(parent, "Video Options") {
    // A fixed 400 by 300 rectangle at the origin, plus the dialog's close button.
    SetRect(CRect{0, 0, 400, 300});
    AddCloseButton();
}

CVideoOptionsDialog::~CVideoOptionsDialog() = default;

void CVideoOptionsDialog::Notify(CJWindow* child, int code) { CJDialog::Notify(child, code); }

CGameVideoOptionsDialog::CGameVideoOptionsDialog(CJWindow* parent) : CVideoOptionsDialog(parent) {}

CGameVideoOptionsDialog::~CGameVideoOptionsDialog() = default;

void CGameVideoOptionsDialog::Notify(CJWindow* child, int code) { CVideoOptionsDialog::Notify(child, code); }
