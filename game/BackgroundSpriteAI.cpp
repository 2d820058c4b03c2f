// Plankton, fish and debris: placement, looping animation and wrapping back into view.
#include "game/BackgroundSpriteAI.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/graphics/Sequence.h"
#include "engine/object/ConvertedProperties.h"
#include "engine/object/NamedValueProperties.h"
#include "game/CompositeSprite.h"
#include "game/Playfield.h"

// All three behaviours register as CSpriteAI classes, so a generator's Type can hold any of them.
CAROMBLE_REGISTER_CLASS(CPlanktonAI, CSpriteAI, 1.0f)
CAROMBLE_REGISTER_CLASS(CFishAI, CSpriteAI, 1.0f)
CAROMBLE_REGISTER_CLASS(CRandomDebrisAI, CSpriteAI, 1.0f)

namespace {

// The playfield's extent from the origin; the creatures' areas reach beyond it.
constexpr int kWidth = kPlayfieldRect.right;
constexpr int kHeight = kPlayfieldRect.bottom;
// Speeds are edited in pixels per second and divided by 60 for the sprite's per-frame velocity.
// For example, the Max Speed default of 5 gives about 0.083 pixels per frame.
constexpr float kFramesPerSecond = 60.0f;
constexpr const char* kPixelsPerSecond = "Pixels Per Second";

// Index 0 and negative indices give null, which callers pass on to AddSequencePart as it is.
CSequence* SequenceAt(int32_t index) { return index > 0 ? GetSequenceList().GetSequence(index) : nullptr; }

CSpritePart* FirstPart(CSprite* sprite) {
    auto* composite = dynamic_cast<CCompositeSprite*>(sprite);
    // Null when the sprite is not composite or has no parts yet, so the helpers below then do
    // nothing.
    return composite != nullptr && composite->GetPartCount() > 0 ? composite->GetPart(0) : nullptr;
}

// A part showing the sequence at a random point of its animation.
void AddAnimatedPart(CSprite* sprite, CSequence* sequence, CRandom& random) {
    // The starting point is drawn before the composite check, so the generator advances by one
    // draw even when no part is added.
    const float at = random.Float(0.0f, 1.0f);
    auto* composite = dynamic_cast<CCompositeSprite*>(sprite);
    if (composite == nullptr) {
        return;
    }
    composite->AddSequencePart(sequence, 0);
    // The part just added is the last one; its animation starts at the drawn fraction between 0
    // and 1.
    composite->GetPart(composite->GetPartCount() - 1)->sequencePosition.SetPosition(at);
}

void AdvancePart(CSprite* sprite) {
    if (CSpritePart* part = FirstPart(sprite); part != nullptr) {
        part->sequencePosition.AdvanceLooped();
    }
}

void AddSequenceProperty(CClassDescriptor* d, const char* name, TField<int32_t> field) {
    d->AddProperty(std::make_unique<CListEnumProperty>(name, field, &GetSequenceList(), 0, nullptr, nullptr, 0));
}

void AddSpeedProperty(CClassDescriptor* d, const char* name, TField<float> field, float defaultValue) {
    d->AddProperty(
        std::make_unique<CConvertedFloatProperty>(name, kPixelsPerSecond, field, 0, defaultValue, 0.0f, 0.0f, nullptr));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPlanktonAI

void CPlanktonAI::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    AddSequenceProperty(d, "Sequence", FieldOf(&CPlanktonAI::sequence));
    AddSpeedProperty(d, "Min Speed", FieldOf(&CPlanktonAI::minSpeed), 0.0f);
    AddSpeedProperty(d, "Max Speed", FieldOf(&CPlanktonAI::maxSpeed), 5.0f);
}

int CPlanktonAI::OnAttach(CSprite* sprite) {
    CRandom& random = GameplayRandom();
    sprite->damping = 1.0f;
    // Each velocity component is drawn separately between the per-frame bounds, so the heading
    // varies. With the defaults 0 and 5, both components lie between 0 and about 0.083. The y
    // values are drawn before the x values.
    sprite->velocity.y = random.Float(minSpeed / kFramesPerSecond, maxSpeed / kFramesPerSecond);
    sprite->velocity.x = random.Float(minSpeed / kFramesPerSecond, maxSpeed / kFramesPerSecond);
    const int y = random.Range(0, kHeight);
    const int x = random.Range(0, kWidth);
    sprite->SetPosition(CVector2D(static_cast<float>(x), static_cast<float>(y)));
    AddAnimatedPart(sprite, SequenceAt(sequence), random);
    return 0;
}

void CPlanktonAI::Update(CSprite* sprite, int) {
    CRandom& random = GameplayRandom();
    AdvancePart(sprite);
    // Only the right and bottom edges are checked. A sprite past kWidth reappears at x 0 at a
    // random height; one past kHeight reappears at y 0 at a random x.
    if (sprite->position.x > static_cast<float>(kWidth)) {
        const int y = random.Range(0, kHeight);
        sprite->SetPosition(CVector2D(0.0f, static_cast<float>(y)));
    }
    if (sprite->position.y > static_cast<float>(kHeight)) {
        const int x = random.Range(0, kWidth);
        sprite->SetPosition(CVector2D(static_cast<float>(x), 0.0f));
    }
}

// ---------------------------------------------------------------------------------------------
// CFishAI

namespace {
// A fish farther out than these x limits respawns. An initial fish is also placed between them.
constexpr float kFishLeftEdge = -100.0f;
constexpr float kFishRightEdge = 740.0f;
}  // namespace

void CFishAI::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    AddSequenceProperty(d, "Left Sequence", FieldOf(&CFishAI::leftSequence));
    AddSequenceProperty(d, "Right Sequence", FieldOf(&CFishAI::rightSequence));
    AddSpeedProperty(d, "Minimum Speed", FieldOf(&CFishAI::minimumSpeed), 30.0f);
    AddSpeedProperty(d, "Maximum Speed", FieldOf(&CFishAI::maximumSpeed), 50.0f);
}

int CFishAI::OnAttach(CSprite* sprite) {
    sprite->damping = 1.0f;
    // The two looks are resolved once here and kept for every later Respawn. The part starts with
    // the right look, and Respawn then sets the look for the drawn direction.
    leftLook = SequenceAt(leftSequence);
    rightLook = SequenceAt(rightSequence);
    // Fish draw from ShellRandom, where plankton and debris use GameplayRandom.
    AddAnimatedPart(sprite, rightLook, ShellRandom());
    Respawn(sprite, true);
    return 0;
}

void CFishAI::Respawn(CSprite* sprite, bool anywhere) {
    CRandom& random = ShellRandom();
    const float behind = random.Float(-160.0f, -30.0f);
    const float y = random.Float(40.0f, static_cast<float>(kHeight));
    // Swims right when Int(10) returns below 5. The sign of direction then sets the x velocity and
    // the side term of the respawn position.
    const bool swimsRight = random.Int(10) < 5;
    const float direction = swimsRight ? 1.0f : -1.0f;
    const float base = swimsRight ? 0.0f : static_cast<float>(kHeight);
    if (CSpritePart* part = FirstPart(sprite); part != nullptr) {
        part->sequencePosition.SetSequence(swimsRight ? rightLook : leftLook);
    }
    // A right-swimming fish respawned after leaving view starts at x = behind, 30 to 160 pixels
    // left of 0, for example -50. The x draw happens only when anywhere is set.
    const float x = anywhere ? random.Float(kFishLeftEdge, kFishRightEdge) : direction * behind + base;
    const float speed = random.Float(minimumSpeed, maximumSpeed);
    // Speed is drawn per second and turned per frame with no vertical motion. The defaults 30 to
    // 50 give 0.5 to about 0.83 pixels per frame, negated for a left swimmer.
    sprite->velocity = CVector2D(direction * speed / kFramesPerSecond, 0.0f);
    sprite->SetPosition(CVector2D(x, y));
}

void CFishAI::Update(CSprite* sprite, int) {
    AdvancePart(sprite);
    if (sprite->position.x > kFishRightEdge || sprite->position.x < kFishLeftEdge) {
        Respawn(sprite, false);
    }
}

// ---------------------------------------------------------------------------------------------
// CRandomDebrisAI

namespace {
// Debris wraps inside a box reaching 100 pixels beyond the playfield on every side.
constexpr float kDebrisMargin = 100.0f;
constexpr float kDebrisRight = kWidth + kDebrisMargin;
constexpr float kDebrisBottom = kHeight + kDebrisMargin;
}  // namespace

void CRandomDebrisAI::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    AddSequenceProperty(d, "Sequence", FieldOf(&CRandomDebrisAI::sequence));
    AddSpeedProperty(d, "Min Speed", FieldOf(&CRandomDebrisAI::minSpeed), 0.0f);
    AddSpeedProperty(d, "Max Speed", FieldOf(&CRandomDebrisAI::maxSpeed), 5.0f);
    // Angles are stored in radians and shown in degrees through the converter. The Max Angle
    // default 6.2831855 is 2π, so the default range is a full circle.
    d->AddProperty(std::make_unique<CConvertedFloatProperty>("Min Angle", "Deg", FieldOf(&CRandomDebrisAI::minAngle), 0,
                                                             0.0f, 0.0f, 0.0f, &GameDegreesUnitConverter()));
    d->AddProperty(std::make_unique<CConvertedFloatProperty>("Max Angle", "Deg", FieldOf(&CRandomDebrisAI::maxAngle), 0,
                                                             6.2831855f, 0.0f, 0.0f, &GameDegreesUnitConverter()));
}

void CRandomDebrisAI::NewVelocity(CSprite* sprite) const {
    CRandom& random = GameplayRandom();
    // Speed is drawn before angle, and the pair is turned into x and y components. For example,
    // speed 0.05 at angle π/2 gives about (0, 0.05).
    const float speed = random.Float(minSpeed / kFramesPerSecond, maxSpeed / kFramesPerSecond);
    const float angle = random.Float(minAngle, maxAngle);
    sprite->velocity = CVector2D(speed * std::cos(angle), speed * std::sin(angle));
}

int CRandomDebrisAI::OnAttach(CSprite* sprite) {
    CRandom& random = GameplayRandom();
    sprite->damping = 1.0f;
    NewVelocity(sprite);
    const int y = random.Range(0, kHeight);
    const int x = random.Range(0, kWidth);
    sprite->SetPosition(CVector2D(static_cast<float>(x), static_cast<float>(y)));
    AddAnimatedPart(sprite, SequenceAt(sequence), random);
    return 0;
}

void CRandomDebrisAI::Update(CSprite* sprite, int) {
    CRandom& random = GameplayRandom();
    AdvancePart(sprite);
    // The lambdas draw only when called, so a position is drawn only for a wrap that happens,
    // after NewVelocity's two draws.
    const auto randomHeight = [&random] { return static_cast<float>(random.Range(0, kHeight)); };
    const auto randomWidth = [&random] { return static_cast<float>(random.Range(0, kWidth)); };
    // A sprite beyond an edge gets a fresh velocity and is put exactly on the opposite boundary,
    // which the strict comparisons do not count as beyond. If the new heading points back out, the
    // sprite crosses again on a later update.
    if (sprite->position.x > kDebrisRight) {
        NewVelocity(sprite);
        sprite->SetPosition(CVector2D(-kDebrisMargin, randomHeight()));
    }
    if (sprite->position.x < -kDebrisMargin) {
        NewVelocity(sprite);
        sprite->SetPosition(CVector2D(kDebrisRight, randomHeight()));
    }
    if (sprite->position.y > kDebrisBottom) {
        NewVelocity(sprite);
        sprite->SetPosition(CVector2D(randomWidth(), -kDebrisMargin));
    }
    if (sprite->position.y < -kDebrisMargin) {
        NewVelocity(sprite);
        sprite->SetPosition(CVector2D(randomWidth(), kDebrisBottom));
    }
}
