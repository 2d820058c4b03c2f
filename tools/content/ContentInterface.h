// The window toolkit's sample content: the classic window textures, the "Caromble" alpha skin with
// its frames and their side object files, a skin that keeps every default, and the interface sounds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/content/ContentBuilder.h"

namespace content {

// Whether the entry is one of these (lists "User Interface Textures", "Skin Themes", "Sounds").
bool IsInterfaceEntry(const ManifestEntry& entry);
// Builds the entry's files; the "Caromble" skin also writes its frames (".Frame" sources in
// "Cache/Resources" with side object files in "Resources"), which it names.
bool BuildInterfaceEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report);
// How many files building the entry writes.
int InterfaceFileCount(const ManifestEntry& entry);

// The names of the skin's frames in the "Frames" list.
std::vector<const char*> GetSkinFrameNames();
// A short 16-bit mono PCM WAV tone.
std::vector<uint8_t> MakeToneWave(int hertz, int milliseconds);

}  // namespace content
