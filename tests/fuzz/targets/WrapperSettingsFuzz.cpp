// The installer wrapper's "settings.txt", read from an archive entry into the settings record the
// splash and the partner values are made from, then shown as the information box's text.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/PartnerValues.h"
#include "wrapper/SplashWindow.h"
#include "wrapper/WrapperSettings.h"

namespace {

// Runs one fuzz input through parsing, formatting, the store key path, splash placement and
// drawing. Every result is thrown away, so a run fails only by crashing or tripping a sanitizer.
void FuzzWrapperSettings(const uint8_t* data, size_t size) {
    // The input goes into its own heap block of at least one byte, so an empty input still gets a
    // non-null pointer and is not taken for an allocation failure.
    auto* bytes = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (bytes == nullptr) {
        return;
    }
    if (size > 0) {
        std::memcpy(bytes, data, size);
    }
    CFileStream stream;
    // Wraps the copy in a read-only memory-backed stream. If it cannot be attached, nothing else
    // runs.
    if (!stream.Attach(std::make_unique<CMemoryFileBuf>(bytes, static_cast<uint32_t>(size)), kOpenRead)) {
        return;
    }
    CWrapperSettings settings;
    ParseWrapperSettings(settings, stream);
    // Again as make-wrapper reads it, noting what is read otherwise.
    if (stream.Seek(0)) {
        // The second parse fills its own record, so `settings` keeps what the first parse gave
        // without notes.
        CWrapperSettings noted;
        std::vector<std::string> notes;
        ParseWrapperSettings(noted, stream, &notes);
    }
    (void)FormatWrapperSettings(settings);
    (void)GetStoreApplicationKeyPath(settings.applicationId);
    (void)ComputeSplashPlacement(settings, {1024, 768});
    // Fixed splash dimensions replace whatever the input set before the placement that sizes the
    // pixel buffer is computed.
    settings.splashWidth = 3;
    settings.splashHeight = 2;
    const platform::WindowPlacement placement = ComputeSplashPlacement(settings, {1024, 768});
    // One `uint32_t` per placed pixel. Both sides are widened to `size_t` before multiplying.
    std::vector<uint32_t> pixels(static_cast<size_t>(placement.width) * static_cast<size_t>(placement.height));
    // Drawing gets an extracted fraction of one half beside a shown fraction above one.
    settings.extractedFraction = 0.5f;
    settings.shownFraction = 2.0f;
    DrawSplash(settings, pixels.data(), placement.width, placement.width, placement.height);
}

// The seeds are an empty file and a full file built by the test helper ending at END. One mixes a
// lowercase key, a colour of 300,-2, negative numbers, lone CR and LF line ends, comment text
// after END and a key after it. The last gives a THICK border with an EXTRACT bar and a height.
std::vector<std::string> WrapperSettingsSeeds() {
    return {
        "",
        wrappertest::Settings({"APPLICATION_ID=2", "CHANNEL_ID=4", "CHANNEL_NAME=Partner name", "SPLASH_TIME=2000",
                               "SPLASH_WINDOW_BORDER_STYLE=THIN\t/ NONE, THIN, THICK", "SHOW_PROGRESS_BAR=TRUE",
                               "PROGRESS_BAR_TYPE=TOTAL", "PROGRESS_BAR_FOREGROUND_COLOR=255,255,255", "END"}),
        "progress_bar_height=-7\nPROGRESS_BAR_BACKGROUND_COLOR=300,-2\rSPLASH_TIME=-1\n\rEND / stop\nCHANNEL_ID=9",
        "SPLASH_WINDOW_BORDER_STYLE=THICK\nSHOW_PROGRESS_BAR=TRUE\nPROGRESS_BAR_TYPE=EXTRACT\nPROGRESS_BAR_HEIGHT=12",
    };
}

}  // namespace

// Registers the target as "wrapper-settings" with its run function and seed list.
CAROMBLE_FUZZ_TARGET("wrapper-settings", FuzzWrapperSettings, WrapperSettingsSeeds);
