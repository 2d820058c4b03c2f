// Handlers of the clip commands whose gameplay has no class here yet; the sprite's lives with CSprite.
#pragma once

class CDemoStream;

namespace demo_commands {

void ApplyBackgroundThemeFromStream(CDemoStream& stream);
void ReInitFromStream(CDemoStream& stream);
void AdjustClippingRectFromStream(CDemoStream& stream);
void DrawMidLayerFromStream(CDemoStream& stream);
void DrawSpriteListFromStream(CDemoStream& stream);
void SpawnAnimatedEffectSpriteFromStream(CDemoStream& stream);
void SpawnSparksFromStream(CDemoStream& stream);
void SpawnSparksFromStreamSmallFormat(CDemoStream& stream);
void DrawElecticityFromStream(CDemoStream& stream);
void EndOfFrameBlockReader(CDemoStream& stream);
// Will play the sound through the sound list by its index.
void PlaySoundFromStream(CDemoStream& stream);

}  // namespace demo_commands
