// A commercial (".Commercial") read as the commercial list loads it, started on a frame with an
// empty clip list and its captions advanced and drawn to their end, then written back.
#include <string>
#include <vector>

#include "engine/graphics/Frame.h"
#include "game/DemoRecorder.h"
#include "shell/Commercial.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void FuzzCommercial(const uint8_t* data, size_t size) {
    auto stream = fuzz::ObjectStreamOver(data, size);
    CCommercial commercial;
    commercial.ResetProperties();
    if (!commercial.ReadText(*stream)) {
        return;
    }
    CFrame target;
    target.Create(64, 48, 16);
    // A clip left running by a fatal report stops with this frame either way.
    struct StopRecorder {
        ~StopRecorder() { GetDemoRecorder().Stop(); }
    } stop;
    commercial.Start(&target);
    for (int step = 0; step < 40; ++step) {
        commercial.Advance(0.5f, nullptr);
    }
    for (uint32_t i = 0; i < commercial.GetLineCount(); ++i) {
        (void)commercial.GetLine(i)->text;
    }
    fuzz::RoundTripObject(commercial);
}

std::vector<std::string> CommercialSeeds() {
    std::vector<std::string> seeds;
    CCommercial commercial;
    commercial.ResetProperties();
    seeds.push_back(WriteObjectText(commercial));
    seeds.push_back(
        "CCommercial\n{\nDemo Clips=Array\n{\nItem Count=2\nDemo Clip=1 Intro\nDemo Clip=Missing\n}\n"
        "Lines=Array\n{\nArray Count=2\nArray Item=CCommercialLine\n{\nText=Welcome\nDelay Before Text Appears=0.5\n}\n"
        "Array Item=CCommercialLine\n{\nText=Bye\nY Position=400\nDuration=1\n}\n}\n}\n");
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("commercial", FuzzCommercial, CommercialSeeds);
