// Effect sprites, spark bursts and electric bolts.
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/FastMath.h"
#include "engine/core/Random.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "engine/sound/SoundList.h"
#include "game/BrickInfo.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/Playfield.h"
#include "game/Sprite.h"
#include "game/SpriteAI.h"

namespace {

// Raised and lowered by CEffectSpriteAI's constructor and destructor. Only sprites given that
// behaviour are counted, which means those spawned with a finite, non-zero rate.
int g_effectSprites = 0;

// From 500 effect sprites alive, bursts shrink linearly (0.002 per sprite over 500), reaching
// nothing at 1000. kThrottleEnd also caps a single burst's request.
constexpr int kThrottleStart = 500;
constexpr int kThrottleEnd = 1000;
constexpr float kBrickSpreadX = 16.0f;
constexpr float kBrickSpreadY = 9.0f;

// Plays its sequence once and counts the effect sprites alive.
class CEffectSpriteAI : public CPlaySequenceOnceAI {
public:
    explicit CEffectSpriteAI(float step) : CPlaySequenceOnceAI(step) { ++g_effectSprites; }
    ~CEffectSpriteAI() override { --g_effectSprites; }
};

// Turns NaN and infinities into 0 so a bad velocity component cannot spread into a sprite's
// position.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

int GetEffectSpriteCount() { return g_effectSprites; }

// Worked example with alive 750: share = 1 − 250 × 0.002 = 0.5, so n = 100 gives 50, and room is
// 250, so 50 is returned. With alive 950: share is 0.1, giving 10; room is 50, so 10. At 1000 or
// more, room is 0 or negative and the result is 0.
int ThrottleSparks(int n, int alive) {
    if (alive <= kThrottleStart) {
        return n;
    }
    const float share = 1.0f - static_cast<float>(alive - kThrottleStart) * 0.002f;
    const int throttled = static_cast<int>(std::rint(share * static_cast<float>(n)));
    // Never below none, and never more than the room left below the ceiling.
    const int room = kThrottleEnd - alive;
    return std::max(0, std::min(throttled, room));
}

// A null list falls back to the registered playfield's foreground effects. Without a sequence,
// without a list, or at a non-finite position, nothing is spawned and null is returned.
CSprite* SpawnAnimatedEffectSprite(CSequence* sequence, const CVector2D& position, CSpriteList* list,
                                   const CVector2D* velocity, float rate) {
    CPlayfield* field = GetPlayfield();
    if (list == nullptr) {
        list = field != nullptr ? &field->foregroundEffects : nullptr;
    }
    if (sequence == nullptr || list == nullptr || !std::isfinite(position.x) || !std::isfinite(position.y)) {
        return nullptr;
    }
    auto sprite = std::make_unique<CSprite>();
    sprite->SetPosition(position);
    sprite->velocity = velocity != nullptr ? CVector2D(Finite(velocity->x), Finite(velocity->y)) : CVector2D();
    (void)sprite->SetSequence(sequence);
    sprite->blitType = sequence->GetBlitType();
    // The step is scaled by the sequence's own frame rate over 60 updates per second. For example,
    // rate 1 on a 30 fps sequence advances 0.5 frames per update. A zero or non-finite rate adds
    // no play-once behaviour, so that sprite is also not counted.
    if (rate != 0.0f && std::isfinite(rate)) {
        (void)sprite->AddAI(std::make_unique<CEffectSpriteAI>(rate * sequence->GetFramesPerSecond() / 60.0f));
    }
    return list->Append(std::move(sprite));
}

void CPlayfield::SpawnDestroyedAnimation(CSprite* sprite, CSequence* sequence) {
    if (sprite != nullptr) {
        (void)SpawnAnimatedEffectSprite(sequence, sprite->position, &foregroundEffects, nullptr, 1.0f);
    }
}

// With sound, the burst is moved back by distance against the direction and its radius is set to
// 0. Every spark then starts at that one point. For example, distance 10 and direction 0 put it 10
// pixels to the left of the sprite. Without sound, sparks fill a disc of radius distance around
// the sprite.
void SparksAtSprite(CSprite* sprite, float distance, bool withSound, float direction,
                    CParticleGeneratorInfo* generator) {
    CPlayfield* field = GetPlayfield();
    if (sprite == nullptr || field == nullptr) {
        return;
    }
    CVector2D centre = sprite->position;
    float radius = distance;
    if (withSound) {
        (void)PlaySoundByName("Default Spark.wav");
        centre.x -= distance * std::cos(direction);
        centre.y -= distance * std::sin(direction);
        radius = 0.0f;
    }
    (void)field->SpawnSparkBurst(centre, CPlayfield::kDiscMode, radius, 0.0f, direction, generator, nullptr,
                                 &field->foregroundEffects);
}

// Sparks land within ±16 by ±9 pixels of the brick's position. They use the brick info's break
// particle types when info is given. The null list makes them go to the foreground effects.
void CPlayfield::SpawnBrickSparks(CSprite* brick, CParticleGeneratorInfo* generator, CBrickInfo* info) {
    if (brick != nullptr) {
        (void)SpawnSparkBurst(brick->position, kBoxMode, kBrickSpreadX, kBrickSpreadY, 0.0f, generator, info, nullptr);
    }
}

void CPlayfield::SpawnSparks(const CVector2D& centre, float spreadX, float spreadY, float direction,
                             CParticleGeneratorInfo* generator, CSpriteList* list) {
    (void)SpawnSparkBurst(centre, kBoxMode, spreadX, spreadY, direction, generator, nullptr, list);
}

// In box mode, a and b are the half-extents of a rectangle; in disc mode, a is the radius and b is
// unused. The generator's velocity is divided by 60 to give movement per update. The returned
// count is the number of sparks attempted, including ones skipped for a missing type.
int CPlayfield::SpawnSparkBurst(const CVector2D& centre, int mode, float a, float b, float direction,
                                CParticleGeneratorInfo* generator, CBrickInfo* info, CSpriteList* list) {
    // A generator that did not load spawns nothing; neither do clips' non-finite values.
    if (generator == nullptr || !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(a) ||
        !std::isfinite(b) || !std::isfinite(direction)) {
        return 0;
    }
    const CParticleType* types = info != nullptr ? info->breakParticleTypes : generator->particleTypes;
    const uint32_t typeCount = info != nullptr ? info->breakParticleTypeCount : generator->particleTypeCount;
    const float speed = std::isfinite(generator->velocity) ? generator->velocity / 60.0f : 0.0f;
    const float cone = std::isfinite(generator->coneAngle) ? generator->coneAngle : 0.0f;
    // The request is capped at 1000 before throttling. This keeps the unsigned particle count from
    // overflowing the int cast.
    const int n =
        ThrottleSparks(static_cast<int>(std::min<uint32_t>(generator->particles, kThrottleEnd)), g_effectSprites);
    if (typeCount == 0 || types == nullptr || n <= 0) {
        return n;
    }
    CRandom& random = GameplayRandom();
    CSequenceResourceList& sequences = GetSequenceList();
    for (int k = 1; k <= n; ++k) {
        // Each slot k of n goes to PickParticleTypeIndex together with the total. A negative
        // index, or a type whose sequence id is 0 or less, skips that slot without a replacement.
        const int t = PickParticleTypeIndex(types, typeCount, static_cast<uint32_t>(k), static_cast<uint32_t>(n));
        if (t < 0 || types[t].particleType <= 0) {
            continue;
        }
        // Each spark's animation speed varies randomly by ±25% around the sequence's own rate.
        const float rate = random.Float(0.75f, 1.25f);
        CVector2D position = centre;
        if (mode == kBoxMode) {
            position.x += random.Float(-a, a);
            position.y += random.Float(-b, b);
        } else {
            // The radius is drawn uniformly rather than by area, so disc sparks cluster toward the
            // centre.
            const float r = random.Float(0.0f, a);
            const float angle = random.Float(0.0f, 2.0f * std::numbers::pi_v<float>);
            position.x += r * std::cos(angle);
            position.y += r * std::sin(angle);
        }
        CVector2D velocity;
        if (speed > 0.0f) {
            const float s = speed * random.Float(0.75f, 1.25f);
            // All-round sparks fly straight out from the centre. A spark spawned exactly at the
            // centre, as every spark from SparksAtSprite with sound is (radius 0), gets no
            // velocity.
            if (cone >= CParticleGeneratorInfo::kAllRoundCone) {
                const float dx = position.x - centre.x;
                const float dy = position.y - centre.y;
                const float length = std::sqrt(dx * dx + dy * dy);
                if (length > 0.0f) {
                    velocity = CVector2D(s * dx / length, s * dy / length);
                }
            } else {
                // Otherwise the angle is drawn within a cone of width cone centred on direction.
                const float angle = direction - cone / 2.0f + random.Float(0.0f, cone);
                velocity = CVector2D(s * std::cos(angle), s * std::sin(angle));
            }
        }
        (void)SpawnAnimatedEffectSprite(sequences.GetSequence(types[t].particleType), position, list, &velocity, rate);
    }
    return n;
}

namespace {

// Midpoint displacement. Each call shifts the midpoint along the normal by length/2 minus a random
// whole number, then recurses on both halves with half the length. Segments shorter than the
// random threshold (5 plus ShellRandom().Int(5)) are drawn straight. For example, a 40-pixel bolt
// halves to 20, 10, 5 and at most 2.5, giving at most 16 lines. Using ShellRandom leaves the
// gameplay random sequence untouched.
void DrawBolt(CFrameInterface* frame, const CVector2D& start, const CVector2D& end, const CVector2D& normal,
              float length, const CColor& colour, int depth) {
    CRandom& random = ShellRandom();
    const float threshold = 5.0f + static_cast<float>(random.Int(5));
    // Deep enough halves are shorter than any threshold; the depth bound only guards odd lengths.
    if (threshold > length || depth > 24) {
        frame->DrawAntiAliasedLine(start.x, start.y, end.x, end.y, colour);
        return;
    }
    const auto span = static_cast<uint32_t>(std::max(0.0f, std::rint(length)));
    const float shift = length / 2.0f - static_cast<float>(random.Int(span));
    const CVector2D middle((start.x + end.x) / 2.0f + normal.x * shift, (start.y + end.y) / 2.0f + normal.y * shift);
    DrawBolt(frame, start, middle, normal, length / 2.0f, colour, depth + 1);
    DrawBolt(frame, middle, end, normal, length / 2.0f, colour, depth + 1);
}

}  // namespace

void DrawElectricity(CFrameInterface* frame, const CVector2D& start, const CVector2D& end, const CColor& colour,
                     int bolts) {
    if (frame == nullptr || !std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) ||
        !std::isfinite(end.y)) {
        return;
    }
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    // The normal is the start-to-end direction turned by a quarter turn. Every sub-segment's
    // midpoint moves along this one vector.
    float angle = FastAtan2(dy, dx);
    if (angle < 0.0f) {
        angle += 2.0f * std::numbers::pi_v<float>;
    }
    angle += std::numbers::pi_v<float> / 2.0f;
    const CVector2D normal(std::cos(angle), std::sin(angle));
    const float length = std::sqrt(dx * dx + dy * dy);
    // Each bolt draws its own random path between the same ends. A count of zero or less draws
    // nothing.
    for (int i = 0; i < bolts; ++i) {
        DrawBolt(frame, start, end, normal, length, colour, 0);
    }
}
