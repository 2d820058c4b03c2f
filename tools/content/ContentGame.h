// The game object's own sample content: the description of the game's module.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/content/ContentBuilder.h"

namespace content {

// Whether the entry is one of these (list "Module Info").
bool IsGameEntry(const ManifestEntry& entry);
bool BuildGameEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report);

// "Resources/TheGame.modinfo": the game's module with the program's name, build and version text.
std::vector<uint8_t> MakeGameModuleInfo();

}  // namespace content
