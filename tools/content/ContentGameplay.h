// The sample content of the play objects: ball, ship, power-up, brick and spark sequences, the
// particle generators, and one brick type per kind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/content/ContentBuilder.h"

namespace content {

// Entries of the manifest rows this part provides.
bool IsGameplayEntry(const ManifestEntry& entry);
// Writes one manifest entry of this part.
bool BuildGameplayEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report);
// Writes what no fixed name looks up: brick looks, sparks and the brick types. Runs after the
// manifest entries, whose sounds, sequences and generators the brick types name.
bool BuildGameplayExtras(const std::filesystem::path& data, BuildReport* report);
// The number of files BuildGameplayExtras writes.
int GameplayExtraFileCount();

// Everything the play objects load, without the fonts and pictures of the rest of the set: the
// "!None" sequence, this part's manifest entries, every sound and the extras. For tests.
bool BuildGameplayContent(const std::filesystem::path& programFolder, BuildReport* report);

// The number of frames of a gameplay sequence; 0 for a name this part does not draw.
int GameplaySequenceFrames(const char* name);
// The sequence file of a gameplay sequence; empty for a name this part does not draw.
std::vector<uint8_t> MakeGameplaySequenceFile(const char* name);

}  // namespace content
