// The controls' sample content: the tree-row icons of the list boxes ("Folder Open Icon", "Folder
// Closed Icon", "File Icon" in "Interface/Textures").
#pragma once

#include <filesystem>

#include "tools/content/ContentBuilder.h"

namespace content {

// Whether the entry is one of these.
bool IsControlsEntry(const ManifestEntry& entry);
// Writes the entry's files: an icon's TGA with its ".Frame" source in "Cache/Interface/Textures".
bool BuildControlsEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report);

}  // namespace content
