// The sample rounds: background pictures, the creatures' and layers' sequences, three background
// themes over them and the music tracks, and two round sets with checkpoints over the sample layouts.
#pragma once

#include <filesystem>

#include "tools/content/ContentBuilder.h"

namespace content {

// Writes every file below under the data folder; each goes into the report. The themes name tracks
// of "Music/" and are written once those tracks are there.
void BuildRoundsContent(const std::filesystem::path& data, BuildReport* report);
// Whether the data folder holds every track the themes name.
bool HasThemeTracks(const std::filesystem::path& data);
// The number of files BuildRoundsContent writes into the data folder.
int RoundsContentFileCount(const std::filesystem::path& data);

}  // namespace content
