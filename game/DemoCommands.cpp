// The commands of recorded clips, registered by name; the playfield's replay its drawing and effects.
#include "game/DemoCommands.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/graphics/Color.h"
#include "engine/graphics/Sequence.h"
#include "engine/sound/SoundList.h"
#include "game/BrickInfo.h"
#include "game/BrickLayout.h"
#include "game/DemoRecorder.h"
#include "game/DemoStream.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/Playfield.h"
#include "game/Sprite.h"
#include "game/StreamBlockReader.h"

namespace {

// Points of the playfield's commands: 10 bits each from -190.
constexpr int kPointLow = -190;
// Ten bits give 1024 values, so the range runs from -190 up to -190 + 1023 = 833.
constexpr int kPointHigh = 833;

CVector2D ReadFieldPoint(CDemoStream& stream) { return stream.ReadPoint(kPointLow, kPointHigh, 0, 0); }

// A raw byte as an angle in [-2 pi, 2 pi].
float ByteAngle(uint8_t value) {
    // Byte 0 maps to -2π and byte 255 to 2π; byte 128 gives about 0.025.
    return static_cast<float>(value) / 255.0f * 4.0f * std::numbers::pi_v<float> - 2.0f * std::numbers::pi_v<float>;
}

CSpriteList* EffectList(CPlayfield* field, uint32_t index) {
    // The mask lets any index select one of the four lists; the stream supplies two bits for this.
    CSpriteList* lists[] = {&field->backgroundSprites, &field->thrusterParticles, &field->foregroundEffects,
                            &field->powerUps};
    return lists[index & 3];
}

}  // namespace

namespace demo_commands {

void ApplyBackgroundThemeFromStream(CDemoStream& stream) { CBrickLayout::ApplyBackgroundThemeFromStream(stream); }

void AdjustClippingRectFromStream(CDemoStream& stream) {
    // The flag is read before the playfield is checked, so the stream advances by the same amount
    // either way.
    const bool on = stream.ReadBool();
    CPlayfield* field = GetPlayfield();
    if (!stream.IsExhausted() && field != nullptr) {
        field->SetClipping(GetDemoRecorder().GetTargetFrame(), on);
    }
}

void DrawMidLayerFromStream(CDemoStream&) {
    if (CPlayfield* field = GetPlayfield()) {
        field->DrawMidLayer(GetDemoRecorder().GetTargetFrame());
    }
}

void DrawSpriteListFromStream(CDemoStream& stream) {
    // The index is read unconditionally for the same reason; a missing playfield, an exhausted
    // stream or a null list means nothing is drawn.
    const uint32_t index = stream.ReadBits(4);
    CPlayfield* field = GetPlayfield();
    CFrameInterface* target = GetDemoRecorder().GetTargetFrame();
    CSpriteList* list = field != nullptr && !stream.IsExhausted() ? field->GetDemoList(index) : nullptr;
    if (list != nullptr && target != nullptr) {
        list->DrawAll(target);
    }
}

void SpawnAnimatedEffectSpriteFromStream(CDemoStream& stream) {
    // A cached-string index; values of zero or less mean no sequence and spawn nothing.
    const int sequence = stream.ReadCachedString(GetSequenceList());
    const uint32_t listIndex = stream.ReadBits(2);
    const bool hasVelocity = stream.ReadBool();
    const bool hasRate = stream.ReadBool();
    const CVector2D position = ReadFieldPoint(stream);
    CVector2D velocity;
    // A raw field cut off by the clip's end ends the clip.
    if (hasVelocity) {
        if (!stream.HasBytes(8)) {
            stream.MarkExhausted();
            return;
        }
        uint32_t words[2] = {};
        // The two 32-bit words are reinterpreted bit for bit as the velocity's x and y.
        stream.Read8Bytes(words);
        velocity = CVector2D(std::bit_cast<float>(words[0]), std::bit_cast<float>(words[1]));
    }
    float rate = 1.0f;
    if (hasRate && !stream.ReadFloat(rate)) {
        stream.MarkExhausted();
        return;
    }
    // A missing velocity stays (0, 0) and a missing rate stays 1, so both pass the finiteness
    // test.
    CPlayfield* field = GetPlayfield();
    CSequence* shown = sequence > 0 ? GetSequenceList().GetSequence(sequence) : nullptr;
    // Non-finite values a damaged clip carries spawn nothing.
    if (stream.IsExhausted() || field == nullptr || shown == nullptr || !std::isfinite(rate) ||
        !std::isfinite(velocity.x) || !std::isfinite(velocity.y)) {
        return;
    }
    (void)SpawnAnimatedEffectSprite(shown, position, EffectList(field, listIndex), hasVelocity ? &velocity : nullptr,
                                    rate);
}

void SpawnSparksFromStream(CDemoStream& stream) {
    const int generator = stream.ReadCachedString(GetParticleGeneratorList());
    const uint32_t listIndex = stream.ReadBits(2);
    const int info = stream.ReadCachedString(GetBrickInfoList());
    // Whole numbers from 0 to 31 and from 0 to 15, passed as the burst's two size values in box
    // mode.
    const auto a = static_cast<float>(stream.ReadBits(5));
    const auto b = static_cast<float>(stream.ReadBits(4));
    uint8_t direction = 0;
    // A cut-off byte ends the clip before the position is read.
    if (!stream.ReadByte(direction)) {
        stream.MarkExhausted();
        return;
    }
    const CVector2D position = ReadFieldPoint(stream);
    CPlayfield* field = GetPlayfield();
    // A generator index of zero or less spawns nothing; a brick-info index of zero or less passes
    // null brick info.
    if (stream.IsExhausted() || field == nullptr || generator <= 0) {
        return;
    }
    (void)field->SpawnSparkBurst(position, CPlayfield::kBoxMode, a, b, ByteAngle(direction),
                                 GetParticleGeneratorList().GetItem(generator),
                                 info > 0 ? GetBrickInfoList().GetItem(info) : nullptr, EffectList(field, listIndex));
}

void SpawnSparksFromStreamSmallFormat(CDemoStream& stream) {
    const int generator = stream.ReadCachedString(GetParticleGeneratorList());
    const bool hasRadius = stream.ReadBool();
    float radius = 0.0f;
    float direction = 0.0f;
    // The small format carries either a radius from 0 to 31 or a direction byte, never both; the
    // other value stays 0.
    if (hasRadius) {
        radius = static_cast<float>(stream.ReadBits(5));
    } else {
        uint8_t raw = 0;
        if (!stream.ReadByte(raw)) {
            stream.MarkExhausted();
            return;
        }
        direction = ByteAngle(raw);
    }
    const CVector2D position = ReadFieldPoint(stream);
    CPlayfield* field = GetPlayfield();
    if (stream.IsExhausted() || field == nullptr || generator <= 0) {
        return;
    }
    (void)field->SpawnSparkBurst(position, CPlayfield::kDiscMode, radius, 0.0f, direction,
                                 GetParticleGeneratorList().GetItem(generator), nullptr, &field->foregroundEffects);
}

void DrawElecticityFromStream(CDemoStream& stream) {
    CColor colour;
    stream.ReadColor16(colour);
    // Three bits plus one give from 1 to 8 bolts.
    const int bolts = static_cast<int>(stream.ReadBits(3)) + 1;
    const CVector2D start = ReadFieldPoint(stream);
    const CVector2D end = ReadFieldPoint(stream);
    // The colour and both points are read before the check, so an exhausted stream draws nothing.
    if (!stream.IsExhausted()) {
        DrawElectricity(GetDemoRecorder().GetTargetFrame(), start, end, colour, bolts);
    }
}

void PlaySoundFromStream(CDemoStream& stream) {
    (void)CSoundList::PlayByIndex(stream.ReadCachedString(GetSoundList()));
}

}  // namespace demo_commands

namespace {

using namespace demo_commands;

// Every command of the program takes both stream types.
constexpr int32_t kAllStreams = 3;

// Each reader is built during static initialisation and registers its function under the quoted
// name for both stream types.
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
