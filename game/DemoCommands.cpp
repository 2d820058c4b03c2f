// The commands of recorded clips, registered by name. Handlers whose gameplay does not exist yet
// read nothing; each is filled in beside the code it drives.
#include "game/DemoCommands.h"

#include "engine/sound/SoundList.h"
#include "game/DemoStream.h"
#include "game/Sprite.h"
#include "game/StreamBlockReader.h"

namespace demo_commands {

void ApplyBackgroundThemeFromStream(CDemoStream&) {}
void AdjustClippingRectFromStream(CDemoStream&) {}
void DrawMidLayerFromStream(CDemoStream&) {}
void DrawSpriteListFromStream(CDemoStream&) {}
void SpawnAnimatedEffectSpriteFromStream(CDemoStream&) {}
void SpawnSparksFromStream(CDemoStream&) {}
void SpawnSparksFromStreamSmallFormat(CDemoStream&) {}
void DrawElecticityFromStream(CDemoStream&) {}
void PlaySoundFromStream(CDemoStream& stream) {
    (void)CSoundList::PlayByIndex(stream.ReadCachedString(GetSoundList()));
}

}  // namespace demo_commands

namespace {

using namespace demo_commands;

// Every command of the program takes both stream types.
constexpr int32_t kAllStreams = 3;

CFunctionBlockReader applyBackgroundTheme(&ApplyBackgroundThemeFromStream,
                                          "CBrickLayout::ApplyBackgroundThemeFromStream", kAllStreams);
CFunctionBlockReader reInit(&ReInitFromStream, "CDemoRecorder::ReInitFromStream", kAllStreams);
CFunctionBlockReader adjustClipping(&AdjustClippingRectFromStream, "CPlayfield::AdjustClippingRectFromStream",
                                    kAllStreams);
CFunctionBlockReader drawMidLayer(&DrawMidLayerFromStream, "CPlayfield::DrawMidLayerFromStream", kAllStreams);
CFunctionBlockReader drawSpriteList(&DrawSpriteListFromStream, "CPlayfield::DrawSpriteListFromStream", kAllStreams);
CFunctionBlockReader spawnEffect(&SpawnAnimatedEffectSpriteFromStream,
                                 "CPlayfield::SpawnAnimatedEffectSpriteFromStream", kAllStreams);
CFunctionBlockReader spawnSparks(&SpawnSparksFromStream, "CPlayfield::SpawnSparksFromStream", kAllStreams);
CFunctionBlockReader spawnSparksSmall(&SpawnSparksFromStreamSmallFormat, "CPlayfield::SpawnSparksFromStreamSmallFormat",
                                      kAllStreams);
CFunctionBlockReader drawSprite(&CSprite::DrawFromStream, "CSprite::DrawFromStream", kAllStreams);
CFunctionBlockReader drawElectricity(&DrawElecticityFromStream, "DrawElecticityFromStream", kAllStreams);
CFunctionBlockReader endOfFrame(&EndOfFrameBlockReader, "EndOfFrameBlockReader", kAllStreams);
CFunctionBlockReader playSound(&PlaySoundFromStream, "PlaySoundFromStream", kAllStreams);

}  // namespace
