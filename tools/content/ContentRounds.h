// The sample rounds: background pictures, the creatures' and layers' sequences, and two round sets
// with checkpoints over the sample layouts.
#pragma once

#include <filesystem>

#include "tools/content/ContentBuilder.h"

namespace content {

// Writes every file below under the data folder; each goes into the report.
void BuildRoundsContent(const std::filesystem::path& data, BuildReport* report);
// The number of files BuildRoundsContent writes.
int RoundsContentFileCount();

}  // namespace content
