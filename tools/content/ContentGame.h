// The game object's own sample content: the description of the game's module, the mouse pointer,
// the menu ball, and the score board and main menu pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/content/ContentBuilder.h"

class CFrame;

namespace content {

// Whether the entry is one of these (list "Module Info", and the pointer and menu ball sequences).
bool IsGameEntry(const ManifestEntry& entry);
bool BuildGameEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report);

// "Resources/TheGame.modinfo": the game's module with the program's name, build and version text.
std::vector<uint8_t> MakeGameModuleInfo();
// "MouseCursor" (one arrow, hotspot at its tip) or "Menu Ball" (a rolling ball); empty otherwise.
std::vector<uint8_t> MakeGameSequenceFile(const char* name);

// A sequence source of the frames the function draws, at the rate.
std::vector<uint8_t> SequenceOf(int frames, float fps, void (*draw)(CFrame&, int));

// Raw 32-bit pictures with their offsets (minus the hotspot's pixel position).
// The pointer: a white arrow with a black rim pointing up and left, hotspot at its tip (0, 0).
void DrawPointerFrame(CFrame& frame);
// Frame i of the menu ball, hotspot in the middle: a highlight goes once round the ball over the
// sequence.
void DrawMenuBallFrame(CFrame& frame, int i);
// 640 x 480, hotspot top-left, transparent left of x 505: the score board beside the playfield,
// with dark wells under its texts and a hole where the advertisement panel shows through.
void DrawScoreBoardFrame(CFrame& frame);
// 640 x 480, opaque, hotspot top-left: the main menu with the menu balls' walls and target zone.
void DrawMainMenuPicture(CFrame& frame);

inline constexpr int kScoreBoardLeft = 505;
inline constexpr int kMenuBallFrames = 8;
inline constexpr int kMenuBallSide = 12;

}  // namespace content
