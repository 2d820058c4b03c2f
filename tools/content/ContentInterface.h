// The window toolkit's sample content: the classic window textures, the "Caromble" alpha skin with
// its frames and their side object files, a skin that keeps every default, no sounds (the builder writes every sound).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/content/ContentBuilder.h"

namespace content {

// Whether the entry is one of these (lists "User Interface Textures" and "Skin Themes").
bool IsInterfaceEntry(const ManifestEntry& entry);
// Builds the entry's files; the "Caromble" skin also writes its frames (".Frame" sources in
// "Cache/Resources" with side object files in "Resources"), which it names.
bool BuildInterfaceEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report);
// How many files building the entry writes.
int InterfaceFileCount(const ManifestEntry& entry);

// The names of the skin's frames in the "Frames" list.
std::vector<const char*> GetSkinFrameNames();

}  // namespace content
