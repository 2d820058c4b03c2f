// The game shell's own sample content: the mute buttons' picture, the advertisement panel's
// pictures, the credits, and the commercials with the demo clips they play.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "tools/content/ContentBuilder.h"

class CFrame;

namespace content {

// Entries of the manifest rows this part provides: the frames "Mute" and "Advertisement …",
// "Credits.txt", the ".Demo" clips and the ".Commercial" files. A commercial's row must follow the
// rows of the clips it names.
bool IsShellEntry(const ManifestEntry& entry);
bool BuildShellEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report);

// 20 x 16, hotspot top-left: a loudspeaker with a cross.
void DrawMuteFrame(CFrame& frame);
// 108 x 108, opaque, hotspot top-left: advertisement 1, 2 or 3.
void DrawAdvertisementFrame(CFrame& frame, int number);
inline constexpr int kAdvertisementSide = 108;

// "Credits.txt": the project and its makers, with comments, colon lines and both kinds of headings.
std::vector<uint8_t> MakeCreditsText();

// The clip of the commercial of that name: scripted play of the sample set written as a demo stream.
// Empty for a name without a clip.
std::vector<uint8_t> MakeDemoClip(const char* commercial);
// The frames a clip draws (the game draws 30 of them a second while one plays).
int DemoClipFrames(const char* commercial);

// One caption of a commercial.
struct CaptionSpec {
    const char* text;
    float delay;     // seconds after the previous caption showed
    float duration;  // seconds on screen
};
std::span<const CaptionSpec> CommercialCaptions(const char* commercial);

}  // namespace content
