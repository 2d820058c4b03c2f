// The clip command that replays one sprite frame.
#include "engine/blit/BlitType.h"
#include "engine/core/FastMath.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "game/DemoRecorder.h"
#include "game/DemoStream.h"
#include "game/Sprite.h"

void CSprite::DrawFromStream(CDemoStream& stream) {
    const int index = stream.ReadCachedString(GetSequenceList());
    const int x = static_cast<int>(stream.ReadBits(10)) - 190;
    const int y = static_cast<int>(stream.ReadBits(10)) - 190;
    if (stream.IsExhausted()) {
        return;
    }
    CSequence* shown = GetSequenceList().GetSequence(index);
    const int frames = shown != nullptr ? shown->GetFrameCount() : 0;
    // The field is as wide as the sequence loaded here needs; a one-frame sequence sends none.
    const int frame =
        frames >= 2
            ? static_cast<int>(stream.ReadBits(static_cast<uint32_t>(BitLength(static_cast<uint32_t>(frames - 1)))))
            : 0;
    CFrameInterface* target = GetDemoRecorder().GetTargetFrame();
    if (shown == nullptr || target == nullptr) {
        return;
    }
    if (CFrame* picture = shown->GetFrame(frame)) {
        (void)target->BlitAt(picture, x, y, &GetDefaultBlit());
    }
}
