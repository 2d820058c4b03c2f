// The clip player's state and stream.
#include "game/DemoRecorder.h"

CDemoRecorder::CDemoRecorder() : stream(std::make_unique<CDemoStream>()) { stream->BuildCommandTable(0); }

CDemoRecorder::~CDemoRecorder() = default;

CDemoRecorder& GetDemoRecorder() {
    static CDemoRecorder recorder;
    return recorder;
}
