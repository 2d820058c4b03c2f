// Frame overlay options (".FOO") read as their list loads them, drawn over a picture with and
// without the splash's substitutions, and written back.
#include <string>
#include <vector>

#include "engine/core/GrowArray.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameOverlayOptions.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// The options are reset before reading, so properties the text leaves out keep their defaults. A
// text that does not read ends the entry before anything is drawn.
void FuzzOverlayOptions(const uint8_t* data, size_t size) {
    auto stream = fuzz::ObjectStreamOver(data, size);
    CFrameOverlayOptions options;
    options.ResetProperties();
    if (!options.ReadText(*stream)) {
        return;
    }
    // These fill the seed's %VERSION% and %NAME% markers. The long name makes the seed's wrapped
    // overlay break over more than one line.
    CStringPairArray substitutions;
    substitutions.Add("%VERSION%", "1.0");
    substitutions.Add("%NAME%", "A rather long name that needs wrapping more than once");
    // Each depth gets a fresh 96×64 target, so drawing is tried at 8, 16 and 32 bits. At each
    // depth it runs once with substitutions and once with none.
    for (const int depth : {8, 16, 32}) {
        CFrame target;
        target.Create(96, 64, depth);
        options.Draw(&target, &substitutions);
        options.Draw(&target, nullptr);
    }
    fuzz::RoundTripObject(options);
}

std::vector<std::string> OverlayOptionsSeeds() {
    std::vector<std::string> seeds;
    CFrameOverlayOptions options;
    options.ResetProperties();
    seeds.push_back(WriteObjectText(options));
    // In the second seed, the first overlay has a hot spot, a zero wrapping width and the markers
    // in both text fields. The second overlay sets only justification 2.
    CFrameOverlayTextOverlay* overlay = options.AddOverlay();
    overlay->hotSpot = CIntPair{10, 20};
    overlay->wrappingWidth = 0;
    overlay->text.first = "Version %VERSION% for %NAME%";
    overlay->text.second = overlay->text.first;
    options.AddOverlay()->justification = 2;
    seeds.push_back(WriteObjectText(options));
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("overlay-options", FuzzOverlayOptions, OverlayOptionsSeeds);
