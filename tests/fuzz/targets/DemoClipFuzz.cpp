// Demo clip files: hostile bytes written as a clip, played through the recorder frame by frame,
// chained behind themselves, and stopped part way.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "game/DemoRecorder.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

constexpr const char* kClip = "FuzzClip.clip";

void PlayFrames(CDemoRecorder& recorder, int frames) {
    for (int i = 0; i < frames && recorder.IsPlaying(); ++i) {
        recorder.PlayFrame();
    }
}

void FuzzDemoClip(const uint8_t* data, size_t size) {
    const std::string clip = fuzz::WriteFile(kClip, data, size);
    CDemoRecorder& recorder = GetDemoRecorder();
    recorder.PlayFile(nullptr, clip.c_str(), kOpenLiteral);
    recorder.AppendFile(clip.c_str(), kOpenLiteral);
    PlayFrames(recorder, 2);
    recorder.Stop();
    recorder.PlayFile(nullptr, clip.c_str(), kOpenLiteral);
    PlayFrames(recorder, 4096);
    recorder.Stop();
    recorder.GetStream().Clear();
}

std::vector<std::string> DemoClipSeeds() {
    // Reset, end of frame, an unknown index, end of frame; an empty clip; a lone reset.
    return {std::string("\x01\x0a\x0f\x0a", 4), std::string(), std::string("\x01", 1)};
}

}  // namespace

CAROMBLE_FUZZ_TARGET("demo-clip", FuzzDemoClip, DemoClipSeeds);
