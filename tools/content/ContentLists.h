// The sample sequences, fonts and splash overlays of the content builder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/content/ContentBuilder.h"

namespace content {

// "Cache/Resources/<entry>.Sequence": "!None" (no frames) or "Spinner" (eight frames with soft edges).
std::vector<uint8_t> MakeSequenceFile(const char* entry);
// Writes "Fonts/-<name>/<name>.tga", "Fonts/-<name>/Properties.txt" and "Cache/Fonts/<name>.Sequence"
// (the glyphs cut from the sheet by the engine) under the data folder.
bool BuildFont(const std::filesystem::path& data, const char* name, BuildReport* report);
// "Resources/Splash.FOO": two texts in two fonts, one with the substitution key "%PLAYER%". The
// fonts must be built first.
std::vector<uint8_t> MakeSplashOverlays(const std::filesystem::path& data);

}  // namespace content
