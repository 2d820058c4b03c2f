// Video options and the start-up display mode.
#include "shell/VideoOptions.h"

#include "engine/core/Application.h"
#include "engine/core/DisplayDefaults.h"
#include "engine/core/Settings.h"
#include "engine/core/SystemHelpers.h"
#include "engine/graphics/ScreenFrame.h"
#include "platform/MessageBox.h"

void SetStartupDisplayMode(int bits, int width, int height) {
    CApplication* app = TheApplication;
    if (app == nullptr || app->screen == nullptr) {
        return;
    }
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
    bool set = app->screen->SetVideoMode(bits, width, height, bits);
    if (!set && bits == 24) {
        chosen = 32;
        set = app->screen->SetVideoMode(32, width, height, 24);
    }
    if (!set) {
        platform::FatalExit("FATAL ERROR", "Couldn't set resolution");
    }
    if (fromSettings) {
        app->screenBitDepth = chosen;
    }
    app->screen->SetBrightness(
        static_cast<float>(ReadIniFloat(SettingsLocation.fileName, SettingsLocation.section, "Screen Brightness", 1.0f)));
}
