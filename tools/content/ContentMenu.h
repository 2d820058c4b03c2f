// The main menu's sample content: the six sequences of the command buttons (an arm reaching in
// from the right holding a panel that flips in), and the help page the options menu opens.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/content/ContentBuilder.h"

class CFrame;

namespace content {

// Whether the entry is one of these ("Interface/Menu Button/..." sequences, the program folder's
// "readme.htm").
bool IsMenuEntry(const ManifestEntry& entry);
bool BuildMenuEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report);

// The sequence source of a button sequence by its name below "Interface/Menu Button/"; empty for
// another name.
std::vector<uint8_t> MakeMenuButtonSequence(const char* name);
// The help page: plain HTML in ASCII.
std::vector<uint8_t> MakeReadme();

// Frame i of a button sequence, 291 x 54 with the hotspot in the middle. The panel is centred on
// x 100, where the button's text is centred.
void DrawArmFrame(CFrame& frame, bool hovered);
void DrawPanelFrame(CFrame& frame, int look);  // kPanelNormal, kPanelHover or kPanelPressed
void DrawPanelFlipFrame(CFrame& frame, int i);

inline constexpr int kMenuButtonWidth = 291;
inline constexpr int kMenuButtonHeight = 54;
inline constexpr int kPanelCentreX = 100;
inline constexpr int kPanelFlipFrames = 8;
inline constexpr int kPanelNormal = 0;
inline constexpr int kPanelHover = 1;
inline constexpr int kPanelPressed = 2;

}  // namespace content
