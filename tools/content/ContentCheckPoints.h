// The checkpoints' start pictures: one sequence per checkpoint of the sample round sets, the
// picture the new-game dialog shows on the checkpoint's start button ("Checkpoints/<set>-<round>").
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/content/ContentBuilder.h"

class CFrame;

namespace content {

// Whether the entry is one of these sequences.
bool IsCheckPointEntry(const ManifestEntry& entry);
bool BuildCheckPointEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report);

// The sequence file of the named picture; empty for any other name.
std::vector<uint8_t> MakeCheckPointSequenceFile(const char* name);
// The named picture, hotspot top-left: the round's playfield in small, the set's colours behind a
// wall of bricks, a ball and the ship. False for any other name.
bool DrawCheckPointPicture(CFrame& frame, const char* name);

inline constexpr int kCheckPointPictureWidth = 120;
inline constexpr int kCheckPointPictureHeight = 90;

}  // namespace content
