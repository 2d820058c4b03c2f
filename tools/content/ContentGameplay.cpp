// The play objects' sample content, drawn and computed from arithmetic alone.
#include "tools/content/ContentGameplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/FileStream.h"
#include "engine/core/ValueNameList.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameCache.h"
#include "engine/graphics/Sequence.h"
#include "engine/object/ArrayProperties.h"
#include "engine/sound/SoundList.h"
#include "game/BrickInfo.h"
#include "game/ParticleGeneratorInfo.h"
#include "tools/content/ContentLists.h"
#include "tools/content/ContentSounds.h"

namespace content {

namespace {

// The quality argument passed to WriteSource for every sequence written here.
constexpr int kQuality = 65;
constexpr float kPi = 3.14159265f;

// Picks the branch of Cover that decides a sprite's outline and lighting.
enum class Shape { Disc, Grid, Box, Hull, Bar, Flame, Shot, Capsule, Burst, Spark };

// Describes one sprite: its frame count, pixel size, shape, base colour and playback rate. The
// base colour is scaled per pixel by the light that Cover returns.
struct SequenceSpec {
    const char* name;
    int frames;
    int width;
    int height;
    Shape shape;
    int red, green, blue;
    float fps;
};

// Looked up by name by the play objects.
constexpr SequenceSpec kNamedSequences[] = {
    {"Ball", 144, 18, 18, Shape::Grid, 200, 220, 255, 30.0f},
    {"Ball Fire", 8, 18, 18, Shape::Disc, 255, 140, 40, 20.0f},
    {"Ball Rail", 8, 18, 18, Shape::Disc, 80, 255, 120, 20.0f},
    {"Small Ball", 4, 6, 6, Shape::Disc, 255, 255, 255, 12.0f},
    {"TX Ship", 9, 48, 18, Shape::Hull, 120, 130, 160, 10.0f},
    {"TX Ship 1", 9, 48, 18, Shape::Hull, 160, 90, 90, 10.0f},
    {"TX Ship 2", 9, 48, 18, Shape::Hull, 90, 160, 90, 10.0f},
    {"TX Ship 3", 9, 48, 18, Shape::Hull, 90, 90, 170, 10.0f},
    {"TX Ship 4", 9, 48, 18, Shape::Hull, 170, 150, 70, 10.0f},
    {"TX Ship 5", 9, 48, 18, Shape::Hull, 150, 80, 170, 10.0f},
    {"TX Small Shield", 4, 26, 6, Shape::Bar, 140, 140, 255, 15.0f},
    {"TX Small Shield 2", 4, 40, 6, Shape::Bar, 140, 160, 255, 15.0f},
    {"TX Normal Shield", 4, 32, 6, Shape::Bar, 120, 180, 255, 15.0f},
    {"TX Long Shield", 4, 42, 6, Shape::Bar, 100, 200, 255, 15.0f},
    {"TX Biggest Shield", 4, 66, 6, Shape::Bar, 80, 220, 255, 15.0f},
    {"TX Small Guns", 9, 72, 8, Shape::Box, 150, 150, 150, 10.0f},
    {"TX Small Guns Recoil Left", 9, 6, 10, Shape::Box, 190, 190, 190, 10.0f},
    {"TX Small Guns Recoil Right", 9, 6, 10, Shape::Box, 190, 190, 190, 10.0f},
    {"TX Big Guns", 9, 76, 10, Shape::Box, 170, 120, 90, 10.0f},
    {"TX Big Guns Recoil Left", 9, 8, 12, Shape::Box, 210, 150, 110, 10.0f},
    {"TX Big Guns Recoil Right", 9, 8, 12, Shape::Box, 210, 150, 110, 10.0f},
    {"Player Parts/Thrust Left", 6, 8, 10, Shape::Flame, 255, 180, 60, 30.0f},
    {"Player Parts/Thrust Right", 6, 8, 10, Shape::Flame, 255, 180, 60, 30.0f},
    {"Player Parts/Gun/Player Shot", 2, 3, 10, Shape::Shot, 255, 80, 80, 20.0f},
    {"Player Parts/Big Gun/Big Shot", 2, 6, 14, Shape::Shot, 255, 200, 60, 20.0f},
    {"Power Ups/Slow", 4, 24, 12, Shape::Capsule, 80, 120, 255, 8.0f},
    {"Power Ups/Expand", 4, 24, 12, Shape::Capsule, 80, 255, 120, 8.0f},
    {"Power Ups/Catcher", 4, 24, 12, Shape::Capsule, 120, 255, 255, 8.0f},
    {"Power Ups/Fire Ball", 4, 24, 12, Shape::Capsule, 255, 140, 40, 8.0f},
    {"Power Ups/Multiply 3", 4, 24, 12, Shape::Capsule, 255, 255, 80, 8.0f},
    {"Power Ups/Multiply 8", 4, 24, 12, Shape::Capsule, 255, 220, 40, 8.0f},
    {"Power Ups/Gun", 4, 24, 12, Shape::Capsule, 200, 200, 200, 8.0f},
    {"Power Ups/Big Gun", 4, 24, 12, Shape::Capsule, 220, 160, 120, 8.0f},
    {"Power Ups/Extra Ball", 4, 24, 12, Shape::Capsule, 255, 120, 255, 8.0f},
    {"Power Ups/Rail Ball", 4, 24, 12, Shape::Capsule, 80, 255, 120, 8.0f},
    {"Power Ups/Normal Ball", 4, 24, 12, Shape::Capsule, 200, 220, 255, 8.0f},
    {"Power Ups/Small Ball", 4, 24, 12, Shape::Capsule, 255, 255, 255, 8.0f},
    {"Power Ups/Shrink", 4, 24, 12, Shape::Capsule, 255, 80, 80, 8.0f},
    {"Power Ups/Fast", 4, 24, 12, Shape::Capsule, 255, 160, 200, 8.0f},
    {"Power Ups/Bomb", 4, 16, 16, Shape::Disc, 90, 90, 90, 8.0f},
    {"ShipExplode", 8, 48, 48, Shape::Burst, 255, 200, 80, 20.0f},
};

// Named only by the data: brick looks and sparks.
constexpr SequenceSpec kDataSequences[] = {
    {"Bricks/Blue", 2, 32, 18, Shape::Box, 60, 100, 220, 2.0f},
    {"Bricks/Red", 2, 32, 18, Shape::Box, 220, 60, 60, 2.0f},
    {"Bricks/Green", 2, 32, 18, Shape::Box, 60, 200, 80, 2.0f},
    {"Bricks/Yellow", 2, 32, 18, Shape::Box, 230, 210, 60, 2.0f},
    {"Bricks/Grey", 2, 32, 18, Shape::Box, 140, 140, 140, 2.0f},
    {"Bricks/Steel", 2, 32, 18, Shape::Box, 190, 200, 210, 2.0f},
    {"Bricks/Cracked 1", 2, 32, 18, Shape::Box, 170, 90, 60, 2.0f},
    {"Bricks/Cracked 2", 2, 32, 18, Shape::Box, 120, 60, 40, 2.0f},
    {"Bricks/Switch Off", 2, 32, 18, Shape::Box, 60, 60, 90, 2.0f},
    {"Bricks/Switch On", 2, 32, 18, Shape::Box, 120, 220, 255, 2.0f},
    {"Bricks/Hexagon", 2, 32, 18, Shape::Capsule, 200, 120, 220, 2.0f},
    {"Sparks/Spark", 4, 5, 5, Shape::Spark, 255, 240, 180, 20.0f},
    {"Sparks/Ember", 4, 5, 5, Shape::Spark, 255, 140, 40, 20.0f},
    {"Sparks/Smoke", 4, 7, 7, Shape::Spark, 120, 120, 120, 12.0f},
};

// GeneratorBytes converts coneDegrees to radians. A null typeA writes no particle types at all,
// and a null typeB writes one type.
struct GeneratorSpec {
    const char* name;
    uint32_t particles;
    float velocity;
    float coneDegrees;
    const char* typeA;
    uint32_t weightA;
    const char* typeB;  // null: one type
    uint32_t weightB;
};

// BuildGameplayExtras writes each entry as "Resources/<name>.PGen", and the brick types refer to
// them by name.
constexpr GeneratorSpec kGenerators[] = {
    {"!None", 0, 0.0f, 360.0f, nullptr, 0, nullptr, 0},
    {"Ball Hit Brick", 6, 90.0f, 120.0f, "Sparks/Spark", 10, nullptr, 0},
    {"Ball Hit Brick Small", 3, 70.0f, 120.0f, "Sparks/Spark", 10, nullptr, 0},
    {"Ball Hit Ship", 6, 80.0f, 90.0f, "Sparks/Spark", 10, nullptr, 0},
    {"Ball Hit Ship Small", 3, 60.0f, 90.0f, "Sparks/Spark", 10, nullptr, 0},
    {"Ball Hit Wall", 5, 80.0f, 150.0f, "Sparks/Spark", 10, nullptr, 0},
    {"Ball Hit Wall Small", 3, 60.0f, 150.0f, "Sparks/Spark", 10, nullptr, 0},
    {"Bomb Explode", 16, 120.0f, 360.0f, "Sparks/Ember", 10, "Sparks/Smoke", 10},
    {"Brick Break", 8, 60.0f, 360.0f, "Sparks/Spark", 10, nullptr, 0},
    {"Brick Change Type", 8, 40.0f, 360.0f, "Sparks/Spark", 10, nullptr, 0},
    {"Fire Ball", 2, 20.0f, 0.0f, "Sparks/Ember", 10, nullptr, 0},
    {"Fire Ball Small", 1, 15.0f, 0.0f, "Sparks/Ember", 10, nullptr, 0},
    {"Rail Ball", 2, 0.0f, 360.0f, "Sparks/Spark", 10, nullptr, 0},
    {"Rail Ball Small", 1, 0.0f, 360.0f, "Sparks/Spark", 10, nullptr, 0},
    {"Ship Explode", 24, 150.0f, 360.0f, "Sparks/Ember", 30, "Sparks/Smoke", 10},
    {"Ship Thruster", 2, 45.0f, 40.0f, "Sparks/Ember", 10, nullptr, 0},
};

// kind must be a name in GetBrickTypeNames and look must be a known sequence, or BrickBytes writes
// nothing. A null second, third or generator becomes index 0.
struct BrickSpec {
    const char* name;
    const char* kind;
    const char* look;
    const char* second;  // "Sequence 2", or null
    const char* third;   // "Sequence 3", or null
    int32_t score;
    const char* generator;
};

// One type per kind, and three with their own twists.
constexpr BrickSpec kBricks[] = {
    {"Bricks/Normal", "Normal", "Bricks/Blue", nullptr, nullptr, 3, "Brick Break"},
    {"Bricks/Power Up", "Power Up", "Bricks/Yellow", nullptr, nullptr, 5, "Brick Break"},
    {"Bricks/Obstacle", "Obstacle", "Bricks/Hexagon", nullptr, nullptr, 0, nullptr},
    {"Bricks/Indestructible", "Indestructible", "Bricks/Steel", nullptr, nullptr, 25, "Brick Break"},
    {"Bricks/Indestructible Top", "Indestructible Top", "Bricks/Steel", nullptr, nullptr, 10, "Brick Break"},
    {"Bricks/Indestructible Bottom", "Indestructible Bottom", "Bricks/Steel", nullptr, nullptr, 10, "Brick Break"},
    {"Bricks/Exploding", "Exploding", "Bricks/Red", nullptr, nullptr, 5, "Bomb Explode"},
    {"Bricks/3 Hit", "3 Hit", "Bricks/Green", "Bricks/Cracked 1", "Bricks/Cracked 2", 15, "Brick Break"},
    {"Bricks/3 Hit Bottom", "3 Hit Bottom", "Bricks/Green", "Bricks/Cracked 1", "Bricks/Cracked 2", 15, "Brick Break"},
    {"Bricks/3 Hit Top", "3 Hit Top", "Bricks/Green", "Bricks/Cracked 1", "Bricks/Cracked 2", 15, "Brick Break"},
    {"Bricks/Off On", "Off/On", "Bricks/Switch Off", "Bricks/Switch On", nullptr, 8, "Brick Break"},
    {"Bricks/On Off", "On/Off", "Bricks/Switch On", "Bricks/Switch Off", nullptr, 8, "Brick Break"},
    {"Bricks/Detinator", "Detinator", "Bricks/Red", nullptr, nullptr, 10, "Brick Break"},
    {"Bricks/Push Away", "Push Away", "Bricks/Yellow", nullptr, nullptr, 5, "Brick Break"},
    {"Bricks/Nudge Up", "Nudge Up", "Bricks/Grey", nullptr, nullptr, 0, nullptr},
    {"Bricks/Nudge Down", "Nudge Down", "Bricks/Grey", nullptr, nullptr, 0, nullptr},
    {"Bricks/Nudge Left", "Nudge Left", "Bricks/Grey", nullptr, nullptr, 0, nullptr},
    {"Bricks/Nudge Right", "Nudge Right", "Bricks/Grey", nullptr, nullptr, 0, nullptr},
    {"Bricks/Brick Shredder", "Brick Shredder", "Bricks/Steel", nullptr, nullptr, 0, nullptr},
    {"Bricks/Trapped Ball", "Trapped Ball", "Bricks/Blue", nullptr, nullptr, 0, nullptr},
    {"Bricks/Penalty", "Normal", "Bricks/Red", nullptr, nullptr, -50, "Brick Break"},
};

// Searches the named sequences before the data ones. The first exact match wins, and an unknown
// name gives null.
const SequenceSpec* FindSpec(const char* name) {
    for (const SequenceSpec& spec : kNamedSequences) {
        if (std::strcmp(spec.name, name) == 0) {
            return &spec;
        }
    }
    for (const SequenceSpec& spec : kDataSequences) {
        if (std::strcmp(spec.name, name) == 0) {
            return &spec;
        }
    }
    return nullptr;
}

// Writes blue, green, red, alpha. A light above 1 can push a channel past 255, and the clamp caps
// it.
void Put(CFrame& frame, int x, int y, int red, int green, int blue, int alpha) {
    uint8_t* p = frame.PixelAddress(x, y);
    p[0] = static_cast<uint8_t>(std::clamp(blue, 0, 255));
    p[1] = static_cast<uint8_t>(std::clamp(green, 0, 255));
    p[2] = static_cast<uint8_t>(std::clamp(red, 0, 255));
    p[3] = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
}

// How much of the pixel the shape covers (0..1) and how bright it is there, for frame i of n.
float Cover(const SequenceSpec& spec, int x, int y, int i, float* light) {
    // u and v place the pixel centre in 0..1 across the sprite. r is twice the distance from the
    // middle, so it is 1 at the midpoints of the edges. In an 18 × 18 ball, pixel 0 has u = 0.5 /
    // 18 ≈ 0.028.
    const float w = static_cast<float>(spec.width);
    const float h = static_cast<float>(spec.height);
    const float u = (static_cast<float>(x) + 0.5f) / w;  // 0..1 across
    const float v = (static_cast<float>(y) + 0.5f) / h;
    const float phase = static_cast<float>(i) / static_cast<float>(spec.frames);
    const float du = u - 0.5f;
    const float dv = v - 0.5f;
    const float r = std::sqrt(du * du + dv * dv) * 2.0f;
    *light = 1.0f;
    switch (spec.shape) {
        case Shape::Disc:
        case Shape::Grid: {
            // A highlight that travels with the frame: the ball rolls.
            const int n = spec.shape == Shape::Grid ? 12 : spec.frames;
            const float hu = spec.shape == Shape::Grid ? static_cast<float>(i % n) / n : phase;
            const float hv = spec.shape == Shape::Grid ? static_cast<float>(i / n) / n : 0.5f;
            const float sx = u - (0.25f + 0.5f * hu);
            const float sy = v - (0.25f + 0.5f * hv);
            *light = 0.6f + 0.6f * std::max(0.0f, 1.0f - 6.0f * (sx * sx + sy * sy));
            // (1 − r) × w / 2 is the pixel distance to the rim of a square sprite, giving a
            // one-pixel soft edge: w = 18 and r = 0.95 give a cover of 0.45.
            return std::clamp((1.0f - r) * w / 2.0f, 0.0f, 1.0f);
        }
        case Shape::Hull:
            // Banking shades the hull from one side to the other across the frames.
            *light = 0.6f + 0.6f * (1.0f - std::fabs(u - phase));
            return std::fabs(dv) < 0.5f - std::fabs(du) * 0.4f ? 1.0f : 0.0f;
        // A full rectangle with a sine stripe that slides along by one period over the frames.
        case Shape::Bar: *light = 0.7f + 0.3f * std::sin((u + phase) * 2.0f * kPi); return 1.0f;
        // Top and left pixels get 1.3 and bottom and right pixels get 0.6, giving a bevel. The
        // inside dims by up to 10% over the frames, so a two-frame brick alternates between 1.0
        // and 0.95.
        case Shape::Box:
            *light = (x == 0 || y == 0)                              ? 1.3f
                     : (x == spec.width - 1 || y == spec.height - 1) ? 0.6f
                                                                     : 1.0f - 0.1f * phase;
            return 1.0f;
        case Shape::Capsule:
            *light = 0.8f + 0.4f * std::sin((u + phase) * 2.0f * kPi);
            // Opacity falls with the vertical distance, and also with the horizontal distance past
            // 0.6 of the half-width. Multiplying by 4 makes the fall steep: dv = 0.4 in the middle
            // gives (1 − 0.8) × 4 = 0.8.
            return std::clamp((1.0f - std::fabs(dv) * 2.0f - std::max(0.0f, std::fabs(du) * 2.0f - 0.6f)) * 4.0f, 0.0f,
                              1.0f);
        case Shape::Flame:
            *light = 1.2f - v * 0.6f;
            // The flame is widest at the top (v = 0) and narrows to a point at the bottom, and its
            // width shrinks with the phase. Light runs from 1.2 at the top to 0.6 at the bottom.
            return std::fabs(du) < 0.5f * (1.0f - v) * (1.0f - 0.5f * phase) ? 1.0f : 0.0f;
        // A shot fills its whole frame with the base colour.
        case Shape::Shot: return 1.0f;
        case Shape::Burst:
            *light = 1.3f - phase;
            // A ring between phase − 0.1 and phase + 0.15 grows over the frames and fades. For
            // example, frame 4 of 8 (phase 0.5) covers r 0.4 to 0.65 at opacity 0.65 and light
            // 0.8.
            return r < phase + 0.15f && r > phase - 0.1f ? 1.0f - phase * 0.7f : 0.0f;
        // A soft dot that shrinks with the phase: frame 0 reaches r = 1, while frame 3 of 4
        // reaches only r ≈ 0.57.
        case Shape::Spark: return std::clamp(1.0f - r * (1.0f + phase), 0.0f, 1.0f);
    }
    // Reached only by a value outside the enumerators.
    return 0.0f;
}

// Pixels with no cover are not written. Colour channels are truncated after scaling by the light.
// The offset puts the hotspot in the middle, rounding toward zero, so a 3-wide shot gets −1.
void DrawSequenceFrame(CFrame& frame, const SequenceSpec& spec, int i) {
    frame.Create(spec.width, spec.height, 32);
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            float light = 1.0f;
            const float cover = Cover(spec, x, y, i, &light);
            if (cover > 0.0f) {
                Put(frame, x, y, static_cast<int>(spec.red * light), static_cast<int>(spec.green * light),
                    static_cast<int>(spec.blue * light), static_cast<int>(std::lround(255.0f * cover)));
            }
        }
    }
    frame.SetOffset(-spec.width / 2, -spec.height / 2);
}

// Draws the frames in order and serialises them into an in-memory stream. A failed WriteSource
// gives an empty vector, which the caller passes on to Store unchanged.
std::vector<uint8_t> SequenceBytes(const SequenceSpec& spec) {
    CSequence sequence;
    sequence.ResetProperties();
    for (int i = 0; i < spec.frames; ++i) {
        auto frame = std::make_unique<CFrame>();
        DrawSequenceFrame(*frame, spec, i);
        sequence.AddFrame(std::move(frame), false, false);
    }
    sequence.SetFramesPerSecond(spec.fps);
    CFileStream stream;
    (void)stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    if (!sequence.WriteSource(stream, kQuality, true, true)) {
        return {};
    }
    return BytesOf(stream);
}

// Builds Data/Cache/Resources/<name>.Sequence. A name with a slash, such as "Bricks/Blue", lands
// in a subfolder.
std::filesystem::path SequencePath(const std::filesystem::path& data, const char* name) {
    return data / "Cache" / "Resources" / (std::string(name) + ".Sequence");
}

// Looks the sequence up by name in the global sequence list, so the list must already hold it.
// BuildGameplayExtras fills that list before writing any generator.
void AddParticleType(CParticleType* types, uint32_t i, const char* sequence, uint32_t weight) {
    types[i].ResetProperties();
    types[i].particleType = GetSequenceList().Find(sequence, -1);
    types[i].weight = weight;
}

// Sizes an object array property of the object and fills its types.
bool FillTypes(CObject& owner, const char* property, const char* typeA, uint32_t weightA, const char* typeB,
               uint32_t weightB, CParticleType** types) {
    // A null typeA leaves the array untouched and counts as success. Otherwise the array property
    // is found by name on the object's class descriptor and resized to one or two entries. *types
    // is read only after Resize, so it reaches the new storage. A missing property or a failed
    // resize gives false.
    if (typeA == nullptr) {
        return true;
    }
    auto* array = static_cast<CObjectArrayProperty*>(owner.GetClassDescriptor()->FindProperty(property));
    if (array == nullptr || !array->Resize(&owner, typeB != nullptr ? 2u : 1u)) {
        return false;
    }
    AddParticleType(*types, 0, typeA, weightA);
    if (typeB != nullptr) {
        AddParticleType(*types, 1, typeB, weightB);
    }
    return true;
}

// 57.295776 is degrees per radian, so 120° becomes about 2.094.
std::vector<uint8_t> GeneratorBytes(const GeneratorSpec& spec) {
    CParticleGeneratorInfo generator;
    generator.ResetProperties();
    generator.particles = spec.particles;
    generator.velocity = spec.velocity;
    generator.coneAngle = spec.coneDegrees / 57.295776f;
    if (!FillTypes(generator, "Particle Types", spec.typeA, spec.weightA, spec.typeB, spec.weightB,
                   &generator.particleTypes)) {
        return {};
    }
    return TextOf(generator);
}

// A null name gives index 0. Otherwise it uses the list's own lookup, with -1 as the second
// argument.
int32_t IndexIn(CResourceList& list, const char* name) { return name != nullptr ? list.Find(name, -1) : 0; }

// Reads the sequence, sound and particle-generator lists, so all three must be filled first. If
// the kind or look lookup comes back negative, the brick is rejected with an empty result.
std::vector<uint8_t> BrickBytes(const BrickSpec& spec) {
    CBrickInfo info;
    info.ResetProperties();
    info.brickType = GetBrickTypeNames().Find(spec.kind, -1);
    info.primarySequence = IndexIn(GetSequenceList(), spec.look);
    info.sequence2 = IndexIn(GetSequenceList(), spec.second);
    info.sequence3 = IndexIn(GetSequenceList(), spec.third);
    info.indestructibleSound = GetSoundList().Find("Indestructible Brick.wav", -1);
    info.damagedSound = GetSoundList().Find("Damaged Brick.wav", -1);
    info.scoreValue = spec.score;
    info.breakParticleGen = IndexIn(GetParticleGeneratorList(), spec.generator);
    if (std::strcmp(spec.kind, "Exploding") == 0) {
        // Its own burst: embers and smoke instead of the generator's types.
        if (!FillTypes(info, "Break Particle Types", "Sparks/Ember", 30, "Sparks/Smoke", 10,
                       &info.breakParticleTypes)) {
            return {};
        }
    }
    if (std::strcmp(spec.kind, "Obstacle") == 0) {
        // A hexagon 32 wide and 18 high, centred on the origin, matching the 32 × 18 brick looks.
        const CVector2D hexagon[] = {{-16.0f, 0.0f}, {-8.0f, -9.0f}, {8.0f, -9.0f},
                                     {16.0f, 0.0f},  {8.0f, 9.0f},   {-8.0f, 9.0f}};
        info.collisionPolygon.SetPoints(hexagon, 6);
        info.collisionPolygon.Close();
    }
    if (info.brickType < 0 || info.primarySequence < 0) {
        return {};
    }
    return TextOf(info);
}

}  // namespace

std::vector<uint8_t> MakeGameplaySequenceFile(const char* name) {
    const SequenceSpec* spec = FindSpec(name);
    return spec != nullptr ? SequenceBytes(*spec) : std::vector<uint8_t>{};
}

// Gives 0 for a name in neither table.
int GameplaySequenceFrames(const char* name) {
    const SequenceSpec* spec = FindSpec(name);
    return spec != nullptr ? spec->frames : 0;
}

// Claims every "Particle Generators" and "Brick Info" entry, although BuildGameplayEntry writes
// none of them. A "Sequences" entry is claimed when its name is in either table.
bool IsGameplayEntry(const ManifestEntry& entry) {
    if (std::strcmp(entry.list, "Sequences") == 0) {
        return FindSpec(entry.entry) != nullptr;
    }
    return std::strcmp(entry.list, "Particle Generators") == 0 || std::strcmp(entry.list, "Brick Info") == 0;
}

bool BuildGameplayEntry(const std::filesystem::path& data, const ManifestEntry& entry, BuildReport* report) {
    if (std::strcmp(entry.list, "Sequences") == 0) {
        return Store(data / entry.file, MakeGameplaySequenceFile(entry.entry), report);
    }
    // Generators and brick types name sequences and sounds; they are written with the extras.
    return true;
}

// With the tables as shown, the sum is 14 data sequences, plus the one generator named "Brick
// Break", plus 21 brick types, giving 36.
int GameplayExtraFileCount() {
    // The data sequences, the generators and brick types the manifest does not list.
    int generators = 0;
    for (const GeneratorSpec& spec : kGenerators) {
        generators += std::strcmp(spec.name, "Brick Break") == 0 ? 1 : 0;
    }
    return static_cast<int>(std::size(kDataSequences)) + generators + static_cast<int>(std::size(kBricks));
}

// Writing `Store(...) && ok` calls Store first, so every file is still attempted after an earlier
// failure. The data sequences are written before the list is filled, and the generators before
// their list is filled, so the lookups made by each later step find what the earlier one wrote.
bool BuildGameplayExtras(const std::filesystem::path& data, BuildReport* report) {
    bool ok = true;
    for (const SequenceSpec& spec : kDataSequences) {
        ok = Store(SequencePath(data, spec.name), SequenceBytes(spec), report) && ok;
    }
    // Held until the function returns, covering every list fill and lookup below.
    const CDataFolderScope scope(data);
    // The sequence sources are what the list must find, whatever the caches of a screen would be.
    const bool compression = GetFrameCompression();
    SetFrameCompression(true);
    // Fills the sequence list from the files just written. Both the generators' particle types and
    // the bricks' looks are looked up in it.
    FillSequenceList();
    (void)CSoundList::Load("Sounds", "Sounds", ".wav", ".ogg");
    for (const GeneratorSpec& spec : kGenerators) {
        ok = Store(data / "Resources" / (std::string(spec.name) + ".PGen"), GeneratorBytes(spec), report) && ok;
    }
    (void)FillParticleGeneratorList();
    // "!None.Brick" holds a brick with only its reset properties.
    CBrickInfo placeholder;
    placeholder.ResetProperties();
    ok = Store(data / "Resources" / "!None.Brick", TextOf(placeholder), report) && ok;
    for (const BrickSpec& spec : kBricks) {
        ok = Store(data / "Resources" / (std::string(spec.name) + ".Brick"), BrickBytes(spec), report) && ok;
    }
    // Empties the three lists this function filled, then restores the compression setting saved at
    // the start.
    GetParticleGeneratorList().Clear();
    GetSequenceList().Clear();
    GetSoundList().Clear();
    SetFrameCompression(compression);
    return ok;
}

// Writes the "!None" sequence first, then the manifest's gameplay entries, effect sounds and sound
// lists. The extras run last, once the sound files exist for CSoundList::Load to read. Every step
// runs even if an earlier one failed, and the result is true only when all of them succeeded.
bool BuildGameplayContent(const std::filesystem::path& programFolder, BuildReport* report) {
    const std::filesystem::path data = programFolder / "Data";
    bool ok = Store(SequencePath(data, "!None"), MakeSequenceFile("!None"), report);
    for (const ManifestEntry& entry : GetManifest()) {
        if (IsGameplayEntry(entry)) {
            ok = BuildGameplayEntry(data, entry, report) && ok;
        } else if (std::strcmp(entry.list, "Sounds") == 0) {
            ok = Store(data / entry.file, MakeEffectSound(entry.entry), report) && ok;
        } else if (std::strcmp(entry.list, "Sound List") == 0) {
            ok = Store(data / entry.file, MakeSoundFile(entry.file), report) && ok;
        }
    }
    return BuildGameplayExtras(data, report) && ok;
}

}  // namespace content
