// CWrapperSettings: the wrapper's one record of settings and splash state, and the reader of
// "settings.txt".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/String.h"

class CFileStream;
class CSplashWindow;
struct CSplashBitmap;

enum SplashBorderStyle : int32_t { kBorderNone = 0, kBorderThin = 1, kBorderThick = 2 };
enum ProgressBarType : int32_t { kProgressExtract = 0, kProgressTotal = 1 };

// The tallest progress bar the wrapper draws; a taller or negative height is cut to this range.
inline constexpr int32_t kMaxProgressBarHeight = 1024;
// The longest splash wait in milliseconds; a longer SPLASH_TIME is cut to it.
inline constexpr uint32_t kMaxSplashTime = 60000;

struct CWrapperSettings {
    CWrapperSettings();
    ~CWrapperSettings();
    CWrapperSettings(const CWrapperSettings&) = delete;
    CWrapperSettings& operator=(const CWrapperSettings&) = delete;
    CWrapperSettings(CWrapperSettings&& other) noexcept;
    CWrapperSettings& operator=(CWrapperSettings&& other) noexcept;

    int32_t applicationId = -1;
    CString applicationName;  // kept; nothing reads it
    int32_t channelId = -1;
    CString channelName;
    uint32_t splashTime = 3000;  // milliseconds
    int32_t borderStyle = kBorderNone;
    bool showProgressBar = false;
    int32_t progressBarType = kProgressTotal;
    int32_t progressBarHeight = 5;
    uint32_t backgroundColor = 0;         // red | green << 8 | blue << 16
    uint32_t foregroundColor = 0xFFFFFF;  // the same packing
    bool verySilent = false;
    CString commandLine;
    std::unique_ptr<CSplashBitmap> splashBitmap;
    int32_t splashWidth = 480;
    int32_t splashHeight = 360;
    std::unique_ptr<CSplashWindow> splashWindow;
    uint32_t startTick = 0;
    uint32_t lastPaintTick = 0;  // when the splash was last shown
    uint32_t paintCount = 0;     // how often it was shown
    float checkShare = 0.0f;     // the bar's share filled by the check pass before the copy
    float extractedFraction = 0.0f;
    float timeFraction = 0.0f;
    float shownFraction = 0.0f;
    bool running = true;  // cleared when the splash window goes
};

// The process's one record; tests start it over with `WrapperSettings() = CWrapperSettings()`.
CWrapperSettings& WrapperSettings();

// Reads "settings.txt" from the stream line by line into the record (see the .cpp for the rules); a
// UTF-8 byte-order mark at its start is skipped. When notes is given, it gets one line for each thing
// the reading makes of the file other than its writer may mean: a byte-order mark, a key the wrapper
// does not know, and a value read as something else, with the key, the value and what is used.
void ParseWrapperSettings(CWrapperSettings& settings, CFileStream& stream, std::vector<std::string>* notes = nullptr);

// The settings as "KEY=value" lines in the file's own terms, for the information box.
CString FormatWrapperSettings(const CWrapperSettings& settings);
